#pragma once
// CPlugMoodSetting: the lighting set-up of a scene (time of day, sun, moon and
// ambient light, sky and atmosphere, fog, bloom, tone mapping and colour
// grading). It lives in an XML file ending ".MoodSetting.xml" and has no chunk
// of its own: ImportFromFid and ExportToFid read and write the document
//
//     <Mood><Light/><Atmo/><Fog/><Fx/></Mood>
//
// Reading reports each missing required part and each unreadable value to the
// System engine's nod error report and goes on; reals are held to their
// ranges. Two older forms are read: colours as attributes of "Light" with
// "SunMoonX", and "BloomIntens" in "T3Bloom". Every import rebuilds the
// colour-grading table from the image the mood names: a 256 x 16 BGRA image of
// 16 tiles of 16 x 16, one per blue level.
//
// The image name comes from the file: one that could leave the mood's folder
// (a ".." part, a leading separator, a root or a drive) is refused with one
// log line and the mood gets no table.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "GxFog.h"
#include "Plug.h"
#include "PlugEngine.h"
#include "PlugAtmoParams.h"

#include <tinyxml2.h>

class CFuncKeysReal;
struct SystemXmlReadContext;

constexpr u32 PlugMoodLut_Side = 16;
constexpr u32 PlugMoodLut_Bytes = PlugMoodLut_Side * PlugMoodLut_Side * PlugMoodLut_Side * 3;

// One light colour of any brightness.
struct SPlugMoodLightColor
{
    GmVec3 Color = {0.f, 0.f, 0.f};
    f32 Scale = 1.f;
};

struct SPlugMoodLightParams
{
    SPlugMoodLightParams() { SetDefaults(); }
    void SetDefaults();
    void ArchiveXml(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, SystemXmlReadContext* report);

    u32 EnableStars;
    f32 Latitude;
    f32 DayTime01;
    f32 LocalLightX;
    f32 HelperHdrX;
    SPlugMoodLightColor LAmbient;
    SPlugMoodLightColor LDirSun;
    SPlugMoodLightColor LDirMoon;
    GmVec3 Direction; // not stored
    f32 ScaleIntens;
    f32 ScaleExponent;
    f32 MaxHDR;
    f32 BounceFactor;
    f32 SkyFactor;
    u32 SkyUseClouds;

private:
    void ReadOldLightForm(tinyxml2::XMLElement* element, SystemXmlReadContext* report);
};

// Values of SPlugMoodFxParams::FilmCurve.
constexpr u32 PlugMoodFilmCurve_Disable = 0;
constexpr u32 PlugMoodFilmCurve_Preset1 = 1;
constexpr u32 PlugMoodFilmCurve_Preset3 = 3;

// The colour-grading table: 16 x 16 x 16 entries of 3 bytes, red fastest, then
// green, then blue. It answers CMwNod's class id.
class CPlugMoodLutNod : public CMwNod
{
public:
    CFastBuffer<u8> Table;
};

struct SPlugMoodFxParams
{
    SPlugMoodFxParams();
    ~SPlugMoodFxParams();
    SPlugMoodFxParams(const SPlugMoodFxParams&) = delete;
    SPlugMoodFxParams& operator=(const SPlugMoodFxParams&) = delete;

    // The defaults of every field; the two curves are made anew.
    void SetDefaults();
    void ArchiveXml(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, SystemXmlReadContext* report);
    void ReleaseLut();

    f32 StreaksIntens;
    f32 StreaksAttenuation;
    CFuncKeysReal* HdrNorm_to_Intens = nullptr; // counted
    f32 MinExposure;
    f32 MaxExposure;
    f32 SecondsToMidFalloff;
    CFuncKeysReal* AvgLumi_to_KeyValue = nullptr; // counted
    u32 FilmCurve;
    CFastStringInt LutFileName;
    f32 LutIntensity;
    u32 LutSize[3] = {0, 0, 0};
    CPlugMoodLutNod* Lut = nullptr; // counted

private:
    void ArchiveBloom(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, SystemXmlReadContext* report);
    void ArchiveToneMap(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* element, SystemXmlReadContext* report);
};

class CPlugMoodSetting : public CPlug
{
    MW_DECLARE_CLASS(CPlugMoodSetting, CPlug)
public:
    CPlugMoodSetting();
    ~CPlugMoodSetting() override;

    // False when the file cannot be opened or parsed; a parsed file answers
    // true whatever its reports.
    bool ImportFromFid(CSystemFid* fid) override;
    // True when the document was saved into the file.
    bool ExportToFid(CSystemFid* fid) override;

    // The document of the mood: written into document, or read from it (the
    // document's first element, whatever its name).
    void ArchiveXml(tinyxml2::XMLDocument* document, bool writing, SystemXmlReadContext* report);
    // Rebuilds the colour-grading table from LutFileName, relative to folder.
    void BuildLut(CSystemFids* folder);

    SPlugMoodLightParams Light;
    SPlugAtmoParams Atmo;
    GxFogParams Fog;
    SPlugMoodFxParams Fx;
};
