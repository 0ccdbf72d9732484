// The solid tree generator: generation, data correction, instance nodes
// copied from their model nodes, merged instances with their light copies and
// the usages their shaders read, replaced materials and re-timed functions,
// the guard against a solid that generates itself, and its chunks.
#include "../shader/PlugShaderTestSupport.h"
#include "../geometry/PlugGeometryTestSupport.h"
#include "EngineTestEnvironment.h"
#include "FuncTreeRotate.h"
#include "FunctionEngine.h"
#include "GmSurfMesh.h"
#include "LogTestSupport.h"
#include "MwEngineMain.h"
#include "MwNodRef.h"
#include "PlugEngine.h"
#include "PlugIndexBuffer.h"
#include "PlugMaterial.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugTree.h"
#include "PlugTreeGenSolid.h"
#include "PlugTreeLight.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVertexFormat.h"
#include "PlugVisualSprite.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemParametrizationStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The function classes too: re-timing copies a node's function through an
// object image.
::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CEngineTestEnvironment(
    {SystemEngine_RegisterClasses, PlugEngine_RegisterClasses, FunctionEngine_RegisterClasses},
    {&CTestShader::ClassInfo}));

// A shader whose vertex inputs are set by the test: it has no programs to
// derive them from.
class CFixedInputsShader : public CTestShader
{
public:
    // The mask is stored directly in the word that holds the shader's inputs. It stays as given
    // because CheckProgramInputs is overridden to do nothing.
    explicit CFixedInputsShader(u32 inputs) { OptionWord3 = inputs; }
    void CheckProgramInputs(CPlugMessageContext*) override {}
};

// Gives the id for a name, so that tests can compare node ids with readable text.
CMwId Named(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// A placement that only moves along x. The rotation part stays the identity, so expected positions
// are plain sums of x values.
GmIso4 At(f32 x)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = {x, 0.f, 0.f};
    return iso;
}

// A strip of count vertices along x, as triangles.
CPlugVisualIndexedTriangles* Strip(u32 count)
{
    // A count of n gives n - 2 triangles: 4 vertices give (0, 1, 2) and (1, 2, 3). The y value
    // alternates between 0 and 1 so that no triangle is flat. Vertex 0 lies at x = 0, which lets
    // the merge tests read a copy's placement straight from its first vertex. Indices are 16-bit,
    // so count must not pass 65536.
    auto* visual = new CPlugVisualIndexedTriangles();
    visual->SetVertexCount(count);
    std::vector<u16> indices;
    for (u32 i = 0; i < count; i++)
    {
        visual->Vertices[i] = {{f32(i), f32(i % 2), 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
        if (i + 2 < count)
            indices.insert(indices.end(), {u16(i), u16(i + 1), u16(i + 2)});
    }
    visual->GetIndexBuffer()->CopyIndices(indices.data(), u32(indices.size()), 0, 0);
    visual->UpdateBBox();
    return visual;
}

// Returns a new node that nobody holds yet; SetUp puts it in a CMwNodRef before handing it to the
// body. The single triangle makes the triangle count of a merged surface equal to the number of
// placements.
CPlugSurface* OneTriangleSurface()
{
    auto* mesh = new GmSurfMesh();
    mesh->Vertices.Add({0, 0, 0});
    mesh->Vertices.Add({1, 0, 0});
    mesh->Vertices.Add({0, 1, 0});
    mesh->Triangles.Add(GmSurfMeshTriangle{0, 1, 2, 0, 0, 0});
    auto* surface = new CPlugSurface();
    surface->SetGeom(mesh);
    return surface;
}

// The solid "Rock": a body with a strip visual and a collision triangle, and
// a light node below a holder node.
class PlugTreeGenSolidTest : public ::testing::Test
{
protected:
    // Reads VertexCount, so a test that needs another size sets it and calls this again; the
    // references then let go of the earlier solid and generator. The child order matters to the
    // tests: the body is child 0, the holder of the light is child 1, and a node from
    // AddInstanceNode becomes child 2.
    void SetUp() override
    {
        SolidRef.Set(new CPlugSolid());
        CPlugTree* root = new CPlugTree();
        root->SetId(Named("Rock"));
        CPlugTree* body = root->AddNewChild(nullptr, nullptr);
        body->SetId(Named("Body"));
        // The local reference keeps the new visual alive until the body has taken it, and drops
        // its own hold at the end of the function.
        CMwNodRef visual(Strip(VertexCount));
        body->SetVisual(static_cast<CPlugVisual*>(visual.Get()), nullptr, nullptr, false);
        // A shader that takes no inputs, so that materials can be set.
        MwNod_SetRef(body->Shader, new CTestShader());
        CMwNodRef surface(OneTriangleSurface());
        body->SetSurface(surface.Get());
        CPlugTree* holder = root->AddNewChild(nullptr, nullptr);
        // The light sits one level down, so a copy that carries lights has to keep the holder on
        // the way to it.
        holder->AddChild(new CPlugTreeLight());
        Solid()->SetTree(root, false);
        GeneratorRef.Set(new CPlugTreeGenSolid());
        Generator()->SetSolid(Solid());
    }
    void TearDown() override
    {
        // The trees are children of Scene, so they must let go of the generator before Scene is
        // deleted. Trees and Scene keep their old values afterwards: a test that calls this by
        // hand must reset both.
        for (CPlugTree* tree : Trees)
            tree->SetGenerator(nullptr, false);
        delete Scene;
    }

    CPlugSolid* Solid() const { return static_cast<CPlugSolid*>(SolidRef.Get()); }
    CPlugTreeGenSolid* Generator() const { return static_cast<CPlugTreeGenSolid*>(GeneratorRef.Get()); }

    // count trees under one scene root at x = 0, 10, 20 ..., each using the generator.
    void MakeScene(u32 count)
    {
        // Call this once per set-up, because a second call would lose the first scene. The trees
        // start without content, and each test calls Generate itself. With merging on, generating
        // one tree also takes in the placements of the others made here.
        Scene = new CPlugTree();
        for (u32 i = 0; i < count; i++)
        {
            CPlugTree* tree = Scene->AddNewChild(nullptr, nullptr);
            tree->SetLocation(At(10.f * f32(i)));
            tree->SetUseLocation(true);
            tree->SetGenerator(Generator(), false);
            Trees.push_back(tree);
        }
    }

    // A node of the solid's tree that stands for the node "Part" of a model
    // solid, placed at x; the part shows a strip of partVertices.
    CPlugTree* AddInstanceNode(u32 partVertices, f32 x)
    {
        // ModelRef keeps the model solid for the length of the test. Call this before generating,
        // since it adds to the tree that Generate copies.
        ModelRef.Set(new CPlugSolid());
        CPlugTree* root = new CPlugTree();
        root->SetId(Named("Model"));
        CPlugTree* part = root->AddNewChild(nullptr, nullptr);
        part->SetId(Named("Part"));
        CMwNodRef visual(Strip(partVertices));
        part->SetVisual(static_cast<CPlugVisual*>(visual.Get()), nullptr, nullptr, false);
        static_cast<CPlugSolid*>(ModelRef.Get())->SetTree(root, false);
        CPlugTree* instance = Solid()->Tree->AddNewChild(nullptr, nullptr);
        instance->SetId(Named("Instance"));
        // The solid and the node id together name the source node. The instance node has no visual
        // of its own, so a visual found on its copy must come from the model.
        MwNod_SetRef(instance->ModelSolid, ModelRef.Get());
        instance->ModelNodeId = Named("Part");
        instance->SetLocation(At(x));
        instance->SetUseLocation(true);
        return instance;
    }
    const CPlugVisual* ModelPartVisual() const
    {
        return static_cast<CPlugSolid*>(ModelRef.Get())->Tree->Childs[0]->Visual;
    }

    // Tells generated content from saved content: nodes made with AddNewChild are rooted,
    // generated copies are not. Gives the first unrooted child, or null when nothing was
    // generated.
    static const CPlugTree* GeneratedChild(const CPlugTree* tree)
    {
        for (const CPlugTree* child : tree->Childs)
            if (!child->IsRoot())
                return child;
        return nullptr;
    }

    // SetUp builds the body's strip with this many vertices, so a change takes effect only at the
    // next SetUp.
    u32 VertexCount = 4;
    CMwNodRef ModelRef;
    CMwNodRef SolidRef;
    CMwNodRef GeneratorRef;
    CPlugTree* Scene = nullptr;
    std::vector<CPlugTree*> Trees;
};

// The generator is made here because the fixture's own already has a solid.
TEST_F(PlugTreeGenSolidTest, WithoutASolidNothingChanges)
{
    CMwNodRef empty(new CPlugTreeGenSolid());
    CPlugTree tree;
    static_cast<CPlugTreeGenSolid*>(empty.Get())->Generate(&tree);
    EXPECT_EQ(tree.Childs.Count, 0u);
}

TEST_F(PlugTreeGenSolidTest, GenerationAddsACopyOfTheSolidsTreeAndUngenerationTakesItAway)
{
    MakeScene(1);
    Generator()->Generate(Trees[0]);
    const CPlugTree* copy = GeneratedChild(Trees[0]);
    ASSERT_NE(copy, nullptr);
    // The solid's root itself is copied under the tree, not just its children, so its name can
    // identify generated content later.
    EXPECT_EQ(copy->Id, Named("Rock"));
    ASSERT_EQ(copy->Childs.Count, 2u);
    // The copy's inner nodes must be unrooted as well, not only its top node.
    EXPECT_FALSE(copy->Childs[0]->Flags & PlugTreeFlag_IsRooted);
    EXPECT_EQ(copy->Childs[0]->Visual, Solid()->Tree->Childs[0]->Visual); // shared geometry
    Generator()->Ungenerate(Trees[0]);
    EXPECT_EQ(Trees[0]->Childs.Count, 0u);
}

TEST_F(PlugTreeGenSolidTest, GeneratedNamesMatchTheSolidsNameAndItsNumberedCopies)
{
    struct
    {
        // A match needs the whole name, followed by nothing or by an underscore. "Rock_" passes
        // with no number after it, "Rocky" has the right start but the wrong next character, and
        // "Roc" is too short.
        const char* name;
        bool matches;
    } const cases[] = {{"Rock", true}, {"Rock_1", true}, {"Rock_", true}, {"Rocky", false}, {"Roc", false}};
    for (const auto& c : cases)
    {
        CPlugTree tree;
        tree.SetId(Named(c.name));
        EXPECT_EQ(TreeGenSolid_IsGeneratedName(&tree, Named("Rock")), c.matches) << c.name;
    }
}

TEST_F(PlugTreeGenSolidTest, RootedCopiesSavedWithTheTreeAreRemovedOrAdopted)
{
    MakeScene(1);
    // Two rooted children carry a numbered name of the solid. One is removed as a duplicate and
    // the other is kept, renamed to "Rock" and made unrooted. The child named "Tree" matches
    // nothing and must survive untouched.
    for (u32 i = 0; i < 2; i++)
        Trees[0]->AddNewChild(nullptr, nullptr)->SetId(Named("Rock_1"));
    CPlugTree* other = Trees[0]->AddNewChild(nullptr, nullptr);
    other->SetId(Named("Tree"));
    // The capture has to exist before Generate runs, because the correction is reported during
    // that call.
    CLogCapture log;
    Generator()->Generate(Trees[0]);
    EXPECT_NE(log.Get().find("[PlugTreeGenSolid] DataCorrection : 1 Trees removed, 1 Tree made volatile"),
              std::string::npos);
    ASSERT_EQ(Trees[0]->Childs.Count, 2u); // the adopted copy is the content: no second one
    EXPECT_EQ(Trees[0]->Childs[0]->Id, Named("Rock"));
    EXPECT_FALSE(Trees[0]->Childs[0]->IsRoot());
    EXPECT_EQ(Trees[0]->Childs[1], other);

    // Generating again (the tree has a root child) keeps the one copy.
    Generator()->Generate(Trees[0]);
    EXPECT_EQ(Trees[0]->CountUnrootedChilds(), 1u);
}

TEST_F(PlugTreeGenSolidTest, MergedInstancesCoverEveryPlacementAndTheOthersGetTheLights)
{
    // All three trees are in place before the first Generate, which merges the placements it finds
    // at that moment. The merged content goes to the tree that was generated, here Trees[0].
    MakeScene(3);
    Generator()->Flags |= PlugTreeGenSolid_MergeInstances;
    Generator()->Generate(Trees[0]);
    const CPlugTree* merged = GeneratedChild(Trees[0]);
    ASSERT_NE(merged, nullptr);
    const CPlugTree* body = merged->Childs[0];
    ASSERT_NE(body->Visual, nullptr);
    // Three placements of a 4-vertex strip give 12 vertices, stored copy after copy. Vertex 4 is
    // therefore the first of the second tree, at x = 0 + 10, and vertex 8 the first of the third,
    // at x = 20.
    EXPECT_EQ(body->Visual->GetVertexCount(), 3 * VertexCount);
    // The merge must build a visual of its own; writing into the solid's would change what other
    // users of the solid show.
    EXPECT_NE(body->Visual, Solid()->Tree->Childs[0]->Visual);
    const auto* visual = static_cast<const CPlugVisualIndexedTriangles*>(body->Visual);
    EXPECT_FLOAT_EQ(visual->Vertices[VertexCount].Position.x, 10.f);
    EXPECT_FLOAT_EQ(visual->Vertices[2 * VertexCount].Position.x, 20.f);
    for (const SPlugVisualSubVisual& part : visual->SubVisuals)
        EXPECT_EQ(part.RunIndex, -1);
    const auto* surface = static_cast<const CPlugSurface*>(body->Surface);
    ASSERT_NE(surface, nullptr);
    // Collision is merged like the visual: one source triangle for each of the three placements.
    EXPECT_EQ(static_cast<const GmSurfMesh*>(surface->GetGeom())->Triangles.Count, 3u);

    for (u32 i = 1; i < 3; i++)
    {
        const CPlugTree* lights = GeneratedChild(Trees[i]);
        ASSERT_NE(lights, nullptr) << i;
        // The body is already covered by the merged visual, so only the holder and its light
        // remain below the copied root. A second body here would draw and collide twice.
        ASSERT_EQ(lights->Childs.Count, 1u);
        ASSERT_EQ(lights->Childs[0]->Childs.Count, 1u);
        EXPECT_TRUE(lights->Childs[0]->Childs[0]->IsA(PlugClassId_TreeLight));
        EXPECT_EQ(lights->Childs[0]->Childs[0]->Visual, nullptr);
        // Already served: generating it adds nothing.
        Generator()->Generate(Trees[i]);
        EXPECT_EQ(Trees[i]->CountUnrootedChilds(), 1u);
    }
}

TEST_F(PlugTreeGenSolidTest, InstanceNodesAreCopiedFromTheirModelNodeInTheirOwnPlace)
{
    AddInstanceNode(3, 5.f);
    MakeScene(1);
    Generator()->Generate(Trees[0]);
    const CPlugTree* copy = GeneratedChild(Trees[0]);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Childs.Count, 3u);
    // Child 2, after the body and the holder. Its name and place come from the instance node, and
    // its visual is the model part's own, shared rather than copied.
    const CPlugTree* instance = copy->Childs[2];
    EXPECT_EQ(instance->Id, Named("Instance"));
    EXPECT_EQ(instance->Visual, ModelPartVisual());
    EXPECT_TRUE(instance->Flags & PlugTreeFlag_UseLocation);
    EXPECT_FLOAT_EQ(instance->Location.trans.x, 5.f);
    EXPECT_FALSE(instance->IsRoot());
}

TEST_F(PlugTreeGenSolidTest, MergedInstancesRepeatTheModelContentOfInstanceNodes)
{
    AddInstanceNode(3, 5.f);
    MakeScene(2);
    Generator()->Flags |= PlugTreeGenSolid_MergeInstances;
    Generator()->Generate(Trees[0]);
    const CPlugTree* merged = GeneratedChild(Trees[0]);
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->Childs.Count, 3u);
    const CPlugVisual* visual = merged->Childs[2]->Visual;
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual, ModelPartVisual());
    // Three vertices of the model's strip for each of two trees. The places add up: 5 + 0 for the
    // first tree and 5 + 10 = 15 for the second, whose vertices start at index 3.
    ASSERT_EQ(visual->GetVertexCount(), 6u);
    const auto* triangles = static_cast<const CPlugVisualIndexedTriangles*>(visual);
    EXPECT_FLOAT_EQ(triangles->Vertices[0].Position.x, 5.f);  // the instance node's own place
    EXPECT_FLOAT_EQ(triangles->Vertices[3].Position.x, 15.f); // and the second tree's
}

TEST_F(PlugTreeGenSolidTest, MergedVisualsKeepTheUsagesTheirShaderReads)
{
    constexpr u32 Uv0 = PlugVertexMask_TexCoordField(0), Uv1 = PlugVertexMask_TexCoordField(1);
    struct
    {
        // Each source has two texture layers, normals and no colours. A usage stays only if the
        // shader reads it, so the first case drops a layer. The second drops the normals and gains
        // colours the source does not use. Layers cannot be gained that way: asking for three
        // still gives two. Without a shader the source's usages stand.
        const char* what;
        bool shader;
        u32 reads;
        u32 layers;
        bool normal, colour;
    } const cases[] = {
        {"normals and one layer", true, PlugVertexMask_Position | PlugVertexMask_Normal | Uv0, 1, true, false},
        {"colours and two layers", true, PlugVertexMask_Position | PlugVertexMask_Color0 | Uv0 | Uv1, 2, false, true},
        {"a third layer the visual lacks", true, PlugVertexMask_Position | Uv0 | Uv1 | PlugVertexMask_TexCoordField(2),
         2, false, false},
        {"no shader: what the visual has", false, 0, 2, true, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh solid, since the steps below add layers to the source
        // visual. The test framework has already called SetUp once, and the first pass simply
        // replaces those nodes.
        SetUp();
        CPlugTree* body = Solid()->Tree->Childs[0];
        CPlugVisual* source = body->Visual;
        source->AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f);
        source->AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f);
        source->SetUseVertexNormal(true);
        // Replaces the fixture's shader with one whose inputs are known, or removes it for the
        // last case.
        MwNod_SetRef(body->Shader, c.shader ? new CFixedInputsShader(c.reads) : nullptr);
        MakeScene(2);
        Generator()->Flags |= PlugTreeGenSolid_MergeInstances;
        Generator()->Generate(Trees[0]);
        const CPlugTree* merged = GeneratedChild(Trees[0]);
        ASSERT_NE(merged, nullptr) << c.what;
        const CPlugVisual* visual = merged->Childs[0]->Visual;
        ASSERT_NE(visual, source) << c.what;
        EXPECT_EQ(visual->GetVertexCount(), 2 * VertexCount) << c.what;
        EXPECT_EQ(visual->GetTexCoordLayerCount(), c.layers) << c.what;
        EXPECT_EQ(visual->UsesVertexNormal(), c.normal) << c.what;
        EXPECT_EQ(visual->UsesVertexColor(), c.colour) << c.what;
        // The solid's own visual is left as it was.
        EXPECT_EQ(source->GetTexCoordLayerCount(), 2u) << c.what;
        EXPECT_FALSE(source->UsesVertexColor()) << c.what;
        TearDown();
        // The framework calls TearDown once more after the test. With the old values left in place
        // it would touch deleted trees and delete the scene a second time.
        Trees.clear();
        Scene = nullptr;
    }
}

TEST_F(PlugTreeGenSolidTest, MergedSpritesRepeatEverySpritePerInstance)
{
    CMwNodRef sprites(new CPlugVisualSprite());
    auto* source = static_cast<CPlugVisualSprite*>(sprites.Get());
    source->SetVertexCount(2);
    // The two sprites differ only in y, so y tells which sprite a merged vertex came from and x
    // tells which tree.
    source->Vertices[0] = {{0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
    source->Vertices[1] = {{0.f, 2.f, 0.f}, {1.f, 0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
    source->SetUseVertexColor(true);
    CPlugTree* body = Solid()->Tree->Childs[0];
    body->SetVisual(source, nullptr, nullptr, false);
    MakeScene(2);
    Generator()->Flags |= PlugTreeGenSolid_MergeInstances;
    Generator()->Generate(Trees[0]);
    const CPlugTree* merged = GeneratedChild(Trees[0]);
    ASSERT_NE(merged, nullptr);
    // The class is checked before the cast below: merged sprites must stay sprites and not become
    // triangles.
    ASSERT_TRUE(merged->Childs[0]->Visual && merged->Childs[0]->Visual->IsA(0x09010000u));
    const auto* visual = static_cast<const CPlugVisualSprite*>(merged->Childs[0]->Visual);
    ASSERT_EQ(visual->Vertices.Count, 4u);
    // Two sprites per tree put the second tree's second sprite at index 2 + 1 = 3, with x = 10
    // from the tree and y = 2 from the sprite.
    EXPECT_FLOAT_EQ(visual->Vertices[3].Position.x, 10.f);
    EXPECT_FLOAT_EQ(visual->Vertices[3].Position.y, 2.f);
    EXPECT_TRUE(visual->UsesVertexColor());
}

TEST_F(PlugTreeGenSolidTest, AMergePastSixteenBitIndicesGivesEveryTreeItsOwnCopy)
{
    VertexCount = 30000;
    // Rebuilds the solid with the larger strip. Two copies would still fit in 60000 vertices, but
    // three need 90000, more than a 16-bit index can reach.
    SetUp();
    MakeScene(3);
    Generator()->Flags |= PlugTreeGenSolid_MergeInstances;
    CLogCapture log;
    // After the refused merge nobody is served by Trees[0] alone, so each tree has to be generated
    // and gets its own copy. The copies share the solid's visual as in the unmerged case.
    for (CPlugTree* tree : Trees)
        Generator()->Generate(tree);
    EXPECT_NE(log.Get().find("pass 65536 vertices"), std::string::npos);
    for (CPlugTree* tree : Trees)
    {
        const CPlugTree* copy = GeneratedChild(tree);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Childs[0]->Visual, Solid()->Tree->Childs[0]->Visual);
    }
}

TEST_F(PlugTreeGenSolidTest, ReplacedMaterialsDressEveryNodeWithAVisual)
{
    MakeScene(1);
    CMwNodRef material(new CPlugMaterial());
    Generator()->SetReplaceMaterial(static_cast<CPlugMaterial*>(material.Get()));
    // The flag is raised with no function on the solid's body, so only the material is at work
    // here.
    Generator()->Flags |= PlugTreeGenSolid_UseCustomFuncTree;
    Generator()->Generate(Trees[0]);
    const CPlugTree* copy = GeneratedChild(Trees[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Childs[0]->Material, material.Get());
    EXPECT_EQ(copy->Childs[1]->Material, nullptr); // no visual
}

// Functions are copied through object images in memory: the System and Plug
// engines run.
class PlugTreeGenSolidEnginesTest : public PlugTreeGenSolidTest
{
protected:
    void SetUp() override
    {
        // The engines are added before the base SetUp creates any nodes. A failed ASSERT leaves
        // this function early, before the solid and the generator exist.
        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        PlugTreeGenSolidTest::SetUp();
    }
    void TearDown() override
    {
        // The opposite order to SetUp: the scene, the generator and the solid go first, and only
        // then do the engines shut down. The final Release matches the AddRef made in SetUp.
        PlugTreeGenSolidTest::TearDown();
        Scene = nullptr;
        GeneratorRef.Set(nullptr);
        SolidRef.Set(nullptr);
        Main->Shutdown();
        Main->Release();
    }
    CMwEngineMain* Main = nullptr;
};

// A rotation function of period 2 s and phase 0.1 on the solid's body.
CMwNodRef BodyFunction(CPlugTree* body)
{
    // The returned reference keeps the original function at hand, so a test can compare it with
    // whatever the generated copy holds.
    CMwNodRef function(new CFuncTreeRotate());
    auto* rotate = static_cast<CFuncTreeRotate*>(function.Get());
    rotate->SetPeriod(2.f);
    rotate->SetPhase(0.1f);
    body->SetFuncTree(rotate);
    return function;
}

TEST_F(PlugTreeGenSolidEnginesTest, CustomTimingGivesEachCopyItsOwnRetimedFunction)
{
    CMwNodRef function = BodyFunction(Solid()->Tree->Childs[0]);
    CMwNodRef material(new CPlugMaterial());
    Generator()->SetReplaceMaterial(static_cast<CPlugMaterial*>(material.Get()));
    Generator()->Flags |= PlugTreeGenSolid_UseCustomFuncTree;
    Generator()->CustomFuncTreePhase = 0.25f;
    Generator()->CustomFuncTreePeriodScale = 3.f;
    MakeScene(1);
    Generator()->Generate(Trees[0]);
    const CPlugTree* copy = GeneratedChild(Trees[0]);
    ASSERT_NE(copy, nullptr);
    auto* retimed = MwNod_Cast<CFuncTreeRotate>(copy->Childs[0]->FuncTree);
    ASSERT_NE(retimed, nullptr);
    ASSERT_NE(retimed, function.Get());
    // The two settings act differently: the phase replaces the old one, 0.25 rather than 0.1 +
    // 0.25, while the period is scaled, 2 x 3 = 6. The original must keep 0.1 and 2, because the
    // solid's own body still uses it.
    EXPECT_FLOAT_EQ(retimed->GetPhaseValue(), 0.25f);
    EXPECT_FLOAT_EQ(retimed->GetPeriod(), 6.f);
    const auto* original = static_cast<const CFuncTreeRotate*>(function.Get());
    EXPECT_FLOAT_EQ(original->GetPhaseValue(), 0.1f);
    EXPECT_FLOAT_EQ(original->GetPeriod(), 2.f);
}

TEST_F(PlugTreeGenSolidEnginesTest, CustomTimingWithoutAReplacementMaterialLeavesTheFunctions)
{
    CMwNodRef function = BodyFunction(Solid()->Tree->Childs[0]);
    Generator()->Flags |= PlugTreeGenSolid_UseCustomFuncTree;
    Generator()->CustomFuncTreePhase = 0.25f;
    MakeScene(1);
    Generator()->Generate(Trees[0]);
    const CPlugTree* copy = GeneratedChild(Trees[0]);
    ASSERT_NE(copy, nullptr);
    // The flag alone is not enough. Without a replacement material the copy shares the very
    // function of the solid's body, and the phase of 0.25 is not applied.
    EXPECT_EQ(copy->Childs[0]->FuncTree, function.Get());
    EXPECT_FLOAT_EQ(static_cast<const CFuncTreeRotate*>(function.Get())->GetPhaseValue(), 0.1f);
}

TEST_F(PlugTreeGenSolidTest, ASolidThatGeneratesItselfIsGeneratedOnce)
{
    CPlugTree* inner = Solid()->Tree->AddNewChild(nullptr, nullptr);
    // A node inside the solid's tree now uses the generator of that same solid, so copying the
    // tree would lead to generating it again without end. The guard reports this in the log, and
    // the outer copy is still made.
    inner->SetGenerator(Generator(), false);
    MakeScene(1);
    CLogCapture log;
    Generator()->Generate(Trees[0]);
    EXPECT_NE(log.Get().find("holds a generator of the same solid"), std::string::npos);
    ASSERT_NE(GeneratedChild(Trees[0]), nullptr);
    // Breaks the loop from the solid through its tree and the generator back to the solid before
    // the fixture lets go of them.
    inner->SetGenerator(nullptr, false);
    // The copy's inner node took the generator too.
    const CPlugTree* copy = GeneratedChild(Trees[0]);
    for (CPlugTree* child : copy->Childs)
        child->SetGenerator(nullptr, false);
}

TEST_F(PlugTreeGenSolidTest, TheCurrentChunkSavesAndLoads)
{
    // Without a solid the reference is written as 0xFFFFFFFF, so the expected bytes hold no nested
    // node.
    Generator()->SetSolid(nullptr);
    Generator()->Flags = PlugTreeGenSolid_MergeInstances;
    Generator()->CustomFuncTreePhase = 0.25f;
    Generator()->CustomFuncTreePeriodScale = 2.f;
    Bytes expected;
    // The words under 0x09051000 come before the generator's own chunk 0x0909A003. Inside that
    // chunk the order is solid, flags, replacement material, phase and period scale, and the
    // reader depends on it.
    Word(expected, 0x09051000);
    Word(expected, 3);
    Word(expected, 0x0909A003);
    Word(expected, 0xFFFFFFFF); // no solid
    Word(expected, 1);          // flags
    Word(expected, 0xFFFFFFFF); // no replacement material
    Real(expected, 0.25f);
    Real(expected, 2.f);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteGeometryStream(*Generator()), expected);

    CMwNodRef read(new CPlugTreeGenSolid());
    // The load goes into a new generator, so the values checked below can only come from the
    // stream.
    ASSERT_EQ(ReadGeometryStream(*read.Get(), expected), 0u);
    auto* loaded = static_cast<CPlugTreeGenSolid*>(read.Get());
    EXPECT_TRUE(loaded->IsMergeInstances());
    EXPECT_FLOAT_EQ(loaded->CustomFuncTreePeriodScale, 2.f);

    // The oldest chunk holds the solid alone.
    Bytes oldest;
    // This chunk is just its id and one reference, with no flags or timing after it. A reader that
    // expected the newer fields would run into the end marker, so a result of 0 shows that the old
    // layout is still accepted.
    Word(oldest, 0x0909A000);
    Word(oldest, 0xFFFFFFFF);
    oldest.insert(oldest.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(ReadGeometryStream(*read.Get(), oldest), 0u);
}

} // namespace
