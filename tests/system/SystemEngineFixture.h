#pragma once
// The start-up a test of the System engine needs (the class registry with the
// System classes and the member tables), and fixtures with an engine
// registered with its engine main over a fresh disk folder.

#include "EngineTestEnvironment.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "SystemEngine.h"
#include "SystemArchiveNod.h"
#include "SystemEngineClasses.h"
#include "SystemTestFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class CSystemEngineEnvironment : public CEngineTestEnvironment
{
public:
    // Test classes to register besides the engines' own.
    explicit CSystemEngineEnvironment(std::initializer_list<CMwClassInfo*> testClasses = {})
        : CEngineTestEnvironment({SystemEngine_RegisterClasses}, testClasses)
    {
    }
};

// An engine registered with its engine main, over the folder fixture TFolder
// (set up first, torn down last).
template <class TFolder>
class TSystemEngineFixture : public TFolder
{
protected:
    void SetUp() override
    {
        TFolder::SetUp();
        Main = new CMwEngineMain();
        Main->AddRef();
        Engine = new CSystemEngine();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, Engine));
    }

    void TearDown() override
    {
        Main->Shutdown();
        Main->Release();
        TFolder::TearDown();
    }

    CMwEngineMain* Main = nullptr;
    CSystemEngine* Engine = nullptr;
};

class SystemEngineFixture : public TSystemEngineFixture<SystemTestFolder>
{
protected:
    // ":resource:\", ":shared:\", ":user:\" and ":data:\" on the sub-folders
    // "Resource", "Shared", "User" and "Data" of the test folder.
    void SetDiskRoots()
    {
        Engine->SetRootFolder(SystemFidRoot_Resource, Path("Resource").GetView());
        Engine->SetRootFolder(SystemFidRoot_Shared, Path("Shared").GetView());
        Engine->SetRootFolder(SystemFidRoot_User, Path("User").GetView());
        Engine->SetRootFolder(SystemFidRoot_Data, Path("Data").GetView());
    }

    CSystemFids* RootOf(u32 index) const { return Engine->GetRoot(index); }

    // The nod saved at path and deleted, so that a load reads the file: the
    // fid keeps no nod afterwards.
    CSystemFid* SavedNod(const std::string& path, CMwNod* nod)
    {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, 0, false));
        Engine->DetachNodFromItsFid(nod);
        nod->Delete(1);
        return fid;
    }
};
