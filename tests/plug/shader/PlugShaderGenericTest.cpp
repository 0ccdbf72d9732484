// Generic shaders: the colour state a new shader starts with, the setters and
// their tolerance, the refused opacity, the fixed-stage input mask and the
// colour record's chunks read and written.
#include "PlugShaderGeneric.h"

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "PlugLayerlessShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestGenericShader::ClassInfo}));

// This bit of OptionWord0 is cleared with SetDirty(false, false) before a setter is tried, so that
// finding it set afterwards proves the setter raised it.
constexpr u32 DirtyBit = 1u << 16;

void ExpectColor(const f32* actual, f32 r, f32 g, f32 b)
{
    EXPECT_FLOAT_EQ(actual[0], r);
    EXPECT_FLOAT_EQ(actual[1], g);
    EXPECT_FLOAT_EQ(actual[2], b);
}

// A colour-record chunk: the id, then the 88 bytes with only StateBits set.
Bytes RecordChunk(u32 chunkId, u32 stateBits)
{
    Bytes bytes;
    Word(bytes, chunkId);
    // The id takes 4 bytes, so this brings the size to 88, and the state word, last in the record,
    // makes it 92.
    bytes.resize(bytes.size() + 84, 0);
    Word(bytes, stateBits);
    return bytes;
}

} // namespace

TEST(PlugShaderGenericTest, ANewShaderIsPendingAndDirty)
{
    CTestGenericShader shader;
    SPlugShaderRenderState zero;
    zero.StateBits = PlugGenericState_Pending;
    // Comparing the raw bytes covers every field at once, so a field added to the record with
    // another starting value fails here without a check of its own.
    EXPECT_EQ(std::memcmp(&shader.RenderState, &zero, sizeof(zero)), 0);
    EXPECT_TRUE(shader.OptionWord0 & DirtyBit);
    EXPECT_TRUE(shader.IsA(0x09004000) && shader.IsA(0x09002000) && shader.IsA(0x0902B000) && shader.IsA(0x01001000));
}

TEST(PlugShaderGenericTest, RenderStateKindsSetTheChannels)
{
    const f32 rgba[4] = {1.0f, 0.5f, 0.25f, 0.8f};
    {
        CTestGenericShader shader;
        // Kind 2 gives the same colour to A and B and takes the fourth value as the opacity. The
        // exact state word also shows that the pending bit of a new shader is gone.
        shader.SetRenderState(2, rgba);
        ExpectColor(shader.RenderState.ColorA, 1.0f, 0.5f, 0.25f);
        ExpectColor(shader.RenderState.ColorB, 1.0f, 0.5f, 0.25f);
        EXPECT_FLOAT_EQ(shader.RenderState.Opacity, 0.8f);
        EXPECT_EQ(shader.RenderState.StateBits, PlugGenericState_AOn | PlugGenericState_BOn);
    }
    {
        CTestGenericShader shader;
        // Planted so that the later check for black proves that channel B is reset: it ends up on,
        // but with a zero colour.
        shader.RenderState.ColorB[0] = 7.0f;
        shader.SetRenderState(7, rgba); // any unknown kind: channel C
        ExpectColor(shader.RenderState.ColorC, 1.0f, 0.5f, 0.25f);
        ExpectColor(shader.RenderState.ColorB, 0.0f, 0.0f, 0.0f);
        ExpectColor(shader.RenderState.ColorA, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(shader.RenderState.StateBits, PlugGenericState_BOn | PlugGenericState_COn);
    }
    {
        CTestGenericShader shader;
        // Both channels take their colour from the vertices in this kind, so no colour is needed
        // and null is accepted.
        shader.SetRenderState(3, nullptr);
        EXPECT_EQ(shader.RenderState.StateBits, PlugGenericState_AOn | PlugGenericState_AFromVertices |
                                                    PlugGenericState_BOn | PlugGenericState_BFromVertices);
    }
}

TEST(PlugShaderGenericTest, SetColorBWithinToleranceOnlyClearsThePending)
{
    CTestGenericShader shader;
    const f32 rgba[4] = {1.0f, 0.5f, 0.25f, 0.8f};
    shader.SetRenderState(2, rgba);
    // Pending is put back and dirty cleared, so that a call which stores no colour still has a
    // visible effect to check.
    shader.RenderState.StateBits |= PlugGenericState_Pending;
    shader.SetDirty(false, false);
    // The offsets are small for the setter but not for EXPECT_FLOAT_EQ, which allows 4 units in
    // the last place, about 5e-7 at 1.0. Had 1.000001 been stored, the check of the old colour
    // would fail.
    const f32 close[4] = {1.0f + 1e-6f, 0.5f - 1e-6f, 0.25f, 0.8f};
    shader.SetColorB(false, close);
    ExpectColor(shader.RenderState.ColorB, 1.0f, 0.5f, 0.25f);
    EXPECT_EQ(shader.RenderState.StateBits, PlugGenericState_AOn | PlugGenericState_BOn);

    const f32 far[4] = {0.9f, 0.5f, 0.25f, 0.8f};
    shader.SetDirty(false, false);
    shader.SetColorB(true, far);
    ExpectColor(shader.RenderState.ColorB, 0.9f, 0.5f, 0.25f);
    EXPECT_TRUE(shader.RenderState.StateBits & PlugGenericState_BFromVertices);
    EXPECT_TRUE(shader.OptionWord0 & DirtyBit);
}

TEST(PlugShaderGenericTest, SetOpacityTurnsChannelBOnUnlessTheMaskForbidsIt)
{
    CTestGenericShader shader;
    EXPECT_TRUE(shader.SetOpacity(0.5f));
    EXPECT_FLOAT_EQ(shader.RenderState.Opacity, 0.5f);
    EXPECT_EQ(shader.RenderState.StateBits, PlugGenericState_BOn);

    // The same bit makes the apply shader refuse its opacity. A refused call must also leave the
    // stored 0.5 as it was.
    shader.OptionWord3 |= 1u << 9;
    EXPECT_FALSE(shader.SetOpacity(0.25f));
    EXPECT_FLOAT_EQ(shader.RenderState.Opacity, 0.5f);
}

TEST(PlugShaderGenericTest, FixedStageInputsFollowTheChannels)
{
    struct SCase
    {
        const char* What;
        u32 StateBits;
        f32 ColorB0;
        u32 Expected; // OptionWord3 bits 6 and 9
    };
    // Bit 6 is 0x40 and bit 9 is 0x200. A constant B raises bit 6 only when it is not black, and a
    // B from the vertices raises both whatever its constant colour. With nothing on, bit 9 stands
    // alone.
    const SCase cases[] = {
        {"pending: untouched", PlugGenericState_Pending | PlugGenericState_VertexColorNeeded, 0.0f, 0},
        {"nothing on", 0, 0.0f, 1u << 9},
        {"constant black B", PlugGenericState_BOn, 0.0f, 0},
        {"constant red B", PlugGenericState_BOn, 1.0f, 1u << 6},
        {"B from the vertices", PlugGenericState_BOn | PlugGenericState_BFromVertices, 0.0f, (1u << 6) | (1u << 9)},
        {"vertex colour needed", PlugGenericState_AOn | PlugGenericState_VertexColorNeeded, 0.0f, 1u << 6},
    };
    for (const SCase& c : cases)
    {
        CTestGenericShader shader;
        shader.RenderState.StateBits = c.StateBits;
        shader.RenderState.ColorB[0] = c.ColorB0;
        // Starting from zero means that a bit found afterwards was set by the call, and that the
        // pending case, which returns 0, set none.
        shader.OptionWord3 = 0;
        shader.CheckProgramInputs(nullptr);
        EXPECT_EQ(shader.OptionWord3 & ((1u << 6) | (1u << 9)), c.Expected) << c.What;
    }
}

TEST(PlugShaderGenericTest, RecordChunksKeepTheirStateBits)
{
    const struct
    {
        // The input is 0x1034. The bit 0x1000 is dropped in all three cases and 0x034 survives;
        // the two older ids also gain 0x200, giving 0x234, while 0x09004003 does not.
        u32 ChunkId, Expected;
    } cases[] = {{0x09004000, 0x034 | 0x200}, {0x09004002, 0x234}, {0x09004003, 0x034}};
    for (const auto& c : cases)
    {
        CTestGenericShader shader;
        // Starts at 1 so that the 0 checked below must come from the reader, which shows that the
        // whole stream was consumed.
        u32 left = 1;
        EXPECT_EQ(ReadChunkStream(shader, CatBytes({RecordChunk(c.ChunkId, 0x1034), ChunkStreamEnd}), &left), 0u);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(shader.RenderState.StateBits, c.Expected) << std::hex << c.ChunkId;
    }
}

TEST(PlugShaderGenericTest, TheRecordIsWrittenLastAsItStands)
{
    CTestGenericShader shader;
    const Bytes written = WriteChunkStream(shader);
    const Bytes tail = CatBytes({RecordChunk(0x09004003, PlugGenericState_Pending), ChunkStreamEnd});
    // Without this, a stream shorter than the tail would make the iterator below point before its
    // beginning.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(Bytes(written.end() - tail.size(), written.end()), tail);
}

TEST(PlugShaderGenericTest, PreLitVerticesSwitchTheConstantChannelsOff)
{
    const f32 rgba[4] = {1.0f, 0.5f, 0.25f, 0.8f};
    CMwId key;
    key.SetFromName("PreLightV");
    // The key is present in both rounds, so it is its value that switches the channels off and not
    // its presence.
    for (const u32 value : {0u, 1u})
    {
        CTestGenericShader shader;
        shader.SetRenderState(2, rgba);
        CSystemParametrization set, used;
        CSystemParamSwitch entry(key.Value, value);
        set.AddEntry(&entry);
        shader.ApplyParametrization(&set, &used, nullptr);
        if (value == 0)
        {
            EXPECT_EQ(shader.RenderState.StateBits, PlugGenericState_AOn | PlugGenericState_BOn);
            continue;
        }
        // Only the three on bits are looked at; the other state bits are left open. Channel B also
        // turns black and the opacity goes from 0.8 to 1, so no trace of the constant colour
        // remains there.
        EXPECT_EQ(shader.RenderState.StateBits & (PlugGenericState_AOn | PlugGenericState_BOn | PlugGenericState_COn),
                  0u);
        ExpectColor(shader.RenderState.ColorB, 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(shader.RenderState.Opacity, 1.0f);
    }
}
