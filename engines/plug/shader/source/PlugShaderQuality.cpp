/*
 * Fits a requested shader quality under what the hardware reported and publishes the result as the
 * process-wide key. A GPU summary becomes a hardware key, which is stored and then turned into a
 * request that goes through the same clamping as any other. The clamping reads the stored hardware
 * key, so that must be set first; while it is zero, requests come out as major 0.
 */
#include "PlugShaderQuality.h"

#include "FastString.h"
#include "FastStringFormat.h"
#include "SystemPlugSeam.h"

#include <algorithm>

namespace
{

constexpr SPlugShaderQuality StartKey{PlugShaderQuality_VNice, 255, 3};
constexpr u32 VendorNvidia = 0x10DE;

const char* const LevelNames[] = {"VFast", "Fast", "Nice", "VNice", "Ultra"};

// Lets the first report through even when it equals the zero key held at start.
bool HardwareNeverSet = true;

} // namespace

SPlugShaderQuality PlugShaderQuality_Current = StartKey;
SPlugShaderQuality PlugShaderQuality_Hardware;
u32 PlugShaderQuality_Major = 3;
u16 PlugShaderQuality_HardwareMajor = 0;
u16 PlugShaderQuality_HardwareMinor = 0;
bool PlugShaderQuality_Windowless = false;
u32 PlugShaderQuality_AdapterVendorId = 0;

void PlugShaderQuality_Set(u32 major, u32 minor, u32 level)
{
    const SPlugShaderQuality hardware = PlugShaderQuality_Hardware;
    u32 chosenMajor = PlugShaderQuality_Windowless ? 0 : std::max<u32>(major, 3);
    chosenMajor = std::min<u32>(chosenMajor, hardware.Major);
    // The minor is capped only when the majors match. Under hardware 4.1 a request for major 3,
    // minor 0xFFFFFFFF keeps its minor, which the u8 cast below turns into 255.
    const u32 cap = chosenMajor == hardware.Major ? hardware.Minor : 0xFFFFFFFFu;
    const u32 chosenMinor = minor <= cap ? minor : cap;

    SPlugShaderQuality key{u8(level), u8(chosenMinor), u16(chosenMajor)};
    if (key.Packed() < hardware.Packed() && key.Major == 2)
    {
        // Shader-model-2 paths on a capable NVIDIA adapter take minor 3.
        if (PlugShaderQuality_AdapterVendorId == VendorNvidia && hardware.Major == 3 && hardware.Minor < 16)
            key.Minor = 3;
    }
    else if (key.Major == 3 && key.Minor < 16)
        key.Level = PlugShaderQuality_VFast;
    PlugShaderQuality_Current = key;
    PlugShaderQuality_Major = key.Major;
}

void PlugShaderQuality_SetHardware(const SPlugShaderQuality& hardware)
{
    if (!HardwareNeverSet && hardware == PlugShaderQuality_Hardware)
        return;
    PlugShaderQuality_Hardware = hardware;
    HardwareNeverSet = false;
    // From the start key 0x3FF03, hardware 4.1 (0x40100 or more) keeps major 3. Hardware 3.4 gives
    // minor 4, and as that is below 16 the level drops to VFast.
    const u32 major = PlugShaderQuality_Current.Packed() < hardware.Packed() ? PlugShaderQuality_Current.Major
                                                                               : hardware.Major;
    PlugShaderQuality_Set(major, 0xFFFFFFFFu, PlugShaderQuality_VNice);
    PlugShaderQuality_HardwareMajor = hardware.Major;
    PlugShaderQuality_HardwareMinor = hardware.Minor;
}

void PlugShaderQuality_AppendName(CFastString& out, const SPlugShaderQuality& quality, bool withLevel)
{
    out.Append("PC");
    FastString_AppendNatural(out, quality.Major);
    out.Append("_");
    FastString_AppendNatural(out, quality.Minor);
    if (!withLevel || quality.Major <= 2)
        return;
    out.Append("_");
    out.Append(quality.Level <= PlugShaderQuality_Ultra ? LevelNames[quality.Level] : "?");
}

void PlugShaderQuality_Reset()
{
    PlugShaderQuality_Current = StartKey;
    PlugShaderQuality_Hardware = SPlugShaderQuality();
    PlugShaderQuality_Major = 3;
    PlugShaderQuality_HardwareMajor = 0;
    PlugShaderQuality_HardwareMinor = 0;
    // The next report is applied whatever its key. The windowless flag and vendor id keep their
    // values.
    HardwareNeverSet = true;
}

void PlugShaderQuality_OnGpuSummary(const SPlugGpuQualityRecord& record, u32 level)
{
    PlugShaderQuality_SetHardware(SPlugShaderQuality{record.Kind, record.LevelByte, u16(level)});
}
