// The retired chunks of the display settings: layouts of older files, read and
// converted into the current settings, never written.
#include "SystemConfigChunks.h"
#include "SystemConfigDisplay.h"

namespace
{

// Each retired layout is replayed value by value in the order it was stored, and older scales are
// mapped onto the current fields on the way. ArchiveRetiredChunk picks the layout from the full
// chunk id, its lambdas read the runs that several layouts have in common, and the Rule functions
// convert single values. The archive is read in sequence, so a value without a current field must
// still be consumed, otherwise every later value of the chunk shifts. Fields that a layout doesn't
// hold keep what they had.
constexpr u32 ChunkBase = 0x0B013000;

// Old shader level.
u32 RuleShaderOld(u32 s)
{
    // Old 3 becomes 1 and old 4 becomes 2; anything else, including values above 4, falls to 0.
    return s == 3 ? 1 : (s == 4 ? 2 : 0);
}

// Old GPU synchronisation level.
u32 RuleGpuSync(u32 g)
{
    // Levels merge in pairs from 2 on: 2 and 3 give 2, 6 and 7 give 4. Zero and values above 7
    // give 0.
    switch (g)
    {
        case 1: return 1;
        case 2:
        case 3: return 2;
        case 4:
        case 5: return 3;
        case 6:
        case 7: return 4;
        default: return 0;
    }
}

// Old filtering mode with old anisotropy level.
u32 RuleFiltering(u32 f, u32 v)
{
    // The level v counts only from mode 3 on: f = 3 with v = 1 gives 3, while f = 2 gives 1
    // whatever v is. No upper limit is applied to v here.
    return f < 3 ? (f == 2 ? 1 : 0) : v + 2;
}

// The shader level of chunk 28.
u32 RuleShader28(u32 s)
{
    // 4, 5 and 6 become 1, 2 and 3. The range test comes first because s is unsigned and s - 3
    // would wrap for 0 to 2.
    return s >= 4 && s <= 6 ? s - 3 : 0;
}

u32 ReadNat(CClassicArchive* a)
{
    u32 value = 0;
    a->DoNat32(&value);
    return value;
}

void Drop(CClassicArchive* a)
{
    ReadNat(a);
}

void DropBool(CClassicArchive* a)
{
    // Goes through the same helper as the kept flags, so a dropped flag moves the stream exactly
    // as far as a kept one.
    SystemConfigChunk_ReadFlag(a);
}

} // namespace

bool CSystemConfigDisplay::ArchiveRetiredChunk(CClassicArchive* a, u32 chunkId)
{
    // Runs of values that several layouts share.
    auto mode = [&] {
        ResolutionX = ReadNat(a);
        ResolutionY = ReadNat(a);
        ModeWord = ReadNat(a);
    };
    auto rates = [&] {
        Drop(a);
        Antialiasing = ReadNat(a);
        RefreshRate = ReadNat(a);
    };
    auto syncAndWindow = [&] {
        DisplaySync = SystemConfigChunk_ReadFlag(a);
        // The stored flag has the opposite sense of the field: set gives DisplayMode 0, clear
        // gives 1.
        DisplayMode = SystemConfigChunk_ReadFlag(a) ? 0 : 1;
    };
    auto quality = [&](bool withCustomize) {
        // Without the flag, Customize and Preset are neither read nor changed.
        if (withCustomize)
        {
            Customize = SystemConfigChunk_ReadFlag(a);
            Preset = ReadNat(a);
        }
        TexturesQuality = ReadNat(a);
        ShaderQuality = RuleShaderOld(ReadNat(a));
    };
    // Chunks 22 and 28 differ only in the shader conversion, hence the function parameter.
    // FilterAnisoQ is taken as stored, without RuleFiltering.
    auto presets = [&](u32 (*shaderRule)(u32)) {
        AutoScale = ReadNat(a);
        Customize = SystemConfigChunk_ReadFlag(a);
        Preset = ReadNat(a);
        TexturesQuality = ReadNat(a);
        ShaderQuality = shaderRule(ReadNat(a));
        Shadows = ReadNat(a);
        FilterAnisoQ = ReadNat(a);
    };

    switch (chunkId)
    {
        case ChunkBase + 0x00:
        {
            mode();
            TexturesQuality = ReadNat(a);
            Drop(a);
            ShaderQuality = RuleShaderOld(ReadNat(a));
            Antialiasing = ReadNat(a);
            RefreshRate = ReadNat(a);
            // Values that need converting wait in locals until the whole chunk has been read, so
            // the assignments at the end can't disturb the read order.
            const u32 d1 = SystemConfigChunk_ReadFlag(a);
            const u32 d2 = SystemConfigChunk_ReadFlag(a);
            const u32 f = ReadNat(a);
            Shadows = ReadNat(a);
            Drop(a);
            DropBool(a);
            const u32 g = ReadNat(a);
            EmulateCursorGDI = SystemConfigChunk_ReadFlag(a);
            Drop(a);
            OptimizePartDyna = SystemConfigChunk_ReadFlag(a);
            // Only mode 2 gives 1. Mode 3, which RuleFiltering would turn into v + 2, gives 0 in
            // this layout.
            FilterAnisoQ = f == 2 ? 1 : 0;
            GpuSync0 = RuleGpuSync(g);
            DisplaySync = d1;
            DisplayMode = d2 ? 0 : 1;
            return true;
        }
        case ChunkBase + 0x01:
            mode();
            rates();
            syncAndWindow();
            return true;
        case ChunkBase + 0x02:
        {
            quality(false);
            const u32 f = ReadNat(a);
            Shadows = ReadNat(a);
            Drop(a);
            FilterAnisoQ = f == 2 ? 1 : 0;
            return true;
        }
        case ChunkBase + 0x03:
            DropBool(a);
            GpuSync0 = RuleGpuSync(ReadNat(a));
            EmulateCursorGDI = SystemConfigChunk_ReadFlag(a);
            Drop(a);
            OptimizePartDyna = SystemConfigChunk_ReadFlag(a);
            DropBool(a);
            return true;
        case ChunkBase + 0x06:
        case ChunkBase + 0x13:
        case ChunkBase + 0x1D:
            Drop(a);
            return true;
        case ChunkBase + 0x07:
        {
            quality(false);
            // The mode comes two values ahead of its anisotropy level, so it is held until the
            // level has been read.
            const u32 f = ReadNat(a);
            Shadows = ReadNat(a);
            Drop(a);
            FilterAnisoQ = RuleFiltering(f, ReadNat(a));
            return true;
        }
        case ChunkBase + 0x0A:
            DropBool(a);
            DropBool(a);
            return true;
        case ChunkBase + 0x0D:
            // 0D is 0C with AutoScale in front, so it reads that one value and continues in the
            // next case.
            AutoScale = ReadNat(a);
            [[fallthrough]];
        case ChunkBase + 0x0C:
        {
            quality(true);
            const u32 f = ReadNat(a);
            Shadows = ReadNat(a);
            FilterAnisoQ = RuleFiltering(f, ReadNat(a));
            return true;
        }
        case ChunkBase + 0x0E:
        case ChunkBase + 0x11:
        case ChunkBase + 0x12:
        case ChunkBase + 0x14:
        case ChunkBase + 0x1A:
        case ChunkBase + 0x1E:
        case ChunkBase + 0x2E:
        case ChunkBase + 0x38:
            DropBool(a);
            return true;
        case ChunkBase + 0x10:
            a->DoReal(&GeomLodScaleZ);
            return true;
        case ChunkBase + 0x1F:
            StereoscopyByDefault = SystemConfigChunk_ReadFlag(a);
            return true;
        case ChunkBase + 0x22:
            presets(RuleShaderOld);
            return true;
        case ChunkBase + 0x28:
            presets(RuleShader28);
            return true;
        case ChunkBase + 0x23:
            Drop(a);
            DropBool(a);
            return true;
        case ChunkBase + 0x24:
            Drop(a);
            DropBool(a);
            LightMapLightIndex = SystemConfigChunk_ReadFlag(a);
            return true;
        case ChunkBase + 0x27:
            LightMapQuality = ReadNat(a);
            return true;
        case ChunkBase + 0x29:
            mode();
            rates();
            // DisplaySync is a full number here, not the flag of chunk 01, while DisplayMode is
            // still the inverted flag. Chunk 34 stores both as plain numbers.
            DisplaySync = ReadNat(a);
            DisplayMode = SystemConfigChunk_ReadFlag(a) ? 0 : 1;
            return true;
        case ChunkBase + 0x34:
            mode();
            rates();
            DisplaySync = ReadNat(a);
            DisplayMode = ReadNat(a);
            return true;
        case ChunkBase + 0x37:
            // These three are taken as stored, without RuleGpuSync; GpuSync0 isn't part of this
            // layout.
            GpuSync1 = ReadNat(a);
            GpuSync2 = ReadNat(a);
            GpuSync3 = ReadNat(a);
            return true;
        default:
            // Nothing has been read at this point, so the stream is still at the start of the
            // chunk's content.
            return false;
    }
}
