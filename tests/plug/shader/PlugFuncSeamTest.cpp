// The Plug engine's side of the Function engine's seam while it lives:
// the materials of the oldest puff-lull files, made around their bitmap.
#include "PlugFuncSeam.h"

#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugEngine.h"
#include "PlugMaterial.h"
#include "PlugShaderApply.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The cast goes through the address of the seam: a pointer cast gives null for a seam of another
// type, where a reference cast would throw.
bool PlugSeamInstalled()
{
    return dynamic_cast<CPlugFuncSeam*>(&FuncPlugSeam_Get()) != nullptr;
}

} // namespace

TEST(PlugFuncSeam, InstalledWhileTheEngineLives)
{
    EXPECT_FALSE(PlugSeamInstalled());
    CPlugEngine* engine = new CPlugEngine();
    EXPECT_TRUE(PlugSeamInstalled());
    delete new CPlugEngine(); // a second engine leaves them in place
    EXPECT_TRUE(PlugSeamInstalled());
    delete engine;
    EXPECT_FALSE(PlugSeamInstalled());
}

TEST(PlugFuncSeam, WindMaterialsDrawTheirBitmapWithTheBlendOfTheirKind)
{
    CPlugFuncSeam seam;
    CMwNodRef bitmap(new CPlugBitmap());
    const struct
    {
        bool Lull;
        u32 Src, Dst;
    } cases[] = {{false, GxBlend_Zero, 3}, {true, GxBlend_One, GxBlend_One}};
    for (const auto& c : cases)
    {
        // The reference lasts one turn of the loop, so each material is released before the next
        // is made. The count checked after the loop depends on that.
        CMwNodRef material(seam.MakeWindMaterialFromBitmap(bitmap.Get(), c.Lull));
        ASSERT_NE(material.Get(), nullptr);
        // The class is checked with ASSERT before each static_cast, since the cast itself would
        // accept a node of the wrong class.
        ASSERT_TRUE(material->IsA(CPlugMaterial::ClassInfo.ClassId));
        CPlugShader* shader = static_cast<CPlugMaterial*>(material.Get())->GetShaderForQuality();
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsA(CPlugShaderApply::ClassInfo.ClassId));
        auto* apply = static_cast<CPlugShaderApply*>(shader);
        ASSERT_EQ(apply->GetLayerCount(), 1u);
        EXPECT_EQ(apply->GetLayer(0)->GetBitmap(), bitmap.Get());
        EXPECT_EQ(apply->GetLayer(0)->GetTexCoordIndex(), 0);
        u32 src = 0, dst = 0;
        apply->GetBlendFactors(&src, &dst);
        EXPECT_EQ(src, c.Src) << "lull " << c.Lull;
        EXPECT_EQ(dst, c.Dst) << "lull " << c.Lull;
        EXPECT_EQ(apply->GetBlendOperation(), 0u);
        // The mask 0xFFF0 leaves out the low four bits, so their value is not tested here.
        EXPECT_EQ(apply->OptionWord1 & 0xFFF0u, 0u) << "option bits 4 to 15 cleared";
    }
    // Only the test's own reference may remain. Had both layers kept theirs, the count would be 3.
    EXPECT_EQ(bitmap->RefCount, 1u) << "the materials went, and their layers with them";

    // A material is a live node of the wrong class, which tests the class check apart from the
    // null check below.
    CMwNodRef notBitmap(new CPlugMaterial());
    EXPECT_EQ(seam.MakeWindMaterialFromBitmap(notBitmap.Get(), false), nullptr);
    EXPECT_EQ(seam.MakeWindMaterialFromBitmap(nullptr, true), nullptr);
}
