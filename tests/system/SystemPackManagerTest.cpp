// The pack manager: made with the engine, its pack requests from the first
// resolution to the end of their requester, the hooks of a host, blocked
// packs, dropping and forgetting packs, and the pack descriptions' own state
// (fid, use, location).
#include "SystemPackManager.h"

#include "FastString.h"
#include "MwNod.h"
#include "MwNodDependants.h"
#include "PlugFileClassTable.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"
#include "SystemPackDesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CTestPackBitmap : public CMwNod
{
    MW_DECLARE_CLASS(CTestPackBitmap, CMwNod)
public:
    CTestPackBitmap() = default;
};
class CTestRequester : public CMwNod
{
    MW_DECLARE_CLASS(CTestRequester, CMwNod)
public:
    CTestRequester() = default;
};

MW_DEFINE_CLASS(CTestPackBitmap, 0x2D0D1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestPackBitmap);
MW_DEFINE_NO_MEMBERS(CTestPackBitmap);
MW_DEFINE_CLASS(CTestRequester, 0x2D0D2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestRequester);
MW_DEFINE_NO_MEMBERS(CTestRequester);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CSystemEngineEnvironment({&CTestPackBitmap::ClassInfo, &CTestRequester::ClassInfo}));

constexpr u32 BitmapClass = 0x2D0D1000u;

// What the host hooks were told.
std::vector<std::string> DroppedKeys;
std::vector<CSystemPackDesc*> ReleasedPacks;

class SystemPackManagerTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        PlugFile_RegisterFileClass(".tga", BitmapClass);
        Manager = SystemEngine_GetPackManager();
        ASSERT_NE(Manager, nullptr);
        DroppedKeys.clear();
        ReleasedPacks.clear();
        WriteNative("Data/Packs/Single.tga", "image");
        PackFid = Engine->GetFidByPath(nullptr, TestWide(":data:\\Packs\\Single.tga").GetView(), true);
        ASSERT_NE(PackFid, nullptr);
        Default = Engine->CreateFidByPath(nullptr, TestWide(":data:\\Default.tga").GetView());
        ASSERT_NE(Default, nullptr);
    }
    void TearDown() override
    {
        PlugFile_ClearFileClasses();
        SystemEngineFixture::TearDown();
    }

    CSystemPackDesc* AddPack()
    {
        CSystemPackDesc* pack = new CSystemPackDesc();
        pack->Name.SetAscii("Single.tga", 0xFFFFFFFFu);
        pack->SetFid(PackFid);
        EXPECT_TRUE(Manager->AddPack(pack));
        return pack;
    }
    CSystemFid* Ask(CSystemPackDesc* pack, const char* name, CMwNod* requester, CSystemFid* defaultFid)
    {
        return Manager->ResolveFid(pack, CFastString(name), BitmapClass, defaultFid, requester);
    }

    CSystemPackManager* Manager = nullptr;
    CSystemFid* PackFid = nullptr;
    CSystemFid* Default = nullptr;
};

TEST_F(SystemPackManagerTest, TheEngineMakesAndDeletesItsManager)
{
    EXPECT_TRUE(Manager->IsA(SystemClassId_PackManager));
    EXPECT_EQ(Manager->LocationsEnabled, 1u);
    EXPECT_EQ(Manager->Packs.Count, 0u);
    EXPECT_EQ(CMwNod_CreateByClassId(SystemClassId_PackManager), nullptr);
    EXPECT_EQ(CMwNod_CreateByClassId(SystemClassId_PackDesc), nullptr);
    Engine->OnEngineRemoved();
    EXPECT_EQ(SystemEngine_GetPackManager(), nullptr);
}

TEST_F(SystemPackManagerTest, ARequestLivesAsLongAsItsRequester)
{
    CSystemPackDesc* pack = AddPack();
    Manager->OnRequestDropped = [](CSystemPackDesc*, const CFastString& name, u32) {
        DroppedKeys.emplace_back(name.GetText(), name.GetLength());
    };
    const u32 liveBefore = CMwNod_GetLiveCount();
    CTestRequester* requester = new CTestRequester();
    requester->AddRef();

    // Strict, the pack has no location: the lenient second try finds the
    // pack's own file, and the request is remembered.
    EXPECT_EQ(Ask(pack, ".", requester, Default), PackFid);
    ASSERT_EQ(Manager->Requests.Count, 1u);
    const SSystemPackRequest& request = Manager->Requests.Items[0];
    EXPECT_EQ(request.Pack, pack);
    EXPECT_EQ(std::string(request.Name.GetText()), ".");
    EXPECT_EQ(request.ClassId, BitmapClass);
    EXPECT_EQ(request.Fid, PackFid);
    EXPECT_EQ(request.Requester, requester);
    EXPECT_EQ(request.FallbackUsed, 1u);
    EXPECT_EQ(Manager->CountRequestsOf(pack), 1u);

    // Nothing found: the default, still remembered; twice the same key.
    EXPECT_EQ(Ask(pack, "Other", requester, Default), Default);
    EXPECT_EQ(Ask(pack, "Other", requester, Default), Default);
    EXPECT_EQ(Manager->Requests.Count, 3u);
    EXPECT_EQ(Manager->Requests.Items[1].FallbackUsed, 0u);
    // Watched once, however many requests it made.
    const CFastBuffer<CMwNod*>& watchers = MwNodDependants_Get()->GetList(requester->DependantsIndex);
    u32 watching = 0;
    for (CMwNod* watcher : watchers)
        watching += watcher == Manager ? 1u : 0u;
    EXPECT_EQ(watching, 1u);
    // Without a default or a requester, nothing is remembered.
    EXPECT_EQ(Ask(pack, "Other", requester, nullptr), nullptr);
    EXPECT_EQ(Ask(pack, ".", nullptr, Default), PackFid);
    EXPECT_EQ(Manager->Requests.Count, 3u);
    // A pack with a location answers at once, and remembers nothing.
    pack->Location[0] = 1;
    EXPECT_EQ(Ask(pack, ".", requester, Default), PackFid);
    EXPECT_EQ(Manager->Requests.Count, 3u);
    pack->Location[0] = 0;
    EXPECT_FALSE(pack->IsLoaded()) << "its fid holds no nod";

    // The requester's end ends its requests; the hook hears each key once.
    EXPECT_EQ(requester->Release(), 0);
    EXPECT_EQ(Manager->Requests.Count, 0u);
    EXPECT_EQ(DroppedKeys, (std::vector<std::string>{"Other", "."})) << "each key when its last request went";
    EXPECT_EQ(CMwNod_GetLiveCount(), liveBefore) << "the requester is gone";

    // A requester destroyed outright.
    CTestRequester* other = new CTestRequester();
    EXPECT_EQ(Ask(pack, "Other", other, Default), Default);
    EXPECT_EQ(Manager->Requests.Count, 1u);
    other->Delete(1);
    EXPECT_EQ(Manager->Requests.Count, 0u);
}

TEST_F(SystemPackManagerTest, BlockedPacksGiveTheDefault)
{
    CSystemPackDesc* pack = AddPack();
    pack->Location[0] = 1;
    pack->Blocked = 1;
    Manager->BlockFlaggedPacks = 1;
    // The checksum is unset: the block does not apply.
    EXPECT_EQ(Ask(pack, ".", nullptr, Default), PackFid);
    pack->Checksum[0] = 2;
    EXPECT_EQ(Ask(pack, ".", nullptr, Default), Default);
    EXPECT_EQ(Ask(pack, ".", nullptr, nullptr), nullptr);
    Manager->BlockFlaggedPacks = 0;
    EXPECT_EQ(Ask(pack, ".", nullptr, Default), PackFid);
}

TEST_F(SystemPackManagerTest, TheHostHooksAreAskedWhenInstalled)
{
    CSystemPackDesc* pack = AddPack();
    static CSystemFid* replacement = nullptr;
    static u32 missingCalls = 0;
    replacement = Default;
    missingCalls = 0;
    Manager->ResolveHook = [](void* context, CSystemPackDesc*, CMwNod*, CSystemFid* fid) {
        EXPECT_EQ(context, &replacement);
        return fid ? fid : replacement;
    };
    Manager->ResolveHookContext = &replacement;
    Manager->OnPackMissing = [](CSystemPackDesc*, CSystemFid*) { missingCalls++; };
    // The checksum is unset: the resolve hook may answer.
    EXPECT_EQ(Ask(pack, ".", nullptr, nullptr), Default);
    EXPECT_EQ(missingCalls, 0u);
    // Set, with the third location word: the missing pack is reported.
    pack->Checksum[0] = 2;
    pack->Location[2] = 1;
    EXPECT_EQ(Ask(pack, ".", nullptr, nullptr), nullptr);
    EXPECT_EQ(missingCalls, 1u);
    Manager->ResolveHook = nullptr;
    Manager->OnPackMissing = nullptr;
}

TEST_F(SystemPackManagerTest, DroppingAndForgettingPacks)
{
    CSystemPackDesc* pack = AddPack();
    Manager->OnPackReleased = [](CSystemPackDesc* released) { ReleasedPacks.push_back(released); };
    EXPECT_FALSE(Manager->DropPack(1)) << "no such index";

    // In use while its file's nod is loaded.
    CMwNodRef bitmap(new CTestPackBitmap());
    Engine->AttachNodToFid(bitmap.Get(), PackFid);
    EXPECT_TRUE(pack->IsInUse());
    EXPECT_FALSE(Manager->DropPack(0));
    Engine->DetachNodFromItsFid(bitmap.Get());
    EXPECT_FALSE(pack->IsInUse());
    pack->KeepLoaded = 1;
    EXPECT_TRUE(pack->IsInUse());
    pack->KeepLoaded = 0;

    // Held by someone else: it stays.
    pack->AddRef();
    EXPECT_FALSE(Manager->DropPack(0));
    EXPECT_EQ(Manager->Packs.Count, 1u);
    pack->Release();

    // Dropped with its requests; the requester is no longer watched.
    Manager->Dirty = 0;
    CMwNodRef requester(new CTestRequester());
    EXPECT_EQ(Ask(pack, "Other", requester.Get(), Default), Default);
    ASSERT_EQ(Manager->Requests.Count, 1u);
    ReleasedPacks.clear();
    EXPECT_TRUE(Manager->DropPack(0));
    EXPECT_EQ(Manager->Packs.Count, 0u);
    EXPECT_EQ(Manager->Requests.Count, 0u);
    EXPECT_EQ(Manager->Dirty, 1u);
    EXPECT_EQ(ReleasedPacks.size(), 1u);
    const u32 list = requester.Get()->DependantsIndex;
    EXPECT_TRUE(list == 0 || MwNodDependants_Get()->GetList(list).IndexOf(Manager) == 0xFFFFFFFFu);

    // A container dropping the fid: every pack of it goes.
    CSystemPackDesc* first = AddPack();
    CSystemPackDesc* second = AddPack();
    EXPECT_EQ(Manager->GetPackOf(PackFid), first);
    (void)second;
    EXPECT_TRUE(Manager->ForgetFid(PackFid));
    EXPECT_EQ(Manager->Packs.Count, 0u);
    EXPECT_EQ(Manager->GetPackOf(PackFid), nullptr);
    EXPECT_FALSE(Manager->ForgetFid(PackFid));
    Manager->OnPackReleased = nullptr;
}

TEST_F(SystemPackManagerTest, APackDescriptionFollowsItsFid)
{
    CMwNodRef holder(new CSystemPackDesc());
    CSystemPackDesc* pack = static_cast<CSystemPackDesc*>(holder.Get());
    EXPECT_FALSE(pack->IsChecksumSet());
    pack->SetFid(PackFid);
    EXPECT_EQ(pack->Fid, PackFid);
    EXPECT_EQ(pack->Size, 5u);
    EXPECT_EQ(pack->Folder, PackFid->Parent);
    CSystemFids* folder = nullptr;
    CSystemFid* fid = nullptr;
    pack->GetLocation(&folder, &fid);
    EXPECT_EQ(folder, nullptr);
    EXPECT_EQ(fid, PackFid);

    // Touch marks the time and the manager.
    Manager->Dirty = 0;
    pack->Touch();
    EXPECT_EQ(Manager->Dirty, 1u);
    EXPECT_NE(pack->LastUse.Date, 0u);

    // A fid that goes is forgotten, and nothing watches it any more.
    CSystemFid* other = Engine->CreateFidByPath(nullptr, TestWide(":data:\\Packs\\Other.tga").GetView());
    ASSERT_NE(other, nullptr);
    pack->SetFid(other);
    EXPECT_EQ(pack->Size, 0u);
    other->Delete(1);
    EXPECT_EQ(pack->Fid, nullptr);
    EXPECT_EQ(pack->Folder, nullptr);
    pack->GetLocation(&folder, &fid);
    EXPECT_EQ(fid, nullptr);
    // Without a fid the pack is loaded only when a request names it.
    EXPECT_FALSE(pack->IsLoaded());
}

TEST_F(SystemPackManagerTest, TheErrorReportNamesAPackByItsKnownName)
{
    CSystemPackDesc* pack = AddPack();
    // The engine's report on a nod of a pack's file names the pack.
    struct CRecorder : ISystemErrorReportListener
    {
        void OnErrorReport(const char* text, u32 length) override { Text.assign(text, length); }
        std::string Text;
    } recorder;
    SystemEngine_SetErrorReportListener(&recorder);
    Engine->ReportErrors = 1;
    Engine->DoReportNodError(nullptr, pack, "broken", nullptr, false);
    SystemEngine_SetErrorReportListener(nullptr);
    EXPECT_EQ(recorder.Text, "\"Single.tga\": broken");
}

} // namespace
