/*
 * Generates the macro texts of a vertex program from the current parametrization: shadow and
 * projector transforms, prelighting and simple on/off defines. As in the pixel program, enum
 * indices lead through VertexIds to macro ids, and a key is looked up only when the source uses a
 * macro tied to it. ApplyParametrization runs the base step, then one helper per larger topic,
 * then the plain defines. Which macros the source uses also selects the variant of the text, so
 * the order of the entries in the relevance table matters. The shadow text function is shared with
 * the pixel program.
 */
#include "PlugFileVHlsl.h"

#include "FastStringFormat.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugParamRenderState.h"
#include "SystemParametrization.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{

// The vertex generator defines, in their registration order.
enum EVertexDefine : u32
{
    V_ExtraTexCoordStartAt0 = 0, // to 7
    // Starts at 8 because the eight numbered names before it take 0 to 7. The values index
    // VertexDefineNames and VertexIds, so enum and name table must change together.
    V_AutoFog = 8,
    V_DefinedShadow,
    V_SetDeclShadowCount3,
    V_GenLoadShadow,
    V_GenCodeShadow,
    V_DefinedProjector,
    V_GenLoadProjector,
    V_GenCodeProjector,
    V_GenLoadProjectorTcInPS,
    V_GenCodeProjectorTcInPS,
    V_GenLoadProjectorNoDot,
    V_GenCodeProjectorNoDot,
    V_DefinedPC2Prelight,
    V_GenCodePC2Prelight,
    V_DefinedPC3Prelight,
    V_GenCodePC3Prelight,
    V_GenCodePrelightNoDot,
    V_GenCodePrelightNoAmbient,
    V_GenCodePrelightNoVertexColor,
    V_GenCodePrelightTech3,
    V_DefinedPrelightTech3,
    V_DefinedPrelightTech4,
    V_GenCodeTransTreeMip,
    V_DefinedSelfIllum,
    V_DefinedVSplitIndex,
    V_DefinedVInstancingSM3,
    V_GenOutputMrtEffects,
    V_GenLoadMrtEffects,
    V_GenCodeMrtEffects,
    V_DefinedOccMap,
    V_DefinedOpacity,
    V_DefinedLightFromMap,
    V_DefinedPlaneDToAlpha,
    V_DefinedLightOcc,
    V_DefinedBoneCount,
    V_DefinedIsNight,
    V_RasterNoFrustumCulling,
    V_GenLoadVSShadow,
    V_GenCodeVSShadow,
    V_GenCodePrelightCV,
    V_GenCodePrelightCVDblSidedAmbient,
    V_Count
};

const char* const VertexDefineNames[V_Count] = {
    "DHvkVGlobalSet_ExtraTexCoordStartAt0", "DHvkVGlobalSet_ExtraTexCoordStartAt1",
    "DHvkVGlobalSet_ExtraTexCoordStartAt2", "DHvkVGlobalSet_ExtraTexCoordStartAt3",
    "DHvkVGlobalSet_ExtraTexCoordStartAt4", "DHvkVGlobalSet_ExtraTexCoordStartAt5",
    "DHvkVGlobalSet_ExtraTexCoordStartAt6", "DHvkVGlobalSet_ExtraTexCoordStartAt7",
    "DHvkGenCodePC0_AutoFog", "DHvkVDefinedPC3_Shadow", "DHvkVSetDeclPC3_Shadow_Count3",
    "DHvkVGenLoadPC3_Shadow", "DHvkVGenCodePC3_Shadow", "DHvkVDefinedPC3_Projector",
    "DHvkVGenLoadPC3_Projector", "DHvkVGenCodePC3_Projector", "DHvkVGenLoadPC3_Projector_TcInPS",
    "DHvkVGenCodePC3_Projector_TcInPS", "DHvkVGenLoadPC3_Projector_NoDot", "DHvkVGenCodePC3_Projector_NoDot",
    "DHvkVDefinedPC2_Prelight", "DHvkVGenCodePC2_Prelight", "DHvkVDefinedPC3_Prelight",
    "DHvkVGenCodePC3_Prelight", "DHvkVGenCodePC3_Prelight_NoDot", "DHvkVGenCodePC3_Prelight_NoAmbient",
    "DHvkVGenCodePC3_Prelight_NoVertexColor", "DHvkVGenCodePC3_Prelight_Tech3", "DHvkVDefinedPC3_Prelight_Tech3",
    "DHvkVDefinedPC3_Prelight_Tech4", "DHvkVGenCodePC3_TransTreeMip", "DHvkVDefinedPC3_SelfIllum",
    "DHvkVDefinedPC3_VSplitIndex", "DHvkVDefinedPC3_VInstancingSM3", "DHvkVGenOutputPC3_MrtEffects",
    "DHvkVGenLoadPC3_MrtEffects", "DHvkVGenCodePC3_MrtEffects", "DHvkVDefinedPC3_OccMap",
    "DHvkVDefinedPC2_RenderPath_Opacity", "DHvkVDefinedPC3_RenderPath_LightFromMap",
    "DHvkVDefinedPC3_RenderPath_PlaneDToAlpha", "DHvkVDefinedPC2_LightOcc", "DHvkVDefinedPC2_BoneCount",
    "DHvkVDefinedPC3_IsNight", "DHvkVRndInfo_RasterNoFrustumCulling", "DHvkGenLoadPC3_VS_Shadow",
    "DHvkGenCodePC3_VS_Shadow", "DHvkGenCodePC3_PrelightCV", "DHvkGenCodePC3_PrelightCV_DblSidedAmbient"};
// Pins V_Count to 49. The array takes its size from the enum, so a missing name shows up as a
// trailing null pointer and not as a failure here.
static_assert(std::size(VertexDefineNames) == 49);

CMwId VertexIds[V_Count];
// Not filled by the id hook: PlugFileVHlsl_NameShadowIds sets and resets these.
CMwId ShadowIds[7];
SMwIdStaticInitHook IdsHook;

void NameIds(s32 start)
{
    Plug_NameIds(VertexIds, VertexDefineNames, start);
}

CMwId V(u32 index)
{
    return VertexIds[index];
}

// The defines that make a key relevant, by key.
struct SRelevance
{
    // Slots without a key are null, and IsParamRelevant skips them.
    const char* Keys[3];
    std::vector<u32> Defines;
};
const SRelevance& RelevanceTable(u32 i);
// Must equal the number of rows: a surplus row does not compile, while a missing one leaves an
// empty row that matches no key.
constexpr u32 RelevanceCount = 10;

// The index is not checked and must be below RelevanceCount. ApplyPreLight fetches the "PreLightV"
// row by its position, 2, so rows must not be inserted or moved before it.
const SRelevance& RelevanceTable(u32 i)
{
    // For "PreLightV" the order of the defines is a priority: ApplyPreLight generates text for the
    // first one the program uses. A source with both V_GenCodePC3Prelight and
    // V_GenCodePrelightNoDot gets the former. In the other rows the order has no effect on the
    // result.
    static const SRelevance Table[RelevanceCount] = {
        {{"Shadow"}, {V_DefinedShadow, V_GenCodeShadow, V_GenCodeVSShadow}},
        {{"Projector"}, {V_GenCodeProjector, V_GenCodeProjectorTcInPS, V_GenCodeProjectorNoDot}},
        {{"PreLightV"},
         {V_GenCodePC2Prelight, V_GenCodePrelightCV, V_GenCodePC3Prelight, V_GenCodePrelightCVDblSidedAmbient,
          V_GenCodePrelightNoDot, V_GenCodePrelightNoAmbient, V_GenCodePrelightNoVertexColor, V_GenCodePrelightTech3,
          V_DefinedPrelightTech3, V_DefinedPrelightTech4}},
        {{"VSelfIllum", "VInstancingSM3"}, {V_DefinedSelfIllum, V_DefinedVInstancingSM3}},
        {{"VSplitIndex"}, {V_DefinedVSplitIndex}},
        {{"Opacity"}, {V_DefinedOpacity}},
        {{"LightOcc"}, {V_DefinedLightOcc}},
        {{"LightFromMap"}, {V_DefinedLightFromMap}},
        {{"PlaneDToAlpha"}, {V_DefinedPlaneDToAlpha}},
        {{"BoneCount"}, {V_DefinedBoneCount}},
    };
    return Table[i];
}

CMwId Key(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// The prelight mode the generator follows (nothing changes it).
constexpr u32 PrelightMode = 2;

std::vector<CMwNodRef> GlobalTable;

} // namespace

// With count3 the low byte is capped at 3 before 3 is added: 0x102 gives "5", 7 gives "6" and
// 0x100 gives "3". Without it 0x100 gives "3" and 1 gives "2". Zero is not treated specially; both
// callers leave before the call in that case.
void PlugGpuGenerator_ShadowText(CFastString& out, u32 value, bool count3)
{
    // The shadow mode the generator follows (nothing changes it).
    constexpr u32 ShadowMode = 1;
    out.Clear();
    if (count3)
        FastString_AppendNatural(out, std::min<u32>(value & 0xFF, 3) + 3);
    else if (value & 0x100)
        out.Set("3");
    else
        out.Set(ShadowMode == 1 ? "2" : "1");
}

CPlugFileVHlsl::CPlugFileVHlsl()
{
    Version = 0x0101;
}

CPlugFileVHlsl::~CPlugFileVHlsl()
{
}

MW_DEFINE_CLASS(CPlugFileVHlsl, 0x09074000, MwClass_Creatable, "VHlsl.Txt");

MW_DEFINE_NO_CHUNKS(CPlugFileVHlsl);

// The first row with the key settles the answer, so a key listed in a second row would have that
// row ignored. Keys without a row, "IsNight" among them, give false.
bool CPlugFileVHlsl::IsParamRelevant(CMwId key)
{
    for (u32 i = 0; i < RelevanceCount; i++)
    {
        const SRelevance& row = RelevanceTable(i);
        bool keyMatches = false;
        for (const char* name : row.Keys)
            keyMatches |= name && key.EqualsName(name, u32(std::char_traits<char>::length(name)));
        if (!keyMatches)
            continue;
        for (u32 define : row.Defines)
            if (UsesMacro(V(define)))
                return true;
        return false;
    }
    return false;
}

bool CPlugFileVHlsl::IsKnownMacro(CMwId id)
{
    // Until NameIds has run the table holds unassigned ids, and an unassigned argument would be
    // found there.
    if (id.IsUnassigned())
        return false;
    return std::find(std::begin(VertexIds), std::end(VertexIds), id) != std::end(VertexIds) ||
           PlugFileGPU_IsPredefinedMacro(id);
}

void CPlugFileVHlsl::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                          CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    // This state comes from a typed entry and not from a named key, so the macro itself is the
    // relevance test.
    if (UsesMacro(V(V_GenCodeTransTreeMip)))
    {
        CPlugParamRenderState state;
        if (current)
            current->FindEntry(state);
        // Done whether or not an entry was found, so the recorder also receives a state that
        // turned out to be absent.
        if (recorder)
            recorder->AddEntry(&state);
        // Both bits are required, bit 6 of Flags and bit 9 of ValueA; otherwise the macro gets no
        // define here.
        if (state.IsPresent() && (state.Flags & 0x40) && (state.ValueA & 0x200))
            SetDefine(V(V_GenCodeTransTreeMip),
                      "\\\r\n\tOutput.Color0.a\t= HvkTransTreeMip.x;\\\r\n\tOutput.Color1.a\t= HvkTransTreeMip.x;");
    }
    ApplyShadow(current, recorder);
    ApplyProjector(current, recorder);
    ApplyPreLight(current, recorder);
    // On/off style keys whose handling is left entirely to DefineFromParam; all of them pass false
    // for its last argument.
    static const struct
    {
        const char* Key;
        u32 Define;
    } Plain[] = {{"VSelfIllum", V_DefinedSelfIllum},      {"VSplitIndex", V_DefinedVSplitIndex},
                 {"VInstancingSM3", V_DefinedVInstancingSM3}, {"Opacity", V_DefinedOpacity},
                 {"LightOcc", V_DefinedLightOcc},         {"LightFromMap", V_DefinedLightFromMap},
                 {"PlaneDToAlpha", V_DefinedPlaneDToAlpha}};
    for (const auto& row : Plain)
        DefineFromParam(current, recorder, Key(row.Key), V(row.Define), false);
    // Any nonzero value gives "1"; the number itself does not reach the define.
    if (IsParamRelevant(Key("BoneCount")) && LookupNamed(current, recorder, Key("BoneCount"), PlugGpu_ShaderClassList))
        SetDefine(V(V_DefinedBoneCount), "1");
    if (UsesMacro(V(V_DefinedIsNight)) && LookupNamed(current, recorder, Key("IsNight"), nullptr))
        SetDefine(V(V_DefinedIsNight), "1");
}

// Sets three defines: the shadow text, the uniform declarations and the code that transforms the
// position. A zero value sets none of them, but the lookup has been made by then.
void CPlugFileVHlsl::ApplyShadow(const CSystemParametrization* current, CSystemParametrization* recorder)
{
    if (!IsParamRelevant(Key("Shadow")))
        return;
    const u32 value = LookupNamed(current, recorder, Key("Shadow"), PlugGpu_ShaderClassList);
    if (value == 0)
        return;
    // Decides which pair of macros receives the texts. If the program uses both the VS and the
    // plain code macro, the VS pair is filled and the plain one is left alone.
    const bool flagVS = UsesMacro(V(V_GenCodeVSShadow));
    const bool count3 = UsesMacro(V(V_SetDeclShadowCount3));
    CFastString text;
    PlugGpuGenerator_ShadowText(text, value, count3);
    SetDefine(V(V_DefinedShadow), text.GetText());
    CFastString load;
    CFastString code;
    // One matrix and one output per shadow, numbered from 0. A value of 2 declares
    // HvkVisualPw01Shadow0 and 1 and writes TcHvkShadow0 and 1, next to a shadow define of "5".
    // With a low byte of 0, as in 0x100, the loop adds nothing and the defines are set from empty
    // texts.
    if (count3)
    {
        const u32 count = std::min<u32>(value & 0xFF, 3);
        for (u32 i = 0; i < count; i++)
        {
            load.Append("\\\r\n\tuniform const float4x4\tHvkVisualPw01Shadow");
            FastString_AppendNatural(load, i);
            load.Append(";");
            code.Append("\\\r\n\tOutput.TcHvkShadow");
            FastString_AppendNatural(code, i);
            code.Append(" = mul(v.Position, HvkVisualPw01Shadow");
            FastString_AppendNatural(code, i);
            code.Append(");");
        }
    }
    else
    {
        // Without the count macro there is a single matrix, and the output has another name,
        // TcShadowBuffer.
        load.Set("\\\r\n\tuniform const float4x4\tHvkVisualPw01Shadow0;");
        code.Set("\\\r\n\tOutput.TcShadowBuffer = mul(v.Position, HvkVisualPw01Shadow0);");
    }
    SetDefine(V(flagVS ? V_GenLoadVSShadow : V_GenLoadShadow), load.GetText());
    SetDefine(V(flagVS ? V_GenCodeVSShadow : V_GenCodeShadow), code.GetText());
}

void CPlugFileVHlsl::ApplyProjector(const CSystemParametrization* current, CSystemParametrization* recorder)
{
    if (!IsParamRelevant(Key("Projector")))
        return;
    const u32 value = LookupNamed(current, recorder, Key("Projector"), PlugGpu_ShaderClassList);
    if (value == 0)
        return;
    // Parallel tables: the same variant index picks the code macro and its matching load macro.
    static const u32 Codes[3] = {V_GenCodeProjector, V_GenCodeProjectorTcInPS, V_GenCodeProjectorNoDot};
    static const u32 Loads[3] = {V_GenLoadProjector, V_GenLoadProjectorTcInPS, V_GenLoadProjectorNoDot};
    u32 variant = 0;
    // The search ends at 2 without testing that macro. This is sound because the relevance row
    // lists exactly these three, so if the first two are unused the third must be in use.
    while (variant < 2 && !UsesMacro(V(Codes[variant])))
        variant++;
    SetDefine(V(V_DefinedProjector), "1");
    const char* load = "\\\r\n\tuniform const float4x3\tHvkVisualPz01Projector0;";
    const char* code = nullptr;
    // Bit 10 takes precedence over the variant: the camera transform replaces both texts, though
    // they are still stored under the variant's own macros. For variant 1 this means a load define
    // is set, which does not happen otherwise.
    if (value & 0x400)
    {
        load = "\\\r\n\tuniform const float4x3\tHvkVisualPz01Camera;";
        code = "\\\r\n\tOutput.Position\t  = mul(v.Position, HvkVisualPz01Camera).xyzz;";
    }
    else if (variant == 0)
        code = "\\\r\n\tOutput.Position\t  = v.Position;\\\r\n\tOutput.Normal\t  = v.Normal;\\\r\n\tOutput.TcProjector = "
               "mul(v.Position, HvkVisualPz01Projector0).xyzz;";
    else if (variant == 1)
    {
        // This variant passes position and normal through and needs no matrix, so the null pointer
        // makes the load define be skipped below.
        load = nullptr;
        code = "\\\r\n\tOutput.Position\t  = v.Position;\\\r\n\tOutput.Normal\t  = v.Normal;";
    }
    else
        code = "\\\r\n\tOutput.Position\t  = v.Position;\\\r\n\tOutput.TcProjector = mul(v.Position, "
               "HvkVisualPz01Projector0).xyzz;";
    if (load)
        SetDefine(V(Loads[variant]), load);
    SetDefine(V(Codes[variant]), code);
}

void CPlugFileVHlsl::ApplyPreLight(const CSystemParametrization* current, CSystemParametrization* recorder)
{
    if (!IsParamRelevant(Key("PreLightV")))
        return;
    const u32 value = LookupNamed(current, recorder, Key("PreLightV"), PlugGpu_ShaderClassList);
    // V_Count is no valid index and stands for "no macro found".
    u32 p = V_Count;
    for (u32 define : RelevanceTable(2).Defines)
        if (UsesMacro(V(define)))
        {
            p = define;
            break;
        }
    if (value == 0 || p == V_Count)
        return;
    // These two macros are plain switches: they get "1", and the return skips the PC2 and PC3
    // prelight defines as well as the text generation.
    if (p == V_DefinedPrelightTech3 || p == V_DefinedPrelightTech4)
    {
        SetDefine(V(p), "1");
        return;
    }
    // Both are set whichever code macro was chosen.
    SetDefine(V(V_DefinedPC2Prelight), "1");
    SetDefine(V(V_DefinedPC3Prelight), "1");
    // With PrelightMode at 2 the scale and offset expression is taken; the two texts that declare
    // ModCV insert it.
    const char* modulation =
        PrelightMode == 1 ? "1" : "saturate(HvkPrelight_ScaleTrans.x*v.Color1 + HvkPrelight_ScaleTrans.y)";
    CFastString text;
    switch (p)
    {
        case V_GenCodePC2Prelight:
            text.Set("\\\r\n\tOutput.Color0.rgb\t= v.Color0.rgb;\\\r\n");
            break;
        // Unlike the default text, this one uses no normal: the light term is the constant
        // HvkLightDirRgbDblSided0 in place of a dot product.
        case V_GenCodePrelightCVDblSidedAmbient:
        case V_GenCodePrelightNoDot:
            text.Set("\\\r\n\tfloat3\t\tModCV = ");
            text.Append(modulation);
            text.Append(";\\\r\n\tOutput.Color0.rgb\t= (ModCV*v.Color0.a*(v.Color0)).rgb;\\\r\n\tOutput.Color1.rgb\t= "
                        "(ModCV*v.Color0.a*saturate(v.Color0+HvkLightDirRgbDblSided0)).rgb;");
            break;
        case V_GenCodePrelightNoAmbient:
        case V_GenCodePrelightTech3:
            text.Set("\\\r\n\tOutput.PreLight.rgb\t= v.PreLight.rgb;");
            break;
        case V_GenCodePrelightNoVertexColor:
            text.Set("\\\r\n\tOutput.Color0.rgb\t= v.PreLight.rgb;\\\r\n\tOutput.Color1.rgb\t= v.PreLight.rgb;");
            break;
        // Reached by V_GenCodePC3Prelight and V_GenCodePrelightCV, the remaining entries of the
        // row. A macro added to that row lands here too unless it gets its own case.
        default:
            text.Set("\\\r\n\tfloat3\t\tModCV = ");
            text.Append(modulation);
            text.Append(";\\\r\n\tfloat3\t\tLightDir;\\\r\n\tLightDir = "
                        "HvkLightDirRgb0.rgb*max(0,dot(v.Normal, -HvkLightDirDir0));\\\r\n\tOutput.Color0.rgb\t= "
                        "ModCV*v.Color0.a*v.Color0.rgb;\\\r\n\tOutput.Color1.rgb\t= "
                        "ModCV*v.Color0.a*saturate(v.Color0.rgb+LightDir);");
            break;
    }
    // Only the chosen macro gets a text, even if the source uses several of the row.
    SetDefine(V(p), text.GetText());
}

void PlugFileVHlsl_InstallIds()
{
    // VertexIds get their names when NameIds runs through this hook; before that V returns
    // unassigned ids.
    Plug_InstallIdHook(IdsHook, &NameIds);
}

void PlugFileVHlsl_NameShadowIds(bool name)
{
    for (u32 i = 0; i < 7; i++)
    {
        if (!name)
        {
            ShadowIds[i] = CMwId();
            continue;
        }
        // A local, writable copy of the name whose last character, at index 9, is replaced by the
        // digit. One character is enough because the indices stop at 6.
        char text[] = "HvkShadow0";
        text[9] = char('0' + i);
        ShadowIds[i].SetFromName(text);
    }
}

CMwId PlugFileVHlsl_GetShadowId(u32 index)
{
    // An index of 7 or more gives an unassigned id instead of reading past the array, the same
    // result as for a slot that has not been named.
    return index < 7 ? ShadowIds[index] : CMwId();
}

void PlugFileVHlsl_ReleaseGlobalTable()
{
    GlobalTable.clear();
}

MW_DEFINE_NO_MEMBERS(CPlugFileVHlsl);
