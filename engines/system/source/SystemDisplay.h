#pragma once
// The display probe: at start-up (CSystemEngine_StaticInit) the graphics
// hardware is probed once into the global display record: which adapter to
// use, its ids, name and memory, the feature level it reaches, its outputs and
// their display modes, a guess of the usable video memory. The engine's
// constructor hands the feature-level summary to the materials, the display
// configuration reads the rest, and the device performance table
// (SystemDevicePerfs.h) is keyed by the adapter's vendor and device.
//
// The importer never renders: the probe only reports. The services it asks are
// the display layer of platform/d3d (D3dStandIn.h); each missing library skips
// its step and leaves zeros or the defaults below.
//
// Main thread only, during start-up.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"

class CSystemCmdLine;

struct SSystemDisplaySize
{
    u32 Width = 0;
    u32 Height = 0;
    bool operator==(const SSystemDisplaySize& other) const = default;
};

struct SSystemDisplayRange
{
    u32 First = 0;
    u32 Count = 0;
};

struct SSystemDisplayRect
{
    s32 Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Bits of the third flag byte.
constexpr u8 SystemDisplayFlag_Probed = 0x01;
constexpr u8 SystemDisplayFlag_AfrFriendly = 0x02;
constexpr u8 SystemDisplayFlag_IntegratedGpu = 0x04;

// Placement codes of the outputs.
constexpr u32 SystemDisplayPlace_Left = 0;
constexpr u32 SystemDisplayPlace_Right = 1;
constexpr u32 SystemDisplayPlace_Middle = 2;
constexpr u32 SystemDisplayPlace_Upper = 3;
constexpr u32 SystemDisplayPlace_Lower = 4;
constexpr u32 SystemDisplayPlace_Alone = 5;

// The software adapter's ids.
constexpr u32 SystemDisplay_SoftwareVendorId = 0x1414;
constexpr u32 SystemDisplay_SoftwareDeviceId = 0x8C;

// The display record. ShaderModelMinor1 is the byte the materials' quality
// record carries.
struct SSystemDisplayRecord
{
    CFastStringInt Notice;          // the low video memory warning, else empty
    u32 VendorId = 0;
    u32 DeviceId = 0;
    u16 ShaderModel = 0;            // 5 from feature level 11_0, else 4; 0 unprobed
    u8 ShaderModelMinor1 = 0;       // 1 for exactly 10_1
    u16 VideoMemoryMB = 0;
    u16 SharedMemoryMB = 0;
    u16 TextureSizeHint = 0;        // 1024 below 11_0, 1280 from 11_0; 0 unprobed
    CFastString AdapterName;
    CFastString SecondText;         // not used by the probe
    u32 MinOutputWidth = 0;
    u32 MinOutputHeight = 0;
    u8 BytesPerPixel = 0;
    u8 Flags[3] = {};
    u32 LinkedGpuCount = 0;
    CFastBuffer<SSystemDisplaySize> CommonModes;
    CFastBuffer<SSystemDisplayRange> OutputRanges;
    CFastBuffer<SSystemDisplayRect> OutputRects;
    CFastBuffer<u32> OutputPlacement;
    CFastBuffer<SSystemDisplaySize> OutputModes;
};

// The global display record.
SSystemDisplayRecord& SystemDisplay_Get();
// The adapter names found by the last probe, and the chosen one's.
const CFastBuffer<CFastString>& SystemDisplay_GetAdapterNames();
const CFastStringInt& SystemDisplay_GetChosenAdapterName();

// Whether the software adapter may be chosen (off unless set, or unless the
// machine has nothing else).
void SystemDisplay_SetSoftwareAdapterAllowed(bool allowed);

// The program's probe into the global record (the start-up's call).
void CSystemEngine_ProbeDisplay(const CSystemCmdLine* options);
// The whole probe. requestedName, when given and not empty, asks for the
// adapter of that name.
void CSystemEngine_ProbeDisplayInto(SSystemDisplayRecord& record, const CSystemCmdLine* options,
                                    const CFastString* requestedName);

// Steps of the probe, usable on their own.
// An adapter as the choice sees it.
struct SSystemDisplayAdapter
{
    u32 VendorId = 0;
    u32 DeviceId = 0;
    u64 DedicatedVideoMemory = 0;
    u32 OutputCount = 0;
    const char* Name = "";
};
// The index of the adapter to use, or -1: the requested one if any, else the
// candidate with the most dedicated video memory, an adapter of another vendor
// displacing one of vendor 0x8086. Adapters without outputs are never
// candidates, the software adapter only when allowed. The candidates' names go
// to outNames when given.
s32 SystemDisplay_ChooseAdapter(const SSystemDisplayAdapter* adapters, u32 count, bool softwareAllowed,
                                const CFastString* requestedName, CFastBuffer<CFastString>* outNames);
// The placement code of each output from the centres of their rectangles.
void SystemDisplay_PlaceOutputs(const SSystemDisplayRect* rects, u32 count, u32* outCodes);
// The feature level as a code: 3 from 11_0, 2 for 10_1, 1 for 10_0, else 0;
// then capped by a "/d3d_max_level" value ("10_1": 2, "10_0": 1).
u32 SystemDisplay_LevelCode(u32 featureLevel);
u32 SystemDisplay_CapLevelCode(u32 code, const CFastStringInt& maxLevel);
// The memory guess (from the video and shared bytes of the adapter, its
// vendor, the smallest output and the integrated-GPU bit): VideoMemoryMB,
// SharedMemoryMB, Notice and the integrated-GPU bit, with its log lines.
void SystemDisplay_GuessVideoMemory(SSystemDisplayRecord& record, u64 videoBytes, u64 sharedBytes);
// The modes that every output range holds, in the first range's order.
void SystemDisplay_FindCommonModes(SSystemDisplayRecord& record);

// The monitor's name in its EDID block (up to 1024 bytes): the first of the
// four 18-byte descriptors from byte 54 that is a name descriptor (bytes 0-2
// zero, byte 3 0xFC); its text runs from byte 5 (byte 4 when that is not
// zero) to a line feed or the descriptor's end. False without one.
bool SystemDisplay_GetMonitorNameFromEdid(const u8* edid, u32 size, CFastString& outName);
