// Material effects: their chunks, kinds and list forwarding, a list that
// would hold itself, the flag set applied to a tree, and the fur shells that
// sort triangles and colour vertices.
#include "PlugMaterialFx.h"

#include "ChunkStreamTestSupport.h"
#include "PlugMaterialFxDynaBump.h"
#include "PlugMaterialFxFlags.h"
#include "PlugMaterialFxFur.h"
#include "PlugMaterialFxs.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualIndexedTriangles.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

constexpr u32 None = 0xFFFFFFFFu;

// An object's position in nods is the number that stands for it in the bytes: with {member}, a
// list holding member writes its reference as 0.
Bytes Write(CMwNod& nod, const std::vector<CMwNod*>& nods = {})
{
    return RefArchive_WriteChunks(nod, nods);
}

// Returns 0 when the chunk was read, anything else on failure. The bytes start with the chunk id
// and, unlike the result of Write, carry no end marker.
u32 Read(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods = {})
{
    return RefArchive_ReadChunk(nod, chunk, nods);
}

// A triangle visual of the vertices' first colour components.
CPlugVisualIndexedTriangles* Visual(const std::vector<f32>& shells, const std::vector<u16>& indices)
{
    // The caller must take ownership; the tests put the result straight into a CMwNodRef.
    CPlugVisualIndexedTriangles* visual = new CPlugVisualIndexedTriangles();
    for (f32 t : shells)
    {
        SPlugVertex3D vertex = {};
        // All four components get the same value, so a later difference between x and y can come
        // from the colouring alone.
        vertex.Color = {t, t, t, t};
        visual->Vertices.Add(vertex);
    }
    // Done even when no indices are given, so that GetIndexArray has an array to return in every
    // case.
    visual->EnsureIndexBuffer();
    for (u16 index : indices)
        visual->GetIndexArray()->Add(index);
    return visual;
}

std::vector<u16> Indices(CPlugVisualIndexedTriangles* visual)
{
    CFastBuffer<u16>* indices = visual->GetIndexArray();
    // A copy in buffer order, so that a test can compare the whole order of the triangles at once.
    return std::vector<u16>(indices->Items, indices->Items + indices->Count);
}

} // namespace

TEST(PlugMaterialFxTest, EffectsWriteTheirChunks)
{
    CPlugMaterialFxFur fur;
    Bytes furBytes;
    Word(furBytes, 0x0907C001);
    Word(furBytes, 2);
    Real(furBytes, 3.0f);
    Word(furBytes, None);
    Word(furBytes, 0x0907C002);
    Word(furBytes, 4);
    Real(furBytes, 1.0f);
    for (f32 v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        Real(furBytes, v);
    EXPECT_EQ(Write(fur), CatBytes({furBytes, ChunkStreamEnd}));

    CPlugMaterialFxDynaBump bump;
    Bytes bumpBytes;
    Word(bumpBytes, 0x09081002);
    for (f32 v : {30.0f, 0.5f})
        Real(bumpBytes, v);
    Word(bumpBytes, 0);
    for (f32 v : {2.0f, 5.0f})
        Real(bumpBytes, v);
    EXPECT_EQ(Write(bump), CatBytes({bumpBytes, ChunkStreamEnd}));

    CPlugMaterialFxFlags flags;
    Bytes flagBytes;
    Word(flagBytes, 0x0907B000);
    // A new flag set has bits 17, 18 and 19 on: 0x20000 + 0x40000 + 0x80000 = 0x000E0000.
    Word(flagBytes, 0x000E0000);
    EXPECT_EQ(Write(flags), CatBytes({flagBytes, ChunkStreamEnd}));

    CMwNodRef member(new CPlugMaterialFxFlags());
    CPlugMaterialFxs list;
    list.Add(static_cast<CPlugMaterialFx*>(member.Get()));
    Bytes listBytes;
    Word(listBytes, 0x0907D000);
    // The count of members comes first, then one reference for each; the 0 after it is the
    // member's place in the nods given to Write.
    Word(listBytes, 1);
    Word(listBytes, 0);
    EXPECT_EQ(Write(list, {member.Get()}), CatBytes({listBytes, ChunkStreamEnd}));

    // The old fur chunk alone keeps the default colours.
    CPlugMaterialFxFur old;
    Bytes oldBytes;
    Word(oldBytes, 0x0907C000);
    // The first word is the number of shells and the real is their thickness. Zero shells make
    // GetFxKind return 0, where a new fur effect returns 5.
    Word(oldBytes, 0);
    Real(oldBytes, 2.0f);
    ASSERT_EQ(Read(old, oldBytes), 0u);
    EXPECT_EQ(old.ShellThick, 2.0f);
    EXPECT_EQ(old.ShellHighRGB[0], 1.0f);
    EXPECT_EQ(old.GetFxKind(), 0u) << "no shells, no operation";
}

TEST(PlugMaterialFxTest, ListsForwardToTheirMembers)
{
    CMwNodRef fur(new CPlugMaterialFxFur());
    CMwNodRef bump(new CPlugMaterialFxDynaBump());
    CPlugMaterialFxs list;
    list.Add(static_cast<CPlugMaterialFx*>(fur.Get()));
    list.Add(static_cast<CPlugMaterialFx*>(bump.Get()));
    // The list joins the kind bits of its members: fur gives 5 and the bump effect adds 8, so 5 |
    // 8 = 13.
    EXPECT_EQ(list.GetFxKind(), 13u);
    // The bump effect is the second member, so the search has to go past the fur to find it.
    EXPECT_EQ(list.GetDynaFx(), bump.Get());
    CPlugMaterialFxs inner;
    EXPECT_FALSE(list.Add(&inner)) << "a list is no member";
    list.Remove(static_cast<CPlugMaterialFx*>(fur.Get()));
    EXPECT_EQ(list.MaterialFxs.Count, 1u);
    // In the list the fur had two references, the local one and the list's. Back at 1, Remove has
    // released the list's own.
    EXPECT_EQ(fur->RefCount, 1);
}

TEST(PlugMaterialFxTest, AListHoldingItselfFailsTheLoad)
{
    CPlugMaterialFxs outer;
    CPlugMaterialFxs inner;
    // Objects on the stack get a reference of their own here, so that a list letting go of them
    // brings the count down to 1 and not to 0.
    outer.AddRef();
    inner.AddRef();
    // inner is read holding outer: outer then cannot hold inner.
    Bytes holdsOuter;
    Word(holdsOuter, 0x0907D000);
    Word(holdsOuter, 1);
    Word(holdsOuter, 0);
    // The member check refuses lists when added by hand; a file gets
    // through the reader.
    ASSERT_EQ(Read(inner, holdsOuter, {&outer}), 0u);
    ASSERT_EQ(inner.MaterialFxs.Count, 1u);
    Bytes holdsInner;
    Word(holdsInner, 0x0907D000);
    Word(holdsInner, 1);
    Word(holdsInner, 0);
    // inner already holds outer, so taking inner would close the loop outer, inner, outer. The
    // read reports failure and outer stays empty.
    EXPECT_NE(Read(outer, holdsInner, {&inner}), 0u);
    EXPECT_EQ(outer.MaterialFxs.Count, 0u);
    EXPECT_NE(Read(outer, holdsInner, {&outer}), 0u) << "itself, directly";
    Bytes none;
    Word(none, 0x0907D000);
    Word(none, 0);
    // Reading an empty list replaces the member inner held. That releases its reference to outer,
    // whose count falls from 2 to the 1 added at the start.
    ASSERT_EQ(Read(inner, none), 0u);
    EXPECT_EQ(outer.RefCount, 1);
}

TEST(PlugMaterialFxTest, FlagsApplyToTheTree)
{
    CPlugMaterialFxFlags flags;
    flags.Flags = (1u << 17) | (1u << 19);
    EXPECT_EQ(flags.GetFxKind(), 2u);
    CMwNodRef visual(Visual({0.0f}, {}));
    CTestShader shader;
    shader.OptionWord3 = 1u << 9;
    // Bit 14 is on beforehand so that the test sees a bit being cleared as well as one being set:
    // 0x4000 becomes 0x0008.
    u32 treeFlags = 1u << 14;
    SPlugMaterialTree tree{&treeFlags, static_cast<CPlugVisual*>(visual.Get()), &shader};
    flags.ApplyToTree(tree);
    EXPECT_EQ(treeFlags, 1u << 3);
    EXPECT_TRUE(static_cast<CPlugVisual3D*>(visual.Get())->UsesVertexColor());

    // Without a shader the visual is left as it is.
    shader.OptionWord3 = 0;
    tree.Shader = nullptr;
    flags.ApplyToTree(tree);
    EXPECT_TRUE(static_cast<CPlugVisual3D*>(visual.Get())->UsesVertexColor());
    // Bit 16 adds 1 to the kind, on top of the 2 that the flags gave before: 2 | 1 = 3.
    flags.Flags |= 1u << 16;
    EXPECT_EQ(flags.GetFxKind(), 3u);
}

TEST(PlugMaterialFxTest, FurSortsTrianglesByShell)
{
    CPlugMaterialFxFur fur;
    // Red alone gets a range of its own, 0.2 to 0.6. The other components keep the default range
    // of 0 to 1, which leaves a shell value unchanged.
    fur.ShellLowRGB[0] = 0.2f;
    fur.ShellHighRGB[0] = 0.6f;
    // Triangle 0 starts at a vertex of shell 1.0, triangle 1 at 0.25 (bucket
    // 1 of 4), triangle 2 at a NaN (bucket 0).
    CMwNodRef visual(Visual({1.0f, 0.25f, std::nanf(""), 0.0f}, {0, 3, 3, 1, 3, 3, 2, 3, 3}));
    CPlugVisualIndexedTriangles* v = static_cast<CPlugVisualIndexedTriangles*>(visual.Get());
    // Neither flags nor a shader are set in this tree: PrepareTree has to manage with the visual.
    SPlugMaterialTree tree{nullptr, v, nullptr};
    EXPECT_EQ(fur.GetFxKind(), 5u);
    fur.PrepareTree(tree);
    // The order is by rising bucket: the NaN triangle, then 0.25, then 1.0. The three indices of a
    // triangle move together, and vertex 3 in the other two corners shows that the first corner
    // decides.
    EXPECT_EQ(Indices(v), (std::vector<u16>{2, 3, 3, 1, 3, 3, 0, 3, 3}));
    // Red runs from low to high by the shell value: 0.2 + 0.4 * 0.25 = 0.3. Green stays at 0.25
    // under its default range.
    EXPECT_FLOAT_EQ(v->Vertices.Items[1].Color.x, 0.2f + 0.4f * 0.25f);
    EXPECT_FLOAT_EQ(v->Vertices.Items[1].Color.y, 0.25f);
    EXPECT_FLOAT_EQ(v->Vertices.Items[2].Color.x, 0.2f) << "NaN counts as 0";

    // An index beyond the vertices, or a partial triangle, changes nothing.
    for (const std::vector<u16>& bad : {std::vector<u16>{0, 1, 4}, std::vector<u16>{0, 1, 2, 3}})
    {
        // With three vertices the highest valid index is 2, so 4 is out of range; the second list
        // has four indices, which is one triangle and one index left over.
        CMwNodRef other(Visual({1.0f, 0.0f, 0.5f}, bad));
        CPlugVisualIndexedTriangles* o = static_cast<CPlugVisualIndexedTriangles*>(other.Get());
        fur.PrepareTree(SPlugMaterialTree{nullptr, o, nullptr});
        EXPECT_EQ(Indices(o), bad);
        // Colouring would have turned the red of shell 1.0 into 0.6, so 1.0 shows that the
        // vertices were left alone too, not just the indices.
        EXPECT_EQ(o->Vertices.Items[0].Color.x, 1.0f);
    }
}
