// Shaders: the chunks a new shader writes, the display bit kept out of the
// file, the old chunks and option layouts read back, the option setters, the
// dirty hook, the passes (at most two) and the GPU parameter lookups.
#include "PlugShader.h"

#include "ChunkStreamTestSupport.h"
#include "FastStringInt.h"
#include "LogTestSupport.h"
#include "PlugMessageContext.h"
#include "PlugShaderOptionFormats.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

// As a nod reference, all bits set means no nod; real references count from 0 in the list handed
// to Read or Write.
constexpr u32 None = 0xFFFFFFFFu;

void Half(Bytes& bytes, u16 value)
{
    // Low byte first, as the file stores it: 0x0004 becomes 04 00.
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

Bytes Write(CMwNod& nod, const std::vector<CMwNod*>& nods = {})
{
    return RefArchive_WriteChunks(nod, nods);
}

// Reads chunk (and the end marker); the loop's answer.
u32 Read(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods = {})
{
    // The guard has to live through the whole read. The preparation after a load would reset the
    // texcoord count, and the checks on OptionWord1 would no longer see what the chunk gave.
    STestShaderRawLoads raw;
    return RefArchive_ReadChunk(nod, chunk, nods);
}

// The bytes of chunk 0x09002020 for the two words and state flags.
Bytes OptionsChunk(u32 word0, u32 word1, u16 flags)
{
    // The 1.0 and the null word after the option words are what a new shader holds, so these bytes
    // fit only shaders whose two fields were left alone. Version word included, the chunk takes 26
    // bytes.
    Bytes bytes;
    Word(bytes, 0x09002020);
    Word(bytes, 0);
    Word(bytes, word0);
    Word(bytes, word1);
    Real(bytes, 1.0f);
    Word(bytes, None);
    Half(bytes, flags);
    return bytes;
}

} // namespace

TEST(PlugShaderTest, ANewShaderWritesItsChunksInOrder)
{
    CTestShader shader;
    EXPECT_EQ(shader.StateFlags, 0x0001);
    EXPECT_EQ(shader.OptionWord0, 0x30039800u) << "dirty and asking for a rebuild";

    // The whole stream is compared, so a chunk that is added, dropped or moved shows up here.
    Bytes expected = ShaderTest_FreshBaseChunks();
    expected = CatBytes({expected, OptionsChunk(0x30039800, 0x0000FFF0, 0x0001), ChunkStreamEnd});
    EXPECT_EQ(Write(shader), expected);
}

TEST(PlugShaderTest, TheDisplayBitStaysOutOfTheFile)
{
    CTestShader shader;
    shader.AuxWord = 1u << 6; // bits 6-13 hold 1
    // Bits 0 and 8 are set. While the field in AuxWord holds 1, bit 8 is left out of the written
    // copy, which gives 0x0001.
    shader.StateFlags = 0x0101;
    const Bytes written = Write(shader);
    const Bytes tail = CatBytes({OptionsChunk(0x30039800, 0x0000FFF0, 0x0001), ChunkStreamEnd});
    // Without this the iterator arithmetic below could start before the buffer.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(Bytes(written.end() - tail.size(), written.end()), tail);
    EXPECT_EQ(shader.StateFlags, 0x0101) << "the object keeps its value";

    shader.AuxWord = 2u << 6;
    const Bytes kept = Write(shader);
    // The last six bytes are the two flag bytes, low one first, and the four of the end marker. So
    // 0x0101 shows as 01 at size - 6 and 01 at size - 5.
    EXPECT_EQ(kept[kept.size() - 6], 0x01);
    EXPECT_EQ(kept[kept.size() - 5], 0x01) << "another field value writes bit 8";
}

TEST(PlugShaderTest, OldOptionLayoutsConvert)
{
    struct SCase
    {
        const char* What;
        // Before is the first option word as it stands ahead of the conversion; starting it with
        // all bits set shows which ones a format keeps and which it overwrites.
        u32 Format, Old, Old2, Before;
        u32 Mask, Expected; // the bits checked and their value
    };
    const u32 field = 0x1Fu << 2;
    // The field is five bits wide at bits 2-6, but format 3 stores eight bits there, scaled down
    // on conversion: 255 gives 15 and 200 gives 10. In the fourth row the mask also covers bit 9,
    // which starts set and must end clear.
    const SCase cases[] = {
        {"format 1: 30 is 17", 1, 30u << 2, 0, 0, field, 17u << 2},
        {"format 1: 31 is 15", 1, 31u << 2, 0, 0, field, 15u << 2},
        {"format 1: 12 stays", 1, 12u << 2, 0, 0, field, 12u << 2},
        {"format 1 keeps bits 7 and 30, sets 11 and 31", 1, 0, 0, 0xFFFFFFFFu, 0xC0000A80u, 0xC0000880u},
        {"format 3: all set is 15", 3, 0xFFu << 2, 0, 0, field, 15u << 2},
        {"format 3: 200 is 10", 3, 200u << 2, 0, 0, field, 10u << 2},
        {"format 2: old2 bit 8 clear sets 13 and 14", 2, 0, 0, 0, 0x6100u, 0x6000u},
        {"format 2: old2 bit 8 set clears them", 2, 0, 1u << 8, 0, 0x6100u, 0x0100u},
        {"format 7 keeps nothing", 7, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {"format 7 moves bits 16-25 down one", 7, 0x03FF0000u, 0, 0, 0x01FF8000u, 0x01FF8000u},
        {"format 6 takes bit 30 from old2 7", 6, 0, 1u << 7, 0, 1u << 30, 1u << 30},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        u32 word0 = c.Before;
        u32 word1 = 0;
        PlugShaderOptions_Convert(c.Format, c.Old, c.Old2, word0, word1);
        EXPECT_EQ(word0 & c.Mask, c.Expected);
    }
    u32 word0 = 0, word1 = 0xFFF0;
    // Only the low four bits of the second word are replaced: 0xFFF0 with 5 gives 0xFFF5.
    PlugShaderOptions_Convert(7, 0, 0x5, word0, word1);
    EXPECT_EQ(word1, 0xFFF5u) << "format 7 takes the texcoord count from old2 bits 0-3";
}

TEST(PlugShaderTest, OldChunksReadTheirWords)
{
    {
        // Format 7 with bits 11 and 31 set; TC(11, 15): bit 11 set, 15 clear
        // gives every texcoord set.
        CTestShader shader;
        Bytes chunk;
        Word(chunk, 0x09002011);
        Word(chunk, (1u << 11) | (5u << 2));
        Word(chunk, 0x3);
        Real(chunk, 0.0f);
        Word(chunk, None);
        Half(chunk, 0x0004);
        ASSERT_EQ(Read(shader, chunk), 0u);
        // Bit 31 is not in the stored word, so it is the conversion that adds it; bit 11 and the
        // field value 5 come through unchanged.
        EXPECT_EQ(shader.OptionWord0, (1u << 31) | (1u << 11) | (5u << 2));
        // The low four bits are the stored 3, and the twelve above them are set by the rule for
        // bits 11 and 15, hence 0xFFF3.
        EXPECT_EQ(shader.OptionWord1, 0xFFF3u);
        EXPECT_EQ(shader.StateFlags, 0x0004);
    }
    {
        // Chunk 0x0900200B limits the field, clears bit 9, sets bit 11 and
        // normalises bits 26-27 under bit 18.
        CTestShader shader;
        Bytes chunk;
        Word(chunk, 0x0900200B);
        // The field holds 30, which becomes 17 as in format 1. Bits 26-27 hold 1, and with bit 18
        // set that becomes 2.
        Word(chunk, (30u << 2) | (1u << 9) | (1u << 18) | (1u << 26));
        Word(chunk, 0xDEAD);
        Real(chunk, 0.0f);
        ASSERT_EQ(Read(shader, chunk), 0u);
        EXPECT_EQ(shader.OptionWord0, (17u << 2) | (1u << 11) | (1u << 18) | (2u << 26));
        // A new shader starts with 0x0001 and this chunk carries no flags, so the 0 comes from
        // reading the old layout.
        EXPECT_EQ(shader.StateFlags, 0);
    }
    {
        // Version 0 of 0x0900201E sets bits 17-28 of the third word.
        CTestShader shader;
        Bytes chunk;
        Word(chunk, 0x0900201E);
        Word(chunk, 0);
        Word(chunk, 0x1);
        ASSERT_EQ(Read(shader, chunk), 0u);
        // Bits 17-28 are 0x1FFE0000, added to the stored 1. A new shader starts with the same
        // twelve bits set, as its version 1 chunk shows.
        EXPECT_EQ(shader.OptionWord2, 0x1FFE0001u);
    }
    {
        // Version 0 of 0x0900201C named the linked nod: its file is kept.
        CSystemFid* file = new CSystemFid();
        file->Kind = SystemFidKind_File;
        CTestShader linked;
        // The shader lives on the stack. This extra reference keeps the release through LinkedNod
        // from being the last one, which would delete it.
        linked.AddRef();
        linked.Fid = file;
        CTestShader shader;
        Bytes chunk;
        Word(chunk, 0x0900201C);
        Word(chunk, 0);
        Word(chunk, None);
        Word(chunk, 0);
        ASSERT_EQ(Read(shader, chunk, {&linked}), 0u);
        EXPECT_EQ(shader.LinkedFile, file);
        // The order matters: the link goes first, then the file pointer set by hand, and the file
        // last, so that neither shader is left with a pointer to a deleted file.
        shader.LinkedNod.Set(nullptr);
        linked.Fid = nullptr;
        file->Delete(1);
    }
}

TEST(PlugShaderTest, OptionSettersKeepTheirFields)
{
    CTestShader shader;
    shader.SetOptionGroup18To29(true, 2, -100, true, true);
    // The value is first limited to -63..63, so -100 becomes -63, stored as 128 - 63 = 65. The
    // getter extends the sign again.
    EXPECT_EQ((shader.OptionWord0 >> 19) & 0x7F, 65u) << "-63 in seven bits";
    EXPECT_EQ(shader.GetOptionValue19To25(), -63);
    EXPECT_EQ((shader.OptionWord0 >> 26) & 3, 2u);
    EXPECT_TRUE(shader.OptionWord0 & (1u << 18));
    EXPECT_TRUE(shader.OptionWord0 & (1u << 28));
    EXPECT_TRUE(shader.OptionWord0 & (1u << 29));
    EXPECT_TRUE(shader.OptionWord2 & (1u << 29));

    CTestShader blended;
    // Set before the call, because the setter looks at bit 8 to decide whether the last argument
    // may turn on bit 29.
    blended.OptionWord0 |= 1u << 8;
    blended.SetOptionGroup18To29(false, 0, 100, false, true);
    EXPECT_FALSE(blended.OptionWord0 & (1u << 29)) << "bit 8 keeps bit 29 clear";
    EXPECT_EQ(blended.GetOptionValue19To25(), 63);
    EXPECT_FALSE(blended.OptionWord2 & (1u << 29) & ~PlugShader_InitialOption2);
}

namespace
{
// Shared by the tests through a plain function pointer, so a test has to set it to 0 before it
// counts.
u32 HookCalls = 0;
void CountHook(void*, CPlugShader*)
{
    HookCalls++;
}
} // namespace

TEST(PlugShaderTest, OnlyTurningDirtyTellsTheHook)
{
    // The hook is global and would go on counting for later tests; it is taken off at the end, and
    // no ASSERT in between can skip that.
    PlugShader_SetChangedHook(&CountHook, nullptr);
    HookCalls = 0;
    CTestShader shader; // dirty from the start
    // The shader is dirty already, so the hook stays silent, yet the false second argument still
    // clears the rebuild bit.
    shader.SetDirty(true, false);
    EXPECT_EQ(HookCalls, 0u);
    EXPECT_FALSE(shader.OptionWord0 & PlugShaderOpt0_Rebuild);
    shader.SetDirty(false, false);
    // Cleaning the shader made no call. Changing the field turns it dirty again, and that one
    // change is the single call counted.
    shader.SetOptionField2To6(3);
    EXPECT_EQ(HookCalls, 1u);
    shader.SetOptionBit10(shader.OptionWord0 & (1u << 10));
    EXPECT_EQ(HookCalls, 1u);
    PlugShader_SetChangedHook(nullptr, nullptr);
}

TEST(PlugShaderTest, LayersAreFoundByName)
{
    CTestShader empty;
    CMwId name;
    name.SetFromName("PreLightGenTx");
    EXPECT_EQ(empty.FindLayerIndexByName(name), -1);
    // With no layers the search ends before it asks for any name text.
    EXPECT_EQ(empty.NameRequests, 0u);

    CTestShader shader;
    CTestShader layer;
    shader.Names = {"Diffuse", "PreLightGenTx"};
    shader.Layers = {nullptr, &layer};
    EXPECT_EQ(shader.FindLayerIndexByName(name), 1);
    EXPECT_EQ(shader.FindLayerIndexByText(CFastString("Diffuse")), 0);
    EXPECT_EQ(shader.GetPreLightGenLayer(), nullptr) << "only with state flag 12";
    // The name alone is not enough: the same layer was there a moment ago, and GetPreLightGenLayer
    // gave null until this bit was set.
    shader.StateFlags |= 1u << 12;
    EXPECT_EQ(shader.GetPreLightGenLayer(), &layer);
}

TEST(PlugShaderTest, PassesComeAndGoWithTheirPrograms)
{
    // The test holds its own references, so the programs outlive the passes and their user lists
    // can still be read at the end.
    CMwNodRef vertex(MakeProgram<CPlugFileGPUV>({}, 0));
    CMwNodRef pixel(MakeProgram<CPlugFileGPUP>({}, 0));
    CTestShader shader;
    CPlugMessageContext report(0, &shader);
    shader.SetPassVertexProgram(0, static_cast<CPlugFileGPU*>(vertex.Get()), &report);
    // Index 1 equals the number of passes at this point, so a second pass is added; an index past
    // the count would be refused.
    shader.SetPassPixelProgram(1, static_cast<CPlugFileGPU*>(pixel.Get()), &report);
    ASSERT_EQ(shader.GetPassCount(), 2u);
    EXPECT_EQ(shader.GetPass(1)->GetPassIndex(), 1u);
    EXPECT_EQ(report.ErrorCount, 0u);

    // A third pass, or one beyond the count, is refused with a line.
    shader.SetPassPixelProgram(2, static_cast<CPlugFileGPU*>(pixel.Get()), &report);
    EXPECT_EQ(shader.GetPassCount(), 2u);
    EXPECT_EQ(report.ErrorCount, 1u);

    // The first pass loses its only program: the second moves down.
    shader.SetPassVertexProgram(0, nullptr, nullptr);
    ASSERT_EQ(shader.GetPassCount(), 1u);
    EXPECT_EQ(shader.GetPass(0)->GetProgram(1), pixel.Get());
    // The pass that moves down must also have its stored index changed from 1 to 0, or it would no
    // longer match its place in the list.
    EXPECT_EQ(shader.GetPass(0)->GetPassIndex(), 0u);
    shader.SetPassPixelProgram(0, nullptr, nullptr);
    EXPECT_EQ(shader.GetPassCount(), 0u);
    EXPECT_TRUE(static_cast<CPlugFileGPU*>(pixel.Get())->Users.empty()) << "the pass let go of the program";
}

TEST(PlugShaderTest, PassesAreSavedOnlyForFilePrograms)
{
    CMwNodRef fixed(MakeProgram<CPlugFileGPUV>({}, 0));
    static_cast<CPlugFileGPU*>(fixed.Get())->FixedStageName.Set("Fixed");
    CTestShader shader;
    shader.SetPassVertexProgram(0, static_cast<CPlugFileGPU*>(fixed.Get()), nullptr);
    // Giving the pass a pixel program later keeps the same object, so this pointer serves both
    // writes as nod 0.
    CMwNod* pass = shader.GetPass(0);

    Bytes none;
    Word(none, 0x09002007);
    Word(none, None);
    Word(none, 0);
    Word(none, None);
    // The pass is offered to the writer as nod 0, so a saved pass would show as a count of 1 and
    // that index. Instead the chunk is four words: id, no function, no passes and a null
    // reference, 16 bytes.
    Bytes written = Write(shader, {pass});
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), none);

    CMwNodRef file(MakeProgram<CPlugFileGPUP>({}, 0));
    // One program without a fixed stage name is enough to save the whole pass, even beside the
    // fixed vertex program. The index of the pass makes the chunk 20 bytes.
    shader.SetPassPixelProgram(0, static_cast<CPlugFileGPU*>(file.Get()), nullptr);
    Bytes one;
    Word(one, 0x09002007);
    Word(one, None);
    Word(one, 1);
    Word(one, 0);
    Word(one, None);
    written = Write(shader, {pass});
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 20), one);
}

TEST(PlugShaderTest, AThirdPassOrAStrangerFailsTheLoad)
{
    // These nods are on the stack, so each gets a reference of its own; otherwise a shader letting
    // go of one would try to delete it.
    CPlugShaderPass a, b, c;
    a.AddRef();
    b.AddRef();
    c.AddRef();
    CPlug plain;
    plain.AddRef();
    {
        CLogCapture log;
        CTestShader shader;
        Bytes chunk;
        Word(chunk, 0x09002007);
        Word(chunk, None);
        Word(chunk, 3);
        for (u32 i = 0; i < 3; i++)
            Word(chunk, i);
        Word(chunk, None);
        EXPECT_NE(Read(shader, chunk, {&a, &b, &c}), 0u);
        // With three passes listed the load keeps none of them, not even the first two.
        EXPECT_EQ(shader.GetPassCount(), 0u);
        EXPECT_NE(log.Get().find("shader passes"), std::string::npos);
    }
    {
        // A function and a pass of the wrong class are dropped.
        CTestShader shader;
        Bytes chunk;
        Word(chunk, 0x09002007);
        // Unlike too many passes, a nod of the wrong class does not fail the load. The entry is
        // skipped, and the good pass that was second in the file becomes pass 0.
        Word(chunk, 1); // the plain nod as function
        Word(chunk, 2);
        Word(chunk, 1); // the plain nod as pass
        Word(chunk, 0);
        Word(chunk, None);
        ASSERT_EQ(Read(shader, chunk, {&a, &plain}), 0u);
        EXPECT_EQ(shader.GetFunction(), nullptr);
        ASSERT_EQ(shader.GetPassCount(), 1u);
        EXPECT_EQ(shader.GetPass(0), &a);
        EXPECT_EQ(a.Owner, &shader);
    }
    EXPECT_EQ(a.Owner, nullptr) << "the shader let go of its pass";
    // The nod was named twice, as function and as pass, and neither mention left a reference
    // behind.
    EXPECT_EQ(plain.RefCount, 1);
}

TEST(PlugShaderTest, GpuParametersAreFoundInsideTheValues)
{
    // The constant takes two registers starting at 1, so it fills 1 and 2 of the three that exist.
    // The slot starts at 9 below so that a 0 must have been written by the lookup.
    CMwNodRef vertex(MakeProgram<CPlugFileGPUV>({{"Tint", 1, 1, 2, 1}}, 3));
    CTestShader shader;
    shader.SetPassVertexProgram(0, static_cast<CPlugFileGPU*>(vertex.Get()), nullptr);
    CMwId tint;
    tint.SetFromName("Tint");
    CPlugShaderPass* pass = nullptr;
    u32 slot = 9;
    f32* value = shader.FindGpuParamValue(tint, nullptr, &pass, &slot, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(pass, shader.GetPass(0));
    EXPECT_EQ(slot, 0u);
    // The answer points into the pass's own values, so writing through it changes the pass.
    EXPECT_EQ(value, pass->Values[0][1].V);
    SPlugGpuParamRange range;
    ASSERT_TRUE(shader.FindGpuParamRange(tint, &range));
    EXPECT_EQ(range.RegisterCount, 2u);

    // A constant whose register lies beyond the pass's values gives nothing.
    pass->Values[0].resize(1);
    EXPECT_EQ(shader.FindGpuParamValue(tint, nullptr, nullptr, nullptr, nullptr), nullptr);
    CMwId other;
    other.SetFromName("Other");
    EXPECT_FALSE(shader.FindGpuParamRange(other, &range));
}

TEST(PlugShaderTest, AFailedSaveIsLogged)
{
    // No engine and no folder: there is nowhere to save to.
    CTestShader shader;
    // The save wraps the shader in a material that takes and drops a reference; without one held
    // here, that drop would delete an object on the stack.
    shader.AddRef();
    CLogCapture log;
    CFastStringInt name;
    name.SetAscii("Out.Shader.Hvk", 0xFFFFFFFFu);
    shader.SaveInContainer(name);
    EXPECT_NE(log.Get().find("could not be saved as \"Out.Shader.Hvk\""), std::string::npos);
    EXPECT_EQ(shader.RefCount, 1) << "the wrapping material let go";
}
