/*
 * Answers display probing calls from a table-built machine description instead of a real device. A
 * machine points to its adapters, an adapter to its outputs and an output to its modes, so the
 * services only walk pointers and check counts. They all read the shared Machine pointer at the
 * time of the call, so a switch of machine shows in the next answer. A failed DXGI query leaves
 * the caller's results untouched, while the device and DirectDraw queries zero theirs first.
 */
#include "D3dStandIn.h"

#include <cstring>

namespace
{

constexpr D3dDisplayMode SoftwareModes[] = {
    {800, 600, 60, 1, 0}, {1024, 768, 60, 1, 0}, {1280, 720, 60, 1, 0}, {1600, 900, 60, 1, 0}, {1920, 1080, 60, 1, 0},
};

constexpr D3dStandInOutput SoftwareOutputs[] = {
    {{{0, 0, 1920, 1080}, D3dRotation_Identity}, SoftwareModes, sizeof(SoftwareModes) / sizeof(SoftwareModes[0])},
};

D3dStandInAdapter MakeSoftwareAdapter()
{
    D3dStandInAdapter adapter;
    adapter.Desc.VendorId = 0x1414;
    adapter.Desc.DeviceId = 0x008C;
    std::strcpy(adapter.Desc.Description, "Software Adapter");
    adapter.Desc.SharedSystemMemory = 512ull << 20;
    adapter.Outputs = SoftwareOutputs;
    adapter.OutputCount = 1;
    adapter.FeatureLevel = D3dFeatureLevel_11_0;
    return adapter;
}

// Must live as long as the program, because DefaultMachine keeps its address.
const D3dStandInAdapter SoftwareAdapter = MakeSoftwareAdapter();

D3dStandInMachine MakeDefaultMachine()
{
    D3dStandInMachine machine;
    machine.Adapters = &SoftwareAdapter;
    machine.AdapterCount = 1;
    machine.DefaultFeatureLevel = D3dFeatureLevel_11_0;
    machine.HasDxgi = 1;
    machine.HasD3d11 = 1;
    machine.SoftwareOnly = 1;
    return machine;
}

const D3dStandInMachine DefaultMachine = MakeDefaultMachine();
const D3dStandInMachine* Machine = &DefaultMachine;

// Shared bounds check of the output services: null without DXGI, or when either index is past its
// end.
const D3dStandInOutput* FindOutput(std::uint32_t adapter, std::uint32_t output)
{
    if (!Machine->HasDxgi || adapter >= Machine->AdapterCount)
        return nullptr;
    const D3dStandInAdapter& entry = Machine->Adapters[adapter];
    return output < entry.OutputCount ? &entry.Outputs[output] : nullptr;
}

} // namespace

// Keeps the pointer, not a copy: the machine and its tables must stay alive until another one is
// set.
void D3dStandIn_SetMachine(const D3dStandInMachine* machine)
{
    Machine = machine ? machine : &DefaultMachine;
}

const D3dStandInMachine& D3dStandIn_GetMachine()
{
    return *Machine;
}

std::uint32_t D3dStandIn_HasLibrary(const char* name)
{
    if (std::strcmp(name, "dxgi.dll") == 0)
        return Machine->HasDxgi;
    if (std::strcmp(name, "d3d11.dll") == 0)
        return Machine->HasD3d11;
    // The comparison is exact, so "ddraw.dll" in lower case answers 0.
    if (std::strcmp(name, "DDRAW.DLL") == 0)
        return Machine->HasDirectDraw;
    return 0;
}

std::uint32_t D3dDxgi_EnumAdapter(std::uint32_t adapter, D3dAdapterDesc* out)
{
    if (!Machine->HasDxgi || adapter >= Machine->AdapterCount)
        return 0;
    *out = Machine->Adapters[adapter].Desc;
    return 1;
}

std::uint32_t D3dDxgi_EnumOutput(std::uint32_t adapter, std::uint32_t output, D3dOutputDesc* out)
{
    const D3dStandInOutput* entry = FindOutput(adapter, output);
    if (!entry)
        return 0;
    *out = entry->Desc;
    return 1;
}

std::uint32_t D3dDxgi_GetDisplayModes(std::uint32_t adapter, std::uint32_t output, std::uint32_t format,
                                      D3dDisplayMode* modes, std::uint32_t* count)
{
    const D3dStandInOutput* entry = FindOutput(adapter, output);
    if (!entry || !count)
        return 0;
    if (!modes)
    {
        *count = entry->ModeCount;
        return 1;
    }
    // With the five software modes, a *count of 3 copies three and a *count of 8 copies five.
    const std::uint32_t copied = *count < entry->ModeCount ? *count : entry->ModeCount;
    for (std::uint32_t i = 0; i < copied; i++)
    {
        modes[i] = entry->Modes[i];
        // The tables carry no format of their own, so each copy takes the requested one.
        modes[i].Format = format;
    }
    *count = copied;
    return 1;
}

std::uint32_t D3dDevice_Create(std::int32_t adapter, std::uint32_t driverType, std::uint32_t* outFeatureLevel)
{
    *outFeatureLevel = 0;
    if (!Machine->HasD3d11)
        return 0;
    std::uint32_t level = 0;
    // Only a negative index looks at the driver type. An index past the last adapter keeps level
    // 0, which is the failure answer.
    if (adapter < 0)
        level = driverType == D3dDriverType_Hardware ? Machine->DefaultFeatureLevel : 0;
    else if (std::uint32_t(adapter) < Machine->AdapterCount)
        level = Machine->Adapters[adapter].FeatureLevel;
    *outFeatureLevel = level;
    return level != 0;
}

std::uint32_t D3dDDraw_GetAvailableVidMem(std::uint32_t caps, std::uint32_t* outTotal)
{
    *outTotal = 0;
    // When present, the non-local bit alone picks the AGP figure, even if the local bit is set as
    // well.
    if (!Machine->HasDirectDraw)
        return 0;
    *outTotal = (caps & D3dDDrawCaps_NonLocalVideo) ? Machine->DirectDrawAgpBytes : Machine->DirectDrawVideoBytes;
    return 1;
}
