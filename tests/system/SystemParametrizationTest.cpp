// Parametrization sets: entries and their ordering and sharing, matching,
// merging and filtering, the stack of current sets, file and folder redirects
// with the records of what was looked at, variant fids, the recorder of a
// load, the classes that take no parametrization, and a load redirected to
// another file.
#include "SystemParametrization.h"

#include "ClassicArchive.h"
#include "MwLegacyClassId.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoaderAlias.h"
#include "SystemFids.h"
#include "SystemFidsFolder.h"
#include "SystemParametrizationLoad.h"
#include "SystemParametrizationRecorder.h"
#include "SystemParametrizationRedirect.h"
#include "SystemParametrizationStack.h"
#include "SystemParametrizationSwitch.h"
#include "SystemResolveFidName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A material-like class that reads one switch of the current set, records what
// it consulted and lists the files it depends on; a small hierarchy for class
// filters; an image-like class that takes no parametrization.
class CTestParamMaterial : public CMwNod
{
    // The macro pairs with the MW_DEFINE_CLASS line further down. The class id and flags given
    // there are what the loads and class filters in these tests go by.
    MW_DECLARE_CLASS(CTestParamMaterial, CMwNod)
public:
    CTestParamMaterial() = default;
    // Stands in for a nod that reacts to the current set. It asks for one switch, keeps the answer
    // in SeenValue, then hands the same probe to the recorder, so the record tells what was
    // consulted and with which value. Under {0x5001, 1} it sees 1 and records {0x5001, 1}; under a
    // set without the switch it sees 0 and records a neutral entry.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override
    {
        // The 0 doubles as the default, because FindEntry overwrites the probe only when the id is
        // found. The result of the call can therefore be ignored.
        CSystemParamSwitch probe(SwitchId, 0);
        current->FindEntry(probe);
        SeenValue = probe.Value;
        // The probe lives on the stack and has a count of 0, so the recorder's set stores a clone
        // and keeps no pointer to this frame.
        recorder->AddEntry(&probe);
        for (const SFileDependency& dependency : Dependencies)
            dependencies->Add(dependency);
    }
    static constexpr u32 SwitchId = 0x5001;
    // The start value differs from 0, which is what a nod sees when the switch is absent, so a nod
    // that was never applied can be told from one that found nothing.
    u32 SeenValue = 0xFFFFFFFFu;
    // Handed over as they are on each call. The fids are plain pointers, so they have to outlive
    // the calls that read them.
    std::vector<SFileDependency> Dependencies;
};
class CTestParamBase : public CMwNod
{
    MW_DECLARE_CLASS(CTestParamBase, CMwNod)
public:
    CTestParamBase() = default;
};
class CTestParamDerived : public CTestParamBase
{
    MW_DECLARE_CLASS(CTestParamDerived, CTestParamBase)
public:
    CTestParamDerived() = default;
};
class CTestParamImage : public CMwNod
{
    MW_DECLARE_CLASS(CTestParamImage, CMwNod)
public:
    CTestParamImage() = default;
};
// A nod of another file (counted) and a folder that the current set's folder
// redirects apply to.
class CTestParamHolder : public CMwNod
{
    MW_DECLARE_CLASS(CTestParamHolder, CMwNod)
public:
    CTestParamHolder() = default;
    // Setting the reference to null gives back the count taken on the linked nod. Deleting a
    // holder can therefore delete the nod it links to, which the load tests depend on.
    ~CTestParamHolder() override { MwNod_SetRef(Link, nullptr); }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        // Ids this class does not own go up to the base class; swallowing them here would hide
        // chunks that belong to CMwNod.
        if (chunkId != ChunkId)
        {
            Super::ArchiveChunk(archive, chunkId);
            return;
        }
        // Saving and loading share these two calls, so their order is the layout of the chunk.
        // Swapping them would make a file written one way read back wrongly.
        archive->DoNodRef(Link);
        archive->DoFolderByPath(&Folder, 0, 1, 0);
    }
    // The class id of the holder plus 1: 0x2D066000 gives 0x2D066001. The chunk table below must
    // list the same id.
    static constexpr u32 ChunkId = 0x2D066001;
    // Counted: change it through MwNod_SetRef only, or the destructor gives back a count that was
    // never taken.
    CMwNod* Link = nullptr;
    // Not counted, unlike Link, so the destructor leaves it alone.
    CSystemFids* Folder = nullptr;
};

// The ids must differ from one another, since several tests tell which file was read purely by the
// class id of the nod that comes out.
constexpr u32 MaterialId = 0x2D061000;
constexpr u32 BaseId = 0x2D062000;
constexpr u32 DerivedId = 0x2D063000;
constexpr u32 ImageId = 0x2D064000;
constexpr u32 OtherId = 0x2D065000; // registered by nobody
constexpr u32 HolderId = 0x2D066000;

// The files that hold this class in the tests end in the same "Material.hvk" given here.
MW_DEFINE_CLASS(CTestParamMaterial, MaterialId, MwClass_Creatable, "Material.hvk");
MW_DEFINE_NO_CHUNKS(CTestParamMaterial);
MW_DEFINE_CLASS(CTestParamBase, BaseId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestParamBase);
MW_DEFINE_CLASS(CTestParamDerived, DerivedId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestParamDerived);
MW_DEFINE_CLASS(CTestParamImage, ImageId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestParamImage);
MW_DEFINE_CLASS(CTestParamHolder, HolderId, MwClass_Creatable);
// The one class here with data of its own. The others have no chunks, so their files carry little
// more than the class, which is all the tests look at.
MW_DEFINE_CHUNKS(CTestParamHolder, {CTestParamHolder::ChunkId, MwChunk_ReadWrite});

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CSystemEngineEnvironment({&CTestParamMaterial::ClassInfo, &CTestParamBase::ClassInfo,
                                  &CTestParamDerived::ClassInfo, &CTestParamImage::ClassInfo,
                                  &CTestParamHolder::ClassInfo}));

// The values ascend from X to Z. Sets sort switches by id, so expected lists must be written in
// that order: {X, Y, Z}, whatever the order of insertion.
constexpr u32 X = 0x1001;
constexpr u32 Y = 0x1002;
constexpr u32 Z = 0x1003;

using Switches = std::vector<std::pair<u32, u32>>;

// Builds a set of switches from {id, value} pairs. Neutral pairs such as {Y, 0} are stored even
// when keepNeutral is 0, because that flag takes effect in merging and filtering, not in AddEntry.
// All entries get the same class list, and the callers pass static arrays ended by MwClassId_None,
// so the list outlives the set.
CSystemParametrization MakeSet(const Switches& switches, u32 keepNeutral = 0, const u32* classIds = nullptr)
{
    CSystemParametrization set(keepNeutral);
    for (const auto& [id, value] : switches)
    {
        // A local entry is enough: its count is 0, so AddEntry stores a clone and the local may go
        // at the end of the round.
        CSystemParamSwitch entry(id, value);
        entry.ClassIds = classIds;
        set.AddEntry(&entry);
    }
    return set;
}

// The switches of a set as {id, value} pairs, in set order.
Switches SwitchesOf(const CSystemParametrization& set)
{
    Switches out;
    for (u32 i = 0; i < set.GetKindCount(SystemParamKind_Switch); i++)
    {
        // The cast holds because the index counts within the run of switches; an entry of another
        // kind cannot turn up there.
        const auto* entry = static_cast<const CSystemParamSwitch*>(set.GetKindEntry(SystemParamKind_Switch, i));
        out.emplace_back(entry->Id, entry->Value);
    }
    return out;
}

// The reference belongs to the stack. A push or pop can change what is current, so the tests call
// this anew after each one and do not keep the result.
const CSystemParametrization& Current()
{
    return *CSystemParametrization_GetCurrent();
}

// Returns a string by value. Where a view of it is passed on, as in W(path).GetView(), the
// temporary lives until the end of the full expression, so the view must not be stored beyond that
// call.
CFastStringInt W(const std::string& text)
{
    return TestWide(text);
}

std::string FileName(const CSystemFid* fid)
{
    const CFastStringInt* name = CSystemFid_GetFileName(fid);
    return name ? TestUtf8(*name) : std::string("<none>");
}

// Every test leaves the stack as it found it.
class SystemParametrizationStackTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The check comes before the clean-up loop, which would otherwise hide the leak. The loop
        // then keeps one faulty test from changing the current set for those after it.
        EXPECT_EQ(CSystemParametrization_GetStackDepth(), 0u) << "a test left a set pushed";
        while (CSystemParametrization_GetStackDepth())
            CSystemParametrization_PopCurrent();
    }
};

class SystemParametrizationFids : public SystemEngineFixture
{
protected:
    // The order matters: the engine has to be up before the disk roots are set, and the user root
    // can be looked up only after that.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        User = RootOf(SystemFidRoot_User);
    }
    void TearDown() override
    {
        // Sets left behind by an assertion that ended a test early are popped while the engine
        // still stands, ahead of the base class's teardown.
        while (CSystemParametrization_GetStackDepth())
            CSystemParametrization_PopCurrent();
        SystemEngineFixture::TearDown();
    }
    // A disk fid below ":user:\", its file written on disk when content is given.
    CSystemFid* UserFid(const std::string& path, const char* content = nullptr)
    {
        // A null content makes a fid without a file behind it, while an empty string still writes
        // a file.
        if (content)
        {
            // Fid paths use backslashes and the native writer takes forward slashes, so
            // "Skins\Car\wheel.dds" is written as "User/Skins/Car/wheel.dds". Only this copy is
            // converted; the fid keeps the path as given.
            std::string native = "User/" + path;
            for (char& c : native)
                if (c == '\\')
                    c = '/';
            WriteNative(native, content);
        }
        return User->CreateFidByPath(W(path).GetView(), nullptr, false);
    }
    // Asking twice for the same path gives the same folder object, which lets the redirect tests
    // compare folders by pointer.
    CSystemFids* UserFolder(const std::string& path)
    {
        return User->CreateFolderByPath(W(path).GetView(), nullptr, false);
    }

    // The root behind ":user:\". Set anew for each test and not owned here.
    CSystemFids* User = nullptr;
};

} // namespace

// Entries.

TEST(SystemParametrizationEntries, AreOrderedByKindThenByKey)
{
    // The entries go in as switch 30, folder, switch 10, file, switch 20. They must come out as
    // file at 0, switches 10, 20 and 30 at 1 to 3, and folder at 4.
    CSystemParametrization set;
    CSystemFidFile fid;
    CSystemFidsFolder folder;
    CSystemParamSwitch s30(30, 1), s10(10, 1), s20(20, 0);
    CSystemParamFolderRedirect folderRedirect(&folder, nullptr);
    // The replacement is given by name since the pointer is null. Four characters: the backslash
    // counts once.
    folderRedirect.SetName("Alt\\", 4);
    // Pointing a file at itself still counts as active: the four active entries are this one, the
    // folder and the switches 30 and 10.
    CSystemParamFileRedirect fileRedirect(&fid, &fid);
    for (CSystemParametrizationEntry* entry :
         std::vector<CSystemParametrizationEntry*>{&s30, &folderRedirect, &s10, &fileRedirect, &s20})
        EXPECT_TRUE(set.AddEntry(entry));

    ASSERT_EQ(set.GetEntryCount(), 5u);
    EXPECT_EQ(set.Entries[0]->EntryKind, SystemParamKind_FileRedirect);
    EXPECT_EQ(SwitchesOf(set), (Switches{{10, 1}, {20, 0}, {30, 1}}));
    EXPECT_EQ(set.Entries[4]->EntryKind, SystemParamKind_FolderRedirect);
    // Each kind has a run in the sorted array, given by First and Count. File redirects are kind
    // 1, switches 2 and folder redirects 5. A kind without entries still has a First, the place
    // where its run would begin, so bucket 9 stands at 5, the end of the array.
    EXPECT_EQ(set.Buckets[1].First, 0u);
    EXPECT_EQ(set.Buckets[2].First, 1u);
    EXPECT_EQ(set.Buckets[2].Count, 3u);
    EXPECT_EQ(set.Buckets[5].First, 4u);
    EXPECT_EQ(set.Buckets[9].First, 5u) << "the runs after an insertion move";
    EXPECT_EQ(set.ActiveCount, 4u) << "the switch of value 0 is neutral";
}

// AddEntry returns whether the set changed, not whether the entry is present. An entry with the
// same key replaces the old one, so the number of entries stays 1 while ActiveCount follows the
// move between neutral and active.
TEST(SystemParametrizationEntries, AddingTheSameThingChangesOnlyAnotherValue)
{
    struct Case
    {
        const char* what;
        u32 before;
        u32 added;
        bool result;
        u32 after;
        u32 activeCount;
    };
    const Case cases[] = {
        {"equal value", 1, 1, false, 1, 1},
        {"another value replaces, the count stays", 1, 2, true, 2, 1},
        {"an active one replaced by a neutral one", 1, 0, true, 0, 0},
        {"a neutral one replaced by an active one", 0, 1, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh set for each row, so a replaced value does not leak into the next one.
        CSystemParametrization set = MakeSet({{X, c.before}});
        CSystemParamSwitch added(X, c.added);
        EXPECT_EQ(set.AddEntry(&added), c.result) << c.what;
        EXPECT_EQ(SwitchesOf(set), (Switches{{X, c.after}})) << c.what;
        EXPECT_EQ(set.ActiveCount, c.activeCount) << c.what;
    }

    CSystemParametrization set = MakeSet({{X, 1}});
    // The set is asked to store an entry it already holds. It must notice this and keep its count,
    // not drop the entry while replacing it with itself.
    EXPECT_FALSE(set.AddEntry(set.Entries[0])) << "the very entry again";
    CSystemFidFile a, b;
    // Both redirects have the target a, and the target is the key. The replacement, whether a fid
    // or a name, is only the value, so the second one takes the place of the first.
    CSystemParamFileRedirect toB(&a, &b);
    CSystemParamFileRedirect toName(&a, nullptr);
    toName.SetName("b.txt", 5);
    EXPECT_TRUE(set.AddEntry(&toB));
    EXPECT_TRUE(set.AddEntry(&toName)) << "the same target with another replacement";
    EXPECT_EQ(set.GetKindCount(SystemParamKind_FileRedirect), 1u);
    // File redirects sort ahead of switches, so the redirect is at index 0 although X was added
    // first.
    EXPECT_EQ(static_cast<CSystemParamRedirect*>(set.Entries[0])->Name.GetText(), std::string("b.txt"));
}

// Follows the count of one stored entry. The first set holds 1, the copy makes 2, the assignment 3
// and the other set 4; leaving the inner scope destroys three sets and brings it back to 1.
TEST(SystemParametrizationEntries, AreSharedBetweenSetsByCount)
{
    CSystemParamSwitch probe(X, 7);
    CSystemParametrization set;
    ASSERT_TRUE(set.AddEntry(&probe));
    CSystemParametrizationEntry* stored = set.Entries[0];
    // What decides is the count of the entry passed in: at 0 it may be a local, so a clone is
    // stored; above 0 it is owned by count and can be shared as it is.
    EXPECT_NE(stored, &probe) << "an entry of count 0 is cloned";
    EXPECT_EQ(probe.RefCount, 0u);
    EXPECT_EQ(stored->RefCount, 1u);
    {
        CSystemParametrization copy(set);
        EXPECT_EQ(copy.Entries[0], stored) << "copies share entries";
        EXPECT_EQ(stored->RefCount, 2u);
        CSystemParametrization assigned;
        assigned = copy;
        EXPECT_EQ(stored->RefCount, 3u);
        CSystemParametrization other = MakeSet({{Y, 1}});
        EXPECT_TRUE(other.AddEntry(stored)) << "a counted entry is stored itself";
        // The pointer comparison needs index 0, which X has because 0x1001 is below the 0x1002 of
        // Y.
        EXPECT_EQ(other.Entries[0], stored) << "X sorts before Y";
        EXPECT_EQ(stored->RefCount, 4u);
    }
    EXPECT_EQ(stored->RefCount, 1u);

    // A probe carries the key in and the content out: the id is matched, and the 0 is overwritten
    // with the stored 7.
    CSystemParamSwitch asked(X, 0);
    EXPECT_TRUE(set.FindEntry(asked));
    EXPECT_EQ(asked.Value, 7u);
    CSystemParamSwitch missing(Y, 3);
    EXPECT_FALSE(set.FindEntry(missing));
    EXPECT_EQ(missing.Value, 3u) << "a probe not found keeps its content";
}

TEST(SystemParametrizationEntries, ClassListsCoverSubclassesAndRetiredIds)
{
    // A class list is an array ended by MwClassId_None; without that end a walk through it would
    // run past the array.
    static const u32 baseOnly[] = {BaseId, MwClassId_None};
    CSystemParamSwitch entry(X, 1);
    EXPECT_TRUE(entry.AppliesToClass(OtherId)) << "no list: every class";
    entry.ClassIds = baseOnly;
    // MwClassId_None as the question means that no class is known, and then no filter holds the
    // entry back, even with a list set.
    EXPECT_TRUE(entry.AppliesToClass(MwClassId_None));
    EXPECT_TRUE(entry.AppliesToClass(BaseId));
    EXPECT_TRUE(entry.AppliesToClass(DerivedId)) << "a subclass";
    EXPECT_FALSE(entry.AppliesToClass(MaterialId));
    // OtherId has no registered class, so there is no parent chain that could lead to BaseId, and
    // the answer is no.
    EXPECT_FALSE(entry.AppliesToClass(OtherId));

    u32 rows = 0;
    // The id pair is taken from the first row of the engine's own table, so the test holds
    // whatever ids that table lists; it only needs one row.
    const SMwLegacyClassId* table = MwLegacyClassId_GetTable(&rows);
    ASSERT_GT(rows, 0u);
    const u32 current[] = {table[0].CurrentId, MwClassId_None};
    entry.ClassIds = current;
    EXPECT_TRUE(entry.AppliesToClass(table[0].OldId)) << "a retired id counts as its current one";
}

// Matching.

TEST(SystemParametrizationMatching, FollowsTheWantedSetsActiveEntries)
{
    // Covers DerivedId and its subclasses. The last two rows differ only in the class asked for,
    // which decides whether {X, 1} is wanted at all.
    static const u32 derivedOnly[] = {DerivedId, MwClassId_None};
    struct Case
    {
        const char* what;
        Switches wanted;
        Switches fid;
        // Nonzero makes the fid's set a record. A switch absent from a record was not consulted by
        // the load, so its value cannot have mattered; absent from an ordinary set, it is a
        // mismatch.
        u32 fidKeepsNeutral;
        // Lets the fid's set hold active entries the wanted set does not name. It does not excuse
        // a partner of another value, nor an active partner to a wanted entry of 0.
        bool allowExtra;
        u32 classId;
        bool matches;
        // Stands last with a default, so the rows that use no class filter can leave it out.
        const u32* wantedClasses = nullptr;
    };
    // Two rows worth tracing: wanting {Y, 1} against {X, 1}, {Y, 1}, {Z, 1} finds Y equal but
    // fails on X, which sorts before it, and on Z after it. Wanting {X, 1} against {X, 1}, {Y, 0}
    // succeeds, since an extra neutral entry says nothing more than no entry.
    const Case cases[] = {
        {"two empty sets", {}, {}, 0, false, MwClassId_None, true},
        {"neutral entries only match an empty set", {{X, 0}, {Y, 0}}, {}, 0, false, MwClassId_None, true},
        {"an active entry without partner", {{X, 1}}, {}, 0, false, MwClassId_None, false},
        {"a record tolerates a missing partner", {{X, 1}}, {}, 1, false, MwClassId_None, true},
        {"equal partners", {{X, 1}, {Y, 2}}, {{X, 1}, {Y, 2}}, 0, false, MwClassId_None, true},
        {"a partner of another value", {{X, 1}}, {{X, 2}}, 1, true, MwClassId_None, false},
        {"a neutral wanted entry against an active partner", {{X, 0}}, {{X, 1}}, 0, true, MwClassId_None, false},
        {"an extra active entry", {{X, 1}}, {{X, 1}, {Y, 1}}, 0, false, MwClassId_None, false},
        {"an extra active entry allowed", {{X, 1}}, {{X, 1}, {Y, 1}}, 0, true, MwClassId_None, true},
        {"an extra neutral entry", {{X, 1}}, {{X, 1}, {Y, 0}}, 0, false, MwClassId_None, true},
        {"extra entries before and after the wanted key", {{Y, 1}}, {{X, 1}, {Y, 1}, {Z, 1}}, 0, false,
         MwClassId_None, false},
        {"an entry of another class is not wanted", {{X, 1}}, {}, 0, false, MaterialId, true, derivedOnly},
        {"an entry of the class is wanted", {{X, 1}}, {}, 0, false, DerivedId, false, derivedOnly},
    };
    for (const Case& c : cases)
    {
        const CSystemParametrization wanted = MakeSet(c.wanted, 0, c.wantedClasses);
        const CSystemParametrization fid = MakeSet(c.fid, c.fidKeepsNeutral);
        // The direction counts: the wanted set asks and the fid's set answers. Swapping them would
        // apply the record and extra-entry rules to the wrong side.
        EXPECT_EQ(wanted.Matches(fid, c.classId, c.allowExtra), c.matches) << c.what;
    }
}

TEST(SystemParametrizationMatching, EverythingMatchesOffTheMainThread)
{
    const CSystemParametrization wanted = MakeSet({{X, 1}});
    const CSystemParametrization fid = MakeSet({{X, 2}});
    // The same pair is first shown to fail on the main thread; otherwise a true from the worker
    // would prove nothing.
    ASSERT_FALSE(wanted.Matches(fid, MwClassId_None, false));
    // Starts as false, so a true can only come from the worker. The join comes before the read, so
    // the two threads do not race on it.
    bool matches = false;
    std::thread worker([&] { matches = wanted.Matches(fid, MwClassId_None, false); });
    worker.join();
    EXPECT_TRUE(matches);
}

// Merging and filtering.

TEST(SystemParametrizationMerging, KeepsNeutralEntriesOnlyWhenBothSetsDo)
{
    struct Case
    {
        const char* what;
        u32 intoKeeps;
        u32 fromKeeps;
        Switches result;
        u32 keepNeutral;
    };
    // All three rows merge {X, 1}, {Y, 0} into an empty set. The flag of the result is the two
    // flags combined with "and": 1 and 1 keep Y, while 1 and 0 or 0 and 1 drop Y and leave
    // KeepNeutral at 0.
    const Case cases[] = {
        {"both keep neutral entries", 1, 1, {{X, 1}, {Y, 0}}, 1},
        {"the record meets an ordinary set", 1, 0, {{X, 1}}, 0},
        {"an ordinary set meets a record", 0, 1, {{X, 1}}, 0},
    };
    for (const Case& c : cases)
    {
        CSystemParametrization into(c.intoKeeps);
        EXPECT_TRUE(into.MergeFrom(MakeSet({{X, 1}, {Y, 0}}, c.fromKeeps), nullptr, 0)) << c.what;
        EXPECT_EQ(SwitchesOf(into), c.result) << c.what;
        EXPECT_EQ(into.KeepNeutral, c.keepNeutral) << c.what;
    }

    static const u32 baseOnly[] = {BaseId, MwClassId_None};
    CSystemParametrization into;
    const CSystemParametrization forBase = MakeSet({{Z, 1}}, 0, baseOnly);
    // The return value tells whether the target changed. Z is listed for BaseId only, so a merge
    // for MaterialId brings nothing over; the next one, for the subclass DerivedId, does.
    EXPECT_FALSE(into.MergeForClassId(forBase, MaterialId)) << "applies to no class of the list";
    EXPECT_TRUE(into.MergeForClassId(forBase, DerivedId));
    // With MwClassId_None the entry does apply, but an equal one is already there, so this false
    // has another reason than the first.
    EXPECT_FALSE(into.MergeForClassId(forBase, MwClassId_None)) << "nothing new";
    EXPECT_EQ(SwitchesOf(into), (Switches{{Z, 1}}));
}

TEST(SystemParametrizationMerging, FilteringForAClassDropsWhatDoesNotApply)
{
    static const u32 baseOnly[] = {BaseId, MwClassId_None};
    CSystemParametrization set = MakeSet({{X, 1}, {Y, 0}});
    CSystemParamSwitch forBase(Z, 1);
    forBase.ClassIds = baseOnly;
    set.AddEntry(&forBase);

    // FilterForClass works in place, so each question gets its own copy of the set: X active, Y
    // neutral, Z for BaseId only.
    CSystemParametrization forMaterial(set);
    forMaterial.FilterForClass(MaterialId);
    EXPECT_EQ(SwitchesOf(forMaterial), (Switches{{X, 1}})) << "the neutral one and the base's go";
    CSystemParametrization forDerived(set);
    forDerived.FilterForClass(DerivedId);
    EXPECT_EQ(SwitchesOf(forDerived), (Switches{{X, 1}, {Z, 1}}));
    CSystemParametrization record(set);
    // Only this flag differs from the first copy, and it saves Y. Z goes all the same, because the
    // class filter applies to records too.
    record.KeepNeutral = 1;
    record.FilterForClass(MaterialId);
    EXPECT_EQ(SwitchesOf(record), (Switches{{X, 1}, {Y, 0}})) << "a record keeps its neutral entries";
    EXPECT_EQ(record.ActiveCount, 1u);

    // The exempt list is shared by the whole process, so it is cleared again at the end; an
    // ImageId left in it would change the results of later tests.
    SystemParametrization_AddNonParametrizedClass(ImageId);
    CSystemParametrization forImage(set);
    forImage.FilterForClass(ImageId);
    EXPECT_EQ(forImage.GetEntryCount(), 0u) << "a class without parametrization empties the set";
    // Empty and marked as a record: by the matching rules such a set tolerates any wanted entry
    // without a partner, which suits a class that does not depend on the set at all.
    EXPECT_EQ(forImage.KeepNeutral, 1u);
    EXPECT_EQ(forImage.ActiveCount, 0u);
    SystemParametrization_ClearNonParametrizedClasses();
}

TEST(SystemParametrizationMerging, TheExemptListNamesBaseClassesOnce)
{
    // Starts from an empty list so that the count below depends on this test alone.
    SystemParametrization_ClearNonParametrizedClasses();
    SystemParametrization_AddNonParametrizedClass(BaseId);
    SystemParametrization_AddNonParametrizedClass(BaseId);
    // The id for no class is ignored on adding, as the second BaseId is, and three calls leave a
    // count of 1.
    SystemParametrization_AddNonParametrizedClass(MwClassId_None);
    EXPECT_EQ(SystemParametrization_GetNonParametrizedClassCount(), 1u);
    EXPECT_TRUE(SystemParametrization_IsNonParametrizedClass(BaseId));
    EXPECT_TRUE(SystemParametrization_IsNonParametrizedClass(DerivedId)) << "a subclass";
    EXPECT_FALSE(SystemParametrization_IsNonParametrizedClass(MaterialId));
    EXPECT_FALSE(SystemParametrization_IsNonParametrizedClass(MwClassId_None));
    SystemParametrization_ClearNonParametrizedClasses();
}

// The stack.

TEST_F(SystemParametrizationStackTest, PushesCombineWithTheTopAndPopsRestoreIt)
{
    // An empty stack has the base set as its current set, so the result is never null on this
    // thread; the address shows it is the set itself and not a copy.
    EXPECT_EQ(&Current(), &SystemParametrization_GetBaseSet());
    const CSystemParametrization outer = MakeSet({{X, 1}, {Y, 1}});
    CSystemParametrization_PushCurrent(&outer, true);
    EXPECT_EQ(SwitchesOf(Current()), (Switches{{X, 1}, {Y, 1}}));

    struct Case
    {
        const char* what;
        Switches pushed;
        // Decides who wins when both sets hold the same switch: true lets the pushed one override
        // the top, false only lets it add what the top lacks.
        bool merge;
        Switches top;
    };
    // Each row starts from {X, 1}, {Y, 1}. Pushing {X, 0} with merge first replaces X and then
    // drops it as neutral, leaving only {Y, 1}. Pushing {X, 2}, {Z, 1} without merge keeps X at 1
    // and adds Z.
    const Case cases[] = {
        {"with merge the pushed value wins", {{X, 2}}, true, {{X, 2}, {Y, 1}}},
        {"with merge a neutral entry switches off", {{X, 0}}, true, {{Y, 1}}},
        {"without merge the outer value wins", {{X, 2}, {Z, 1}}, false, {{X, 1}, {Y, 1}, {Z, 1}}},
        {"a null set is the default set", {}, false, {{X, 1}, {Y, 1}}},
    };
    for (const Case& c : cases)
    {
        // Built with KeepNeutral 1 so that the check below shows the combined set losing the flag
        // to the outer set's 0.
        const CSystemParametrization pushed = MakeSet(c.pushed, 1);
        // An empty row passes null, not an empty set, to cover that way of calling.
        CSystemParametrization_PushCurrent(c.pushed.empty() ? nullptr : &pushed, c.merge);
        EXPECT_EQ(CSystemParametrization_GetStackDepth(), 2u) << c.what;
        EXPECT_EQ(SwitchesOf(Current()), c.top) << c.what;
        EXPECT_EQ(Current().KeepNeutral, 0u) << c.what;
        EXPECT_EQ(Current().ActiveCount, u32(c.top.size())) << c.what;
        CSystemParametrization_PopCurrent();
        // A pop must bring back the former top unchanged, which shows that combining made a new
        // set and did not write into the one below.
        EXPECT_EQ(SwitchesOf(Current()), (Switches{{X, 1}, {Y, 1}})) << c.what;
    }

    // Unlike pushing null above, this does not combine with the top: the outer switches are hidden
    // until the pop.
    CSystemParametrization_PushDefault();
    EXPECT_EQ(Current().GetEntryCount(), 0u) << "the base set pushed";
    CSystemParametrization_PopCurrent();
    CSystemParametrization_PopCurrent();
    // The depth goes from 2 to 0 with the first two pops; this third one finds the stack empty.
    CSystemParametrization_PopCurrent();
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 0u) << "a pop of the empty stack does nothing";
    EXPECT_EQ(&Current(), &SystemParametrization_GetBaseSet());
}

TEST_F(SystemParametrizationStackTest, PushForClassOnlyFiltersAnExistingTop)
{
    static const u32 baseOnly[] = {BaseId, MwClassId_None};
    // With an empty stack the current set is the base set, and no filtered copy is pushed. The
    // matching PopForClass must then leave the stack alone as well, so callers can pair the two
    // without asking.
    CSystemParametrization_PushForClass(MaterialId);
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 0u) << "nothing to filter";
    CSystemParametrization_PopForClass();

    CSystemParametrization outer = MakeSet({{X, 1}});
    CSystemParamSwitch forBase(Z, 1);
    forBase.ClassIds = baseOnly;
    outer.AddEntry(&forBase);
    CSystemParametrization_PushCurrent(&outer, true);
    // Pushes a copy filtered for the class: Z is listed for BaseId and goes, X has no list and
    // stays. The outer set keeps both, as the check after the pop shows.
    CSystemParametrization_PushForClass(MaterialId);
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 2u);
    EXPECT_EQ(SwitchesOf(Current()), (Switches{{X, 1}}));
    CSystemParametrization_PopForClass();
    EXPECT_EQ(SwitchesOf(Current()), (Switches{{X, 1}, {Z, 1}}));
    CSystemParametrization_PopCurrent();
}

// The stack belongs to the main thread. Pushes and pops from a worker have no effect on it, and a
// worker sees the base set even while the main thread has another set pushed.
TEST_F(SystemParametrizationStackTest, WorkerThreadsAlwaysLoadUnderTheBaseSet)
{
    const CSystemParametrization outer = MakeSet({{X, 1}});
    CSystemParametrization_PushCurrent(&outer, true);
    const CSystemParametrization* seen = nullptr;
    u32 depthAfterPush = 0;
    std::thread worker([&] {
        seen = CSystemParametrization_GetCurrent();
        CSystemParametrization_PushCurrent(&outer, true);
        CSystemParametrization_PushDefault();
        // Two pushes on the worker would make 3 if they counted; the 1 is the set pushed by the
        // main thread.
        depthAfterPush = CSystemParametrization_GetStackDepth();
        // Would empty the main thread's stack if it took effect; the depth of 1 after the join
        // shows that it did not.
        CSystemParametrization_PopCurrent();
    });
    // The main thread leaves the stack and the captured locals alone until the join, so the reads
    // after it need no lock.
    worker.join();
    EXPECT_EQ(seen, &SystemParametrization_GetBaseSet());
    EXPECT_EQ(depthAfterPush, 1u);
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 1u);
    CSystemParametrization_PopCurrent();
}

// Redirects.

TEST_F(SystemParametrizationFids, AFileRedirectHandsBackItsReplacement)
{
    CSystemFid* a = UserFid("a.txt", "a");
    CSystemFid* b = UserFid("b.txt", "b");
    CSystemFid* other = UserFid("other.txt", "o");
    CSystemParametrization set;
    CSystemParamFileRedirect redirect(a, b);
    set.AddEntry(&redirect);

    CSystemFid* out = nullptr;
    CSystemParametrization applied;
    // The fid to use always comes back in out. The third argument collects the entries that played
    // a part and may be null when no record is wanted.
    set.ResolveFileRedirect(a, &out, &applied, 0);
    EXPECT_EQ(out, b);
    ASSERT_EQ(applied.GetEntryCount(), 1u);
    // Pointer equality again means sharing: the stored entry already has a count, so the record
    // holds it and does not clone it.
    EXPECT_EQ(applied.Entries[0], set.Entries[0]) << "the entry used is recorded itself";

    set.ResolveFileRedirect(other, &out, nullptr, 0);
    // out still held b from the call before, so this also shows that it is written when no entry
    // applies.
    EXPECT_EQ(out, other) << "nothing redirects it";

    // A variant is an alias of a, so its own address is not the target of any redirect. It still
    // has to lead to b, or a second load of the same file would slip past the redirect.
    CSystemFid* variant = SystemParametrization_CreateVariant(a, SystemParametrization_GetBaseSet());
    ASSERT_NE(variant, nullptr);
    set.ResolveFileRedirect(variant, &out, nullptr, 0);
    EXPECT_EQ(out, b) << "an alias is redirected as its target";
}

TEST_F(SystemParametrizationFids, AFolderRedirectKeepsThePathBelowTheFolder)
{
    CSystemFid* source = UserFid("Skins\\Car\\wheel.dds", "old");
    // The file at the replacement place must exist on disk for the redirect to take hold, which
    // the gone.dds case below shows from the other side.
    CSystemFid* replacement = UserFid("Alt\\Car\\wheel.dds", "new");
    CSystemFid* unrelated = UserFid("Other\\wheel.dds", "x");
    CSystemParametrization set;
    // The part of the path below the source folder is carried over: "Skins\Car\wheel.dds" leaves
    // "Car\wheel.dds", which is looked up below "Alt\".
    CSystemParamFolderRedirect redirect(UserFolder("Skins\\"), UserFolder("Alt\\"));
    set.AddEntry(&redirect);

    CSystemFid* out = nullptr;
    set.ResolveFileRedirect(source, &out, nullptr, 0);
    EXPECT_EQ(out, replacement);
    set.ResolveFileRedirect(unrelated, &out, nullptr, 0);
    EXPECT_EQ(out, unrelated);
    CSystemFid* missing = UserFid("Skins\\Car\\gone.dds", "x");
    set.ResolveFileRedirect(missing, &out, nullptr, 0);
    EXPECT_EQ(out, missing) << "no file at the replacement place: the file itself";

    CSystemFids* folderOut = nullptr;
    // Folders below the source move in the same way, "Skins\Car\" to "Alt\Car\", and one outside
    // it comes back as itself.
    set.ResolveFolderRedirect(UserFolder("Skins\\Car\\"), &folderOut, nullptr, 0);
    EXPECT_EQ(folderOut, UserFolder("Alt\\Car\\"));
    set.ResolveFolderRedirect(UserFolder("Other\\"), &folderOut, nullptr, 0);
    EXPECT_EQ(folderOut, UserFolder("Other\\"));

    CSystemParametrization forMaterials;
    CSystemParamFolderRedirect onlyMaterials(UserFolder("Skins\\"), UserFolder("Alt\\"));
    // Limits the redirect to one class of file. The folder still fits, so only the class can stop
    // it.
    onlyMaterials.ClassId = MaterialId;
    forMaterials.AddEntry(&onlyMaterials);
    // The class is set by hand because the file holds plain text, not an object the engine could
    // take a class from.
    source->ClassIdCache = BaseId;
    forMaterials.ResolveFileRedirect(source, &out, nullptr, 0);
    EXPECT_EQ(out, source) << "a file of another class is not redirected";
}

TEST_F(SystemParametrizationFids, RedirectsByNameGoThroughThePackManagerAndEnd)
{
    // Replacements given by name are resolved through the pack manager; without one the test has
    // nothing to run on and is skipped, not failed.
    if (!SystemEngine_GetPackManager())
        GTEST_SKIP() << "no pack manager in this build";
    CSystemFid* a = UserFid("a.txt", "a");
    CSystemFid* b = UserFid("b.txt", "b");
    CSystemFid* c = UserFid("c.txt", "c");
    CSystemParametrization set;
    CSystemParamFileRedirect aToB(a, nullptr);
    // Twelve characters: seven for ":user:\" and five for "b.txt". The null replacement leaves the
    // name as the only way to the file.
    aToB.SetName(":user:\\b.txt", 12);
    // Joined to the first by a fid, so the chain mixes both forms of replacement.
    CSystemParamFileRedirect bToC(b, c);
    set.AddEntry(&aToB);
    set.AddEntry(&bToC);
    CSystemFid* out = nullptr;
    set.ResolveFileRedirect(a, &out, nullptr, 0);
    EXPECT_EQ(out, c) << "a to b by name, then b to c";

    CSystemParametrization cycle;
    CSystemParamFileRedirect bToA(b, nullptr);
    bToA.SetName(":user:\\a.txt", 12);
    // The same local can go into a second set because each set stored its own clone of it.
    cycle.AddEntry(&aToB);
    cycle.AddEntry(&bToA);
    cycle.ResolveFileRedirect(a, &out, nullptr, 0);
    // Which of the two files comes out is left open on purpose of the check: only that the walk
    // stops, and stops on a file of the cycle, is fixed.
    EXPECT_TRUE(out == a || out == b) << "a cycle of redirects ends";

    CSystemParametrization byFolder;
    CSystemFid* source = UserFid("Skins\\wheel.dds", "old");
    CSystemFid* replacement = UserFid("Alt\\wheel.dds", "new");
    CSystemParamFolderRedirect folderByName(UserFolder("Skins\\"), nullptr);
    folderByName.SetName(":user:\\Alt\\", 11);
    byFolder.AddEntry(&folderByName);
    byFolder.ResolveFileRedirect(source, &out, nullptr, 0);
    EXPECT_EQ(out, replacement);
}

TEST_F(SystemParametrizationFids, ARecordOfAppliedEntriesNotesWhatWasLookedAt)
{
    struct Case
    {
        const char* path;
        u32 records; // the file, its folder, the folder above unless it is the drive
    };
    // The counts for the three depths: "Deep\Er\a.txt" records the file, Er and Deep, which is 3.
    // "Deep\a.txt" records the file and Deep, as the folder above is the drive. "a.txt" records
    // the file and the drive folder it lies in.
    const Case cases[] = {{"Deep\\Er\\a.txt", 3}, {"Deep\\a.txt", 2}, {"a.txt", 2}};
    const CSystemParametrization none;
    for (const Case& c : cases)
    {
        CSystemFid* fid = UserFid(c.path, "x");
        // The 1 makes it a record, so it takes neutral entries for things that were looked at and
        // not redirected.
        CSystemParametrization applied(1);
        CSystemFid* out = nullptr;
        none.ResolveFileRedirect(fid, &out, &applied, 0);
        EXPECT_EQ(out, fid) << c.path;
        EXPECT_EQ(applied.GetEntryCount(), c.records) << c.path;
        EXPECT_EQ(applied.ActiveCount, 0u) << c.path;
        EXPECT_EQ(applied.GetKindCount(SystemParamKind_FileRedirect), 1u) << c.path;
        // The records share no key with the empty set and are neutral, so they must not count as
        // extra active entries.
        EXPECT_TRUE(applied.Matches(MakeSet({}, 1), MwClassId_None, false)) << "records are neutral";
    }

    CSystemParametrization full(1);
    // Fills the record to one below the limit. The ids are all different, since an equal one would
    // replace an entry and leave the count short.
    for (u32 i = 0; i < SystemParam_MaxRecordedEntries - 1; i++)
    {
        CSystemParamSwitch record(0x9000 + i, 0);
        full.AddEntry(&record);
    }
    CSystemFid* out = nullptr;
    // A file at this depth would bring three records, but there is room for one.
    none.ResolveFileRedirect(UserFid("Deep\\Er\\b.txt", "x"), &out, &full, 0);
    EXPECT_EQ(full.GetEntryCount(), SystemParam_MaxRecordedEntries) << "one more record, then the limit";
    // With the flag gone the matching turns strict: an absent entry no longer means "not
    // consulted", which could not be claimed once records are left out.
    EXPECT_EQ(full.KeepNeutral, 0u) << "a full record stops keeping neutral entries";
}

// Variants and the recorder.

TEST_F(SystemParametrizationFids, EachSetGetsItsOwnVariantFid)
{
    CSystemFid* fid = UserFid("Rock.Material.hvk", "x");
    fid->ClassIdCache = MaterialId;
    // The counter runs on for the whole process, so the expected name is built from its value here
    // and not from a fixed number.
    const u32 counter = SystemParametrization_GetVariantCounter();
    bool record = false;

    const CSystemParametrization wet = MakeSet({{X, 1}});
    CSystemParametrization_PushCurrent(&wet, true);
    // The fid has no set of its own yet, so it can take the first load even though the current set
    // is {X, 1}. The flag comes back true to say that the load should note what it consults.
    EXPECT_EQ(SystemParametrization_GetFidForLoad(fid, MaterialId, &record), fid)
        << "a fid of the default set takes the first load";
    EXPECT_TRUE(record);
    CSystemParametrization loadedWet = MakeSet({{X, 1}}, 1);
    // Plays the end of a load by hand: from here on the fid stands for {X, 1} only.
    SystemParametrization_SetFidSet(fid, &loadedWet);
    CSystemParametrization_PopCurrent();

    const CSystemParametrization dry = MakeSet({{X, 2}});
    CSystemParametrization_PushCurrent(&dry, true);
    // {X, 2} does not match the {X, 1} on the fid, so a new fid is made beside it, with the
    // counter after a "?" in its name.
    CSystemFid* variant = SystemParametrization_GetFidForLoad(fid, MaterialId, &record);
    ASSERT_NE(variant, fid);
    EXPECT_EQ(FileName(variant), "Rock.Material.hvk?" + std::to_string(counter));
    EXPECT_EQ(SystemParametrization_GetVariantCounter(), counter + 1);
    EXPECT_EQ(variant->Parent, fid->Parent);
    EXPECT_EQ(variant->AliasTarget, fid);
    EXPECT_EQ(variant->Loader, &LoaderAlias);
    EXPECT_EQ(variant->ClassIdCache, MaterialId);
    ASSERT_NE(variant->ParamSet, nullptr);
    EXPECT_EQ(SwitchesOf(*variant->ParamSet), (Switches{{X, 2}}));
    // The variant already carries {X, 2}, so the search finds it and the counter is not used
    // again.
    EXPECT_EQ(SystemParametrization_GetFidForLoad(fid, MaterialId, &record), variant) << "found again";
    CSystemParametrization_PopCurrent();

    CSystemParametrization_PushCurrent(&wet, true);
    // Given the variant under the first set, the search goes back to its target, whose {X, 1}
    // matches, so callers may pass either fid.
    EXPECT_EQ(SystemParametrization_GetFidForLoad(variant, MaterialId, &record), fid) << "through an alias";
    SystemParametrization_AddNonParametrizedClass(ImageId);
    // For an exempt class the fid comes back just as it was passed, even an alias, and nothing is
    // to be recorded.
    EXPECT_EQ(SystemParametrization_GetFidForLoad(variant, ImageId, &record), variant) << "exempt: the plain fid";
    EXPECT_FALSE(record);
    SystemParametrization_ClearNonParametrizedClasses();
    CSystemParametrization_PopCurrent();
}

// Follows a record from the nod to its fid: ApplyToNod collects what the nod consulted and the
// files it lists, and Finish merges their sets into the one stored on the fid. The four files
// differ in how they contribute, which the expected switches tell apart.
TEST_F(SystemParametrizationFids, TheRecorderKeepsWhatTheLoadUsed)
{
    CSystemFid* fid = UserFid("Rock.Material.hvk", "x");
    CSystemFid* keptForLater = UserFid("Detail.Material.hvk", "x");
    CSystemFid* recorded = UserFid("Base.Material.hvk", "x");
    CSystemFid* usedAsIs = UserFid("Noise.dds", "x");
    keptForLater->ClassIdCache = MaterialId;
    recorded->ClassIdCache = MaterialId;
    usedAsIs->ClassIdCache = BaseId;
    const CSystemParametrization detailSet = MakeSet({{Y, 1}});
    // An ordinary set on this fid and a record on the next; both must end up in the result.
    SystemParametrization_SetFidSet(keptForLater, &detailSet);
    const CSystemParametrization baseRecord = MakeSet({{Z, 3}}, 1);
    SystemParametrization_SetFidSet(recorded, &baseRecord);

    constexpr u32 M = CTestParamMaterial::SwitchId;
    const CSystemParametrization wet = MakeSet({{M, 1}, {0x7777, 1}});
    CSystemParametrization_PushCurrent(&wet, true);
    CTestParamMaterial* nod = new CTestParamMaterial();
    // Keeps the nod alive by the test's own count; it is given back at the end, after the nod has
    // been unlinked from its fid.
    nod->AddRef();
    fid->LinkNod(nod);
    // The true marks a file used as it is, for which Finish takes in the whole current set. That
    // is where 0x7777 in the result comes from, since the nod does not ask for it.
    nod->Dependencies = {{keptForLater, false}, {recorded, false}, {usedAsIs, true}};

    CSystemParamRecorder recorder;
    recorder.ApplyToNod(nod, Current());
    EXPECT_EQ(nod->SeenValue, 1u) << "the switch came from the current set";
    EXPECT_EQ(recorder.PendingFids.Count, 1u);
    EXPECT_EQ(recorder.UsedFids.Count, 3u);
    recorder.Finish(fid, MaterialId, Current());
    ASSERT_NE(fid->ParamSet, nullptr);
    // In order of id: Y from the first file, Z from the second, the nod's own switch 0x5001, and
    // 0x7777 from the current set.
    EXPECT_EQ(SwitchesOf(*fid->ParamSet), (Switches{{Y, 1}, {Z, 3}, {M, 1}, {0x7777, 1}}))
        << "what it consulted, what its files used, and for the files used as they are the current set";
    EXPECT_EQ(fid->ParamSet->KeepNeutral, 0u) << "merged with an ordinary set";

    CSystemParamRecorder ownListed;
    // The list now names the fid being finished. Emptying the list also drops usedAsIs, so the
    // current set is not merged in, 0x7777 is gone, and the result stays a record.
    nod->Dependencies = {{usedAsIs, true}, {fid, true}};
    ownListed.ApplyToNod(nod, Current());
    EXPECT_EQ(ownListed.UsedFids.Count, 0u) << "a nod listing its own file empties the list";
    ownListed.Finish(fid, MaterialId, Current());
    EXPECT_EQ(SwitchesOf(*fid->ParamSet), (Switches{{M, 1}})) << "only the switch consulted";
    EXPECT_EQ(fid->ParamSet->KeepNeutral, 1u);

    fid->UnlinkNod(nod);
    nod->Release();
    CSystemParametrization_PopCurrent();
    // A null set takes the stored set off the fid, so that its pointer is null again.
    SystemParametrization_SetFidSet(fid, nullptr);
    EXPECT_EQ(fid->ParamSet, nullptr) << "the default set";
}

// A load under a redirect.

TEST_F(SystemParametrizationFids, ALoadWithAReplacementReadsTheOtherFile)
{
    if (!SystemEngine_GetPackManager())
        GTEST_SKIP() << "no pack manager in this build";
    CSystemFid* rock = Engine->CreateFidByPath(nullptr, W(":user:\\Rock.Material.hvk").GetView());
    CSystemFid* stone = Engine->CreateFidByPath(nullptr, W(":user:\\Stone.Material.hvk").GetView());
    // The two files get different classes, so the class id of the loaded nod tells which file was
    // read.
    CTestParamBase* rockNod = new CTestParamBase();
    CTestParamDerived* stoneNod = new CTestParamDerived();
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(rock, rockNod, 8, false));
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(stone, stoneNod, 8, false));
    // Detaching leaves the fids without nods, so the loads below have to read the files and cannot
    // hand back these two objects.
    Engine->DetachNodFromFid(rockNod, rock);
    Engine->DetachNodFromFid(stoneNod, stone);
    rockNod->Delete(1);
    stoneNod->Delete(1);

    CMwNod* loaded = nullptr;
    // The redirect from rock to stone lasts for this one load; the depth checked below shows that
    // its set has been popped again.
    ASSERT_TRUE(SystemArchiveNod_LoadWithReplacement(&loaded, rock, rock, stone));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetClassId(), DerivedId) << "the content of the replacement";
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 0u);
    // The nod is taken off its fid and deleted, so the next load starts with neither file in
    // memory.
    Engine->DetachNodFromItsFid(loaded);
    loaded->Delete(1);

    CMwNod* plain = nullptr;
    ASSERT_TRUE(CSystemArchiveNod_LoadFromFidWithParams(&plain, rock, 0));
    EXPECT_EQ(plain->GetClassId(), BaseId) << "no redirect outside the pushed set";
    Engine->DetachNodFromItsFid(plain);
    plain->Delete(1);
}

// Loads under sets.

namespace
{

// Object files on disk under ":user:\" (also the game data folder, which
// folder paths are counted from), read back through the object-file reader.
class SystemParametrizationLoads : public SystemParametrizationFids
{
protected:
    void SetUp() override
    {
        SystemParametrizationFids::SetUp();
        // Follows the base class's SetUp, which is where User gets its value.
        Engine->SetGameDataFolder(User);
    }
    // Deletes what the tests loaded while the engine and the fids still exist. A nod may already
    // be gone, because deleting a holder can take its linked nod with it, so each pointer is
    // checked before use.
    void TearDown() override
    {
        for (CMwNod* nod : Loaded)
            if (CMwNod_IsValidNod(nod))
            {
                Engine->DetachNodFromItsFid(nod);
                nod->Delete(1);
            }
        Loaded.clear();
        SystemParametrizationFids::TearDown();
    }
    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, W(path).GetView()); }
    // Saves nod into path, then lets it go: only the file remains.
    CSystemFid* SaveAndDrop(const std::string& path, CMwNod* nod)
    {
        CSystemFid* fid = Fid(path);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns a fid.
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, 8, false)) << path;
        // After this the fid no longer leads to the nod, so a later load must read the file.
        Engine->DetachNodFromItsFid(nod);
        nod->Delete(1);
        return fid;
    }
    // Saves a holder linking to link (the nod of its own file) and naming folder.
    CSystemFid* SaveHolder(const std::string& path, CMwNod* link, CSystemFids* folder)
    {
        CTestParamHolder* holder = new CTestParamHolder();
        // Takes a count on the nod, which the holder gives back when it is dropped. If that was
        // the last one, link is gone when this returns, so callers must not use the pointer again.
        MwNod_SetRef(holder->Link, link);
        holder->Folder = folder;
        return SaveAndDrop(path, holder);
    }
    CMwNod* LoadNod(CSystemFid* fid)
    {
        CSystemArchiveNod archive;
        archive.Fid = fid;
        CMwNod* nod = nullptr;
        // A nod already in memory for the current set is handed back without reading. A failed
        // load and a load that gives no nod both end as null.
        if (!archive.LoadFromFidIfNeeded(&nod) || !nod)
            return nullptr;
        // The same nod can come back from several calls; listing it once keeps TearDown from
        // treating it twice.
        if (std::find(Loaded.begin(), Loaded.end(), nod) == Loaded.end())
            Loaded.push_back(nod);
        return nod;
    }
    CTestParamHolder* LoadHolder(CSystemFid* fid)
    {
        CMwNod* nod = LoadNod(fid);
        // The class is compared before the cast, so a file of another class gives null and not a
        // wrong pointer.
        return nod && nod->GetClassId() == HolderId ? static_cast<CTestParamHolder*>(nod) : nullptr;
    }

    // Plain pointers without a count. A test that has nods deleted by other means clears the list.
    std::vector<CMwNod*> Loaded;
};

} // namespace

// The whole way at once: the first load under {M, 1} takes the fid itself, a load under {M, 2}
// goes to a variant, and going back to either set finds the nod already there.
TEST_F(SystemParametrizationLoads, OneFileUnderTwoSetsGivesTwoNodsOnVariantFids)
{
    constexpr u32 M = CTestParamMaterial::SwitchId;
    CSystemFid* rock = SaveAndDrop(":user:\\Rock.Material.hvk", new CTestParamMaterial());
    const u32 counter = SystemParametrization_GetVariantCounter();

    const CSystemParametrization wet = MakeSet({{M, 1}});
    CSystemParametrization_PushCurrent(&wet, true);
    CMwNod* wetNod = LoadNod(rock);
    ASSERT_NE(wetNod, nullptr);
    EXPECT_EQ(static_cast<CTestParamMaterial*>(wetNod)->SeenValue, 1u);
    EXPECT_EQ(wetNod->Fid, rock) << "the first load takes the fid itself";
    ASSERT_NE(rock->ParamSet, nullptr);
    EXPECT_EQ(SwitchesOf(*rock->ParamSet), (Switches{{M, 1}})) << "what the nod consulted";
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 1u) << "the load pops what it pushed";
    CSystemParametrization_PopCurrent();

    const CSystemParametrization dry = MakeSet({{M, 2}});
    CSystemParametrization_PushCurrent(&dry, true);
    // The fid asked for is the same one; only the current set differs.
    CMwNod* dryNod = LoadNod(rock);
    ASSERT_NE(dryNod, nullptr);
    EXPECT_NE(dryNod, wetNod);
    EXPECT_EQ(static_cast<CTestParamMaterial*>(dryNod)->SeenValue, 2u);
    ASSERT_NE(dryNod->Fid, rock);
    EXPECT_EQ(FileName(dryNod->Fid), "Rock.Material.hvk?" + std::to_string(counter));
    EXPECT_EQ(dryNod->Fid->AliasTarget, rock);
    // The variant shares its file with rock, so saving it would overwrite the common file with the
    // state of one set.
    EXPECT_FALSE(SystemArchiveNod_SaveNod(dryNod, 8, false)) << "a variant's nod is never saved over the file";
    EXPECT_EQ(LoadNod(rock), dryNod) << "found again, nothing read";
    CSystemParametrization_PopCurrent();

    CSystemParametrization_PushCurrent(&wet, true);
    EXPECT_EQ(LoadNod(rock), wetNod);
    CSystemParametrization_PopCurrent();
}

TEST_F(SystemParametrizationLoads, RedirectsOfTheCurrentSetChangeWhatALoadReads)
{
    CSystemFid* rock = SaveAndDrop(":user:\\Rock.Material.hvk", new CTestParamBase());
    CSystemFid* stone = SaveAndDrop(":user:\\Stone.Material.hvk", new CTestParamDerived());
    CSystemFids* skins = UserFolder("Skins\\");
    CSystemFids* alt = UserFolder("Alt\\");
    // The nod must be loaded and sit on its own fid, so that the holder saves a reference to
    // another file and not the nod itself.
    CMwNod* rockNod = LoadNod(rock);
    ASSERT_NE(rockNod, nullptr);
    CSystemFid* holderFid = SaveHolder(":user:\\Holder.hvk", rockNod, skins);
    Loaded.clear(); // the holder took the rock nod with it
    // Rock must not be in memory, or the check further down that it was not read would say
    // nothing.
    ASSERT_EQ(rock->Nod, nullptr);

    CSystemParametrization set;
    CSystemParamFileRedirect file(rock, stone);
    CSystemParamFolderRedirect folder(skins, alt);
    set.AddEntry(&file);
    set.AddEntry(&folder);
    CSystemParametrization_PushCurrent(&set, true);
    // While the holder is read, its reference to rock and its folder path are both resolved under
    // the pushed set, so stone and Alt come out.
    CTestParamHolder* redirected = LoadHolder(holderFid);
    ASSERT_NE(redirected, nullptr);
    ASSERT_NE(redirected->Link, nullptr);
    EXPECT_EQ(redirected->Link->GetClassId(), DerivedId) << "the external reference loads the redirected file";
    EXPECT_EQ(redirected->Link->Fid, stone);
    EXPECT_EQ(redirected->Folder, alt) << "the folder reference follows the folder redirect";
    EXPECT_EQ(rock->Nod, nullptr) << "the file redirected away is not read";
    EXPECT_EQ(CSystemParametrization_GetStackDepth(), 1u);
    CSystemParametrization_PopCurrent();

    // The first holder is still in memory, but its record holds active redirects that the base set
    // lacks, and extra active entries do not match. The holder is read again and leads to rock and
    // Skins.
    CTestParamHolder* plain = LoadHolder(holderFid);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, redirected) << "without the set the load is another one";
    ASSERT_NE(plain->Link, nullptr);
    EXPECT_EQ(plain->Link->GetClassId(), BaseId);
    EXPECT_EQ(plain->Folder, skins);
}

TEST_F(SystemParametrizationLoads, TheLoadingFidRecordsWhatTheLoadConsulted)
{
    constexpr u32 M = CTestParamMaterial::SwitchId;
    CSystemFid* rock = SaveAndDrop(":user:\\Rock.Material.hvk", new CTestParamMaterial());
    // Same class as rock, so the linked nod reads its switch whichever file it came from, and the
    // record can be checked for both.
    CSystemFid* stone = SaveAndDrop(":user:\\Stone.Material.hvk", new CTestParamMaterial());
    CSystemFids* skins = UserFolder("Skins\\");
    CMwNod* rockNod = LoadNod(rock);
    ASSERT_NE(rockNod, nullptr);
    CSystemFid* holderFid = SaveHolder(":user:\\Holder.hvk", rockNod, skins);
    Loaded.clear();

    // The second switch and the Elsewhere redirect below are decoys that nothing in this load asks
    // for.
    CSystemParametrization set = MakeSet({{M, 3}, {0x7777, 1}});
    CSystemParamFileRedirect file(rock, stone);
    CSystemParamFolderRedirect unrelated(UserFolder("Elsewhere\\"), UserFolder("Alt\\"));
    set.AddEntry(&file);
    set.AddEntry(&unrelated);
    CSystemParametrization_PushCurrent(&set, true);
    CTestParamHolder* holder = LoadHolder(holderFid);
    ASSERT_NE(holder, nullptr);
    CSystemParametrization_PopCurrent();

    // Taken from the holder's own fid, not from holderFid, since a load may end up on a variant.
    const CSystemParametrization* record = holder->Fid->ParamSet;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->KeepNeutral, 1u) << "a record of what was looked at";
    // Only the target is the key, so a null replacement is enough to ask with; FindEntry fills in
    // the one recorded.
    CSystemParamFileRedirect usedProbe(rock, nullptr);
    ASSERT_TRUE(record->FindEntry(usedProbe)) << "the redirect the external went through";
    EXPECT_EQ(usedProbe.GetReplacement(), stone);
    CSystemParamFolderRedirect lookedAt(skins, nullptr);
    ASSERT_TRUE(record->FindEntry(lookedAt)) << "the folder reference, left as it was";
    // Found but neutral: the folder was looked at and nothing redirected it. Were it left out, a
    // later set that redirects Skins would seem not to matter to this load.
    EXPECT_TRUE(lookedAt.IsNeutral());
    // The holder consults no switch itself. {M, 3} reaches its record through the material it
    // links to, so a change of that switch also concerns the holder.
    EXPECT_EQ(SwitchesOf(*record), (Switches{{M, 3}})) << "the switch the linked material read, not the others";
    CSystemParamFolderRedirect notMet(UserFolder("Elsewhere\\"), nullptr);
    EXPECT_FALSE(record->FindEntry(notMet)) << "no redirect the load did not meet";
}
