#pragma once
// The rendering device as the GPU-program code sees it. This program draws
// nothing: there is no device object, no shader compiler and no reflection.
// What remains is the device profile that picks which precompiled binaries a
// program looks for (its platform and its shader model word), and the hooks a
// rendering side would install to hear of programs; none is installed here.
//
// Main thread only: set at start-up, read afterwards.

#include <cstdint>

// The platform numbers of the GPU profiles; the device is always platform 1.
constexpr std::uint32_t GpuDevice_PlatformDefault = 1;
// The shader model word when nothing probed the display: 5.0 (high byte: the
// major version).
constexpr std::uint16_t GpuDevice_ShaderModelDefault = 0x0500;

struct SGpuDeviceProfile
{
    std::uint32_t Platform = GpuDevice_PlatformDefault;
    std::uint16_t ShaderModel = GpuDevice_ShaderModelDefault; // 0 unknown, 0x0400, 0x0500
};

SGpuDeviceProfile& GpuDevice_GetProfile();
// Back to platform 1 and shader model 5.0 (tests, a second start-up).
void GpuDevice_ResetProfile();

// A host hook: called only when both the callback and its context are set.
using GpuDeviceHookFunction = void (*)(void* context, void* subject);
struct SGpuDeviceHook
{
    void* Context = nullptr;
    GpuDeviceHookFunction Callback = nullptr;

    void Call(void* subject) const
    {
        if (Context && Callback)
            Callback(Context, subject);
    }
};

// The three hooks of a rendering side: a program got its binary, the
// shader-debug view switched on or off (subject null), a program that holds a
// device object goes away.
struct SGpuDeviceHooks
{
    SGpuDeviceHook ProgramCompiled;
    SGpuDeviceHook ShaderDebugChanged;
    SGpuDeviceHook ProgramRelease;
};
SGpuDeviceHooks& GpuDevice_GetHooks();
