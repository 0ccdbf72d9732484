#pragma once
// CFuncWeather: the data record of a sky and weather set-up: sky materials
// for four times of day, two sea materials, the fog in two variants, light
// and flare images, rain and scene-effect files, the camera's far distance,
// directional-light specular values, sea tweaks, a fog blender and the
// clouds. Resources are named by file (fids and file references) and not
// loaded, except by the action that copies the sea shader's defaults.
//
// Every value is initialised: a new weather saves the same bytes every time.
//
// Chunks: the current ones are 0x05034007, 0x0503400B, 0x0503400D to
// 0x05034011 (odd), 0x05034013, 0x05034014, 0x05034016, 0x05034017; the
// others are layouts of older files.

#include "Func.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNodFidRef.h"

class CFuncClouds;
class CSystemFid;

// One fog set-up, stored raw (28 bytes).
struct SFuncWeatherFog
{
    f32 Color[3] = {1.0f, 1.0f, 1.0f};
    f32 LinearStart = 0.0f;
    f32 LinearEnd = 1.0f;
    f32 ExpDensity = 1.0f;
    // Bit 0 by vertex; bits 1-2 formula (0 None, 1 Exp, 2 Exp2, 3 Linear);
    // bit 3 space (0 CameraFarZ, 1 World).
    u32 Flags = 6;
};
static_assert(sizeof(SFuncWeatherFog) == 28);

class CFuncWeather : public CFunc
{
    MW_DECLARE_CLASS(CFuncWeather, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncWeather);
public:
    // The nine file references, in member order.
    enum EFileRef : u32
    {
        ImageLightAmb,
        ImageLightDirSun,
        ImageLightDirMoon,
        ImageLightDirDblSided,
        BitmapFlareSun,
        BitmapFlareMoon,
        BitmapSkyGradV,
        ImageFogColor,
        ImageSeaColor,
        FileRefCount,
    };
    // The sea reflection intensities.
    enum ESeaReflec : u32
    {
        ReflecNight,
        ReflecDay,
        ReflecMidNight,
        ReflecMidDay,
        ReflecKVNight,
        ReflecKVDay,
        ReflecKVmidNight,
        ReflecKVmidDay,
        ReflecCount,
    };

    CFuncWeather();
    ~CFuncWeather() override;

    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Copies the sea reflection and water colour defaults from the shader of
    // sea material 0.
    void ResetSeaToShaderDefaults();
    CFuncClouds* GetClouds() const;

    CMwId Id;
    CSystemFid* MaterialSky[4] = {}; // night, sunrise, day, sunfall
    CSystemFid* MaterialSea[2] = {};
    SFuncWeatherFog Fog;
    SFuncWeatherFog DayFog;
    CMwNod* FogBlender = nullptr; // GxFogBlender, counted
    CMwNodFidRef FileRefs[FileRefCount];
    f32 FlareAngularSizeSun = 20.0f;
    f32 FlareAngularSizeMoon = 5.0f;
    CSystemFid* BitmapRainFid = nullptr;
    CSystemFid* SceneFxFid = nullptr;
    f32 Unnamed[3] = {}; // no member; stored as they are
    f32 CameraFarZ = 31000.0f;
    GmVec2 LDirSpecIntens{0.0f, 0.0f};
    GmVec2 LDirSpecPower{0.0f, 0.0f};
    CMwNod* FuncClouds = nullptr; // CFuncClouds, counted
    f32 SeaReflec[ReflecCount] = {0.0f, 0.0f, 0.3f, 0.3f, 1.0f, 1.0f, 0.3f, 0.3f};
    GmVec3 SeaWaterColorNight{0.0f, 0.0f, 0.0f};
    GmVec3 SeaWaterColorDay{0.0f, 0.0f, 0.0f};

private:
    void ArchiveFog(CClassicArchive* archive, SFuncWeatherFog& fog);
    void ArchiveUnnamed(CClassicArchive* archive);
    void ArchiveDroppedBool(CClassicArchive* archive);
    // The legacy layouts 0x05034000 to 0x05034005 and 0x0503400A.
    void ArchiveLegacyOld(CClassicArchive* archive, u32 chunkId);
    void ArchiveLegacy4(CClassicArchive* archive);
    void ArchiveLegacyA(CClassicArchive* archive);
    void ArchiveCurrentE(CClassicArchive* archive);
    void ArchiveLegacyClouds(CClassicArchive* archive, u32 chunkId);
    void ArchiveSeaReflecPairs(CClassicArchive* archive, u32 firstPair, u32 pairCount);
};
