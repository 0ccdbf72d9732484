// A node's shader against its visual: the options a sprite visual needs,
// replacing the shader by another class, and the sprite render mode that
// wants a sprite shader; and nodes that make their shared references their
// own through copies in memory.
#include "../shader/PlugShaderTestSupport.h"
#include "GxLightBall.h"
#include "MwEngineMain.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugEngine.h"
#include "PlugLight.h"
#include "PlugShaderApply.h"
#include "PlugShaderPass.h"
#include "PlugShaderSprite.h"
#include "PlugTreeLight.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugVisualSprite.h"
#include "PlugVisualTriangles.h"

#include <gtest/gtest.h>


// A shader of no sprite class whose first pass may carry the sprite mark and
// which answers the sprite query as told.
class CQueryShader : public CTestShader
{
    MW_DECLARE_CLASS(CQueryShader, CTestShader)
public:
    // The answer is a plain field, so a test can flip it between two updates of the same node
    // without building another shader.
    bool QuerySprite() const override { return Answer; }
    // Appends a pass, so the first call fills slot 0, the only slot that counts as the first pass.
    // The count is raised by hand before the pointer goes into the array.
    void AddMarkedPass(u8 level)
    {
        auto* pass = new CPlugShaderPass();
        pass->AddRef();
        pass->SpriteMark = true;
        pass->SpriteLevel = level;
        Passes[PassCount++] = pass;
    }
    bool Answer = false;
};
MW_DEFINE_CLASS(CQueryShader, 0x2D0C5000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CQueryShader);
MW_DEFINE_NO_MEMBERS(CQueryShader);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment(
    {&CTestShader::ClassInfo, &CQueryShader::ClassInfo}));

// The shader's texture-coordinate count in its second option word.
constexpr u32 TexCoordCountBits = 0xFu;

// GoogleTest builds a new fixture for each test, so each starts with a bare node: no visual, no
// shader. The reference held here keeps the node alive until the test ends.
struct TreeShaderTest : ::testing::Test
{
    CMwNodRef Tree{new CPlugTree()};
    CPlugTree* Node() const { return static_cast<CPlugTree*>(Tree.Nod); }
};

// All option bits are set beforehand so that a cleared one shows. With the low four masked out,
// clearing bits 4 to 15 of 0xFFFFFFFF leaves 0xFFFF0000.
TEST_F(TreeShaderTest, BindingASpriteClearsTheTexCoordOptions)
{
    CMwNodRef shader(new CTestShader());
    auto* plain = static_cast<CTestShader*>(shader.Nod);
    plain->OptionWord0 |= 1u << 12;
    plain->OptionWord1 = 0xFFFFFFFFu;

    auto* sprite = new CPlugVisualSprite(); // render mode 1: no sprite shader wanted
    // The last argument is what lets the sprite touch the shader's options; the next test passes
    // false and bits 4 to 15 stay set.
    Node()->SetVisual(sprite, plain, nullptr, true);

    EXPECT_EQ(Node()->Shader, plain);
    // The low four bits are the texture-coordinate count, which the shader's
    // program-input check sets on its own; the sprite clears bits 4 to 15.
    EXPECT_EQ(plain->OptionWord1 & ~TexCoordCountBits, 0xFFFF0000u);
    EXPECT_EQ(plain->OptionWord0 & (1u << 12), 0u);
}

// Each half drops one of the two conditions for clearing: first the bound flag, then the sprite
// visual. In both, 0xFFFFFFFF without its low four bits must still read 0xFFFFFFF0.
TEST_F(TreeShaderTest, UnboundShadersAndOtherVisualsAreLeftAlone)
{
    CMwNodRef shader(new CTestShader());
    auto* plain = static_cast<CTestShader*>(shader.Nod);
    plain->OptionWord1 = 0xFFFFFFFFu;
    Node()->SetVisual(new CPlugVisualSprite(), plain, nullptr, false);
    EXPECT_EQ(plain->OptionWord1 & ~TexCoordCountBits, 0xFFFFFFF0u);

    CMwNodRef other(new CTestShader());
    static_cast<CTestShader*>(other.Nod)->OptionWord1 = 0xFFFFFFFFu;
    // A second node is used so that the sprite and shader already set on the fixture's node play
    // no part.
    CMwNodRef tree(new CPlugTree());
    static_cast<CPlugTree*>(tree.Nod)->SetVisual(new CPlugVisualTriangles(), other.Nod, nullptr, true);
    EXPECT_EQ(static_cast<CTestShader*>(other.Nod)->OptionWord1 & ~TexCoordCountBits, 0xFFFFFFF0u);
}

// A refused change returns the shader the node already has, and null comes back only when there is
// none. A caller therefore can't tell success from a non-null result; it has to look at the class
// of what it gets.
TEST_F(TreeShaderTest, ChangeShaderClassReplacesOnlyAShaderOfAnotherClass)
{
    EXPECT_EQ(Node()->ChangeShaderClass(CPlugShaderApply::ClassInfo.ClassId), nullptr) << "no shader, nothing made";

    CMwNodRef shader(new CTestShader());
    // A triangle visual keeps the sprite rules out of this test, so only the requested class
    // decides the outcome.
    Node()->SetVisual(new CPlugVisualTriangles(), shader.Nod, nullptr, false);
    EXPECT_EQ(Node()->ChangeShaderClass(CTestShader::ClassInfo.ClassId), shader.Nod);
    EXPECT_EQ(Node()->ChangeShaderClass(0x0DEAD000), shader.Nod) << "an unknown class keeps the shader";
    EXPECT_EQ(Node()->ChangeShaderClass(CPlugTree::ClassInfo.ClassId), shader.Nod) << "a non-shader is refused";

    CMwNod* changed = Node()->ChangeShaderClass(CPlugShaderApply::ClassInfo.ClassId);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed, Node()->Shader);
    EXPECT_EQ(changed->GetClassId(), CPlugShaderApply::ClassInfo.ClassId);
}

// The shader's coordinate count sets how many layers the sprite ends up with, and the pre-light
// entry decides which of them is of kind 0. Here the count is 3 and "PreLightGen" uses coordinate
// 1, so the kinds come out as 1, 0, 1.
TEST(PlugVisualSprite, EnsureTexCoordLayersGivesTheShadersLayers)
{
    // Declared ahead of the shader, so it is released only after the shader that points at it is
    // gone.
    CMwNodRef layerNod(new CPlugTree()); // any nod stands for the layer
    CTestShader shader;
    shader.Names = {"Diffuse", "PreLightGen"};
    shader.Layers = {nullptr, layerNod.Nod};
    shader.TexCoords = {0, 1};
    shader.StateFlags |= 1u << 12; // the shader generates pre-light
    shader.SetTexCoordCount(3);

    CPlugVisualSprite sprite;
    sprite.SetVertexCount(4);
    ASSERT_EQ(sprite.GetVertexCount(), 4u);
    // Layer 1 exists with the wrong kind: it is replaced.
    EXPECT_GE(sprite.AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f), 0);
    EXPECT_GE(sprite.AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f), 0);
    // Forces kind 1 onto the layer that has to be kind 0. The call must then do two things:
    // replace layer 1 and add the absent layer 2.
    sprite.GetTexCoordLayerRecord(1)->Kind = 1;
    ASSERT_TRUE(sprite.EnsureTexCoordLayers(&shader));
    ASSERT_EQ(sprite.GetTexCoordLayerCount(), 3u);
    const u8 kinds[] = {1, 0, 1}; // the pre-light layer's (u, v), three floats elsewhere
    for (u32 k = 0; k < 3; k++)
    {
        EXPECT_EQ(sprite.GetTexCoordLayerRecord(k)->Kind, kinds[k]) << k;
        EXPECT_EQ(sprite.GetTexCoordLayerRecord(k)->Count, 4u) << k;
    }

    // A 3-D decal reads two layers whatever the shader's count.
    CPlugVisualSprite decal;
    decal.SetVertexCount(4);
    // The usage bits alone make the difference: the shader still asks for three coordinates, yet
    // the decal gets two layers.
    decal.SpriteParam->Flags |= 3u << PlugSpriteFlag_UsageShift;
    ASSERT_TRUE(decal.EnsureTexCoordLayers(&shader));
    EXPECT_EQ(decal.GetTexCoordLayerCount(), 2u);

    // No count or no pre-light layer: false, nothing added.
    CPlugVisualSprite untouched;
    untouched.SetVertexCount(4);
    shader.SetTexCoordCount(0);
    EXPECT_FALSE(untouched.EnsureTexCoordLayers(&shader));
    // The count is put back before the flag is cleared, so the second refusal can come only from
    // the flag. The name "PreLightGen" is still in the list, which shows that the name alone is
    // not enough.
    shader.SetTexCoordCount(3);
    shader.StateFlags &= ~(1u << 12);
    EXPECT_FALSE(untouched.EnsureTexCoordLayers(&shader));
    EXPECT_EQ(untouched.GetTexCoordLayerCount(), 0u);
}

TEST_F(TreeShaderTest, SpriteRenderModeZeroWantsASpriteShader)
{
    auto* sprite = new CPlugVisualSprite();
    // The mode has to be set before the visual is given to the node, because SetVisual is where
    // the unsuitable shader is swapped out.
    sprite->SpriteParam->SetRenderMode(0, false);
    CMwNodRef shader(new CTestShader());
    Node()->SetVisual(sprite, shader.Nod, nullptr, false);

    ASSERT_NE(Node()->Shader, nullptr);
    ASSERT_EQ(Node()->Shader->GetClassId(), PlugClassId_ShaderSprite);
    CMwNod* spriteShader = Node()->Shader;
    EXPECT_EQ(Node()->ChangeShaderClass(CTestShader::ClassInfo.ClassId), spriteShader)
        << "mode 0 refuses a class that is no sprite shader";

    // Another mode no longer wants the sprite shader.
    sprite->SpriteParam->SetRenderMode(1, false);
    // The mode was changed on the sprite's own parameters, so the node is asked to check its
    // shader again. It gets a CPlugShaderApply, not the test shader it was first given.
    Node()->UpdateSpriteShader(0);
    ASSERT_NE(Node()->Shader, nullptr);
    EXPECT_EQ(Node()->Shader->GetClassId(), CPlugShaderApply::ClassInfo.ClassId);
}

TEST_F(TreeShaderTest, LeavingPointModeThroughTheVisualPathDropsTheSpriteShader)
{
    auto* sprite = new CPlugVisualSprite();
    sprite->SpriteParam->SetRenderMode(0, false);
    CMwNodRef shader(new CTestShader());
    Node()->SetVisual(sprite, shader.Nod, nullptr, false);
    ASSERT_TRUE(Node()->Shader->IsA(PlugClassId_ShaderSprite));

    // Writes the render mode by a path of three members that starts at the node and ends in the
    // sprite's parameters. Since the write passes through the node, the shader follows without the
    // explicit UpdateSpriteShader call of the test above. A result of 0 is the expected success.
    auto write = [&](u32 mode) {
        CMwParamPath path;
        EXPECT_TRUE(path.PushMember(CMwClassInfo_GetMemberById(0x0904F012)));
        EXPECT_TRUE(path.PushMember(CMwClassInfo_GetMemberById(0x09010002)));
        EXPECT_TRUE(path.PushMember(CMwClassInfo_GetMemberById(0x090AC000)));
        return CMwNod_SetParamByPath(Node(), &path, &mode);
    };
    EXPECT_EQ(write(0), 0u); // unchanged: the sprite shader stays
    EXPECT_TRUE(Node()->Shader->IsA(PlugClassId_ShaderSprite));
    EXPECT_EQ(write(1), 0u);
    EXPECT_EQ(sprite->SpriteParam->GetRenderMode(), 1u);
    EXPECT_EQ(Node()->Shader->GetClassId(), CPlugShaderApply::ClassInfo.ClassId);
}

TEST_F(TreeShaderTest, TheSpriteMarkMakesASpriteShaderBelowLevelFour)
{
    struct SCase
    {
        const char* What;
        bool Marked;
        u8 Level;
        bool Kept; // the node's shader stays in render mode 0
    };
    // CQueryShader is no sprite shader class, so in mode 0 only its first pass can save it. Levels
    // 0 and 3 are kept because of the mark, level 4 because no sprite shader is asked for at all.
    const SCase cases[] = {
        {"no mark: replaced by a sprite shader", false, 0, false},
        {"marked first pass", true, 0, true},
        {"marked, level 3", true, 3, true},
        {"level 4 draws no point sprites: nothing asked", true, 4, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        // A new node for each case, so that a shader made in an earlier case can't be mistaken for
        // the result of this one.
        CMwNodRef tree(new CPlugTree());
        auto* node = static_cast<CPlugTree*>(tree.Nod);
        auto* sprite = new CPlugVisualSprite();
        sprite->SpriteParam->SetRenderMode(0, false);
        CMwNodRef shader(new CQueryShader());
        if (c.Marked)
            static_cast<CQueryShader*>(shader.Nod)->AddMarkedPass(c.Level);
        node->SetVisual(sprite, shader.Nod, nullptr, false);
        EXPECT_EQ(node->Shader == shader.Nod, c.Kept);
        if (!c.Kept)
        {
            EXPECT_TRUE(node->Shader->IsA(CPlugShaderSprite::ClassInfo.ClassId));
        }
    }
}

// Bit 10 of the sprite's flags copies the shader's answer, but only while the visual's flag bit 3
// is set. The usage field beside it changes only for a non-zero option: 5 is stored, and a later 0
// leaves it at 5.
TEST_F(TreeShaderTest, SpriteFlagTenFollowsTheSpriteQuery)
{
    auto* sprite = new CPlugVisualSprite();
    // Mode 1 leaves the query shader on the node, so the updates below keep asking the same
    // object.
    sprite->SpriteParam->SetRenderMode(1, false);
    sprite->SetFlagBit3(true);
    CMwNodRef shader(new CQueryShader());
    auto* query = static_cast<CQueryShader*>(shader.Nod);
    query->Answer = true;
    Node()->SetVisual(sprite, shader.Nod, nullptr, false);
    ASSERT_EQ(Node()->Shader, shader.Nod);
    EXPECT_NE(sprite->SpriteParam->Flags & (1u << 10), 0u);

    Node()->UpdateSpriteShader(5);
    EXPECT_NE(sprite->SpriteParam->Flags & (1u << 10), 0u);
    EXPECT_EQ((sprite->SpriteParam->Flags >> PlugSpriteFlag_UsageShift) & 0x1Fu, 5u);

    query->Answer = false;
    Node()->UpdateSpriteShader(0);
    EXPECT_EQ(sprite->SpriteParam->Flags & (1u << 10), 0u);
    EXPECT_EQ((sprite->SpriteParam->Flags >> PlugSpriteFlag_UsageShift) & 0x1Fu, 5u) << "option 0 keeps the usage";

    // Without flag bit 3 the word is left alone.
    query->Answer = true;
    // The bit is already clear and the shader now answers true, so an update that ignored flag bit
    // 3 would set it and fail the check.
    sprite->SetFlagBit3(false);
    Node()->UpdateSpriteShader(0);
    EXPECT_EQ(sprite->SpriteParam->Flags & (1u << 10), 0u);
}

// Copies go through memory object files: the System and Plug engines run.
struct RefsUniqueTest : ::testing::Test
{
    void SetUp() override
    {
        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
    }
    void TearDown() override
    {
        // The held nods go first, while the engines are still running; the engine is shut down and
        // its reference given back only afterwards.
        Held.clear();
        Main->Shutdown();
        Main->Release();
    }
    template <class T>
    T* Own(T* nod)
    {
        // The reference lasts until TearDown. A shared nod thus outlives its replacement on a
        // node, and its address can't be reused by the copy, which would spoil the pointer
        // comparisons in the tests.
        Held.emplace_back(nod);
        return nod;
    }

    // A parent and a child that share one visual and one shader.
    CPlugTree* SharedPair()
    {
        auto* visual = Own(new CPlugVisualTriangles());
        auto* shader = Own(new CTestShader());
        auto* parent = Own(new CPlugTree());
        parent->SetVisual(visual, shader, nullptr, false);
        // The child receives the very same pointers as its parent, so any later difference between
        // them comes from a copy.
        parent->AddNewChild(visual, shader);
        return parent;
    }

    CMwEngineMain* Main = nullptr;
    std::vector<CMwNodRef> Held;
};

TEST_F(RefsUniqueTest, WhichChoosesTheReferencesCopied)
{
    struct SCase
    {
        u32 Which;
        bool VisualCopied, ShaderCopied;
    };
    const SCase cases[] = {
        {PlugTreeUnique_Visual, true, false},
        {PlugTreeUnique_Shader, false, true},
        {PlugTreeUnique_Visual | PlugTreeUnique_Shader, true, true},
        {PlugTreeUnique_Surface, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Which);
        // Each case needs a new pair, since the call replaces the parent's references.
        CPlugTree* parent = SharedPair();
        CPlugTree* child = parent->Childs[0];
        CMwNod* visual = parent->Visual;
        CMwNod* shader = parent->Shader;
        parent->MakeRefsUnique(c.Which);
        ASSERT_NE(parent->Visual, nullptr);
        ASSERT_NE(parent->Shader, nullptr);
        EXPECT_EQ(parent->Visual != visual, c.VisualCopied);
        EXPECT_EQ(parent->Shader != shader, c.ShaderCopied);
        EXPECT_TRUE(parent->Visual->IsA(CPlugVisualTriangles::ClassInfo.ClassId));
        EXPECT_EQ(parent->Shader->GetClassId(), CTestShader::ClassInfo.ClassId);
        EXPECT_EQ(child->Visual, visual) << "only this node";
        EXPECT_EQ(child->Shader, shader);
    }
}

TEST_F(RefsUniqueTest, DeepReachesEveryNodeAndInstancesStopBeingOne)
{
    CPlugTree* parent = SharedPair();
    CPlugTree* child = parent->Childs[0];
    CMwNod* visual = parent->Visual;
    // A plain tree serves as the model here: the test needs only a non-null reference that the
    // next call must drop.
    MwNod_SetRef(child->ModelSolid, Own(new CPlugTree()));

    child->MakeRefsUnique(0); // an instance stops being one even when nothing is copied
    EXPECT_EQ(child->ModelSolid, nullptr);
    EXPECT_EQ(child->Visual, visual);
    parent->MakeRefsUnique(0); // not an instance, nothing asked: nothing happens
    EXPECT_EQ(parent->Visual, visual);

    // The visual is copied once per node, not once for the whole tree: parent and child end up
    // with two different copies, neither of them the original.
    parent->MakeRefsUniqueDeep(PlugTreeUnique_Visual);
    EXPECT_NE(parent->Visual, visual);
    EXPECT_NE(child->Visual, visual);
    EXPECT_NE(child->Visual, parent->Visual);
}

TEST_F(RefsUniqueTest, LightNodesCopyTheirLightResource)
{
    auto* node = Own(new CPlugTreeLight());
    node->SetDefaultContent();
    CPlugLight* shared = node->PlugLight;
    node->MakeRefsUnique(PlugTreeUnique_Visual); // no light bit: the resource stays
    EXPECT_EQ(node->PlugLight, shared);
    node->MakeRefsUnique(PlugTreeUnique_Light);
    ASSERT_NE(node->PlugLight, nullptr);
    EXPECT_NE(node->PlugLight, shared);
    // The copy has to bring the inner light along, not just the resource around it, and the node
    // must still have a light of its own afterwards.
    ASSERT_NE(node->PlugLight->GetLight(), nullptr);
    EXPECT_EQ(node->PlugLight->GetLight()->GetLightKind(), 3u);
    EXPECT_NE(node->Light, nullptr);
}

} // namespace

