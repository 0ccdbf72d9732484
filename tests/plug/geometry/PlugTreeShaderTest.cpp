// A node's shader against its visual: the options a sprite visual needs,
// replacing the shader by another class, and the sprite render mode that
// wants a sprite shader.
#include "../core/PlugShaderTestSupport.h"
#include "MwNodRef.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugVisualSprite.h"
#include "PlugVisualTriangles.h"

#include <gtest/gtest.h>

// Stand-ins for the sprite and the apply shader classes, under their ids.
class CTestSpriteShader : public CTestShader
{
    MW_DECLARE_CLASS(CTestSpriteShader, CTestShader)
public:
    void SetDefaultContent() override { DefaultContentCalls++; }
    u32 DefaultContentCalls = 0;
};
MW_DEFINE_CLASS(CTestSpriteShader, 0x09068000, "CTestSpriteShader", MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestSpriteShader);
MW_DEFINE_NO_MEMBERS(CTestSpriteShader);

class CTestApplyShader : public CTestShader
{
    MW_DECLARE_CLASS(CTestApplyShader, CTestShader)
};
MW_DEFINE_CLASS(CTestApplyShader, 0x09026000, "CTestApplyShader", MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestApplyShader);
MW_DEFINE_NO_MEMBERS(CTestApplyShader);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment(
    {&CTestShader::ClassInfo, &CTestSpriteShader::ClassInfo, &CTestApplyShader::ClassInfo}));

struct TreeShaderTest : ::testing::Test
{
    CMwNodRef Tree{new CPlugTree()};
    CPlugTree* Node() const { return static_cast<CPlugTree*>(Tree.Nod); }
};

TEST_F(TreeShaderTest, BindingASpriteClearsTheTexCoordOptions)
{
    CMwNodRef shader(new CTestShader());
    auto* plain = static_cast<CTestShader*>(shader.Nod);
    plain->OptionWord0 |= 1u << 12;
    plain->OptionWord1 = 0xFFFFFFFFu;

    auto* sprite = new CPlugVisualSprite(); // render mode 1: no sprite shader wanted
    Node()->SetVisual(sprite, plain, nullptr, true);

    EXPECT_EQ(Node()->Shader, plain);
    EXPECT_EQ(plain->OptionWord1, 0xFFFF000Fu);
    EXPECT_EQ(plain->OptionWord0 & (1u << 12), 0u);
}

TEST_F(TreeShaderTest, UnboundShadersAndOtherVisualsAreLeftAlone)
{
    CMwNodRef shader(new CTestShader());
    auto* plain = static_cast<CTestShader*>(shader.Nod);
    plain->OptionWord1 = 0xFFFFFFFFu;
    Node()->SetVisual(new CPlugVisualSprite(), plain, nullptr, false);
    EXPECT_EQ(plain->OptionWord1, 0xFFFFFFFFu);

    CMwNodRef other(new CTestShader());
    static_cast<CTestShader*>(other.Nod)->OptionWord1 = 0xFFFFFFFFu;
    CMwNodRef tree(new CPlugTree());
    static_cast<CPlugTree*>(tree.Nod)->SetVisual(new CPlugVisualTriangles(), other.Nod, nullptr, true);
    EXPECT_EQ(static_cast<CTestShader*>(other.Nod)->OptionWord1, 0xFFFFFFFFu);
}

TEST_F(TreeShaderTest, ChangeShaderClassReplacesOnlyAShaderOfAnotherClass)
{
    EXPECT_EQ(Node()->ChangeShaderClass(CTestApplyShader::ClassInfo.ClassId), nullptr) << "no shader, nothing made";

    CMwNodRef shader(new CTestShader());
    Node()->SetVisual(new CPlugVisualTriangles(), shader.Nod, nullptr, false);
    EXPECT_EQ(Node()->ChangeShaderClass(CTestShader::ClassInfo.ClassId), shader.Nod);
    EXPECT_EQ(Node()->ChangeShaderClass(0x0DEAD000), shader.Nod) << "an unknown class keeps the shader";
    EXPECT_EQ(Node()->ChangeShaderClass(CPlugTree::ClassInfo.ClassId), shader.Nod) << "a non-shader is refused";

    CMwNod* changed = Node()->ChangeShaderClass(CTestApplyShader::ClassInfo.ClassId);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed, Node()->Shader);
    EXPECT_EQ(changed->GetClassId(), CTestApplyShader::ClassInfo.ClassId);
}

TEST_F(TreeShaderTest, SpriteRenderModeZeroWantsASpriteShader)
{
    auto* sprite = new CPlugVisualSprite();
    sprite->SpriteParam->SetRenderMode(0, false);
    CMwNodRef shader(new CTestShader());
    Node()->SetVisual(sprite, shader.Nod, nullptr, false);

    ASSERT_NE(Node()->Shader, nullptr);
    ASSERT_TRUE(Node()->Shader->IsA(CTestSpriteShader::ClassInfo.ClassId));
    EXPECT_EQ(static_cast<CTestSpriteShader*>(Node()->Shader)->DefaultContentCalls, 1u);
    CMwNod* spriteShader = Node()->Shader;
    EXPECT_EQ(Node()->ChangeShaderClass(CTestShader::ClassInfo.ClassId), spriteShader)
        << "mode 0 refuses a class that is no sprite shader";

    // Another mode no longer wants the sprite shader.
    sprite->SpriteParam->SetRenderMode(1, false);
    Node()->UpdateSpriteShader(0);
    ASSERT_NE(Node()->Shader, nullptr);
    EXPECT_EQ(Node()->Shader->GetClassId(), CTestApplyShader::ClassInfo.ClassId);
}

} // namespace
