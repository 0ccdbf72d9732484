#pragma once
// CSystemUserDataMgr: reads and writes the users' saved data, one job at a
// time. The importer never starts a job: the manager only exists between the
// System engine's construction and destruction, and its update has nothing to
// do.
//
// Ownership: the manager does not own the user manager it points at. The job's
// file buffer is opened and closed by the job itself.

#include "FastString.h"
#include "FastStringInt.h"

class CClassicBufferFile;
class CSystemUserMgr;

enum ESystemUserDataState : u32
{
    SystemUserDataState_ReadingBegin = 0,
    SystemUserDataState_Reading,
    SystemUserDataState_ReadingEnd,
    SystemUserDataState_WritingBegin,
    SystemUserDataState_Writing,
    SystemUserDataState_WritingEnd,
    SystemUserDataState_Count,
};

// "Reading_Begin" ... "Writing_End"; null beyond the table.
const char* SystemUserDataMgr_GetStateName(u32 state);

class CSystemUserDataMgr
{
public:
    CSystemUserDataMgr();
    ~CSystemUserDataMgr();

    CSystemUserDataMgr(const CSystemUserDataMgr&) = delete;
    CSystemUserDataMgr& operator=(const CSystemUserDataMgr&) = delete;

    void Init(CSystemUserMgr* userMgr);
    // No job, no user manager.
    void Shutdown();
    // A frame's turn: nothing to do but its profiling scope.
    void Update();

    // Fields, in order: the job record.
    u32 State = SystemUserDataState_ReadingBegin;
    CSystemUserMgr* UserMgr = nullptr;
    u32 HasError = 0;
    CFastStringInt Path;
    CClassicBufferFile* File = nullptr; // the job's file, while a job reads or writes
    void* CurrentJob = nullptr;
    s32 JobIndex = -1; // -1: none
    CFastString Text;
};
