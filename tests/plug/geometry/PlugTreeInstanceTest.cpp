// Scene trees inside solids: the owner solid adopting new nodes and keeping
// their ids unique, instance nodes taking their model node's content, clones
// made for instancing; and the node's other partners: the retired gizmo node,
// render-before entries, surfaces turned by Transform, generic shaders keeping
// their colours across a class change.
#include "../shader/PlugShaderTestSupport.h"
#include "GmSurfMesh.h"
#include "MwNodRef.h"
#include "PlugLayerlessShaderTestSupport.h"
#include "PlugShaderGeneric.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugTreeGizmo.h"
#include "PlugVisualIndexedLines.h"
#include "PlugVisualLines.h"
#include "PlugVisualQuads.h"
#include "PlugVisualQuads2D.h"
#include "PlugVisualSprite.h"
#include "PlugVisualTriangles.h"
#include "PlugVisualVertexs.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

class CTestGenericShader2 : public CTestGenericShader
{
    MW_DECLARE_CLASS(CTestGenericShader2, CTestGenericShader)
};
MW_DEFINE_CLASS(CTestGenericShader2, 0x2D0C3000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestGenericShader2);
MW_DEFINE_NO_MEMBERS(CTestGenericShader2);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment(
    {&CTestShader::ClassInfo, &CTestGenericShader::ClassInfo, &CTestGenericShader2::ClassInfo}));

CMwId Named(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

std::string NameOf(const CPlugTree* node)
{
    return node->Id.IsName() ? node->Id.GetName() : "#" + std::to_string(node->Id.Value);
}

GmIso4 Translation(const GmVec3& t)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = t;
    return iso;
}

// A solid whose tree is a root with one child per name.
struct SSolidTree
{
    explicit SSolidTree(std::initializer_list<const char*> names)
    {
        Root = new CPlugTree();
        for (const char* name : names)
            Root->AddNewChild(nullptr, nullptr)->Id = Named(name);
        SolidPtr()->SetTree(Root, false);
    }
    CPlugSolid* SolidPtr() const { return static_cast<CPlugSolid*>(Solid.Nod); }
    CMwNodRef Solid{new CPlugSolid()};
    CPlugTree* Root = nullptr;
};

TEST(PlugTreeInSolid, AdoptedAndRenamedNodesKeepTheSolidsIdsUnique)
{
    SSolidTree tree({"Wheel"});
    // A sub-tree added below a node of the solid becomes the solid's.
    CPlugTree* branch = new CPlugTree();
    branch->Id = Named("Wheel");
    CPlugTree* leaf = branch->AddNewChild(nullptr, nullptr);
    leaf->Id = Named("Wheel");
    tree.Root->AddChild(branch);
    EXPECT_EQ(branch->OwnerSolid, tree.SolidPtr());
    EXPECT_EQ(leaf->OwnerSolid, tree.SolidPtr());
    EXPECT_EQ(NameOf(branch), "Wheel_ 1");
    EXPECT_EQ(NameOf(leaf), "Wheel_ 2");

    // A root renamed to a name in use is renamed again; a node that becomes
    // a root is checked the same way.
    tree.Root->Childs[0]->SetId(Named("Door"));
    branch->SetId(Named("Door"));
    EXPECT_EQ(NameOf(tree.Root->Childs[0]), "Door");
    EXPECT_NE(NameOf(branch), "Door");
    leaf->SetIsRooted(false);
    leaf->Id = Named("Door");
    leaf->SetIsRooted(true);
    EXPECT_NE(NameOf(leaf), "Door");

    // Taken out, the sub-tree belongs to no solid any more.
    CPlugTree* removed = tree.Root->RemoveChild(branch);
    ASSERT_EQ(removed, branch);
    EXPECT_EQ(branch->OwnerSolid, nullptr);
    EXPECT_EQ(leaf->OwnerSolid, nullptr);
    branch->Delete(1);
}

CPlugVisualTriangles* NewVisual()
{
    auto* visual = new CPlugVisualTriangles();
    visual->SetVertexCount(3);
    return visual;
}

// An instance node of the model's "Wheel" node, placed on its own.
CPlugTree* NewInstance(const SSolidTree& model, const GmIso4& location)
{
    CPlugTree* node = new CPlugTree();
    MwNod_SetRef(node->ModelSolid, model.Solid.Nod);
    node->ModelNodeId = Named("Wheel");
    node->SetUseLocation(true);
    node->SetLocation(location);
    return node;
}

TEST(PlugTreeInSolid, InstanceNodesTakeTheirModelNodesContent)
{
    SSolidTree model({"Wheel"});
    CPlugTree* wheel = model.Root->Childs[0];
    CMwNodRef visual(NewVisual());
    wheel->SetVisual(static_cast<CPlugVisual*>(visual.Nod), nullptr, nullptr, false);
    wheel->SetUseLocation(true);
    wheel->SetLocation(Translation({1.f, 0.f, 0.f}));

    CMwNodRef held(NewInstance(model, Translation({0.f, 5.f, 0.f})));
    auto* instance = static_cast<CPlugTree*>(held.Nod);
    EXPECT_EQ(instance->FindInModel(), wheel);
    instance->OnArchiveLoaded(); // as after a load
    EXPECT_EQ(instance->Visual, visual.Nod);
    EXPECT_EQ(instance->Location.trans.y, 5.f); // the instance keeps its own place
    EXPECT_TRUE(instance->Flags & PlugTreeFlag_LocationDirty);

    // Without the named node the search gives none; a model node on the
    // instance's own branch is not copied into itself.
    instance->ModelNodeId = Named("Door");
    EXPECT_EQ(instance->FindInModel(), nullptr);
    wheel->SetVisual(nullptr, nullptr, nullptr, false);
    MwNod_SetRef(wheel->ModelSolid, model.Solid.Nod);
    wheel->ModelNodeId = Named("Wheel");
    wheel->RefreshFromModel();
    EXPECT_EQ(wheel->Visual, nullptr);
    MwNod_SetRef(wheel->ModelSolid, nullptr);
}

TEST(PlugTreeInSolid, ClonesForInstancingInstanceTheModelAgain)
{
    SSolidTree model({"Wheel"});
    CMwNodRef visual(NewVisual());
    model.Root->Childs[0]->SetVisual(static_cast<CPlugVisual*>(visual.Nod), nullptr, nullptr, false);

    CPlugTree top;
    CPlugTree* instance = NewInstance(model, Translation({0.f, 5.f, 0.f}));
    instance->Id = Named("FrontWheel");
    top.AddChild(instance);
    instance->RefreshFromModel();
    CPlugTree* plain = top.AddNewChild(nullptr, nullptr);
    plain->SetIsRooted(false); // not a root: left out of the clone

    CPlugTree* copy = top.CloneForInstance();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Childs.Count, 1u);
    const CPlugTree* copied = copy->Childs[0];
    EXPECT_EQ(copied->ModelSolid, model.Solid.Nod); // an instance of the same model node
    EXPECT_EQ(copied->ModelNodeId.Value, Named("Wheel").Value);
    EXPECT_EQ(NameOf(copied), "FrontWheel");
    EXPECT_EQ(copied->Visual, visual.Nod);
    EXPECT_EQ(copied->Location.trans.y, 5.f);
    EXPECT_TRUE(copied->Flags & PlugTreeFlag_IsRooted);
    copy->Delete(1);

    // A node that is no instance is cloned as it is.
    CPlugTree* alone = CPlugTree::CloneInstance(plain);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->ModelSolid, nullptr);
    alone->Delete(1);
}

TEST(PlugTreeGizmo, BuildsItsDisplayAndAnswersAsATree)
{
    CMwNodRef nod(CMwNod_CreateByClassId(PlugClassId_TreeGizmo));
    ASSERT_NE(nod.Nod, nullptr);
    EXPECT_EQ(nod.Nod->GetClassId(), PlugClassId_Tree);
    auto* gizmo = static_cast<CPlugTreeGizmo*>(nod.Nod);
    ASSERT_EQ(gizmo->Childs.Count, 2u);
    EXPECT_EQ(gizmo->Childs[0], gizmo->GetGizmoTree());
    ASSERT_EQ(gizmo->GetGizmoTree()->Childs.Count, 2u);
    EXPECT_TRUE(gizmo->GetGizmoTree()->Childs[0]->Visual->IsA(CPlugVisualQuads::ClassInfo.ClassId));
    EXPECT_TRUE(gizmo->GetGizmoTree()->Childs[1]->Visual->IsA(CPlugVisualLines::ClassInfo.ClassId));
    EXPECT_EQ(gizmo->Childs[1]->Visual, gizmo->Lines);
    EXPECT_TRUE(gizmo->Lines->UsesVertexColor());
    // A clone is a plain tree: the gizmo's children come with CloneTree.
    CPlugTree* copy = CPlugTree::CloneNode(gizmo);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Childs.Count, 0u);
    copy->Delete(1);
    // Once its children are gone the gizmo no longer names a sub-tree.
    gizmo->DeleteAllChilds();
    EXPECT_EQ(gizmo->GetGizmoTree(), nullptr);
}

// A pass known by a name, as a pass that renders before the rest is named.
class CNamedPass : public CPlugShaderPass
{
public:
    CMwId* GetIdPtr() override { return &Name; }
    CMwId Name;
};

TEST(PlugTree, RenderBeforeEntriesNameAPassOfTheShader)
{
    CMwNodRef shader(new CTestShader());
    auto* plain = static_cast<CTestShader*>(shader.Nod);
    auto* pass = new CNamedPass();
    pass->Name = Named("Water");
    pass->AddRef();
    plain->Passes[0] = pass;
    plain->PassCount = 1;

    CPlugTree node;
    CMwNodRef visual(NewVisual());
    node.SetVisual(static_cast<CPlugVisual*>(visual.Nod), plain, nullptr, false);
    struct SCase
    {
        const char* Target;
        bool Sets;
    } cases[] = {{"Glass", false}, {"Water", true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Target);
        node.SetFlag(PlugTreeFlag_UseRenderBefore, false);
        CSystemParametrization current;
        CSystemParamSwitch entry(Named("RenderBefore").Value, Named(c.Target).Value);
        current.AddEntry(&entry);
        CSystemParametrization applied(1);
        node.ApplyParametrization(&current, &applied, nullptr);
        EXPECT_EQ((node.Flags & PlugTreeFlag_UseRenderBefore) != 0, c.Sets);
        EXPECT_EQ(applied.GetEntryCount(), c.Sets ? 1u : 0u);
    }
    // Without a shader the entries are not looked at.
    CPlugTree empty;
    CSystemParametrization current;
    CSystemParamSwitch entry(Named("RenderBefore").Value, Named("Water").Value);
    current.AddEntry(&entry);
    empty.ApplyParametrization(&current, nullptr, nullptr);
    EXPECT_FALSE(empty.Flags & PlugTreeFlag_UseRenderBefore);
}

TEST(PlugTree, TransformTurnsTheSurfaceWithTheVisual)
{
    GmSurfMesh* mesh = new GmSurfMesh();
    mesh->Vertices.Add({1.f, 0.f, 0.f});
    CMwNodRef surface(new CPlugSurface());
    static_cast<CPlugSurface*>(surface.Nod)->SetGeom(mesh);
    CPlugTree node;
    node.SetSurface(surface.Nod);
    GmIso4 quarter; // a quarter turn about z, and a move the content does not take
    quarter.rot = {0.f, -1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    quarter.trans = {0.f, 0.f, 9.f};
    node.Transform(quarter);
    EXPECT_NEAR(mesh->Vertices[0].x, 0.f, 1e-6f);
    EXPECT_NEAR(mesh->Vertices[0].y, 1.f, 1e-6f);
    EXPECT_NEAR(mesh->Vertices[0].z, 0.f, 1e-6f);
    EXPECT_EQ(node.Location.trans.z, 9.f);
}

TEST(PlugTree, GenericShadersKeepTheirColoursAcrossAClassChange)
{
    CMwNodRef shader(new CTestGenericShader());
    auto* first = static_cast<CTestGenericShader*>(shader.Nod);
    const f32 colour[4] = {1.f, 0.5f, 0.25f, 0.8f};
    first->SetRenderState(2, colour);
    CPlugTree node;
    CMwNodRef visual(NewVisual());
    node.SetVisual(static_cast<CPlugVisual*>(visual.Nod), first, nullptr, false);

    CMwNod* changed = node.ChangeShaderClass(CTestGenericShader2::ClassInfo.ClassId);
    ASSERT_NE(changed, first);
    ASSERT_TRUE(changed->IsA(CTestGenericShader2::ClassInfo.ClassId));
    const SPlugShaderRenderState& state = static_cast<CTestGenericShader*>(changed)->RenderState;
    EXPECT_EQ(state.ColorA[1], 0.5f);
    EXPECT_EQ(state.StateBits, first->RenderState.StateBits);

    // A shader of another family starts from its own state.
    CMwNod* other = node.ChangeShaderClass(TestShaderClassId);
    EXPECT_TRUE(other->IsA(TestShaderClassId));
}

// The shader state a visual leaves, as the setters named give it directly.
bool SameShaderState(const CTestGenericShader& a, const CTestGenericShader& b)
{
    return std::memcmp(&a.RenderState, &b.RenderState, sizeof(a.RenderState)) == 0 &&
           a.OptionWord0 == b.OptionWord0 && a.OptionWord1 == b.OptionWord1 && a.OptionWord2 == b.OptionWord2 &&
           a.OptionWord3 == b.OptionWord3;
}

TEST(PlugVisual, PointLineSpriteAnd2DVisualsSetAGenericShadersColours)
{
    const f32 red[4] = {1.f, 0.f, 0.f, 1.f};
    const f32 white[4] = {1.f, 1.f, 1.f, 1.f};
    struct SCase
    {
        const char* What;
        CPlugVisual* (*Make)();
        u32 Kind; // the render state the shader should end in
        const f32* Colour;
        bool OptionBit10;
    };
    const SCase cases[] = {
        {"points", [] { return static_cast<CPlugVisual*>(new CPlugVisualVertexs()); }, 1, nullptr, false},
        {"lines", [] { return static_cast<CPlugVisual*>(new CPlugVisualLines()); }, 1, nullptr, false},
        {"indexed lines", [] { return static_cast<CPlugVisual*>(new CPlugVisualIndexedLines()); }, 1, nullptr, false},
        {"2-D, coloured", [] {
             auto* v = new CPlugVisualQuads2D();
             v->SetUseVertexColor(true);
             return static_cast<CPlugVisual*>(v);
         }, 1, nullptr, true},
        {"2-D, plain", [] {
             auto* v = new CPlugVisualQuads2D();
             v->SetUseVertexColor(false);
             return static_cast<CPlugVisual*>(v);
         }, 0, white, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        CMwNodRef visual(c.Make());
        CTestGenericShader shader, expected;
        shader.SetRenderState(2, red);
        expected.SetRenderState(2, red);
        static_cast<CPlugVisual*>(visual.Nod)->ApplyToShader(&shader);
        expected.SetRenderState(c.Kind, c.Colour);
        if (c.OptionBit10)
            expected.SetOptionBit10(true);
        EXPECT_TRUE(SameShaderState(shader, expected));
    }

    // A sprite clears its texture-coordinate options first.
    CPlugVisualSprite sprite;
    CTestGenericShader shader, expected;
    shader.OptionWord1 = expected.OptionWord1 = 0xFFFFFFFFu;
    sprite.ApplyToShader(&shader);
    expected.SetOptionBits4To15(0);
    expected.SetOptionBit12(false);
    expected.SetRenderState(1, nullptr);
    EXPECT_TRUE(SameShaderState(shader, expected));

    // Shaders of other families are left alone.
    CTestShader plain;
    const u32 before = plain.OptionWord0;
    CPlugVisualLines lines;
    lines.ApplyToShader(&plain);
    EXPECT_EQ(plain.OptionWord0, before);
}

} // namespace
