// Apply shaders: the chunks a new one writes, its blend presets and the
// opacity, layers added, removed to the pool and taken back, named and bound
// to the samplers of the pixel programs, the shadow layers, the old chunks,
// and the loads that fail on a layer of another class.
#include "PlugShaderApply.h"

#include "ChunkStreamTestSupport.h"
#include "LogTestSupport.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugMessageContext.h"
#include "PlugShaderPass.h"
#include "PlugShaderQuality.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

// Programs that declare the keys they are given.
template <class TBase>
class TTestProgram : public TBase
{
public:
    // A key counts as declared only once a test inserts its id value in Keys, so a program with an
    // empty set declares nothing, and a test can give a key to one stage and not to the other.
    bool IsParamRelevant(CMwId key) override { return Keys.count(key.Value) != 0; }
    std::set<u32> Keys;
};
using CTestVertex = TTestProgram<CPlugFileGPUV>;
using CTestPixel = TTestProgram<CPlugFileGPUP>;

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Serves both as the id value of an unnamed sampler and as the index of a null reference in the
// chunks built below.
constexpr u32 None = 0xFFFFFFFFu;

CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

std::string NameOf(const CPlugBitmapAddress* layer)
{
    // An unnamed layer can yield a null text, and building a std::string from null is undefined,
    // so it becomes the empty string.
    const char* text = layer->GetName().GetName();
    return text ? text : "";
}

Bytes Write(CMwNod& nod)
{
    return RefArchive_WriteChunks(nod);
}

// Reads chunk and the end marker with nods as the reference table; the
// loop's answer.
u32 Read(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods = {})
{
    // A reference word in the chunk is an index into nods: 0 is the first entry and None is a null
    // reference.
    return RefArchive_ReadChunk(nod, chunk, nods);
}

// A pass whose pixel program binds the samplers named (null: an unnamed
// entry); the programs are counted by the pass.
struct SPrograms
{
    CTestVertex* Vertex = nullptr;
    CTestPixel* Pixel = nullptr;
};

// Appends one pass holding both programs. The returned pointers are borrowed: the pass keeps the
// programs alive, so they must not be used after the shader is gone.
SPrograms AddPass(CPlugShaderApply& shader, const std::vector<const char*>& samplers)
{
    SPrograms programs;
    programs.Vertex = new CTestVertex();
    programs.Vertex->SetCompiledRecordForTest(SGpuCompileRecord());
    programs.Vertex->InputFlags = 1 | 1u << 11;
    SGpuCompileRecord record;
    // An unnamed entry still takes up its place in the table. That matters to the shadow test,
    // where a sampler is bound by its position, unnamed entries included.
    for (const char* name : samplers)
        record.BindingTable.push_back({name ? Id(name).Value : None, 0});
    programs.Pixel = new CTestPixel();
    programs.Pixel->SetCompiledRecordForTest(record);
    // The version is reached through GetCompiled(), so the record has to be set first.
    programs.Pixel->GetCompiled()->Profile.Version = 0x0500;
    // Read once, before either setter: the old count is the index of the new pass, and both
    // programs must go to that same index. Reading it again after the first setter would part
    // them.
    const u32 pass = shader.GetPassCount();
    shader.SetPassVertexProgram(pass, programs.Vertex, nullptr);
    shader.SetPassPixelProgram(pass, programs.Pixel, nullptr);
    return programs;
}

} // namespace

TEST(PlugShaderApplyTest, ANewShaderWritesTheChunksOfItsThreeClasses)
{
    CMwNodRef held(new CPlugShaderApply());
    auto& shader = *static_cast<CPlugShaderApply*>(held.Get());
    EXPECT_TRUE(shader.IsBlendPreset(0));
    // The sum is 0x20000000 for bit 29, 0x06000000 for the 6 at bit 24, and 1 in the low bits.
    EXPECT_EQ(shader.BlendWord, 0x26000001u) << "preset 0, bit 29, field 6 at bits 24-26";
    EXPECT_EQ(shader.AlphaBlendWord, 2u);

    // The shader base.
    Bytes expected = ShaderTest_FreshBaseChunks();
    // The whole stream is compared byte for byte, so the chunks must stand in the order of the
    // classes, base first. Inserting, moving or widening a chunk in any of the three classes
    // changes this expectation.
    Word(expected, 0x09002020);
    Word(expected, 0);
    Word(expected, 0x30039800);
    Word(expected, 0x0000FFF0);
    Real(expected, 1.0f);
    Word(expected, None);
    expected.push_back(0x01);
    expected.push_back(0x00);
    // The generic shader: the colour record, pending only.
    Word(expected, 0x09004003);
    // 84 bytes are 21 zero words; with the state word after them the record is 88 bytes long.
    for (u32 i = 0; i < 84 / 4; i++)
        Word(expected, 0);
    Word(expected, 0x800);
    // The apply shader: no layers, the four bytes, the blend words, an empty
    // pool, the byte and no sampler bitmaps.
    Word(expected, 0x09026002);
    Word(expected, 0);
    Word(expected, 0x09026004);
    Word(expected, 0x01010101);
    Word(expected, 0x0902600A);
    Word(expected, 0x26000001);
    Word(expected, 0x007F007F);
    Word(expected, 0x00000002);
    Word(expected, 0x0902600C);
    // The pool's count follows this 10. The failing loads further down write the same 10 with a
    // count of 1.
    Word(expected, 10);
    Word(expected, 0);
    Word(expected, 0x09026010);
    expected.push_back(0x00);
    Word(expected, 0x09026011);
    Word(expected, 0);
    Word(expected, None);
    expected = CatBytes({expected, ChunkStreamEnd});
    EXPECT_EQ(Write(shader), expected);
}

TEST(PlugShaderApplyTest, OpacityChoosesTheBlendPreset)
{
    CPlugShaderApply shader;
    EXPECT_TRUE(shader.SetOpacity(0.5f));
    EXPECT_TRUE(shader.IsBlendPreset(1));
    EXPECT_FLOAT_EQ(shader.RenderState.Opacity, 0.5f);
    // Just short of 1 already counts as opaque, so the choice between presets 0 and 1 rests on a
    // tolerance and not on an exact comparison with 1.
    EXPECT_TRUE(shader.SetOpacity(0.9995f));
    EXPECT_TRUE(shader.IsBlendPreset(0));

    // The preset is 0 at this point, so a call that was wrongly let through would show as a change
    // to preset 1.
    shader.OptionWord3 |= 1u << 9;
    EXPECT_FALSE(shader.SetOpacity(0.5f)) << "the vertices give the opacity";
    EXPECT_TRUE(shader.IsBlendPreset(0));

    shader.ApplyPreset(4);
    u32 src = 0, dst = 0;
    shader.GetBlendFactors(&src, &dst);
    EXPECT_EQ(src, 6u);
    EXPECT_EQ(dst, 2u);
    // Both bits 7 and 8 must be set, which is 0x180; testing for either alone would not tell this
    // blend from the others.
    EXPECT_EQ(shader.OptionWord0 & (3u << 7), 3u << 7) << "a blend that is neither opaque nor alpha";
}

TEST(PlugShaderApplyTest, LayersOutsideTheListAreNull)
{
    CPlugShaderApply shader;
    EXPECT_EQ(shader.GetLayer(0), nullptr);
    CPlugBitmapAddress* layer = shader.AddBitmapLayer(PlugShaderApply_GetDefaultBitmap(), 0);
    EXPECT_EQ(shader.GetLayer(0), layer);
    EXPECT_EQ(shader.GetLayer(1), nullptr);
    EXPECT_EQ(shader.GetLayerAt(1), nullptr);
    EXPECT_EQ(shader.GetLayerAt2(7), nullptr);
    EXPECT_EQ(shader.FindLayer(layer), 0);
    // The layer points back to its shader. The last test shows this pointer going null when the
    // shader is destroyed before the layer.
    EXPECT_EQ(layer->Owner, &shader);

    // Any i32 texcoord index: the count stays in its four bits.
    shader.AddBitmapLayer(nullptr, 40);
    // 40 does not fit four bits and cutting it down would leave 40 & 15 = 8, so 15 shows that the
    // count is held at its maximum instead.
    EXPECT_EQ(shader.GetTexCoordCount(), 15u);
    EXPECT_EQ(shader.OptionWord1 & 0xFFF0u, 0xFFF0u) << "the bits above are untouched";
    EXPECT_EQ(shader.GetLayerTexCoord(1), 15) << "the layer's five-bit index is held at its end";
}

// The raw layer pointers stay usable across the removals because the pool holds the removed
// layers. Comparing addresses proves that a layer is reused and not rebuilt from its name.
TEST(PlugShaderApplyTest, ARemovedLayerComesBackFromThePool)
{
    CPlugShaderApply shader;
    AddPass(shader, {"Diffuse", "Normal"});
    CPlugBitmapAddress* diffuse = shader.AddBitmapLayer(nullptr, 0);
    diffuse->SetName(Id("Diffuse"));
    diffuse->SetWantedFiltering(5);
    CPlugBitmapAddress* other = shader.AddBitmapLayer(nullptr, 0);
    other->SetName(Id("Other"));
    // The list is now {other} and the pool {diffuse}; the first sampler therefore finds its name
    // only in the pool.
    shader.RemoveLayer(0);
    ASSERT_EQ(shader.GetLayerCount(), 1u);
    ASSERT_EQ(shader.LayerPool.size(), 1u);

    // After a load, the layers meet the samplers: "Diffuse" comes back as
    // the same object with its settings, "Other" meets "Normal" and is
    // surplus (to the pool).
    shader.OnArchiveLoaded();
    // No default layer is made for "Normal" on this path, unlike in the ApplyParametrization call
    // of the next test.
    ASSERT_EQ(shader.GetLayerCount(), 1u);
    EXPECT_EQ(shader.GetLayer(0), diffuse);
    EXPECT_EQ(diffuse->GetWantedFiltering(), 5u);
    ASSERT_EQ(shader.LayerPool.size(), 1u);
    EXPECT_EQ(shader.LayerPool[0], other);

    // A second layer of a pooled name refreshes the pooled one.
    CPlugBitmapAddress* again = shader.AddBitmapLayer(nullptr, 0);
    again->SetName(Id("Other"));
    again->SetWantedFiltering(2);
    // The pool keeps one layer per name. The settings of the removed layer go to the one already
    // there, so the size stays 1, the address is still that of other, and its filtering turns from
    // unset to 2.
    shader.RemoveLayer(1);
    ASSERT_EQ(shader.LayerPool.size(), 1u);
    EXPECT_EQ(shader.LayerPool[0], other);
    EXPECT_EQ(other->GetWantedFiltering(), 2u);
}

TEST(PlugShaderApplyTest, SamplersNameAndCompleteTheLayers)
{
    CPlugShaderApply shader;
    // The unnamed entry is skipped when layers are matched: the named samplers meet layers 0, 1
    // and 2, although "Specular" is the fourth entry of the table.
    AddPass(shader, {"Diffuse", nullptr, "Normal", "Specular"});
    shader.AddBitmapLayer(nullptr, 0);
    CPlugBitmapAddress* fixed = shader.AddBitmapLayer(nullptr, 0);
    fixed->SetName(Id("Mine"));
    // This layer stands in for "Normal" although its name differs, which is why the report at the
    // end lists only "Specular" as missing.
    fixed->SetAutoName(false);

    CPlugMessageContext report(0, &shader);
    // The context is global and report lives on the stack, so it is set back to null before the
    // test ends; otherwise later shaders would report into a dead object.
    PlugShader_SetMessageContext(&report);
    shader.ApplyParametrization(nullptr, nullptr, nullptr);
    PlugShader_SetMessageContext(nullptr);

    ASSERT_EQ(shader.GetLayerCount(), 3u) << "a default layer for the third named sampler";
    EXPECT_EQ(NameOf(shader.GetLayer(0)), "Diffuse");
    EXPECT_EQ(NameOf(shader.GetLayer(1)), "Mine") << "a layer without the automatic name keeps its own";
    EXPECT_EQ(NameOf(shader.GetLayer(2)), "Specular");
    EXPECT_EQ(shader.GetLayer(2)->GetBitmap(), PlugShaderApply_GetDefaultBitmap());
    EXPECT_EQ(shader.GetLayer(2)->GetTexCoordIndex(), 0);
    EXPECT_STREQ(report.ErrorText.GetText(), "Incomplete shader (Specular)");
}

TEST(PlugShaderApplyTest, AutomaticNamesCountTheLayers)
{
    CPlugShaderApply shader;
    // 80 layers make 79 the last index, the first one whose character is no longer printable.
    for (u32 i = 0; i < 80; i++)
        shader.AddBitmapLayer(nullptr, 0)->SetName(PlugShader_GetId(PlugShaderId_Layer));
    shader.ApplyParametrization(nullptr, nullptr, nullptr);
    EXPECT_EQ(NameOf(shader.GetLayer(3)), "Layer 3");
    // The character is '0' plus the index: 48 + 10 = 58 is ':', 48 + 78 = 126 is '~', and 48 + 79
    // = 127 is a control character, so that layer keeps the "Layer ?" it was given.
    EXPECT_EQ(NameOf(shader.GetLayer(10)), "Layer :") << "past '9' from the eleventh layer";
    EXPECT_EQ(NameOf(shader.GetLayer(78)), "Layer ~");
    EXPECT_EQ(NameOf(shader.GetLayer(79)), "Layer ?") << "no printable character left: the name stays";
}

TEST(PlugShaderApplyTest, ShadowLayersNameOnlyLayersOfTheList)
{
    // A precondition on the global quality setting: the test stops here if its major level is
    // below 3.
    ASSERT_GE(PlugShaderQuality_Current.Major, 3u);
    CPlugShaderApply shader;
    // 300 entries allow a sampler position above 255. Position 299 cut to a byte would be 43 and
    // would bind an unrelated layer; 0xFF marks no layer instead.
    std::vector<const char*> samplers(300, nullptr);
    samplers[5] = "HvkShadow0";
    samplers[299] = "HvkShadow1";
    SPrograms programs = AddPass(shader, samplers);
    // Both programs declare the shadow key, so neither stage makes it irrelevant to the pass.
    programs.Vertex->Keys.insert(PlugShader_GetId(PlugShaderId_Shadow).Value);
    programs.Pixel->Keys.insert(PlugShader_GetId(PlugShaderId_Shadow).Value);
    // With only layer 0 present, binding position 5 needs five more: layers 1 to 4 get the default
    // bitmap, as checked on layer 3, and layer 5 becomes the shadow layer.
    shader.AddBitmapLayer(nullptr, 0);

    CSystemParametrization set;
    CSystemParamSwitch shadows(PlugShader_GetId(PlugShaderId_Shadow).Value, 2);
    set.AddEntry(&shadows);
    shader.ApplyParametrization(&set, nullptr, nullptr);

    EXPECT_EQ(shader.ShadowLayerBytes[0], 5) << "default layers fill the list up to the sampler";
    EXPECT_EQ(shader.ShadowLayerBytes[1], 0xFF) << "an index beyond a byte binds nothing";
    // GetLayer gives null beyond the list, so the count is asserted before layer 5 is
    // dereferenced.
    ASSERT_GE(shader.GetLayerCount(), 6u);
    const CPlugBitmapAddress* shadow = shader.GetLayer(5);
    EXPECT_EQ(shadow->GetCoordKind(), PlugCoordKind_ShadowProjection);
    EXPECT_TRUE(shadow->GetCoordFlag());
    EXPECT_EQ(shadow->GetTexCoordIndex(), -1);
    EXPECT_EQ(shadow->GetWantedFiltering(), 1u);
    EXPECT_EQ(shadow->GetTexAddressU(), 2u);
    EXPECT_EQ(shadow->GetTexAddressW(), 0u);
    EXPECT_EQ(shader.GetLayer(3)->GetBitmap(), PlugShaderApply_GetDefaultBitmap());
}

TEST(PlugShaderApplyTest, OldChunksSetTheBlendWord)
{
    {
        CPlugShaderApply shader;
        Bytes chunk;
        Word(chunk, 0x09026001);
        Word(chunk, 4); // source
        Word(chunk, 5); // destination
        Word(chunk, 0); // no layer
        // One bit wider than the eight bits it goes to, bits 14-21, which must come out full.
        Word(chunk, 0x1FF);
        ASSERT_EQ(Read(shader, chunk), 0u);
        EXPECT_EQ((shader.BlendWord >> 14) & 0xFF, 0xFFu);
        EXPECT_EQ((shader.BlendWord >> 24) & 7, 3u);
        EXPECT_NE(shader.BlendWord & (1u << 29), 0u);
    }
    {
        // An old blend word: bit 13 becomes field 3 and is cleared.
        CPlugShaderApply shader;
        Bytes chunk;
        Word(chunk, 0x09026003);
        Word(chunk, (1u << 13) | (1u << 22) | (1u << 31) | 0x24);
        ASSERT_EQ(Read(shader, chunk), 0u);
        // The mask leaves out the low ten bits, where 0x24 lies. Above them only 0x23000000 may
        // remain, so bits 22 and 31 of the old word have to be gone as well as bit 13.
        EXPECT_EQ(shader.BlendWord & ~0x3FFu, (3u << 24) | (1u << 29));
    }
    {
        // The old layers are copied into new layers; w bit 0 gives preset 2.
        CMwNodRef old(new CPlugBitmapAddress());
        static_cast<CPlugBitmapAddress*>(old.Get())->SetName(Id("Old"));
        CPlugShaderApply shader;
        Bytes chunk;
        Word(chunk, 0x09063002);
        // This is the w word, with bit 0 set. A zero word and five references follow: the first is
        // the old layer, the other four are null and add no layer.
        Word(chunk, 1);
        Word(chunk, 0);
        Word(chunk, 0);
        for (u32 i = 0; i < 4; i++)
            Word(chunk, None);
        ASSERT_EQ(Read(shader, chunk, {old.Get()}), 0u);
        ASSERT_EQ(shader.GetLayerCount(), 1u);
        EXPECT_NE(shader.GetLayer(0), old.Get());
        EXPECT_EQ(NameOf(shader.GetLayer(0)), "Old");
        EXPECT_TRUE(shader.IsBlendPreset(2));
    }
}

TEST(PlugShaderApplyTest, ALayerOfAnotherClassFailsTheLoad)
{
    struct SCase
    {
        u32 ChunkId;
        std::vector<u32> Before; // the words before the references
        u32 References;
    };
    // The layer list needs its count of 1 before the reference, and the pool its 10 and a count.
    // The two old chunks have no count: they take two words and then a fixed five references.
    const SCase cases[] = {
        {0x09026002, {1}, 1},
        {0x0902600C, {10, 1}, 1},
        {0x09063001, {0, 0}, 5},
        {0x09063002, {0, 0}, 5},
    };
    for (const SCase& c : cases)
    {
        // The trace prints the id in decimal: 0x09026002 shows up as 151150594.
        SCOPED_TRACE(c.ChunkId);
        CMwNodRef stranger(new CPlugBitmap());
        CPlugShaderApply shader;
        Bytes chunk;
        Word(chunk, c.ChunkId);
        for (u32 word : c.Before)
            Word(chunk, word);
        // The first reference is the stranger, a valid nod of the wrong class; the rest are null
        // so that the chunk has its full length and fails for the class alone.
        Word(chunk, 0);
        for (u32 i = 1; i < c.References; i++)
            Word(chunk, None);
        CLogCapture log;
        EXPECT_EQ(Read(shader, chunk, {stranger.Get()}), 1u);
        EXPECT_NE(log.Get().find("not a bitmap address: the load fails."), std::string::npos);
        // A failed load must leave nothing behind, neither in the list nor in the pool.
        EXPECT_EQ(shader.GetLayerCount(), 0u);
        EXPECT_TRUE(shader.LayerPool.empty());
    }
}

TEST(PlugShaderApplyTest, LayersTravelThroughTheirChunks)
{
    CMwNodRef bitmap(new CPlugBitmap());
    CPlugShaderApply shader;
    CPlugBitmapAddress* layer = shader.AddBitmapLayer(bitmap.Get(), 2);
    layer->SetName(Id("Detail"));
    layer->SetTexAddress(1, 2, 3, 0);
    layer->SetMipMapLodBias(-0.5f);
    layer->SetCoordKind(PlugCoordKind_TexCoord, true);
    layer->SetTexCoordIndex(-3, 0);

    CTestRefArchive writer(true);
    // The bitmap is written as its index in this table, which is 1 because the layer itself takes
    // slot 0.
    writer.Nods = {layer, bitmap.Get()};
    ASSERT_EQ(layer->Archive(&writer), 0u);
    CMwNodRef copy(new CPlugBitmapAddress());
    CTestRefArchive reader(false, writer.Content());
    // Slot 0 is empty but has to be there: without it the bitmap would move to index 0 and the
    // written index 1 would miss it.
    reader.Nods = {nullptr, bitmap.Get()};
    ASSERT_EQ(copy->Archive(&reader), 0u);
    auto* read = static_cast<CPlugBitmapAddress*>(copy.Get());
    EXPECT_EQ(read->GetBitmap(), bitmap.Get());
    EXPECT_EQ(NameOf(read), "Detail");
    EXPECT_EQ(read->GetTexAddressV(), 2u);
    EXPECT_EQ(read->GetTexAddressW(), 3u);
    EXPECT_FLOAT_EQ(read->GetMipMapLodBias(), -0.5f);
    EXPECT_TRUE(read->GetCoordFlag());
    // A negative index has to keep its sign through the narrow field it is stored in.
    EXPECT_EQ(read->GetTexCoordIndex(), -3);
}

TEST(PlugShaderApplyTest, TheAnalysisAfterALoadReadsTheLayers)
{
    CPlugShaderApply shader;
    CMwNodRef bitmap(new CPlugBitmap());
    auto* b = static_cast<CPlugBitmap*>(bitmap.Get());
    b->ImageNbComp = 4;
    b->HasAlpha = 1;
    b->AlphaBlendFormat = 1;
    CPlugBitmapAddress* main = shader.AddBitmapLayer(b, 0);
    main->SetName(PlugShader_GetId(PlugShaderId_PreLightGen));
    shader.ApplyPreset(1);
    // The layers are examined in this call; the name and the preset set above are its input and
    // must come first.
    shader.OnArchiveLoaded();
    EXPECT_NE(shader.StateFlags & (1u << 12), 0u) << "a pre-light generation layer";
    EXPECT_NE(shader.BlendWord & PlugApplyBlend_MainAlpha, 0u) << "alpha blending of a bitmap with alpha";

    shader.SetAutoBlend(true);
    EXPECT_TRUE(shader.IsBlendPreset(1)) << "four components without the no-blending mark";
    // The shader is not told about a change to the bitmap's fields, so the layers have to be
    // examined again before the preset can follow.
    b->NoAlphaBlending = 1;
    shader.OnArchiveLoaded();
    EXPECT_TRUE(shader.IsBlendPreset(0));
}

TEST(PlugShaderApplyTest, TheFirstPassSaysWhatCanBeParametrized)
{
    struct SCase
    {
        EPlugShaderId Key;
        bool Vertex, Pixel, PreLightGen, SecondPass;
        bool Expected;
    };
    // Opacity needs both programs to declare it and a single pass, whereas the keys decided by one
    // stage ignore the other stage's silence.
    const SCase cases[] = {
        {PlugShaderId_Opacity, true, true, false, false, true},
        {PlugShaderId_Opacity, true, false, false, false, false},
        {PlugShaderId_Opacity, true, true, false, true, false},       // two passes
        {PlugShaderId_VSplitIndex, true, false, false, false, true},  // the vertex program decides
        {PlugShaderId_DblSideBlackBack, false, true, false, false, true}, // the pixel program decides
        {PlugShaderId_LightFromMap, true, true, false, false, false}, // only with pre-light generation
        {PlugShaderId_LightFromMap, true, true, true, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(PlugShader_GetId(c.Key).GetName());
        CPlugShaderApply shader;
        SPrograms programs = AddPass(shader, {});
        const u32 key = PlugShader_GetId(c.Key).Value;
        if (c.Vertex)
            programs.Vertex->Keys.insert(key);
        if (c.Pixel)
            programs.Pixel->Keys.insert(key);
        // Sets directly the bit that the analysis after a load derives from a pre-light generation
        // layer, so no layer is needed here.
        if (c.PreLightGen)
            shader.StateFlags |= 1u << 12;
        // The second pass declares no keys and its programs are not kept: its mere presence is
        // what turns the opacity down.
        if (c.SecondPass)
            AddPass(shader, {});
        EXPECT_EQ(shader.CanParametrize(PlugShader_GetId(c.Key)), c.Expected);
    }
}

TEST(PlugShaderApplyTest, AFailedPassIsReportedAfterTheLoad)
{
    CPlugShaderApply shader;
    AddPass(shader, {});
    EXPECT_TRUE(shader.IsCompiled());
    // The programs keep their compiled records; this one bit on one pass is enough for the whole
    // shader to count as not compiled.
    shader.GetPass(0)->State |= PlugPassState_Invalid;
    EXPECT_FALSE(shader.IsCompiled());
    CPlugMessageContext report(0, &shader);
    PlugShader_SetMessageContext(&report);
    shader.OnArchiveLoaded();
    PlugShader_SetMessageContext(nullptr);
    EXPECT_NE(std::string(report.ErrorText.GetText()).find("Invalid shader (compilation failed)"), std::string::npos);
}

TEST(PlugShaderApplyTest, TheDefaultBitmapGoesWithTheLastShader)
{
    CMwNodRef layer;
    {
        CPlugShaderApply shader;
        // Done inside the scope because the default bitmap exists only while a shader does. The
        // reference taken here lets the layer outlive its shader.
        layer.Set(shader.AddBitmapLayer(PlugShaderApply_GetDefaultBitmap(), 0));
    }
    // This holds only if no other shader is alive, so a shader kept in a static or leaked by
    // another test would break it.
    EXPECT_EQ(PlugShaderApply_GetDefaultBitmap(), nullptr) << "no shader left";
    const CPlugBitmap* kept = static_cast<CPlugBitmapAddress*>(layer.Get())->GetBitmap();
    ASSERT_NE(kept, nullptr);
    // The shared holder has let go of the bitmap, which leaves the layer's count as the only one.
    EXPECT_EQ(kept->RefCount, 1u) << "the layer that outlived the shader holds it";
    EXPECT_EQ(static_cast<CPlugBitmapAddress*>(layer.Get())->Owner, nullptr);
}
