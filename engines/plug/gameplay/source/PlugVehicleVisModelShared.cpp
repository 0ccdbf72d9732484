/*
 * Loads and stores the data that vehicle visual models share. ArchiveChunk is the entry point: it
 * handles small chunks in place and sends the rest to one method per group, with unlisted numbers
 * passing through ArchiveOldChunk to the base class. Some chunks repeat their content once per
 * variant; chunk 0x090E8006 sets VariantCount, so it has to be read before them. OnArchiveLoaded
 * belongs after the last chunk, as it resets that count and completes the node entries and
 * material groups.
 */
#include "PlugVehicleVisModelShared.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "FuncNoise.h"
#include "MwMemberInfo.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "PlugCamControlModel.h"
#include "PlugGameplayArchive.h"
#include "PlugVehicleMaterialGroup.h"
#include "PlugVehicleVisArchive.h"
#include "PlugVehicleVisEmitterModel.h"
#include "PlugVehicleVisPartNames.h"

namespace
{

// The old class id's chunks end here; the later numbers came with the new id.
constexpr u32 LastOldChunk = 0x0A039021u;

// A CMwId followed by a flag word that is written false and never read.
void DoNamedId(CClassicArchive* archive, CMwId& id)
{
    id.Archive(archive);
    u32 unused = 0;
    archive->DoBool(&unused);
}

void DropNamedIds(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        CMwId dropped;
        DoNamedId(archive, dropped);
    }
}

// An entry array: u32 count, then the entries, no version. Reading frees the
// array and makes exactly count entries; a corrupt count or one the stream
// cannot hold (every entry takes 4 bytes at least) fails the read.
template <class T, class F>
bool ArchiveEntries(CClassicArchive* archive, CFastBuffer<T>& entries, F archiveEntry)
{
    // On writing this is the array's size; on reading the stream's number replaces it.
    u32 count = entries.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        entries.Free();
        // The product is taken in 64 bits: in 32 bits 0x40000001 * 4 would wrap to 4 and pass the
        // size check. The old entries are already freed when a check fails.
        if (!FastArray_CheckArchivedCount(count) || !archive->CheckSizeRead(u64(count) * 4) ||
            !entries.SetCount(count))
            return false;
    }
    for (u32 i = 0; i < count; i++)
        archiveEntry(entries[i]);
    return true;
}

// For each variant: the first pass reads into the fields, the others into
// scratch storage that is dropped. A pass stops the loop when the stream
// failed, so that a damaged count does not spin over an empty stream.
template <class F>
void ForEachVariant(CClassicArchive* archive, u32 variantCount, F pass)
{
    // Writing makes one pass, so a stored chunk holds one variant. Reading with a count of 3 runs
    // pass(true), pass(false), pass(false); a count of 0 reads nothing.
    const u32 passes = archive->IsWriting ? 1 : variantCount;
    // Failures from before this chunk are part of the starting count, so they do not keep the loop
    // from running.
    const u32 failures = ClassicArchive_GetReadFailureCount();
    for (u32 i = 0; i < passes && ClassicArchive_GetReadFailureCount() == failures; i++)
        pass(i == 0);
}

template <class T, class F>
void ArchiveVariantEntries(CClassicArchive* archive, u32 variantCount, CFastBuffer<T>& field, F archiveEntry)
{
    ForEachVariant(archive, variantCount, [&](bool first) {
        // New for each pass and freed at its end. Entries of later variants are still read in
        // full, because the next variant starts right after them.
        CFastBuffer<T> scratch;
        ArchiveEntries(archive, first ? field : scratch, archiveEntry);
    });
}

void ArchivePartEntry(CClassicArchive* archive, SVehicleVisPartEntry& entry, bool withFifth, bool withFlag)
{
    // The stream order is 1, 3, 2, 4, not the numeric order of the fields. The fifth identifier
    // and the flag keep what the entry was made with when a form lacks them.
    DoNamedId(archive, entry.PartId1);
    DoNamedId(archive, entry.PartId3);
    DoNamedId(archive, entry.PartId2);
    DoNamedId(archive, entry.PartId4);
    if (withFifth)
        DoNamedId(archive, entry.PartId5);
    archive->DoNat32(&entry.PartNat);
    if (withFlag)
        archive->DoBool(&entry.PartFlag);
}

void ReleaseRefs(CMwNod** refs, u32 count)
{
    for (u32 i = 0; i < count; i++)
        MwNod_SetRef(refs[i], nullptr);
}

template <u32 N>
void ReleaseRefs(CMwNod* (&refs)[N])
{
    ReleaseRefs(refs, N);
}

} // namespace

void PlugVehicleVis_SetDefaultDoors(SVehicleVisDoor (&doors)[4])
{
    struct SDoorDefaults
    {
        GmVec3 Vecs[3];
        f32 Reals[9];
    };
    // Doors 0 and 1 mirror each other: x changes sign in the second and third vectors, and the
    // pair -0.261799, 0.5 in reals 1 and 2 becomes 0.261799, 0.5 in reals 3 and 4. Doors 2 and 3
    // place their pair the same way with 0.130900 and 0.2, but their third vectors differ in
    // length, 6 against 3.
    const SDoorDefaults defaults[4] = {
        {{{0, 1, 0}, {1, 0, -1}, {4, 0, 0}}, {6.0f, -0.261799f, 0.5f, 0, 0, 0.3f, 2.0f, 0.03f, 0.5f}},
        {{{0, 1, 0}, {-1, 0, -1}, {-4, 0, 0}}, {6.0f, 0, 0, 0.261799f, 0.5f, 0.3f, 2.0f, 0.03f, 0.5f}},
        {{{1, 0, 0}, {0, 1, 1}, {0, 6, 0}}, {6.0f, -0.130900f, 0.2f, 0, 0, 0.3f, 1.0f, 0.5f, 0.5f}},
        {{{1, 0, 0}, {0, 1, -1}, {0, 3, 0}}, {6.0f, 0, 0, 0.130900f, 0.2f, 0.3f, 1.0f, 0.5f, 0.5f}},
    };
    for (u32 i = 0; i < 4; i++)
    {
        // Before the identifier table exists the door names are unassigned.
        doors[i].Id = PlugVehicleVis_DoorNames[i];
        for (u32 v = 0; v < 3; v++)
            doors[i].Vecs[v] = defaults[i].Vecs[v];
        for (u32 r = 0; r < 9; r++)
            doors[i].Reals[r] = defaults[i].Reals[r];
        doors[i].Nat = 9;
    }
}

CPlugVehicleVisModelShared::CPlugVehicleVisModelShared()
{
    PlugCam_SetNewCurve(Curve1, {0, 0, 30, 0.1f, 100, 0.3f});
    PlugCam_SetNewCurve(Curve2, {0, 0, 30, 0, 100, 1});
    // The noise is set up through a local pointer; MwNod_SetRef then gives the slot its counted
    // reference, which the destructor releases.
    auto* noise = new CFuncNoise();
    noise->Scale[0] = 50.0f;
    noise->Period[0] = 50.0f;
    noise->Period[3] = 1.0f;
    MwNod_SetRef(Noise, noise);
    PlugCam_SetNewCurve(Curve3, {0, 0});
    PlugCam_SetNewCurve(Curve4, {0, 0, 20, 1});
    PlugVehicleVis_SetDefaultDoors(Doors);
}

CPlugVehicleVisModelShared::~CPlugVehicleVisModelShared()
{
    // A counted reference field added to the class needs its release here as well, or its nod is
    // never freed.
    MwNodBuffer_ReleaseAll(MaterialGroups);
    MwNodBuffer_ReleaseAll(NodList);
    for (CMwNod** ref : {&NodRef1, &NodRef2, &VisEntFx, &Curve1, &Curve2, &Noise, &Curve3, &Curve4, &NodRef3,
                         &NodRef5})
        MwNod_SetRef(*ref, nullptr);
    ReleaseRefs(NodRefs4);
    ReleaseRefs(NodRefs6);
    ReleaseRefs(NodRefs7);
    ReleaseRefs(NodRefs8);
    ReleaseRefs(NodRefs9);
}

// Files of the class's retired id 0x0A039000 are read through the same chunks
// up to 0x0A039021.
MW_DEFINE_CLASS(CPlugVehicleVisModelShared, PlugClassId_VehicleVisModelShared, MwClass_Creatable);

// Read-only entries are forms that files may hold but storing does not produce. The variant
// count's chunk 0x090E8006 is one of them, in step with ForEachVariant, which writes a single
// variant.
MW_DEFINE_CHUNKS(CPlugVehicleVisModelShared,
    {0x090E8000, MwChunk_ReadOnly},
    {0x090E8001, MwChunk_ReadOnly},
    {0x090E8002, MwChunk_ReadOnly},
    {0x090E8003, MwChunk_ReadOnly},
    {0x090E8004, MwChunk_ReadOnly},
    {0x090E8005, MwChunk_ReadOnly},
    {0x090E8006, MwChunk_ReadOnly},
    {0x090E8007, MwChunk_ReadOnly},
    {0x090E8008, MwChunk_ReadOnly},
    {0x090E8009, MwChunk_ReadWrite},
    {0x090E800A, MwChunk_ReadWrite},
    {0x090E800B, MwChunk_ReadOnly},
    {0x090E800C, MwChunk_ReadOnly},
    {0x090E800D, MwChunk_ReadOnly},
    {0x090E800E, MwChunk_ReadOnly},
    {0x090E800F, MwChunk_ReadOnly},
    {0x090E8010, MwChunk_ReadOnly},
    {0x090E8011, MwChunk_ReadOnly},
    {0x090E8012, MwChunk_ReadWrite},
    {0x090E8013, MwChunk_ReadOnly},
    {0x090E8014, MwChunk_ReadOnly},
    {0x090E8015, MwChunk_ReadWrite},
    {0x090E8016, MwChunk_ReadWrite},
    {0x090E8017, MwChunk_ReadOnly},
    {0x090E8018, MwChunk_ReadWrite},
    {0x090E8019, MwChunk_ReadOnly},
    {0x090E801A, MwChunk_ReadOnly},
    {0x090E801B, MwChunk_ReadOnly},
    {0x090E801C, MwChunk_ReadOnly},
    {0x090E801D, MwChunk_ReadOnly},
    {0x090E801E, MwChunk_ReadWrite},
    {0x090E801F, MwChunk_ReadWrite},
    {0x090E8020, MwChunk_ReadWrite},
    {0x090E8021, MwChunk_ReadWrite},
    {0x090E8022, MwChunk_ReadWrite},
    {0x090E8023, MwChunk_ReadWrite});

u32 CPlugVehicleVisModelShared::GetChunkFlags(u32 chunkId) const
{
    // Chunk 0x0A039022 lies past the last old one and becomes skippable, while 0x090E8022 under
    // the new class id goes to the base class and is read as usual.
    u32 flags = 0;
    return PlugVehicleVis_IsUnreadOldChunk(chunkId, LastOldChunk, &flags) ? flags : Super::GetChunkFlags(chunkId);
}

void CPlugVehicleVisModelShared::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E8009:
        case 0x090E800A:
        case 0x090E8008:
        case 0x090E800F:
        case 0x090E8015:
        case 0x090E8007:
        case 0x090E800B:
        case 0x090E800D:
        case 0x090E800E:
        case 0x090E8010:
        case 0x090E8011: ArchiveVariantChunk(archive, chunkId); break;
        case 0x090E8012: MwNodBuffer_ArchiveNods(MaterialGroups, archive); break;
        case 0x090E8016:
            PlugCam_DoCurve(archive, Curve4, chunkId);
            archive->DoReal(&SharedReal5);
            break;
        case 0x090E8018: archive->DoNodRef(NodRef3); break;
        case 0x090E801A:
        case 0x090E801B:
        case 0x090E801C:
        case 0x090E801D:
        case 0x090E801E: ArchiveFileChunk(archive, chunkId); break;
        case 0x090E801F: ArchiveEffects(archive, chunkId); break;
        case 0x090E8020:
        {
            u32 version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            archive->DoReal(&SharedReal1);
            archive->DoReal(&SharedReal2);
            // A version 0 chunk ends after two reals, and the other two fields keep their values.
            if (version >= 1)
            {
                archive->DoReal(&SharedReal3);
                archive->DoReal(&SharedReal4);
            }
            break;
        }
        case 0x090E8021:
        {
            u32 version = 3;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            PlugCam_DoCurve(archive, Curve1, chunkId);
            PlugCam_DoCurve(archive, Curve2, chunkId);
            // After the curves, version 1 has four more reals, version 2 has seven reals and two
            // numbers, and versions 0 and 3 have nothing. None of them reaches a field.
            if (!archive->IsWriting && (version == 1 || version == 2))
                PlugVehicleVis_DropReals(archive, 4);
            if (!archive->IsWriting && version == 2)
            {
                PlugVehicleVis_DropReals(archive, 3);
                PlugVehicleVis_DropNaturals(archive, 2);
            }
            break;
        }
        case 0x090E8022:
        case 0x090E8023: ArchiveVisuals(archive, chunkId); break;
        default: ArchiveOldChunk(archive, chunkId); break;
    }
}

// Chunks of old files that hold no field any more, or fill fields once.
void CPlugVehicleVisModelShared::ArchiveOldChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E8000:
        case 0x090E8001:
        case 0x090E8002:
        case 0x090E8003:
        case 0x090E8004:
        case 0x090E8005: break; // nothing stored
        case 0x090E8006: archive->DoNat32(&VariantCount); break;
        case 0x090E800C:
        {
            u32 count = 0;
            archive->DoNat32(&count);
            const u32 failures = ClassicArchive_GetReadFailureCount();
            // The count is not checked beforehand. Instead the loop ends after the first group
            // whose read failed, so a damaged count does not go on adding groups.
            for (u32 i = 0; i < count && ClassicArchive_GetReadFailureCount() == failures; i++)
            {
                // The group joins the list before its content is read, and this local reference is
                // dropped at the end of each turn. Only the surface list is filled here; the mask
                // waits for OnArchiveLoaded.
                CMwNodRef group(new CPlugVehicleMaterialGroup());
                if (!MwNodBuffer_AddNod(MaterialGroups, group.Get()))
                    break;
                static_cast<CPlugVehicleMaterialGroup*>(group.Get())->ArchiveSurfaceIds(archive);
            }
            break;
        }
        case 0x090E8013:
            // Fills the same two curves as chunk 0x090E8021, but with a dropped reference between
            // them and no version.
            PlugCam_DoCurve(archive, Curve1, chunkId);
            PlugGameplay_DoDroppedRef(archive);
            PlugCam_DoCurve(archive, Curve2, chunkId);
            break;
        case 0x090E8014:
        {
            CMwNodBufferOwner dropped;
            MwNodBuffer_ArchiveNods(dropped.Nods, archive);
            break;
        }
        case 0x090E8017: PlugVehicleVis_DropReals(archive, 8); break;
        case 0x090E8019:
            PlugGameplay_DoDroppedRef(archive);
            PlugGameplay_DoDroppedRef(archive);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugVehicleVisModelShared::ArchiveVariantChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E8008:
        case 0x090E800F:
        case 0x090E8015:
        {
            // Three forms of one list: 0x090E8008 has neither extra, 0x090E800F adds the flag, and
            // 0x090E8015 adds the flag and the fifth identifier.
            const bool withFifth = chunkId == 0x090E8015;
            const bool withFlag = chunkId != 0x090E8008;
            ArchiveVariantEntries(archive, VariantCount, PartEntries, [&](SVehicleVisPartEntry& entry) {
                ArchivePartEntry(archive, entry, withFifth, withFlag);
            });
            break;
        }
        case 0x090E8009:
            ArchiveVariantEntries(archive, VariantCount, NodeEntries, [&](SVehicleVisNodeEntry& entry) {
                DoNamedId(archive, entry.NodeName);
                DoNamedId(archive, entry.NodeId1);
                DoNamedId(archive, entry.NodeId2);
                // A stored 0 can still become 1 in OnArchiveLoaded, when the node's name is one of
                // the suspension names.
                archive->DoBool(&entry.IsSuspension);
                archive->DoBool(&entry.NodeFlag);
                archive->DoNat32(&entry.NodeNat);
            });
            break;
        case 0x090E800A:
            ArchiveVariantEntries(archive, VariantCount, IdFlags, [&](SVehicleVisIdFlag& entry) {
                DoNamedId(archive, entry.FlagId);
                archive->DoBool(&entry.Flag);
            });
            break;
        // No field takes these identifiers, so the first pass is treated like the others.
        case 0x090E8007: ForEachVariant(archive, VariantCount, [&](bool) { DropNamedIds(archive, 2); }); break;
        case 0x090E800E:
            ForEachVariant(archive, VariantCount, [&](bool) {
                DropNamedIds(archive, 2);
                PlugVehicleVis_DropNaturals(archive, 1);
            });
            break;
        case 0x090E8010:
            ForEachVariant(archive, VariantCount, [&](bool) {
                DropNamedIds(archive, 4);
                PlugVehicleVis_DropNaturals(archive, 1);
            });
            break;
        case 0x090E800B:
            ForEachVariant(archive, VariantCount, [&](bool) {
                // The buffer's values are never used. It lets ArchiveEntries check the count and
                // run the lambda once per entry, while the lambda itself only moves the stream.
                CFastBuffer<u32> count;
                ArchiveEntries(archive, count, [&](u32&) {
                    PlugVehicleVis_DropNaturals(archive, 1);
                    PlugGameplay_DoDroppedRef(archive);
                    PlugVehicleVis_DropNaturals(archive, 3);
                    u32 flag = 0;
                    archive->DoBool(&flag);
                });
            });
            break;
        case 0x090E800D:
            ForEachVariant(archive, VariantCount, [&](bool) {
                CFastBuffer<u32> count;
                ArchiveEntries(archive, count, [&](u32&) {
                    // Read into an emitter of its own, which is not kept.
                    CMwNodRef emitter(new CPlugVehicleVisEmitterModel());
                    // The emitter's own method knows the record's layout, so reading through it
                    // leaves the stream exactly at the next record.
                    static_cast<CPlugVehicleVisEmitterModel*>(emitter.Get())->ArchiveOldRecord(archive);
                });
            });
            break;
        case 0x090E8011:
        {
            // The nod list comes once for the whole chunk; only the number lists after it repeat
            // per variant.
            CMwNodBufferOwner dropped;
            MwNodBuffer_ArchiveNods(dropped.Nods, archive);
            ForEachVariant(archive, VariantCount, [&](bool) {
                CFastBuffer<u32> values;
                PlugGameplay_ArchiveNaturals(archive, values);
            });
            break;
        }
    }
}

// The file references. Old forms stored the nods themselves: only the files
// they came from are kept, and the nods are released at once.
void CPlugVehicleVisModelShared::ArchiveFileChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E801A:
            for (u32 i = 0; i < 4; i++)
                FileRefs[i] = PlugVehicleVis_ReadFidOfNod(archive);
            PlugVehicleVis_DoRefs(archive, NodRefs6, 4);
            // Slot 4 is not part of this chunk. Chunk 0x090E801B brings it, together with the file
            // for FileRefs[4].
            archive->DoNodRef(NodRefs6[5]);
            break;
        case 0x090E801B:
            FileRefs[4] = PlugVehicleVis_ReadFidOfNod(archive);
            archive->DoNodRef(NodRefs6[4]);
            break;
        case 0x090E801C:
            FileRefs[6] = PlugVehicleVis_ReadFidOfNod(archive);
            // This chunk stores no file for slot 5, so it takes that of slot 2. That one comes
            // from chunk 0x090E801A, which has to be read first.
            FileRefs[5] = FileRefs[2];
            break;
        case 0x090E801D:
            archive->DoReal(&SharedReal11);
            archive->DoReal(&SharedReal12);
            break;
        case 0x090E801E: ArchiveFileRefs(archive, chunkId); break;
    }
}

void CPlugVehicleVisModelShared::ArchiveFileRefs(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNodRef(NodRef5);
    // Version 0 holds just the one reference above; the files, the other nods and the two reals
    // keep their values.
    if (version == 0)
        return;
    if (version >= 3)
    {
        for (CSystemFid*& fid : FileRefs)
            archive->DoFid(&fid);
    }
    else
    {
        // Versions 1 and 2 store nods where version 3 stores files, so each nod is loaded and let
        // go again for its file.
        for (CSystemFid*& fid : FileRefs)
            fid = PlugVehicleVis_ReadFidOfNod(archive);
        // Version 1 has seven further references at this point, which must be passed over to reach
        // NodRefs6.
        if (version < 2)
            for (u32 i = 0; i < 7; i++)
                PlugGameplay_DoDroppedRef(archive);
    }
    // Slot 5 is stored before slot 4. In plain order each of the two would receive the other's
    // nod.
    for (u32 i : {0u, 1u, 2u, 3u, 5u, 4u})
        archive->DoNodRef(NodRefs6[i]);
    archive->DoReal(&SharedReal11);
    archive->DoReal(&SharedReal12);
}

void CPlugVehicleVisModelShared::ArchiveEffects(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 7;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNodRef(NodRefs4[0]);
    if (version >= 1)
        archive->DoNodRef(NodRefs4[1]);
    if (version >= 2)
        archive->DoNodRef(NodRefs4[2]);
    // Slot 4 comes with version 3 and slot 3 with version 4, so the stream holds 4 before 3. A
    // version 3 chunk leaves slot 3 as it was.
    if (version >= 3)
        archive->DoNodRef(NodRefs4[4]);
    if (version >= 4)
        archive->DoNodRef(NodRefs4[3]);
    if (version >= 5)
    {
        MwNodBuffer_ArchiveNods(NodList, archive);
        archive->DoNodRef(NodRef1);
        archive->DoNodRef(NodRef2);
    }
    // These are exact matches because the two versions store the effect in different ways. Up to
    // version 5 the chunk has no effect model and VisEntFx keeps its value.
    if (version == 6)
        ReadVisEntFxParts(archive);
    else if (version == 7)
        PlugGameplay_DoClassRef(archive, VisEntFx, PlugClassId_VisEntFxModel, chunkId);
}

// Version 6 stored the effect model's four parts in place: a new effect model
// takes them through its member records. The effect class is built with the
// weapons; while its registry row is a record it has no such members, and the
// parts are released.
void CPlugVehicleVisModelShared::ReadVisEntFxParts(CClassicArchive* archive)
{
    // A new effect model replaces the one held before. If none could be made, the loop still runs
    // and the parts are only read and released.
    MwNod_SetRef(VisEntFx, CMwNod_CreateByClassId(PlugClassId_VisEntFxModel));
    static const char* const Parts[] = {"Part_Deactivated", "Part_DeactivatedShot", "Part_TeleportSpawn",
                                        "Part_TeleportUnspawn"};
    for (const char* name : Parts)
    {
        // Each part is read whether or not a member takes it, since the next part follows directly
        // in the stream.
        CMwNod* part = nullptr;
        archive->DoNodRef(part);
        const CMwMemberInfo* member =
            VisEntFx ? CMwClassInfo_FindMemberByNameInherited(VisEntFx->GetClassInfo(), name) : nullptr;
        if (member && member->Type == MwMemberType_Class)
        {
            auto** slot = static_cast<CMwNod**>(member->GetField(VisEntFx));
            // A counted member takes its own reference here, so the release of the local below
            // does not take the nod away from it.
            if (member->IsCountedNods())
                MwNod_SetRef(*slot, part);
            else
                *slot = part;
        }
        // Gives back the local's reference; a part that no member took is let go here.
        MwNod_SetRef(part, nullptr);
    }
}

void CPlugVehicleVisModelShared::ArchiveVisuals(CClassicArchive* archive, u32 chunkId)
{
    // Two separate chunks share this method. The short one returns early, as its version numbers
    // have nothing to do with those further down.
    if (chunkId == 0x090E8023)
    {
        u32 version = 1;
        if (!ArchiveChunkVersion(archive, chunkId, &version))
            return;
        PlugVehicleVis_DoRefs(archive, NodRefs7, 2);
        if (version >= 1)
            for (u32* nat : {&SharedNat1, &SharedNat2, &SharedNat3, &SharedNat4})
                archive->DoNat32(nat);
        return;
    }
    u32 version = 6;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    PlugVehicleVis_DoRefs(archive, NodRefs9, 3);
    if (version >= 2)
        archive->DoNodRef(NodRefs9[3]);
    // From version 3 on slots 4 to 6 are stored. Below that, reading gives slot 4 the nod of slot
    // 3; at version 1 slot 3 was not read either, so slot 4 takes whatever it held before.
    if (version >= 3)
        PlugVehicleVis_DoRefs(archive, &NodRefs9[4], 3);
    else if (!archive->IsWriting)
        MwNod_SetRef(NodRefs9[4], NodRefs9[3]);
    if (version >= 4)
        PlugVehicleVis_DoRefs(archive, &NodRefs9[7], 2);
    if (version >= 5)
        PlugVehicleVis_DoRefs(archive, &NodRefs9[9], 2);
    // The first twelve are stored in each version, after the NodRefs9 slots that the version has;
    // the thirteenth comes with version 6.
    PlugVehicleVis_DoRefs(archive, NodRefs8, 12);
    if (version >= 6)
        archive->DoNodRef(NodRefs8[12]);
}

void CPlugVehicleVisModelShared::OnArchiveLoaded()
{
    // Back to one variant, so that a later read without chunk 0x090E8006 makes a single pass.
    VariantCount = 1;
    // The flag is only raised here, never cleared, so a stored 1 stays. Unassigned suspension
    // names are left out because they could otherwise match a node whose own name is unassigned
    // and mark it.
    for (u32 i = 0; i < NodeEntries.GetCount(); i++)
        for (const CMwId& suspension : PlugVehicleVis_SuspensionNames)
            if (NodeEntries[i].NodeName == suspension && !suspension.IsUnassigned())
                NodeEntries[i].IsSuspension = 1;
    // Groups made by the old chunk read their list only: their masks now.
    for (u32 i = 0; i < MaterialGroups.GetCount(); i++)
        if (auto* group = MwNod_Cast<CPlugVehicleMaterialGroup>(MaterialGroups[i]))
            group->RebuildMask();
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleVisModelShared);
