/*
 * Registers the compiled-in text first, since the read through the executable's own path depends
 * on it, and shows an error box when either the path or the read fails.
 */
#include "ImporterBuildInfo.h"

#include "FastStringInt.h"
#include "SystemFile.h"

#include "windows/WinMachine.h"
#include "windows/WinStandIn.h"

bool ImporterBuildInfo_Read()
{
    WinModule_RegisterBuildInfo(ImporterBuildInfo_Text);
    CFastStringInt modulePath;
    if (CSystemFile::GetModulePath(modulePath) && CSystemFile::ReadBuildInfo(modulePath.GetView()))
        return true;
    WinMessageBox_Show("Failed to read build info", "TorvuImporter", WinMessageBox_Ok | WinMessageBox_IconError);
    return false;
}
