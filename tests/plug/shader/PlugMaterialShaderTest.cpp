// Materials with shaders: entries by quality key, resolving and walking the
// shaders, comparing materials, their base and custom materials, and the
// flag effects folded in at load.
#include "PlugMaterial.h"

#include "ChunkStreamTestSupport.h"
#include "PlugMaterialCustom.h"
#include "PlugMaterialFxFlags.h"
#include "PlugMaterialFxFur.h"
#include "PlugMaterialFxs.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "PlugShared.h"
#include "SystemFid.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

constexpr u32 None = 0xFFFFFFFFu;

// A shader whose only pass has a pixel program of the version.
CTestShader* ShaderOfVersion(u16 version)
{
    CTestShader* shader = new CTestShader();
    // Version 0 means a shader without a pixel program.
    if (version)
    {
        // This reference ends with the block; from then on the program lives through the one the
        // shader holds.
        CMwNodRef pixel(MakeProgram<CPlugFileGPUP>({}, 0));
        static_cast<CPlugFileGPU*>(pixel.Get())->Version = version;
        shader->SetPassPixelProgram(0, static_cast<CPlugFileGPU*>(pixel.Get()), nullptr);
    }
    return shader;
}

// Returns 0 on success. A reference in the chunk is a position in nods, so nods must list the
// objects in that order.
u32 Read(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods)
{
    return RefArchive_ReadChunk(nod, chunk, nods);
}

} // namespace

TEST(PlugMaterialShaderTest, ShadersGoUnderTheirQualityKey)
{
    CMwNodRef first(ShaderOfVersion(0x0300));
    CMwNodRef second(ShaderOfVersion(0x0300));
    CMwNodRef old(ShaderOfVersion(0x0104));
    CPlugMaterial material;
    // AddShader returns 1 when it makes a new entry and 0 when the key is already there. In that
    // case the later shader takes the place of the earlier one, so the count stays at 1.
    EXPECT_EQ(material.AddShader(static_cast<CPlugShader*>(first.Get()), 0, 0), 1u);
    EXPECT_EQ(material.AddShader(static_cast<CPlugShader*>(second.Get()), 0, 0), 0u);
    ASSERT_EQ(material.Shaders.Count, 1u);
    EXPECT_EQ(material.Shaders[0].Current.Get(), second.Get());
    // The key packs major, minor and level into one byte each, from the top down: version 0x0300
    // at level 0 gives 0x00030000.
    EXPECT_EQ(material.Shaders[0].Quality.Packed(), 0x00030000u);

    EXPECT_EQ(material.AddShader(static_cast<CPlugShader*>(old.Get()), 0, 2), 1u);
    ASSERT_EQ(material.Shaders.Count, 2u);
    // Entries are ordered by rising key, so 0x00020402 goes in front of 0x00030000 and the new
    // entry is found at index 0. Version 0x0104 is filed under major 2, not 1.
    EXPECT_EQ(material.Shaders[0].Quality.Packed(), 0x00020402u) << "major 2, minor 4, level raised to 2";

    // The constructor from a shader makes the one entry.
    CPlugMaterial around(static_cast<CPlugShader*>(first.Get()));
    EXPECT_EQ(around.Shaders.Count, 1u);
    EXPECT_EQ(around.GetShaderForQuality(), first.Get());
}

TEST(PlugMaterialShaderTest, AMissingShaderFileFailsTheResolve)
{
    CSystemFid* missing = new CSystemFid(); // no file behind it
    CPlugMaterial material;
    ASSERT_TRUE(material.Shaders.SetCount(1));
    material.Shaders[0].Quality = SPlugShaderQuality{0, 0, 3};
    // Day and night share the one source, so neither can stand in for the other when it fails to
    // load.
    material.Shaders[0].DaySource = material.Shaders[0].NightSource = missing;
    EXPECT_FALSE(material.ResolveShaders());
    // After a failed resolve the entry is still there but has no shader, and the queries must cope
    // with that: null here and a count of 0 below.
    EXPECT_EQ(material.GetShaderForQuality(), nullptr);
    EXPECT_EQ(material.GetMaxTexCoordCount(), 0u);

    CPlugMaterial empty;
    // With no entries there is nothing that could fail, so the result is true. A caller cannot
    // conclude from it that there is a shader.
    EXPECT_TRUE(empty.ResolveShaders());
    EXPECT_EQ(empty.GetShaderForQuality(), nullptr);
    missing->Delete(1);
}

TEST(PlugMaterialShaderTest, WalksAndQueriesCoverDayAndNight)
{
    CMwNodRef day(ShaderOfVersion(0));
    CMwNodRef night(ShaderOfVersion(0));
    // The bits from 4 upward are on to show that they do not get into the count: 0xFFF2 stands for
    // 2 texture coordinates and 0xFFF5 for 5.
    static_cast<CPlugShader*>(day.Get())->OptionWord1 = 0xFFF2;
    static_cast<CPlugShader*>(night.Get())->OptionWord1 = 0xFFF5;
    // Bit 0x200 is set on the night shader alone, so finding it in the union proves that the night
    // shader was visited.
    static_cast<CPlugShader*>(night.Get())->OptionWord3 = 0x200;
    CPlugMaterial material;
    ASSERT_TRUE(material.Shaders.SetCount(1));
    SPlugMaterialShaderEntry& entry = material.Shaders[0];
    // The entry is filled by hand, as a resolve would leave it: Built[0] is the day shader,
    // Built[1] the night shader, and Current one of the two.
    entry.Current.Set(day.Get());
    entry.Built[0].Set(day.Get());
    entry.Built[1].Set(night.Get());
    ASSERT_TRUE(material.AreShadersResolved());
    // The larger of day's 2 and night's 5.
    EXPECT_EQ(material.GetMaxTexCoordCount(), 5u);
    u32 flags = 0;
    material.GetShaderFlagsUnion(&flags);
    EXPECT_EQ(flags, 0x240u);

    CPlugMaterial::ShaderIter it;
    // A fresh iterator starts before the first shader. The day shader is returned once although
    // Current and Built[0] both hold it, and null marks the end.
    EXPECT_EQ(material.ShaderIter_Next(it), day.Get());
    EXPECT_EQ(material.ShaderIter_Next(it), night.Get());
    EXPECT_EQ(material.ShaderIter_Next(it), nullptr);
}

TEST(PlugMaterialShaderTest, MaterialsCompareByShadersThenKeysAndSources)
{
    CMwNodRef shader(ShaderOfVersion(0));
    CPlugMaterial a(static_cast<CPlugShader*>(shader.Get()));
    CPlugMaterial b(static_cast<CPlugShader*>(shader.Get()));
    EXPECT_TRUE(a.IsSameAs(&b));
    // Two materials without entries are the same, but one with a shader differs from one without.
    CPlugMaterial empty1, empty2;
    EXPECT_TRUE(empty1.IsSameAs(&empty2));
    EXPECT_FALSE(a.IsSameAs(&empty1));

    // Both walks stop at once at a missing shader: the keys and sources
    // decide.
    CSystemFid* one = new CSystemFid();
    CSystemFid* two = new CSystemFid();
    CPlugMaterial c, d;
    for (CPlugMaterial* m : {&c, &d})
    {
        ASSERT_TRUE(m->Shaders.SetCount(1));
        m->Shaders[0].DaySource = m->Shaders[0].NightSource = one;
    }
    EXPECT_TRUE(c.IsSameAs(&d));
    // One differing source is enough: the night sources and the keys still agree.
    d.Shaders[0].DaySource = two;
    EXPECT_FALSE(c.IsSameAs(&d));
    // The entries are emptied first, so that none of them names a fid that has been deleted.
    c.ClearShaders();
    d.ClearShaders();
    one->Delete(1);
    two->Delete(1);

    // Blend fields set: the blend values must agree.
    static_cast<CPlugShader*>(shader.Get())->OptionWord2 |= (1u << 5) | (3u << 10);
    EXPECT_EQ(a.GetBlendValue(), 3u);
    CMwNodRef custom(new CPlugMaterialCustom());
    static_cast<CPlugMaterialCustom*>(custom.Get())->FirstWord = 7;
    ASSERT_TRUE(b.SetCustomMaterial(static_cast<CPlugMaterialCustom*>(custom.Get())));
    // The custom material's FirstWord overrides the value from the shader. So b has 7 where a has
    // 3, and the comparisons fail even though the shader is the same.
    EXPECT_EQ(b.GetBlendValue(), 7u);
    EXPECT_FALSE(a.IsSameAs(&b));
    EXPECT_FALSE(a.IsEquivalent(&b));
}

TEST(PlugMaterialShaderTest, ACustomMaterialBelongsToOneMaterialAtATime)
{
    // This reference keeps the custom material alive when its owner is destroyed, so that its link
    // back can be checked afterwards.
    CMwNodRef custom(new CPlugMaterialCustom());
    CPlugMaterialCustom* c = static_cast<CPlugMaterialCustom*>(custom.Get());
    CPlugMaterial other;
    {
        CPlugMaterial owner;
        ASSERT_TRUE(owner.SetCustomMaterial(c));
        EXPECT_EQ(c->GetMaterial(), &owner);
        // A refused call changes nothing: c still belongs to owner and other gets no custom
        // material.
        EXPECT_FALSE(other.SetCustomMaterial(c)) << "attached elsewhere";
        EXPECT_EQ(other.GetCustomMaterial(), nullptr);
    }
    // The link back must be cleared by the material's destruction, or it would point at a dead
    // object and c could not be attached again.
    EXPECT_EQ(c->GetMaterial(), nullptr) << "the destroyed material let go";
    ASSERT_TRUE(other.SetCustomMaterial(c));
    CMwNodRef replacement(new CPlugMaterialCustom());
    ASSERT_TRUE(other.SetCustomMaterial(static_cast<CPlugMaterialCustom*>(replacement.Get())));
    EXPECT_EQ(c->GetMaterial(), nullptr) << "the replaced one is detached";
    // Null detaches the present custom material without putting another in its place.
    other.SetCustomMaterial(nullptr);
    EXPECT_EQ(static_cast<CPlugMaterialCustom*>(replacement.Get())->GetMaterial(), nullptr);
}

TEST(PlugMaterialShaderTest, ABaseMaterialIsNeverItselfOrBased)
{
    CPlugMaterial material;
    // The call gives no error; the base is simply left empty.
    material.SetBaseMaterial(&material);
    EXPECT_EQ(material.GetBaseMaterial(), nullptr);
    CPlugMaterial root;
    // root and based are on the stack, so each gets a reference of its own before another material
    // takes and releases one.
    root.AddRef();
    CPlugMaterial based;
    based.AddRef();
    based.SetBaseMaterial(&root);
    EXPECT_EQ(based.GetBaseMaterial(), &root);
    EXPECT_NE(based.GetCustomMaterial(), nullptr) << "a based material gets a custom material";
    // Bases go one level deep: based already has root as its base, so it is refused as a base for
    // material.
    material.SetBaseMaterial(&based);
    EXPECT_EQ(material.GetBaseMaterial(), nullptr) << "a base with its own base";

    // Read from a file: the material itself as its base is dropped.
    CPlugMaterial loaded;
    loaded.AddRef();
    Bytes chunk;
    Word(chunk, 0x0907900D);
    Word(chunk, 0); // the material itself
    ASSERT_EQ(Read(loaded, chunk, {&loaded}), 0u);
    EXPECT_EQ(loaded.GetBaseMaterial(), nullptr);
    // The count is back at the one reference added above. A self reference that was kept would
    // leave it at 2 and the material would hold itself.
    EXPECT_EQ(loaded.RefCount, 1);
    // Removing the base also removes the custom material that setting it had created.
    based.SetBaseMaterial(nullptr);
    EXPECT_EQ(based.GetCustomMaterial(), nullptr);
}

TEST(PlugMaterialShaderTest, FlagEffectsFoldIntoTheRenderFlags)
{
    {
        CMwNodRef flags(new CPlugMaterialFxFlags());
        static_cast<CPlugMaterialFxFlags*>(flags.Get())->Flags = 0x001500ABu;
        CPlugMaterial material;
        Bytes chunk;
        Word(chunk, 0x09079001);
        Word(chunk, 0);
        ASSERT_EQ(Read(material, chunk, {flags.Get()}), 0u);
        // Reading the chunk only sets Fx. The folding is done in this call, so it has to come
        // after the read.
        material.OnArchiveLoaded();
        EXPECT_EQ(material.Fx.Get(), nullptr);
        // The effect's flags are taken over whole and the top bit is added: 0x001500AB |
        // 0x80000000 = 0x801500AB. Fx is then empty, since the flag set was the whole effect.
        EXPECT_EQ(material.RenderFlags, 0x801500ABu);
    }
    {
        CPlugMaterialFxs* list = new CPlugMaterialFxs();
        CMwNodRef keep(list);
        CMwNodRef flags(new CPlugMaterialFxFlags());
        CMwNodRef fur(new CPlugMaterialFxFur());
        list->Add(static_cast<CPlugMaterialFx*>(flags.Get()));
        list->Add(static_cast<CPlugMaterialFx*>(fur.Get()));
        // A new flag set gives kind 2 and the fur 5: 2 | 5 = 7.
        EXPECT_EQ(list->GetFxKind(), 7u);
        CPlugMaterial material;
        material.Fx.Set(list);
        material.OnArchiveLoaded();
        // The list stays because the fur is still in it. Just the flag set is taken out, which
        // leaves kind 5 and one member.
        EXPECT_EQ(material.Fx.Get(), list);
        EXPECT_EQ(list->GetFxKind(), 5u);
        EXPECT_EQ(list->MaterialFxs.Count, 1u);
    }
}

TEST(PlugMaterialShaderTest, NightPicksTheNightSources)
{
    CSystemFid* day = new CSystemFid();
    CSystemFid* night = new CSystemFid();
    CPlugMaterial material;
    ASSERT_TRUE(material.Shaders.SetCount(1));
    material.Shaders[0].DaySource = day;
    material.Shaders[0].NightSource = night;

    CSystemParametrization in;
    // The value 1 under the night key is what selects NightSource over DaySource.
    CSystemParamSwitch isNight(CPlug_IdIsNight.Value, 1);
    in.AddEntry(&isNight);
    CSystemParametrization recorded;
    CFastBuffer<SFileDependency> dependencies;
    // Besides choosing a source, the call notes which key it asked for and lists the day and the
    // night source, whichever was chosen. Both records are optional, as the calls with null show.
    material.ApplyParametrization(&in, &recorded, &dependencies);
    EXPECT_EQ(material.Shaders[0].CurrentSource, night);
    EXPECT_EQ(recorded.GetKindCount(SystemParamKind_Switch), 1u) << "the material depends on the key";
    EXPECT_EQ(dependencies.Count, 2u) << "both sources";

    material.ApplyParametrization(nullptr, nullptr, nullptr);
    // Without parameters the day source is the default, and the night choice of the earlier call
    // does not linger.
    EXPECT_EQ(material.Shaders[0].CurrentSource, day);
    material.MaterialFlags |= PlugMaterialFlag_NoSourceSelection;
    material.ApplyParametrization(&in, nullptr, nullptr);
    // With the flag set the current source is cleared. It is neither the night source asked for
    // nor the day source left by the previous call.
    EXPECT_EQ(material.Shaders[0].CurrentSource, nullptr);
    day->Delete(1);
    night->Delete(1);
}
