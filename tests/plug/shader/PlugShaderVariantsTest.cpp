// Variants of a shader made from files: derived from the shader's own file
// under an extra key (once per index), loaded from a variant file under the
// shader file's set, variant 10 from variant file 6, and the option fields
// of variant 12.
#include "PlugShaderApply.h"

#include "../../system/SystemEngineFixture.h"
#include "PlugShaderQuality.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Programs that declare the keys they are given.
template <class TBase>
class TTestProgram : public TBase
{
public:
    bool IsParamRelevant(CMwId key) override { return Keys.count(key.Value) != 0; }
    std::set<u32> Keys;
};

class PlugShaderVariantsTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }

    void TearDown() override
    {
        for (CPlugShaderApply* shader : Shaders)
        {
            shader->Fid = nullptr;
            shader->Release();
        }
        SystemEngineFixture::TearDown();
    }

    // A file holding a saved apply shader.
    CSystemFid* ShaderFile(const char* path)
    {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        CPlugShaderApply* saved = new CPlugShaderApply();
        saved->AddRef();
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, saved, 0, false));
        Engine->DetachNodFromItsFid(saved);
        saved->Release();
        return fid;
    }

    // An apply shader of file (not loaded from it) with one pass whose two
    // programs declare the keys.
    CPlugShaderApply* ShaderOf(CSystemFid* file, std::initializer_list<EPlugShaderId> keys)
    {
        CPlugShaderApply* shader = new CPlugShaderApply();
        shader->AddRef();
        Shaders.push_back(shader);
        shader->Fid = file;
        auto* vertex = new TTestProgram<CPlugFileGPUV>();
        auto* pixel = new TTestProgram<CPlugFileGPUP>();
        for (EPlugShaderId key : keys)
        {
            vertex->Keys.insert(PlugShader_GetId(key).Value);
            pixel->Keys.insert(PlugShader_GetId(key).Value);
        }
        vertex->SetCompiledRecordForTest(SGpuCompileRecord());
        pixel->SetCompiledRecordForTest(SGpuCompileRecord());
        shader->SetPassVertexProgram(0, vertex, nullptr);
        shader->SetPassPixelProgram(0, pixel, nullptr);
        return shader;
    }

    std::vector<CPlugShaderApply*> Shaders;
};

} // namespace

TEST_F(PlugShaderVariantsTest, AVariantIsDerivedOnceFromTheOwnFile)
{
    CSystemFid* file = ShaderFile(":user:\\Out\\a.Shader.Hvk");
    CPlugShaderApply* shader = ShaderOf(file, {PlugShaderId_Opacity});
    CPlugShader* variant = shader->GetVariant(2);
    ASSERT_NE(variant, nullptr);
    EXPECT_NE(variant, shader);
    EXPECT_EQ(variant->VariantIndex, 2u);
    EXPECT_EQ(shader->GetVariant(2), variant) << "kept";
    EXPECT_EQ(shader->PendingVariantMask & (1u << 2), 0u);

    // Dropped, it is not attempted again.
    shader->Variants[2].Set(nullptr);
    EXPECT_EQ(shader->GetVariant(2), nullptr);

    // A key the programs do not declare derives nothing.
    EXPECT_EQ(shader->GetVariant(1), nullptr);
    EXPECT_EQ(shader->GetVariant(3), nullptr) << "no way to derive index 3";
}

TEST_F(PlugShaderVariantsTest, Variant10IsVariantFile6WithTheLightInput)
{
    CSystemFid* own = ShaderFile(":user:\\Out\\own.Shader.Hvk");
    CSystemFid* six = ShaderFile(":user:\\Out\\six.Shader.Hvk");
    CPlugShaderApply* shader = ShaderOf(own, {});
    EXPECT_EQ(shader->GetVariant(10), nullptr) << "no variant file 6";
    shader->PendingVariantMask |= 1u << 10;
    shader->VariantFiles[6] = six;
    CPlugShader* variant = shader->GetVariant(10);
    ASSERT_NE(variant, nullptr);
    ASSERT_TRUE(variant->IsA(PlugClassId_ShaderApply));
    EXPECT_TRUE(static_cast<CPlugShaderApply*>(variant)->IsBlendPreset(2));
    EXPECT_NE(variant->OptionWord0 & (1u << 10), 0u);
}

TEST_F(PlugShaderVariantsTest, Variant12TakesTheQualityFields)
{
    const SPlugShaderQuality saved = PlugShaderQuality_Current;
    PlugShaderQuality_Current = {PlugShaderQuality_VNice, 0, 3};
    CSystemFid* own = ShaderFile(":user:\\Out\\own.Shader.Hvk");
    CSystemFid* twelve = ShaderFile(":user:\\Out\\twelve.Shader.Hvk");
    CPlugShaderApply* shader = ShaderOf(own, {});
    shader->VariantFiles[12] = twelve;
    CPlugShader* variant = shader->GetVariant(12);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ((variant->OptionWord2 >> 17) & 0xFFF, 7u | 7u << 4 | 15u << 8);
    EXPECT_EQ(variant->VariantIndex, 12u);

    // Loaded from its file, a variant is tried again when it is not kept.
    shader->Variants[12].Set(nullptr);
    PlugShaderQuality_Current = {PlugShaderQuality_Nice, 0, 3};
    variant = shader->GetVariant(12);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ((variant->OptionWord2 >> 17) & 0xFFF, 3u | 15u << 4 | 15u << 8);
    PlugShaderQuality_Current = saved;
}
