#pragma once
// CPlugShader: the abstract base of every shader. A shader owns up to two
// draw passes (CPlugShaderPass), each holding GPU programs; four packed option
// words say how it renders; the subclass supplies its bitmap layers; an
// optional CFuncShader animates it; and up to thirteen variant shaders
// derived from it are kept by index.
//
// Every change goes through SetDirty, which tells the process-wide
// shader-changed hook (when one is registered) so that a renderer rebuilds
// the shader.
//
// References: the variants, AuxNod, LinkedNod, HeldNod and the function are
// counted; the passes are owned outright (deleted, not released); the
// variant files and LinkedFile are plain fid pointers.
//
// Main thread only.

#include "FastString.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "Plug.h"

class CPlugMessageContext;
class CPlugShaderPass;
class CPlugFileGPU;
class CSystemParamSwitch;
class CSystemParametrization;

constexpr u32 PlugClassId_ShaderPass = 0x09067000u;
constexpr u32 PlugClassId_FuncShader = 0x05011000u;

constexpr u32 PlugShader_VariantCount = 13;
constexpr u32 PlugShader_MaxPasses = 2;
// VariantIndex of a shader that is no variant.
constexpr u32 PlugShader_NoVariant = 13;

// Initial option words.
constexpr u32 PlugShader_InitialOption0 = 0x30039800u;
constexpr u32 PlugShader_InitialOption1 = 0x0000FFF0u;
constexpr u32 PlugShader_InitialOption2 = 0x1FFE001Eu;
constexpr u32 PlugShader_InitialOption3 = 0x00000040u;

// OptionWord0 bits.
constexpr u32 PlugShaderOpt0_Bit8 = 1u << 8;
constexpr u32 PlugShaderOpt0_Dirty = 1u << 16;
constexpr u32 PlugShaderOpt0_Rebuild = 1u << 17;
constexpr u32 PlugShaderOpt0_Group = 1u << 18;

// Kind of a sprite shader whose sprites share one grid of lightmap samples.
constexpr u32 PlugShaderKind_SharedSprite = 3;

// The found place of a GPU parameter's value.
struct SPlugGpuParamRange
{
    f32* Values = nullptr; // the first register's four components
    u32 RegisterCount = 0;
};

// The shader-changed hook: told when a shader becomes dirty.
typedef void (*PlugShaderChangedHook)(void* context, class CPlugShader* shader);
void PlugShader_SetChangedHook(PlugShaderChangedHook hook, void* context);

// The shader's well-known identifiers (parametrization keys and layer names),
// named at the identifier table's start in this order.
enum EPlugShaderId : u32
{
    PlugShaderId_Shadow,
    PlugShaderId_PreLightV,
    PlugShaderId_VSelfIllum,
    PlugShaderId_VSplitIndex,
    PlugShaderId_VInstancingSM3,
    PlugShaderId_WaterFog,
    PlugShaderId_Projector,
    PlugShaderId_DblSideBlackBack,
    PlugShaderId_Opacity,
    PlugShaderId_LightOcc,
    PlugShaderId_BoneCount,
    PlugShaderId_FillValue,
    PlugShaderId_LightFromMap,
    PlugShaderId_PlaneDToAlpha,
    PlugShaderId_CubeReflect,
    PlugShaderId_VisibleMaxDist,
    PlugShaderId_VisibleMinScreenHeight,
    PlugShaderId_LightThroughRatioBounce,
    PlugShaderId_PreLightGen,
    PlugShaderId_PreLightGenTx,
    PlugShaderId_PreLightGenTy,
    PlugShaderId_PreLightGenTz,
    PlugShaderId_PreLightGenSH0,
    PlugShaderId_PreLightGenSprite,
    PlugShaderId_OpacityIsDiffuseAlpha,
    PlugShaderId_Layer,
    PlugShaderId_Normal,
    PlugShaderId_ImageSpaceReflectCube,
    PlugShaderId_Count
};
// Unassigned outside the identifier table's life.
CMwId PlugShader_GetId(EPlugShaderId which);
void PlugShader_InstallIds();

// The process-wide switch that silences the compile messages of passes and
// programs (off by default).
bool PlugShader_CompileMessagesSilenced();
void PlugShader_SetCompileMessagesSilenced(bool silenced);

// The shader message context: receives the validation messages of shaders
// and passes while they prepare after a load, when one is set. Nothing in
// this program sets it; the checks run all the same.
CPlugMessageContext* PlugShader_GetMessageContext();
void PlugShader_SetMessageContext(CPlugMessageContext* context);

// The built-in generation table of the variants: whether variant index can
// be derived without a file (1, 2, 5 and 10 can).
bool PlugShader_IsVariantDerivable(u32 index);
// The global generator files, one per variant index (null unless the built-in
// resources set one).
CSystemFid* PlugShader_GetGeneratorFile(u32 index);
void PlugShader_SetGeneratorFile(u32 index, CSystemFid* fid);

class CPlugShader : public CPlug
{
    MW_DECLARE_CLASS(CPlugShader, CPlug)
public:
    CPlugShader();
    ~CPlugShader() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Prepares the loaded shader: state flags, its passes' programs, the
    // input check, the linked nod and the load state.
    void OnArchiveLoaded() override;
    // Takes the material's render state, the named values and the UV
    // animations of the set; lists the program files and its own file.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* used,
                              CFastBuffer<SFileDependency>* dependencies) override;
    // Wrapped in a new material made from this shader and saved as it.
    void SaveInContainer(const CFastStringInt& fileName) override;

    // Virtual operations after those of CPlug, in slot order.
    virtual bool IsLayered() const;
    virtual u32 GetLayerCount() const = 0;
    virtual u32 GetInputLayerCount() const = 0;
    virtual void GetLayerNameId(u32 index, CMwId* out) const;
    virtual void GetLayerNameText(u32 index, CFastString* out) const = 0;
    virtual CMwNod* GetLayer(u32 index) const = 0;
    virtual void SetLayer(u32 index, CMwNod* layer) = 0;
    virtual void RemoveAllLayers() = 0;
    virtual u32 GetLayerSlotCount() const = 0;
    virtual CMwNod* GetLayerAt(u32 index) const = 0;
    virtual s32 FindLayer(const CMwNod* layer) const = 0;
    virtual CMwNod* GetLayerAt2(u32 index) const = 0;
    virtual u32 QueryTwoPassBlend(u32 reserved, u32* out1, u32* out2);
    // Rebuilds the vertex input mask (OptionWord3) and TexCoordCount from the
    // vertex programs of the passes, and moves layers off texcoord sets the
    // vertex program does not give.
    virtual void CheckProgramInputs(CPlugMessageContext* report);
    virtual void OnBlendChanged();
    virtual void GetBlendFactors(u32* src, u32* dst) const;
    virtual bool CanSetVertexProgram(u32 passIndex, CPlugFileGPU* program);
    virtual bool CanSetPixelProgram(u32 passIndex, CPlugFileGPU* program);

    // Setters; unless told otherwise each ends with SetDirty(true, true).
    // Bit 17 becomes rebuild; bit 16 becomes dirty, and a shader that turns
    // dirty tells the changed hook.
    void SetDirty(bool dirty, bool rebuild);
    void SetOptionField2To6(u8 value);
    void SetOptionBit10(bool on); // nothing when unchanged
    void SetOptionBit12(bool on); // no SetDirty
    void SetOptionBits13To14(bool bit13, bool bit14);
    void SetOptionBit17(bool on); // OptionWord1; nothing when unchanged
    void SetOptionBits4To15(u32 value); // OptionWord1; no SetDirty
    // Bit 18 = flag, 26-27 = a, 19-25 = value clamped to -63..63, 28 = c,
    // 29 = d unless bit 8 is set; a set flag also sets OptionWord2 bit 29.
    void SetOptionGroup18To29(bool flag, u32 a, s8 value, bool c, bool d);
    void SetOptionFields17To28(u8 a, u8 b, u8 c); // OptionWord2; nothing when unchanged
    void SetRenderFlags(u16 flags); // no SetDirty

    u32 GetTexCoordCount() const { return OptionWord1 & 0xF; }
    // The three-bit kind in OptionWord1 bits 24-26 (PlugShaderKind_*).
    u32 GetKind() const { return (OptionWord1 >> 24) & 7u; }
    // Capped at 15, the most the four bits hold.
    void SetTexCoordCount(u32 count);

    // The texcoord side of the layers, which are bitmap addresses for the
    // layered shaders: the layer's texcoord index (-1 for generated
    // coordinates) and the class of its coordinate kind. A shader without
    // such layers answers -1 and class 0 and ignores the setter.
    virtual s32 GetLayerTexCoord(u32 index) const;
    virtual void SetLayerTexCoord(u32 index, s32 texCoord);
    virtual u32 GetLayerCoordClass(u32 index) const;
    // The signed value of OptionWord0 bits 19-25.
    s32 GetOptionValue19To25() const;

    // Layer lookups through the layer operations: -1 or null when not found.
    s32 FindLayerIndexByText(const CFastString& name) const;
    s32 FindLayerIndexByName(const CMwId& name) const;
    CMwNod* GetLayerByText(const CFastString& name) const;
    CMwNod* GetLayerByName(const CMwId& name) const;
    CMwNod* GetPreLightGenLayer() const;
    CMwNod* GetPreLightGenTxLayer() const;

    // Passes. With a program, passIndex is an existing pass or the count (a
    // new pass); a pass left without programs is deleted. A request beyond
    // the count or for a third pass is refused with a line in the report.
    void SetPassPixelProgram(u32 passIndex, CPlugFileGPU* program, CPlugMessageContext* report);
    void SetPassVertexProgram(u32 passIndex, CPlugFileGPU* program, CPlugMessageContext* report);
    void RemoveAllPasses();
    u32 GetPassCount() const { return PassCount; }
    CPlugShaderPass* GetPass(u32 index) const { return index < PassCount ? Passes[index] : nullptr; }
    // Whether the first pass carries the sprite mark, and that pass's sprite
    // level (0 without a first pass).
    bool HasSpriteMark() const;
    u32 GetSpriteLevel() const;
    // The sprite query: whether the shader itself draws the camera-facing
    // quads of a sprite visual drawn in another render mode than point
    // sprites. No shader class here does: the base answers false.
    virtual bool QuerySprite() const;

    // The animation function (a CFuncShader), or null.
    CMwNod* GetFunction() const;
    void SetFunction(CMwNod* function);

    // The value of a GPU parameter in the first pass and program slot whose
    // program knows it; null when none does.
    f32* FindGpuParamValue(CMwId id, const struct SGpuIdValue** outEntry, CPlugShaderPass** outPass,
                           u32* outProgramIndex, u32* outEntryIndex) const;
    bool FindGpuParamRange(CMwId id, SPlugGpuParamRange* out) const;

    // The variant of index 1-12 (0 only when stored): the stored one; the
    // shader itself when the slot's file is its own file; otherwise loaded
    // from the slot's file (tried again on each request) or derived from the
    // shader's own file (tried once). Null for the pre-lit variants 6 and 11
    // of a shader without pre-lighting.
    CPlugShader* GetVariant(u32 index);
    // False when a pass holds a program that failed to compile.
    bool IsCompiled() const;
    // Whether the first pass's programs declare key.
    bool CanParametrize(const CMwId& key) const;
    // The option fields a variant 12 takes at a high quality.
    void ApplyVariant12Rule();

    // Fields after those of CPlug, in order.
    u32 HostWord = 0;
    s32 HostWord2 = -1;
    u32 PendingVariantMask = 0xFFFFFFFFu;
    CMwNodRef Variants[PlugShader_VariantCount];
    CSystemFid* VariantFiles[PlugShader_VariantCount] = {};
    f32 VisibleMaxDist = -1.0f;
    f32 VisibleMinScreenHeight = -1.0f;
    f32 LightThroughRatioBounce = 0.0f;
    CMwNodRef HeldNod;
    CMwNodRef AuxNod;
    CMwNodRef LinkedNod;
    CSystemFid* LinkedFile = nullptr;
    u32 AuxWord = 0;
    u32 OptionWord0 = PlugShader_InitialOption0;
    u32 OptionWord1 = PlugShader_InitialOption1;
    u32 OptionWord2 = PlugShader_InitialOption2;
    u32 OptionWord3 = PlugShader_InitialOption3;
    u32 VertexInputFlags = 0;
    u16 StateFlags = 0x0001;
    u32 LayerSummary = 0;
    u32 InputCheckWord = 0;
    u32 LoadState = 0;
    CPlugShaderPass* Passes[PlugShader_MaxPasses] = {};
    u32 PassCount = 0;
    u8 ShadowLayerBytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    CMwNodRef Function; // the function holder's counted CFuncShader
    void* FunctionState = nullptr; // per-instance state: nothing here creates one
    CMwNod* DestroyContext = nullptr;
    void (*DestroyCallback)(CMwNod* context, CPlugShader* shader) = nullptr;
    u32 VariantIndex = PlugShader_NoVariant;

private:
    void ApplyRenderStateEntry(const class CPlugParamRenderState& state);
    void CheckLayerTexCoords(const class CPlugFileGPUV* vertex0, u32 n, bool implicit, CPlugMessageContext* report);
    bool IsTexCoordMismatchExcused(const class CPlugFileGPUV* vertex) const;
    void SetPassProgram(u32 passIndex, CPlugFileGPU* program, u32 slot, CPlugMessageContext* report);
    void ArchivePasses(CClassicArchive* archive);
    void ArchiveVariantTable(CClassicArchive* archive);
    void ReadOldVariantList(CClassicArchive* archive, bool byFileForm);
    void ReadOldChunk(CClassicArchive* archive, u32 chunkId);
    bool PassesNeedSaving() const;
    void ApplyUvAnimations(const CSystemParametrization* current, CSystemParametrization* used);
    void AddLayerFunction(CMwNod* function);
    void LoadLinkedNod();
    CPlugShader* LoadVariantFromFile(u32 index);
    CPlugShader* DeriveVariant(u32 index);
    // The shader file's own set with the single pass's defines as flags.
    CSystemParametrization MakeVariantSet() const;
};

// Loads a shader (0x09002000) through the typed loader family.
bool ArchiveNod_LoadShaderFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags);
// Saves nod under fileName through a local object-file writer.
bool ArchiveNod_SaveToFileName(const CFastStringInt& fileName, CMwNod* nod, class CSystemFids* folder, u32 saveMode,
                               u32 loadMode, u32 onlyIfChanged);
