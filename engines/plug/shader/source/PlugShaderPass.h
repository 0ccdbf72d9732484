#pragma once
// CPlugShaderPass: one draw pass of a shader. It holds up to four GPU programs
// (slot 0 vertex, 1 pixel, 2 domain, 3 geometry: the programs' stage numbers),
// the pass's blend and cull state, and per program the list of its named
// constants with the values this pass gives them. When a program changes, the
// pass rebuilds its constants from the program's layout and keeps its own
// values of constants whose layout did not change.
//
// A pass registers itself as a user of each of its programs, so that a
// recompiled program reaches ResyncSlot.
//
// References: programs and loaded programs are counted; the owner shader is
// not; program files are plain fid pointers.
//
// Main thread only.

#include "MwId.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugFileGPU.h"
#include "SystemParametrization.h"

#include <vector>

class CPlugMessageContext;
class CPlugShader;

constexpr u32 PlugShaderPass_SlotCount = 4;

// State bits.
constexpr u32 PlugPassState_Default = 1;
constexpr u32 PlugPassState_Invalid = 1u << 18;
constexpr u32 PlugPassState_WriteZ = 1u << 19;

// One named constant of a program, packed as the files' widths allow.
struct SPlugGpuParamBinding
{
    CMwId Name;
    u32 Packed = 0; // bits 0-2 Type, 3-5 Rows, 6-8 memory only, 9-18 Count, 19-31 Register

    u32 Type() const { return Packed & 7u; }
    u32 Rows() const { return (Packed >> 3) & 7u; }
    u32 Count() const { return (Packed >> 9) & 0x3FFu; }
    u32 Register() const { return Packed >> 19; }
    // The registers the constant covers.
    u32 RegisterCount() const { return Count() * Rows(); }
    void Set(u32 type, u32 rows, u32 count, u32 reg)
    {
        Packed = (Packed & 0x1C0u) | (type & 7u) | (rows & 7u) << 3 | (count & 0x3FFu) << 9 | (reg & 0x1FFFu) << 19;
    }
    // Same name, Type, Rows and Count (the register may differ).
    bool SameLayout(const SPlugGpuParamBinding& other) const
    {
        return Name == other.Name && ((Packed ^ other.Packed) & 0x7FE07u) == 0;
    }
};
static_assert(sizeof(u32) == 4);

// Largest fields of a stored binding.
constexpr u32 PlugBinding_MaxType = 7;
constexpr u32 PlugBinding_MaxRows = 7;
constexpr u32 PlugBinding_MaxCount = 0x3FF;
constexpr u32 PlugBinding_MaxRegister = 0x1FFF;

// A value a parametrization set supplied for a named constant, applied when
// the programs are reloaded.
struct SPlugPendingValue
{
    CMwId Name;
    std::vector<SGpuRegister> Values;
};

class CPlugShaderPass : public CPlug
{
    MW_DECLARE_CLASS(CPlugShaderPass, CPlug)
    MW_MEMBER_TABLE_ACCESS(CPlugShaderPass);

public:
    CPlugShaderPass();
    ~CPlugShaderPass() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    // The state bits and validity by member; the program members take a
    // program of their slot only.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    // Values the set gives the constants of the loaded programs become
    // pending values, applied when the programs are reloaded.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;

    // Loads a program file with the vertex skip maps and extraNames as set
    // flags (each also added to set); null when it is no GPU program.
    CMwNodRef LoadProgramWithParams(CSystemFid* file, const std::vector<CMwId>* extraNames,
                                    CSystemParametrization& set);
    // Each slot's program again from its file, its values synchronised and
    // the pending values applied.
    void ReloadPrograms(const std::vector<CMwId>* extraNames, CPlugMessageContext* log);

    void SetOwner(CPlugShader* shader, u32 passIndex);
    // 0, or 1 when the program was the current one. A program that fails to
    // compile marks the pass invalid (and says so in log).
    u32 SetProgram(u32 slot, CPlugFileGPU* program, CPlugMessageContext* log);
    u32 SetVertexProgram(CPlugFileGPU* program, CPlugMessageContext* log) { return SetProgram(0, program, log); }
    u32 SetPixelProgram(CPlugFileGPU* program, CPlugMessageContext* log) { return SetProgram(1, program, log); }
    CPlugFileGPU* GetProgram(u32 slot) const;

    void SetBlend(u32 src, u32 dst);
    void SetCullMode(u32 mode);
    void SetWriteZ(bool on);
    bool IsBlendPreset(u32 index) const;
    u32 GetBlendSrc() const { return State & 0xF; }
    u32 GetBlendDst() const { return (State >> 4) & 0xF; }
    u32 GetCullMode() const { return (State >> 8) & 3; }
    u32 GetPassIndex() const { return (State >> 10) & 0xFF; }
    bool IsValid() const { return (State & PlugPassState_Invalid) == 0; }
    bool GetWriteZ() const { return (State & PlugPassState_WriteZ) != 0; }

    void CopyBindingsFromProgram(u32 slot);
    // Rebuilds the slot's values for a program whose constants may have moved.
    void SyncSlotFromProgram(u32 slot);
    // One sampler per entry of the compiled vertex program's binding table,
    // each answering to its binding's identifier.
    void SyncVertexTextures();
    // A program of this pass changed.
    void ResyncSlot(CPlugFileGPU* program);
    // Copies the pending values that name constants of the slot's program.
    void ApplyPendingValues(u32 slot);

    // The first register of the constant called name in slot, or null.
    SGpuRegister* FindValue(u32 slot, CMwId name, u32* outRegisterCount);

    // Fields after those of CPlug, in order.
    std::vector<SPlugGpuParamBinding> Bindings[PlugShaderPass_SlotCount];
    std::vector<SGpuRegister> Values[PlugShaderPass_SlotCount];
    std::vector<u32> ParamWords[PlugShaderPass_SlotCount];
    std::vector<SGpuRegister> ParamRecords[PlugShaderPass_SlotCount];
    CFastBuffer<CMwNod*> VertexTextures; // counted samplers
    CPlugShader* Owner = nullptr;
    u32 State = PlugPassState_Default;
    CMwNodRef Programs[PlugShaderPass_SlotCount];
    CSystemFid* ProgramFiles[PlugShaderPass_SlotCount] = {};
    std::vector<CMwId> VertexSkipMaps;
    std::vector<SPlugPendingValue> PendingParams;
    CSystemParametrization SlotParams[PlugShaderPass_SlotCount];
    CMwNodRef LoadedPrograms[PlugShaderPass_SlotCount];
    // The sprite mark of a pass that draws point sprites (the first pass of a
    // sprite shader) and the level it was made for; in memory only.
    bool SpriteMark = false;
    u8 SpriteLevel = 0;

private:
    void ArchiveSlot(CClassicArchive* archive, u32 slot);
    // Reads a program by nod reference into the slot, typed by the slot.
    void ReadProgramRef(CClassicArchive* archive, u32 slot);
    // The bindings list, then the values list.
    void ArchiveConstants(CClassicArchive* archive, u32 slot);
    void ArchiveBindings(CClassicArchive* archive, u32 slot); // writing only
    // Reading: the values, checked against the slot's bindings.
    void ArchiveValues(CClassicArchive* archive, u32 slot);
    // Reads a values list and takes it when it covers bindings; otherwise
    // the load fails and the slot keeps its values.
    bool ReadValuesFor(CClassicArchive* archive, u32 slot, const std::vector<SPlugGpuParamBinding>& bindings);
    void ReadBlend(CClassicArchive* archive, bool withCull);
    void ReadOldSlots(CClassicArchive* archive, bool withPixelValues);
    void ArchiveIdList(CClassicArchive* archive, std::vector<CMwId>& ids);
    void TellOwner();
};

// The class a program in slot must have (vertex, pixel, or any GPU program).
bool PlugShaderPass_IsProgramForSlot(const CMwNod* nod, u32 slot);
