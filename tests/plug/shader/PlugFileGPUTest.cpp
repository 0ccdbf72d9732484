// GPU programs without a data tree: stages from file names, tweak defines,
// define texts, the generator programs' defines, profiles and the shader-debug
// prelude.
#include "PlugFileGPU.h"

#include "ClassicStatus.h"
#include "LogTestSupport.h"
#include "ParametrizationItemFlag.h"
#include "ParametrizationItemNatural.h"
#include "PlugFileGPUV.h"
#include "PlugFilePHlsl.h"
#include "PlugFileVHlsl.h"
#include "PlugMessageContext.h"
#include "PlugOptionalInput.h"
#include "PlugParamRenderState.h"
#include "PlugTestEnvironment.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"
#include "gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Names are compared as ids throughout these tests, so an expected name goes through the same
// SetFromName as the program's own.
CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

std::string Text(const CFastString* text)
{
    return text ? std::string(text->GetText(), text->GetLength()) : std::string("<none>");
}

// Returns by value. The view taken from it in the stage test stays valid only until the end of
// that full expression, so it must not be stored.
CFastStringInt Wide(const char* text)
{
    CFastStringInt out;
    out.SetAscii(text, u32(std::strlen(text)));
    return out;
}

// The name is passed without its DTwk prefix, which goes in separately with its length of 4. The
// result is the number of characters consumed, and 0 means that the name was not recognised.
u32 Tweak(CPlugFileGPU& program, const std::string& name)
{
    return program.RegisterTweakDefine(name.c_str(), u32(name.size()), "DTwk", 4, nullptr);
}

// A set of kind-2 values.
struct SNamedSet
{
    // Values are keyed by the id's number, not by text, so the key has to be spelled as the
    // program looks it up.
    void Add(const char* key, u32 value)
    {
        CSystemParamSwitch entry(Id(key).Value, value);
        Set.AddEntry(&entry);
    }
    CSystemParametrization Set;
};

} // namespace

TEST(PlugFileGPUTest, TheStageComesFromTheBaseNamesEnding)
{
    // The last three characters of the base name decide, in either case, with or without an
    // extension. At least one character must come before them: g_gs is a geometry program, but _vs
    // alone is unknown. Underscores in the directory, as in x_y, play no part, and a dot in place
    // of the underscore does not count.
    const struct
    {
        const char* Name;
        u32 Stage;
    } cases[] = {{"Foo_VS.hlsl", PlugGpuStage_Vertex}, {"Foo.vs.hlsl", PlugGpuStage_Unknown},
                 {"ab_vs", PlugGpuStage_Vertex},       {"_vs", PlugGpuStage_Unknown},
                 {"D:\\x_y\\Bar_ps.hlsl", PlugGpuStage_Pixel}, {"Baz_Cs.hlsl", PlugGpuStage_Compute},
                 {"g_gs", PlugGpuStage_Geometry},      {"Hull_ds.hlsl", PlugGpuStage_Domain},
                 {"Foo_xs.hlsl", PlugGpuStage_Unknown}};
    for (const auto& c : cases)
        EXPECT_EQ(PlugFileGPU_StageFromFileName(Wide(c.Name).GetView()), c.Stage) << c.Name;
}

TEST(PlugFileGPUTest, QualityLessTweaksStaySortedAndSingle)
{
    // Both registration orders must end in the same list, with the lowest level first.
    for (bool lowFirst : {true, false})
    {
        CPlugFileGPU program;
        const std::string low = "_QualityLess_Low", medium = "_QualityLess_Medium";
        EXPECT_EQ(Tweak(program, lowFirst ? low : medium), (lowFirst ? low : medium).size());
        EXPECT_EQ(Tweak(program, lowFirst ? medium : low), (lowFirst ? medium : low).size());
        // A repeated name still reports its full length of 19, so the caller moves past it, but
        // the list keeps two entries.
        EXPECT_EQ(Tweak(program, medium), medium.size()) << "consumed, but nothing added";
        // An unknown level consumes nothing and adds nothing.
        EXPECT_EQ(Tweak(program, "_QualityLess_Ultra"), 0u);
        ASSERT_EQ(program.QualityLess.size(), 2u);
        EXPECT_EQ(program.QualityLess[0].Level, 1u);
        // The stored define carries the prefix and the tweak's whole name joined together, not the
        // level's name alone.
        EXPECT_EQ(program.QualityLess[0].Define, Id("DTwk_QualityLess_Low"));
        EXPECT_EQ(program.QualityLess[1].Define, Id("DTwk_QualityLess_Medium"));
    }
}

TEST(PlugFileGPUTest, SkipMapsNaturalsAndOldTweakNames)
{
    CPlugFileGPU program;
    // The underscore, SkipMap, the second underscore and Dirt make 1 + 7 + 1 + 4 = 13 characters.
    // The second call consumes the same 13 but adds no second map.
    EXPECT_EQ(Tweak(program, "_SkipMap_Dirt"), 13u);
    EXPECT_EQ(Tweak(program, "_SkipMap_Dirt"), 13u);
    EXPECT_EQ(program.SkipMaps.size(), 1u);
    // Naturals hand back their entry through the last argument. Its name is the part after
    // _Natural_ alone.
    SGpuNatural* entry = nullptr;
    const std::string natural = "_Natural_Count";
    EXPECT_EQ(program.RegisterTweakDefine(natural.c_str(), u32(natural.size()), "DTwk", 4, &entry), natural.size());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, Id("Count"));
    EXPECT_EQ(Tweak(program, "_Other"), 0u);
    EXPECT_EQ(Tweak(program, ""), 0u);

    // The capture has to exist before the call, since the old syntax is reported in the log and
    // not through the result, which is 0 as for any unknown name.
    CLogCapture log;
    EXPECT_EQ(Tweak(program, "V_Old"), 0u);
    EXPECT_NE(log.Get().find("\"DTwk{V,P}\" syntaxs are no longer supported, use \"DTwk_\" instead (\"V_Old\")"),
              std::string::npos);
}

TEST(PlugFileGPUTest, NaturalDefinesReadTheGroupedTextTheyWrite)
{
    CPlugFileGPU program;
    // Digits are written in groups of three from the right, so 1234567 becomes 1 234 567. The
    // reader has to accept that form and leave it as it stands.
    program.SetDefineNatural(Id("DN"), 1234567);
    EXPECT_EQ(Text(program.FindDefine(Id("DN"))), "1 234 567");
    EXPECT_EQ(program.GetDefineNatural(Id("DN"), 4), 1234567u);
    EXPECT_EQ(Text(program.FindDefine(Id("DN"))), "1 234 567") << "the written form stays";

    // Digits either stand ungrouped, as in 1000, or have full groups of three after the first. 12
    // 34 and 1 2345 break that rule, a leading space is refused, and 99999999999 does not fit 32
    // bits. Such texts, and the empty one, give the default of 4.
    const struct
    {
        const char* Text;
        u32 Value;
    } cases[] = {{"abc", 4}, {"12 34", 4}, {"1 2345", 4}, {" 123", 4}, {"99999999999", 4}, {"1000", 1000}, {"", 4}};
    for (const auto& c : cases)
    {
        program.SetDefine(Id("DT"), c.Text);
        EXPECT_EQ(program.GetDefineNatural(Id("DT"), 4), c.Value) << c.Text;
        // A result of 4 marks the rows that fell back. The default is also written over the
        // unreadable text, so the shader sees the same number as the caller.
        if (c.Value == 4)
        {
            EXPECT_EQ(Text(program.FindDefine(Id("DT"))), "4") << c.Text;
        }
    }
    // Reading a define that does not exist adds it with the default as its text, so this getter
    // can change the program's table.
    EXPECT_EQ(program.GetDefineNatural(Id("DNew"), 7), 7u);
    EXPECT_EQ(Text(program.FindDefine(Id("DNew"))), "7");
}

TEST(PlugFileGPUTest, TheDefineTableKeepsItsOrder)
{
    CPlugFileGPU program;
    program.SetDefine(Id("DA"), "1");
    // A null text still makes a define, with an empty text. It is not a removal.
    program.SetDefine(Id("DB"), nullptr);
    EXPECT_EQ(Text(&program.GetOrAddDefine(Id("DC"), "3")), "3");
    // The existing text wins: the 9 is ignored because DA already holds 1.
    EXPECT_EQ(Text(&program.GetOrAddDefine(Id("DA"), "9")), "1");
    // Removal closes the gap and keeps the order of the rest, so DB moves to the front and DC
    // follows.
    program.RemoveDefine(Id("DA"));
    ASSERT_EQ(program.GetDefines().size(), 2u);
    EXPECT_EQ(program.GetDefines()[0].Name, Id("DB"));
    EXPECT_EQ(Text(&program.GetDefines()[0].Text), "");

    std::vector<SGpuContextDefine> context;
    PlugFileGPU_BuildContextDefines(program, context);
    // Two defines of the program, then the version define, then an end entry with an unassigned
    // name and a null text: 2 + 1 + 1 = 4. Code that walks the list can stop at the end entry.
    ASSERT_EQ(context.size(), 4u);
    EXPECT_EQ(context[2].Name, Id("DHvkVersion"));
    EXPECT_EQ(Text(context[2].Text), "2");
    EXPECT_TRUE(context[3].Name.IsUnassigned());
    EXPECT_EQ(context[3].Text, nullptr);
}

TEST(PlugFileGPUTest, QualityLessDefinesFollowTheLevelBothWays)
{
    CPlugFileGPU program;
    for (const char* level : {"_QualityLess_Medium", "_QualityLess_High", "_QualityLess_VeryHigh"})
        Tweak(program, level);
    // A define is set while the quality is below the level that it names. At level 2 that leaves
    // Medium out and sets High and VeryHigh.
    program.SetQualityLevel(2);
    EXPECT_EQ(program.FindDefine(Id("DTwk_QualityLess_Medium")), nullptr);
    EXPECT_EQ(Text(program.FindDefine(Id("DTwk_QualityLess_High"))), "1");
    EXPECT_EQ(Text(program.FindDefine(Id("DTwk_QualityLess_VeryHigh"))), "1");
    // Raising the level must take defines away again and not only add them, since the same program
    // object is reused.
    program.SetQualityLevel(4);
    EXPECT_EQ(program.FindDefine(Id("DTwk_QualityLess_High")), nullptr) << "the higher quality comes back";
    EXPECT_EQ(program.FindDefine(Id("DTwk_QualityLess_VeryHigh")), nullptr);
}

TEST(PlugFileGPUTest, SkipMapsAndNaturalsBecomeDefines)
{
    CPlugFileGPU program;
    // Registering a tweak only notes that the source asks for it. The define appears once
    // ApplyParametrization finds a value under the same name.
    for (const char* map : {"_SkipMap_PreLightGen", "_SkipMap_LM_LIndex", "_SkipMap_Dirt", "_SkipMap_Absent"})
        Tweak(program, map);
    Tweak(program, "_Natural_Taps");
    // PreLightGen and LM_LIndex go in with true as the first argument and Dirt with false; flags
    // of both forms have to be found. Absent is asked for by the program but missing from the set,
    // so it must stay undefined.
    CSystemParametrization set;
    for (const char* map : {"PreLightGen", "LM_LIndex"})
    {
        CParametrizationItemFlag flag(true, Id(map), 1, nullptr);
        set.AddEntry(&flag);
    }
    CParametrizationItemFlag named(false, Id("Dirt"), 1, nullptr);
    set.AddEntry(&named);
    CParametrizationItemNatural taps(Id("Taps"), 12);
    set.AddEntry(&taps);
    CSystemParametrization used;
    program.ApplyParametrization(&set, &used, nullptr);
    EXPECT_EQ(Text(program.FindDefine(Id("DTwk_SkipMap_PreLightGen"))), "1");
    // LM_LIndex is in the set and was asked for, yet gets no define as long as PreLightGen is
    // skipped as well.
    EXPECT_EQ(program.FindDefine(Id("DTwk_SkipMap_LM_LIndex")), nullptr) << "covered by PreLightGen";
    EXPECT_EQ(Text(program.FindDefine(Id("DTwk_SkipMap_Dirt"))), "1");
    EXPECT_EQ(program.FindDefine(Id("DTwk_SkipMap_Absent")), nullptr);
    EXPECT_EQ(Text(program.FindDefine(Id("DTwk_Natural_Taps"))), "12");
}

// The generator texts, compared with the texts the binaries were made from.
class PlugGeneratorTest : public ::testing::Test
{
protected:
    // Adds the names straight to the program's list of used macros, without any source text. The
    // generators go by this list, so it has to be filled before the parametrization is applied.
    void Use(CPlugFileGPU& program, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            program.UsedMacros.push_back(Id(name));
    }
    // Applies the fixture's own values and drops the record of which were used; tests that check
    // that record make their own set.
    void Apply(CPlugFileGPU& program)
    {
        CSystemParametrization used;
        program.ApplyParametrization(&Values.Set, &used, nullptr);
    }
    // Googletest builds a new fixture for each test, so the values start empty. Tests that loop
    // over cases use a local set instead, or the entries of one row would reach the next.
    SNamedSet Values;
};

TEST_F(PlugGeneratorTest, ShadowDefines)
{
    CPlugFileVHlsl count3;
    // The names in this list choose which family and variant is generated. The load and code
    // defines checked below are made as well, though the list mentions neither.
    Use(count3, {"DHvkVDefinedPC3_Shadow", "DHvkVSetDeclPC3_Shadow_Count3"});
    Values.Add("Shadow", 0x105);
    Apply(count3);
    EXPECT_EQ(Text(count3.FindDefine(Id("DHvkVDefinedPC3_Shadow"))), "6");
    // Each statement starts with a backslash and a line break, so the whole text stays a single
    // macro body. The texts are compared byte for byte, tabs and carriage returns included. Count3
    // gives three matrices, numbered from 0.
    EXPECT_EQ(Text(count3.FindDefine(Id("DHvkVGenLoadPC3_Shadow"))),
              "\\\r\n\tuniform const float4x4\tHvkVisualPw01Shadow0;\\\r\n\tuniform const float4x4\tHvkVisualPw01Shadow1;"
              "\\\r\n\tuniform const float4x4\tHvkVisualPw01Shadow2;");
    EXPECT_EQ(Text(count3.FindDefine(Id("DHvkVGenCodePC3_Shadow"))),
              "\\\r\n\tOutput.TcHvkShadow0 = mul(v.Position, HvkVisualPw01Shadow0);"
              "\\\r\n\tOutput.TcHvkShadow1 = mul(v.Position, HvkVisualPw01Shadow1);"
              "\\\r\n\tOutput.TcHvkShadow2 = mul(v.Position, HvkVisualPw01Shadow2);");

    // Without the Count3 macro a single matrix is loaded and the result goes to TcShadowBuffer.
    // The two values change only the number in the defined text, 3 for 0x100 and 2 for 0x005.
    const struct
    {
        u32 Value;
        const char* Text;
    } cases[] = {{0x100, "3"}, {0x005, "2"}};
    for (const auto& c : cases)
    {
        CPlugFileVHlsl program;
        Use(program, {"DHvkGenCodePC3_VS_Shadow"});
        SNamedSet values;
        values.Add("Shadow", c.Value);
        CSystemParametrization used;
        program.ApplyParametrization(&values.Set, &used, nullptr);
        EXPECT_EQ(Text(program.FindDefine(Id("DHvkVDefinedPC3_Shadow"))), c.Text);
        EXPECT_EQ(Text(program.FindDefine(Id("DHvkGenLoadPC3_VS_Shadow"))),
                  "\\\r\n\tuniform const float4x4\tHvkVisualPw01Shadow0;");
        EXPECT_EQ(Text(program.FindDefine(Id("DHvkGenCodePC3_VS_Shadow"))),
                  "\\\r\n\tOutput.TcShadowBuffer = mul(v.Position, HvkVisualPw01Shadow0);");
    }

    // A pixel program that uses no shadow define does not even look the key up.
    CPlugFilePHlsl pixel;
    // The fixture's set does hold a Shadow value at this point, so an empty used set shows that
    // the key was never asked for. Looking it up needlessly would make the program seem to depend
    // on it.
    CSystemParametrization used;
    pixel.ApplyParametrization(&Values.Set, &used, nullptr);
    EXPECT_EQ(pixel.FindDefine(Id("DHvkPDefinedPC3_Shadow")), nullptr);
    EXPECT_EQ(used.GetEntryCount(), 0u);
}

TEST_F(PlugGeneratorTest, ProjectorDefines)
{
    // Common start of the first three rows. The 0x401 row computes the position itself and does
    // not use it.
    const std::string position = "\\\r\n\tOutput.Position\t  = v.Position;";
    // The plain form writes both the normal and the projected coordinate, NoDot leaves out the
    // normal, and TcInPS leaves out the coordinate and so needs no matrix. In the last row, bit
    // 0x400 in the value switches TcInPS to the camera matrix, which brings back a load text and
    // drops the normal.
    const struct
    {
        const char* Used;
        u32 Value;
        const char* Load;
        const char* LoadText;
        std::string Code;
    } cases[] = {
        {"DHvkVGenCodePC3_Projector", 1, "DHvkVGenLoadPC3_Projector",
         "\\\r\n\tuniform const float4x3\tHvkVisualPz01Projector0;",
         position + "\\\r\n\tOutput.Normal\t  = v.Normal;\\\r\n\tOutput.TcProjector = mul(v.Position, "
                    "HvkVisualPz01Projector0).xyzz;"},
        {"DHvkVGenCodePC3_Projector_TcInPS", 1, "DHvkVGenLoadPC3_Projector_TcInPS", nullptr,
         position + "\\\r\n\tOutput.Normal\t  = v.Normal;"},
        {"DHvkVGenCodePC3_Projector_NoDot", 1, "DHvkVGenLoadPC3_Projector_NoDot",
         "\\\r\n\tuniform const float4x3\tHvkVisualPz01Projector0;",
         position + "\\\r\n\tOutput.TcProjector = mul(v.Position, HvkVisualPz01Projector0).xyzz;"},
        {"DHvkVGenCodePC3_Projector_TcInPS", 0x401, "DHvkVGenLoadPC3_Projector_TcInPS",
         "\\\r\n\tuniform const float4x3\tHvkVisualPz01Camera;",
         "\\\r\n\tOutput.Position\t  = mul(v.Position, HvkVisualPz01Camera).xyzz;"},
    };
    for (const auto& c : cases)
    {
        CPlugFileVHlsl program;
        Use(program, {c.Used});
        // A set for each row, because the same key takes the value 1 in some rows and 0x401 in
        // another.
        SNamedSet values;
        values.Add("Projector", c.Value);
        CSystemParametrization used;
        program.ApplyParametrization(&values.Set, &used, nullptr);
        EXPECT_EQ(Text(program.FindDefine(Id("DHvkVDefinedPC3_Projector"))), "1");
        // A null LoadText means that the define must not exist at all; an empty text would fail
        // this check.
        EXPECT_EQ(Text(program.FindDefine(Id(c.Load))), c.LoadText ? c.LoadText : "<none>") << c.Used;
        EXPECT_EQ(Text(program.FindDefine(Id(c.Used))), c.Code) << c.Used;
    }
}

TEST_F(PlugGeneratorTest, PreLightDefines)
{
    // Shared by the NoDot and PrelightCV rows, which scale the second vertex colour in the same
    // way and differ in what they multiply it with.
    const std::string modulation = "saturate(HvkPrelight_ScaleTrans.x*v.Color1 + HvkPrelight_ScaleTrans.y)";
    // Every row runs with the same value of 1 for PreLightV, so the differences in the text come
    // from the macro name alone. NoAmbient passes the prelight on by itself, while NoVertexColor
    // copies it to both colours.
    const struct
    {
        const char* Used;
        std::string Text;
    } cases[] = {
        {"DHvkVGenCodePC2_Prelight", "\\\r\n\tOutput.Color0.rgb\t= v.Color0.rgb;\\\r\n"},
        {"DHvkVGenCodePC3_Prelight_NoDot",
         "\\\r\n\tfloat3\t\tModCV = " + modulation +
             ";\\\r\n\tOutput.Color0.rgb\t= (ModCV*v.Color0.a*(v.Color0)).rgb;\\\r\n\tOutput.Color1.rgb\t= "
             "(ModCV*v.Color0.a*saturate(v.Color0+HvkLightDirRgbDblSided0)).rgb;"},
        {"DHvkVGenCodePC3_Prelight_NoAmbient", "\\\r\n\tOutput.PreLight.rgb\t= v.PreLight.rgb;"},
        {"DHvkVGenCodePC3_Prelight_NoVertexColor",
         "\\\r\n\tOutput.Color0.rgb\t= v.PreLight.rgb;\\\r\n\tOutput.Color1.rgb\t= v.PreLight.rgb;"},
        {"DHvkGenCodePC3_PrelightCV",
         "\\\r\n\tfloat3\t\tModCV = " + modulation +
             ";\\\r\n\tfloat3\t\tLightDir;\\\r\n\tLightDir = HvkLightDirRgb0.rgb*max(0,dot(v.Normal, "
             "-HvkLightDirDir0));\\\r\n\tOutput.Color0.rgb\t= ModCV*v.Color0.a*v.Color0.rgb;\\\r\n\tOutput.Color1.rgb\t= "
             "ModCV*v.Color0.a*saturate(v.Color0.rgb+LightDir);"},
        {"DHvkVDefinedPC3_Prelight_Tech4", "1"},
    };
    for (const auto& c : cases)
    {
        CPlugFileVHlsl program;
        Use(program, {c.Used});
        SNamedSet values;
        values.Add("PreLightV", 1);
        CSystemParametrization used;
        program.ApplyParametrization(&values.Set, &used, nullptr);
        EXPECT_EQ(Text(program.FindDefine(Id(c.Used))), c.Text) << c.Used;
        // The Tech4 macro is the one row that does not bring the general Prelight define with it.
        // Even the PC2 row sets the PC3 define to 1.
        const bool tech = std::string(c.Used) == "DHvkVDefinedPC3_Prelight_Tech4";
        EXPECT_EQ(Text(program.FindDefine(Id("DHvkVDefinedPC3_Prelight"))), tech ? "<none>" : "1") << c.Used;
    }
}

TEST_F(PlugGeneratorTest, PixelDefines)
{
    CPlugFilePHlsl program;
    // Five macros from four families are used at once, which also shows that the generators do not
    // disturb each other's defines.
    Use(program, {"DHvkPGenCodePC3_WaterFog", "DHvkPDefinedPC3_Shadow", "DHvkPSetDeclPC3_Shadow_Count3",
                  "DHvkPDefinedPC3_CubeReflect", "DHvkPDefinedPC3_IsNight"});
    // The keys carry no vertex or pixel mark, unlike the defines made from them. Shadow has the
    // value 2 here, and together with Count3 its define becomes 5.
    Values.Add("WaterFog", 1);
    Values.Add("Shadow", 2);
    Values.Add("CubeReflect", 5);
    Values.Add("IsNight", 1);
    Apply(program);
    // Only the code macro of WaterFog is in the used list, yet its load define has to be there
    // too, since the generated code needs its declarations. The empty continued line at the start
    // is part of the expected text.
    EXPECT_EQ(Text(program.FindDefine(Id("DHvkPGenLoadPC3_WaterFog"))), "\\\r\n\\\r\n\tsampler2D MapWaterFog;");
    EXPECT_EQ(Text(program.FindDefine(Id("DHvkPGenCodePC3_WaterFog"))),
              "\\\r\n\tfpart4 ShadowSpecular = SoftShadow(MapShadowBuffer, v.TcShadowBuffer);\\\r\n\tfpart4 "
              "ShadowDiffus = saturate(HvkShadowInShaderRgb1+(1-HvkShadowInShaderRgb1)*ShadowSpecular);");
    EXPECT_EQ(Text(program.FindDefine(Id("DHvkPDefinedPC3_Shadow"))), "5");
    EXPECT_EQ(Text(program.FindDefine(Id("DHvkPDefinedPC3_CubeReflect"))), "5");
    EXPECT_EQ(Text(program.FindDefine(Id("DHvkPDefinedPC3_IsNight"))), "1");
}

TEST_F(PlugGeneratorTest, TransTreeMipFollowsTheRenderState)
{
    CPlugFileVHlsl program;
    Use(program, {"DHvkVGenCodePC3_TransTreeMip"});
    // This generator reads a render state from the set instead of a named value, so the entry is
    // added directly and not through Values.Add.
    CPlugParamRenderState state;
    state.Flags = 0x40;
    state.ValueA = 0x200;
    Values.Set.AddEntry(&state);
    Apply(program);
    // The same component goes into the alpha of both output colours.
    EXPECT_EQ(Text(program.FindDefine(Id("DHvkVGenCodePC3_TransTreeMip"))),
              "\\\r\n\tOutput.Color0.a\t= HvkTransTreeMip.x;\\\r\n\tOutput.Color1.a\t= HvkTransTreeMip.x;");
}

TEST(PlugFileGPUTest, InputDeclarationMovesTheUpperFieldsDown)
{
    CPlugFileVHlsl program;
    // Bits 25 and 26 are set, and they come out six places lower as bits 19 and 20, which makes
    // 0x00180000.
    program.InputFlags = 0x06000000;
    u32 word = 0;
    EXPECT_TRUE(PlugFileGPUV_InputDeclaration(&word, program));
    EXPECT_EQ(word, 0x00180000u);
    // Compared with the first case, bits 0 and 9 are set as well. The call then returns false and
    // hands out the flags unmoved, so word is written in either case. Bit 9 alone does not stop
    // the move, as the next case shows.
    program.InputFlags = 0x06000201;
    EXPECT_FALSE(PlugFileGPUV_InputDeclaration(&word, program));
    EXPECT_EQ(word, 0x06000201u);
    // Bit 17 moves down to bit 11, bit 31 stays where it is, and bit 9 is dropped.
    program.InputFlags = 0x80000200 | (1u << 17); // field 3 goes to field 0, bit 9 goes
    EXPECT_TRUE(PlugFileGPUV_InputDeclaration(&word, program));
    EXPECT_EQ(word, 0x80000000u | (1u << 11));
}

class PlugGpuCompileTest : public ::testing::Test
{
protected:
    // The device profile is global and these tests write to it, so it is reset on both sides:
    // before, to start from the defaults, and after, to leave nothing for other tests.
    void SetUp() override { GpuDevice_ResetProfile(); }
    void TearDown() override { GpuDevice_ResetProfile(); }
    std::vector<std::string> Names(u32 stage)
    {
        std::vector<SGpuProfile> profiles;
        PlugFileGPU_GetProfiles(stage, profiles);
        std::vector<std::string> names;
        for (const SGpuProfile& profile : profiles)
            names.push_back(profile.Name ? profile.Name : "<none>");
        return names;
    }
};

TEST_F(PlugGpuCompileTest, ProfilesFollowTheDevice)
{
    // The reset profile offers two versions, 4.0 first. A stage that has no 4.0 profile keeps its
    // place in the list with a null name, so code that walks the profiles must check for null.
    EXPECT_EQ(Names(PlugGpuStage_Vertex), (std::vector<std::string>{"vs_4_0", "vs_5_0"}));
    EXPECT_EQ(Names(PlugGpuStage_Domain), (std::vector<std::string>{"<none>", "ds_5_0"}));
    // A 4.0 device gets the 4.0 profile alone.
    GpuDevice_GetProfile().ShaderModel = 0x0400;
    EXPECT_EQ(Names(PlugGpuStage_Compute), (std::vector<std::string>{"cs_4_0"}));
    // A shader model of 0 gives the 5.0 profile alone. It stays 0 for the platform checks that
    // follow, so the order of these steps matters.
    GpuDevice_GetProfile().ShaderModel = 0;
    EXPECT_EQ(Names(PlugGpuStage_Pixel), (std::vector<std::string>{"ps_5_0"}));
    // Platform 3 still returns an entry for the domain stage, but one without a name: the list is
    // not empty.
    GpuDevice_GetProfile().Platform = 3;
    EXPECT_EQ(Names(PlugGpuStage_Domain), (std::vector<std::string>{"<none>"}));
    GpuDevice_GetProfile().Platform = 2;
    EXPECT_EQ(Names(PlugGpuStage_Vertex), (std::vector<std::string>{"vv"}));
    GpuDevice_GetProfile().Platform = 7;
    EXPECT_EQ(Names(PlugGpuStage_Geometry), (std::vector<std::string>{"gs_5_0"}));
}

TEST_F(PlugGpuCompileTest, CompileResultsWithoutABinary)
{
    CPlugFileGPU program;
    CPlugMessageContext context(0, &program);
    // A new program has no stage yet, and without a stage there is no profile to compile for.
    EXPECT_EQ(program.Compile(0, &context, 0), PlugGpuCompile_NoProfile) << "stage unknown";

    program.Stage = PlugGpuStage_Vertex;
    // With a stage the profiles are found, so the result moves on to the missing binary. The two
    // results let a caller tell an unsupported device from a missing cache.
    EXPECT_EQ(program.Compile(0, &context, 0), PlugGpuCompile_NoBinary);

    // No profile exists for 3.0, and this time the reason is also left in the message context.
    GpuDevice_GetProfile().ShaderModel = 0x0300;
    EXPECT_EQ(program.Compile(0, &context, 0), PlugGpuCompile_NoProfile);
    EXPECT_EQ(std::string(context.ErrorText.GetText()), "No profiles found !");

    // A compute program needs 5.0: on a 4.0 device its only profile is skipped.
    GpuDevice_GetProfile().ShaderModel = 0x0400;
    CPlugFileGPU compute;
    // The stage has to be set before MakeFallbackContent, after which the program requires version
    // 5.0.
    compute.Stage = PlugGpuStage_Compute;
    compute.MakeFallbackContent();
    EXPECT_EQ(compute.RequiredVersion, 0x0500u);
    compute.FixedStageName.Set("Compute");
    // Started just before the call, so that the messages of the earlier compiles cannot be
    // mistaken for this one's.
    CLogCapture log;
    // The result is NoBinary and not NoProfile, because cs_4_0 does exist for this device but lies
    // below the required 0x0500. The message context may be null.
    EXPECT_EQ(compute.Compile(0, nullptr, 0), PlugGpuCompile_NoBinary);
    EXPECT_EQ(log.Get().find("No GPU binary cache"), std::string::npos) << "nothing was looked up";
    EXPECT_EQ(compute.LookupCount, 0u);
    context.Finish();
}

TEST_F(PlugGpuCompileTest, ReflectionLookupsReadTheCompileRecord)
{
    CPlugFileGPU program;
    // Before a record is set, the look-ups have nothing to read and must answer with null and -1.
    EXPECT_EQ(program.FindParam(Id("A"), nullptr), nullptr);
    EXPECT_EQ(program.FindBindingIndex(Id("A")), -1);

    SGpuCompileRecord record;
    // The look-ups return positions in these tables, not the second number of a row: B is
    // parameter 1 and T1 is binding 1.
    record.ParamTable = {{Id("A").Value, 1}, {Id("B").Value, 2}};
    record.BindingTable = {{Id("T0").Value, 0}, {Id("T1").Value, 0x80000}};
    // The two groups hold different offsets for parameter 1, 40 in the first and 16 in the second,
    // so the register that is returned tells which group was read.
    SGpuBindingGroup other{1, {{0x10, 40, 0}}};
    // The first number of an entry has the parameter's position or the constant's number above its
    // low four bits. 0x12 and 0x10 both belong to parameter 1, and (8 << 4) | 3 = 0x83 belongs to
    // engine constant 8.
    SGpuBindingGroup group{2, {{0x12, 8, 0}, {0x10, 16, 0}, {(8u << 4) | 3, 0, 0}}};
    record.BindingGroups = {other, group};
    program.SetCompiledRecordForTest(record);
    s32 reg = 0;
    ASSERT_NE(program.FindParam(Id("B"), &reg), nullptr);
    // The offset 16 divided by 4 gives register 4. The entry 0x12 would have given 2, and the
    // other group 10.
    EXPECT_EQ(reg, 4) << "the entry with bit 1 clear";
    ASSERT_NE(program.FindParam(Id("A"), &reg), nullptr);
    // A is known to the table but has no entry in the groups, so the parameter is found while its
    // register is -1. Callers have to check both.
    EXPECT_EQ(reg, -1);
    EXPECT_EQ(program.FindBindingIndex(Id("T1")), 1);
    EXPECT_TRUE(program.UsesEngineConstant(8, 2));
    EXPECT_TRUE(program.UsesEngineConstant(8, 5)) << "every group from kind 3 on";
    // Group 1 has no entry for constant 8, and the next line asks for constant 7, which no group
    // lists.
    EXPECT_FALSE(program.UsesEngineConstant(8, 1));
    EXPECT_FALSE(program.UsesEngineConstant(7, 2));
    ASSERT_NE(program.GetCompiled(), nullptr);

    CPlugFilePHlsl pixel;
    pixel.SetCompiledRecordForTest(record);
    // The record used here carries no code of its own, so one element is put in before the check
    // runs.
    pixel.GetCompiled()->Code = {1};
    pixel.CheckCompiled(1, 0x0500, nullptr, 0);
    // T0 has 0 as its second number and T1 has 0x80000, so the first flagged binding is at
    // position 1.
    EXPECT_EQ(pixel.FirstFlaggedBinding, 1u);
    EXPECT_EQ(pixel.Version, 0u);
}

TEST(PlugFileGPUTest, ShaderDebugSetsTheStatusAndThePrelude)
{
    // The index selects the debug view by number: 3 is Fresnel. The call changes global state, the
    // status text and the prelude, so the test sets it back to 0 further down.
    PlugFileGPU_SetShaderDebug(3);
    EXPECT_EQ(std::string(ClassicStatus_GetText().GetText()), "ShaderDebugging = Fresnel");
    const std::string prelude = PlugFileGPU_GetState().DebugPrelude.GetText();
    // The find must return 0, so the prelude has to begin with these two lines. The numbers in the
    // conditions are the debug indices, from 1 for Diffuse up to 52 here for CameraMap3, while 0
    // means that debugging is off.
    EXPECT_EQ(prelude.find("#define MDbg_Diffuse(__Value) if (HvkDebugValue.x==1) {MDebug(__Value)}\r\n"
                           "#define MDbg_Enabled_Diffuse (HvkDebugValue.x==1)\r\n"),
              0u);
    EXPECT_NE(prelude.find("#define MDbg_CameraMap3(__Value) if (HvkDebugValue.x==52) {MDebug(__Value)}"),
              std::string::npos);
    EXPECT_NE(prelude.find("#define MDbg_Enabled(__Value) if (HvkDebugValue.x!=0) {MDebug(__Value)}\r\n"),
              std::string::npos);

    // Switching debugging off clears the status text and makes the debug prelude equal to the
    // default one.
    PlugFileGPU_SetShaderDebug(0);
    EXPECT_EQ(std::string(ClassicStatus_GetText().GetText()), "");
    const std::string plain = PlugFileGPU_GetState().DefaultPrelude.GetText();
    // The disabled macro still assigns its argument to a dummy, so an expression that does not
    // compile is noticed without debugging too.
    EXPECT_EQ(plain.find("#define MDbg_Diffuse(__Value)  {float3 Dummy = (__Value);}\r\n"
                         "#define MDbg_Enabled_Diffuse (false)\r\n"),
              0u);
    EXPECT_EQ(plain, std::string(PlugFileGPU_GetState().DebugPrelude.GetText()));
}

TEST(PlugFileGPUTest, OptionalInputsTurnUsesIntoSkipsAndBack)
{
    CSystemParametrization skips;
    // The skip's name is the use's name with Skip_ in front. The conversion strips that prefix in
    // this direction and adds it in the other.
    CSystemParamSwitch dirt(Id("Skip_DirtMarks").Value, 1);
    skips.AddEntry(&dirt);
    CSystemParametrization uses;
    PlugOptionalInput_AddUsesFromSkips(skips, uses, true);
    ASSERT_EQ(uses.GetEntryCount(), 1u);
    // Built with the value 0 as a query: FindEntry matches it and then fills in the stored value,
    // which is why 1 is read from it afterwards.
    CParametrizationItemFlag use(true, Id("DirtMarks"), 0, PlugGpu_ProgramClassList);
    ASSERT_TRUE(uses.FindEntry(use));
    EXPECT_EQ(use.Value, 1u);

    CSystemParametrization a;
    // The value 3 differs from the 1 of DirtMarks, so the skip made below can be traced back to
    // CarDamage.
    CParametrizationItemFlag damage(false, Id("CarDamage"), 3, nullptr);
    CParametrizationItemFlag dirtUse(false, Id("DirtMarks"), 1, nullptr);
    a.AddEntry(&damage);
    a.AddEntry(&dirtUse);
    CSystemParametrization b;
    b.AddEntry(&dirtUse);
    CSystemParametrization out;
    // Only uses in a that b lacks become skips. DirtMarks is in both, so Skip_CarDamage alone is
    // written.
    PlugOptionalInput_AddSkipsFromUses(a, out, b, false);
    ASSERT_EQ(out.GetEntryCount(), 1u) << "the use that set B holds makes no skip";
    // Again a query that starts at 0; the 3 read from it shows that the skip takes over the value
    // of its use.
    CSystemParamSwitch skip(Id("Skip_CarDamage").Value, 0);
    ASSERT_TRUE(out.FindEntry(skip));
    EXPECT_EQ(skip.Value, 3u);
}
