#pragma once
// The shader quality key: which variant of a shader, GPU program or material a
// machine gets. A key {Level, Minor, Major} compares as the unsigned number
// Major << 16 | Minor << 8 | Level, so keys order by major, then minor, then
// level. The process-wide current key is set once, from the hardware key the
// System engine reports when it starts.

#include "ClassicTypes.h"

class CFastString;
struct SPlugGpuQualityRecord;

enum EPlugShaderQualityLevel : u8
{
    PlugShaderQuality_VFast = 0,
    PlugShaderQuality_Fast = 1,
    PlugShaderQuality_Nice = 2,
    PlugShaderQuality_VNice = 3,
    PlugShaderQuality_Ultra = 4,
};

struct SPlugShaderQuality
{
    u8 Level = 0;  // EPlugShaderQualityLevel
    u8 Minor = 0;  // the minor hardware level
    u16 Major = 0; // the major hardware level ("PC" number)

    constexpr u32 Packed() const { return (u32(Major) << 16) | (u32(Minor) << 8) | Level; }
    static constexpr SPlugShaderQuality FromPacked(u32 packed)
    {
        return SPlugShaderQuality{u8(packed), u8(packed >> 8), u16(packed >> 16)};
    }
    constexpr bool operator==(const SPlugShaderQuality& other) const { return Packed() == other.Packed(); }
};
static_assert(sizeof(SPlugShaderQuality) == 4);

// The process-wide state (main thread; set at start-up, read afterwards).
extern SPlugShaderQuality PlugShaderQuality_Current;  // starts {VNice, 255, 3}
extern SPlugShaderQuality PlugShaderQuality_Hardware; // starts 0
extern u32 PlugShaderQuality_Major;                   // the chosen major; starts 3
extern u16 PlugShaderQuality_HardwareMajor;           // copies handed back to the display record
extern u16 PlugShaderQuality_HardwareMinor;
// What the rules below read of the display: whether the program runs without
// a window (never in this program) and the adapter's PCI vendor (0: unknown).
extern bool PlugShaderQuality_Windowless;
extern u32 PlugShaderQuality_AdapterVendorId;

// Sets the current key from a request, capped by the hardware key; a minor
// of 0xFFFFFFFF asks for as high as allowed.
void PlugShaderQuality_Set(u32 major, u32 minor, u32 level);
// Stores the hardware key (unless it is the one stored already) and sets the
// current key from it.
void PlugShaderQuality_SetHardware(const SPlugShaderQuality& hardware);
// Appends "PC<Major>_<Minor>", and with withLevel (for majors above 2) "_" and
// the level's name ("?" beyond Ultra).
void PlugShaderQuality_AppendName(CFastString& out, const SPlugShaderQuality& quality, bool withLevel);
// Back to the start values (tests, a second start-up).
void PlugShaderQuality_Reset();

// The System engine's GPU summary as the hardware key: the record's kind as
// the level, its level byte as the minor and the level applied as the major.
void PlugShaderQuality_OnGpuSummary(const SPlugGpuQualityRecord& record, u32 level);
