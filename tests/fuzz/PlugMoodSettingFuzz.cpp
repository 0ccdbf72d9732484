// Fuzz target of the mood settings' XML form: the input is parsed as a
// document and read into a mood with a report. Nothing may crash; every value
// read stays within its range; the mood written back reads back to the same
// film curve and light values.
#include "FuzzSupport.h"
#include "FunctionEngine.h"
#include "PlugMoodSetting.h"
#include "SystemXml.h"

#include <cstddef>
#include <cstdint>

namespace
{

void CheckRanges(const CPlugMoodSetting& mood)
{
    FuzzCheck(mood.Light.Latitude >= -180.f && mood.Light.Latitude <= 180.f);
    FuzzCheck(mood.Light.DayTime01 >= 0.f && mood.Light.DayTime01 <= 1.f);
    FuzzCheck(mood.Fx.FilmCurve >= PlugMoodFilmCurve_Preset1 && mood.Fx.FilmCurve <= 4);
    FuzzCheck(mood.Fx.LutIntensity >= 0.f && mood.Fx.LutIntensity <= 1.f);
    FuzzCheck(mood.Fx.Lut == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Fuzz_StartEngines();
        FunctionEngine_RegisterClasses();
        return true;
    }();
    (void)started;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return 0;
    CPlugMoodSetting mood;
    SystemXmlReadContext ctx;
    ctx.Init(1, nullptr);
    mood.ArchiveXml(&doc, false, &ctx);
    CheckRanges(mood);

    tinyxml2::XMLDocument out;
    mood.ArchiveXml(&out, true, nullptr);
    CPlugMoodSetting back;
    back.ArchiveXml(&out, false, nullptr);
    CheckRanges(back);
    FuzzCheck(back.Fx.FilmCurve == mood.Fx.FilmCurve);
    FuzzCheck(back.Light.EnableStars == mood.Light.EnableStars);
    return 0;
}
