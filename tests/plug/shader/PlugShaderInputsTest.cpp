// The input check of shaders: the vertex input mask and TexCoordCount taken
// from the vertex programs, layers moved onto the texcoord sets the program
// gives, the excuses for a mismatch and the shader without a vertex program.
#include "PlugShader.h"

#include "PlugFileGPUP.h"
#include "PlugFileVHlsl.h"
#include "PlugMessageContext.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

// Each texcoord set has a two-bit field from bit 11 up, and this gives the low bit of set k:
// Set(0) is bit 11, Set(5) is bit 21.
constexpr u32 Set(u32 k)
{
    return 1u << (11 + 2 * k);
}

u32 SetFields(u32 word)
{
    // The mask spans bits 11 to 26, both bits of all eight fields, so a comparison with Set values
    // also fails when a field holds 2 or 3.
    return word & (0xFFFFu << 11);
}

SGpuDefine Define(const char* name)
{
    SGpuDefine define;
    define.Name.SetFromName(name);
    return define;
}

// The 3 comes from layers on sets 0 and 2, the highest set plus one; the 2 from a vertex program
// that takes sets 0 and 1.
const char* const Mismatch = "Shader TexCoordCount (3) does not match vertex shader (2)";

} // namespace

TEST(PlugShaderInputsTest, LayersFollowTheVertexProgram)
{
    struct SCase
    {
        const char* What;
        const char* VertexDefine; // null: none
        const char* PixelDefine;
        u32 InstanceMask;
        bool Reported;
        std::vector<s32> TexCoords;
    };
    // An excuse silences the message only: in the first four cases Detail still moves from set 2
    // to set 1. A non-zero instance mask skips the move too, so its layers stay at 0 and 2.
    const SCase cases[] = {
        {"mismatch", nullptr, nullptr, 0, true, {0, 1}},
        {"excused by the vertex defines", "InputTc_Normal", nullptr, 0, false, {0, 1}},
        {"excused by a fake perspective", "FakePerspective", nullptr, 0, false, {0, 1}},
        {"excused by the pixel program", nullptr, "ILightInput", 0, false, {0, 1}},
        {"instancing: no check", nullptr, nullptr, Set(5), false, {0, 2}},
    };
    for (const SCase& c : cases)
    {
        CMwNodRef vertex(MakeProgram<CPlugFileVHlsl>({}, 0));
        CMwNodRef pixel(MakeProgram<CPlugFileGPUP>({}, 0));
        auto* v = static_cast<CPlugFileVHlsl*>(vertex.Get());
        v->InputFlags = 1 | Set(0) | Set(1);
        v->InstanceMask = c.InstanceMask;
        if (c.VertexDefine)
            v->Defines.push_back(Define(c.VertexDefine));
        if (c.PixelDefine)
            static_cast<CPlugFileGPU*>(pixel.Get())->Defines.push_back(Define(c.PixelDefine));
        CTestShader shader;
        shader.Names = {"Diffuse", "Detail"};
        shader.SetPassVertexProgram(0, v, nullptr);
        shader.SetPassPixelProgram(0, static_cast<CPlugFileGPU*>(pixel.Get()), nullptr);
        // Setting a program checks the inputs already: the layers come after.
        shader.TexCoords = {0, 2};
        CPlugMessageContext report(0, &shader);

        shader.CheckProgramInputs(&report);
        EXPECT_EQ(shader.GetTexCoordCount(), 2u) << c.What;
        EXPECT_EQ(shader.TexCoords, c.TexCoords) << c.What;
        EXPECT_EQ(std::string(report.ErrorText.GetText()).find(Mismatch) != std::string::npos, c.Reported)
            << c.What;
        EXPECT_EQ((shader.OptionWord2 & 1) != 0, c.InstanceMask != 0) << c.What;
        // These fields follow InputFlags alone; Set(5) from the instance mask must not turn up
        // here.
        EXPECT_EQ(SetFields(shader.OptionWord3), Set(0) | Set(1)) << c.What;
        EXPECT_TRUE(shader.OptionWord1 & (1u << 20)) << c.What;
    }
}

TEST(PlugShaderInputsTest, AllEightSetsLeaveSetZero)
{
    CMwNodRef vertex(MakeProgram<CPlugFileVHlsl>({}, 0));
    auto* v = static_cast<CPlugFileVHlsl*>(vertex.Get());
    for (u32 k = 0; k < 8; k++)
        v->InputFlags |= Set(k);
    v->InputFlags |= 1;
    CTestShader shader;
    shader.SetPassVertexProgram(0, v, nullptr);
    shader.CheckProgramInputs(nullptr);
    // With all eight sets flagged the shader doesn't count to eight: it keeps set 0 alone, and bit
    // 0 of OptionWord2 goes up as it does for instancing.
    EXPECT_EQ(SetFields(shader.OptionWord3), Set(0));
    EXPECT_TRUE(shader.OptionWord2 & 1);
    EXPECT_EQ(shader.GetTexCoordCount(), 1u);
}

TEST(PlugShaderInputsTest, WithoutAVertexProgramTheLayersDeclareTheSets)
{
    CTestShader shader;
    shader.Names = {"Diffuse", "Detail"};
    shader.TexCoords = {0, 2};
    shader.CheckProgramInputs(nullptr);
    // Sets 0 and 2 are used, so the count is 2 + 1 = 3, and set 1 is declared as well although no
    // layer reads it.
    EXPECT_EQ(shader.GetTexCoordCount(), 3u);
    EXPECT_EQ(SetFields(shader.OptionWord3), Set(0) | Set(1) | Set(2));
    EXPECT_EQ(shader.TexCoords, (std::vector<s32>{0, 2}));
}

TEST(PlugShaderInputsTest, TexCoordCountStaysInItsFourBits)
{
    CTestShader shader;
    shader.Names = {"Far"};
    shader.TexCoords = {15};
    // A layer on set 15 asks for a count of 16, which is 0x10 and needs a fifth bit. Clearing bits
    // 4 to 15 first makes such a carry visible below, where the count must stop at 15.
    shader.OptionWord1 &= ~0xFFF0u;
    shader.CheckProgramInputs(nullptr);
    EXPECT_EQ(shader.GetTexCoordCount(), 15u);
    EXPECT_EQ(shader.OptionWord1 & 0xFFF0u, 0u) << "nothing spills into the bits above";
}

TEST(PlugShaderInputsTest, VariantsOfTheOwnFile)
{
    CSystemFid* file = new CSystemFid();
    file->Kind = SystemFidKind_File;
    {
        CTestShader shader;
        shader.Fid = file;
        shader.VariantFiles[6] = file;
        shader.VariantFiles[2] = file;
        // A variant whose file is the shader's own file is the shader itself, but index 6 also
        // needs a non-zero field in bits 24 to 26 of OptionWord1 or bit 12 of StateFlags.
        EXPECT_EQ(shader.GetVariant(6), nullptr) << "no pre-lighting";
        EXPECT_EQ(shader.GetVariant(2), &shader);
        shader.OptionWord1 |= 3u << 24;
        EXPECT_EQ(shader.GetVariant(6), &shader);
        // The first condition is taken back, so that only the state flag can account for the next
        // result.
        shader.OptionWord1 &= ~(7u << 24);
        shader.StateFlags |= 1u << 12;
        EXPECT_EQ(shader.GetVariant(6), &shader);
        EXPECT_EQ(shader.GetVariant(13), nullptr);
        shader.Fid = nullptr;
    }
    // The shader's variant slots still point at the file, so the inner scope ends the shader
    // before the file is deleted.
    file->Delete(1);
}
