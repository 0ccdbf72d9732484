#include "PlugScriptSettingsSeam.h"

#include "ClassicSeam.h"

namespace
{

CClassicSeam<IPlugScriptSettingsSeam> Seam;

} // namespace

IPlugScriptSettingsSeam& PlugScriptSettingsSeam_Get()
{
    return Seam.Get();
}

IPlugScriptSettingsSeam* PlugScriptSettingsSeam_Install(IPlugScriptSettingsSeam* seam)
{
    return Seam.Install(seam);
}

bool PlugScriptSettingsSeam_IsInstalled()
{
    return Seam.IsInstalled();
}
