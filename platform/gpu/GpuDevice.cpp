/*
 * Hands out references to one shared profile and hook set; resetting the profile leaves hooks
 * installed.
 */
#include "GpuDevice.h"

namespace
{

SGpuDeviceProfile Profile;
SGpuDeviceHooks Hooks;

} // namespace

SGpuDeviceProfile& GpuDevice_GetProfile()
{
    return Profile;
}

void GpuDevice_ResetProfile()
{
    Profile = SGpuDeviceProfile();
}

SGpuDeviceHooks& GpuDevice_GetHooks()
{
    return Hooks;
}
