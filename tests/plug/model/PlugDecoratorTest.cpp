// The tree and solid decorators: their chunks, old and current, and the
// decorator list's "add" that keeps each decorator once.
#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugDecoratorSolid.h"
#include "PlugDecoratorTree.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// References in the object file's form of none: 0xFFFFFFFF for a nod or a
// file.
class CNoneRefArchive : public CClassicArchive
{
public:
    // Both reference kinds go through the same helper. The casts let one function handle the slot
    // as a plain pointer, since all it ever does to it is clear it.
    void DoNodPtr(CMwNod** nod) override { DoNone(reinterpret_cast<void**>(nod)); }
    void DoFid(CSystemFid** fid) override { DoNone(reinterpret_cast<void**>(fid)); }

private:
    void DoNone(void** slot)
    {
        // When writing, this word goes out as the none reference and the nod's own slot is left
        // alone, so saving does not alter the nod. When reading, DoNat32 replaces it with the
        // stream's word, which is not looked at: the slot becomes null whatever it held.
        u32 value = 0xFFFFFFFFu;
        DoNat32(&value);
        if (!IsWriting)
            *slot = nullptr;
    }
};

Bytes Write(CMwNod& nod)
{
    CClassicBufferMemory memory;
    CNoneRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    nod.Archive(&archive);
    return Content(memory);
}

u32 Read(CMwNod& nod, const Bytes& bytes)
{
    // The copy gives AttachData memory that belongs to this call. Declared first, it is destroyed
    // last, after the buffer and the archive that point into it.
    Bytes copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.data(), u32(copy.size()));
    CNoneRefArchive archive;
    archive.AttachBuffer(&memory);
    return nod.Archive(&archive);
}

// The chunk's leading fields: an unassigned tree id (after the identifier
// table's version) and no material or light.
void Leading(Bytes& b, u32 chunkId)
{
    Word(b, chunkId);
    Word(b, 3);
    // The first all-ones word is the unassigned id. The next two stand for the material and the
    // light, in the same form DoNone writes.
    Word(b, 0xFFFFFFFF);
    Word(b, 0xFFFFFFFF);
    Word(b, 0xFFFFFFFF);
}

void End(Bytes& b)
{
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
}

TEST(PlugDecoratorTree, SavesItsCurrentChunkAndReadsItBack)
{
    CMwNodRef node(new CPlugDecoratorTree());
    auto* deco = static_cast<CPlugDecoratorTree*>(node.Get());
    deco->ExistCond = BoolCond_LowOnly;
    deco->VisibleCond = BoolCond_MediumOnly;
    deco->ShadowCasterApplyOnChilds = 1;
    deco->NoLocation = 1;
    deco->CollidableCond = BoolCond_HighOnly;
    Bytes expected;
    Leading(expected, 0x090A2009);
    // Words two to six follow the order the older chunk names below: visible 3, on children 0,
    // shadows 6 (left at its default), on children 1, to surface 0. The words around them hold the
    // three fields that chunk lacks.
    for (u32 value : {1u, 3u, 0u, 6u, 1u, 0u, 1u, 5u})
        Word(expected, value);
    End(expected);
    EXPECT_EQ(Write(*deco), expected);

    CMwNodRef read(new CPlugDecoratorTree());
    ASSERT_EQ(Read(*read.Get(), expected), 0u);
    auto* loaded = static_cast<CPlugDecoratorTree*>(read.Get());
    EXPECT_EQ(loaded->ExistCond, u32(BoolCond_LowOnly));
    EXPECT_EQ(loaded->CollidableCond, u32(BoolCond_HighOnly));
    EXPECT_EQ(loaded->NoLocation, 1u);
    // Saving the loaded nod again compares the whole chunk, so fields without a check of their own
    // are covered too.
    EXPECT_EQ(Write(*loaded), expected);
}

TEST(PlugDecoratorTree, AnOlderChunkKeepsTheDefaultsOfWhatItLacks)
{
    Bytes stream;
    Leading(stream, 0x090A2006);
    for (u32 value : {2u, 1u, 4u, 0u, 1u}) // visible, on children, shadows, on children, to surface
        Word(stream, value);
    End(stream);
    CMwNodRef node(new CPlugDecoratorTree());
    ASSERT_EQ(Read(*node.Get(), stream), 0u);
    auto* deco = static_cast<CPlugDecoratorTree*>(node.Get());
    EXPECT_EQ(deco->VisibleCond, u32(BoolCond_LowAndMedium));
    EXPECT_EQ(deco->VisibleApplyOnChilds, 1u);
    EXPECT_EQ(deco->ShadowCasterCond, u32(BoolCond_MediumAndHigh));
    EXPECT_EQ(deco->TransformVisualToSurface, 1u);
    // The last three fields have no word in this chunk, so the values expected are those a new
    // decorator starts with.
    EXPECT_EQ(deco->ExistCond, u32(BoolCond_Always));
    EXPECT_EQ(deco->NoLocation, 0u);
    EXPECT_EQ(deco->CollidableCond, u32(BoolCond_Never));
}

TEST(PlugDecoratorSolid, ListsEachDecoratorOnceAndSavesTheList)
{
    CMwNodRef solid(new CPlugDecoratorSolid());
    auto* list = static_cast<CPlugDecoratorSolid*>(solid.Get());
    CMwNodRef deco(new CPlugDecoratorTree());
    const CMwMemberInfo* member = CMwClassInfo_FindMemberByName(&CPlugDecoratorSolid::ClassInfo, "TreeDecorators");
    ASSERT_NE(member, nullptr);
    for (u32 i = 0; i < 2; i++)
    {
        // Each pass builds a fresh path to the same member. The second add also returns 0: a
        // duplicate is accepted as a success and leaves the count at 1.
        CMwParamPath path;
        path.PushMember(member);
        EXPECT_EQ(CMwNod_AddParamItemByPath(list, &path, deco.Get()), 0u);
    }
    EXPECT_EQ(list->TreeDecorators.Count, 1u);

    // CNoneRefArchive keeps no link to a decorator, so the list read back is judged by its count
    // and not by the pointers in it.
    const Bytes stream = Write(*list);
    CMwNodRef read(new CPlugDecoratorSolid());
    EXPECT_EQ(Read(*read.Get(), stream), 0u);
    EXPECT_EQ(static_cast<CPlugDecoratorSolid*>(read.Get())->TreeDecorators.Count, 1u);

    CMwParamPath path;
    path.PushMember(member);
    const u32 index = 0;
    EXPECT_EQ(CMwNod_RemoveParamItemByPath(list, &path, &index), 0u);
    EXPECT_EQ(list->TreeDecorators.Count, 0u);
}

} // namespace
