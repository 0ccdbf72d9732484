/*
 * Moves a mood between an XML document and its parameter blocks, with the same functions for both
 * directions: a non-null "writing" document means write, null means read. An import loads the
 * document, runs ArchiveXml over the four blocks and then calls BuildLut, which must come last
 * because it needs the image name the Fx block has just read. The curves and the colour table are
 * counted references kept in raw pointers, so they are replaced and released only through the
 * helpers here.
 */
#include "PlugMoodSetting.h"

#include "ClassicLog.h"
#include "FuncKeysReal.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugAtmoParamsXml.h"
#include "PlugFileImg.h"
#include "PlugGameplayArchive.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemXml.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr f32 MaxFloat = FLT_MAX;
// The position in this list is the stored value of FilmCurve, so the order must agree with the
// PlugMoodFilmCurve constants: "Preset3" has to stay at index 3.
constexpr const char* FilmCurveNames[] = {"Disable", "Preset1", "Preset2", "Preset3", "Preset4"};
// The blue tiles lie side by side: 16 tiles of 16 pixels make 256 across and 16 down.
constexpr u32 LutImageWidth = PlugMoodLut_Side * PlugMoodLut_Side;
constexpr u32 LutImageHeight = PlugMoodLut_Side;

f32 SquaredLength(const GmVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// The default range starts at zero, so a field that may go negative has to pass its own minimum.
void ArchiveRealAttr(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, const char* name, f32* value,
                     SystemXmlReadContext* report, f32 minimum = 0.f, f32 maximum = MaxFloat)
{
    SystemXml_ArchiveReal(writing, element, name, value, report, minimum, maximum);
}

// An optional block: absent on reading says nothing.
tinyxml2::XMLElement* OptionalChild(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, const char* name,
                                    bool create = true)
{
    return SystemXml_ArchiveChildElement(writing, element, name, nullptr, create);
}

// A curve of the Fx block: its element is required inside its block.
void ArchiveCurve(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, const char* name,
                  CFuncKeysReal* curve, SystemXmlReadContext* report)
{
    tinyxml2::XMLElement* child = SystemXml_ArchiveChildElement(writing, element, name, report, true);
    if (child && curve)
        CFuncKeysReal_ArchiveXml(writing, child, curve, report, 0.f, MaxFloat, nullptr, nullptr);
}

// MwNod_SetRef works on a CMwNod pointer, so the typed slot goes through a local one and is set
// afterwards. The curve held before loses its reference, which lets SetDefaults run again on a
// block in use.
void NewCurve(CFuncKeysReal*& slot)
{
    CFuncKeysReal* curve = new CFuncKeysReal();
    curve->SetDefaultContent();
    CMwNod* held = slot;
    MwNod_SetRef(held, curve);
    slot = curve;
}

void ReleaseCurve(CFuncKeysReal*& slot)
{
    CMwNod* held = slot;
    MwNod_SetRef(held, nullptr);
    slot = nullptr;
}

// Without an installed report function the text is dropped.
void ReportToMood(CMwNod* mood, const char* text)
{
    if (SystemXmlReportFunction report = SystemXml_GetReportFunction())
        report(mood, CFastString(text));
}

} // namespace

// The light block.

void SPlugMoodLightParams::SetDefaults()
{
    EnableStars = 0;
    Latitude = 48.f;
    DayTime01 = 0.41666666f;
    LocalLightX = 1.f;
    HelperHdrX = 1.f;
    LAmbient = SPlugMoodLightColor();
    LDirSun = SPlugMoodLightColor();
    LDirMoon = SPlugMoodLightColor();
    // The root in double precision, its reciprocal in single precision.
    const f32 unit = 1.f / f32(std::sqrt(1.44));
    // The squares 0.64, 0.16 and 0.64 add up to 1.44, whose root is 1.2, so dividing by it gives a
    // vector of length one, about (0.667, -0.333, 0.667).
    Direction = {0.8f * unit, -0.4f * unit, 0.8f * unit};
    ScaleIntens = 1.f;
    ScaleExponent = 1.f;
    // Negative means no limit, so a mood left at its defaults writes no T3LightMap element.
    MaxHDR = -1.f;
    BounceFactor = 1.f;
    SkyFactor = 1.f;
    SkyUseClouds = 1;
}

void SPlugMoodLightParams::ArchiveXml(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element,
                                      SystemXmlReadContext* report)
{
    SystemXml_ArchiveBool(writing, element, "EnableStars", &EnableStars, report);
    ArchiveRealAttr(writing, element, "Latitude", &Latitude, report, -180.f, 180.f);
    ArchiveRealAttr(writing, element, "DayTime01", &DayTime01, report, 0.f, 1.f);
    ArchiveRealAttr(writing, element, "LocalLightX", &LocalLightX, report);
    ArchiveRealAttr(writing, element, "HelperHdrX", &HelperHdrX, report);
    SystemXml_ArchiveColorHdrElement(writing, element, "LAmbient", &LAmbient.Color, &LAmbient.Scale, report);
    SystemXml_ArchiveColorHdrElement(writing, element, "LDirSun", &LDirSun.Color, &LDirSun.Scale, report);
    SystemXml_ArchiveColorHdrElement(writing, element, "LDirMoon", &LDirMoon.Color, &LDirMoon.Scale, report);
    // Has to follow the three colour elements: when the older form is present its values replace
    // what they gave.
    if (!writing)
        ReadOldLightForm(element, report);
    if (tinyxml2::XMLElement* specular = OptionalChild(writing, element, "T3SpecularLocal"))
    {
        ArchiveRealAttr(writing, specular, "ScaleIntens", &ScaleIntens, report);
        ArchiveRealAttr(writing, specular, "ScaleExponent", &ScaleExponent, report);
    }
    // A light map without an HDR limit is not written at all.
    if (tinyxml2::XMLElement* lightMap = OptionalChild(writing, element, "T3LightMap", !writing || MaxHDR > 0.f))
    {
        ArchiveRealAttr(writing, lightMap, "MaxHDR", &MaxHDR, report);
        ArchiveRealAttr(writing, lightMap, "BounceFactor", &BounceFactor, report);
        ArchiveRealAttr(writing, lightMap, "SkyFactor", &SkyFactor, report);
        SystemXml_ArchiveBool(writing, lightMap, "SkyUseClouds", &SkyUseClouds, report);
    }
}

// Older files hold the three colours as attributes of "Light" and one scale,
// "SunMoonX", for whichever of sun and moon is the brighter.
void SPlugMoodLightParams::ReadOldLightForm(tinyxml2::XMLElement* element, SystemXmlReadContext* report)
{
    f32 sunMoonX = 1.f;
    // SunMoonX is the mark of the older form. When it is missing or negative the colours stay as
    // they are, and the null report keeps its absence from a current file quiet.
    if (!SystemXml_ReadRealAttribute(element, "SunMoonX", &sunMoonX, nullptr, -MaxFloat, MaxFloat) || sunMoonX < 0.f)
        return;
    SystemXmlReadContext old;
    old.Init(1, report ? report->nod : nullptr);
    SystemXml_ReadColorAttribute(element, "LAmbient", &LAmbient.Color, &old);
    SystemXml_ReadColorAttribute(element, "LDirSun", &LDirSun.Color, &old);
    SystemXml_ReadColorAttribute(element, "LDirMoon", &LDirMoon.Color, &old);
    LAmbient.Scale = 1.f;
    // Squared lengths order the same way as lengths, so no root is needed. A sun of (1, 1, 1)
    // gives 3 and a moon of (0.5, 0.5, 0.5) gives 0.75: the sun takes SunMoonX and the moon turns
    // black. The test is strict, so equal colours count as the moon.
    if (SquaredLength(LDirSun.Color) > SquaredLength(LDirMoon.Color))
    {
        LDirSun.Scale = sunMoonX;
        LDirMoon.Scale = 1.f;
        LDirMoon.Color = {0.f, 0.f, 0.f};
    }
    else
    {
        LDirSun.Scale = 1.f;
        LDirSun.Color = {0.f, 0.f, 0.f};
        LDirMoon.Scale = sunMoonX;
    }
    // Errors were gathered in a context of their own and join the caller's here, if it has one.
    if (report)
        report->AddErrors(old);
}

// The post-effect block.

SPlugMoodFxParams::SPlugMoodFxParams()
{
    // Relies on the null initialisers in the class: SetDefaults releases whatever the curve and
    // table pointers hold before it fills them.
    SetDefaults();
}

// The three pointers are raw, so their references must be given back by hand. This is also why the
// block cannot be copied: two copies would release the same references.
SPlugMoodFxParams::~SPlugMoodFxParams()
{
    ReleaseCurve(HdrNorm_to_Intens);
    ReleaseCurve(AvgLumi_to_KeyValue);
    ReleaseLut();
}

void SPlugMoodFxParams::SetDefaults()
{
    StreaksIntens = 0.02f;
    StreaksAttenuation = 0.7f;
    NewCurve(HdrNorm_to_Intens);
    MinExposure = -2.f;
    MaxExposure = 2.f;
    SecondsToMidFalloff = 0.2f;
    NewCurve(AvgLumi_to_KeyValue);
    FilmCurve = PlugMoodFilmCurve_Preset3;
    LutFileName.Clear();
    LutIntensity = 1.f;
    ReleaseLut();
}

// Clears the sizes together with the pointer, so that LutSize never describes a table that is
// gone.
void SPlugMoodFxParams::ReleaseLut()
{
    CMwNod* held = Lut;
    MwNod_SetRef(held, nullptr);
    Lut = nullptr;
    LutSize[0] = LutSize[1] = LutSize[2] = 0;
}

void SPlugMoodFxParams::ArchiveXml(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element,
                                   SystemXmlReadContext* report)
{
    if (tinyxml2::XMLElement* bloom = OptionalChild(writing, element, "T3Bloom"))
        ArchiveBloom(writing, bloom, report);
    if (tinyxml2::XMLElement* toneMap = OptionalChild(writing, element, "T3ToneMap"))
        ArchiveToneMap(writing, toneMap, report);
    tinyxml2::XMLElement* grading = OptionalChild(writing, element, "ColorGrading");
    if (!grading)
    {
        // Unlike a missing T3Bloom or T3ToneMap, which leaves its fields alone, a missing
        // ColorGrading clears the name, so BuildLut makes no table from an earlier one.
        LutFileName.Clear();
        return;
    }
    SystemXml_ArchiveWideString(writing, grading, "FileName", &LutFileName, report);
    ArchiveRealAttr(writing, grading, "Intensity", &LutIntensity, report, 0.f, 1.f);
}

void SPlugMoodFxParams::ArchiveBloom(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* bloom,
                                     SystemXmlReadContext* report)
{
    ArchiveRealAttr(writing, bloom, "StreaksIntens", &StreaksIntens, report);
    ArchiveRealAttr(writing, bloom, "StreaksAttenuation", &StreaksAttenuation, report);
    ArchiveCurve(writing, bloom, "HdrNorm_to_Intens", HdrNorm_to_Intens, report);
    if (writing)
        return;
    // Older files scaled the streaks by a bloom intensity, no lower than 0.1.
    SystemXmlReadContext old;
    old.Init(0, report ? report->nod : nullptr);
    f32 bloomIntens = 0.f;
    // Must run after StreaksIntens has been read, as it rescales that value. With StreaksIntens
    // 0.02, a BloomIntens of 0.5 gives 0.04, while 0.05 is raised to 0.1 and gives 0.2. The floor
    // also prevents a division by zero.
    if (SystemXml_ReadRealAttribute(bloom, "BloomIntens", &bloomIntens, &old, -MaxFloat, MaxFloat) &&
        bloomIntens >= 0.f)
        StreaksIntens = StreaksIntens * (1.f / (bloomIntens > 0.1f ? bloomIntens : 0.1f));
    if (report)
        report->AddErrors(old);
}

void SPlugMoodFxParams::ArchiveToneMap(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* toneMap,
                                       SystemXmlReadContext* report)
{
    SystemXml_ArchiveEnum(writing, nullptr, toneMap, "FilmCurve", &FilmCurve, FilmCurveNames,
                          u32(sizeof(FilmCurveNames) / sizeof(FilmCurveNames[0])), report);
    // No film curve at all is the first preset.
    if (FilmCurve == PlugMoodFilmCurve_Disable)
        FilmCurve = PlugMoodFilmCurve_Preset1;
    if (tinyxml2::XMLElement* autoExp = OptionalChild(writing, toneMap, "AutoExp"))
    {
        // Exposures may be negative, as the default minimum of -2 is, so both pass the full range
        // instead of the helper's zero minimum.
        ArchiveRealAttr(writing, autoExp, "MinExposure", &MinExposure, report, -MaxFloat, MaxFloat);
        ArchiveRealAttr(writing, autoExp, "MaxExposure", &MaxExposure, report, -MaxFloat, MaxFloat);
        ArchiveRealAttr(writing, autoExp, "SecondsToMidFalloff", &SecondsToMidFalloff, report);
        ArchiveCurve(writing, autoExp, "AvgLumi_to_KeyValue", AvgLumi_to_KeyValue, report);
    }
}

// The mood.

CPlugMoodSetting::CPlugMoodSetting()
{
}

CPlugMoodSetting::~CPlugMoodSetting()
{
}

MW_DEFINE_CLASS(CPlugMoodSetting, PlugClassId_MoodSetting, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugMoodSetting);

void CPlugMoodSetting::ArchiveXml(tinyxml2::XMLDocument* document, bool writing, SystemXmlReadContext* report)
{
    // The helpers tell the direction from this pointer alone, so it must be null when reading even
    // though a document exists.
    tinyxml2::XMLDocument* writer = writing ? document : nullptr;
    tinyxml2::XMLElement* root = nullptr;
    if (writing)
    {
        root = document->NewElement("Mood");
        document->InsertEndChild(root);
    }
    else
        root = document->FirstChildElement();
    // A document without any element leaves the mood unchanged.
    if (!root)
        return;
    // The four blocks are required, so the report is passed along to note a missing one. A block
    // that is not found is skipped and keeps the values the mood already had.
    if (tinyxml2::XMLElement* light = SystemXml_ArchiveChildElement(writer, root, "Light", report, true))
        Light.ArchiveXml(writer, light, report);
    if (tinyxml2::XMLElement* atmo = SystemXml_ArchiveChildElement(writer, root, "Atmo", report, true))
        SPlugAtmoParams_ArchiveXml(writer, atmo, Atmo, report);
    if (tinyxml2::XMLElement* fog = SystemXml_ArchiveChildElement(writer, root, "Fog", report, true))
        ArchiveFogParams(writer, fog, Fog, report);
    if (tinyxml2::XMLElement* fx = SystemXml_ArchiveChildElement(writer, root, "Fx", report, true))
        Fx.ArchiveXml(writer, fx, report);
}

bool CPlugMoodSetting::ImportFromFid(CSystemFid* fid)
{
    tinyxml2::XMLDocument document;
    CFastString error;
    // A null fid takes this path too, with an empty error text behind the prefix.
    if (!fid || !SystemXml_LoadFid(fid, document, &error))
    {
        // The report keeps the text older tools gave this failure.
        CFastString text("<skin>");
        text.Append(" ");
        text.Append(error);
        ReportToMood(this, text.GetText());
        return false;
    }
    SystemXmlReadContext report;
    report.Init(1, this);
    ArchiveXml(&document, false, &report);
    // The image name is relative to the folder of the mood file, hence the parent.
    BuildLut(fid->Parent);
    return true;
}

bool CPlugMoodSetting::ExportToFid(CSystemFid* fid)
{
    tinyxml2::XMLDocument document;
    ArchiveXml(&document, true, nullptr);
    return fid && SystemXml_SaveFid(document, fid, nullptr);
}

// The old table goes first, so every early return below leaves the mood without a table instead of
// with one from a previous image.
void CPlugMoodSetting::BuildLut(CSystemFids* folder)
{
    Fx.ReleaseLut();
    if (Fx.LutFileName.GetLength() == 0)
        return;
    // Checked before any lookup, because the name comes straight from the file.
    if (!PlugGameplay_IsSafeRelativeName(Fx.LutFileName))
    {
        CFastString utf8;
        Fx.LutFileName.GetUtf8(utf8);
        ClassicLog_LogLinef("[Plug] the ColorGrading file \"%s\" is refused: it may leave the mood's folder",
                            utf8.GetText());
        return;
    }
    CSystemFid* imageFid = folder ? folder->GetFidByPath(Fx.LutFileName.GetView(), true) : nullptr;
    if (!imageFid)
        return;
    CSystemArchiveNod archive;
    archive.Fid = imageFid;
    archive.LoadMode = SystemLoadMode_Full;
    CMwNod* nod = nullptr;
    if (!archive.LoadFromFidIfNeeded(&nod))
        return;
    // Holds the loaded nod until the function returns, since the pixels are read from it in the
    // loop below.
    CMwNodRef held(nod);
    CPlugFileImg* image = MwNod_Cast<CPlugFileImg>(nod);
    if (!image || !image->LoadPixels())
        return;
    const SPlugImagePixels& pixels = image->Pixels;
    // The format and the bytes per pixel are packed into one word; each is masked out and then
    // shifted down.
    const u32 format = (pixels.FormatWord & PlugImageWord_FormatMask) >> PlugImageWord_FormatShift;
    const u32 components = (pixels.FormatWord & PlugImageWord_BytesPerPixelMask) >> PlugImageWord_BytesPerPixelShift;
    const char* refusal = nullptr;
    if (format != PlugImageFormat_BGRA || components < 3 || !pixels.IsReadable())
        refusal = "ColorGrading requires RGB[A] image format";
    else if (pixels.Width != LutImageWidth || pixels.Height != LutImageHeight)
        refusal = "ColorGrading requires 256x16 image size";
    if (refusal)
    {
        // Reported on the image's nod, not on the mood's.
        ReportToMood(image, refusal);
        return;
    }
    CPlugMoodLutNod* lut = new CPlugMoodLutNod();
    CMwNod* heldLut = nullptr;
    MwNod_SetRef(heldLut, lut);
    // Takes over the reference counted through heldLut, so no second one is added; ReleaseLut
    // gives it back. The pointer was cleared at the top, so nothing is lost by the plain
    // assignment.
    Fx.Lut = lut;
    // A table that could not be sized is dropped at once, while LutSize is still zero.
    if (!lut->Table.SetCount(PlugMoodLut_Bytes))
    {
        Fx.ReleaseLut();
        return;
    }
    for (u32 b = 0; b < PlugMoodLut_Side; b++)
        for (u32 g = 0; g < PlugMoodLut_Side; g++)
            for (u32 r = 0; r < PlugMoodLut_Side; r++)
            {
                // Blue picks the tile, red the column in it and green the row. For b = 2, g = 3, r
                // = 5 the pixel is at x = 37, y = 3, and the entry is (2 * 16 + 3) * 16 + 5 = 565,
                // which starts at byte 1695. The three bytes keep the image's order and a fourth
                // is left out.
                const u8* pixel = image->GetPixelAddress(b * PlugMoodLut_Side + r, g);
                u8* entry = &lut->Table[((b * PlugMoodLut_Side + g) * PlugMoodLut_Side + r) * 3];
                for (u32 c = 0; c < 3; c++)
                    entry[c] = pixel ? pixel[c] : 0;
            }
    // Set last, so the sizes are non-zero only once the whole table is filled.
    Fx.LutSize[0] = Fx.LutSize[1] = Fx.LutSize[2] = PlugMoodLut_Side;
}

MW_DEFINE_NO_MEMBERS(CPlugMoodSetting);
