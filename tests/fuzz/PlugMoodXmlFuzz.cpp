// Fuzz target of the atmosphere record's XML form, as mood-setting files carry
// it: the input is parsed as a document and its root read into a record with
// a report. Nothing may crash; the fog matter count and densities stay within
// their limits; the record written back reads back with the same count.
#include "FuzzSupport.h"
#include "MwId.h"
#include "PlugAtmoParamsXml.h"
#include "SystemXml.h"

#include <cstddef>
#include <cstdint>

namespace
{

void CheckLimits(const SPlugAtmoParams& p)
{
    FuzzCheck(p.FogMatterCount <= SPlugAtmoParams::FogMatterMax);
    for (const SPlugAtmoFogMatter& m : p.FogMatter)
        FuzzCheck(m.Density >= 0.0f && m.Density <= 1.0f);
    for (u32 i = 0; i < 8; i++)
        FuzzCheck(p.At(PlugAtmo_LDirFront + i) >= -1.0f && p.At(PlugAtmo_LDirFront + i) <= 1.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        CMwId::StaticInit();
        return true;
    }();
    (void)started;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return 0;
    SPlugAtmoParams params;
    SystemXmlReadContext ctx;
    ctx.Init(1, nullptr);
    SPlugAtmoParams_ArchiveXml(nullptr, doc.RootElement(), params, &ctx);
    CheckLimits(params);

    tinyxml2::XMLDocument out;
    tinyxml2::XMLElement* root = out.NewElement("MoodSetting");
    out.InsertEndChild(root);
    SPlugAtmoParams_ArchiveXml(&out, root, params, nullptr);
    SPlugAtmoParams back;
    SPlugAtmoParams_ArchiveXml(nullptr, root, back, nullptr);
    CheckLimits(back);
    FuzzCheck(back.FogMatterCount == params.FogMatterCount);
    return 0;
}
