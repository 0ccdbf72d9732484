/*
 * Defines the script settings seam and reports whether one is installed.
 */
#include "PlugScriptSettingsSeam.h"

#include "ClassicSeam.h"

CLASSIC_DEFINE_SEAM(IPlugScriptSettingsSeam, PlugScriptSettingsSeam);

bool PlugScriptSettingsSeam_IsInstalled()
{
    return PlugScriptSettingsSeam_Seam.IsInstalled();
}
