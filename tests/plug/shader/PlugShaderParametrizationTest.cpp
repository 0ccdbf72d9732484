// Shaders under a parametrization set: the material's render state taken into
// the option words (or left alone when absent), the fill value, the named
// reals, the dependencies, pre-lit vertices on a generic shader, and the UV
// animations that become the shader's layer functions.
#include "PlugShader.h"

#include "FuncShaderLayerUV.h"
#include "FuncShaders.h"
#include "LogTestSupport.h"
#include "PlugParamRenderState.h"
#include "PlugParamUvAnim.h"
#include "PlugShaderGeneric.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

void AddValue(CSystemParametrization& set, const char* key, u32 value)
{
    CMwId id;
    id.SetFromName(key);
    CSystemParamSwitch entry(id.Value, value);
    set.AddEntry(&entry);
}

// A snapshot of the words a render state entry can write, to compare them before and after a call.
struct SWords
{
    u32 Word0, Word1, Word2, Aux;
    u16 State;
};

CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// A set with one UV animation per (layer, type, scale U) triple.
struct SUvAnim
{
    const char* Layer;
    const char* Type;
    f32 ScaleU;
};

// All records go into one entry. Period and ScaleV are the same for each of them, so ScaleU is
// what tells two animations of one layer and type apart.
CSystemParametrization UvAnimSet(std::initializer_list<SUvAnim> anims)
{
    CPlugParamUvAnim entry;
    for (const SUvAnim& anim : anims)
    {
        SPlugUvAnim record;
        // The record is cleared first because the lines below fill only some of its fields.
        PlugUvAnim_Clear(record);
        record.Layer = Id(anim.Layer);
        record.Type = Id(anim.Type);
        record.Period = 2.0f;
        record.Params.Linear.ScaleU = anim.ScaleU;
        record.Params.Linear.ScaleV = 1.0f;
        entry.Records.push_back(record);
    }
    CSystemParametrization set;
    set.AddEntry(&entry);
    return set;
}

// Gives null for a null node as well as for another class, so one ASSERT_NE in a test covers both
// before the result is used.
const CFuncShaderLayerUV* AsLayerFunction(const CMwNod* nod)
{
    return nod && nod->IsA(CFuncShaderLayerUV::ClassInfo.ClassId) ? static_cast<const CFuncShaderLayerUV*>(nod)
                                                                   : nullptr;
}

SWords WordsOf(const CPlugShader& shader)
{
    // The values are matched to the fields of SWords by position, so the order here must stay that
    // of the struct.
    return {shader.OptionWord0, shader.OptionWord1, shader.OptionWord2, shader.AuxWord, shader.StateFlags};
}

} // namespace

TEST(PlugShaderParametrizationTest, TheRenderStateEntryIsTakenOnlyWhenPresent)
{
    CTestShader shader;
    // These three bits start set, so that the empty set can be seen to leave them and the entry
    // with zero flags to clear them.
    shader.OptionWord1 |= 1u << 16;
    shader.AuxWord |= 1u << 1;
    shader.OptionWord2 |= 1u << 15;
    const SWords before = WordsOf(shader);
    {
        CSystemParametrization empty, used;
        shader.ApplyParametrization(&empty, &used, nullptr);
        const SWords after = WordsOf(shader);
        EXPECT_EQ(after.Word0, before.Word0);
        EXPECT_EQ(after.Word1, before.Word1);
        EXPECT_EQ(after.Word2, before.Word2);
        EXPECT_EQ(after.Aux, before.Aux);
        EXPECT_EQ(after.State, before.State);
    }
    {
        CSystemParametrization set, used;
        CPlugParamRenderState state;
        // An entry that is present with all flags at zero differs from no entry: it switches the
        // three bits off, while OptionWord0 stays as it was.
        state.Flags = 0;
        set.AddEntry(&state);
        shader.ApplyParametrization(&set, &used, nullptr);
        EXPECT_FALSE(shader.OptionWord1 & (1u << 16));
        EXPECT_FALSE(shader.AuxWord & (1u << 1));
        EXPECT_FALSE(shader.OptionWord2 & (1u << 15));
        EXPECT_EQ(shader.OptionWord0, before.Word0);
    }
    {
        CSystemParametrization set, used;
        CPlugParamRenderState state;
        state.Flags = 1u | (1u << 28) | (1u << 4);
        state.Flags2 = 1u << 15;
        // Only the bits in the mask are replaced. From 0x0003, mask 0x0006 keeps bit 0 and the
        // values set bit 2, which gives 0x0005.
        state.StateMask = 0x0006;
        state.StateValues = 0x0004;
        state.ValueA = (0x12u << 19) | (0x1Eu << 2); // the five-bit field reads -2
        state.ValueB = 0xABC0u;
        set.AddEntry(&state);
        shader.StateFlags = 0x0003;
        shader.ApplyParametrization(&set, &used, nullptr);
        EXPECT_EQ(shader.StateFlags, 0x0005);
        EXPECT_EQ((shader.OptionWord0 >> 19) & 0x7F, 0x12u);
        // The entry's -2 doesn't arrive as it is: 31 in five signed bits is -1.
        EXPECT_EQ((shader.OptionWord0 >> 2) & 0x1F, 31u);
        // Bits 4 to 15 of ValueB land in the same bits of OptionWord1, so 0xABC0 reads back as
        // 0xABC.
        EXPECT_EQ((shader.OptionWord1 >> 4) & 0xFFF, 0xABCu);
    }
}

TEST(PlugShaderParametrizationTest, NamedValuesSetTheirFields)
{
    CTestShader shader;
    // The fields expected below hold for a shader with this bit off, so it is cleared before the
    // set is applied.
    shader.OptionWord0 &= ~(1u << 8);
    CSystemParametrization set, used;
    AddValue(set, "FillValue", 3);
    CSystemParamSwitch far(PlugShader_GetId(PlugShaderId_VisibleMaxDist).Value, 0);
    far.SetReal(120.0f);
    set.AddEntry(&far);
    shader.ApplyParametrization(&set, &used, nullptr);
    // The single FillValue of 3 spreads over several fields in two option words, and a change to
    // how it is taken has to keep them in step.
    EXPECT_TRUE(shader.OptionWord1 & (1u << 17));
    EXPECT_FALSE(shader.OptionWord0 & (1u << 18));
    EXPECT_EQ((shader.OptionWord0 >> 26) & 3, 2u);
    EXPECT_EQ((shader.OptionWord0 >> 19) & 0x7F, 63u);
    EXPECT_TRUE(shader.OptionWord0 & (1u << 28));
    EXPECT_TRUE(shader.OptionWord0 & (1u << 29));
    EXPECT_FLOAT_EQ(shader.VisibleMaxDist, 120.0f);
    // The set has no entry for this real, unlike VisibleMaxDist, so the field must not be
    // overwritten.
    EXPECT_FLOAT_EQ(shader.VisibleMinScreenHeight, -1.0f) << "a zero value leaves the field";

    CSystemParamSwitch probe(PlugShader_GetId(PlugShaderId_FillValue).Value, 0);
    EXPECT_TRUE(used.FindEntry(probe)) << "what was looked up is recorded";
}

TEST(PlugShaderParametrizationTest, UvAnimationsReplaceTheFunctionsOfTheirLayers)
{
    CTestShader shader;
    shader.Names = {"Diffuse", "Detail"};
    CSystemParametrization one = UvAnimSet({{"Diffuse", "TransLinear", 1.0f}});
    shader.ApplyParametrization(&one, nullptr, nullptr);
    // With one animation the layer function is the shader's function itself; a CFuncShaders list
    // appears only once a second layer has one.
    const CFuncShaderLayerUV* first = AsLayerFunction(shader.GetFunction());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->LayerName.GetText(), std::string("Diffuse"));
    EXPECT_FLOAT_EQ(first->GetPeriod(), 2.0f);

    // A second animation of the same layer replaces the first.
    CSystemParametrization second = UvAnimSet({{"Diffuse", "TransLinear", 3.0f}});
    shader.ApplyParametrization(&second, nullptr, nullptr);
    const CFuncShaderLayerUV* replaced = AsLayerFunction(shader.GetFunction());
    ASSERT_NE(replaced, nullptr);
    // Real(2) gives back the ScaleU of the second set, 3, which shows that the function of the
    // first set is gone.
    EXPECT_FLOAT_EQ(replaced->Real(2), 3.0f);

    // One for a layer the shader lacks is dropped, one of an unknown type
    // makes nothing, one for another layer joins in a list.
    CSystemParametrization more =
        UvAnimSet({{"Missing", "TransLinear", 1.0f}, {"Detail", "Rotate", 1.0f}, {"Detail", "TransSubTexture", 0}});
    shader.ApplyParametrization(&more, nullptr, nullptr);
    CMwNod* function = shader.GetFunction();
    ASSERT_TRUE(function->IsA(CFuncShaders::ClassInfo.ClassId));
    const CFuncShaders* list = static_cast<const CFuncShaders*>(function);
    // Three records give one new function: Missing names no layer, Rotate no known type. With the
    // Diffuse function from before, that makes two.
    ASSERT_EQ(list->FuncShaders.Count, 2u);
    // The same object must be in the list, because an animation of Detail has no business
    // rebuilding the function of Diffuse.
    EXPECT_EQ(list->FuncShaders[0], replaced);
    const CFuncShaderLayerUV* detail = AsLayerFunction(list->FuncShaders[1]);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetSignalType(), u32(CFuncShaderLayerUV::TransSubTexture));
}

TEST(PlugShaderParametrizationTest, FunctionFilesMustHoldShaderFunctions)
{
    CTestShader shader;
    shader.Names = {"Diffuse"};
    CPlugParamUvAnim entry;
    entry.Functions.resize(2);
    // A plain CPlug is no shader function. It has to be skipped with a log line, without stopping
    // the entry after it from being taken.
    entry.Functions[0].Nod.Set(new CPlug());
    // A list that holds itself next to a layer function: the walk over it
    // stops where it has been.
    CFuncShaders* looped = new CFuncShaders();
    entry.Functions[1].Nod.Set(looped);
    CFuncShaderLayerUV* layer = new CFuncShaderLayerUV();
    layer->SetLayerName("Diffuse");
    looped->AddShaderFunc(layer);
    // The list goes straight into its own array instead of through AddShaderFunc, so the reference
    // for this entry is taken by hand.
    looped->AddRef();
    looped->FuncShaders.Add(looped);
    CSystemParametrization set;
    set.AddEntry(&entry);

    CLogCapture log;
    shader.ApplyParametrization(&set, nullptr, nullptr);
    EXPECT_NE(log.Get().find("not a shader function: skipped"), std::string::npos);
    // The list becomes the shader's function as one object; its members are not taken out of it.
    EXPECT_EQ(shader.GetFunction(), looped);

    // Index 0 is the layer function and index 1 the list itself. While that entry stands the list
    // holds a reference to itself, and dropping the outside references below could not free it.
    looped->RemoveChild(1); // the loop goes, so that the list can
    shader.SetFunction(nullptr);
    entry.Functions.clear();
    set.Clear();
}
