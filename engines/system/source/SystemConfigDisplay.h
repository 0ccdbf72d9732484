#pragma once
// CSystemConfigDisplay: the graphics settings of the engine (display mode,
// quality presets and their component settings, GPU synchronisation, driver
// work-arounds). The system configuration (SystemConfig.h) owns two: one for
// normal runs, one for the safe mode. The importer never renders, so these
// settings only travel through configuration files, but the policies that pick
// them from the machine run all the same:
// - SetSafeDefaults: the settings of the safe mode;
// - ResetToAuto: a resolution from the display modes, then a preset from the
//   device performance values (ChooseResolution, AutoSelectPreset);
// - ApplyPreset: the component settings of presets 1 (fastest) to 4 (nicest);
// - AdjustForWeakDevice: a family of weak devices gets fixed settings;
// - OnArchiveLoaded: values read from a file are brought into range.
//
// The chunk stream keeps the layouts of older files readable: retired chunks
// are read and converted into the current settings, never written.
//
// What the policies read of the machine (the display probe's record, the
// device performance values, the operating system's word size) comes through
// one record, SystemConfigDisplay_GetMachine, which the probe fills.
//
// Main thread only.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "MwNod.h"

// A display mode's size.
struct SSystemDisplaySize
{
    u32 Width = 0;
    u32 Height = 0;
};

// The device performance values (the table of known devices), in their order.
struct SSystemDevicePerfs
{
    f32 GVertexMath = 0.0f;
    f32 GPixelMath = 0.0f;
    f32 GOutputBytes = 0.0f;
    f32 GAniso1 = 0.0f;
    f32 GAniso2 = 0.0f;
    f32 GAniso4 = 0.0f;
    f32 GAniso8 = 0.0f;
    f32 GAniso16 = 0.0f;
};

// Bit of SSystemConfigDisplayMachine::PerfFlags: the performance values are known.
constexpr u32 SystemDevicePerfs_Known = 0x1;

// What the display settings read of the machine. The display probe and the
// system information fill it; until then it describes a machine without a
// known device, whose smallest output is 1920 x 1080.
struct SSystemConfigDisplayMachine
{
    u32 VendorId = 0;
    u32 DeviceId = 0;
    u16 ShaderModel = 0;
    u16 VideoMemoryMB = 0;
    u16 SharedMemoryMB = 0;
    u32 MinOutputWidth = 1920;
    u32 MinOutputHeight = 1080;
    // The display modes that every output offers.
    CFastBuffer<SSystemDisplaySize> CommonModes;
    SSystemDevicePerfs Perfs;
    u32 PerfFlags = 0;
    u32 Is64BitOs = sizeof(void*) == 8 ? 1 : 0;
    // Looks the device up in the performance table and fills Perfs and
    // PerfFlags; null: no table.
    bool (*LoadDevicePerfs)(SSystemConfigDisplayMachine& machine) = nullptr;
};

// The process-wide machine record (main thread only).
SSystemConfigDisplayMachine& SystemConfigDisplay_GetMachine();

// Vendor ids the policies know.
constexpr u32 SystemGpuVendor_Amd = 0x1002;
constexpr u32 SystemGpuVendor_Nvidia = 0x10DE;
constexpr u32 SystemGpuVendor_Intel = 0x8086;

// The projection of the picture onto a hemispherical screen; only the
// configuration's XML override file sets it.
struct SSystemHemiProjection
{
    u32 Enabled = 0;
    f32 DistOverRadius = 1.5f;
    f32 ScaleXY = 0.75f;
    GmVec2 OffsetXY = {0.0f, 0.0f};
    f32 IntensCorrection = 0.5f;
};

// True for the weak device family (vendor 0x10DE, devices 0x240 to 0x24F).
bool SystemConfigDisplay_IsWeakDevice();

class CSystemConfigDisplay : public CMwNod
{
    MW_DECLARE_CLASS(CSystemConfigDisplay, CMwNod)
public:
    // The construction defaults, then ApplyVendorDefaults. The settings that a
    // preset or a reset decides start at 0.
    CSystemConfigDisplay();
    ~CSystemConfigDisplay() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Brings what a file held into range (see the top), then logs the quality
    // settings.
    void OnArchiveLoaded() override;

    // The safe mode's settings at width x height.
    void SetSafeDefaults(u32 width, u32 height);
    // Automatic settings for the machine: resolution, then preset.
    void ResetToAuto();
    // The largest common display mode of the base's aspect that the device can
    // drive; the smallest output's size when there is none.
    void ChooseResolution();
    // Nothing when Customize is set; otherwise a preset from the performance
    // values (or the shader model without them), applied.
    void AutoSelectPreset();
    void ApplyPreset(u32 preset);
    // The weak device family's settings, unless Customize is set. True when
    // the device is of the family and (with Customize) a preset is chosen.
    bool AdjustForWeakDevice();
    // The engine's level-of-detail factor and GeomLodScaleZ from GeometryQuality.
    void ApplyGeometryQuality();
    f32 GetLodFactor() const;
    // Settings saved before revision 2: DisableHdrCubeRenderMipMap by vendor.
    void ApplyVendorDefaults();

    // SharedMemoryMB x AgpUseFactor + VideoMemoryMB.
    f32 GetUsableMemoryMB() const;

    // Fields after those of CMwNod, in order.
    CFastStringInt DisplayModeText;
    s32 ModeExtra[4] = {0, 0, 0, 0};
    u32 ResolutionX = 0;
    u32 ResolutionY = 0;
    u32 ModeWord = 0;
    u32 Antialiasing = 0;
    u32 DeferredAA = 0;
    u32 RefreshRate = 0;
    u32 DisplaySync = 0;
    u32 DisplayMode = 0;
    u32 StereoscopyByDefault = 0;
    u32 StereoscopyAdvanced = 1;
    u32 TripleBuffer = 0;
    u32 AutoScale = 1;
    u32 Customize = 0;
    u32 Preset = 0;
    u32 TexturesQuality = 0;
    u32 ShaderQuality = 0;
    u32 FilterAnisoQ = 5;
    u32 Shadows = 0;
    u32 LightMapSizeMax = 0;
    u32 LightMapQuality = 1;
    u32 LightMapQualityUltra = 0;
    u32 LightMapLightIndex = 0;
    u32 TextureDecals_3D = 1;
    u32 TextureDecals_2D = 1;
    u32 ScreenShotExt = 0;
    u32 RenderingApi = 1;
    f32 ParticleMaxGpuLoadMs = 1.7f;
    u32 WaterReflect = 0;
    u32 WaterGeomArenol = 0;
    u32 VehicleReflect = 0;
    u32 VehicleReflectMaxCount = 1;
    u32 PostFxEnable = 0;
    u32 FxBloomHdr = 0;
    u32 FxMotionBlur = 0;
    f32 FxMotionBlurIntens = 0.0f;
    u32 ZClip = 0;
    u32 ZClipAuto = 1;
    u32 ZClipNbBlock = 10;
    u32 GeometryQuality = 4;
    f32 GeomLodScaleZ = 1.0f;
    u32 GpuSync0 = 0;
    u32 GpuSync1 = 0;
    u32 GpuSync2 = 0;
    u32 GpuSync3 = 0;
    u32 GpuSyncTimeOut = 10000;
    u32 MaxFps = 150;
    f32 AgpUseFactor = 0.0f;
    u32 EmulateCursorGDI = 0;
    u32 OptimizePartDyna = 0;
    u32 DisableZBufferRange = 0;
    u32 DisableWindowedAntiAlias = 0;
    u32 DisableHdrCubeRenderMipMap = 0;
    u32 EnableFullscreenGDI = 0;
    u32 LightFromMap = 2;
    u32 EnableCheckLags = 1;
    u32 MultiThreadEnable = 1;
    u32 MultiThreadCountMax = 4;
    SSystemHemiProjection HemiProjection;
    u32 PresetFilterAnisoQ = 5;
    u32 SettingsRevision = 0;

private:
    // The retired chunks' layouts (SystemConfigDisplayRetired.cpp); false for
    // an id that is not one of them.
    bool ArchiveRetiredChunk(CClassicArchive* archive, u32 chunkId);
    void LogQuality() const;
};

// The label of an enumeration member's value without its translation context
// ("Nice" for "|ShaderQuality|Nice"); empty for an unknown member or value.
const char* SystemConfig_GetEnumLabel(const CMwClassInfo& info, const char* member, u32 value);
