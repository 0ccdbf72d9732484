/*
 * Turns a GPU program's tweak macros and the current parametrization into defines, then finds the
 * matching binary through the compile cache. Import works out the stage and calls CollectDefines,
 * which sorts the cache's macro names into skip maps, quality limits and naturals.
 * ApplyParametrization gives those lists their values and writes them to Defines. Compile passes
 * Defines to PlugFileGPU_LookupBinary, which stores what it finds in Compiled. Importing therefore
 * comes before applying parameters, and applying before compiling. ProgramState is shared by the
 * programs and holds the global quality level, the debug prelude and the binding tables.
 */
#include "PlugFileGPU.h"

#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "ClassicStatus.h"
#include "FastStringFormat.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "ParametrizationItemFlag.h"
#include "ParametrizationItemNatural.h"
#include "PlugFileClassTable.h"
#include "PlugGpuCompileCache.h"
#include "PlugMessageContext.h"
#include "PlugSeams.h"
#include "PlugShaderQuality.h"
#include "SystemFid.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"
#include "gpu/GpuDevice.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr u32 ClassId_Shader = 0x09002000u;
constexpr u32 ClassId_ShaderPass = 0x09067000u;
constexpr u32 ClassId_FileGPUP = 0x09076000u;

// The predefined macros, in their registration order; [1] is "DHvkVersion".
const char* const PredefinedMacroNames[] = {"DHvkShaderVersion", "DHvkVersion", "DHvkEditor", "DHvkDeveloperBuild",
                                            "DHvkDbgLightMapTweak"};
constexpr u32 PredefinedMacroCount = u32(std::size(PredefinedMacroNames));
// Slot i holds the identifier of PredefinedMacroNames[i] once NameIds has run.
// PlugFileGPU_GetVersionMacro reads slot 1 by number, so reordering the names changes which macro
// carries the version.
CMwId PredefinedMacros[PredefinedMacroCount];

// Shader constant names that a rendering side looks up; nothing here does.
const char* const ShaderConstantNames[] = {"EyeToFarPlaneC_U0_V0",
                                           "FarPlaneC_U",
                                           "FarPlaneC_V",
                                           "VCameraZ_Min_Max_MaxInv_MaxSubMin",
                                           "PCameraZ_Min_Max_MaxInv_MaxSubMin",
                                           "ProjXYW01_Scale_xyz",
                                           "ProjXYW01_Scale_z",
                                           "SpherePoints",
                                           "ImageRadius_WorldRadius",
                                           "TcRandNormalBias",
                                           "DepthSlopeFactor"};
CMwId ShaderConstants[std::size(ShaderConstantNames)];

SMwIdStaticInitHook IdsHook;

void NameIds(s32 start)
{
    Plug_NameIds(PredefinedMacros, PredefinedMacroNames, start);
    Plug_NameIds(ShaderConstants, ShaderConstantNames, start);
}

SPlugGpuProgramState ProgramState;

// The value "DHvkVersion" takes in every context.
const CFastString VersionMacroText("2");

const char* const QualityLevelNames[] = {"VeryLow", "Low", "Medium", "High", "VeryHigh"};

// The debug views, by index; 0 has no prelude lines.
const char* const DebugViewNames[PlugGpuShaderDebug_ViewCount] = {
    "None",          "Diffuse",         "Specular",         "Fresnel",          "Reflect",
    "ReflectSoft",   "Refract",         "Occlusion",        "SelfIllum",        "Opacity",
    "LightDiffuse",  "LightDiffuseAmb", "LightDiffuseDir0", "LightDiffuseDir1", "LightDiffuseDyna",
    "LightDiffuseAbove1", "LightSpecular", "LightSpecularEye", "LightFresnel", "SkipNormal",
    "Above1",        "NormalInW",       "TangentUW",        "TangentVW",        "NormalInC",
    "NormalLowInW",  "LightCount",      "HdrExposureAvg01", "Fog",              "Clouds",
    "MapDiffuse",    "MapSpecular",     "MapSpecularExp",   "MapOcclusion",     "MapSelfIllum",
    "MapNormal",     "MapFresnel",      "MapDecals",        "MapShadow0",       "MapShadow1",
    "MapperShadow0", "MapShadowSplit0", "MapShadowSplit1",  "MapShadowSplit2",  "MapShadowSplit3",
    "ColorVertex0",  "ColorVertex0a",   "Depth",            "Depth01",          "CameraMap0",
    "CameraMap1",    "CameraMap2",      "CameraMap3"};

// The profiles by stage (0-3, then 8 at index 4), one table per profile set.
struct SProfileTable
{
    // A null name means that the platform has no profile for the stage. ProfileOf still fills in
    // platform and version then, so only the name tells.
    const char* Names[5];
    u32 Platform;
    u16 Version;
};
constexpr SProfileTable ShaderModel4 = {{"vs_4_0", "ps_4_0", nullptr, "gs_4_0", "cs_4_0"}, 1, 0x0400};
constexpr SProfileTable ShaderModel5 = {{"vs_5_0", "ps_5_0", "ds_5_0", "gs_5_0", "cs_5_0"}, 1, 0x0500};
constexpr SProfileTable Platform2 = {{"vv", "p", nullptr, "g", "c"}, 2, 0x0500};
constexpr SProfileTable Platform3 = {{"vs_5_0", "ps_5_0", nullptr, nullptr, "cs_5_0"}, 3, 0x0500};
constexpr SProfileTable OtherPlatforms = {{"vs_5_0", "ps_5_0", "ds_5_0", "gs_5_0", "cs_5_0"}, 4, 0x0500};

// Stages 4 to 7 have no entry: no name, platform 0, version 0.
SGpuProfile ProfileOf(const SProfileTable& table, u32 stage)
{
    SGpuProfile profile;
    profile.Stage = stage;
    // Slot 5 lies past the table and stands for no entry, so the function must return before Names
    // is indexed with it.
    const u32 slot = stage <= 3 ? stage : stage == PlugGpuStage_Compute ? 4 : 5;
    if (slot == 5)
        return profile;
    profile.Name = table.Names[slot];
    profile.Platform = table.Platform;
    profile.Version = table.Version;
    return profile;
}

// Engine constants have kind 0 below 323; the kinds of the later numbers
// belong to a rendering side that is not part of this program, so every
// number is of kind 0 here.
u32 EngineConstantKind(u32)
{
    return 0;
}

bool StartsWith(const char* text, u32 length, const char* prefix)
{
    // The text need not end at its length, so the length is compared first and memcmp never reads
    // past it.
    const u32 n = u32(std::strlen(prefix));
    return length >= n && std::memcmp(text, prefix, n) == 0;
}

// Plain decimal, or digits grouped by three behind blanks ("1 234 567").
bool ParseNaturalText(const CFastString& text, u32* out)
{
    const char* p = text.GetText();
    const u32 n = text.GetLength();
    if (n == 0)
        return false;
    u64 value = 0;
    // Counts the digits since the last blank. In "12 345" the blank is met at 2 and the end at 3,
    // which gives 12345; "1234 567" fails at the blank because its first group is too long.
    u32 groupDigits = 0;
    bool grouped = false;
    for (u32 i = 0; i < n; i++)
    {
        const char c = p[i];
        if (c == ' ')
        {
            // A blank only between digits, and then every later group has three.
            if (groupDigits == 0 || (grouped && groupDigits != 3) || groupDigits > 3)
                return false;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + u32(c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow itself: "4294967295"
        // passes and "4294967296" is refused.
        if (value > 0xFFFFFFFFull)
            return false;
        groupDigits++;
    }
    // Catches a short last group and a trailing blank, as in "1 23" or "12 ". On failure the
    // output is left untouched.
    if (grouped && groupDigits != 3)
        return false;
    *out = u32(value);
    return true;
}

// Appends two macros for one view. With debugging off, the first only swallows its argument and
// the second is false. With it on, both compare HvkDebugValue.x with the view's number while the
// shader runs, so view 3 (Fresnel) tests for 3. The text depends on whether index is zero, not on
// which view is chosen.
void AppendDebugLine(CFastString& prelude, u32 index, u32 view)
{
    const char* name = DebugViewNames[view];
    prelude.Append("#define MDbg_");
    prelude.Append(name);
    prelude.Append("(__Value) ");
    if (index == 0)
        prelude.Append(" {float3 Dummy = (__Value);}");
    else
    {
        prelude.Append("if (HvkDebugValue.x==");
        FastString_AppendNatural(prelude, view);
        prelude.Append(") {MDebug(__Value)}");
    }
    prelude.Append("\r\n#define MDbg_Enabled_");
    prelude.Append(name);
    if (index == 0)
        prelude.Append(" (false)");
    else
    {
        prelude.Append(" (HvkDebugValue.x==");
        FastString_AppendNatural(prelude, view);
        prelude.Append(")");
    }
    prelude.Append("\r\n");
}

} // namespace

// Parametrization entries keep a pointer to these lists, not a copy, so they need static storage
// and the closing MwClassId_None.
const u32 PlugGpu_ShaderClassList[] = {ClassId_Shader, ClassId_ShaderPass, PlugClassId_FileVHlsl, ClassId_FileGPUP,
                                       MwClassId_None};
const u32 PlugGpu_ProgramClassList[] = {PlugClassId_FileVHlsl, ClassId_FileGPUP, MwClassId_None};

CPlugFileGPU::CPlugFileGPU()
{
}

CPlugFileGPU::~CPlugFileGPU()
{
    // The release hook gets the program while its compiled data still exists, so it has to run
    // before DeleteCompiled.
    if (DeviceHandle)
        GpuDevice_GetHooks().ProgramRelease.Call(this);
    DeleteCompiled();
    // These are plain pointers that hold counted references, so each must be released by hand.
    for (CMwNod*& fid : CombinationFids)
        MwNod_SetRef(fid, nullptr);
}

MW_DEFINE_CLASS(CPlugFileGPU, 0x09040000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileGPU);

bool CPlugFileGPU::ImportFromFid(CSystemFid* fid)
{
    CClassicProfilerScope scope("FileGPU::Import");
    CPlugFile::ImportFromFid(fid);
    // A stage that is already known wins over the file name. It has to be settled before
    // CollectDefines, which treats compute programs differently.
    if (Stage == PlugGpuStage_Unknown && fid)
    {
        CFastStringInt name;
        fid->GetFullName(name, false, false);
        Stage = PlugFileGPU_StageFromFileName(name.GetView());
    }
    FixedStageName.Clear();
    CollectDefines();
    return true;
}

// Accepts the buffer without reading it, so neither the stage nor the macro lists change on this
// path.
bool CPlugFileGPU::ImportFromBuffer(CClassicBuffer*)
{
    CClassicProfilerScope scope("FileText::Import");
    return true;
}

bool CPlugFileGPU::MakeFallbackContent()
{
    CollectDefines();
    return true;
}

// Rebuilds the macro lists from the names in the compile cache. Quality limits and naturals are
// not cleared here; RegisterTweakDefine skips those already listed, so a second import does not
// double them.
void CPlugFileGPU::CollectDefines()
{
    UsedMacros.clear();
    ClearSkipMaps();
    if (Stage == PlugGpuStage_Compute)
    {
        RequiredVersion = 0x0500;
        // A compute program on a device below shader model 5 ends with no macros or skip maps.
        // RequiredVersion is already set, so the lookup will also pass over the 4.0 profile.
        if ((GpuDevice_GetProfile().ShaderModel >> 8) < 5)
            return;
    }
    else
        RequiredVersion = 0;
    // The cache is fetched once and then kept in CompileCache for later imports and lookups.
    if (!CompileCache.Get() && !PlugGpuCompileCache_EnsureForProgram(CompileCache, this))
        return;
    CPlugGpuCompileCache* cache = static_cast<CPlugGpuCompileCache*>(CompileCache.Get());
    if (!cache)
        return;
    std::vector<CMwId> names;
    cache->GetContextDefineNames(names);
    for (CMwId name : names)
    {
        const CFastString text = name.GetText();
        // Tweaks are passed on without their first four characters, so "DTwk_SkipMap_Fog" arrives
        // as "_SkipMap_Fog". A "DHvk" name is listed once, and only when it is a known macro.
        if (StartsWith(text.GetText(), text.GetLength(), "DTwk"))
            RegisterTweakDefine(text.GetText() + 4, text.GetLength() - 4, "DTwk", 4, nullptr);
        else if (StartsWith(text.GetText(), text.GetLength(), "DHvk") && IsKnownMacro(name) && !UsesMacro(name))
            UsedMacros.push_back(name);
    }
}

// Sorts one tweak name into SkipMaps, QualityLess or Naturals by the word after the underscore.
// Returns the length when the name is recognised, also when it was already listed, and 0 when it
// is not. The prefix is needed only to rebuild the full name of a quality macro.
u32 CPlugFileGPU::RegisterTweakDefine(const char* text, u32 length, const char* prefix, u32 prefixLength,
                                      SGpuNatural** outEntry)
{
    if (length == 0)
        return 0;
    // The old spelling put a letter straight after the prefix. Such a name is reported and
    // registers nothing.
    if (text[0] != '_')
    {
        CPlugMessageContext context(0, this);
        CFastString& report = context.ReportError(true);
        report.Append("\"DTwk{V,P}\" syntaxs are no longer supported, use \"DTwk_\" instead (\"");
        report.Append(text, length);
        report.Append("\")");
        // The context keeps its text to itself: the user hears of it in the log.
        CFastString subject;
        context.GetSubjectName(subject);
        ClassicLog_LogLinef("[Plug] %s: %s", subject.GetText(), context.ErrorText.GetText());
        context.Finish();
        return 0;
    }
    const char* rest = text + 1;
    u32 restLength = length - 1;
    CMwId id;
    if (StartsWith(rest, restLength, "SkipMap_"))
    {
        // Only the map's own name becomes the key: "_SkipMap_Fog" gives "Fog", the name that
        // parametrization entries use. SetSkipMapDefine puts the prefix back.
        id.SetName(rest + 8, restLength - 8);
        if (std::none_of(SkipMaps.begin(), SkipMaps.end(), [&](const SGpuSkipMap& e) { return e.Map == id; }))
            SkipMaps.push_back(SGpuSkipMap{id, 0});
        return length;
    }
    if (StartsWith(rest, restLength, "QualityLess_"))
    {
        const char* level = rest + 12;
        const u32 levelLength = restLength - 12;
        for (u32 l = 0; l < std::size(QualityLevelNames); l++)
        {
            // Lengths are compared first so that "High" does not match the start of "VeryHigh". A
            // level name outside the table falls through to the final return of 0.
            if (std::strlen(QualityLevelNames[l]) != levelLength ||
                std::memcmp(QualityLevelNames[l], level, levelLength) != 0)
                continue;
            for (const SGpuQualityLess& entry : QualityLess)
                if (entry.Level == l)
                    return length;
            CFastString name(prefix, prefixLength);
            name.Append("_QualityLess_");
            name.Append(QualityLevelNames[l]);
            CMwId define;
            define.SetName(name.GetText(), name.GetLength());
            // Inserting before the first higher level keeps the list in ascending order, whatever
            // order the names arrive in.
            auto at = std::find_if(QualityLess.begin(), QualityLess.end(),
                                   [&](const SGpuQualityLess& e) { return e.Level > l; });
            QualityLess.insert(at, SGpuQualityLess{define, l});
            return length;
        }
    }
    if (StartsWith(rest, restLength, "Natural_"))
    {
        id.SetName(rest + 8, restLength - 8);
        auto it = std::find_if(Naturals.begin(), Naturals.end(), [&](const SGpuNatural& e) { return e.Name == id; });
        if (it == Naturals.end())
        {
            Naturals.push_back(SGpuNatural{id, 0});
            it = Naturals.end() - 1;
        }
        // The pointer leads into the Naturals vector and holds only until another natural is
        // added. The other branches leave outEntry untouched.
        if (outEntry)
            *outEntry = &*it;
        return length;
    }
    return 0;
}

// Defines the macros of the levels above the given one. At level 2 (Medium), QualityLess_High and
// QualityLess_VeryHigh are defined as "1", and the macros for levels 0 to 2 are removed.
void CPlugFileGPU::SetQualityLevel(u32 level)
{
    QualityLevel = level;
    for (const SGpuQualityLess& entry : QualityLess)
    {
        // A level that rose again gets its higher quality back.
        if (entry.Level > level)
            SetDefine(entry.Define, "1");
        else
            RemoveDefine(entry.Define);
    }
}

u32 CPlugFileGPU::LookupNamed(const CSystemParametrization* current, CSystemParametrization* recorder, CMwId key,
                              const u32* classIds)
{
    // The probe starts at 0, which is also the result when there is no current parametrization. It
    // is recorded whatever its value, so the recorder also learns of keys that were asked for in
    // vain.
    CSystemParamSwitch probe(key.Value, 0);
    probe.ClassIds = classIds;
    if (current)
        current->FindEntry(probe);
    if (recorder)
        recorder->AddEntry(&probe);
    return probe.Value;
}

// Turns the parametrization into defines in three steps: quality limits, skip maps, naturals.
// Either pointer may be null: without current the probes keep their 0, and without a recorder the
// queries are not noted.
void CPlugFileGPU::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                        CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    if (!QualityLess.empty())
        SetQualityLevel(ProgramState.GlobalQualityLevel);

    static CMwId PreLightGen, PreLightGenTyTz, LightIndex;
    PreLightGen.SetFromName("PreLightGen");
    PreLightGenTyTz.SetFromName("PreLightGenTyTz");
    LightIndex.SetFromName("LM_LIndex");
    // Presence is gathered for the whole list before anything is defined, because PreLightGen
    // decides about two other maps and may stand after them in the list.
    std::vector<bool> present(SkipMaps.size(), false);
    bool preLightGen = false;
    for (size_t i = 0; i < SkipMaps.size(); i++)
    {
        // A map can be switched on by an entry of either kind, each with its own class list, so
        // both are probed and one non-zero value is enough.
        CParametrizationItemFlag flag(true, SkipMaps[i].Map, 0, PlugGpu_ProgramClassList);
        CParametrizationItemFlag named(false, SkipMaps[i].Map, 0, PlugGpu_ShaderClassList);
        if (current)
        {
            current->FindEntry(flag);
            current->FindEntry(named);
        }
        if (recorder)
        {
            recorder->AddEntry(&flag);
            recorder->AddEntry(&named);
        }
        present[i] = flag.Value != 0 || named.Value != 0;
        preLightGen |= present[i] && SkipMaps[i].Map == PreLightGen;
    }
    for (size_t i = 0; i < SkipMaps.size(); i++)
    {
        if (!present[i])
            continue;
        // PreLightGen replaces these two: when all three are present, only PreLightGen gets a
        // define. The other two were still recorded in the pass above.
        if (preLightGen && (SkipMaps[i].Map == PreLightGenTyTz || SkipMaps[i].Map == LightIndex))
            continue;
        SetSkipMapDefine(SkipMaps[i]);
    }
    for (SGpuNatural& entry : Naturals)
    {
        CParametrizationItemNatural probe(entry.Name, 0);
        if (current)
            current->FindEntry(probe);
        if (recorder)
            recorder->AddEntry(&probe);
        // Zero is the neutral value and adds no define.
        if (probe.Value != 0)
            SetNaturalDefine(entry, probe.Value);
    }
}

void CPlugFileGPU::SetSkipMapDefine(SGpuSkipMap& entry)
{
    // Rebuilds the full macro name from the short key, so map "Fog" becomes DTwk_SkipMap_Fog with
    // the text "1".
    entry.Active = 1;
    CFastString name("DTwk_SkipMap_");
    entry.Map.AppendTextTo(&name, false);
    CMwId id;
    id.SetName(name.GetText(), name.GetLength());
    SetDefine(id, "1");
}

// Remembers the value in the entry and defines the full macro name as decimal text: a natural
// "Count" of 4 gives DTwk_Natural_Count the text "4".
void CPlugFileGPU::SetNaturalDefine(SGpuNatural& entry, u32 value)
{
    entry.Value = value;
    CFastString name("DTwk_Natural_");
    entry.Name.AppendTextTo(&name, false);
    CMwId id;
    id.SetName(name.GetText(), name.GetLength());
    CFastString text;
    FastString_AppendInteger(text, s32(value));
    SetDefine(id, text.GetText());
}

void CPlugFileGPU::DefineFromParam(const CSystemParametrization* current, CSystemParametrization* recorder,
                                   CMwId key, CMwId define, bool noClassList)
{
    // While IsParamRelevant answers false, as it does in this class, the key is neither looked up
    // nor recorded, and no define is set.
    if (!IsParamRelevant(key))
        return;
    const u32 value = LookupNamed(current, recorder, key, noClassList ? nullptr : PlugGpu_ShaderClassList);
    if (value == 0)
        return;
    CFastString text;
    FastString_AppendInteger(text, s32(value));
    SetDefine(define, text.GetText());
}

bool CPlugFileGPU::UsesMacro(CMwId id) const
{
    return std::find(UsedMacros.begin(), UsedMacros.end(), id) != UsedMacros.end();
}

int CPlugFileGPU::Compile(u32 mode, CPlugMessageContext* context, u32)
{
    // Disabled programs report success without a lookup, so Ok alone does not prove that a
    // compiled program exists.
    if (ProgramState.ProgramsDisabled)
        return PlugGpuCompile_Ok;
    CClassicProfilerScope scope("FileGPU::Compile");
    // Makes sure that a valid debug view is chosen before the first lookup.
    PlugFileGPU_EnsureShaderDebug();
    return PlugFileGPU_LookupBinary(this, mode, context);
}

bool CPlugFileGPU::IsParamRelevant(CMwId)
{
    return false;
}

void CPlugFileGPU::Reserved()
{
}

bool CPlugFileGPU::IsKnownMacro(CMwId id)
{
    return PlugFileGPU_IsPredefinedMacro(id);
}

void CPlugFileGPU::ClearSkipMaps()
{
    SkipMaps.clear();
}

void CPlugFileGPU::CheckCompiled(u32, u16, CPlugMessageContext* context, u32)
{
    if (!Compiled || Compiled->Code.empty())
        return;
    Version = 0;
    // An error reported here makes PlugFileGPU_LookupBinary throw the compiled program away.
    // Without a context nothing is reported, and the program is kept.
    if (InvalidCbufferNames.GetLength() != 0 && context)
    {
        CFastString& report = context->ReportError(true);
        report.Append("Use of global/param cbuffer is invalid: ");
        report.Append(InvalidCbufferNames);
    }
}

// The pointer leads into the Defines vector, so adding or removing a define can invalidate it.
SGpuDefine* CPlugFileGPU::FindDefineEntry(CMwId id)
{
    for (SGpuDefine& define : Defines)
        if (define.Name == id)
            return &define;
    return nullptr;
}

void CPlugFileGPU::SetDefine(CMwId id, const char* text)
{
    SGpuDefine* define = FindDefineEntry(id);
    if (!define)
    {
        Defines.push_back(SGpuDefine{id, CFastString()});
        define = &Defines.back();
    }
    // Replaces the text of an existing define, so each identifier set this way appears once; null
    // text is stored as empty.
    define->Text.Set(text ? text : "");
}

const CFastString* CPlugFileGPU::FindDefine(CMwId id) const
{
    for (const SGpuDefine& define : Defines)
        if (define.Name == id)
            return &define.Text;
    return nullptr;
}

// An existing define keeps its text and the argument is then ignored. The reference holds only
// until Defines next changes.
const CFastString& CPlugFileGPU::GetOrAddDefine(CMwId id, const char* text)
{
    if (SGpuDefine* define = FindDefineEntry(id))
        return define->Text;
    Defines.push_back(SGpuDefine{id, CFastString(text ? text : "")});
    return Defines.back().Text;
}

void CPlugFileGPU::RemoveDefine(CMwId id)
{
    auto it = std::find_if(Defines.begin(), Defines.end(), [&](const SGpuDefine& d) { return d.Name == id; });
    if (it != Defines.end())
        Defines.erase(it);
}

// Reading can write: when the define is missing or its text is not a natural number, the default
// is stored as its text and returned. "1 234" is read as 1234, and an empty text counts as not a
// number.
u32 CPlugFileGPU::GetDefineNatural(CMwId id, u32 defaultValue)
{
    u32 value = 0;
    if (const CFastString* text = FindDefine(id); text && ParseNaturalText(*text, &value))
        return value;
    CFastString plain;
    FastString_AppendNatural(plain, defaultValue);
    SetDefine(id, plain.GetText());
    return defaultValue;
}

void CPlugFileGPU::SetDefineNatural(CMwId id, u32 value)
{
    CFastString text;
    FastString_SetNaturalFormatted(text, value, true, 0, false, false, false);
    SetDefine(id, text.GetText());
}

// Finds a parameter by identifier and, when outRegister is given, also where it is bound. The
// register is -1 when the parameter is unknown or no entry binds it, so a non-null result does not
// prove a binding.
const SGpuIdValue* CPlugFileGPU::FindParam(CMwId id, s32* outRegister) const
{
    const std::vector<SGpuIdValue>& table = CompileRecord.ParamTable;
    auto it = std::find_if(table.begin(), table.end(), [&](const SGpuIdValue& e) { return e.Id == id.Value; });
    if (outRegister)
        *outRegister = -1;
    if (it == table.end())
        return nullptr;
    if (!outRegister)
        return &*it;
    // Binding entries refer to a parameter by its position in ParamTable. For position 3, an entry
    // with Packed 0x30 matches, since bit 1 is clear and 0x30 >> 4 is 3; a ByteOffset of 32 then
    // gives register 8.
    const u32 position = u32(it - table.begin());
    for (const SGpuBindingGroup& group : CompileRecord.BindingGroups)
    {
        if (group.Kind != 2)
            continue;
        for (const SGpuBindingEntry& entry : group.Entries)
            if ((entry.Packed & 2) == 0 && (entry.Packed >> 4) == position)
            {
                *outRegister = s32(entry.ByteOffset / 4);
                break;
            }
        // Only the first group of kind 2 is searched, whether or not it held the parameter.
        break;
    }
    return &*it;
}

s32 CPlugFileGPU::FindBindingIndex(CMwId id) const
{
    const std::vector<SGpuIdValue>& table = CompileRecord.BindingTable;
    for (size_t i = 0; i < table.size(); i++)
        if (table[i].Id == id.Value)
            return s32(i);
    return -1;
}

bool CPlugFileGPU::UsesEngineConstant(u32 index, u32 groupKind) const
{
    if (EngineConstantKind(index) != 0)
        return std::find(CompileRecord.UsedConstants.begin(), CompileRecord.UsedConstants.end(), index) !=
               CompileRecord.UsedConstants.end();
    for (const SGpuBindingGroup& group : CompileRecord.BindingGroups)
    {
        // A groupKind of 3 or more searches every group; 0 to 2 limit the search to groups of that
        // kind.
        if (groupKind < 3 && group.Kind != groupKind)
            continue;
        // An engine constant has both low bits set and its number from bit 4 up, so constant 5
        // matches a Packed of 0x53.
        for (const SGpuBindingEntry& entry : group.Entries)
            if ((entry.Packed & 3) == 3 && (entry.Packed >> 4) == index)
                return true;
    }
    return false;
}

SGpuCompiledProgram* CPlugFileGPU::GetOrCreateCompiled(u32 platform, u16 version)
{
    // Platform and version are used only when the object is created. An existing one comes back
    // with its old profile, which is why PlugFileGPU_LookupBinary writes the profile again.
    if (!Compiled)
    {
        Compiled = new SGpuCompiledProgram();
        Compiled->Profile.Platform = platform;
        Compiled->Profile.Version = version;
        Compiled->Profile.Stage = Stage;
    }
    return Compiled;
}

void CPlugFileGPU::DeleteCompiled()
{
    delete Compiled;
    Compiled = nullptr;
}

void CPlugFileGPU::AddUser(CMwNod* pass)
{
    Users.push_back(pass);
}

// Fills the gap with the last user instead of shifting the rest, so the order of Users is not
// kept. One occurrence is removed per call, matching one AddUser; an unknown pass is ignored.
void CPlugFileGPU::RemoveUser(CMwNod* pass)
{
    auto it = std::find(Users.begin(), Users.end(), pass);
    if (it == Users.end())
        return;
    *it = Users.back();
    Users.pop_back();
}

void CPlugFileGPU::SetCompiledRecordForTest(const SGpuCompileRecord& record)
{
    // Both copies are set because FindParam, FindBindingIndex and UsesEngineConstant read
    // CompileRecord, not the record inside Compiled.
    GetOrCreateCompiled(GpuDevice_GetProfile().Platform, GpuDevice_GetProfile().ShaderModel)->Record = record;
    CompileRecord = record;
}

u32 CPlugFileGPU::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    // The two version members read the high bytes of the version words.
    if (MwMember_Is(member, ClassInfo, 2) || MwMember_Is(member, ClassInfo, 3))
    {
        const bool required = MwMember_Is(member, ClassInfo, 3);
        // The member is taken off the path only when it is answered here; otherwise the base class
        // must still find it there.
        path->PopMember();
        out->SetScratch<u32>(required ? GetRequiredVersionMajor() : GetVersionMajor());
        return MwParam_Ok;
    }
    return Super::GetParam(path, out);
}

// Takes the base name from the last separator to its first dot and compares its last two letters
// without regard to case. "Shaders/Sky_VS.hlsl" gives "Sky_VS" and so the vertex stage.
u32 PlugFileGPU_StageFromFileName(const CFastStringIntView& name)
{
    u32 start = 0;
    for (u32 i = 0; i < name.Length; i++)
        if (name.Text[i] == '\\' || name.Text[i] == '/' || name.Text[i] == ':')
            start = i + 1;
    u32 end = start;
    while (end < name.Length && name.Text[end] != '.')
        end++;
    const u32 length = end - start;
    // Four characters are the least that leave a name before the suffix: "_VS.hlsl" has no stage.
    // The length test also keeps the index from running below the start.
    if (length < 4 || name.Text[end - 3] != '_')
        return PlugGpuStage_Unknown;
    auto lower = [&](u32 i) { return char(name.Text[i] >= 'A' && name.Text[i] <= 'Z' ? name.Text[i] + 32 : name.Text[i]); };
    const char suffix[2] = {lower(end - 2), lower(end - 1)};
    struct SSuffix
    {
        char Text[2];
        u32 Stage;
    };
    static constexpr SSuffix Suffixes[] = {{{'c', 's'}, PlugGpuStage_Compute},
                                           {{'v', 's'}, PlugGpuStage_Vertex},
                                           {{'p', 's'}, PlugGpuStage_Pixel},
                                           {{'g', 's'}, PlugGpuStage_Geometry},
                                           {{'d', 's'}, PlugGpuStage_Domain}};
    for (const SSuffix& s : Suffixes)
        if (s.Text[0] == suffix[0] && s.Text[1] == suffix[1])
            return s.Stage;
    return PlugGpuStage_Unknown;
}

namespace
{

// A ".hlsl" source names its stage at the end of its base name ("Sky_VS.hlsl"):
// vertex and pixel programs get their own classes, a name without a stage is
// read as plain text, and the other stages stay generic programs.
u32 RefineHlslByStage(const CFastStringIntView& name, u32 classId)
{
    switch (PlugFileGPU_StageFromFileName(name))
    {
    case PlugGpuStage_Vertex:
        return PlugClassId_FileVHlsl;
    case PlugGpuStage_Pixel:
        return PlugClassId_FilePHlsl;
    case PlugGpuStage_Unknown:
        return PlugClassId_FileText;
    default:
        return classId;
    }
}

// The GPU programs' rows of the extension table, in registration order (a
// later row wins over an earlier one that also ends the name).
constexpr SPlugFileClassEntry GpuExtensions[] = {
    {".vhlsl.txt", PlugClassId_FileVHlsl, nullptr},
    {".vhlsl.cry", PlugClassId_FileVHlsl, nullptr},
    {".phlsl.txt", PlugClassId_FilePHlsl, nullptr},
    {".phlsl.cry", PlugClassId_FilePHlsl, nullptr},
    {".hlsl", PlugClassId_FileGPU, &RefineHlslByStage},
};

} // namespace

void PlugFileGPU_RegisterExtensions()
{
    // Only the ".hlsl" row has a refine function, because its final class depends on the rest of
    // the name.
    for (const SPlugFileClassEntry& row : GpuExtensions)
        PlugFile_RegisterFileClass(row.Suffix, row.ClassId, row.Refine);
}

bool PlugFileGPU_IsPredefinedMacro(CMwId id)
{
    // An unassigned identifier must not match a table slot that has not been named yet.
    if (id.IsUnassigned())
        return false;
    return std::find(std::begin(PredefinedMacros), std::end(PredefinedMacros), id) != std::end(PredefinedMacros);
}

CMwId PlugFileGPU_GetVersionMacro()
{
    return PredefinedMacros[1];
}

SPlugGpuProgramState& PlugFileGPU_GetState()
{
    return ProgramState;
}

// Turns slots 0 to 13 on and all others off, and sets every binding slot to 0xFFFFFFFF. The
// engine's constructor runs this once at start.
void PlugFileGPU_ResetStateTables()
{
    // The slots a rendering side binds by default.
    static constexpr u32 DefaultOnSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::fill(std::begin(ProgramState.BindingState), std::end(ProgramState.BindingState), 0u);
    for (u32 slot : DefaultOnSlots)
        ProgramState.BindingState[slot] = 1;
    std::fill(std::begin(ProgramState.BindingSlots), std::end(ProgramState.BindingSlots), 0xFFFFFFFFu);
}

const char* PlugFileGPU_GetDebugViewName(u32 index)
{
    return index < PlugGpuShaderDebug_ViewCount ? DebugViewNames[index] : nullptr;
}

// Switches the debug view, then rebuilds the status text and the prelude with the view macros. The
// same index again does nothing.
void PlugFileGPU_SetShaderDebug(u32 index)
{
    if (index == ProgramState.ShaderDebugIndex)
        return;
    const u32 old = ProgramState.ShaderDebugIndex;
    ProgramState.ShaderDebugIndex = index;
    // Without a window only the index is remembered: status, prelude and hook are left alone. That
    // is still enough for PlugFileGPU_EnsureShaderDebug not to ask again.
    if (PlugShaderQuality_Windowless)
        return;
    CFastString& status = ClassicStatus_GetText();
    ProgramState.DebugPrelude.Clear();
    status.Clear();
    if (index != 0)
    {
        status.Append("ShaderDebugging = ");
        const char* name = PlugFileGPU_GetDebugViewName(index);
        status.Append(name ? name : "?");
    }
    ClassicStatus_Notify();
    CFastString& prelude = ProgramState.DebugPrelude;
    prelude.Reserve(8000);
    // Starts at 1 because view 0 means no debugging.
    for (u32 view = 1; view < PlugGpuShaderDebug_ViewCount; view++)
        AppendDebugLine(prelude, index, view);
    prelude.Append("#define MDbg_Enabled(__Value) ");
    prelude.Append(index == 0 ? " {float3 Dummy = (__Value);}" : "if (HvkDebugValue.x!=0) {MDebug(__Value)}");
    prelude.Append("\r\n");
    // The prelude text differs only between off and on, so the hook runs only when that changes.
    // Going from view 3 to view 7 needs no call; going from 0 to 3 does.
    if ((old == 0) != (index == 0))
    {
        ProgramState.DebugSwitchInProgress = true;
        GpuDevice_GetHooks().ShaderDebugChanged.Call(nullptr);
        ProgramState.DebugSwitchInProgress = false;
    }
    // Keeps a copy of the prelude with debugging off, which later views do not overwrite.
    if (index == 0)
        ProgramState.DefaultPrelude = prelude;
}

void PlugFileGPU_EnsureShaderDebug()
{
    // An index out of range counts as not chosen yet. View 0 is then set, which builds the first
    // prelude; later calls find a valid index and return at once.
    if (ProgramState.ShaderDebugIndex >= PlugGpuShaderDebug_ViewCount)
        PlugFileGPU_SetShaderDebug(0);
}

// Lists the program's defines, then the version macro, then a closing entry without a name or
// text: three defines give five entries. The entries point at the texts inside the program, so the
// list is valid only while its Defines stay unchanged.
void PlugFileGPU_BuildContextDefines(const CPlugFileGPU& program, std::vector<SGpuContextDefine>& out)
{
    out.clear();
    out.reserve(program.Defines.size() + 4);
    for (const SGpuDefine& define : program.Defines)
        out.push_back(SGpuContextDefine{define.Name, &define.Text});
    out.push_back(SGpuContextDefine{PlugFileGPU_GetVersionMacro(), &VersionMacroText});
    out.push_back(SGpuContextDefine{CMwId(), nullptr});
}

void PlugFileGPU_GetProfiles(u32 stage, std::vector<SGpuProfile>& out)
{
    out.clear();
    const SGpuDeviceProfile& device = GpuDevice_GetProfile();
    const u32 major = device.ShaderModel >> 8;
    if (device.Platform == 1 && major != 0)
    {
        if (major >= 4)
            out.push_back(ProfileOf(ShaderModel4, stage));
        if (major >= 5)
            out.push_back(ProfileOf(ShaderModel5, stage));
        return;
    }
    // Platform 1 gets here only with a major version of 0, and is then treated as shader model 5.
    const SProfileTable& table = device.Platform == 1   ? ShaderModel5
                                 : device.Platform == 2 ? Platform2
                                 : device.Platform == 3 ? Platform3
                                                        : OtherPlatforms;
    out.push_back(ProfileOf(table, stage));
}

// Searches for the binary that fits the program's stage, defines and device, and stores it as the
// compiled program. A missing profile list or unknown stage gives NoProfile; a miss, an empty
// binary or a failed check gives NoBinary.
int PlugFileGPU_LookupBinary(CPlugFileGPU* program, u32 mode, CPlugMessageContext* context)
{
    if (program->Stage >= PlugGpuStage_Unknown)
        return PlugGpuCompile_NoProfile;
    // One scope per file of the program; a program without a file names none.
    CSystemFid* combination0 = static_cast<CSystemFid*>(program->CombinationFids[0]);
    CSystemFid* combination1 = static_cast<CSystemFid*>(program->CombinationFids[1]);
    CPlugMessageScope programScope(program->Fid ? context : nullptr, program->Fid);
    CPlugMessageScope combination0Scope(combination0 ? context : nullptr, combination0);
    CPlugMessageScope combination1Scope(combination1 ? context : nullptr, combination1);

    std::vector<SGpuProfile> profiles;
    PlugFileGPU_GetProfiles(program->Stage, profiles);
    std::vector<SGpuContextDefine> defines;
    PlugFileGPU_BuildContextDefines(*program, defines);
    if (profiles.empty())
    {
        if (context)
            context->ReportError(true).Append("No profiles found !");
        return PlugGpuCompile_NoProfile;
    }

    SGpuBinaryResult result;
    result.Context = context;
    bool found = false;
    const SGpuProfile* used = nullptr;
    // Walks from the highest profile down and stops at the first that meets the required version.
    // A compute program needing 0x0500 on a device that offers only 4.0 finds none, so used stays
    // null.
    for (size_t i = profiles.size(); i-- > 0;)
    {
        const SGpuProfile& profile = profiles[i];
        if ((program->RequiredVersion >> 8) != 0 && profile.Version < program->RequiredVersion)
            continue;
        used = &profile;
        // These lists belong to one lookup, so what an earlier one left is dropped first.
        program->IncludeFiles.clear();
        program->IncludeNames.clear();
        // Works on a second reference to the cache. Only mode 0 lets FindBinary see the slot; in
        // other modes the same cache is simply put back.
        CMwNodRef slot(program->CompileCache.Get());
        SGpuBinaryRequest request;
        request.Program = program;
        request.Defines = defines.data();
        request.DefineCount = u32(defines.size());
        request.Profile = profile;
        request.CacheSlot = mode == 0 ? &slot : nullptr;
        found = CPlugGpuCompileCache::FindBinary(request, result) == 1;
        program->CompileCache.Set(slot.Get());
        // A miss ends the search: lower profiles are not tried.
        break;
    }
    if (!found || !used || result.Code.empty())
        return PlugGpuCompile_NoBinary;

    const u32 platform = used->Platform;
    SGpuCompiledProgram* compiled = program->GetOrCreateCompiled(platform, used->Version);
    // Overwrites every part of a compiled program that may be left from an earlier lookup.
    compiled->Profile = *used;
    compiled->Code = result.Code;
    compiled->Word1 = result.Word1;
    compiled->Word2 = result.Word2;
    compiled->Record = result.Record;
    // The context may already hold errors from earlier work, so only an increase during
    // CheckCompiled counts as a failure.
    const u32 errors = context ? context->ErrorCount : 0;
    program->CheckCompiled(platform, used->Version, context, 0);
    if (context && context->ErrorCount > errors)
        program->DeleteCompiled();
    else
        program->LookupCount++;
    // The hook runs even when the compiled program was just deleted, so whoever handles it must
    // allow for its absence.
    if (platform == GpuDevice_GetProfile().Platform)
        GpuDevice_GetHooks().ProgramCompiled.Call(program);
    return program->GetCompiled() ? PlugGpuCompile_Ok : PlugGpuCompile_NoBinary;
}

void PlugFileGPU_OnGpuSummary(const SPlugGpuQualityRecord& record, u32 level)
{
    PlugShaderQuality_OnGpuSummary(record, level);
    // The display record's shader model: the major number (4, 5) or the whole
    // word (0x0400, 0x0500). A record that says nothing (no display probe ran)
    // keeps the default 5.0.
    const u16 code = record.LevelCode;
    if (code != 0)
        GpuDevice_GetProfile().ShaderModel = code < 0x100 ? u16(code << 8) : code;
}

void PlugFileGPU_InstallIds()
{
    // Only installs the hook; the macro and constant identifiers get their names when NameIds is
    // called through it.
    Plug_InstallIdHook(IdsHook, &NameIds);
}

namespace
{

// Indexed by the stage number itself, so compute sits at 8, unlike in the profile tables. The
// empty labels keep the positions in between.
const char* const StageLabels[] = {"Vertex", "Pixel", "", "", "", "", "", "", "Compute"};
constexpr SMwEnumRecord StageEnum = {"CPlugFileGPU::EGpuStage::", 9, StageLabels};

} // namespace

// Members 2 and 3 have no field behind them: GetParam recognises these numbers and computes the
// value, so the numbers there and here must change together.
MW_BEGIN_MEMBERS(CPlugFileGPU)
    MW_MEMBER(0, String, "GeneratedFromFixedStage_FileName", FixedStageName, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(1, "GpuStage", Stage, MwMemberFlags_ReadWrite, StageEnum),
    MW_MEMBER_VIRTUAL(2, Natural, "GpuVersionMajor", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(3, Natural, "GpuVersionMajorReq", MwMemberFlags_ClassReadOnly),
    MW_MEMBER(4, Natural, "CodeSize", CodeSize, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(5, "GeneratedCombination_Fid0", CombinationFids[0], MwMemberFlags_ReadWrite, CSystemFid),
    MW_MEMBER_NODREF(6, "GeneratedCombination_Fid1", CombinationFids[1], MwMemberFlags_ReadWrite, CSystemFid),
MW_END_MEMBERS(CPlugFileGPU);
