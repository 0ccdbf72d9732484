/*
 * Holds the record of a single saved-data job and a lookup of state names. Init stores a borrowed
 * user manager; Shutdown, also run by the destructor, forgets it and the current job.
 */
#include "SystemUserDataMgr.h"

#include "ClassicProfiler.h"

namespace {

// Indexed by ESystemUserDataState, so the strings must keep the enum's order.
const char* const StateNames[SystemUserDataState_Count] = {
    "Reading_Begin", "Reading", "Reading_End", "Writing_Begin", "Writing", "Writing_End",
};

} // namespace

const char* SystemUserDataMgr_GetStateName(u32 state)
{
    return state < SystemUserDataState_Count ? StateNames[state] : nullptr;
}

CSystemUserDataMgr::CSystemUserDataMgr()
{
}

CSystemUserDataMgr::~CSystemUserDataMgr()
{
    Shutdown();
}

void CSystemUserDataMgr::Init(CSystemUserMgr* userMgr)
{
    UserMgr = userMgr;
}

void CSystemUserDataMgr::Shutdown()
{
    CurrentJob = nullptr;
    JobIndex = -1;
    UserMgr = nullptr;
}

void CSystemUserDataMgr::Update()
{
    CClassicProfilerScope scope("CSystemUserDataMgr::Update");
}
