/*
 * Checks how a CPlugTree node is saved, loaded, copied, edited, walked, bounded and transformed,
 * using byte streams and small trees built by hand. The helpers at the top write expected chunks
 * with Word and Real; tests then compare a saved stream with them or feed them to a fresh node and
 * look at its fields. Where a chunk refers to other nods, a CTestRefArchive holds a table of them
 * and the stream names entries by index. Such load tests play the loader: they add a reference
 * before the load and take it back themselves. The engine environment is registered with gtest
 * during static initialisation, so it is set up before the first test runs.
 */
#include "MwParamPath.h"
#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugTreeGenerator.h"
#include "PlugTreeIterator.h"
#include "PlugVisualTriangles.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Builds one unrooted child per run and takes them away again.
class CTestGenerator : public CPlugTreeGenerator
{
public:
    // New children start out rooted, so the flag must be cleared here: Ungenerate and the copy
    // test tell generated children from placed ones by it. The name gives the child an id whose
    // removal can be seen when the generator is dropped.
    void Generate(CPlugTree* tree) override
    {
        CPlugTree* child = tree->AddNewChild(nullptr, nullptr);
        child->SetIsRooted(false);
        CMwId id;
        id.SetFromName("Generated");
        child->SetId(id);
        Runs++;
    }
    // Goes by the rooted flag alone, so an unrooted child that was added by hand would be removed
    // too.
    void Ungenerate(CPlugTree* tree) override { tree->DeleteUnrootedChilds(); }
    // Counts Generate calls. A node and its copy share one generator, so a needless second run for
    // the copy would show here as 2.
    u32 Runs = 0;
};

// Fills the matrix row by row. Angle 0 gives the identity, which several tests use to get a pure
// translation.
GmIso4 RotationZ(f32 angle, const GmVec3& translation)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    GmIso4 iso;
    iso.rot = {c, -s, 0.f, s, c, 0.f, 0.f, 0.f, 1.f};
    iso.trans = translation;
    return iso;
}

// Turns y and z and leaves x alone, so a point on the x axis is moved by the translation only.
// That keeps expected results easy to work out by hand.
GmIso4 RotationX(f32 angle, const GmVec3& translation)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    GmIso4 iso;
    iso.rot = {1.f, 0.f, 0.f, 0.f, c, -s, 0.f, s, c};
    iso.trans = translation;
    return iso;
}

// Rotates first and adds the translation afterwards, so the translation is not itself rotated.
GmVec3 Apply(const GmIso4& iso, const GmVec3& p)
{
    return iso.rot.Transform(p) + iso.trans;
}

// The tolerance is absolute and covers rounding from sine, cosine and chained matrix products. It
// suits coordinates of a few units, as used here; values in the thousands would need a wider one.
void ExpectVec(const GmVec3& v, const GmVec3& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

// Order matters: the nine rotation values row by row, then the translation, twelve floats in all.
// A swapped pair would still have the right length and be caught only by comparing values.
void LocationBytes(Bytes& b, const GmIso4& iso)
{
    const GmMat3& r = iso.rot;
    for (f32 f : {r.m00, r.m01, r.m02, r.m10, r.m11, r.m12, r.m20, r.m21, r.m22, iso.trans.x, iso.trans.y, iso.trans.z})
        Real(b, f);
}

// The five chunks a plain node writes, by their rules: no children, an
// unassigned id and no model, no function, four null content references,
// the flag word and (with UseLocation) the location.
Bytes PlainNodeBytes(u32 flags, const GmIso4* location)
{
    Bytes b;
    Word(b, 0x0904F006);
    Word(b, 0); // children
    Word(b, 0x0904F00D);
    Word(b, 3);          // identifier table version
    Word(b, 0xFFFFFFFF); // unassigned id
    Word(b, 0xFFFFFFFF); // no model
    Word(b, 0x0904F011);
    Word(b, 0xFFFFFFFF); // no function
    Word(b, 0x0904F016);
    for (int i = 0; i < 4; i++)
        Word(b, 0xFFFFFFFF); // visual, shader, surface, generator
    Word(b, 0x0904F01A);
    // The word is written as given and is not derived from the location. A caller passing a
    // location must also set bit 0x4, as 0x1E80E does against 0x1E80A, or the stream would
    // contradict itself.
    Word(b, flags);
    if (location)
        LocationBytes(b, *location);
    return CatBytes({b, ChunkStreamEnd});
}

// Fixes the defaults that the save test below relies on. The half diagonal of a real box is zero
// or more, so -1 cannot be mistaken for a computed one.
TEST(PlugTree, NewNodeDefaults)
{
    CPlugTree node;
    EXPECT_EQ(node.Flags, 0x1E80Au);
    EXPECT_EQ(node.BoundingBoxHalfDiag.x, -1.f);
    EXPECT_TRUE(node.Id.IsUnassigned());
    EXPECT_TRUE(node.IsRoot());
    EXPECT_EQ(node.GetChunkCount(), 32u); // the current list and the four oldest chunks
}

// Saving is compared byte for byte, so chunk order counts as well as content. The two saves differ
// by bit 0x4 in the flag word and by the twelve floats behind it.
TEST(PlugTree, SavesItsFiveChunks)
{
    CPlugTree node;
    EXPECT_EQ(WriteGeometryStream(node), PlainNodeBytes(0x1E80A, nullptr));

    const GmIso4 location = RotationZ(0.f, {1.f, 2.f, 3.f});
    node.SetUseLocation(true);
    node.SetLocation(location);
    EXPECT_EQ(WriteGeometryStream(node), PlainNodeBytes(0x1E80E, &location));

    CPlugTree loaded;
    // The stored word replaces the defaults instead of being merged with them: 0x4000 and 0x800,
    // both set in a new node, are clear in the result. The load itself then adds 0x1A000, of which
    // 0x10000 is the location-dirty bit.
    ASSERT_EQ(ReadGeometryStream(loaded, PlainNodeBytes(0x0000E, &location)), 0u);
    // TestBBoxVisibility after the load, IsRooted in an 'R' archive, and the
    // location marked dirty when the load ends.
    EXPECT_EQ(loaded.Flags, 0x1A00Eu);
    EXPECT_EQ(loaded.Location.trans.z, 3.f);
}

// Older chunks stored the same flags under other rules, and the table gives one stored word and
// its result per rule. Bit 0x4000 is the one to watch: 0x0904F010 and 0x0904F013 turn a stored
// 0x4000 into a clear bit (0xA800), while 0x0904F015 keeps it set (0xE800).
TEST(PlugTree, LegacyFlagChunks)
{
    struct SCase
    {
        u32 Chunk;
        u32 Stored;
        u32 Expected;
    };
    // What the chunk leaves; the end of the load adds the location-dirty bit.
    const SCase cases[] = {
        {0x0904F010, 0x00004000, 0x0000A800}, // shadow caster inverted; TestBBox, PickableVisual, Rooted set
        {0x0904F010, 0x00000000, 0x0000E800},
        {0x0904F010, 0xFFE00000, 0x0000E800}, // bits beyond 20 are dropped
        {0x0904F013, 0x00004000, 0x0000A800}, // rooted in an 'R' archive
        {0x0904F015, 0x00004000, 0x0000E800},
        {0x0904F019, 0x00080000, 0x0008A800},
    };
    for (const SCase& c : cases)
    {
        // Names the chunk in a failure message as a decimal number, since the trace prints a plain
        // u32.
        SCOPED_TRACE(c.Chunk);
        Bytes b;
        Word(b, c.Chunk);
        Word(b, c.Stored);
        CPlugTree node;
        ASSERT_EQ(ReadGeometryStream(node, CatBytes({b, ChunkStreamEnd})), 0u);
        EXPECT_EQ(node.Flags, c.Expected | PlugTreeFlag_LocationDirty);
    }
}

// The old chunk carries a parent and an owner solid beside the location. Only the location may
// take effect: a parent set from here would point at a node that does not list this one among its
// children.
TEST(PlugTree, OldPlacementChunkDropsStoredParentAndSolid)
{
    CPlugTree other;
    CPlugTree node;
    Bytes b;
    Word(b, 0x09050001);
    Word(b, 1);
    LocationBytes(b, RotationZ(0.f, {4.f, 0.f, 0.f}));
    Word(b, 0); // a parent
    Word(b, 0); // an owner solid
    // Both references name entry 0, a real node, so the null pointers checked below come from the
    // load dropping them and not from null entries in the stream.
    CTestRefArchive archive(false, CatBytes({b, ChunkStreamEnd}));
    archive.Nods = {&other};
    other.AddRef(); // the loader's hold
    ASSERT_EQ(node.Archive(&archive), 0u);
    EXPECT_EQ(node.Parent, nullptr);
    EXPECT_EQ(node.OwnerSolid, nullptr);
    EXPECT_TRUE(node.Flags & PlugTreeFlag_UseLocation);
    EXPECT_EQ(node.Location.trans.x, 4.f);
    // A count of 1 is the loader's hold alone, so reading and dropping the two references left
    // nothing behind.
    EXPECT_EQ(other.RefCount, 1u);
    other.RefCount--; // the loader lets go of a node it does not own
}

// Child lists from a file: each case names nodes of the table by index.
struct SChildCase
{
    const char* Name;
    // Indices into the table built in the test: 0 is the loading node, 1 and 2 are free nodes, 3
    // is already a child of another node and 4 is a visual.
    std::vector<u32> Children;
    // Also decides how the test lets go of the two free nodes, because a successful load gives
    // them an owner.
    bool Loads;
};

// Adoption is all or nothing. In the case {1, 3} the first entry is acceptable, yet the node must
// end with no children at all, and the placed child must keep its old parent.
TEST(PlugTree, LoadedChildListIsCheckedBeforeItIsAdopted)
{
    const SChildCase cases[] = {
        {"two children", {1, 2}, true},
        {"a node named twice", {1, 1}, false},
        {"a node already parented", {1, 3}, false},
        {"the node itself", {0}, false},
        {"a node of another class", {4}, false},
    };
    for (const SChildCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // These three live on the heap because their last release deletes them. The owner and the
        // visual are on the stack, so their counts are lowered by hand and never released.
        CPlugTree* node = new CPlugTree();
        CPlugTree* first = new CPlugTree();
        CPlugTree* second = new CPlugTree();
        CPlugTree owner;
        CPlugTree* placed = owner.AddNewChild(nullptr, nullptr);
        CPlugVisualTriangles visual;
        std::vector<CMwNod*> nods = {node, first, second, placed, &visual};
        for (CMwNod* nod : nods)
            nod->AddRef(); // the loader's hold
        Bytes b;
        Word(b, 0x0904F006);
        Word(b, u32(c.Children.size()));
        for (u32 index : c.Children)
            Word(b, index);
        CTestRefArchive archive(false, CatBytes({b, ChunkStreamEnd}));
        archive.Nods = nods;
        // Archive returns 0 on success, so the comparison turns its result into the bool that the
        // table holds.
        EXPECT_EQ(node->Archive(&archive) == 0, c.Loads);
        EXPECT_EQ(node->Childs.Count, c.Loads ? 2u : 0u);
        EXPECT_EQ(placed->Parent, &owner);
        if (c.Loads)
        {
            EXPECT_EQ(first->Parent, node);
            EXPECT_EQ(second->Parent, node);
        }
        // The loader lets go. Owned nods (the placed child, the adopted ones,
        // the one on the stack) only lose the hold; the others are freed.
        placed->RefCount--;
        visual.RefCount--;
        for (CPlugTree* child : {first, second})
            if (c.Loads)
                child->RefCount--;
            else
                child->Release();
        node->Release(); // deletes its adopted children with it
    }
}

// Puts a plain node into each of the four reference slots in turn; each time the load must fail
// and keep no reference. The second half reads a visual through an old chunk, where the class fits
// and the load succeeds.
TEST(PlugTree, ContentOfAnotherClassFailsTheLoad)
{
    struct SCase
    {
        u32 Slot; // position of the wrong nod among the four references
        bool Loads;
    };
    for (const SCase& c : {SCase{0, false}, SCase{1, false}, SCase{2, false}, SCase{3, false}})
    {
        SCOPED_TRACE(c.Slot);
        CPlugTree wrong; // a node where a visual, shader, surface or generator belongs
        wrong.AddRef();
        Bytes b;
        Word(b, 0x0904F016);
        // Index 0 is the wrong node and 0xFFFFFFFF a null reference. With Slot 2 the stream reads
        // null, null, 0, null, so a failure can only come from the slot under test.
        for (u32 i = 0; i < 4; i++)
            Word(b, i == c.Slot ? 0 : 0xFFFFFFFF);
        CTestRefArchive archive(false, CatBytes({b, ChunkStreamEnd}));
        archive.Nods = {&wrong};
        CPlugTree node;
        EXPECT_EQ(node.Archive(&archive) == 0, c.Loads);
        EXPECT_EQ(node.Visual, nullptr);
        EXPECT_EQ(node.Generator, nullptr);
        EXPECT_EQ(wrong.RefCount, 1u);
        // Lowers the count directly, because a Release reaching zero would try to delete an object
        // on the stack.
        wrong.RefCount--;
    }

    CPlugVisualTriangles* visual = new CPlugVisualTriangles();
    visual->AddRef();
    Bytes b;
    Word(b, 0x09050000);
    Word(b, 0);
    CTestRefArchive archive(false, CatBytes({b, ChunkStreamEnd}));
    archive.Nods = {visual};
    CPlugTree node;
    ASSERT_EQ(node.Archive(&archive), 0u);
    EXPECT_EQ(node.Visual, visual);
    // One count for the loader and one for the node. The release below drops the loader's, and the
    // node gives up the other when it is destroyed.
    EXPECT_EQ(visual->RefCount, 2u);
    visual->Release();
}

struct SSaveCase
{
    const char* Name;
    bool Instance;
    bool HasGenerator;
    u32 GeneratorFlags;
    // 1 makes the archive an R archive and 0 an E archive. This matters for a generator without
    // IsToKeepInSaveAsRelease, which is left out of the former only.
    u32 FilterR;
    u32 ChildrenWritten;
    bool ContentWritten;
    bool VisualWritten;
    bool GeneratorWritten;
};

// The node has a visual, a rooted and an unrooted child, so a written count of 1 means one child
// was left out. A generator that is written without IsSaveGenerated costs the file that child and
// the visual. When the generator itself is left out, both are written, as otherwise the content
// would be lost. An instance writes no content chunk.
TEST(PlugTree, SaveRules)
{
    const SSaveCase cases[] = {
        {"plain node", false, false, 0, 1, 2, true, true, false},
        {"instance", true, false, 0, 1, 1, false, false, false},
        {"generated content not saved", false, true, PlugTreeGenerator_IsToKeepInSaveAsRelease, 1, 1, true, false, true},
        {"generated content not saved, E archive", false, true, 0, 0, 1, true, false, true},
        {"generator left out of R archive", false, true, 0, 1, 2, true, true, false},
        {"generated content saved", false, true, PlugTreeGenerator_IsSaveGenerated | PlugTreeGenerator_IsToKeepInSaveAsRelease, 1, 2, true, true, true},
    };
    for (const SSaveCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPlugTree node;
        CPlugVisualTriangles* visual = new CPlugVisualTriangles();
        node.SetVisual(visual, nullptr, nullptr, false);
        CPlugTree* rooted = node.AddNewChild(nullptr, nullptr);
        CPlugTree* unrooted = node.AddNewChild(nullptr, nullptr);
        unrooted->SetIsRooted(false);
        CPlugTree model; // stands in for the model solid
        if (c.Instance)
            node.ModelSolid = &model;
        CTestGenerator* generator = nullptr;
        if (c.HasGenerator)
        {
            generator = new CTestGenerator();
            generator->GeneratorFlags = c.GeneratorFlags;
            node.Generator = generator;
            // Setting the pointer directly keeps the generator from running and adding a child
            // that would upset the counts. The node's reference therefore has to be added by hand.
            generator->AddRef();
        }
        CTestRefArchive archive(true);
        archive.FilterR = c.FilterR;
        // Positions matter: the visual must be entry 0 and the generator entry 3, since the checks
        // below look for these numbers. Without a generator the last entry is null.
        archive.Nods = {visual, rooted, unrooted, generator};
        ASSERT_EQ(node.Archive(&archive), 0u);
        const Bytes written = archive.Content();
        // Children: chunk id, count, then the indices.
        ASSERT_GE(written.size(), 8u);
        // Low byte of the child count, right after the four-byte chunk id. This holds because the
        // children chunk comes first in the stream.
        EXPECT_EQ(written[4], c.ChildrenWritten);
        Bytes content;
        Word(content, 0x0904F016);
        auto at = std::search(written.begin(), written.end(), content.begin(), content.end());
        EXPECT_EQ(at != written.end(), c.ContentWritten);
        if (at != written.end())
        {
            // Steps over the chunk id. The pointer counts bytes and each reference takes four, so
            // the generator, fourth in order, starts at byte 12. The low byte is enough to tell an
            // index from 0xFFFFFFFF.
            const u8* words = &*at + 4;
            EXPECT_EQ(words[0] == 0, c.VisualWritten);
            EXPECT_EQ(words[12] == 3, c.GeneratorWritten);
        }
        // The model is declared after the node and so destroyed before it. Clearing the pointer
        // keeps the node's destructor from seeing a dead object.
        node.ModelSolid = nullptr;
    }
}

// Writes through the class's member table, so the indices 21 and 19 must follow any change in its
// order. Member 21 takes a float and keeps it in the top byte: 0.5 * 255 is 127.5 and is cut to
// 127, while 2 and -1 are clamped to 255 and 0.
TEST(PlugTree, MembersOfTheSubVisualWord)
{
    struct SCase
    {
        f32 Value;
        u32 Byte;
    };
    for (const SCase& c : {SCase{0.5f, 127}, SCase{2.f, 255}, SCase{-1.f, 0}, SCase{1.f, 255}})
    {
        CPlugTree node;
        CMwParamPath path;
        ASSERT_TRUE(path.PushMember(CPlugTree::ClassInfo.Members[21]));
        EXPECT_EQ(node.SetParam(&path, &c.Value), 0u);
        EXPECT_EQ(node.SubVisualWord >> 24, c.Byte);
    }

    // Index writes clamp to the visual's sub-visual count and are ignored without a visual.
    CPlugTree node;
    const u32 big = 9;
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(CPlugTree::ClassInfo.Members[19]));
    EXPECT_EQ(node.SetParam(&path, &big), 0u);
    EXPECT_EQ(node.SubVisualWord, 0u);
    CPlugVisualTriangles* visual = new CPlugVisualTriangles();
    visual->SubVisuals.SetCount(3);
    node.SetVisual(visual, nullptr, nullptr, false);
    CMwParamPath again;
    ASSERT_TRUE(again.PushMember(CPlugTree::ClassInfo.Members[19]));
    EXPECT_EQ(node.SetParam(&again, &big), 0u);
    // Three sub-visuals have the indices 0 to 2, so the requested 9 ends at 2.
    EXPECT_EQ(node.GetSubVisualIndex1(), 2u);
}

// Setting the generator with true runs it at once, hence the one child. Dropping it must not
// delete that child: it becomes rooted, so it counts as ordinary content from then on, and loses
// its generated id.
TEST(PlugTree, DroppingTheGeneratorKeepsItsOutputRooted)
{
    CPlugTree node;
    CTestGenerator* generator = new CTestGenerator();
    node.SetGenerator(generator, true);
    ASSERT_EQ(node.Childs.Count, 1u);
    EXPECT_FALSE(node.Childs[0]->IsRoot());
    node.SetGenerator(nullptr, false);
    ASSERT_EQ(node.Childs.Count, 1u);
    EXPECT_TRUE(node.Childs[0]->IsRoot());
    EXPECT_TRUE(node.Childs[0]->Id.IsUnassigned());
    EXPECT_EQ(node.Generator, nullptr);
}

// The source has two children, one generated and one rooted, so a count of 1 in the copy shows
// that only one kind was taken.
TEST(PlugTree, CopyOfAGeneratedNodeTakesItsGeneratedContent)
{
    CPlugTree source;
    CTestGenerator* generator = new CTestGenerator();
    source.SetGenerator(generator, true);
    CPlugTree* rooted = source.AddNewChild(nullptr, nullptr);
    (void)rooted;
    CPlugTree copy;
    copy.CopyFrom(&source, true);
    EXPECT_EQ(copy.Generator, generator);
    ASSERT_EQ(copy.Childs.Count, 1u); // the generated child, not the rooted one
    EXPECT_FALSE(copy.Childs[0]->IsRoot());
    EXPECT_EQ(generator->Runs, 1u); // copied, not generated again
}

TEST(PlugTree, LocationSetters)
{
    CPlugTree node;
    node.SetLocation(RotationZ(0.f, {1.f, 0.f, 0.f}));
    // Cleared by hand, as SetLocation may have left it set; otherwise the last check would prove
    // nothing about SetUseLocation.
    node.Flags &= ~PlugTreeFlag_LocationDirty;
    // Turning the location off keeps its values but must mark it dirty, because the node's
    // effective placement has changed.
    node.SetUseLocation(false);
    EXPECT_EQ(node.Location.trans.x, 1.f);
    EXPECT_TRUE(node.Flags & PlugTreeFlag_LocationDirty);
}

// Both refused calls try to hang an ancestor below its own descendant, which would give a walk no
// end. A refusal leaves the child lists as they were.
TEST(PlugTree, ChildEditingOwnsAndRefusesLoops)
{
    CPlugTree root;
    CPlugTree* a = root.AddNewChild(nullptr, nullptr);
    CPlugTree* b = a->AddNewChild(nullptr, nullptr);
    a->AddChild(&root); // would make a loop
    b->AddChild(a);
    EXPECT_EQ(a->Childs.Count, 1u);
    EXPECT_EQ(b->Childs.Count, 0u);
    // Removal hands the child back alive and without a parent. The test must place it again or
    // delete it, and it does the former.
    CPlugTree* removed = root.RemoveChild(a);
    EXPECT_EQ(removed, a);
    EXPECT_EQ(a->Parent, nullptr);
    EXPECT_EQ(root.GetChildIndex(a), -1);
    root.AddChild(a);
    CPlugTree* replacement = new CPlugTree();
    EXPECT_TRUE(root.ReplaceChild(replacement, 0)); // a and b go with the replaced child
    EXPECT_EQ(root.GetChild(0, 0), replacement);
}

// A tree: root -> (a -> (a1, a2 rooted -> (a2x)), b).
struct STestTree
{
    // The only node here that is not allocated by AddNewChild. It owns the others, so the raw
    // pointers below are valid as long as the struct is.
    CPlugTree Root;
    CPlugTree *A, *A1, *A2, *A2x, *B;
    STestTree()
    {
        A = Root.AddNewChild(nullptr, nullptr);
        A1 = A->AddNewChild(nullptr, nullptr);
        A2 = A->AddNewChild(nullptr, nullptr);
        A2x = A2->AddNewChild(nullptr, nullptr);
        B = Root.AddNewChild(nullptr, nullptr);
        // Leaves Root and A2 rooted. A rooted node under an unrooted one is what the clone and
        // search tests need.
        for (CPlugTree* node : {A, A1, A2x, B})
            node->SetIsRooted(false);
    }
};

// Parents come before their children and siblings in list order. Mode 1 drops the start node. Mode
// 2 drops A2, the rooted node below the start, but still goes down into it and reports A2x.
TEST(PlugTreeIterator, Modes)
{
    STestTree tree;
    struct SCase
    {
        u32 Mode;
        std::vector<CPlugTree*> Expected;
    };
    const SCase cases[] = {
        {0, {&tree.Root, tree.A, tree.A1, tree.A2, tree.A2x, tree.B}},
        {1, {tree.A, tree.A1, tree.A2, tree.A2x, tree.B}},
        {2, {&tree.Root, tree.A, tree.A1, tree.A2x, tree.B}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Mode);
        CPlugTreeIterator walk;
        walk.Start(&tree.Root, c.Mode, 0);
        std::vector<CPlugTree*> seen;
        while (CPlugTree* node = walk.Next())
            seen.push_back(node);
        EXPECT_EQ(seen, c.Expected);
    }

    CPlugTree lone;
    CPlugTreeIterator walk;
    walk.Start(&lone, 0, 0);
    EXPECT_EQ(walk.Next(), &lone);
    EXPECT_EQ(walk.Next(), nullptr);
}

// A chain 100 levels below the root gives 101 nodes, which would expose a fixed, too small depth
// limit in the iterator.
TEST(PlugTreeIterator, DeepChainWalksWhole)
{
    CPlugTree root;
    CPlugTree* node = &root;
    for (int i = 0; i < 100; i++)
        node = node->AddNewChild(nullptr, nullptr);
    CPlugTreeIterator walk;
    walk.Start(&root, 0, 0);
    u32 count = 0;
    while (walk.Next())
        count++;
    EXPECT_EQ(count, 101u);

    u32 cookie = 0;
    u32 walked = 0;
    // The cookie starts at 0 and turns to 0xFFFFFFFF in the same call that returns the last node.
    // The node must be counted before the cookie is tested, or the last one would be missed.
    do
    {
        ASSERT_NE(root.NextInWalk(&cookie), nullptr);
        walked++;
    } while (cookie != 0xFFFFFFFFu);
    EXPECT_EQ(walked, 101u);
    CPlugTree lone;
    cookie = 0;
    EXPECT_EQ(lone.NextInWalk(&cookie), &lone);
    EXPECT_EQ(cookie, 0xFFFFFFFFu);
}

// The visual sits three levels down, below nodes that have none, so the first call must pass over
// Root, A, A1 and A2. The holder reports which node carries it.
TEST(PlugTreeIterator, VisualWalkSkipsEmptyNodes)
{
    STestTree tree;
    CPlugVisualTriangles* visual = new CPlugVisualTriangles();
    tree.A2x->SetVisual(visual, nullptr, nullptr, false);
    CPlugTreeIterator walk;
    walk.StartOnVisual(&tree.Root, 0, 0);
    CPlugTree* holder = nullptr;
    EXPECT_EQ(walk.NextVisual(&holder), visual);
    EXPECT_EQ(holder, tree.A2x);
    EXPECT_EQ(walk.NextVisual(&holder), nullptr);
}

// All three vertices share one position, so the box of the visual is a point until a test moves a
// vertex.
CPlugVisualTriangles* PointVisual(const GmVec3& p)
{
    CPlugVisualTriangles* visual = new CPlugVisualTriangles();
    visual->SetVertexCount(3);
    for (u32 i = 0; i < 3; i++)
        visual->Vertices[i] = {p, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    return visual;
}

// An empty node returns false while visible and true once hidden, and the parent returns true with
// a hidden empty child. The segment runs from x = 2 to 4 and is moved by y = 1, hence centre (3,
// 1, 0) and half diagonal (1, 0, 0).
TEST(PlugTree, UpdateBBox)
{
    CPlugTree visible;
    EXPECT_FALSE(visible.UpdateBBox(true));
    CPlugTree hidden;
    hidden.Flags &= ~PlugTreeFlag_IsVisible;
    EXPECT_TRUE(hidden.UpdateBBox(true));

    CPlugTree parent;
    CPlugVisualTriangles* segment = PointVisual({2.f, 0.f, 0.f});
    segment->Vertices[1].Position = {4.f, 0.f, 0.f};
    CPlugTree* full = parent.AddNewChild(segment, nullptr);
    full->SetUseLocation(true);
    full->SetLocation(RotationZ(0.f, {0.f, 1.f, 0.f}));
    CPlugTree* empty = parent.AddNewChild(nullptr, nullptr);
    empty->Flags &= ~PlugTreeFlag_IsVisible;
    EXPECT_TRUE(parent.UpdateBBox(true));
    ExpectVec(parent.BoundingBoxCenter, {3.f, 1.f, 0.f});
    ExpectVec(parent.BoundingBoxHalfDiag, {1.f, 0.f, 0.f}); // the empty child does not widen it
}

// World position of a node's visual vertex 0.
GmVec3 World(const CPlugTree* node, const GmVec3& local)
{
    GmIso4 toTop;
    // The null ancestor makes the chain run up to the topmost node, so the result includes the
    // locations of all parents.
    node->GetLocationToAncestor(&toTop, true, nullptr);
    return Apply(toTop, local);
}

// Compares world positions before and after, so it does not matter whether Transform changes
// vertices or locations. The top node has no location, so the parent's space is the world. With
// parentAngle 0 the parent's vertex starts at (2, 0, 0), and the quarter turn about x with z + 5
// takes it to (2, 0, 5).
TEST(PlugTree, TransformMovesContentAsIsoDoesInTheParentSpace)
{
    for (f32 parentAngle : {0.f, 1.5707963f, 0.7f})
    {
        SCOPED_TRACE(parentAngle);
        CPlugTree top;
        CPlugTree* parent = top.AddNewChild(PointVisual({1.f, 0.f, 0.f}), nullptr);
        parent->SetUseLocation(true);
        parent->SetLocation(RotationZ(parentAngle, {1.f, 0.f, 0.f}));
        CPlugTree* child = parent->AddNewChild(PointVisual({0.f, 0.f, 1.f}), nullptr);
        child->SetUseLocation(true);
        child->SetLocation(RotationZ(0.3f, {0.f, 2.f, 0.f}));

        const GmIso4 iso = RotationX(1.5707963f, {0.f, 0.f, 5.f});
        const GmVec3 parentBefore = World(parent, static_cast<CPlugVisual3D*>(parent->Visual)->Vertices[0].Position);
        const GmVec3 childBefore = World(child, static_cast<CPlugVisual3D*>(child->Visual)->Vertices[0].Position);
        parent->Transform(iso);
        ExpectVec(World(parent, static_cast<CPlugVisual3D*>(parent->Visual)->Vertices[0].Position), Apply(iso, parentBefore));
        ExpectVec(World(child, static_cast<CPlugVisual3D*>(child->Visual)->Vertices[0].Position), Apply(iso, childBefore));
    }

    CPlugTree unplaced;
    unplaced.Transform(RotationX(1.f, {1.f, 2.f, 3.f}));
    EXPECT_TRUE(unplaced.Flags & PlugTreeFlag_UseLocation);
    ExpectVec(unplaced.Location.trans, {1.f, 2.f, 3.f});
    // An unchanged 1 shows that the rotation did not go into the location; cos(1) would be about
    // 0.54.
    EXPECT_EQ(unplaced.Location.rot.m11, 1.f);
}

// The rooted flag splits the tree in two. The rooted clone stops at A and B and is left with the
// root alone. The generated clone takes A, A1 and B, which with the target node makes 4.
TEST(PlugTree, CloneRootedTreeCopiesRootsOnly)
{
    STestTree tree;
    CMwId id;
    id.SetFromName("Wheel");
    tree.A2->SetId(id);
    CPlugTree* copy = tree.Root.CloneRootedTree();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CountNodes(false, false), 1u); // A and B are not roots
    copy->Delete(1);

    CPlugTree* generated = new CPlugTree();
    generated->CloneGeneratedInto(&tree.Root);
    EXPECT_EQ(generated->Childs.Count, 2u); // A and B
    EXPECT_EQ(generated->CountNodes(false, false), 4u); // A2 is rooted: left out with A2x
    generated->Delete(1);
    // The search stops at nodes that are not roots: A2 under A is not reached.
    EXPECT_EQ(tree.Root.FindById(id), nullptr);
    // An unassigned id is matched like any other, and Root, which has none, is the first node
    // tested.
    EXPECT_EQ(tree.Root.FindById(CMwId()), &tree.Root);
    tree.A->SetIsRooted(true);
    EXPECT_EQ(tree.Root.FindById(id), tree.A2);
}

} // namespace
