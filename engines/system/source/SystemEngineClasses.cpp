// SHARED FILE ("fids" and "disk" helpers, and whoever adds System classes
// later): one line per class of the System engine, each added by the writer of
// that class. Keep the list in class-id order.
//
// The registration list of the System engine (engine byte 0x0B): the list is
// what keeps the classes' object files in the link (see MwNod.h, the class
// pattern).
#include "SystemEngineClasses.h"

#include "MwMemberTable.h"
#include "NodSystem.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidMemory.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemFidsFolder.h"
#include "SystemKeyboard.h"
#include "SystemMemoryMonitor.h"
#include "SystemMouse.h"
#include "SystemNodWrapper.h"
#include "SystemWindow.h"

// The member tables of the classes below (bound by MwMembers_StaticInit), one
// line each, in class-id order like the classes.
MW_DECLARE_MEMBER_TABLE(CSystemEngine);
MW_DECLARE_MEMBER_TABLE(CSystemFid);
MW_DECLARE_MEMBER_TABLE(CSystemFids);
MW_DECLARE_MEMBER_TABLE(CSystemFidFile);
MW_DECLARE_MEMBER_TABLE(CSystemFidsFolder);

void SystemEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CSystemEngine::ClassInfo,        // 0x0B000000
        &CSystemMouse::ClassInfo,         // 0x0B001000
        &CSystemKeyboard::ClassInfo,      // 0x0B002000
        &CSystemWindow::ClassInfo,        // 0x0B003000
        &CSystemMemoryMonitor::ClassInfo, // 0x0B006000
        &CNodSystem::ClassInfo,           // 0x0B007000
        &CSystemFid::ClassInfo,        // 0x0B008000
        &CSystemFids::ClassInfo,       // 0x0B009000
        &CSystemFidFile::ClassInfo,    // 0x0B00A000
        &CSystemFidsFolder::ClassInfo, // 0x0B00B000
        &CSystemFidsDrive::ClassInfo,  // 0x0B00C000
        &CSystemFidMemory::ClassInfo,  // 0x0B00E000
        &CSystemNodWrapper::ClassInfo, // 0x0B017000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));

    static SMwMemberTable* const MemberTables[] = {
        &CSystemEngine_MemberTable,     // 0x0B000000
        &CSystemFid_MemberTable,        // 0x0B008000
        &CSystemFids_MemberTable,       // 0x0B009000
        &CSystemFidFile_MemberTable,    // 0x0B00A000
        &CSystemFidsFolder_MemberTable, // 0x0B00B000
    };
    MwMembers_RegisterTables(MemberTables, u32(sizeof(MemberTables) / sizeof(MemberTables[0])));
}
