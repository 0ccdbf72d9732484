// Multi-value keys, the blend-shape and sub-visual sequences, and path
// meshes: evaluation, the simple mode, values kept one set per key, streams
// whose counts disagree or whose nods are of the wrong class (golden bytes),
// and locations a file names twice.
#include "FuncKeysNatural.h"
#include "FuncKeysReals.h"
#include "FuncPathMesh.h"
#include "FuncPathMeshLocation.h"
#include "FuncPlugDoubles.h"
#include "FuncTreeSubVisualSequence.h"
#include "FuncVisualBlendShapeSequence.h"
#include "FunctionTestSupport.h"
#include "MwParam.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment({FuncPlugDoubles_Classes}));

// Writes the chunk of key times: its id, the number of keys, then one real per key. The chunk with
// the values follows separately, so a stream can hold counts that disagree.
void Times(Bytes& bytes, std::initializer_list<f32> times)
{
    Word(bytes, 0x05002001);
    Word(bytes, u32(times.size()));
    for (f32 t : times)
        Real(bytes, t);
}

// Here n is the number of values per key, while the second count is the total over all keys.
// Neither is checked against the other or against the times, which lets the tests below write
// streams that must be refused.
void RealsChunk(Bytes& bytes, u32 n, std::initializer_list<f32> values)
{
    Word(bytes, 0x0502A000);
    Word(bytes, n);
    Word(bytes, u32(values.size()));
    for (f32 v : values)
        Real(bytes, v);
}

TEST(FuncKeysReals, ValuesBetweenKeys)
{
    Bytes bytes;
    Times(bytes, {0.0f, 1.0f});
    RealsChunk(bytes, 2, {0, 10, 1, 20});
    EndMarker(bytes);
    CFuncKeysReals keys;
    ASSERT_EQ(FuncTest_Load(&keys, bytes), 0u);
    CFastArray<f32> out;
    SFuncKeySegmentCache* cache = nullptr;
    // Both values are interpolated on their own: 0 + 0.25 * (1 - 0) = 0.25 and 10 + 0.25 * (20 -
    // 10) = 12.5. The call makes the cache through the pointer, and the caller deletes it.
    EXPECT_TRUE(keys.GetValues(0.25f, &out, 0, false, &cache));
    ASSERT_EQ(out.Count, 2u);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 12.5f);
    delete cache;

    keys.ClearKeys();
    // Without keys the call returns false but still fills the output with N zeros, so a caller
    // that ignores the result reads no leftovers. It also accepts a null cache pointer.
    EXPECT_FALSE(keys.GetValues(0.25f, &out, 0, false, nullptr));
    ASSERT_EQ(out.Count, 2u);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(FuncKeysReals, KeyOperationsKeepOneSetOfValuesPerKey)
{
    CFuncKeysReals keys;
    // N has to be set before the keys are added, because AddKey grows Values by N each time.
    keys.N = 2;
    keys.AddKey(0.0f);
    keys.AddKey(1.0f);
    ASSERT_EQ(keys.Values.Count, 4u);
    // Index 2 is the first value of key 1, as key * N = 1 * 2. Removing key 0 must take out both
    // of its values, which moves this one to index 0.
    keys.Values[2] = 7.0f;
    keys.RemoveKey(0);
    ASSERT_EQ(keys.Values.Count, 2u);
    EXPECT_EQ(keys.Values[0], 7.0f);
}

TEST(FuncKeysReals, StreamsWhoseCountsDisagreeAreRefused)
{
    // With two keys and N = 2 exactly four values fit, so three and five are refused. In the last
    // case 2 * 0x80000001 is 0x100000002, which wraps to 2 in 32 bits and would match the two
    // values given. The comparison must not be made on the wrapped product.
    struct
    {
        u32 N;
        std::initializer_list<f32> Values;
    } const cases[] = {{2, {0, 10, 1}}, {2, {0, 10, 1, 20, 3}}, {0x80000001u, {0, 0}}};
    for (const auto& c : cases)
    {
        Bytes bytes;
        Times(bytes, {0.0f, 1.0f});
        RealsChunk(bytes, c.N, c.Values);
        EndMarker(bytes);
        CFuncKeysReals keys;
        EXPECT_EQ(FuncTest_Load(&keys, bytes), 1u) << c.N;
        // The times were read before the values turned out wrong. The refused object must not keep
        // them, or it would have keys without values.
        EXPECT_EQ(keys.GetKeyCount(), 0u);
    }

    Bytes naturals;
    // Three times but only two naturals, 4 and 5: one value per key is the rule for this class.
    Times(naturals, {0.0f, 1.0f, 2.0f});
    Word(naturals, 0x05030000);
    Word(naturals, 2);
    Word(naturals, 4);
    Word(naturals, 5);
    EndMarker(naturals);
    CFuncKeysNatural keys;
    EXPECT_EQ(FuncTest_Load(&keys, naturals), 1u);
}

TEST(FuncKeysNatural, PairAroundTheTime)
{
    CFuncKeysNatural keys;
    for (u32 i = 0; i < 3; i++)
        keys.AddKey(f32(i));
    keys.Naturals[0] = 4;
    keys.Naturals[1] = 5;
    keys.Naturals[2] = 6;
    u32 a = 0, b = 0;
    f32 frac = 0;
    // Naturals are not interpolated. The caller gets the two neighbours and the fraction between
    // them: time 1.5 lies halfway from key 1 to key 2, so 5, 6 and 0.5.
    ASSERT_TRUE(keys.GetNaturals(1.5f, &a, &b, &frac, nullptr));
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 6u);
    EXPECT_FLOAT_EQ(frac, 0.5f);
    keys.RemoveKey(1);
    EXPECT_EQ(keys.Naturals.Count, 2u);
    EXPECT_EQ(keys.Naturals[1], 6u);
}

TEST(FuncTreeSubVisualSequence, SimpleMode)
{
    // The range 2 to 5 holds four frames. Looping spreads the phase over all four: 0.99 * 4 = 3.96
    // is frame 5 blending into 2, with 0.96 * 255 cut to 244. Without looping there are three
    // steps: 0.5 * 3 = 1.5 is frame 3 blending into 4, with 127. At phase 1 there is no frame
    // after 5, so it is given twice with blend 0.
    struct
    {
        bool Looping;
        f32 Phase;
        u32 First, Second, Blend;
    } const cases[] = {
        {true, 0.99f, 5, 2, 244}, {false, 1.0f, 5, 5, 0}, {false, 0.0f, 2, 3, 0},
        {false, 0.5f, 3, 4, 127}, {true, 0.0f, 2, 3, 0},
    };
    CTestPlugSeam plug;
    CMwNodRef tree(new CTestTree());
    CFuncTreeSubVisualSequence sequence;
    sequence.SimpleModeStartIndex = 2;
    sequence.SimpleModeEndIndex = 5;
    for (const auto& c : cases)
    {
        sequence.SimpleModeIsLooping = c.Looping;
        sequence.ApplyToTree(c.Phase, tree.Get(), nullptr);
        // One word packs the selection: the first index in bits 0 to 11, the second in bits 12 to
        // 23 and the blend in the top 8 bits.
        const u32 word = static_cast<CTestTree*>(tree.Get())->Selection;
        EXPECT_EQ(word & 0xFFFu, c.First) << c.Looping << " at " << c.Phase;
        EXPECT_EQ((word >> 12) & 0xFFFu, c.Second) << c.Looping << " at " << c.Phase;
        EXPECT_EQ(word >> 24, c.Blend) << c.Looping << " at " << c.Phase;
    }
}

TEST(FuncTreeSubVisualSequence, KeysGiveTheSelectionAndEmptyKeysLeaveIt)
{
    CTestPlugSeam plug;
    CMwNodRef tree(new CTestTree());
    CMwNodRef keys(new CFuncKeysNatural());
    CFuncTreeSubVisualSequence sequence;
    MwNod_SetRef(sequence.SubKeys, keys.Get());
    sequence.ApplyToTree(0.5f, tree.Get(), nullptr);
    // With no keys nothing is written, so the tree still holds the value it was constructed with.
    EXPECT_EQ(static_cast<CTestTree*>(tree.Get())->Selection, 0xDEADBEEFu);

    CFuncKeysNatural* naturals = static_cast<CFuncKeysNatural*>(keys.Get());
    naturals->AddKey(0.0f);
    naturals->AddKey(2.0f);
    naturals->Naturals[0] = 0x1007; // masked to 12 bits
    naturals->Naturals[1] = 9;
    // The phase is stretched over the keys' times, here 0 to 2. Phase 0.25 is time 0.5, a quarter
    // of the way between the keys, and 0.25 * 255 is cut to 63. Without the mask, bit 12 of 0x1007
    // would spill into the second index.
    sequence.ApplyToTree(0.25f, tree.Get(), nullptr);
    EXPECT_EQ(static_cast<CTestTree*>(tree.Get())->Selection, 7u | (9u << 12) | (63u << 24));
}

TEST(FuncTreeSubVisualSequence, SubKeysOfAnotherClassFailTheRead)
{
    Bytes bytes;
    Word(bytes, 0x05031002);
    // References count from 1 into the list of nods handed to the load.
    Word(bytes, 1);
    EndMarker(bytes);
    CMwNodRef wrong(new CFuncKeysReals());
    CMwNodRef right(new CFuncKeysNatural());
    CFuncTreeSubVisualSequence sequence;
    EXPECT_EQ(FuncTest_LoadFailures(&sequence, bytes, {wrong.Get()}), 1u);
    EXPECT_EQ(sequence.SubKeys, nullptr);
    // The refused nod is back at the one count held by this test, so the failed read left no
    // reference behind.
    EXPECT_EQ(wrong->RefCount, 1u);
    EXPECT_EQ(FuncTest_LoadFailures(&sequence, bytes, {right.Get()}), 0u);
    EXPECT_EQ(sequence.SubKeys, right.Get());
    MwNod_SetRef(sequence.SubKeys, nullptr);
}

TEST(FuncVisualBlendShapeSequence, WritesWeightsOfItsOwnWidthOnly)
{
    CTestPlugSeam plug;
    CMwNodRef visual(new CTestVisual3D());
    CTestVisual3D* v = static_cast<CTestVisual3D*>(visual.Get());
    CFuncVisualBlendShapeSequence sequence;
    sequence.Keys.N = 2;
    sequence.Keys.AddKey(0.0f);
    sequence.Keys.AddKey(2.0f);
    // Values 2 and 3 belong to the key at time 2. Phase 0.5 is time 1, halfway there, so the
    // weights expected below are 0.5 and 2.
    sequence.Keys.Values[2] = 1.0f;
    sequence.Keys.Values[3] = 4.0f;

    CMwNodRef other(new CTestVisual());
    // The result tells the outcomes apart: 0 for a visual of another class, 1 for one without
    // blend shapes or with a different number of weights, and 7 when the weights were written.
    EXPECT_EQ(sequence.ApplyToVisual(0.5f, other.Get(), nullptr), 0u);
    EXPECT_EQ(sequence.ApplyToVisual(0.5f, visual.Get(), nullptr), 1u); // no blend shapes

    v->HasBlendShapes = true;
    v->Weights.SetCount(3);
    EXPECT_EQ(sequence.ApplyToVisual(0.5f, visual.Get(), nullptr), 1u);
    // The width is compared before anything is written: two values per key must not go into three
    // weights.
    EXPECT_EQ(v->BlendApplied, 0u);

    v->Weights.SetCount(2);
    SFuncKeySegmentCache* cache = nullptr;
    EXPECT_EQ(sequence.ApplyToVisual(0.5f, visual.Get(), &cache), 7u);
    EXPECT_FLOAT_EQ(v->Weights[0], 0.5f);
    EXPECT_FLOAT_EQ(v->Weights[1], 2.0f);
    EXPECT_EQ(v->BlendChanged, 1u);
    delete cache;
}

TEST(FuncPathMesh, LocationsRoundTripAndAreCountedPerHolder)
{
    CMwNodRef mesh(new CFuncPathMesh());
    CFuncPathMesh* pathMesh = static_cast<CFuncPathMesh*>(mesh.Get());
    for (u32 i = 0; i < 3; i++)
    {
        CFuncPathMeshLocation* location = new CFuncPathMeshLocation();
        location->Name.Set(i == 1 ? "Middle" : "End");
        location->Location.trans = GmVec3{f32(i), 0, 0};
        pathMesh->Locations.Add(location);
        // Adding to Locations stores the pointer without counting it. The count that the mesh
        // gives back when it is destroyed has to be taken by hand.
        location->AddRef();
    }
    std::vector<CMwNod*> nods;
    // Saving collects the nods it refers to in the order of their references. The same list then
    // serves the load, so the second mesh shares these locations instead of getting copies.
    const Bytes saved = FuncTest_Save(mesh.Get(), &nods);
    ASSERT_EQ(nods.size(), 3u);
    CMwNodRef back(new CFuncPathMesh());
    ASSERT_EQ(FuncTest_Load(back.Get(), saved, nods), 0u);
    EXPECT_EQ(static_cast<CFuncPathMesh*>(back.Get())->Locations.Count, 3u);
    EXPECT_EQ(static_cast<CFuncPathMesh*>(back.Get())->Locations[1], nods[1]);
    EXPECT_EQ(nods[1]->RefCount, 2u);

    // One location named twice: two references, each released once.
    Bytes twice;
    Word(twice, 0x05020000); // older files' empty chunk
    Word(twice, 0x05020001);
    Word(twice, 2);
    Word(twice, 1);
    Word(twice, 1);
    EndMarker(twice);
    CMwNodRef again(new CFuncPathMesh());
    ASSERT_EQ(FuncTest_Load(again.Get(), twice, {nods[0]}), 0u);
    // One count from the saved mesh, one from the loaded one and two from this mesh.
    EXPECT_EQ(nods[0]->RefCount, 4u);
    again.Set(nullptr);
    EXPECT_EQ(nods[0]->RefCount, 2u);

    CMwNodRef notLocation(new CTestVisual3D());
    CMwNodRef wrong(new CFuncPathMesh());
    // Each bad entry is reported by itself, so naming the wrong nod twice gives two failures.
    EXPECT_EQ(FuncTest_LoadFailures(wrong.Get(), twice, {notLocation.Get()}), 2u);
    EXPECT_EQ(notLocation->RefCount, 1u);
}

TEST(FuncPathMesh, VisualMemberReplacesWithCounting)
{
    CMwNodRef first(new CTestVisual3D());
    CMwNodRef second(new CTestVisual3D());
    CMwNodRef mesh(new CFuncPathMesh());
    CMwParamPath path;
    FuncTest_MakePath(path, CFuncPathMesh::ClassInfo, "Visual");
    ASSERT_EQ(mesh->SetParam(&path, first.Get()), MwParam_Ok);
    FuncTest_MakePath(path, CFuncPathMesh::ClassInfo, "Visual");
    ASSERT_EQ(mesh->SetParam(&path, second.Get()), MwParam_Ok);
    EXPECT_EQ(first->RefCount, 1u);
    EXPECT_EQ(second->RefCount, 2u);
    CMwNodRef notVisual(new CTestVisual());
    FuncTest_MakePath(path, CFuncPathMesh::ClassInfo, "Visual");
    // A visual of the wrong class is refused before the old one is released, so the member still
    // points to the second visual.
    EXPECT_EQ(mesh->SetParam(&path, notVisual.Get()), MwParam_UnknownMember);
    EXPECT_EQ(static_cast<CFuncPathMesh*>(mesh.Get())->Visual, second.Get());
}

} // namespace
