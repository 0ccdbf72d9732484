/*
 * Carries the fog settings to and from two formats: XML attributes in ArchiveFogParams and binary
 * chunks in CGxFog::ArchiveChunk. In both, the same calls serve reading and writing, so the order
 * of the fields is stated once; for XML, a document in writing selects writing and null selects
 * reading. Small helpers pass each value on with its range and skip elements that are absent.
 * SFogReport decides where errors go and hands those of optional attributes to the caller's report
 * when it is destroyed.
 */
#include "GxFog.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "SystemXml.h"

#include <cfloat>

namespace
{

// A required attribute's absence is reported; an optional one's is not, but
// an unreadable value is in both cases.
struct SFogReport
{
    SystemXmlReadContext* Required;
    SystemXmlReadContext Optional;

    explicit SFogReport(SystemXmlReadContext* report) : Required(report)
    {
        Optional.Init(0, report ? report->nod : nullptr);
    }
    // Runs as ArchiveFogParams returns, so errors found in optional attributes reach the caller
    // only then, after those of the required ones.
    ~SFogReport()
    {
        if (Required)
            Required->AddErrors(Optional);
    }
    // Without a report from the caller both cases give null, so Optional is not filled for
    // nothing.
    SystemXmlReadContext* Get(bool required) { return required ? Required : (Required ? &Optional : nullptr); }
};

// A null element makes this do nothing, which is how a child missing from the document leaves its
// values as they were.
void Real(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name, f32& value, SFogReport& r,
          bool required, f32 min, f32 max)
{
    if (elem)
        SystemXml_ArchiveReal(writing, elem, name, &value, r.Get(required), min, max);
}

void Natural(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name, u32& value,
             SFogReport& r, u32 min, u32 max)
{
    if (elem)
        SystemXml_ArchiveNat(writing, elem, name, &value, r.Get(true), min, max);
}

// Writing always makes the child; reading takes it when there, without a report.
tinyxml2::XMLElement* Child(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name)
{
    return SystemXml_ArchiveChildElement(writing, elem, name, nullptr, true);
}

} // namespace

bool ArchiveFogParams(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, GxFogParams& p,
                      SystemXmlReadContext* report)
{
    constexpr f32 Big = FLT_MAX;
    SFogReport r(report);
    if (elem)
        SystemXml_ArchiveBool(writing, elem, "Enabled", &p.Enabled, r.Get(false));
    Real(writing, elem, "DepthMin", p.DepthMin, r, true, 0.f, Big);
    Real(writing, elem, "DepthMax", p.DepthMax, r, true, 0.f, Big);
    Real(writing, elem, "Exponant", p.Exponant, r, false, -Big, Big);
    Real(writing, elem, "IntensMin", p.IntensMin, r, true, 0.f, 1.f);
    Real(writing, elem, "IntensMax", p.IntensMax, r, true, 0.f, 1.f);
    if (writing)
    {
        // The colour is written only if the flag says there is one. Reading sets or clears the
        // flag according to whether the attribute could be read, so fog without a colour is still
        // without one after being saved and loaded.
        if (p.Flags & GxFogFlag_HasColor)
            SystemXml_WriteColorAttribute(elem, "Color", p.Color);
    }
    else if (elem)
    {
        const bool read = SystemXml_ReadColorAttribute(elem, "Color", &p.Color, r.Get(false));
        p.Flags = read ? (p.Flags | GxFogFlag_HasColor) : (p.Flags & ~GxFogFlag_HasColor);
    }
    tinyxml2::XMLElement* height = Child(writing, elem, "Height");
    Real(writing, height, "YBottom", p.YBottom, r, false, -Big, Big);
    Real(writing, height, "YTop", p.YTop, r, false, -Big, Big);
    Real(writing, height, "MulBottom", p.MulBottom, r, true, 0.f, 1.f);
    Real(writing, height, "MulTop", p.MulTop, r, true, 0.f, 1.f);
    tinyxml2::XMLElement* clouds = Child(writing, elem, "Clouds");
    Real(writing, clouds, "DepthMax", p.CloudsDepthMax, r, true, 0.f, Big);
    Real(writing, clouds, "Exponant", p.CloudsExponant, r, false, -Big, Big);
    Real(writing, clouds, "IntensMax", p.CloudsIntensMax, r, true, 0.f, 1.f);
    tinyxml2::XMLElement* sky = Child(writing, elem, "SkyClouds");
    Real(writing, sky, "GlobalIntens", p.SkyCloudsGlobalIntens, r, true, 0.f, 1.f);
    tinyxml2::XMLElement* water = Child(writing, elem, "WaterFog");
    Natural(writing, water, "Version", p.WaterFogVersion, r, 0, 1);
    Real(writing, water, "CausticIntens", p.CausticIntens, r, true, 0.f, Big);
    Real(writing, water, "CausticSize", p.CausticSize, r, true, 0.f, Big);
    Natural(writing, water, "CausticPeriodMs", p.CausticPeriodMs, r, 1, 0xFFFFFFFFu);
    // Values that were read may have an upper bound at or below the lower one. The lower one is
    // kept and the upper one recomputed; when writing, the values go out untouched.
    if (!writing)
    {
        // A minimum of 100 with a maximum of 50 gives a new maximum of 101.01. The added 0.01
        // keeps the two apart when the minimum is 0.
        if (p.DepthMin >= p.DepthMax)
            p.DepthMax = p.DepthMin * 1.01f + 0.01f;
        // Intensities stop at 1: a minimum of 0.5 gives 0.51, while 0.995 gives 1.
        if (p.IntensMin >= p.IntensMax)
            p.IntensMax = p.IntensMin + 0.01f < 1.f ? p.IntensMin + 0.01f : 1.f;
        if (p.YBottom >= p.YTop)
            p.YTop = p.YBottom * 1.01f + 0.01f;
    }
    return true;
}

CGxFog::CGxFog()
{
}

CGxFog::~CGxFog()
{
}

MW_DEFINE_CLASS(CGxFog, GxClassId_Fog, MwClass_Creatable);

MW_DEFINE_CHUNKS(CGxFog,
    {0x04004000, MwChunk_ReadWrite},
    {0x04004001, MwChunk_ReadWrite});

void CGxFog::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x04004000:
        {
            archive->DoBool(&Params.Enabled);
            // Written as 1; the number read back selects nothing, and the same nine reals follow
            // it.
            u32 version = 1;
            archive->DoNat32(&version);
            // This order is the layout of the chunk, with the intensities last, unlike in the XML.
            // Moving an entry would make existing data load into the wrong fields.
            for (f32* v : {&Params.DepthMin, &Params.DepthMax, &Params.Exponant, &Params.YBottom, &Params.YTop,
                           &Params.MulBottom, &Params.MulTop, &Params.IntensMin, &Params.IntensMax})
                archive->DoReal(v);
            break;
        }
        case 0x04004001:
        {
            u32 version = 0;
            // When the version is not accepted, the cloud settings keep their present values.
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoReal(&Params.CloudsDepthMax);
            archive->DoReal(&Params.CloudsExponant);
            archive->DoReal(&Params.CloudsIntensMax);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CGxFog);
