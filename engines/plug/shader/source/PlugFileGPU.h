#pragma once
// CPlugFileGPU: one GPU program (vertex, pixel, domain, geometry or compute)
// that the engine uses through precompiled binaries. The program file is an
// HLSL source that is never parsed or compiled here; what the program keeps is
// - its stage;
// - its define table (name to text), the "context" by which a precompiled
//   binary is chosen from the program's compile cache (PlugGpuCompileCache.h);
// - the tweak tables that turn rendering settings into defines ("DTwk_"
//   names of the cache: maps a material may lack, quality levels, numbers);
// - once a binary was found, the compiled-program record with the code bytes
//   and the binary's reflection data.
//
// Compile never runs a compiler: it picks the device's profile for the stage,
// builds the context from the define table and asks the cache. No compiler or
// reflection exists, so the program's own compile record stays empty and
// FindParam / FindBindingIndex find nothing on it (the compiled-program record
// holds the copy taken from the cache).
//
// The class has no chunks: a program is kept as its source file.
//
// Main thread only.

#include "FastString.h"
#include "FastStringInt.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "PlugFile.h"

#include <vector>

class CPlugMessageContext;
class CSystemParametrization;

// Stages.
constexpr u32 PlugGpuStage_Vertex = 0;
constexpr u32 PlugGpuStage_Pixel = 1;
constexpr u32 PlugGpuStage_Domain = 2;
constexpr u32 PlugGpuStage_Geometry = 3;
constexpr u32 PlugGpuStage_Compute = 8;
constexpr u32 PlugGpuStage_Unknown = 9;

// Compile results.
constexpr int PlugGpuCompile_Ok = 0;
constexpr int PlugGpuCompile_NoBinary = -1;
constexpr int PlugGpuCompile_NoProfile = -2;

// The last shader-debug view; an index above it (the initial 0xFFFFFFFF too)
// means the prelude was never built.
constexpr u32 PlugGpuShaderDebug_ViewCount = 53;

// Reflection data of one binary.
struct SGpuBindingEntry
{
    u32 Packed = 0; // bits 0 and 1: flags; bits 4 and up: an index
    u32 ByteOffset = 0;
    u32 Extra = 0;
};
struct SGpuBindingGroup
{
    u8 Kind = 0;
    std::vector<SGpuBindingEntry> Entries;
};
struct SGpuIdValue
{
    u32 Id = 0;
    u32 Value = 0;
};
// One named constant of a binary: its name and its packed layout (the form
// of SPlugGpuParamBinding: type, rows, count, first register).
struct SGpuConstantLayout
{
    CMwId Name;
    u32 Packed = 0;
};
// One 16-byte constant register.
struct SGpuRegister
{
    f32 V[4] = {};
};
static_assert(sizeof(SGpuRegister) == 16);

struct SGpuCompileRecord
{
    std::vector<SGpuBindingGroup> BindingGroups;
    std::vector<SGpuConstantLayout> Constants; // the constant layout table
    std::vector<SGpuRegister> DefaultValues;   // the constants' registers at their defaults
    std::vector<SGpuIdValue> BindingTable;
    std::vector<SGpuIdValue> ParamTable;
    std::vector<u32> UsedConstants; // engine-constant numbers
    std::vector<u8> Block;

    void Reset() { *this = SGpuCompileRecord(); }
};

struct SGpuProfile
{
    const char* Name = nullptr;
    u32 Platform = 0;
    u16 Version = 0; // 0x0400 = 4.0, 0x0500 = 5.0
    u32 Stage = 0;
};

struct SGpuCompiledProgram
{
    SGpuProfile Profile;
    std::vector<u8> Code;
    u32 Word1 = 0; // from the matching context
    u32 Word2 = 0xFFFFFFFFu; // the cache's word
    SGpuCompileRecord Record;
};

struct SGpuDefine
{
    CMwId Name;
    CFastString Text;
};

// One entry of a lookup's context; the list ends with {unassigned, null}.
struct SGpuContextDefine
{
    CMwId Name;
    const CFastString* Text = nullptr;
};

// A binary lookup: the context, the profile, and the program's cache slot
// (null: the lookup may not attach a cache and finds nothing).
struct SGpuBinaryRequest
{
    class CPlugFileGPU* Program = nullptr;
    const SGpuContextDefine* Defines = nullptr;
    u32 DefineCount = 0; // the terminator included
    SGpuProfile Profile;
    CMwNodRef* CacheSlot = nullptr;
};

struct SGpuBinaryResult
{
    CPlugMessageContext* Context = nullptr;
    std::vector<u8> Code;
    u32 Word1 = 0;
    u32 Word2 = 0xFFFFFFFFu;
    SGpuCompileRecord Record;
};

struct SGpuSkipMap
{
    CMwId Map;
    u32 Active = 0;
};
struct SGpuQualityLess
{
    CMwId Define;
    u32 Level = 0;
};
struct SGpuNatural
{
    CMwId Name;
    u32 Value = 0;
};

class CPlugFileGPU : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileGPU, CPlugFile)
    MW_MEMBER_TABLE_ACCESS(CPlugFileGPU);

public:
    CPlugFileGPU();
    ~CPlugFileGPU() override;

    // CMwNod / CPlugFile.
    // The file layer's import, then the stage from the file name (while it is
    // unknown) and the defines the cache knows. Always succeeds.
    bool ImportFromFid(CSystemFid* fid) override;
    // Reads nothing: the source is never parsed.
    bool ImportFromBuffer(CClassicBuffer* buffer) override;
    bool MakeFallbackContent() override;
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // Virtual operations after those of CPlugFile, in slot order.
    // 0 success, -1 no binary, -2 no profile or an invalid stage.
    virtual int Compile(u32 mode, CPlugMessageContext* context, u32 arg);
    virtual bool IsParamRelevant(CMwId key);
    virtual void Reserved();
    virtual bool IsKnownMacro(CMwId id);
    virtual void ClearSkipMaps();
    // text follows the prefix ("DTwk"); the length consumed, or 0 for a name
    // that is no tweak.
    virtual u32 RegisterTweakDefine(const char* text, u32 length, const char* prefix, u32 prefixLength,
                                    SGpuNatural** outEntry);
    virtual void CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg);

    // The define table.
    void SetDefine(CMwId id, const char* text);
    const CFastString* FindDefine(CMwId id) const;
    const CFastString& GetOrAddDefine(CMwId id, const char* text);
    void RemoveDefine(CMwId id);
    // The text as a natural number; plain decimal and the "1 000" form of
    // SetDefineNatural are read. A missing or unreadable text becomes the
    // default in plain decimal.
    u32 GetDefineNatural(CMwId id, u32 defaultValue);
    // Decimal digits grouped by three with a blank ("1 000").
    void SetDefineNatural(CMwId id, u32 value);
    const std::vector<SGpuDefine>& GetDefines() const { return Defines; }

    // Reflection lookups in the program's own compile record.
    const SGpuIdValue* FindParam(CMwId id, s32* outRegister) const;
    s32 FindBindingIndex(CMwId id) const;
    bool UsesEngineConstant(u32 index, u32 groupKind) const;

    SGpuCompiledProgram* GetCompiled() const { return Compiled; }
    SGpuCompiledProgram* GetOrCreateCompiled(u32 platform, u16 version);
    void DeleteCompiled();

    void AddUser(CMwNod* pass);
    void RemoveUser(CMwNod* pass);

    // The quality level of the "DTwk_QualityLess_" defines: those of the
    // levels above it become "1", those at or below it are removed.
    void SetQualityLevel(u32 level);

    // For tests of the code that reads the reflection data (no compiler here
    // fills it): gives the program a compiled record holding record.
    void SetCompiledRecordForTest(const SGpuCompileRecord& record);

    u32 GetVersionMajor() const { return Version >> 8; }
    u32 GetRequiredVersionMajor() const { return RequiredVersion >> 8; }

    // Fields after those of CPlugFile, in order.
    u32 Stage = PlugGpuStage_Unknown;
    u32 DeviceHandle = 0;
    u16 Version = 0;
    u16 RequiredVersion = 0;
    u32 CodeSize = 0;
    u16 LookupCount = 0;
    u16 Flags = 0; // bit 0: the source uses the "//ContextDefineBegin" syntax (never set here)
    u32 Reserved3[3] = {};
    std::vector<CSystemFid*> IncludeFiles; // the cache's includes of the last lookup
    std::vector<CFastString> IncludeNames;
    CFastString InvalidCbufferNames;
    SGpuCompileRecord CompileRecord;
    std::vector<CMwId> UsedMacros;
    std::vector<SGpuSkipMap> SkipMaps;
    std::vector<SGpuQualityLess> QualityLess; // sorted by level
    u32 QualityLevel = 5;
    std::vector<SGpuNatural> Naturals;
    CMwNodRef CompileCache;
    CFastStringInt CombinationName;
    CMwNod* CombinationFids[2] = {}; // counted CSystemFid references
    CFastString FixedStageName;
    std::vector<SGpuDefine> Defines;
    std::vector<CMwNod*> Users; // not counted
    SGpuCompiledProgram* Compiled = nullptr;

protected:
    // "DTwk_SkipMap_" + name becomes "1".
    void SetSkipMapDefine(SGpuSkipMap& entry);
    void SetNaturalDefine(SGpuNatural& entry, u32 value);
    // The kind-2 entry of key (value 0) looked up in current and recorded:
    // its value, 0 when absent. classIds null: every class.
    static u32 LookupNamed(const CSystemParametrization* current, CSystemParametrization* recorder, CMwId key,
                           const u32* classIds);
    // When key is relevant: a non-zero kind-2 value becomes the define's
    // signed decimal text.
    void DefineFromParam(const CSystemParametrization* current, CSystemParametrization* recorder, CMwId key,
                         CMwId define, bool noClassList);
    bool UsesMacro(CMwId id) const;

private:
    void CollectDefines();
    SGpuDefine* FindDefineEntry(CMwId id);
};

// The class lists of the program tweaks: shaders, passes and the two HLSL
// program classes, and the program classes alone (each ended by
// MwClassId_None).
extern const u32 PlugGpu_ShaderClassList[];
extern const u32 PlugGpu_ProgramClassList[];

// The stage told by a file name: the base name (no folder, up to its first
// '.') of at least 4 characters whose third-last is '_' ends with "_cs",
// "_vs", "_ps", "_gs" or "_ds" (any case); otherwise unknown.
u32 PlugFileGPU_StageFromFileName(const CFastStringIntView& name);

// The GPU program classes by file suffix: the vertex and pixel program files
// and ".hlsl" sources, which take the class of the stage their name tells.
void PlugFileGPU_RegisterExtensions();

// The predefined macros; only "DHvkVersion" gets a value ("2").
bool PlugFileGPU_IsPredefinedMacro(CMwId id);
CMwId PlugFileGPU_GetVersionMacro();

// Process-wide state of the GPU programs.
struct SPlugGpuProgramState
{
    bool ProgramsDisabled = false; // Compile answers 0 at once
    // The quality level (0 to 4) the programs' "DTwk_QualityLess_" defines
    // follow; the materials' settings set it.
    u8 GlobalQualityLevel = 3;
    u32 ShaderDebugIndex = 0xFFFFFFFFu;
    bool DebugSwitchInProgress = false;
    CFastString DebugPrelude;
    CFastString DefaultPrelude;
    u32 BindingState[392] = {};
    u32 BindingSlots[54] = {};
};
SPlugGpuProgramState& PlugFileGPU_GetState();

// The device program-binding tables back to their start (392 words 0, 14 of
// them 1; 54 words 0xFFFFFFFF). The Plug engine's constructor.
void PlugFileGPU_ResetStateTables();
// Sets the shader-debug view (0 none, 1 to 52 a view) and rebuilds the prelude
// and the status text.
void PlugFileGPU_SetShaderDebug(u32 index);
// The Plug engine's start: the prelude exists from the start.
void PlugFileGPU_EnsureShaderDebug();
// The view name of index (1 to 52), "None" for 0, null beyond.
const char* PlugFileGPU_GetDebugViewName(u32 index);

// The context of a lookup: the define table in order, {"DHvkVersion", "2"},
// the terminator.
void PlugFileGPU_BuildContextDefines(const CPlugFileGPU& program, std::vector<SGpuContextDefine>& out);
// The profiles a program of the stage is tried with on this device, lowest
// first.
void PlugFileGPU_GetProfiles(u32 stage, std::vector<SGpuProfile>& out);
int PlugFileGPU_LookupBinary(CPlugFileGPU* program, u32 mode, CPlugMessageContext* context);

// The Plug engine's GPU summary hook: the shader quality's, then the device's
// shader model word from the display record (kept at 5.0 when the record says
// nothing).
struct SPlugGpuQualityRecord;
void PlugFileGPU_OnGpuSummary(const SPlugGpuQualityRecord& record, u32 level);

// The identifier hook of the GPU programs (predefined macros, shader constant
// names).
void PlugFileGPU_InstallIds();
