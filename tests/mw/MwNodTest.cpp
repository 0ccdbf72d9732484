// Nods: reference counting with its limit, dependants and the table behind them,
// the validity test, the destroy hook, and the counted arrays of nods.
#include "MwNod.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "MwId.h"
#include "MwNodBufferOwner.h"
#include "MwNodDependants.h"
#include "MwNodRef.h"
#include "StreamBuf.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts its destructions; as a watcher it records what it was told.
class CTestWatchedNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestWatchedNod, CMwNod)
public:
    // The counter is shared by nods and watchers of this class, so a test that holds watchers in a
    // unique_ptr checks it before they go out of scope.
    ~CTestWatchedNod() override { Destroyed++; }

    void OnDependencyReleased(CMwNod* nod) override
    {
        Released.push_back(nod);
        // The base handler makes the watcher leave the nod's list. Skipping it leaves the nod with
        // no reference but still watched, and so alive.
        if (!KeepWatching)
            CMwNod::OnDependencyReleased(nod);
    }
    void OnDependencyDestroyed(CMwNod* nod) override
    {
        Told.push_back(nod);
        // Its own slot is already empty when it hears of it.
        const CFastBuffer<CMwNod*>& list = MwNodDependants_Get()->GetList(nod->DependantsIndex);
        // IndexOf answers 0xFFFFFFFF when the item is not in the list. Each call overwrites the
        // flag, so it tells of the latest destruction only.
        OwnSlotWasEmpty = list.IndexOf(this) == 0xFFFFFFFFu;
    }

    static inline u32 Destroyed = 0;
    std::vector<CMwNod*> Released;
    std::vector<CMwNod*> Told;
    bool KeepWatching = false;
    bool OwnSlotWasEmpty = false;
};

} // namespace

// NewNod creates by this same number, so the two must change together; its static_cast relies on
// the identifier naming this class.
MW_DEFINE_CLASS(CTestWatchedNod, 0x2D030000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestWatchedNod);

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CTestWatchedNod::ClassInfo}));

// Copies the whole log so far. Tests note its size before the step they check and search from that
// offset, so a message logged earlier can't satisfy them.
std::string LogText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    return std::string(text.GetText(), text.GetLength());
}

// The nod comes back with a count of 0 and belongs to the caller, who must count it, delete it or
// put it in a holder. Release alone does not free it.
CTestWatchedNod* NewNod()
{
    return static_cast<CTestWatchedNod*>(CMwNod_CreateByClassId(0x2D030000));
}

// Fixture that checks each test for leaked nods. The test body's locals are gone before TearDown
// runs, so nods held by a local unique_ptr are no longer counted there.
class MwNodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts from a fresh dependants table.
        ASSERT_TRUE(MwNodDependants_CreateTable());
        CTestWatchedNod::Destroyed = 0;
        // The comparison is with this starting number and not with 0, so nods that live outside
        // the test don't disturb it.
        LiveBefore = CMwNod_GetLiveCount();
    }
    void TearDown() override { EXPECT_EQ(CMwNod_GetLiveCount(), LiveBefore) << "every nod of the test was freed"; }

    u32 LiveBefore = 0;
};

} // namespace

// Reference counting

TEST_F(MwNodTest, ReleaseDeletesAtZeroWithoutWatchers)
{
    CTestWatchedNod* nod = NewNod();
    EXPECT_EQ(nod->RefCount, 0u);
    nod->AddRef();
    nod->AddRef();
    EXPECT_EQ(nod->Release(), 1u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 0u);
    EXPECT_EQ(nod->Release(), 0u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u);
}

TEST_F(MwNodTest, ReferenceCountSaturatesInsteadOfWrappingAndNeverFreesAHeldNod)
{
    CTestWatchedNod* nod = NewNod();
    // Stops one short of the limit: the first AddRef below reaches 65535 and logs it, the second
    // must leave the count there and not wrap it to 0.
    for (u32 i = 0; i < 65534; i++)
        nod->AddRef();
    EXPECT_EQ(nod->RefCount, 65534u);
    const size_t logged = LogText().size();
    nod->AddRef();
    nod->AddRef();
    EXPECT_EQ(nod->RefCount, MwNod_RefCountLimit);
    EXPECT_NE(LogText().find("reached 65535 references", logged), std::string::npos);
    // Even 70000 releases leave a saturated nod alive.
    for (u32 i = 0; i < 70000; i++)
        EXPECT_EQ(nod->Release(), MwNod_RefCountLimit);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 0u);
    // No Release can lower a saturated count, so the test sets it by hand; otherwise the nod would
    // outlive the test and TearDown would report it.
    nod->RefCount = 1;
    nod->Release();
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u);
}

TEST_F(MwNodTest, ReleaseWithoutAReferenceIsLoggedAndChangesNothing)
{
    CTestWatchedNod* nod = NewNod();
    const size_t logged = LogText().size();
    // Release also answers 0 when it deletes the nod, so only the destruction counter and the log
    // tell this case apart.
    EXPECT_EQ(nod->Release(), 0u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 0u);
    EXPECT_NE(LogText().find("which holds no reference", logged), std::string::npos);
    // With no reference to give back, the nod has to be deleted directly.
    nod->Delete(1);
}

// Dependants

TEST_F(MwNodTest, LastReleaseTellsEveryWatcherAndTheLastToLeaveDeletes)
{
    CTestWatchedNod* nod = NewNod();
    std::unique_ptr<CTestWatchedNod> a(NewNod());
    std::unique_ptr<CTestWatchedNod> b(NewNod());
    // The free head is the index the next new list will get. It is read before the first watcher
    // is added, so that it can be compared with the nod's index and again after the list is
    // returned.
    const u32 head = MwNodDependants_Get()->GetFreeHead();
    ASSERT_TRUE(nod->AddDependant(a.get()));
    ASSERT_TRUE(nod->AddDependant(b.get()));
    EXPECT_EQ(nod->DependantsIndex, head);
    // The count must go from 1 to 0 for the watchers to be told, since a Release at 0 is refused.
    nod->AddRef();
    EXPECT_EQ(nod->Release(), 0u);
    EXPECT_EQ(a->Released, std::vector<CMwNod*>{nod});
    EXPECT_EQ(b->Released, std::vector<CMwNod*>{nod});
    // Only the nod is counted here; both watchers still belong to their unique_ptr.
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u);
    EXPECT_EQ(MwNodDependants_Get()->GetFreeHead(), head) << "the list went back to the table";
}

TEST_F(MwNodTest, AWatcherThatKeepsWatchingKeepsTheNodAlive)
{
    CTestWatchedNod* nod = NewNod();
    std::unique_ptr<CTestWatchedNod> watcher(NewNod());
    watcher->KeepWatching = true;
    nod->AddDependant(watcher.get());
    nod->AddRef();
    nod->Release();
    EXPECT_EQ(watcher->Released.size(), 1u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 0u);
    EXPECT_TRUE(CMwNod_IsValidNod(nod));
    // The nod already has no reference, so the departure of its last watcher deletes it. The
    // pointer must not be used after this line.
    nod->RemoveDependant(watcher.get());
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u);
}

TEST_F(MwNodTest, DestroyingAWatchedNodTellsEachWatcherOnce)
{
    CTestWatchedNod* nod = NewNod();
    std::unique_ptr<CTestWatchedNod> a(NewNod());
    std::unique_ptr<CTestWatchedNod> b(NewNod());
    nod->AddDependant(a.get());
    nod->AddDependant(b.get());
    nod->AddDependant(a.get()); // added twice, told twice
    nod->Delete(1);
    // The list holds a, b, a: adding does not look for duplicates, and each entry brings one call.
    EXPECT_EQ(a->Told.size(), 2u);
    EXPECT_EQ(b->Told.size(), 1u);
    EXPECT_TRUE(b->OwnSlotWasEmpty);
    // In a fresh table the first list has index 1, because 0 on a nod means no list. A head of 1
    // shows that the only list taken was given back.
    EXPECT_EQ(MwNodDependants_Get()->GetFreeHead(), 1u);
}

TEST_F(MwNodTest, RemovalsAndTheirAnswers)
{
    std::unique_ptr<CTestWatchedNod> nod(NewNod());
    std::unique_ptr<CTestWatchedNod> a(NewNod());
    std::unique_ptr<CTestWatchedNod> b(NewNod());
    EXPECT_EQ(nod->RemoveDependantIfPresent(a.get()), 0) << "no list";
    nod->AddDependant(a.get());
    // The answers differ: 0 when the nod has no list at all, -1 when it has one without this
    // watcher, and 0 or more once the watcher was removed.
    EXPECT_EQ(nod->RemoveDependantIfPresent(b.get()), -1);
    nod->AddDependant(b.get());
    EXPECT_GE(nod->RemoveDependantIfPresent(a.get()), 0);
    // The nod has no reference, so a plain RemoveDependant of its last watcher would delete it
    // while the unique_ptr still owns it.
    nod->RemoveDependantNoDelete(b.get());
    EXPECT_EQ(nod->DependantsIndex, 0u);
    // The list is already gone, so this second removal must change nothing.
    nod->RemoveDependantNoDelete(b.get());
    EXPECT_EQ(CTestWatchedNod::Destroyed, 0u);
}

TEST_F(MwNodTest, TableGrowsPastItsFirst7999ListsAndReusesTheLastFreedFirst)
{
    // Declared first and so destroyed last, after all the nods it watches.
    std::unique_ptr<CTestWatchedNod> watcher(NewNod());
    std::vector<std::unique_ptr<CTestWatchedNod>> nods;
    for (u32 i = 0; i < 8000; i++)
    {
        nods.emplace_back(NewNod());
        ASSERT_TRUE(nods.back()->AddDependant(watcher.get()));
    }
    CMwNodDependantTable* table = MwNodDependants_Get();
    // Entry 0 is not handed out, so nods[i] gets index i + 1. The last of the 8000 nods needs
    // index 8000, which makes the table grow to 12000 entries.
    EXPECT_EQ(table->GetLength(), 12000u);
    EXPECT_EQ(nods[0]->DependantsIndex, 1u);
    EXPECT_EQ(nods[7999]->DependantsIndex, 8000u);
    // Lists taken before the growth still work.
    std::unique_ptr<CTestWatchedNod> second(NewNod());
    nods[5]->AddDependant(second.get());
    EXPECT_EQ(table->GetList(nods[5]->DependantsIndex).Count, 2u);

    nods[10]->RemoveDependantNoDelete(watcher.get());
    // Index 11 went back first and 21 second. The free list is last in, first out, so the next two
    // lists get 21 and then 11.
    nods[20]->RemoveDependantNoDelete(watcher.get());
    std::unique_ptr<CTestWatchedNod> again(NewNod());
    again->AddDependant(watcher.get());
    EXPECT_EQ(again->DependantsIndex, 21u);
    std::unique_ptr<CTestWatchedNod> andAgain(NewNod());
    andAgain->AddDependant(watcher.get());
    EXPECT_EQ(andAgain->DependantsIndex, 11u);
    again->RemoveDependantNoDelete(watcher.get());
    andAgain->RemoveDependantNoDelete(watcher.get());
    // Cleared by hand while second still lives: it was declared after nods, so at the end of the
    // scope it would go first, with nods[5] still listing it.
    nods.clear(); // destroyed with their lists: the watcher is told
    // 8000 nods less nods[10] and nods[20], which the watcher had already left.
    EXPECT_EQ(watcher->Told.size(), 7998u);
    EXPECT_EQ(second->Told.size(), 1u);
}

TEST_F(MwNodTest, FullTableRefusesAWatcherInsteadOfOverflowingTheIndex)
{
    CMwNodDependantTable* table = MwNodDependants_Get();
    // Takes the lists straight from the table, without nods. Counting from 1 to
    // MwNodDependants_MaxLength - 1 uses up every entry but the reserved 0. They are not returned,
    // as the next test gets a fresh table.
    for (u32 i = 1; i < MwNodDependants_MaxLength; i++)
        ASSERT_EQ(table->Take(), i);
    EXPECT_EQ(table->GetLength(), MwNodDependants_MaxLength);
    std::unique_ptr<CTestWatchedNod> nod(NewNod());
    std::unique_ptr<CTestWatchedNod> watcher(NewNod());
    const size_t logged = LogText().size();
    EXPECT_FALSE(nod->AddDependant(watcher.get()));
    // A refused nod keeps index 0, the same as one that was never watched.
    EXPECT_EQ(nod->DependantsIndex, 0u);
    EXPECT_NE(LogText().find("dependants table is full", logged), std::string::npos);
    // One entry given back serves again.
    table->GiveBack(300);
    EXPECT_TRUE(nod->AddDependant(watcher.get()));
    EXPECT_EQ(nod->DependantsIndex, 300u);
    nod->RemoveDependantNoDelete(watcher.get());
}

// Validity, the destroy hook, the description

TEST_F(MwNodTest, NodsMadeOnManyThreadsAtOnceAreAllKnown)
{
    constexpr u32 ThreadCount = 4;
    constexpr u32 PerThread = 2000;
    // Sized before the threads start, so the outer vector does not move and each thread touches
    // only its own element; no lock is needed.
    std::vector<std::vector<CMwNod*>> made(ThreadCount);
    std::vector<std::thread> threads;
    for (u32 t = 0; t < ThreadCount; t++)
        threads.emplace_back([&made, t] {
            for (u32 i = 0; i < PerThread; i++)
                made[t].push_back(new CMwNod());
            // Half of them go again at once, on the same thread.
            for (u32 i = 0; i < PerThread; i += 2)
                made[t][i]->Delete(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads make 2000 nods each and delete the even half: 8000 - 4000 = 4000 remain.
    EXPECT_EQ(CMwNod_GetLiveCount(), LiveBefore + ThreadCount * PerThread / 2);
    for (std::vector<CMwNod*>& nods : made)
        for (u32 i = 1; i < PerThread; i += 2)
        {
            EXPECT_TRUE(CMwNod_IsValidNod(nods[i]));
            // The odd half is deleted here on the main thread, so nods also go on another thread
            // than the one that made them.
            nods[i]->Delete(1);
        }
}

TEST_F(MwNodTest, ValidityIsAnsweredByTheLiveNodsWithoutReadingMemory)
{
    EXPECT_FALSE(CMwNod_IsValidNod(nullptr));
    const u64 plain[4] = {1, 2, 3, 4};
    EXPECT_FALSE(CMwNod_IsValidNod(plain));
    CTestWatchedNod* nod = NewNod();
    EXPECT_TRUE(CMwNod_HasNodVtable(nod));
    EXPECT_TRUE(CMwNod_IsValidNod(nod));
    // A nod on the stack is known as well: validity does not depend on how the nod was allocated.
    CMwNod bare;
    EXPECT_TRUE(CMwNod_IsValidNod(&bare));
    // Only the nod's own address counts: not an address inside it, not one
    // beyond the addresses a program can hold.
    EXPECT_FALSE(CMwNod_HasNodVtable(reinterpret_cast<const u8*>(nod) + 8));
    EXPECT_FALSE(CMwNod_HasNodVtable(reinterpret_cast<const u8*>(nod) + 1));
    EXPECT_FALSE(CMwNod_HasNodVtable(reinterpret_cast<const void*>(uintptr_t(0xFFFF800000000000ull))));
    // Keeps only the address, which is looked up among the live nods and not read through.
    const void* freed = nod;
    nod->Delete(1);
    EXPECT_FALSE(CMwNod_IsValidNod(freed));

    CFastString text("nod ");
    EXPECT_TRUE(bare.DescribeForDebug(text));
    // The description is appended to the text already there. rfind from position 0 can match only
    // at the start, so this is a prefix test.
    EXPECT_EQ(std::string(text.GetText()).rfind("nod CMwNod(0x", 0), 0u);
}

namespace {
std::vector<std::pair<void*, CMwNod*>> HookCalls;
void RecordDestroy(void* owner, CMwNod* nod)
{
    HookCalls.emplace_back(owner, nod);
}
} // namespace

TEST_F(MwNodTest, DestroyHookHearsOfNodsThatHaveAFile)
{
    int owner = 0;
    // The hook serves the whole program, and the owner given here comes back as the first argument
    // of each call.
    CMwNod_SetDestroyHook(&owner, RecordDestroy);
    CTestWatchedNod* withFile = NewNod();
    withFile->Fid = reinterpret_cast<CSystemFid*>(&owner); // never dereferenced here
    CTestWatchedNod* withoutFile = NewNod();
    withFile->Delete(1);
    withoutFile->Delete(1);
    // Removed before the local owner goes out of scope and before other tests destroy nods.
    CMwNod_SetDestroyHook(nullptr, nullptr);
    ASSERT_EQ(HookCalls.size(), 1u);
    EXPECT_EQ(HookCalls[0].first, &owner);
    EXPECT_EQ(HookCalls[0].second, static_cast<CMwNod*>(withFile));
}

// Counted references and arrays

TEST_F(MwNodTest, HolderRuleCountsEachStoredNodOnce)
{
    CTestWatchedNod* a = NewNod();
    CTestWatchedNod* b = NewNod();
    {
        CMwNodRef ref(a);
        EXPECT_EQ(a->RefCount, 1u);
        // Setting the same nod again must not drop its only reference on the way, which would
        // delete it.
        ref.Set(a);
        EXPECT_EQ(a->RefCount, 1u);
        CMwNodRef copy = ref;
        EXPECT_EQ(a->RefCount, 2u);
        a->AddRef(); // kept by the test
        // The count of a goes from 3 to 2 here and to 1 with the next line, leaving the test's own
        // reference.
        ref.Set(b);
        copy.Set(nullptr);
        EXPECT_EQ(a->RefCount, 1u);
        EXPECT_EQ(b->RefCount, 1u);
    }
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u) << "b went with the holder";
    a->Release();
}

// A local list lets its nods go on every way out of its scope, a throw
// included; items set to null on the way (adopted elsewhere) are left alone.
TEST_F(MwNodTest, BufferOwnerReleasesItsNodsHoweverTheScopeEnds)
{
    CTestWatchedNod* kept = NewNod();
    kept->AddRef(); // the test's own reference
    try
    {
        CMwNodBufferOwner owner;
        ASSERT_TRUE(MwNodBuffer_AddNod(owner.Nods, kept));
        // This nod starts at 0, so the list's reference is its only one.
        ASSERT_TRUE(MwNodBuffer_AddNod(owner.Nods, NewNod()));
        ASSERT_TRUE(MwNodBuffer_AddNod(owner.Nods, nullptr));
        EXPECT_EQ(kept->RefCount, 2u);
        // Unwinding runs the owner's destructor before the handler is entered, so the counts can
        // be checked after the catch.
        throw 1;
    }
    catch (int)
    {
    }
    EXPECT_EQ(kept->RefCount, 1u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u) << "the nod only the list held went with it";
    kept->Release();
}

TEST_F(MwNodTest, RemoveNodRangeReleasesTheRangeAndKeepsTheRest)
{
    CFastBuffer<CMwNod*> nods;
    CTestWatchedNod* items[5];
    for (CTestWatchedNod*& item : items)
    {
        item = NewNod();
        item->AddRef(); // the test's own reference
        ASSERT_TRUE(MwNodBuffer_AddNod(nods, item));
    }
    // The nod is already at index 2, so that index is returned and no second reference is taken.
    EXPECT_EQ(MwNodBuffer_AddUniqueRef(nods, items[2]), 2u);
    EXPECT_EQ(items[2]->RefCount, 2u);
    // Takes out items 1 and 2; items 3 and 4 move down to places 1 and 2, keeping their order.
    MwNodBuffer_RemoveNodRange(nods, 1, 2);
    ASSERT_EQ(nods.Count, 3u);
    EXPECT_EQ(nods[0], items[0]);
    EXPECT_EQ(nods[1], items[3]);
    EXPECT_EQ(nods[2], items[4]);
    // Read through Items because these slots now lie beyond Count. They must be null, or the moved
    // nods would still be named twice.
    EXPECT_EQ(nods.Items[3], nullptr);
    EXPECT_EQ(nods.Items[4], nullptr);
    for (u32 i : {0u, 3u, 4u})
        EXPECT_EQ(items[i]->RefCount, 2u);
    EXPECT_EQ(items[1]->RefCount, 1u);
    EXPECT_EQ(items[2]->RefCount, 1u);
    // Brings every item down to the test's own reference, which the loop below gives back.
    MwNodBuffer_ReleaseAll(nods);
    EXPECT_EQ(nods.Count, 0u);
    for (CTestWatchedNod* item : items)
        item->Release();
    EXPECT_EQ(CTestWatchedNod::Destroyed, 5u);
}

namespace {

// An archive that carries nod references as indexes into a table of its own,
// as the object file does.
class CTestRefArchive : public CClassicArchive
{
public:
    // Moves plain pointers and counts nothing; the array and reference functions that call it do
    // the counting. The null nod travels as 0xFFFFFFFF.
    void DoNodPtr(CMwNod** nod) override
    {
        if (IsWriting)
        {
            u32 index = 0xFFFFFFFFu;
            if (*nod)
            {
                // The index is the table's length before the nod is appended, so the first nod
                // written gets 0. A nod written twice gets two entries.
                index = u32(Table.size());
                Table.push_back(*nod);
            }
            WriteNat32(index);
            return;
        }
        u32 index = 0xFFFFFFFFu;
        ReadNat32(&index);
        *nod = index < Table.size() ? Table[index] : nullptr;
    }
    std::vector<CMwNod*> Table;
};

u32 ReadFailures = 0;
u32 CountReadFailure()
{
    ReadFailures++;
    return 0;
}

} // namespace

TEST_F(MwNodTest, ArchivedNodArraysComeBackInOrderAndCounted)
{
    CTestWatchedNod* items[3] = {NewNod(), NewNod(), NewNod()};
    CFastBuffer<CMwNod*> nods;
    for (CTestWatchedNod* item : items)
        MwNodBuffer_AddNod(nods, item);
    MwNodBuffer_AddNod(nods, nullptr);

    CClassicBufferMemory memory;
    CTestRefArchive writer;
    writer.AttachBuffer(&memory);
    writer.IsWriting = 1;
    EXPECT_TRUE(MwNodBuffer_ArchiveNods(nods, &writer));
    // Six little-endian words, 24 bytes: the leading 10, the count 4, the indexes 0, 1 and 2, and
    // the null item.
    const u8 expected[] = {10, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(memory.Size, sizeof(expected));
    EXPECT_EQ(std::memcmp(memory.Data, expected, sizeof(expected)), 0);

    memory.Rewind();
    CTestRefArchive reader;
    reader.AttachBuffer(&memory);
    // The indexes mean something only with the writer's table, whose pointers stay valid because
    // nods still holds the items.
    reader.Table = writer.Table;
    CFastBuffer<CMwNod*> back;
    EXPECT_TRUE(MwNodBuffer_ArchiveNods(back, &reader));
    ASSERT_EQ(back.Count, 4u);
    for (u32 i = 0; i < 3; i++)
    {
        EXPECT_EQ(back[i], items[i]);
        // One reference from each array; releasing both arrays below frees the nods.
        EXPECT_EQ(items[i]->RefCount, 2u);
    }
    EXPECT_EQ(back[3], nullptr);
    MwNodBuffer_ReleaseAll(back);
    MwNodBuffer_ReleaseAll(nods);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 3u);
}

TEST_F(MwNodTest, ArchivedCountAboveTheLimitLeavesTheArrayEmptyAndFailsTheRead)
{
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(CountReadFailure);
    ReadFailures = 0;
    CTestWatchedNod* held = NewNod();
    // The second word reads, low byte first, as the count 0x10000001, far more items than the
    // stream could hold.
    u8 stream[] = {10, 0, 0, 0, 0x01, 0x00, 0x00, 0x10, 0, 0, 0, 0};
    CClassicBufferMemory memory;
    memory.AttachData(stream, sizeof(stream));
    CTestRefArchive reader;
    reader.AttachBuffer(&memory);
    CFastBuffer<CMwNod*> nods;
    MwNodBuffer_AddNod(nods, held);
    EXPECT_FALSE(MwNodBuffer_ArchiveNods(nods, &reader));
    EXPECT_EQ(nods.Count, 0u);
    EXPECT_EQ(nods.Capacity, 0u) << "nothing allocated for the count";
    EXPECT_EQ(ReadFailures, 1u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u) << "the old items were released";

    // The count-only form of holder arrays.
    u8 countStream[] = {0x01, 0x00, 0x00, 0x10};
    // The reader stays attached to the same memory object, so new data there is all it needs for
    // the next case.
    memory.AttachData(countStream, sizeof(countStream));
    CFastBuffer<CMwNodRef> refs;
    CMwNodRef* slot = refs.AddSlot();
    // The holder in the slot has the only reference, so dropping the slot frees the nod.
    slot->Set(NewNod());
    EXPECT_FALSE(MwNodRefBuffer_ArchiveCount(refs, &reader));
    EXPECT_EQ(refs.Count, 0u);
    EXPECT_EQ(refs.Capacity, 0u);
    EXPECT_EQ(ReadFailures, 2u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 2u);

    u8 threeStream[] = {3, 0, 0, 0};
    memory.AttachData(threeStream, sizeof(threeStream));
    EXPECT_TRUE(MwNodRefBuffer_ArchiveCount(refs, &reader));
    ASSERT_EQ(refs.Count, 3u);
    for (const CMwNodRef& ref : refs)
        EXPECT_EQ(ref.Get(), nullptr);
    ClassicArchive_SetReadFailureHook(previous);
}

TEST_F(MwNodTest, DoNodRefRepointsTheCountedReference)
{
    CTestWatchedNod* first = NewNod();
    CTestWatchedNod* second = NewNod();
    CMwNod* ref = nullptr;
    // The reference starts as null, so there is no old nod to release, and first goes to a count
    // of 1.
    MwNod_SetRef(ref, first);

    CTestRefArchive reader;
    // The stream's index 0 therefore names second.
    reader.Table = {second};
    u8 stream[] = {0, 0, 0, 0};
    CClassicBufferMemory memory;
    memory.AttachData(stream, sizeof(stream));
    reader.AttachBuffer(&memory);
    reader.DoNodRef(ref);
    EXPECT_EQ(ref, second);
    EXPECT_EQ(second->RefCount, 1u);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 1u) << "the old nod lost its only reference";

    // The plain archive carries no reference: the holder keeps its nod.
    CClassicArchive plain;
    plain.AttachBuffer(&memory);
    plain.DoNodRef(ref);
    EXPECT_EQ(ref, second);
    MwNod_SetRef(ref, nullptr);
    EXPECT_EQ(CTestWatchedNod::Destroyed, 2u);
}
