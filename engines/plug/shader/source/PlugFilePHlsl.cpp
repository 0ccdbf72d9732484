/*
 * Fills the macros of a pixel generator program with text that depends on the current
 * parametrization. Macros are addressed by enum index: the id hook turns the name table into
 * PixelIds, and P maps an index to its id. ApplyParametrization asks IsParamRelevant whether the
 * source uses a macro tied to a key, and only then looks the value up and sets the define.
 * CheckCompiled works later, on the binding table of the compiled program.
 */
#include "PlugFilePHlsl.h"

#include "MwMemberTable.h"
#include "PlugFileVHlsl.h"
#include "SystemParametrization.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Each value is an index into both PixelDefineNames and PixelIds, so a new entry needs its name at
// the same position in the table. The eight numbered names take 0 to 7, which is why the next
// value is 8.
enum EPixelDefine : u32
{
    P_ExtraTexCoordStartAt0 = 0, // to 7
    P_GenLoadPSShadow = 8,
    P_GenCodePSShadow,
    P_DefinedShadow,
    P_DefinedShadowBilinear,
    P_SetDeclShadowCount3,
    P_GenLoadShadow,
    P_GenCodeShadow,
    P_GenCodeShadowDbgMapper0,
    P_DefinedProjector,
    P_GenLoadProjector,
    P_GenCodeProjector,
    P_GenLoadProjectorTcInPS,
    P_GenCodeProjectorTcInPS,
    P_GenLoadProjectorNoDot,
    P_GenCodeProjectorNoDot,
    P_GenLoadWaterFog,
    P_GenCodeWaterFog,
    P_MrtDepthBlurTapCount,
    P_MrtMotionBlurTapCount,
    P_GenInputMrtEffects,
    P_GenOutputMrtEffects,
    P_GenLoadMrtEffects,
    P_GenCodeMrtEffects,
    P_DefinedOccMap,
    P_DefinedOpacity,
    P_DefinedLightFromMap,
    P_DefinedPlaneDToAlpha,
    P_DefinedDblSideBlackBack,
    P_DefinedVSplitIndex,
    P_DefinedIsNight,
    P_DefinedCubeReflect,
    P_Count
};

const char* const PixelDefineNames[P_Count] = {
    "DHvkPGlobalSet_ExtraTexCoordStartAt0", "DHvkPGlobalSet_ExtraTexCoordStartAt1",
    "DHvkPGlobalSet_ExtraTexCoordStartAt2", "DHvkPGlobalSet_ExtraTexCoordStartAt3",
    "DHvkPGlobalSet_ExtraTexCoordStartAt4", "DHvkPGlobalSet_ExtraTexCoordStartAt5",
    "DHvkPGlobalSet_ExtraTexCoordStartAt6", "DHvkPGlobalSet_ExtraTexCoordStartAt7",
    "DHvkGenLoadPC3_PS_Shadow", "DHvkGenCodePC3_PS_Shadow", "DHvkPDefinedPC3_Shadow",
    "DHvkPDefinedPC3_Shadow_Bilinear", "DHvkPSetDeclPC3_Shadow_Count3", "DHvkPGenLoadPC3_Shadow",
    "DHvkPGenCodePC3_Shadow", "DHvkPGenCodePC3_ShadowDbgMapper0", "DHvkPDefinedPC3_Projector",
    "DHvkPGenLoadPC3_Projector", "DHvkPGenCodePC3_Projector", "DHvkPGenLoadPC3_Projector_TcInPS",
    "DHvkPGenCodePC3_Projector_TcInPS", "DHvkPGenLoadPC3_Projector_NoDot", "DHvkPGenCodePC3_Projector_NoDot",
    "DHvkPGenLoadPC3_WaterFog", "DHvkPGenCodePC3_WaterFog", "DHvkPMrtDepthBlurPC3_TapCount",
    "DHvkPMrtMotionBlurPC3_TapCount", "DHvkPGenInputPC3_MrtEffects", "DHvkPGenOutputPC3_MrtEffects",
    "DHvkPGenLoadPC3_MrtEffects", "DHvkPGenCodePC3_MrtEffects", "DHvkPDefinedPC3_OccMap",
    "DHvkPDefinedPC2_RenderPath_Opacity", "DHvkPDefinedPC3_RenderPath_LightFromMap",
    "DHvkPDefinedPC3_RenderPath_PlaneDToAlpha", "DHvkPDefinedPC3_RenderPath_DblSideBlackBack",
    "DHvkPDefinedPC3_VSplitIndex", "DHvkPDefinedPC3_IsNight", "DHvkPDefinedPC3_CubeReflect"};
// The array is sized by P_Count, so this pins the enum to 39 entries. It does not notice a
// forgotten name, which would leave a null pointer at the end of the table.
static_assert(std::size(PixelDefineNames) == 39);

CMwId PixelIds[P_Count];
CMwId ProjectorId;
SMwIdStaticInitHook IdsHook;

void NameIds(s32 start)
{
    Plug_NameIds(PixelIds, PixelDefineNames, start);
    Plug_NameId(ProjectorId, "Projector", start);
}

CMwId P(u32 index)
{
    return PixelIds[index];
}

CMwId Key(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// One row ties parameter keys to macros: any key of the row is relevant as soon as the program
// uses any macro of the row. In the last row "WaterFog" is therefore relevant to a program that
// uses just the cube reflection macro.
struct SRelevance
{
    std::vector<std::string> Keys;
    std::vector<u32> Defines;
};

const std::vector<SRelevance>& RelevanceTable()
{
    // Rows hold enum indices instead of ids, because the table is built once, on the first call,
    // while the ids are read through P at each query.
    static const std::vector<SRelevance> Table = {
        {{"Shadow"}, {P_DefinedShadow, P_GenCodeShadow, P_GenCodePSShadow}},
        {{"Projector"}, {P_GenCodeProjector, P_GenCodeProjectorTcInPS, P_GenCodeProjectorNoDot}},
        {{"VSplitIndex"}, {P_DefinedVSplitIndex}},
        {{"Opacity"}, {P_DefinedOpacity}},
        {{"LightFromMap"}, {P_DefinedLightFromMap}},
        {{"PlaneDToAlpha"}, {P_DefinedPlaneDToAlpha}},
        {{"WaterFog", "DblSideBlackBack", "CubeReflect"},
         {P_GenCodeWaterFog, P_DefinedDblSideBlackBack, P_DefinedCubeReflect}},
    };
    return Table;
}

} // namespace

CPlugFilePHlsl::CPlugFilePHlsl()
{
    Version = 0x0101;
}

CPlugFilePHlsl::~CPlugFilePHlsl()
{
}

MW_DEFINE_CLASS(CPlugFilePHlsl, 0x09077000, MwClass_Creatable, "PHlsl.Txt");

MW_DEFINE_NO_CHUNKS(CPlugFilePHlsl);

// The first row that contains the key decides. A key without a row, such as "IsNight", is reported
// as not relevant, so its macro has to be tested directly.
bool CPlugFilePHlsl::IsParamRelevant(CMwId key)
{
    for (const SRelevance& row : RelevanceTable())
    {
        const bool keyMatches = std::any_of(row.Keys.begin(), row.Keys.end(), [&](const std::string& name) {
            return key.EqualsName(name.c_str(), u32(name.size()));
        });
        if (!keyMatches)
            continue;
        return std::any_of(row.Defines.begin(), row.Defines.end(), [&](u32 d) { return UsesMacro(P(d)); });
    }
    return false;
}

bool CPlugFilePHlsl::IsKnownMacro(CMwId id)
{
    // PixelIds entries are unassigned until NameIds has run; without this test an unassigned id
    // would match one of them and count as known.
    if (id.IsUnassigned())
        return false;
    return std::find(std::begin(PixelIds), std::end(PixelIds), id) != std::end(PixelIds) ||
           PlugFileGPU_IsPredefinedMacro(id);
}

void CPlugFilePHlsl::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                          CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    // A value of zero leaves the define unset. The text comes from the same function as the vertex
    // program's, so equal values and equal use of the Count3 macro give equal text.
    if (IsParamRelevant(Key("Shadow")))
        if (const u32 value = LookupNamed(current, recorder, Key("Shadow"), PlugGpu_ShaderClassList))
        {
            CFastString text;
            PlugGpuGenerator_ShadowText(text, value, UsesMacro(P(P_SetDeclShadowCount3)));
            SetDefine(P(P_DefinedShadow), text.GetText());
        }
    // A projector changes no pixel define; it is looked up so that the set
    // records it.
    if (IsParamRelevant(Key("Projector")))
        LookupNamed(current, recorder, Key("Projector"), PlugGpu_ShaderClassList);
    // The relevance test stands before the lookup, so a program that uses none of the row's macros
    // does not look the key up at all.
    if (IsParamRelevant(Key("WaterFog")) && LookupNamed(current, recorder, Key("WaterFog"), PlugGpu_ShaderClassList))
    {
        // Each generated line is preceded by a backslash and a line break, which keeps the whole
        // text one macro body across several lines.
        SetDefine(P(P_GenLoadWaterFog), "\\\r\n\\\r\n\tsampler2D MapWaterFog;");
        SetDefine(P(P_GenCodeWaterFog),
                  "\\\r\n\tfpart4 ShadowSpecular = SoftShadow(MapShadowBuffer, v.TcShadowBuffer);\\\r\n\tfpart4 "
                  "ShadowDiffus = saturate(HvkShadowInShaderRgb1+(1-HvkShadowInShaderRgb1)*ShadowSpecular);");
    }
    // Keys that need no generated code. The last column is handed on to DefineFromParam and is
    // true for "CubeReflect" alone.
    static const struct
    {
        const char* Key;
        u32 Define;
        bool NoClassList;
    } Plain[] = {{"DblSideBlackBack", P_DefinedDblSideBlackBack, false}, {"Opacity", P_DefinedOpacity, false},
                 {"LightFromMap", P_DefinedLightFromMap, false},        {"PlaneDToAlpha", P_DefinedPlaneDToAlpha, false},
                 {"CubeReflect", P_DefinedCubeReflect, true},           {"VSplitIndex", P_DefinedVSplitIndex, false}};
    for (const auto& row : Plain)
        DefineFromParam(current, recorder, Key(row.Key), P(row.Define), row.NoClassList);
    // The key has no relevance row, hence the direct macro test; the lookup passes no class list.
    if (UsesMacro(P(P_DefinedIsNight)) && LookupNamed(current, recorder, Key("IsNight"), nullptr))
        SetDefine(P(P_DefinedIsNight), "1");
}

void CPlugFilePHlsl::CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg)
{
    Super::CheckCompiled(platform, version, context, arg);
    // Reset before the early return, so an index from an earlier binary does not survive. Zero
    // means either that entry 0 is flagged or that no entry is.
    FirstFlaggedBinding = 0;
    if (!Compiled)
        return;
    const std::vector<SGpuIdValue>& table = CompileRecord.BindingTable;
    // Stops at the lowest match: if entries 2 and 5 have the bit, the result is 2.
    for (size_t i = 0; i < table.size(); i++)
        if (table[i].Value & 0x80000u)
        {
            FirstFlaggedBinding = u32(i);
            break;
        }
}

void PlugFilePHlsl_InstallIds()
{
    Plug_InstallIdHook(IdsHook, &NameIds);
}

MW_DEFINE_NO_MEMBERS(CPlugFilePHlsl);
