#pragma once
// The System engine's two user globals: the user manager and the user-data
// manager. The engine's constructor creates them (user manager first), its
// SynchUpdate gives both their turn, its destructor deletes them (user-data
// manager first).

class CSystemUserMgr;
class CSystemUserDataMgr;

// Creates both when they do not exist; the user manager holds the default user.
void SystemUsers_Create();
// Deletes both and clears the globals.
void SystemUsers_Destroy();
// The two updates, user manager first (nothing for a missing manager).
void SystemUsers_Update();

// Null before SystemUsers_Create and after SystemUsers_Destroy.
CSystemUserMgr* SystemUserMgr_Get();
CSystemUserDataMgr* SystemUserDataMgr_Get();
