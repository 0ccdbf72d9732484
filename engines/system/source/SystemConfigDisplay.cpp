/*
 * Keeps the display settings, carries them through numbered archive chunks and derives them from
 * the hardware figures in one shared Machine record. On loading, ArchiveChunk fills the members
 * chunk by chunk; OnArchiveLoaded then bounds some of them, passes the geometry detail on to a
 * shared default record, applies the vendor rule and logs the result. For an automatic setup,
 * ResetToAuto picks a resolution, rates the device through AutoSelectPreset and lets ApplyPreset
 * write the component settings. Both paths read Machine, so its figures have to be in place first.
 * The tables at the end give the members their names and their enumeration labels.
 */
#include "SystemConfigDisplay.h"

#include "ClassicI18n.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "SystemConfigChunks.h"
#include "SystemDefaultRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Equal to the class number given to MW_DEFINE_CLASS; a chunk number is this plus a low byte, so
// ChunkBase + 0x2A is 0x0B01302A.
constexpr u32 ChunkBase = 0x0B013000;

// One record for the whole process: every CSystemConfigDisplay and the free functions here read
// the same one, so a change to it affects all later decisions, but settings already derived stay
// as they are until they are derived again.
SSystemConfigDisplayMachine Machine;

} // namespace

// Returns a mutable reference, so a caller can fill in the figures as well as read them. It has no
// locking of its own.
SSystemConfigDisplayMachine& SystemConfigDisplay_GetMachine()
{
    return Machine;
}

// Uses whatever vendor Machine holds at construction. If the vendor is filled in later,
// DisableHdrCubeRenderMipMap catches up only when OnArchiveLoaded or ResetToAuto runs the rule
// again, and then only while SettingsRevision is below 2.
CSystemConfigDisplay::CSystemConfigDisplay()
{
    ApplyVendorDefaults();
}

CSystemConfigDisplay::~CSystemConfigDisplay()
{
}

MW_DEFINE_CLASS(CSystemConfigDisplay, 0x0B013000, MwClass_Creatable);

// Every chunk number from 00 to 3B: current ones (written in this order),
// retired ones (read and converted), and 2B, which is only ever stepped over.
MW_DEFINE_CHUNKS(CSystemConfigDisplay,
    {0x0B013000, MwChunk_SkippableReadOnly},
    {0x0B013001, MwChunk_SkippableReadOnly},
    {0x0B013002, MwChunk_SkippableReadOnly},
    {0x0B013003, MwChunk_SkippableReadOnly},
    {0x0B013004, MwChunk_SkippableReadWrite},
    {0x0B013005, MwChunk_SkippableReadWrite},
    {0x0B013006, MwChunk_SkippableReadOnly},
    {0x0B013007, MwChunk_SkippableReadOnly},
    {0x0B013008, MwChunk_SkippableReadWrite},
    {0x0B013009, MwChunk_SkippableReadWrite},
    {0x0B01300A, MwChunk_SkippableReadOnly},
    {0x0B01300B, MwChunk_SkippableReadWrite},
    {0x0B01300C, MwChunk_SkippableReadOnly},
    {0x0B01300D, MwChunk_SkippableReadOnly},
    {0x0B01300E, MwChunk_SkippableReadOnly},
    {0x0B01300F, MwChunk_SkippableReadWrite},
    {0x0B013010, MwChunk_SkippableReadOnly},
    {0x0B013011, MwChunk_SkippableReadOnly},
    {0x0B013012, MwChunk_SkippableReadOnly},
    {0x0B013013, MwChunk_SkippableReadOnly},
    {0x0B013014, MwChunk_SkippableReadOnly},
    {0x0B013015, MwChunk_SkippableReadWrite},
    {0x0B013016, MwChunk_SkippableReadWrite},
    {0x0B013017, MwChunk_SkippableReadWrite},
    {0x0B013018, MwChunk_SkippableReadWrite},
    {0x0B013019, MwChunk_SkippableReadWrite},
    {0x0B01301A, MwChunk_SkippableReadOnly},
    {0x0B01301B, MwChunk_SkippableReadWrite},
    {0x0B01301C, MwChunk_SkippableReadWrite},
    {0x0B01301D, MwChunk_SkippableReadOnly},
    {0x0B01301E, MwChunk_SkippableReadOnly},
    {0x0B01301F, MwChunk_SkippableReadOnly},
    {0x0B013020, MwChunk_SkippableReadWrite},
    {0x0B013021, MwChunk_SkippableReadWrite},
    {0x0B013022, MwChunk_SkippableReadOnly},
    {0x0B013023, MwChunk_SkippableReadOnly},
    {0x0B013024, MwChunk_SkippableReadOnly},
    {0x0B013025, MwChunk_SkippableReadWrite},
    {0x0B013026, MwChunk_SkippableReadWrite},
    {0x0B013027, MwChunk_SkippableReadOnly},
    {0x0B013028, MwChunk_SkippableReadOnly},
    {0x0B013029, MwChunk_SkippableReadOnly},
    {0x0B01302A, MwChunk_SkippableReadWrite},
    {0x0B01302B, MwChunkFlag_Skippable},
    {0x0B01302C, MwChunk_SkippableReadWrite},
    {0x0B01302D, MwChunk_SkippableReadWrite},
    {0x0B01302E, MwChunk_SkippableReadOnly},
    {0x0B01302F, MwChunk_SkippableReadWrite},
    {0x0B013030, MwChunk_SkippableReadWrite},
    {0x0B013031, MwChunk_SkippableReadWrite},
    {0x0B013032, MwChunk_SkippableReadWrite},
    {0x0B013033, MwChunk_SkippableReadWrite},
    {0x0B013034, MwChunk_SkippableReadOnly},
    {0x0B013035, MwChunk_SkippableReadWrite},
    {0x0B013036, MwChunk_SkippableReadWrite},
    {0x0B013037, MwChunk_SkippableReadOnly},
    {0x0B013038, MwChunk_SkippableReadOnly},
    {0x0B013039, MwChunk_SkippableReadWrite},
    {0x0B01303A, MwChunk_SkippableReadWrite},
    {0x0B01303B, MwChunk_SkippableReadWrite});

// One switch serves both directions: the same calls read or write depending on the archive, so the
// order of calls within a case is the stored layout. Reordering, adding or removing a call changes
// how existing data is read. Values are taken as they come; the bounds are applied later in
// OnArchiveLoaded.
void CSystemConfigDisplay::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    CClassicArchive* a = archive;
    switch (chunkId)
    {
        case ChunkBase + 0x04:
        case ChunkBase + 0x0F:
            SystemConfigChunk_PlaceholderBool(a);
            break;
        case ChunkBase + 0x05:
            SystemConfigChunk_Bool(a, &EnableFullscreenGDI);
            break;
        case ChunkBase + 0x08:
            SystemConfigChunk_Nat(a, &ZClip);
            SystemConfigChunk_Nat(a, &ZClipAuto);
            SystemConfigChunk_Nat(a, &ZClipNbBlock);
            break;
        // The two placeholders hold the second and fourth positions; without them PostFxEnable
        // would be read from the wrong place.
        case ChunkBase + 0x09:
            SystemConfigChunk_Nat(a, &WaterReflect);
            SystemConfigChunk_Placeholder(a);
            SystemConfigChunk_Bool(a, &PostFxEnable);
            SystemConfigChunk_PlaceholderBool(a);
            break;
        case ChunkBase + 0x0B:
            SystemConfigChunk_Bool(a, &DisableZBufferRange);
            a->DoReal(&AgpUseFactor);
            break;
        case ChunkBase + 0x15:
            SystemConfigChunk_Bool(a, &DisableWindowedAntiAlias);
            break;
        case ChunkBase + 0x16:
            SystemConfigChunk_Bool(a, &EnableCheckLags);
            break;
        case ChunkBase + 0x17:
            SystemConfigChunk_PlaceholderBool(a, chunkId);
            break;
        case ChunkBase + 0x18:
            SystemConfigChunk_Placeholder(a, 8);
            break;
        case ChunkBase + 0x19:
            SystemConfigChunk_Placeholder(a, chunkId);
            break;
        case ChunkBase + 0x1B:
            SystemConfigChunk_Nat(a, &LightFromMap);
            break;
        case ChunkBase + 0x1C:
            SystemConfigChunk_Bool(a, &MultiThreadEnable);
            SystemConfigChunk_Nat(a, &MultiThreadCountMax);
            break;
        case ChunkBase + 0x20:
            SystemConfigChunk_Bool(a, &StereoscopyByDefault);
            SystemConfigChunk_Bool(a, &StereoscopyAdvanced);
            break;
        case ChunkBase + 0x21:
            SystemConfigChunk_Bool(a, &WaterGeomArenol);
            break;
        case ChunkBase + 0x25:
            SystemConfigChunk_Nat(a, &DeferredAA);
            SystemConfigChunk_Nat(a, &FxBloomHdr);
            break;
        // Of the four GpuSync members only the first is carried by this chunk. The placeholders at
        // the start, middle and end keep the others at their stored positions.
        case ChunkBase + 0x26:
            SystemConfigChunk_PlaceholderBool(a);
            SystemConfigChunk_Nat(a, &GpuSync0);
            SystemConfigChunk_Bool(a, &EmulateCursorGDI);
            SystemConfigChunk_Placeholder(a);
            SystemConfigChunk_Bool(a, &OptimizePartDyna);
            SystemConfigChunk_PlaceholderBool(a);
            break;
        // GeometryQuality is not part of this group; it travels in chunk 3A. The stored Preset is
        // only a number here: reading it does not call ApplyPreset, so the component values read
        // beside it stand.
        case ChunkBase + 0x2A:
            SystemConfigChunk_Nat(a, &AutoScale);
            SystemConfigChunk_Bool(a, &Customize);
            SystemConfigChunk_Nat(a, &Preset);
            SystemConfigChunk_Nat(a, &TexturesQuality);
            SystemConfigChunk_Nat(a, &ShaderQuality);
            SystemConfigChunk_Nat(a, &Shadows);
            SystemConfigChunk_Nat(a, &FilterAnisoQ);
            break;
        case ChunkBase + 0x2C:
            SystemConfigChunk_Nat(a, &VehicleReflect);
            break;
        case ChunkBase + 0x2D:
            SystemConfigChunk_Nat(a, &FxMotionBlur);
            break;
        case ChunkBase + 0x2F:
            SystemConfigChunk_Nat(a, &MaxFps);
            break;
        case ChunkBase + 0x30:
            SystemConfigChunk_Nat(a, &LightMapSizeMax);
            SystemConfigChunk_Nat(a, &LightMapQuality);
            SystemConfigChunk_Bool(a, &LightMapQualityUltra);
            SystemConfigChunk_Bool(a, &LightMapLightIndex);
            break;
        case ChunkBase + 0x31:
            SystemConfigChunk_Bool(a, &TextureDecals_3D);
            SystemConfigChunk_Bool(a, &TextureDecals_2D);
            break;
        case ChunkBase + 0x32:
            // Saved settings have been through the vendor rule.
            if (a->IsWriting)
                SettingsRevision = 3;
            // Writing also changes the live object: with the revision at 3, ApplyVendorDefaults
            // leaves DisableHdrCubeRenderMipMap alone from then on, until ResetToAuto sets the
            // revision back to 0.
            SystemConfigChunk_Nat(a, &SettingsRevision);
            break;
        case ChunkBase + 0x33:
            SystemConfigChunk_Bool(a, &DisableHdrCubeRenderMipMap);
            break;
        case ChunkBase + 0x35:
            a->DoReal(&FxMotionBlurIntens);
            break;
        case ChunkBase + 0x36:
        {
            // The version to write; on reading, the stored one takes its place and decides which
            // trailing fields are present. A new field goes at the end behind a higher version,
            // with this number raised to match.
            u32 version = 3;
            if (!CMwNod::ArchiveChunkVersion(a, chunkId, &version))
                break;
            SystemConfigChunk_Nat(a, &ResolutionX);
            SystemConfigChunk_Nat(a, &ResolutionY);
            SystemConfigChunk_Nat(a, &ModeWord);
            SystemConfigChunk_Placeholder(a);
            SystemConfigChunk_Nat(a, &Antialiasing);
            SystemConfigChunk_Nat(a, &RefreshRate);
            SystemConfigChunk_Nat(a, &DisplaySync);
            SystemConfigChunk_Nat(a, &DisplayMode);
            SystemConfigChunk_Nat(a, &TripleBuffer);
            if (version >= 1)
                SystemConfigChunk_Nat(a, &RenderingApi);
            // The stored order is 0, 2, 1, 3, not the index order, and has to stay so for the
            // middle two values to land in their own slots.
            if (version >= 2)
                for (u32 i : {0u, 2u, 1u, 3u})
                    a->DoInteger(&ModeExtra[i]);
            if (version >= 3)
                a->DoStringInt(&DisplayModeText);
            break;
        }
        case ChunkBase + 0x39:
            SystemConfigChunk_Nat(a, &ScreenShotExt);
            break;
        case ChunkBase + 0x3A:
            SystemConfigChunk_Nat(a, &GeometryQuality);
            break;
        case ChunkBase + 0x3B:
            a->DoReal(&ParticleMaxGpuLoadMs);
            break;
        case MwChunk_NoChunk:
            break;
        // Numbers not handled above are offered to the retired layouts first; the base class sees
        // a chunk only when ArchiveRetiredChunk reports that it did not take it.
        default:
            if (!ArchiveRetiredChunk(a, chunkId))
                Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Runs the checks that need all chunks to have been read, because related values arrive in
// different chunks. Values out of range are pulled back to a usable one and loading goes on;
// nothing is reported as an error.
void CSystemConfigDisplay::OnArchiveLoaded()
{
    // 0 to 3 are the values with a label. A valid one is passed on to the LOD settings at once,
    // since the archive carries only the quality number and not what follows from it.
    if (GeometryQuality < 4)
        ApplyGeometryQuality();
    else
        GeometryQuality = 2;
    // The upper bounds match the last index of the label tables: a stored Preset of 9 becomes 4, a
    // DeferredAA of 5 becomes 1.
    Preset = std::min(Preset, 4u);
    DeferredAA = std::min(DeferredAA, 1u);
    Shadows = std::min(Shadows, 4u);
    // NaN needs its own test because std::clamp compares with less-than, which is false for NaN,
    // and would let it through. Otherwise 0 becomes 0.01 and 3 becomes 1.
    FxMotionBlurIntens = std::isnan(FxMotionBlurIntens) ? 0.01f : std::clamp(FxMotionBlurIntens, 0.01f, 1.0f);
    // Written as a negated comparison so that NaN, for which any comparison is false, also ends up
    // at 0.5.
    if (!(ParticleMaxGpuLoadMs > 0.5f))
        ParticleMaxGpuLoadMs = 0.5f;
    // Together with the upper bound above, loaded settings end with Shadows at 3 or 4. Lower
    // values, such as the 0 from SetSafeDefaults or the 2 from AdjustForWeakDevice, come back from
    // an archive as 3.
    Shadows = std::max(Shadows, 3u);
    LightMapQuality = std::max(LightMapQuality, 1u);
    // Depends on the current machine, not on the one that saved the settings, so a stored 1 is
    // cleared on an operating system that is not 64-bit.
    if (!Machine.Is64BitOs)
        LightMapQualityUltra = 0;
    // Has to follow the reading of chunk 32: a stored revision of 2 or more keeps the stored mip
    // map choice, a lower one has it replaced by the vendor's.
    ApplyVendorDefaults();
    LogQuality();
}

// Looks the labels up by member name in the table at the end of the file. ShaderQuality and
// TexturesQuality are not bounded on loading, so a value without a label shows here as empty text.
void CSystemConfigDisplay::LogQuality() const
{
    ClassicLog_LogLinef("[Sys] ShaderQuality    : %s", SystemConfig_GetEnumLabel(ClassInfo, "ShaderQuality", ShaderQuality));
    ClassicLog_LogLinef("[Sys] TexturesQuality  : %s",
                        SystemConfig_GetEnumLabel(ClassInfo, "TexturesQuality", TexturesQuality));
    ClassicLog_LogLinef("[Sys] TextureDecals_3D : %u", TextureDecals_3D);
    ClassicLog_LogLinef("[Sys] TextureDecals_2D : %u", TextureDecals_2D);
}

// Never returns null for a bad request: an unknown name, a member that is not an enumeration or a
// value past the last label gives an empty string, so the result can go straight to a %s. The
// label is returned without its translation context and is not a copy the caller has to free.
const char* SystemConfig_GetEnumLabel(const CMwClassInfo& info, const char* member, u32 value)
{
    const CMwMemberInfo* found = CMwClassInfo_FindMemberByName(&info, member);
    if (!found || found->Type != MwMemberType_Enum || value >= found->Tail.Enum.ValueCount)
        return "";
    return Text_SkipContextPrefix8(found->Tail.Enum.Labels[value]);
}

// Clearing the low four bits matches a block of sixteen device numbers, 0x240 to 0x24F: 0x24A
// becomes 0x240 and matches, 0x250 does not. The vendor is tested too because device numbers are
// only meaningful per vendor.
bool SystemConfigDisplay_IsWeakDevice()
{
    return Machine.VendorId == SystemGpuVendor_Nvidia && (Machine.DeviceId & ~0xFu) == 0x240;
}

// Video memory counts in full, shared memory by the share AgpUseFactor allows: 128 MB of video and
// 512 MB of shared memory at 0.25 give 256. ResetToAuto sets the factor to 0 before it picks a
// preset, so only video memory counts there.
f32 CSystemConfigDisplay::GetUsableMemoryMB() const
{
    return f32(Machine.SharedMemoryMB) * AgpUseFactor + f32(Machine.VideoMemoryMB);
}

// Sets low, explicit values without consulting Machine. Members not named here, among them
// GeometryQuality, ZClipAuto, VehicleReflect, AutoScale and MaxFps, keep what they had, so this is
// not a full reset.
void CSystemConfigDisplay::SetSafeDefaults(u32 width, u32 height)
{
    DisplayMode = DisplaySync = TripleBuffer = ModeWord = RefreshRate = Antialiasing = DeferredAA = 0;
    for (s32& extra : ModeExtra)
        extra = 0;
    ResolutionX = width;
    ResolutionY = height;
    TexturesQuality = ShaderQuality = FilterAnisoQ = PresetFilterAnisoQ = Shadows = 0;

    StereoscopyByDefault = 0;
    StereoscopyAdvanced = 1;
    EmulateCursorGDI = 1;
    // 4 is the last GpuSync label, Immediate; it is not a count of frames.
    GpuSync0 = GpuSync1 = GpuSync2 = GpuSync3 = 4;
    GpuSyncTimeOut = 50000;
    OptimizePartDyna = 0;
    DisableZBufferRange = 1;
    EnableFullscreenGDI = 0;
    DisableWindowedAntiAlias = 1;
    EnableCheckLags = 0;

    LightMapSizeMax = 1;
    LightMapQuality = 1;
    LightMapQualityUltra = 0;
    LightMapLightIndex = 0;
    LightFromMap = 0;
    TextureDecals_3D = 0;
    TextureDecals_2D = 0;

    // With Customize set, AutoSelectPreset returns at once and AdjustForWeakDevice writes nothing,
    // so these values are not replaced by a preset chosen from the hardware.
    Customize = 1;
    Preset = 0;
    ZClip = 0;
    GeomLodScaleZ = 1.0f;
    WaterReflect = WaterGeomArenol = PostFxEnable = FxMotionBlur = FxBloomHdr = 0;
    AgpUseFactor = 0.0f;
    MultiThreadEnable = 0;
    MultiThreadCountMax = 1;
}

// Replaces the user's choices with ones fitted to the machine. The order matters: the inputs of
// the preset choice (Customize, AutoScale, AgpUseFactor) are set before AutoSelectPreset, and the
// values that depend on its outcome are set after it.
void CSystemConfigDisplay::ResetToAuto()
{
    ChooseResolution();
    ModeWord = DisplaySync = TripleBuffer = DisplayMode = RefreshRate = Antialiasing = DeferredAA = 0;
    StereoscopyByDefault = 0;
    StereoscopyAdvanced = 1;
    EmulateCursorGDI = 0;

    // These are label indices, and they run against the frame count: 3 means 1 Frame, 2 means 2
    // Frames, 1 means 3 Frames and 0 means None.
    GpuSync0 = 3;
    GpuSync1 = 2;
    GpuSync2 = 1;
    GpuSync3 = 0;
    GpuSyncTimeOut = 10000;
    OptimizePartDyna = 0;

    DisableZBufferRange = (Machine.VendorId == SystemGpuVendor_Nvidia && Machine.ShaderModel == 2) ? 1 : 0;
    DisableWindowedAntiAlias = 0;
    EnableCheckLags = 1;
    EnableFullscreenGDI = 0;

    LightMapSizeMax = 0;
    LightMapQuality = 1;
    LightMapQualityUltra = 0;
    AgpUseFactor = 0.0f;

    // Needs a value before the preset is applied, because presets 3 and 4 leave ZClipAuto as it is
    // and so end with this 1; preset 1 sets it to 0.
    ZClipAuto = 1;
    ZClipNbBlock = 10;
    AutoScale = 1;
    // Must be 0 before AutoSelectPreset, which would otherwise return without choosing anything.
    Customize = 0;
    FxMotionBlurIntens = 0.25f;
    MultiThreadEnable = 1;
    MultiThreadCountMax = 4;
    MaxFps = 150;

    AutoSelectPreset();
    // ApplyPreset writes only PresetFilterAnisoQ. The copy makes the preset's choice the active
    // one here, while a plain ApplyPreset leaves FilterAnisoQ alone.
    FilterAnisoQ = PresetFilterAnisoQ;
    // Reopens the vendor rule: at 2 or above the next call would do nothing and an earlier mip map
    // choice would remain.
    SettingsRevision = 0;
    ApplyVendorDefaults();
}

namespace
{

// A height of zero gives 0 instead of a division by zero; beside a normal screen shape such a size
// then falls outside the tolerance in ChooseResolution.
f32 AspectOf(const SSystemDisplaySize& size)
{
    return size.Height ? f32(size.Width) / f32(size.Height) : 0.0f;
}

// Converts before multiplying, so the product of large sizes cannot wrap around as an integer
// would.
f32 AreaOf(const SSystemDisplaySize& size)
{
    return f32(size.Width) * f32(size.Height);
}

// Two separate limits. With known figures, GAniso1 must exceed the area divided by 786432, times
// 0.8: for 1920x1080 that is 2073600 / 786432 * 0.8, about 2.11. Intel devices must also stay
// below an area of 1468800, so 1440x900 (1296000) passes and 1680x1050 (1764000) does not. Without
// known figures the first limit is skipped.
bool DeviceCanDrive(const SSystemDisplaySize& mode)
{
    const f32 area = AreaOf(mode);
    if ((Machine.PerfFlags & SystemDevicePerfs_Known) && !(Machine.Perfs.GAniso1 > area / 786432.0f * 0.8f))
        return false;
    if (Machine.VendorId == SystemGpuVendor_Intel && !(area < 1468800.0f))
        return false;
    return true;
}

} // namespace

// Picks the largest common mode that has the shape of the base output size and that the device can
// drive. Only Machine is consulted, and only ResolutionX and ResolutionY are written.
void CSystemConfigDisplay::ChooseResolution()
{
    const SSystemDisplaySize base{Machine.MinOutputWidth, Machine.MinOutputHeight};
    // Set first as the fallback: when no common mode has a matching shape, the function returns
    // with this size in place.
    ResolutionX = base.Width;
    ResolutionY = base.Height;
    const f32 aspect = AspectOf(base);

    std::vector<SSystemDisplaySize> kept;
    for (const SSystemDisplaySize& mode : Machine.CommonModes)
    {
        const f32 m = AspectOf(mode);
        // The tolerance is 2 percent of the larger ratio, but at least 0.02 for shapes narrower
        // than square. Against 1920x1080 (1.778), 1366x768 (1.779) is kept, while 1920x1200 (1.6)
        // differs by 0.178, more than 0.036, and is left out.
        if (std::fabs(m - aspect) <= std::max({std::fabs(aspect), std::fabs(m), 1.0f}) * 0.02f)
            kept.push_back(mode);
    }
    if (kept.empty())
        return;

    // The ascending order is needed twice: the merging below compares neighbours only, and the
    // final search takes the last entry as the largest.
    std::stable_sort(kept.begin(), kept.end(), [](const SSystemDisplaySize& x, const SSystemDisplaySize& y) {
        return AreaOf(x) < AreaOf(y);
    });
    // Merges modes whose areas differ by at most 1 percent. After an erase the index stays, so the
    // survivor is compared with the next mode; the loop ends because each pass either advances or
    // shortens the list.
    for (size_t i = 1; i < kept.size();)
    {
        const f32 before = AreaOf(kept[i - 1]);
        const f32 here = AreaOf(kept[i]);
        if (std::fabs(here - before) > std::max({before, here, 1.0f}) * 0.01f)
        {
            i++;
            continue;
        }
        // Keeps the mode closer in shape to the base, and the later one on a tie. For a 1920x1080
        // base, 1360x768 and 1366x768 differ by 4608 in area, below the limit of about 10491;
        // 1366x768 is closer to 1.778, so 1360x768 goes.
        const bool hereFarther = std::fabs(AspectOf(kept[i]) - aspect) > std::fabs(AspectOf(kept[i - 1]) - aspect);
        kept.erase(kept.begin() + ptrdiff_t(hereFarther ? i : i - 1));
    }

    // The smallest mode stands if the device passes none of them. The list is not empty here, and
    // the search below only has to replace this choice. Its loop tests the index before
    // decrementing, so the unsigned counter ends cleanly after entry 0.
    const SSystemDisplaySize* chosen = &kept[0];
    for (size_t i = kept.size(); i-- > 0;)
        if (DeviceCanDrive(kept[i]))
        {
            chosen = &kept[i];
            break;
        }
    ResolutionX = chosen->Width;
    ResolutionY = chosen->Height;
}

// Rates the device and applies a preset from 1 to 4; 0 is never chosen here. A customized
// configuration is left untouched.
void CSystemConfigDisplay::AutoSelectPreset()
{
    if (Customize)
        return;
    // Scaling the measured figures shifts the choice by the user's leaning: 0 (Faster) halves
    // them, 2 (Nicer) doubles them, and anything else leaves them alone.
    const f32 scale = AutoScale == 0 ? 0.5f : (AutoScale == 2 ? 2.0f : 1.0f);
    // The figures are loaded only when they are first needed. The flag is tested again afterwards
    // because the loader may be absent or may not have set it.
    if (!(Machine.PerfFlags & SystemDevicePerfs_Known) && Machine.LoadDevicePerfs)
        Machine.LoadDevicePerfs(Machine);
    if (!(Machine.PerfFlags & SystemDevicePerfs_Known))
    {
        Preset = Machine.ShaderModel > 3 ? 2 : 1;
        ApplyPreset(Preset);
        return;
    }
    const f32 o = Machine.Perfs.GOutputBytes * scale;
    const f32 p = Machine.Perfs.GPixelMath * scale;
    // The weaker of the two figures decides. With 25 output and 40 pixel math at scale 1, neither
    // falls under 20 or 32, but 25 is under 40, so the preset is 3. At scale 0.5 they are 12.5 and
    // 20, giving 2; at scale 2 they are 50 and 80, giving 4.
    if (o < 10.0f || p < 16.0f)
        Preset = 1;
    else if (o < 20.0f || p < 32.0f)
        Preset = 2;
    else if (o < 40.0f || p < 64.0f)
        Preset = 3;
    else
        Preset = 4;
    AdjustForWeakDevice();
    ApplyPreset(Preset);
}

namespace
{

// The component settings of presets 1 to 4; a ZClipAuto of -1 is left as it is.
struct SPresetRow
{
    // ZClipAuto is the one signed column, so that -1 can mean no change; ApplyPreset converts it
    // to unsigned only after testing the sign.
    u32 ShaderQuality;
    u32 PresetFilterAnisoQ;
    u32 Shadows;
    s32 ZClipAuto;
    u32 GeometryQuality;
    u32 WaterReflect;
    u32 VehicleReflect;
    u32 LightMapLightIndex;
};

// Row 0 belongs to preset 1, so the index is the preset minus one. The initializers are
// positional: a field added to SPresetRow in the middle shifts the numbers after it in every row.
constexpr SPresetRow PresetRows[4] = {
    {0, 3, 3, 0, 0, 0, 0, 0},
    {1, 4, 3, 1, 1, 1, 0, 0},
    {2, 5, 3, -1, 2, 1, 1, 0},
    {3, 5, 4, -1, 3, 1, 2, 1},
};

} // namespace

// Writes the components of a preset but not the Preset member, which the caller sets. Preset 0 has
// no components: it changes only ZClip and what a weak device requires.
void CSystemConfigDisplay::ApplyPreset(u32 preset)
{
    if (preset == 0)
    {
        AdjustForWeakDevice();
        ZClip = 0;
        return;
    }
    // Needs more than 196 MB of usable memory on top of the preset: with 128 MB of video and 256
    // MB of shared memory, an AgpUseFactor of 0.25 gives 192 and leaves it off, 0.5 gives 256 and
    // turns it on.
    PostFxEnable = (preset >= 2 && GetUsableMemoryMB() > 196.0f) ? 1 : 0;
    WaterGeomArenol = 0;
    VehicleReflectMaxCount = 1;
    FxBloomHdr = preset >= 2 ? 1 : 0;
    TextureDecals_3D = preset >= 2 ? 1 : 0;
    FxMotionBlur = preset >= 4 ? 1 : 0;
    TextureDecals_2D = preset >= 3 ? 1 : 0;
    LightFromMap = preset >= 2 ? 2 : 1;
    // Guards the table index. A preset above 4 still gets the values worked out by comparison
    // above, but the row's settings stay as they were.
    if (preset <= 4)
    {
        const SPresetRow& row = PresetRows[preset - 1];
        ShaderQuality = row.ShaderQuality;
        PresetFilterAnisoQ = row.PresetFilterAnisoQ;
        Shadows = row.Shadows;
        if (row.ZClipAuto >= 0)
            ZClipAuto = u32(row.ZClipAuto);
        GeometryQuality = row.GeometryQuality;
        WaterReflect = row.WaterReflect;
        VehicleReflect = row.VehicleReflect;
        LightMapLightIndex = row.LightMapLightIndex;
        TexturesQuality = 3;
    }
    // Comes after the row because it reads the new GeometryQuality, and before the weak device
    // step, which sets its own GeomLodScaleZ of 4 over the 3 or less set here.
    ApplyGeometryQuality();
    AdjustForWeakDevice();
    ZClip = 0;
}

// Overrides the preset's heavier settings on a weak device, so it has to run after the row is
// copied. The Preset number itself does not change. The result is false on other devices; in a
// customized configuration nothing is written and the result only tells whether a preset is set.
bool CSystemConfigDisplay::AdjustForWeakDevice()
{
    if (!SystemConfigDisplay_IsWeakDevice())
        return false;
    if (Customize)
        return Preset != 0;
    TexturesQuality = 3;
    ShaderQuality = 0;
    PresetFilterAnisoQ = 3;
    Shadows = 2;
    ZClip = 0;
    GeometryQuality = 0;
    GeomLodScaleZ = 4.0f;
    WaterReflect = 0;
    PostFxEnable = 0;
    return true;
}

// A higher quality gives a smaller factor, from 3 at quality 0 down to 2/3 at quality 3. Quality 2
// and values out of range share the neutral 1.
f32 CSystemConfigDisplay::GetLodFactor() const
{
    switch (GeometryQuality)
    {
        case 0: return 3.0f;
        case 1: return 1.5f;
        case 3: return 2.0f / 3.0f;
        default: return 1.0f;
    }
}

// Turns the quality number into its two effects. The factor goes into a record shared beyond this
// object, so with several configurations the last call wins; it is skipped while that record does
// not exist.
void CSystemConfigDisplay::ApplyGeometryQuality()
{
    if (SystemDefaultRecordPointers.Combined)
        SystemDefaultRecordPointers.Combined->A.GeomLodFactor = GetLodFactor();
    switch (GeometryQuality)
    {
        case 0: GeomLodScaleZ = 3.0f; break;
        case 1: GeomLodScaleZ = 1.5f; break;
        // Qualities 2 and 3 share the same scale and differ only in the LOD factor, 1 against 2/3.
        // A value out of range leaves the scale unchanged.
        case 2:
        case 3: GeomLodScaleZ = 1.0f; break;
        default: break;
    }
}

// Acts only below revision 2, so a choice stored with a later revision survives. Below it, the
// value is set both ways: to 1 on AMD and to 0 on other vendors, whatever it was before.
void CSystemConfigDisplay::ApplyVendorDefaults()
{
    if (SettingsRevision < 2)
        DisableHdrCubeRenderMipMap = Machine.VendorId == SystemGpuVendor_Amd ? 1 : 0;
}

namespace
{

// Enumeration labels carry their translation context ("|context|label").
constexpr const char* RenderingApiLabels[] = {"D3D9", "D3D11"};
// A label's position in these tables is the stored value, so inserting or reordering entries would
// change the meaning of saved settings; additions belong at the end. The count also decides which
// values SystemConfig_GetEnumLabel accepts.
constexpr const char* DisplayModeLabels[] = {"|DisplayMode|FullScreen", "|DisplayMode|Windowed",
                                             "|DisplayMode|WindowedFull"};
constexpr const char* DisplaySyncLabels[] = {"|DisplaySync|None", "|DisplaySync|1 Interval",
                                             "|DisplaySync|2 Intervals", "|DisplaySync|3 Intervals"};
constexpr const char* TripleBufferLabels[] = {"|TripleBuffering|Off", "|TripleBuffering|On"};
constexpr const char* AutoScaleLabels[] = {"|GfxAuto|Faster", "|GfxAuto|Normal", "|GfxAuto|Nicer"};
// Five entries, in step with the upper bound of 4 in OnArchiveLoaded; entries 1 to 4 belong to the
// four rows of PresetRows.
constexpr const char* PresetLabels[] = {"|DisplayPreset|None", "|DisplayPreset|Very Fast", "|DisplayPreset|Fast",
                                        "|DisplayPreset|Nice", "|DisplayPreset|Very Nice"};
constexpr const char* AntialiasingLabels[] = {"|Antialiasing|None",      "|Antialiasing| 2 samples",
                                              "|Antialiasing| 4 samples", "|Antialiasing| 6 samples",
                                              "|Antialiasing| 8 samples", "|Antialiasing|16 samples"};
constexpr const char* DeferredAALabels[] = {"|DeferredAntialiasing|None", "|DeferredAntialiasing| FXAA"};
constexpr const char* ShaderQualityLabels[] = {"|ShaderQuality|Very Fast", "|ShaderQuality|Fast",
                                               "|ShaderQuality|Nice", "|ShaderQuality|Very Nice"};
constexpr const char* TexturesQualityLabels[] = {"|TexturesQuality|Very Low", "|TexturesQuality|Low",
                                                 "|TexturesQuality|Medium", "|TexturesQuality|High"};
constexpr const char* FilterAnisoQLabels[] = {
    "|MaxFiltering|Bilinear",          "|MaxFiltering|Trilinear",         "|MaxFiltering|Anisotropic  2x",
    "|MaxFiltering|Anisotropic  4x",   "|MaxFiltering|Anisotropic  8x",   "|MaxFiltering|Anisotropic 16x",
    "|MaxFiltering|Aniso 16x everywhere"};
constexpr const char* ZClipLabels[] = {"|ZClip|Disable", "|ZClip|Auto", "|ZClip|Fixed"};
constexpr const char* ZClipAutoLabels[] = {"|ZClipAuto|Near", "|ZClipAuto|Medium", "|ZClipAuto|Far"};
constexpr const char* GeometryQualityLabels[] = {"|GeometryQuality|Very Fast", "|GeometryQuality|Fast",
                                                 "|GeometryQuality|Nice", "|GeometryQuality|Very Nice"};
constexpr const char* WaterReflectLabels[] = {"|WaterReflect|Low", "|WaterReflect|Medium", "|WaterReflect|High"};
constexpr const char* VehicleReflectLabels[] = {"|VehicleReflect|Low", "|VehicleReflect|HighInReplay",
                                                "|VehicleReflect|High"};
constexpr const char* FxBloomHdrLabels[] = {"|FxBloomHdr|None", "|FxBloomHdr|Medium", "|FxBloomHdr|High"};
constexpr const char* FxMotionBlurLabels[] = {"|FxMotionBlur|Off", "|FxMotionBlur|On"};
constexpr const char* LightMapSizeMaxLabels[] = {"|LightMapSizeMax|Auto", "|LightMapSizeMax|1k^2"};
constexpr const char* LightMapQualityLabels[] = {"|LightMapQuality|None", "|LightMapQuality|Very Fast",
                                                 "|LightMapQuality|Fast", "|LightMapQuality|Default",
                                                 "|LightMapQuality|High"};
constexpr const char* ScreenShotExtLabels[] = {"JPG", "WebP", "TGA"};
constexpr const char* ShadowsLabels[] = {"|Shadows|None", "|Shadows|Minimum", "|Shadows|Medium", "|Shadows|High",
                                         "|Shadows|Very High"};
constexpr const char* GpuSyncLabels[] = {"|GpuSync|None", "|GpuSync|3 Frames", "|GpuSync|2 Frames",
                                         "|GpuSync|1 Frame", "|GpuSync|Immediate"};
constexpr const char* LightFromMapLabels[] = {"|LightFromMap|None", "|LightFromMap|My Vehicle",
                                              "|LightFromMap|All Vehicles"};

// Builds the descriptor from the matching label table by name: Preset gives PresetEnum, with the
// text CSystemConfigDisplay::EPreset:: and the size and address of PresetLabels. The count comes
// from the array, so it follows when a label is added.
#define SYSTEM_CONFIG_DISPLAY_ENUM(Name) \
    constexpr SMwClassEnum Name##Enum = {"CSystemConfigDisplay::E" #Name "::", u32(std::size(Name##Labels)), Name##Labels}
SYSTEM_CONFIG_DISPLAY_ENUM(RenderingApi);
SYSTEM_CONFIG_DISPLAY_ENUM(DisplayMode);
SYSTEM_CONFIG_DISPLAY_ENUM(DisplaySync);
SYSTEM_CONFIG_DISPLAY_ENUM(TripleBuffer);
SYSTEM_CONFIG_DISPLAY_ENUM(AutoScale);
SYSTEM_CONFIG_DISPLAY_ENUM(Preset);
SYSTEM_CONFIG_DISPLAY_ENUM(Antialiasing);
SYSTEM_CONFIG_DISPLAY_ENUM(DeferredAA);
SYSTEM_CONFIG_DISPLAY_ENUM(ShaderQuality);
SYSTEM_CONFIG_DISPLAY_ENUM(TexturesQuality);
SYSTEM_CONFIG_DISPLAY_ENUM(FilterAnisoQ);
SYSTEM_CONFIG_DISPLAY_ENUM(ZClip);
SYSTEM_CONFIG_DISPLAY_ENUM(ZClipAuto);
SYSTEM_CONFIG_DISPLAY_ENUM(GeometryQuality);
SYSTEM_CONFIG_DISPLAY_ENUM(WaterReflect);
SYSTEM_CONFIG_DISPLAY_ENUM(VehicleReflect);
SYSTEM_CONFIG_DISPLAY_ENUM(FxBloomHdr);
SYSTEM_CONFIG_DISPLAY_ENUM(FxMotionBlur);
SYSTEM_CONFIG_DISPLAY_ENUM(LightMapSizeMax);
SYSTEM_CONFIG_DISPLAY_ENUM(LightMapQuality);
SYSTEM_CONFIG_DISPLAY_ENUM(ScreenShotExt);
SYSTEM_CONFIG_DISPLAY_ENUM(Shadows);
SYSTEM_CONFIG_DISPLAY_ENUM(GpuSync);
SYSTEM_CONFIG_DISPLAY_ENUM(LightFromMap);
#undef SYSTEM_CONFIG_DISPLAY_ENUM

constexpr u32 RW = MwMemberFlags_ReadWrite;
// Writes by path go to CMwNod::SetParam, which this class does not extend:
// they change nothing.
constexpr u32 ThroughSetParam = 0x23;
constexpr u32 Plain = 0x2F80;
// Differs from Plain in the bit 0x4 alone; Preset and Shadows carry it.
constexpr u32 Marked = 0x2F84;

} // namespace

// The quoted names are what lookups by name go by: renaming ShaderQuality or TexturesQuality here
// without changing LogQuality would leave its log lines without a label. ResolutionX, ResolutionY,
// SettingsRevision and PresetFilterAnisoQ have no entry, so they cannot be found through this
// table.
MW_BEGIN_MEMBERS(CSystemConfigDisplay)
    MW_MEMBER_ENUM(0, "RenderingApi", RenderingApi, RW, RenderingApiEnum, Plain),
    MW_MEMBER_ENUM(1, "DisplayMode", DisplayMode, RW, DisplayModeEnum, Plain),
    MW_MEMBER(2, Bool, "StereoscopyByDefault", StereoscopyByDefault, RW, Plain),
    MW_MEMBER(3, Bool, "StereoscopyAdvanced", StereoscopyAdvanced, RW, Plain),
    MW_MEMBER(4, Natural, "RefreshRate", RefreshRate, RW, Plain),
    MW_MEMBER_ENUM(5, "DisplaySync", DisplaySync, RW, DisplaySyncEnum, Plain),
    MW_MEMBER_ENUM(6, "TripleBuffer", TripleBuffer, RW, TripleBufferEnum, Plain),
    MW_MEMBER_ENUM(7, "AutoScale", AutoScale, RW, AutoScaleEnum, Plain),
    MW_MEMBER(8, Bool, "Customize", Customize, RW, Plain),
    MW_MEMBER_ENUM(9, "Preset", Preset, ThroughSetParam, PresetEnum, Marked),
    MW_MEMBER_ENUM(10, "Antialiasing", Antialiasing, RW, AntialiasingEnum, Plain),
    MW_MEMBER_ENUM(11, "DeferredAA", DeferredAA, RW, DeferredAAEnum, Plain),
    MW_MEMBER_ENUM(12, "ShaderQuality", ShaderQuality, RW, ShaderQualityEnum, Plain),
    MW_MEMBER_ENUM(13, "TexturesQuality", TexturesQuality, RW, TexturesQualityEnum, Plain),
    MW_MEMBER_ENUM(14, "FilterAnisoQ", FilterAnisoQ, RW, FilterAnisoQEnum, Plain),
    MW_MEMBER_ENUM(15, "ZClip", ZClip, RW, ZClipEnum, Plain),
    MW_MEMBER_ENUM(16, "ZClipAuto", ZClipAuto, RW, ZClipAutoEnum, Plain),
    MW_MEMBER(17, Natural, "ZClipNbBlock", ZClipNbBlock, RW, Plain),
    MW_MEMBER_ENUM(18, "GeometryQuality", GeometryQuality, ThroughSetParam, GeometryQualityEnum, Plain),
    MW_MEMBER(19, Real, "GeomLodScaleZ", GeomLodScaleZ, ThroughSetParam, Plain),
    MW_MEMBER_ENUM(20, "WaterReflect", WaterReflect, RW, WaterReflectEnum, Plain),
    MW_MEMBER(21, Bool, "WaterGeomArenol", WaterGeomArenol, RW, Plain),
    MW_MEMBER_ENUM(22, "VehicleReflect", VehicleReflect, RW, VehicleReflectEnum, Plain),
    MW_MEMBER(23, Natural, "VehicleReflectMaxCount", VehicleReflectMaxCount, RW, Plain),
    MW_MEMBER(24, Bool, "TextureDecals_3D", TextureDecals_3D, RW, Plain),
    MW_MEMBER(25, Bool, "TextureDecals_2D", TextureDecals_2D, RW, Plain),
    MW_MEMBER(26, Bool, "PostFxEnable", PostFxEnable, RW, Plain),
    MW_MEMBER_ENUM(27, "FxBloomHdr", FxBloomHdr, RW, FxBloomHdrEnum, Plain),
    MW_MEMBER_ENUM(28, "FxMotionBlur", FxMotionBlur, RW, FxMotionBlurEnum, Plain),
    MW_MEMBER_REAL_RANGE(29, "FxMotionBlurIntens", FxMotionBlurIntens, RW, 0.0f, 1.0f, Plain),
    MW_MEMBER_ENUM(30, "LightMapSizeMax", LightMapSizeMax, RW, LightMapSizeMaxEnum, Plain),
    MW_MEMBER_ENUM(31, "LightMapQuality", LightMapQuality, RW, LightMapQualityEnum, Plain),
    MW_MEMBER(32, Bool, "LightMapQualityUltra", LightMapQualityUltra, RW, Plain),
    MW_MEMBER(33, Bool, "LightMapLightIndex", LightMapLightIndex, RW, Plain),
    MW_MEMBER_ENUM(34, "ScreenShotExt", ScreenShotExt, RW, ScreenShotExtEnum, Plain),
    MW_MEMBER_ENUM(35, "Shadows", Shadows, RW, ShadowsEnum, Marked),
    MW_MEMBER_ENUM(36, "GpuSync0", GpuSync0, RW, GpuSyncEnum, Plain),
    MW_MEMBER_ENUM(37, "GpuSync1", GpuSync1, RW, GpuSyncEnum, Plain),
    MW_MEMBER_ENUM(38, "GpuSync2", GpuSync2, RW, GpuSyncEnum, Plain),
    MW_MEMBER_ENUM(39, "GpuSync3", GpuSync3, RW, GpuSyncEnum, Plain),
    MW_MEMBER(40, Natural, "GpuSyncTimeOut", GpuSyncTimeOut, RW, Plain),
    MW_MEMBER(41, Natural, "MaxFps", MaxFps, RW, Plain),
    MW_MEMBER(42, Bool, "EmulateCursorGDI", EmulateCursorGDI, RW, Plain),
    MW_MEMBER(43, Bool, "OptimizePartDyna", OptimizePartDyna, RW, Plain),
    MW_MEMBER(44, Bool, "DisableZBufferRange", DisableZBufferRange, RW, Plain),
    MW_MEMBER(45, Bool, "DisableWindowedAntiAlias", DisableWindowedAntiAlias, RW, Plain),
    MW_MEMBER(46, Bool, "DisableHdrCubeRenderMipMap", DisableHdrCubeRenderMipMap, RW, Plain),
    MW_MEMBER(47, Bool, "EnableFullscreenGDI", EnableFullscreenGDI, RW, Plain),
    MW_MEMBER_ENUM(48, "LightFromMap", LightFromMap, RW, LightFromMapEnum, Plain),
    MW_MEMBER(49, Bool, "EnableCheckLags", EnableCheckLags, RW, Plain),
    MW_MEMBER_REAL_RANGE(50, "AgpUseFactor", AgpUseFactor, RW, 0.0f, 1.0f, Plain),
    MW_MEMBER(51, Real, "ParticleMaxGpuLoadMs", ParticleMaxGpuLoadMs, RW, Plain),
    MW_MEMBER(52, Bool, "MultiThreadEnable", MultiThreadEnable, RW, Plain),
    MW_MEMBER(53, Natural, "MultiThreadCountMax", MultiThreadCountMax, RW, Plain),
MW_END_MEMBERS(CSystemConfigDisplay);
