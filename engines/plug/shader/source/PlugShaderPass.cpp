/*
 * Holds the GPU programs of one shader pass, by reference or by file, with the constants, register
 * values and vertex samplers that belong to them. ArchiveChunk reads old and current layouts;
 * OnArchiveLoaded then loads the programs named by file, ApplyParametrization collects changed
 * constants from them, and ReloadPrograms puts freshly loaded programs into the slots and applies
 * those changes last. SetProgram and SyncSlotFromProgram keep Bindings and Values in step with the
 * compiled program of a slot. Changes that matter to the shader reach it through TellOwner.
 */
#include "PlugShaderPass.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "FastString.h"
#include "MwMemberTable.h"
#include "PlugFileGPUP.h"
#include "PlugFileGPUV.h"
#include "ParametrizationItemFlag.h"
#include "PlugBitmapSampler.h"
#include "PlugMessageContext.h"
#include "PlugOptionalInput.h"
#include "PlugParamVector.h"
#include "PlugShader.h"
#include "SystemFid.h"
#include "SystemParametrizationStack.h"

#include <algorithm>
#include <cstring>

namespace
{

// Load flags of programs named by file: externals loaded as needed.
constexpr u32 ProgramLoadFlags = 7;

// A stored binding: an identifier and four u32 fields.
constexpr u32 StoredBindingBytes = 20;

// Old tweak names with this prefix carry a map name after it: "DTwkVSkipMap_Foo" yields "Foo".
const char* const VertexSkipPrefix = "DTwkVSkipMap_";

// Fails the load under way with a line saying why.
void FailLoad(const char* why)
{
    ClassicLog_LogLinef("[Plug] Shader pass: %s.", why);
    ClassicArchive_OnReadFailure();
}

// Null for a null nod, a nod without a file, or a file that is not on disk; ArchiveSlot then
// stores the nod itself instead of a file reference.
CSystemFid* OwnFileOf(const CMwNod* nod)
{
    CSystemFid* fid = nod ? nod->Fid : nullptr;
    return fid && fid->IsDiskFile() ? fid : nullptr;
}

// The order counts too: the same constants listed in another order are a different layout.
bool SameBindings(const std::vector<SPlugGpuParamBinding>& bindings, const std::vector<SGpuConstantLayout>& layout)
{
    if (bindings.size() != layout.size())
        return false;
    for (size_t i = 0; i < layout.size(); i++)
    {
        // Everything the file keeps: name, type, rows, count and register.
        const u32 kept = 0xFFFFFE3Fu;
        // The mask leaves out bits 6 to 8 of the packed word, so a difference there does not count
        // as a new layout.
        if (bindings[i].Name != layout[i].Name || ((bindings[i].Packed ^ layout[i].Packed) & kept) != 0)
            return false;
    }
    return true;
}

// Copies count registers from source at from to target at to, as far as
// both lists reach.
void CopyRegisters(std::vector<SGpuRegister>& target, u32 to, const std::vector<SGpuRegister>& source, u32 from,
                   u32 count)
{
    // Without this test the unsigned subtractions below would wrap to huge counts. Otherwise the
    // copy is clipped: four registers sent to index 3 of a target of four copy just one.
    if (to >= target.size() || from >= source.size())
        return;
    count = std::min<u32>(count, u32(target.size()) - to);
    count = std::min<u32>(count, u32(source.size()) - from);
    std::copy_n(source.begin() + from, count, target.begin() + to);
}

// The sum is taken in 64 bits, so a large register number cannot wrap round and pass. Register 6
// with a count of 2 needs at least 8 values.
bool Covers(const std::vector<SGpuRegister>& values, u32 reg, u32 count)
{
    return u64(reg) + count <= values.size();
}

} // namespace

// Callers cast to CPlugFileGPU after this test. Slots 0 and 1 are told by class alone, without a
// look at Stage.
bool PlugShaderPass_IsProgramForSlot(const CMwNod* nod, u32 slot)
{
    if (!nod)
        return false;
    switch (slot)
    {
        case 0:
            return nod->IsA(CPlugFileGPUV::ClassInfo.ClassId);
        case 1:
            return nod->IsA(CPlugFileGPUP::ClassInfo.ClassId);
        default:
            // Domain and geometry programs share the class: their stage tells.
            return nod->IsA(CPlugFileGPU::ClassInfo.ClassId) && static_cast<const CPlugFileGPU*>(nod)->Stage == slot;
    }
}

CPlugShaderPass::CPlugShaderPass()
{
}

CPlugShaderPass::~CPlugShaderPass()
{
    // Unregisters from the programs before they may go.
    for (u32 slot = 0; slot < PlugShaderPass_SlotCount; slot++)
        SetProgram(slot, nullptr, nullptr);
    MwNodBuffer_ReleaseAll(VertexTextures);
    VertexTextures.Free();
}

MW_DEFINE_CLASS(CPlugShaderPass, PlugClassId_ShaderPass, MwClass_Creatable);

// A save writes chunks 006, 007, 00A and 00B; the others exist to load older files.
MW_DEFINE_CHUNKS(CPlugShaderPass,
    {0x09067000, MwChunk_ReadOnly},
    {0x09067001, MwChunk_ReadOnly},
    {0x09067002, MwChunk_ReadOnly},
    {0x09067003, MwChunk_ReadOnly},
    {0x09067004, MwChunk_ReadOnly},
    {0x09067005, MwChunk_ReadOnly},
    {0x09067006, MwChunk_ReadWrite},
    {0x09067007, MwChunk_ReadWrite},
    {0x09067008, MwChunk_ReadOnly},
    {0x09067009, MwChunk_ReadOnly},
    {0x0906700A, MwChunk_ReadWrite},
    {0x0906700B, MwChunk_ReadWrite});

void CPlugShaderPass::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09067000:
            ReadProgramRef(archive, 0);
            ReadProgramRef(archive, 1);
            // The values follow in the file only for a vertex program, and are checked against the
            // bindings that ReadProgramRef has just set.
            if (GetProgram(0))
                ArchiveValues(archive, 0);
            break;
        case 0x09067001:
        case 0x09067002:
        case 0x09067003:
        case 0x09067004:
            // These four layouts differ in what surrounds the slots: 001 has no blend, 002 has
            // blend without cull mode, 003 adds the cull mode, and 004 adds pixel values as well.
            if (chunkId != 0x09067001)
                ReadBlend(archive, chunkId != 0x09067002);
            ReadOldSlots(archive, chunkId == 0x09067004);
            break;
        case 0x09067005:
            // Chunk 005 is the blend word group followed by exactly the layout of 008.
            ReadBlend(archive, true);
            [[fallthrough]];
        case 0x09067008:
            for (u32 slot = 0; slot < 2; slot++)
            {
                ReadProgramRef(archive, slot);
                if (GetProgram(slot))
                    ArchiveConstants(archive, slot);
            }
            break;
        case 0x09067006:
            if (archive->IsWriting)
            {
                archive->WriteNat32(VertexTextures.Count);
                for (CMwNod*& nod : VertexTextures)
                    archive->DoNodRef(nod);
                break;
            }
            {
                // Loading replaces the list, so the samplers already held are released first; a
                // count that cannot be read leaves it empty.
                MwNodBuffer_ReleaseAll(VertexTextures);
                VertexTextures.Free();
                u32 count = 0;
                if (!PlugArchive_ReadCount(archive, &count, 4))
                    break;
                for (u32 i = 0; i < count; i++)
                {
                    CMwNodRef sampler;
                    archive->DoNodRef(sampler.Nod);
                    MwNodBuffer_AddNod(VertexTextures, sampler.Get());
                }
            }
            break;
        case 0x09067007:
            archive->DoNat32(&State);
            // The invalid bit is not taken from a file: it is the result of a failed compilation,
            // which SetProgram and OnArchiveLoaded find out for themselves.
            State &= ~PlugPassState_Invalid;
            break;
        case 0x09067009:
        {
            // Old tweak names: the vertex skip maps survive, the rest is dropped.
            std::vector<CMwId> tweaks;
            ArchiveIdList(archive, tweaks);
            const u32 prefixLength = u32(std::strlen(VertexSkipPrefix));
            for (const CMwId& tweak : tweaks)
            {
                const char* name = tweak.GetName();
                if (!name || std::strncmp(name, VertexSkipPrefix, prefixLength) != 0)
                    continue;
                CMwId map;
                map.SetFromName(name + prefixLength);
                // Appends to the maps already present, while chunk 00A replaces the whole list
                // through ArchiveIdList.
                VertexSkipMaps.push_back(map);
            }
            ArchiveSlot(archive, 0);
            ArchiveSlot(archive, 1);
            break;
        }
        case 0x0906700A:
            ArchiveIdList(archive, VertexSkipMaps);
            ArchiveSlot(archive, 0);
            ArchiveSlot(archive, 1);
            break;
        case 0x0906700B:
        {
            u32 version = 0;
            // Without a readable version, slots 2 and 3 are left as they are.
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            ArchiveSlot(archive, 2);
            ArchiveSlot(archive, 3);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Source goes to bits 0-3, destination to bits 4-7 and cull mode to bits 8-9 of State: source 4
// with destination 5 gives 0x54. The rest of State is kept, and the owner is not told.
void CPlugShaderPass::ReadBlend(CClassicArchive* archive, bool withCull)
{
    u32 src = 0, dst = 0;
    archive->DoNat32(&src);
    archive->DoNat32(&dst);
    State = (State & ~0xFFu) | (src & 0xF) | (dst & 0xF) << 4;
    if (!withCull)
        return;
    u32 cull = 0;
    archive->DoNat32(&cull);
    State = (State & ~0x300u) | (cull & 3) << 8;
}

// The order of reads is the file's order: three references first, then the vertex values, then the
// pixel values if the layout has them.
void CPlugShaderPass::ReadOldSlots(CClassicArchive* archive, bool withPixelValues)
{
    ReadProgramRef(archive, 0);
    CMwNodRef dropped;
    // The reference between the two programs has no slot any more. It must still be read, or the
    // pixel program would be read from the wrong place.
    archive->DoNodRef(dropped.Nod);
    ReadProgramRef(archive, 1);
    if (GetProgram(0))
        ArchiveValues(archive, 0);
    if (!withPixelValues)
        return;
    if (!GetProgram(1))
        return;
    // The values were read against the bindings the program had when it
    // was set; the copied ones must be covered as well.
    ArchiveValues(archive, 1);
    const SGpuCompiledProgram* compiled = GetProgram(1)->GetCompiled();
    if (!compiled)
        return;
    // Taken from the compiled program so that the pass matches it from here on. One binding
    // outside the values is enough to replace the whole list with the program's defaults.
    CopyBindingsFromProgram(1);
    for (const SPlugGpuParamBinding& binding : Bindings[1])
        if (!Covers(Values[1], binding.Register(), binding.RegisterCount()))
        {
            Values[1] = compiled->Record.DefaultValues;
            break;
        }
}

void CPlugShaderPass::ReadProgramRef(CClassicArchive* archive, u32 slot)
{
    CMwNodRef read;
    archive->DoNodRef(read.Nod);
    // A nod of another class in a program slot is dropped.
    CPlugFileGPU* program =
        PlugShaderPass_IsProgramForSlot(read.Get(), slot) ? static_cast<CPlugFileGPU*>(read.Get()) : nullptr;
    // With null the slot is emptied. No log is passed, so a program that fails to compile shows
    // only in the invalid bit of State.
    SetProgram(slot, program, nullptr);
}

// A slot is stored as a flag, then a file or a nod, then its constants. An empty slot ends after
// the reference, and the reader decides by the same test, so both sides must change together.
void CPlugShaderPass::ArchiveSlot(CClassicArchive* archive, u32 slot)
{
    if (archive->IsWriting)
    {
        CPlugFileGPU* program = GetProgram(slot);
        // A program present decides how it is stored and refreshes ProgramFiles. Without one the
        // remembered file stays, so a reference whose program was not loaded still goes back into
        // the file.
        if (CSystemFid* own = OwnFileOf(program))
            ProgramFiles[slot] = own;
        else if (program)
            ProgramFiles[slot] = nullptr;
        u32 byFile = ProgramFiles[slot] ? 1 : 0;
        archive->DoBool(&byFile);
        if (byFile)
            archive->DoFid(&ProgramFiles[slot]);
        else
        {
            CMwNod* nod = program;
            archive->DoNodPtr(&nod);
        }
        if (!program && !ProgramFiles[slot])
            return;
    }
    else
    {
        u32 byFile = 0;
        archive->DoBool(&byFile);
        if (byFile)
        {
            archive->DoFid(&ProgramFiles[slot]);
            // The program is not loaded here: only the file is remembered, and the slot is
            // emptied. The constants read below wait in Bindings and Values until ReloadPrograms
            // fills the slot.
            SetProgram(slot, nullptr, nullptr);
        }
        else
        {
            // Forgets the file first, as a slot read by nod must not be reloaded from a file it
            // had before.
            ProgramFiles[slot] = nullptr;
            ReadProgramRef(archive, slot);
        }
        if (!GetProgram(slot) && !ProgramFiles[slot])
            return;
    }
    ArchiveConstants(archive, slot);
}

// Write only. The fields go out unpacked, as a name and four numbers, which ArchiveConstants reads
// back in the same order.
void CPlugShaderPass::ArchiveBindings(CClassicArchive* archive, u32 slot)
{
    archive->WriteNat32(u32(Bindings[slot].size()));
    for (SPlugGpuParamBinding& binding : Bindings[slot])
    {
        binding.Name.Archive(archive);
        archive->WriteNat32(binding.Type());
        archive->WriteNat32(binding.Rows());
        archive->WriteNat32(binding.Count());
        archive->WriteNat32(binding.Register());
    }
}

// Reading checks the values against the bindings the slot has now, so those must be in place
// first.
void CPlugShaderPass::ArchiveValues(CClassicArchive* archive, u32 slot)
{
    if (!archive->IsWriting)
    {
        ReadValuesFor(archive, slot, Bindings[slot]);
        return;
    }
    archive->WriteNat32(u32(Values[slot].size()));
    for (SGpuRegister& value : Values[slot])
        archive->DoData(value.V, sizeof(value.V));
}

void CPlugShaderPass::ArchiveConstants(CClassicArchive* archive, u32 slot)
{
    if (archive->IsWriting)
    {
        ArchiveBindings(archive, slot);
        ArchiveValues(archive, slot);
        return;
    }
    // Read apart and taken together, so that a pass never holds constants
    // that its values do not cover.
    std::vector<SPlugGpuParamBinding> bindings;
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, StoredBindingBytes))
        return;
    // Filled apart from Bindings[slot], so that any failure below leaves the slot's own list
    // alone.
    bindings.resize(count);
    for (SPlugGpuParamBinding& binding : bindings)
    {
        binding.Name.Archive(archive);
        u32 type = 0, rows = 0, items = 0, reg = 0;
        archive->DoNat32(&type);
        archive->DoNat32(&rows);
        archive->DoNat32(&items);
        archive->DoNat32(&reg);
        // Wider values than the packed fields hold would alias other
        // constants' registers.
        if (type > PlugBinding_MaxType || rows > PlugBinding_MaxRows || items > PlugBinding_MaxCount ||
            reg > PlugBinding_MaxRegister)
        {
            FailLoad("a constant's layout does not fit its fields");
            return;
        }
        binding.Set(type, rows, items, reg);
    }
    // The bindings are moved in only after ReadValuesFor has accepted and stored the values; if it
    // fails, both old lists stay.
    if (ReadValuesFor(archive, slot, bindings))
        Bindings[slot] = std::move(bindings);
}

// Reads into a local list and replaces Values[slot] only when each binding is covered. A binding
// at register 6 that spans 2 registers fails the load if fewer than 8 values were stored.
bool CPlugShaderPass::ReadValuesFor(CClassicArchive* archive, u32 slot,
                                    const std::vector<SPlugGpuParamBinding>& bindings)
{
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, sizeof(SGpuRegister)))
        return false;
    std::vector<SGpuRegister> values(count);
    for (SGpuRegister& value : values)
        archive->DoData(value.V, sizeof(value.V));
    for (const SPlugGpuParamBinding& binding : bindings)
        if (!Covers(values, binding.Register(), binding.RegisterCount()))
        {
            FailLoad("a constant lies outside the values");
            return false;
        }
    Values[slot] = std::move(values);
    return true;
}

void CPlugShaderPass::ArchiveIdList(CClassicArchive* archive, std::vector<CMwId>& ids)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(u32(ids.size()));
        for (CMwId& id : ids)
            id.Archive(archive);
        return;
    }
    // Cleared before the count is read, so a failed read leaves an empty list and not the old one.
    ids.clear();
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4))
        return;
    ids.resize(count);
    for (CMwId& id : ids)
        id.Archive(archive);
}

// Loads the programs named by file into LoadedPrograms, apart from the slots in Programs.
// ApplyParametrization looks through these copies, and ReloadPrograms later fills the slots.
void CPlugShaderPass::OnArchiveLoaded()
{
    for (u32 slot = 0; slot < PlugShaderPass_SlotCount; slot++)
    {
        // With programs disabled the file references are forgotten. Otherwise a program in the
        // slot decides the file, and an empty slot keeps the one ArchiveSlot read.
        if (PlugFileGPU_GetState().ProgramsDisabled)
            ProgramFiles[slot] = nullptr;
        else if (GetProgram(slot))
            ProgramFiles[slot] = OwnFileOf(GetProgram(slot));
        if (!ProgramFiles[slot])
        {
            LoadedPrograms[slot].Set(nullptr);
            continue;
        }
        if (!ArchiveNod_LoadTypedFromFid(LoadedPrograms[slot], ProgramFiles[slot], ProgramLoadFlags,
                                         CPlugFileGPU::ClassInfo.ClassId))
            continue;
        CPlugFileGPU* loaded = static_cast<CPlugFileGPU*>(LoadedPrograms[slot].Get());
        // A program that is already compiled is not compiled again. A failure marks the pass as
        // invalid but keeps the loaded nod.
        if (!loaded->GetCompiled() && !PlugFileGPU_GetState().ProgramsDisabled &&
            loaded->Compile(0, nullptr, 0) != PlugGpuCompile_Ok)
            State |= PlugPassState_Invalid;
    }
}

// Looks up each constant of the loaded programs in the current set, starting from its default.
// Those that no longer equal the default go to PendingParams, for ReloadPrograms to write into the
// slots.
void CPlugShaderPass::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                           CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    for (const CMwNodRef& loaded : LoadedPrograms)
    {
        const CPlugFileGPU* program = MwNod_Cast<CPlugFileGPU>(loaded.Get());
        const SGpuCompiledProgram* compiled = program ? program->GetCompiled() : nullptr;
        if (!compiled)
            continue;
        const SGpuCompileRecord& record = compiled->Record;
        for (const SGpuConstantLayout& constant : record.Constants)
        {
            SPlugGpuParamBinding binding;
            binding.Packed = constant.Packed;
            // At least one register, so that the lookup never works with an empty list.
            const u32 registers = std::max<u32>(binding.RegisterCount(), 1);
            std::vector<SGpuRegister> defaults(registers);
            CopyRegisters(defaults, 0, record.DefaultValues, binding.Register(), registers);
            // The register count sits from bit 5 up and is capped at 1023. Three registers give 16
            // + 96 = 112.
            const u32 flags = 4u << 2 | (std::min<u32>(registers, 0x3FF) << 5);
            CPlugParamVector probe(constant.Name, flags, defaults);
            // A second copy that the lookup does not touch, to compare the result against.
            const CPlugParamVector original(constant.Name, flags, defaults);
            if (current)
                current->FindEntry(probe);
            // Recorded after the lookup and before the comparison, so a constant that kept its
            // default is noted as well.
            if (recorder)
                recorder->AddEntry(&probe);
            bool equal = false, different = false;
            probe.Compare(original, &equal, &different);
            if (!equal)
                PendingParams.push_back(SPlugPendingValue{constant.Name, probe.Elements});
        }
    }
}

// Loads file under a parameter set of its own, built from the default set, the skips of the
// current one, the pass's skip maps and extraNames. The flags for these names also go into set,
// for the caller to keep. The result may be empty, so callers test it before the cast.
CMwNodRef CPlugShaderPass::LoadProgramWithParams(CSystemFid* file, const std::vector<CMwId>* extraNames,
                                                 CSystemParametrization& set)
{
    CSystemParametrization working = SystemParametrization_GetDefaultSet();
    PlugOptionalInput_AddUsesFromSkips(*CSystemParametrization_GetCurrent(), working, false);
    auto addFlag = [&](const CMwId& name) {
        CParametrizationItemFlag flag(true, name, 1, nullptr);
        working.AddEntry(&flag);
        set.AddEntry(&flag);
    };
    for (const CMwId& name : VertexSkipMaps)
        addFlag(name);
    if (extraNames)
        for (const CMwId& name : *extraNames)
            addFlag(name);
    CMwNodRef loaded;
    // working is a local object, so it must be popped before this method returns; a return between
    // push and pop would leave a dangling set as the current one.
    CSystemParametrization_PushCurrent(&working, false);
    ArchiveNod_LoadTypedFromFid(loaded, file, ProgramLoadFlags, CPlugFileGPU::ClassInfo.ClassId);
    CSystemParametrization_PopCurrent();
    return loaded;
}

// A slot with a file gets its program loaded anew, a slot with only a program is just brought in
// step with it, and a slot with neither is skipped.
void CPlugShaderPass::ReloadPrograms(const std::vector<CMwId>* extraNames, CPlugMessageContext* log)
{
    if (PlugFileGPU_GetState().ProgramsDisabled)
        return;
    for (u32 slot = 0; slot < PlugShaderPass_SlotCount; slot++)
    {
        CSystemFid* file = ProgramFiles[slot];
        if (file)
        {
            CMwNodRef loaded = LoadProgramWithParams(file, extraNames, SlotParams[slot]);
            // A load that fails or yields a program for another slot gives null here, which takes
            // out the program the slot had.
            CPlugFileGPU* program = PlugShaderPass_IsProgramForSlot(loaded.Get(), slot)
                                        ? static_cast<CPlugFileGPU*>(loaded.Get())
                                        : nullptr;
            SetProgram(slot, program, log);
        }
        else if (!GetProgram(slot))
            continue;
        SyncSlotFromProgram(slot);
        // Comes last because SetProgram and SyncSlotFromProgram can both replace Values and would
        // wipe out the pending ones.
        if (file && !PendingParams.empty())
            ApplyPendingValues(slot);
    }
}

void CPlugShaderPass::SetOwner(CPlugShader* shader, u32 passIndex)
{
    Owner = shader;
    // The index takes bits 10 to 17 of State, so it must lie within 0 to 255.
    State = (State & ~(0xFFu << 10)) | (passIndex & 0xFF) << 10;
}

// An out-of-range slot gives null like an empty one, so callers need only one test.
CPlugFileGPU* CPlugShaderPass::GetProgram(u32 slot) const
{
    return slot < PlugShaderPass_SlotCount ? static_cast<CPlugFileGPU*>(Programs[slot].Get()) : nullptr;
}

// Puts program, or null, into a slot and takes over its constants. Setting the program that is
// already there does nothing, even if it was recompiled since; ResyncSlot is the way to pick that
// up. The result is 0 in every case, so failure must be read from State.
u32 CPlugShaderPass::SetProgram(u32 slot, CPlugFileGPU* program, CPlugMessageContext* log)
{
    if (slot >= PlugShaderPass_SlotCount || program == GetProgram(slot))
        return 0;
    // A program that fails to compile is still put into the slot; the pass is only marked as
    // invalid.
    if (program && !program->GetCompiled() && program->Compile(0, log, 0) != PlugGpuCompile_Ok)
    {
        State |= PlugPassState_Invalid;
        if (log && !PlugShader_CompileMessagesSilenced())
            log->ReportError(true).AppendText("Invalid shader (compilation failed)");
    }
    if (program)
        program->AddUser(this);
    // The old program must be told before Set below, which may drop the last reference to it.
    if (CPlugFileGPU* old = GetProgram(slot))
        old->RemoveUser(this);
    Programs[slot].Set(program);

    const SGpuCompiledProgram* compiled = program ? program->GetCompiled() : nullptr;
    if (compiled)
    {
        const SGpuCompileRecord& record = compiled->Record;
        // Compared before the bindings are overwritten, as afterwards they would always match.
        // With the same layout the values stay, so constants read from a file survive a reload of
        // their program.
        const bool sameLayout = SameBindings(Bindings[slot], record.Constants);
        CopyBindingsFromProgram(slot);
        if (!sameLayout)
            Values[slot] = record.DefaultValues;
        ParamWords[slot].clear();
        for (const SGpuIdValue& entry : record.ParamTable)
            ParamWords[slot].push_back(entry.Value);
        // What the pass keeps of each binding group: its kind and its first
        // entry.
        ParamRecords[slot].clear();
        for (const SGpuBindingGroup& group : record.BindingGroups)
        {
            SGpuRegister kept;
            // Kind, number of entries, then the packed word and byte offset of the first entry;
            // the last two stay 0 for an empty group.
            u32 words[4] = {group.Kind, u32(group.Entries.size()), 0, 0};
            if (!group.Entries.empty())
            {
                words[2] = group.Entries[0].Packed;
                words[3] = group.Entries[0].ByteOffset;
            }
            // Copied bit for bit: these registers hold integers, not converted numbers.
            std::memcpy(kept.V, words, sizeof(words));
            ParamRecords[slot].push_back(kept);
        }
    }
    else if (!program)
    {
        Bindings[slot].clear();
        Values[slot].clear();
        ParamWords[slot].clear();
        ParamRecords[slot].clear();
    }
    TellOwner();
    return 0;
}

// Does nothing for a pass without an owner, so the setters also work before SetOwner.
void CPlugShaderPass::TellOwner()
{
    if (Owner)
        Owner->SetDirty(true, true);
}

// Packs the factors as ReadBlend does, cutting each to four bits, and also tells the owner. A
// caller that changes one factor must pass the other one's current value.
void CPlugShaderPass::SetBlend(u32 src, u32 dst)
{
    State = (State & ~0xFFu) | (src & 0xF) | (dst & 0xF) << 4;
    TellOwner();
}

void CPlugShaderPass::SetCullMode(u32 mode)
{
    State = (State & ~0x300u) | (mode & 3) << 8;
    TellOwner();
}

void CPlugShaderPass::SetWriteZ(bool on)
{
    State = on ? State | PlugPassState_WriteZ : State & ~PlugPassState_WriteZ;
    TellOwner();
}

// Index 1 is the pair 4 and 5, labelled SrcAlpha and 1-SrcAlpha in BlendLabels. An index above 5
// matches nothing.
bool CPlugShaderPass::IsBlendPreset(u32 index) const
{
    static const u8 Presets[][2] = {{1, 0}, {4, 5}, {1, 1}, {6, 0}, {6, 2}, {4, 1}};
    if (index >= sizeof(Presets) / sizeof(Presets[0]))
        return false;
    return GetBlendSrc() == Presets[index][0] && GetBlendDst() == Presets[index][1];
}

// Replaces the bindings but not the values, so each caller has to see to it that Values[slot]
// covers the new list. Without a compiled program the old bindings stay.
void CPlugShaderPass::CopyBindingsFromProgram(u32 slot)
{
    const CPlugFileGPU* program = GetProgram(slot);
    const SGpuCompiledProgram* compiled = program ? program->GetCompiled() : nullptr;
    if (!compiled)
        return;
    Bindings[slot].clear();
    for (const SGpuConstantLayout& constant : compiled->Record.Constants)
    {
        SPlugGpuParamBinding binding;
        binding.Name = constant.Name;
        binding.Packed = constant.Packed;
        Bindings[slot].push_back(binding);
    }
    if (slot == 0)
        SyncVertexTextures();
}

// Keeps one sampler per entry of the vertex program's binding table. Surplus samplers go from the
// end: with four held and two wanted, those at 2 and 3 are removed and the first two keep their
// settings.
void CPlugShaderPass::SyncVertexTextures()
{
    const CPlugFileGPU* program = GetProgram(0);
    const SGpuCompiledProgram* compiled = program ? program->GetCompiled() : nullptr;
    if (!compiled)
        return;
    const std::vector<SGpuIdValue>& table = compiled->Record.BindingTable;
    const u32 wanted = static_cast<u32>(table.size());
    if (VertexTextures.Count > wanted)
        MwNodBuffer_RemoveNodRange(VertexTextures, wanted, VertexTextures.Count - wanted);
    while (VertexTextures.Count < wanted)
    {
        // The holder frees the sampler when the list has no room for it.
        CMwNodRef sampler(new CPlugBitmapSampler());
        static_cast<CPlugBitmapSampler*>(sampler.Get())->SetWantedFiltering(0);
        if (!MwNodBuffer_AddNod(VertexTextures, sampler.Get()))
            return;
    }
    // Goes over the kept samplers too, since the same position may now belong to another register.
    // An element that is not a CPlugBitmapSampler, which a file could supply, is passed over.
    for (u32 i = 0; i < wanted; i++)
        if (CPlugBitmapSampler* sampler = MwNod_Cast<CPlugBitmapSampler>(VertexTextures[i]))
            sampler->SetRegisterWord(table[i].Id);
}

// Brings a slot in step with its compiled program while saving the values of constants that still
// exist. A constant whose match moved from register 2 to register 5 has its value copied from 2 to
// 5; one without a usable match gets its default.
void CPlugShaderPass::SyncSlotFromProgram(u32 slot)
{
    const CPlugFileGPU* program = GetProgram(slot);
    const SGpuCompiledProgram* compiled = program ? program->GetCompiled() : nullptr;
    if (!compiled)
        return;
    if (slot == 0)
        SyncVertexTextures();
    const SGpuCompileRecord& record = compiled->Record;
    std::vector<SGpuRegister>& values = Values[slot];
    if (SameBindings(Bindings[slot], record.Constants))
    {
        // Same layout and same size means there is nothing to do. If only the size differs, the
        // old values are given up and the loop below works from the defaults.
        if (values.size() == record.DefaultValues.size())
            return;
        values = record.DefaultValues;
    }
    std::vector<SGpuRegister> rebuilt(record.DefaultValues.size());
    for (const SGpuConstantLayout& constant : record.Constants)
    {
        SPlugGpuParamBinding wanted;
        wanted.Name = constant.Name;
        wanted.Packed = constant.Packed;
        const u32 registers = wanted.RegisterCount();
        auto kept = std::find_if(Bindings[slot].begin(), Bindings[slot].end(),
                                 [&](const SPlugGpuParamBinding& b) { return b.SameLayout(wanted); });
        if (kept != Bindings[slot].end() && Covers(values, kept->Register(), registers))
            CopyRegisters(rebuilt, wanted.Register(), values, kept->Register(), registers);
        else
            CopyRegisters(rebuilt, wanted.Register(), record.DefaultValues, wanted.Register(), registers);
    }
    // Must wait until the loop is done, because the loop finds the old registers through the old
    // bindings and reads the old values.
    CopyBindingsFromProgram(slot);
    values = std::move(rebuilt);
}

// For a program whose compiled form has changed while it stays in its slot. Its Stage serves as
// the slot number, and what is synced is the program that slot holds.
void CPlugShaderPass::ResyncSlot(CPlugFileGPU* program)
{
    if (!program || program->Stage >= PlugShaderPass_SlotCount)
        return;
    SyncSlotFromProgram(program->Stage);
    TellOwner();
}

// Matches by name only. CopyRegisters clips the copy, so a shorter pending value fills just the
// first registers, and when a name is pending twice the later entry wins.
void CPlugShaderPass::ApplyPendingValues(u32 slot)
{
    if (slot >= PlugShaderPass_SlotCount)
        return;
    for (const SPlugPendingValue& pending : PendingParams)
        for (const SPlugGpuParamBinding& binding : Bindings[slot])
            if (binding.Name == pending.Name)
                CopyRegisters(Values[slot], binding.Register(), pending.Values, 0, binding.RegisterCount());
}

// The pointer leads into Values[slot] and is good only until that list is replaced or resized. A
// binding at register 6 with 4 registers in a list of 8 reports 2. On null the count is not
// written.
SGpuRegister* CPlugShaderPass::FindValue(u32 slot, CMwId name, u32* outRegisterCount)
{
    if (slot >= PlugShaderPass_SlotCount)
        return nullptr;
    for (const SPlugGpuParamBinding& binding : Bindings[slot])
        if (binding.Name == name && binding.Register() < Values[slot].size())
        {
            if (outRegisterCount)
                *outRegisterCount =
                    std::min<u32>(binding.RegisterCount(), u32(Values[slot].size()) - binding.Register());
            return &Values[slot][binding.Register()];
        }
    return nullptr;
}

// Members

namespace
{

// These numbers must match those in the member table at the end. SetParam also relies on their
// order: the plain values come before the programs, and the four programs follow the slot order.
enum : u32
{
    Member_Pass,
    Member_BlendSrc,
    Member_BlendDst,
    Member_CullMode,
    Member_WriteZ,
    Member_IsValid,
    Member_VertexShader,
    Member_PixelShader,
    Member_DomainShader,
    Member_GeometryShader,
    Member_VertexTextures,
    Member_None = 0xFFFFFFFFu,
};

// The position of a label is the factor's value as packed in State, so the order must not change.
constexpr const char* BlendLabels[] = {"0",         "1",        "SrcColor", "1-SrcColor", "SrcAlpha",
                                       "1-SrcAlpha", "DstColor", "1-DstColor", "DstAlpha",  "1-DstAlpha",
                                       "SrcAlphaSat", "Constant", "1-Constant"};
constexpr SMwEnumRecord BlendEnum = {"EGxBlendFactor::", 13, BlendLabels};
constexpr const char* CullLabels[] = {"Default", "Inverse Culling", "DblSidedLighting"};
constexpr SMwEnumRecord CullEnum = {"ECullMode::", 3, CullLabels};

// Member_None, for a member that is not in this class, leads both callers to the base class.
u32 MemberIndex(const CMwMemberInfo* member)
{
    for (u32 i = Member_Pass; i <= Member_VertexTextures; i++)
        if (MwMember_Is(member, CPlugShaderPass::ClassInfo, i))
            return i;
    return Member_None;
}

} // namespace

// The member is only peeked at first, so for the default case the base class still finds it on the
// path; it is popped once a value is ready.
u32 CPlugShaderPass::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    u32 value = 0;
    switch (MemberIndex(path->PeekMember()))
    {
        case Member_Pass: value = GetPassIndex(); break;
        case Member_BlendSrc: value = GetBlendSrc(); break;
        case Member_BlendDst: value = GetBlendDst(); break;
        case Member_CullMode: value = GetCullMode(); break;
        case Member_WriteZ: value = GetWriteZ() ? 1 : 0; break;
        case Member_IsValid: value = IsValid() ? 1 : 0; break;
        default: return Super::GetParam(path, out);
    }
    path->PopMember();
    out->SetScratch<u32>(value);
    return MwParam_Ok;
}

u32 CPlugShaderPass::SetParam(CMwParamPath* path, const void* value)
{
    const u32 member = MemberIndex(path->PeekMember());
    // Read-only members, the texture list and members of other classes go to the base class;
    // Member_None is caught by the upper bound.
    if (member < Member_BlendSrc || member > Member_GeometryShader || member == Member_IsValid)
        return Super::SetParam(path, value);
    path->PopMember();
    if (member >= Member_VertexShader)
    {
        // The enum order gives the slot: Member_PixelShader is 7, less 6 for Member_VertexShader,
        // which is slot 1.
        const u32 slot = member - Member_VertexShader;
        // A longer path goes on into the current program.
        if (path->HasMore())
        {
            CPlugFileGPU* program = GetProgram(slot);
            return program ? program->SetParam(path, value) : MwParam_BadPath;
        }
        // value points to a nod pointer. A null value or a null nod empties the slot.
        CMwNod* nod = value ? *static_cast<CMwNod* const*>(value) : nullptr;
        if (nod && !PlugShaderPass_IsProgramForSlot(nod, slot))
            return MwParam_Ok; // a program of another stage is not taken
        CMwNodRef program(nod);
        CSystemFid* own = OwnFileOf(nod);
        // A vertex or pixel program from a disk file is loaded again with the skip maps as flags,
        // so the nod passed in is not the one used. If that load gives no fitting program, the
        // slot is emptied.
        if (slot < 2 && own && !VertexSkipMaps.empty())
        {
            CSystemParametrization fresh;
            program = LoadProgramWithParams(own, nullptr, fresh);
            if (!PlugShaderPass_IsProgramForSlot(program.Get(), slot))
                program.Set(nullptr);
        }
        SetProgram(slot, static_cast<CPlugFileGPU*>(program.Get()), nullptr);
        return MwParam_Ok;
    }
    if (!value)
        return MwParam_BadPath;
    const u32 word = *static_cast<const u32*>(value);
    switch (member)
    {
        // The two factors are set together, so the one not being changed is read back from State.
        case Member_BlendSrc: SetBlend(word, GetBlendDst()); break;
        case Member_BlendDst: SetBlend(GetBlendSrc(), word); break;
        case Member_CullMode: SetCullMode(word); break;
        default: SetWriteZ(word != 0); break;
    }
    return MwParam_Ok;
}

// The three enum members name State, which packs several fields; GetParam and SetParam take them
// out of it and put them back by member number.
MW_BEGIN_MEMBERS(CPlugShaderPass)
    MW_MEMBER_VIRTUAL(0, Natural, "iPass", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_ENUM(1, "BlendSrc", State, MwMemberFlags_ClassReadWrite, BlendEnum),
    MW_MEMBER_ENUM(2, "BlendDst", State, MwMemberFlags_ClassReadWrite, BlendEnum),
    MW_MEMBER_ENUM(3, "CullMode", State, MwMemberFlags_ClassReadWrite, CullEnum),
    MW_MEMBER_VIRTUAL(4, Bool, "WriteZ", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(5, Bool, "IsValid", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_NODREF(6, "VertexShader", Programs[0], MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CPlugFileGPUV),
    MW_MEMBER_NODREF(7, "PixelShader", Programs[1], MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CPlugFileGPUP),
    MW_MEMBER_NODREF(8, "DomainShader", Programs[2], MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CPlugFileGPU),
    MW_MEMBER_NODREF(9, "GeometryShader", Programs[3], MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet,
                     CPlugFileGPU),
    MW_MEMBER_NODREF_ARRAY(10, FastBuffer, "VertexTextures", VertexTextures, MwMemberFlags_ReadOnly, "VertexTexture",
                           CMwNod),
MW_END_MEMBERS(CPlugShaderPass);
