#pragma once
// Our own stand-in for the display probing services the System engine calls:
// adapter and output enumeration with their display modes, device creation for
// the feature level it reaches, and the DirectDraw video-memory query. The
// answers come from a machine description: by default the fixed software
// adapter of README.md (this machine has no display device); tests set others.
//
// Each service answers like the one it stands for: an enumeration past the
// last item answers 0 (not found), a missing library answers 0 for all of its
// calls.

#include <cstdint>

// The feature levels, as their codes.
constexpr std::uint32_t D3dFeatureLevel_10_0 = 0xa000u;
constexpr std::uint32_t D3dFeatureLevel_10_1 = 0xa100u;
constexpr std::uint32_t D3dFeatureLevel_11_0 = 0xb000u;

// Output rotations: 1 none, 2 90 degrees, 3 180 degrees, 4 270 degrees.
constexpr std::uint32_t D3dRotation_Identity = 1;
constexpr std::uint32_t D3dRotation_90 = 2;
constexpr std::uint32_t D3dRotation_180 = 3;
constexpr std::uint32_t D3dRotation_270 = 4;

// Device driver types.
constexpr std::uint32_t D3dDriverType_Unknown = 0;
constexpr std::uint32_t D3dDriverType_Hardware = 1;

struct D3dAdapterDesc
{
    std::uint32_t VendorId = 0;
    std::uint32_t DeviceId = 0;
    char Description[128] = {}; // UTF-8, zero-terminated
    std::uint64_t DedicatedVideoMemory = 0;
    std::uint64_t DedicatedSystemMemory = 0;
    std::uint64_t SharedSystemMemory = 0;
};

struct D3dRect
{
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct D3dOutputDesc
{
    D3dRect Desktop;
    std::uint32_t Rotation = D3dRotation_Identity;
};

struct D3dDisplayMode
{
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t RefreshNumerator = 0;
    std::uint32_t RefreshDenominator = 0;
    std::uint32_t Format = 0;
};

// A machine: its adapters with their outputs and modes.
struct D3dStandInOutput
{
    D3dOutputDesc Desc;
    const D3dDisplayMode* Modes = nullptr;
    std::uint32_t ModeCount = 0;
};

struct D3dStandInAdapter
{
    D3dAdapterDesc Desc;
    const D3dStandInOutput* Outputs = nullptr;
    std::uint32_t OutputCount = 0;
    std::uint32_t FeatureLevel = 0; // 0: no device can be made on it
};

struct D3dStandInMachine
{
    const D3dStandInAdapter* Adapters = nullptr;
    std::uint32_t AdapterCount = 0;
    // The level of a device made without an adapter (0: none can be made).
    std::uint32_t DefaultFeatureLevel = 0;
    std::uint32_t HasDxgi = 0;
    std::uint32_t HasD3d11 = 0;
    std::uint32_t HasDirectDraw = 0;
    // DirectDraw's answers: local video memory and non-local (AGP) memory.
    std::uint32_t DirectDrawVideoBytes = 0;
    std::uint32_t DirectDrawAgpBytes = 0;
    // The software adapter is all the machine has.
    std::uint32_t SoftwareOnly = 0;
};

// The machine the services answer for; null restores the default one.
void D3dStandIn_SetMachine(const D3dStandInMachine* machine);
const D3dStandInMachine& D3dStandIn_GetMachine();

// Library presence, by the library's name ("dxgi.dll", "d3d11.dll",
// "DDRAW.DLL"; every other name is missing).
std::uint32_t D3dStandIn_HasLibrary(const char* name);

// DXGI: 0 past the last adapter or output, or without "dxgi.dll".
std::uint32_t D3dDxgi_EnumAdapter(std::uint32_t adapter, D3dAdapterDesc* out);
std::uint32_t D3dDxgi_EnumOutput(std::uint32_t adapter, std::uint32_t output, D3dOutputDesc* out);
// The output's modes of the format: with modes null, *count becomes their
// number; otherwise up to *count modes are copied and *count is the number
// copied. This machine's outputs offer every format.
std::uint32_t D3dDxgi_GetDisplayModes(std::uint32_t adapter, std::uint32_t output, std::uint32_t format,
                                      D3dDisplayMode* modes, std::uint32_t* count);

// Device creation on the adapter (adapter -1 with the hardware driver type:
// the default device); the reached feature level, or 0 when no device can be
// made (or without "d3d11.dll").
std::uint32_t D3dDevice_Create(std::int32_t adapter, std::uint32_t driverType, std::uint32_t* outFeatureLevel);

// DirectDraw's available video memory for a capability set (0 without "DDRAW.DLL").
constexpr std::uint32_t D3dDDrawCaps_LocalVideo = 0x10000000u;
constexpr std::uint32_t D3dDDrawCaps_NonLocalVideo = 0x08000000u;
constexpr std::uint32_t D3dDDrawCaps_VideoMemory = 0x00004000u;
constexpr std::uint32_t D3dDDrawCaps_3DDevice = 0x00002000u;
constexpr std::uint32_t D3dDDrawCaps_Texture = 0x00001000u;
constexpr std::uint32_t D3dDDrawCaps_OffscreenPlain = 0x00000040u;
std::uint32_t D3dDDraw_GetAvailableVidMem(std::uint32_t caps, std::uint32_t* outTotal);
