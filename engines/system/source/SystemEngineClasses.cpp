// One line per class of the System engine, added with the class. Keep the list
// in class-id order.
//
// The registration list of the System engine (engine byte 0x0B): the list is
// what keeps the classes' object files in the link (see MwNod.h, the class
// pattern). Member tables need no list: start-up reaches each through its class.
#include "SystemEngineClasses.h"

#include "NodSystem.h"
#include "SystemConfig.h"
#include "SystemConfigDisplay.h"
#include "SystemData.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidContainer.h"
#include "SystemFidFile.h"
#include "SystemFidMemory.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemFidsFolder.h"
#include "SystemKeyboard.h"
#include "SystemMemoryMonitor.h"
#include "SystemMouse.h"
#include "SystemNodWrapper.h"
#include "SystemNodXml.h"
#include "SystemPackDesc.h"
#include "SystemPackManager.h"
#include "SystemWindow.h"

void SystemEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CSystemEngine::ClassInfo,        // 0x0B000000
        &CSystemMouse::ClassInfo,         // 0x0B001000
        &CSystemKeyboard::ClassInfo,      // 0x0B002000
        &CSystemWindow::ClassInfo,        // 0x0B003000
        &CSystemConfig::ClassInfo,        // 0x0B005000
        &CSystemMemoryMonitor::ClassInfo, // 0x0B006000
        &CNodSystem::ClassInfo,           // 0x0B007000
        &CSystemFid::ClassInfo,        // 0x0B008000
        &CSystemFids::ClassInfo,       // 0x0B009000
        &CSystemFidFile::ClassInfo,    // 0x0B00A000
        &CSystemFidsFolder::ClassInfo, // 0x0B00B000
        &CSystemFidsDrive::ClassInfo,  // 0x0B00C000
        &CSystemFidMemory::ClassInfo,  // 0x0B00E000
        &CSystemConfigDisplay::ClassInfo, // 0x0B013000
        &CSystemPackManager::ClassInfo, // 0x0B014000
        &CSystemPackDesc::ClassInfo,    // 0x0B015000
        &CSystemNodWrapper::ClassInfo, // 0x0B017000
        &CSystemData::ClassInfo,        // 0x0B018000
        &CSystemFidContainer::ClassInfo, // 0x0B01A000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));

    // The engine creates its pack manager through these when it starts.
    SystemPackManager_InstallEngineHooks();
    // ".hvk.xml" names are read and written through the XML form of nods.
    SystemNodXml_InstallHooks();
}
