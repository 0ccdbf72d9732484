/*
 * Checks how a solid merges sibling nodes, follows the packing switch and passes shader and atlas
 * data on to its visuals. The merge tests start from a BrotherFixture, a root with two children
 * that would merge as they stand, and compare merges, children and vertex counts after the call.
 * The merge is run directly or through ApplyParametrization. The other tests build small trees by
 * hand, and there order matters: attaching a shader to a node can rewrite its option words, so the
 * tests set those words after the attach.
 */
#include "MwNodRef.h"
#include "PlugGeometryUtils.h"
#include "PlugMaterial.h"
#include "../shader/PlugShaderTestSupport.h"
#include "PlugSolid.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugShaderApply.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualSprite.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

using Visual = CPlugVisualIndexedTriangles;

// Two triangles over vertices 0 to 3. MakeVisual gives the same six indices to a visual of any
// size, so its count must be at least four.
const std::vector<u16> Quad = {0, 1, 2, 2, 1, 3};

// Builds a visual whose x runs up from first while y alternates between 0 and 1: a count of 4 from
// 10 gives (10,0), (11,1), (12,0), (13,1). The box is updated last because it depends on the
// vertices. The caller must hand the result to a node or a reference.
Visual* MakeVisual(u32 count, f32 first)
{
    Visual* visual = new Visual();
    visual->SetVertexCount(count);
    for (u32 i = 0; i < count; i++)
        visual->Vertices[i] = {{first + f32(i), f32(i % 2), 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    visual->GetIndexBuffer()->CopyIndices(Quad.data(), u32(Quad.size()), 0, 0);
    visual->UpdateBBox();
    return visual;
}

// Two brothers that can merge: one shader, two materials of merge key 0,
// indexed-triangle visuals of four vertices each.
struct BrotherFixture
{
    // Members are destroyed after the destructor's body has run, so these three references keep
    // the shader and materials alive until the tree that uses them is deleted.
    CMwNodRef Shader{new CTestShader()};
    CMwNodRef MaterialA{new CPlugMaterial()};
    CMwNodRef MaterialB{new CPlugMaterial()};
    CPlugTree* Root = new CPlugTree();
    CPlugTree* A = nullptr;
    CPlugTree* B = nullptr;

    BrotherFixture()
    {
        // The nodes hold the only references to their visuals.
        A = AddBrother(MakeVisual(4, 0.f), MaterialA);
        B = AddBrother(MakeVisual(4, 10.f), MaterialB);
    }
    // The fixture deletes whatever Root points to. A test that gives the tree to a solid must put
    // another tree here first, or the same nodes would have two owners.
    ~BrotherFixture() { Root->Delete(1); }

    CPlugTree* AddBrother(CPlugVisual* visual, CMwNodRef& material)
    {
        CPlugTree* node = Root->AddNewChild(nullptr, nullptr);
        node->SetVisual(visual, nullptr,
                        static_cast<CPlugMaterial*>(material.Get()), false);
        // The shader goes straight into the node's field. Passing it to AddNewChild would run its
        // program-input check and could change the option words that the cases rely on.
        MwNod_SetRef(node->Shader, Shader.Get());
        return node;
    }
};

// The material's main shader becomes one whose option word gives merge key 5.
void GiveKeyedShader(CMwNodRef& material, CMwNodRef& shader)
{
    // The merge key starts at bit 10, so key 5 is 5 << 10, or 0x1400, set together with bit 5 on
    // top of the initial word.
    static_cast<CPlugShader*>(shader.Get())->OptionWord2 = PlugShader_InitialOption2 | 0x20u | (5u << 10);
    auto* m = static_cast<CPlugMaterial*>(material.Get());
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs the
    // helper to return void.
    ASSERT_TRUE(m->Shaders.SetCount(1));
    m->Shaders[0].Current.Set(shader.Get());
}

TEST(PlugSolidMergeBrotherTrees, MergesOnlyBrothersThatMayShareOneVisual)
{
    struct Case
    {
        const char* Name;
        std::function<void(BrotherFixture&)> Arrange;
        u32 Merges;
        u32 Children;
    };
    // Each row gets a fresh fixture. 1 and 1 mean that B was merged into A and removed, 0 and 2
    // that nothing changed, and 1 and 2 that B gave up its visual but its node stayed for the sake
    // of its child.
    const Case cases[] = {
        {"equal keys", [](BrotherFixture&) {}, 1, 1},
        {"equal keys from the shaders",
         [](BrotherFixture& f) {
             CMwNodRef keyed(new CTestShader());
             GiveKeyedShader(f.MaterialA, keyed);
             GiveKeyedShader(f.MaterialB, keyed);
         },
         1, 1},
        {"different keys",
         [](BrotherFixture& f) {
             CMwNodRef keyed(new CTestShader());
             GiveKeyedShader(f.MaterialB, keyed);
         },
         0, 2},
        {"a shared material",
         [](BrotherFixture& f) { f.B->SetVisual(f.B->Visual, nullptr, f.A->Material, false); }, 0, 2},
        {"another shader",
         [](BrotherFixture& f) {
             CMwNodRef other(new CTestShader());
             MwNod_SetRef(f.B->Shader, other.Get());
         },
         0, 2},
        {"one of them hidden", [](BrotherFixture& f) { f.B->Flags &= ~(1u << 3); }, 0, 2},
        {"one of them placed", [](BrotherFixture& f) { f.A->Flags |= 1u << 2; }, 0, 2},
        {"drawn before the others", [](BrotherFixture& f) { f.B->Flags |= 1u << 12; }, 0, 2},
        {"a shader kept apart", [](BrotherFixture& f) { static_cast<CPlugShader*>(f.Shader.Get())->OptionWord1 |= 1u << 22; },
         0, 2},
        {"a brother with children stays, emptied", [](BrotherFixture& f) { f.B->AddNewChild(nullptr, nullptr); },
         1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        BrotherFixture f;
        c.Arrange(f);
        u32 merges = 0;
        CPlugSolid::MergeBrotherTrees(f.Root, &merges);
        EXPECT_EQ(merges, c.Merges);
        ASSERT_EQ(f.Root->Childs.Count, c.Children);
        // The first brother is the one that survives a merge, so child 0 has 4 + 4 = 8 vertices
        // after one and its own 4 otherwise.
        CPlugVisual* kept = f.Root->Childs[0]->Visual;
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetVertexCount(), c.Merges ? 8u : 4u);
        EXPECT_EQ(kept->SubVisuals.Count, 0u);
        // B may be looked at only when two children are left; after a merge down to one child, f.B
        // no longer names a node of the tree.
        if (c.Merges && c.Children == 2)
        {
            EXPECT_EQ(f.B->Visual, nullptr);
            EXPECT_EQ(f.B->Material, nullptr);
        }
    }
}

TEST(PlugSolidMergeBrotherTrees, PackingFollowsTheParametrizationInForce)
{
    struct Case
    {
        const char* Name;
        s32 Switch; // -1: the set does not carry it
        bool WithModel;
        u32 Children;
    };
    const Case cases[] = {
        {"switched on", 1, false, 1},
        {"switched off", 0, false, 2},
        {"absent", -1, false, 2},
        {"a solid with a model keeps its tree", 1, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        BrotherFixture f;
        CPlugTree* root = f.Root;
        f.Root = new CPlugTree(); // the solid takes the brothers' tree
        CMwNodRef solidRef(new CPlugSolid());
        auto* solid = static_cast<CPlugSolid*>(solidRef.Get());
        CMwNodRef model(new CPlugSolid());
        if (c.WithModel)
        {
            solid->SetUseModel(false); // keeps the tree below, not the model's
            ASSERT_TRUE(solid->SetModel(static_cast<CPlugSolid*>(model.Get())));
        }
        solid->SetTree(root, false);
        CSystemParametrization current;
        // For the absent case the switch is built with -1 converted to u32, but that value is
        // never used because the entry is not added.
        CSystemParamSwitch pack(PlugSolid_IdPackBrotherShaders.Value, u32(c.Switch));
        if (c.Switch >= 0)
            current.AddEntry(&pack);
        CSystemParametrization recorded(1);
        solid->ApplyParametrization(&current, &recorded, nullptr);
        EXPECT_EQ(root->Childs.Count, c.Children);
        // Both keys are recorded as looked at.
        CSystemParamSwitch probe(PlugSolid_IdPackBrotherShaders.Value, 0);
        // The terrain key is never put in current, and the packing key is missing there in the
        // absent case, yet both must appear in recorded: a lookup is noted even when it finds
        // nothing.
        EXPECT_TRUE(recorded.FindEntry(probe));
        CSystemParamSwitch terrain(PlugSolid_IdCtnTerrainModifier.Value, 0);
        EXPECT_TRUE(recorded.FindEntry(terrain));
    }
}

// An apply shader with one layer named name, sampling bitmap.
CMwNodRef LayeredShader(const char* name, CMwNod* bitmap)
{
    CMwNodRef shader(new CPlugShaderApply());
    CMwId id;
    id.SetFromName(name);
    static_cast<CPlugShaderApply*>(shader.Get())->AddBitmapLayer(bitmap, 0)->SetName(id);
    return shader;
}

TEST(PlugSolidLoad, SpritesTakeTheAtlasOfTheBitmapTheirShadersDiffuseLayerSamples)
{
    CMwNodRef atlas(new CPlugBitmapAtlas());
    // The two entries split the bitmap into a left and a right half, which gives the atlas a
    // rectangle count that differs from the single one of a sprite without an atlas.
    static_cast<CPlugBitmapAtlas*>(atlas.Get())->AddEntry({0.f, 0.f, 0.5f, 1.f}, CMwId());
    static_cast<CPlugBitmapAtlas*>(atlas.Get())->AddEntry({0.5f, 0.f, 1.f, 1.f}, CMwId());
    CMwNodRef bitmap(new CPlugBitmap());
    static_cast<CPlugBitmap*>(bitmap.Get())->Atlas.Set(atlas.Get());

    // One sprite node drawn through a "Diffuse" layer, one through a layer of
    // another name: only the first takes the atlas.
    CPlugSolid solid;
    CPlugTree* root = new CPlugTree();
    CPlugVisualSprite* sprites[2] = {};
    const char* layerNames[2] = {"Diffuse", "Normal"};
    for (u32 i = 0; i < 2; i++)
    {
        CPlugTree* node = root->AddNewChild(nullptr, nullptr);
        sprites[i] = new CPlugVisualSprite();
        node->SetVisual(sprites[i], nullptr, nullptr, false);
        CMwNodRef shader = LayeredShader(layerNames[i], bitmap.Get());
        MwNod_SetRef(node->Shader, shader.Get());
    }
    solid.SetTree(root, true);
    // Nothing is read from an archive here, so the step that follows a load is called by hand; the
    // atlas is expected on the sprite only after it.
    solid.OnArchiveLoaded();
    EXPECT_EQ(sprites[0]->BitmapAtlas, atlas.Get());
    EXPECT_EQ(sprites[0]->AtlasRects.Count, 2u);
    EXPECT_EQ(sprites[1]->BitmapAtlas, nullptr);
    EXPECT_EQ(sprites[1]->AtlasRects.Count, 1u);
}

TEST(PlugSolidMergeBrotherTrees, ASharedVisualIsCopiedBeforeItGrows)
{
    BrotherFixture f;
    // Another holder draws A's visual too.
    CMwNodRef shared(f.A->Visual);
    u32 merges = 0;
    CPlugSolid::MergeBrotherTrees(f.Root, &merges);
    EXPECT_EQ(merges, 1u);
    ASSERT_EQ(f.Root->Childs.Count, 1u);
    CPlugVisual* merged = f.Root->Childs[0]->Visual;
    ASSERT_NE(merged, nullptr);
    // The extra reference gives A's visual a second holder. Growing it in place would change what
    // that holder draws, so the node must end up with a new visual of 8 vertices while the shared
    // one stays at 4.
    EXPECT_NE(merged, shared.Get());
    EXPECT_EQ(merged->GetVertexCount(), 8u);
    EXPECT_EQ(static_cast<CPlugVisual*>(shared.Get())->GetVertexCount(), 4u);
}

TEST(PlugSolidMergeBrotherTrees, AMergePastSixteenBitIndicesIsSkipped)
{
    BrotherFixture f;
    // Each visual alone fits 16-bit indices, but together they have 70000 vertices, more than the
    // 65536 that such an index can address. Both must come through with their counts unchanged.
    f.A->SetVisual(MakeVisual(40000, 0.f), nullptr, nullptr, false);
    f.B->SetVisual(MakeVisual(30000, 0.f), nullptr, nullptr, false);
    u32 merges = 0;
    CPlugSolid::MergeBrotherTrees(f.Root, &merges);
    EXPECT_EQ(merges, 0u);
    ASSERT_EQ(f.Root->Childs.Count, 2u);
    EXPECT_EQ(f.A->Visual->GetVertexCount(), 40000u);
    EXPECT_EQ(f.B->Visual->GetVertexCount(), 30000u);
}

TEST(PlugSolidShaderNeeds, VisualsTakeTheShadersNormalsColoursAndPacking)
{
    CMwNodRef shader(new CTestShader());
    CMwNodRef visual(MakeVisual(4, 0.f));
    CPlugTree* root = new CPlugTree();
    root->AddNewChild(static_cast<CPlugVisual*>(visual.Get()), shader.Get());
    // Set after the node takes the shader: attaching it runs the shader's own
    // program-input check, which rewrites these words.
    static_cast<CPlugShader*>(shader.Get())->OptionWord3 = (1u << 6) | (1u << 9);
    CPlugTree* bare = root->AddNewChild(MakeVisual(4, 0.f), nullptr); // neither shader nor material
    // Taken before the call, so that the last check can show that a node without a shader keeps
    // its flags, packing bits included.
    const u32 bareFlags = bare->Visual->GetFlags();
    CPlugSolid solid;
    solid.SetTree(root, false);
    const u32 pack = 5;
    solid.ApplyShaderNeedsToVisuals(&pack);
    auto* drawn = static_cast<CPlugVisual*>(visual.Get());
    EXPECT_TRUE(drawn->UsesVertexNormal());
    EXPECT_TRUE(drawn->UsesVertexColor());
    // The packing value lands in bits 20 to 22 of the visual's flags: 5 is stored as 0x500000, and
    // the shift and the mask of 7 bring it back.
    EXPECT_EQ((drawn->GetFlags() >> 20) & 7u, 5u);
    EXPECT_EQ(bare->Visual->GetFlags(), bareFlags);
}

TEST(PlugPreLightUvs, OnlyShadersWithAPreLightLayerGiveAnIndex)
{
    CMwNodRef held(new CTestShader());
    auto* shader = static_cast<CTestShader*>(held.Get());
    shader->Names = {"Diffuse", "PreLightGenTx"};
    // The two lists run in parallel. The pre-light layer is at position 1, so the index returned
    // is TexCoords[1], which is 2.
    shader->TexCoords = {0, 2};
    s32 index = -1;
    EXPECT_FALSE(CPlugShader_GetPreLightUvIndex(nullptr, &index));
    EXPECT_FALSE(CPlugShader_GetPreLightUvIndex(shader, &index)); // flag bit 12 clear
    shader->OptionWord3 |= 1u << 12;
    ASSERT_TRUE(CPlugShader_GetPreLightUvIndex(shader, &index));
    EXPECT_EQ(index, 2);
    // This bit of the first option word overrules the other one: the layer and bit 12 are still
    // there, yet no index is given.
    shader->OptionWord0 |= 1u << 9;
    EXPECT_FALSE(CPlugShader_GetPreLightUvIndex(shader, &index));
    shader->OptionWord0 &= ~(1u << 9);

    CPlugTree* root = new CPlugTree();
    CMwNodRef visual(MakeVisual(4, 0.f));
    root->AddNewChild(static_cast<CPlugVisual*>(visual.Get()), shader);
    root->AddNewChild(MakeVisual(4, 0.f), nullptr); // no shader: left out
    // Attaching the shader ran its program-input check: describe it again.
    shader->TexCoords = {0, 2};
    shader->OptionWord3 |= 1u << 12;
    shader->OptionWord0 &= ~(1u << 9);
    CFastBuffer<SPlugPreLightUv> list;
    list.Add(SPlugPreLightUv{nullptr, 3}); // emptied first
    CPlugTree_CollectPreLightUvs(root, &list);
    ASSERT_EQ(list.Count, 1u);
    EXPECT_EQ(list[0].Visual, visual.Get());
    EXPECT_EQ(list[0].TexCoordIndex, 2u);
    // No solid took this tree, so the test deletes it itself, after the last look at the list.
    root->Delete(1);
}

} // namespace
