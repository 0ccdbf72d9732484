/*
 * Owns the two managers through file-level pointers that creation, update, destruction and the
 * getters share. The user-data manager borrows the user manager, hence it is created second and
 * deleted first.
 */
#include "SystemUsers.h"

#include "SystemUserDataMgr.h"
#include "SystemUserMgr.h"

namespace {
CSystemUserMgr* UserMgr = nullptr;
CSystemUserDataMgr* UserDataMgr = nullptr;
} // namespace

void SystemUsers_Create()
{
    // A repeated call keeps an existing manager.
    if (!UserMgr)
    {
        UserMgr = new CSystemUserMgr();
        UserMgr->Init();
    }
    if (!UserDataMgr)
    {
        UserDataMgr = new CSystemUserDataMgr();
        UserDataMgr->Init(UserMgr);
    }
}

void SystemUsers_Destroy()
{
    delete UserDataMgr;
    UserDataMgr = nullptr;
    delete UserMgr;
    UserMgr = nullptr;
}

void SystemUsers_Update()
{
    if (UserMgr)
        UserMgr->Update();
    if (UserDataMgr)
        UserDataMgr->Update();
}

CSystemUserMgr* SystemUserMgr_Get()
{
    return UserMgr;
}

CSystemUserDataMgr* SystemUserDataMgr_Get()
{
    return UserDataMgr;
}
