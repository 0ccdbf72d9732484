// Shaders under a parametrization set: the material's render state taken into
// the option words (or left alone when absent), the fill value, the named
// reals, the dependencies, and pre-lit vertices on a generic shader.
#include "PlugShader.h"

#include "PlugParamRenderState.h"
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

// Adds one switch entry under the identifier made from the text key, so a test can name a value in
// plain text.
void AddValue(CSystemParametrization& set, const char* key, u32 value)
{
    CMwId id;
    id.SetFromName(key);
    CSystemParamSwitch entry(id.Value, value);
    set.AddEntry(&entry);
}

// Snapshot of the shader words these tests compare, taken before and after a call so that a change
// in one of them shows.
struct SWords
{
    u32 Word0, Word1, Word2, Aux;
    u16 State;
};

// The braces fill SWords by position, so this order has to follow its member order: words 0 to 2,
// then Aux, then State.
SWords WordsOf(const CPlugShader& shader)
{
    return {shader.OptionWord0, shader.OptionWord1, shader.OptionWord2, shader.AuxWord, shader.StateFlags};
}

} // namespace

TEST(PlugShaderParametrizationTest, TheRenderStateEntryIsTakenOnlyWhenPresent)
{
    CTestShader shader;
    // These three bits start out set, so finding them clear in the second block proves that the
    // entry wrote them.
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
        // A present entry with zero flags is not the same as a missing one: it clears the three
        // bits set above but leaves OptionWord0 as it was.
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
        // Only the bits inside StateMask are replaced: 0x0003 keeps 0x0001 outside the mask 0x0006
        // and takes 0x0004 from StateValues, which gives 0x0005.
        state.StateMask = 0x0006;
        state.StateValues = 0x0004;
        state.ValueA = (0x12u << 19) | (0x1Eu << 2); // the five-bit field reads -2
        state.ValueB = 0xABC0u;
        set.AddEntry(&state);
        shader.StateFlags = 0x0003;
        shader.ApplyParametrization(&set, &used, nullptr);
        EXPECT_EQ(shader.StateFlags, 0x0005);
        EXPECT_EQ((shader.OptionWord0 >> 19) & 0x7F, 0x12u);
        // The field went in as 0x1E, -2 in five signed bits, and comes out as 31, which is -1, so
        // it is not copied as it stands.
        EXPECT_EQ((shader.OptionWord0 >> 2) & 0x1F, 31u);
        // 0xABC0 without its low four bits is 0xABC, found here in bits 4 to 15.
        EXPECT_EQ((shader.OptionWord1 >> 4) & 0xFFF, 0xABCu);
    }
}

TEST(PlugShaderParametrizationTest, NamedValuesSetTheirFields)
{
    CTestShader shader;
    shader.OptionWord0 &= ~(1u << 8);
    CSystemParametrization set, used;
    AddValue(set, "FillValue", 3);
    CSystemParamSwitch far(PlugShader_GetId(PlugShaderId_VisibleMaxDist).Value, 0);
    far.SetReal(120.0f);
    set.AddEntry(&far);
    shader.ApplyParametrization(&set, &used, nullptr);
    EXPECT_TRUE(shader.OptionWord1 & (1u << 17));
    EXPECT_FALSE(shader.OptionWord0 & (1u << 18));
    EXPECT_EQ((shader.OptionWord0 >> 26) & 3, 2u);
    EXPECT_EQ((shader.OptionWord0 >> 19) & 0x7F, 63u);
    EXPECT_TRUE(shader.OptionWord0 & (1u << 28));
    EXPECT_TRUE(shader.OptionWord0 & (1u << 29));
    EXPECT_FLOAT_EQ(shader.VisibleMaxDist, 120.0f);
    // No entry names the minimum screen height, so its -1 has to survive the call.
    EXPECT_FLOAT_EQ(shader.VisibleMinScreenHeight, -1.0f) << "a zero value leaves the field";

    CSystemParamSwitch probe(PlugShader_GetId(PlugShaderId_FillValue).Value, 0);
    EXPECT_TRUE(used.FindEntry(probe)) << "what was looked up is recorded";
}
