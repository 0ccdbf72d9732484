/*
 * Saves, loads, copies and measures a mesh with several levels of detail, and can merge the
 * visuals of a level into one. Loading and saving share one path: ArchiveChunk calls ArchiveBody,
 * which walks the fields in stored order and tests the chunk version before each later addition.
 * Shaded geometries name visuals and materials by index, and the statistics, dependency and merge
 * methods start from those indices. The vertex counts per level are not stored, so OnArchiveLoaded
 * rebuilds them. Two one-shot switches, a member for saving and a thread-local for reading, send
 * the visual list through ArchiveVisualsSpending.
 */
#include "PlugSolid2Model.h"

#include "ClassicArchive.h"
#include "ClassicMem.h"
#include "ClassicPrintf.h"
#include "GmArchive.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "PlugModelArchive.h"
#include "PlugSkel.h"
#include "PlugSolidGenInfo.h"
#include "PlugVertexFormat.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "SystemFid.h"

#include <cstring>

namespace
{

// What the object file's header says of a solid model; readers do not look at it.
constexpr u32 HeaderWordWritten = 5;

// Per stored shaded geometry: visual or nod, material, the dropped word, mask.
constexpr u32 ShadedGeomMinBytes = 12;
// Per stored light: name, the nod flag, a nod, 12 floats, 3 bools, a bool.
constexpr u32 LightMinBytes = 4 + 4 + 4 + 48 + 12 + 4;

// Each value lands in a local and is lost, but the stream moves on 4 bytes per word, which keeps
// the fields after it in step.
void DropWords(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        u32 dropped = 0;
        archive->DoNat32(&dropped);
    }
}

// The retired chunk's content: two nod lists and two lists of records, all
// read and dropped.
void ReadRetiredChunk(CClassicArchive* archive)
{
    for (u32 list = 0; list < 2; list++)
    {
        // The nods are read as real references, not skipped as bytes, because a nod met again
        // later in the stream is stored as its index only. The owner lets them go at the end of
        // each pass.
        CMwNodBufferOwner nods;
        PlugModelArchive_NodList(archive, nods.Nods);
    }
    // {u32; GmMat3; 3 floats} then {u32; 12 floats}.
    const u32 recordWords[2] = {1 + 9 + 3, 1 + 12};
    // Both layouts come to 13 words, so a record of either list takes 52 bytes.
    for (u32 words : recordWords)
    {
        const u32 count = PlugModelArchive_Count(archive, 0, words * 4);
        for (u32 i = 0; i < count; i++)
            DropWords(archive, words);
    }
}

// Freed geometry is handed back to the system in steps of this much, so that
// the heap does not keep it while the saved body grows in a block of its own.
constexpr u64 SpentBytesPerReturn = 16u << 20;

// Set while a reader wants the next model's later fields, not its geometry.
thread_local bool ReadWithoutGeometry = false;

// A visual of this model's own file (no file of its own), with arrays of its
// own (no streams or skin), gives them back once written or read: nothing
// later in the stream reads them, and a nod met again is stored as its index
// only. A written one must be held by this model alone, and so must its index
// buffer; a read one belongs to a model that is not kept. Answers about how
// many bytes it freed.
u64 LetGoOfVisualGeometry(CMwNod* nod, bool written)
{
    auto* visual = MwNod_Cast<CPlugVisual3D>(nod);
    if (!visual || visual->Fid || visual->GetStreamCount() != 0 || visual->GetSkin() ||
        (written && visual->RefCount != 1))
        return 0;
    const auto* indexed = MwNod_Cast<CPlugVisualIndexed>(visual);
    const CPlugIndexBuffer* indices = indexed ? indexed->GetIndexBuffer() : nullptr;
    if (indices && (indices->Fid || (written && indices->RefCount != 1)))
        return 0;
    // The size has to be taken before Reset, while the geometry is still there. For example, 1000
    // vertices of 32 bytes and 3000 indices of 2 bytes give 32000 + 6000 = 38000.
    const u64 bytes = u64(visual->GetVertexCount()) * visual->GetBytesPerVertex() + u64(visual->GetIndexCount()) * 2;
    visual->Reset(true);
    visual->ReleaseOwnVertexData();
    return bytes;
}

} // namespace

// Assigning here relies on the default initialiser of Light: it is null before the assignment, so
// MwNod_SetRef has no old nod to release.
CPlugSolid2Model_Light::CPlugSolid2Model_Light(const CPlugSolid2Model_Light& other)
{
    *this = other;
}

CPlugSolid2Model_Light& CPlugSolid2Model_Light::operator=(const CPlugSolid2Model_Light& other)
{
    Name = other.Name;
    Location = other.Location;
    for (u32 i = 0; i < 3; i++)
        Flags[i] = other.Flags[i];
    // The light nod is shared between the copies, each holding its own count on it; a plain
    // pointer copy would release it once too often in the destructors.
    MwNod_SetRef(Light, other.Light);
    return *this;
}

CPlugSolid2Model_Light::~CPlugSolid2Model_Light()
{
    MwNod_SetRef(Light, nullptr);
}

CPlugSolid2Model::CPlugSolid2Model()
{
}

// The nod lists hold counted references as raw pointers, so each count is given back by hand here.
// Lights and the pre-light record are owned outright and deleted. SourceFid carries no count and
// is left alone.
CPlugSolid2Model::~CPlugSolid2Model()
{
    ClearLights();
    delete PreLightGenInfo;
    MwNodBuffer_ReleaseAll(LightUserModels);
    MwNodBuffer_ReleaseAll(MaterialUsers);
    MwNodBuffer_ReleaseAll(Materials);
    MwNodBuffer_ReleaseAll(FurtherVisuals);
    MwNodBuffer_ReleaseAll(Visuals);
    MwNod_SetRef(Skel, nullptr);
}

MW_DEFINE_CLASS(CPlugSolid2Model, 0x090BB000, MwClass_Creatable);

// The id 0x090BB000 is listed twice because the body and the file header each have a chunk of that
// id: ArchiveChunk handles the first and ArchiveHeaderChunk the second. 0x090BB001 is accepted on
// reading only.
MW_DEFINE_CHUNKS(CPlugSolid2Model,
    {0x090BB000, MwChunk_ReadWrite},
    {0x090BB001, MwChunk_ReadOnly},
    {0x090BB000, MwChunk_HeaderOnly});

void CPlugSolid2Model::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090BB000:
            ArchiveBody(archive);
            break;
        case 0x090BB001:
        {
            u32 version = 0;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ReadRetiredChunk(archive);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugSolid2Model::ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy)
{
    if (*chunkId != 0x090BB000)
    {
        Super::ArchiveHeaderChunk(archive, chunkId, isHeavy);
        return;
    }
    // A local copy is archived, so a read overwrites only the local and the header word has no
    // influence on how the body is read.
    u32 word = HeaderWordWritten;
    archive->DoNat32(&word);
}

void CPlugSolid2Model::OnArchiveLoaded()
{
    // This needs the distances, shaded geometries and visuals all in place, so it cannot run from
    // within ArchiveBody's earlier steps.
    ComputeLodVertexCounts();
    SourceFid = Fid;
}

// Writing starts from the newest version and so passes through every later field; reading replaces
// version with the stored one, and fields newer than that keep the value they had. A version 5
// file, for example, brings its visuals inside the shaded geometries and has the wide text, but no
// material folder and no lights.
void CPlugSolid2Model::ArchiveBody(CClassicArchive* archive)
{
    u32 version = PlugSolid2Model_ChunkVersion;
    if (!ArchiveChunkVersion(archive, 0x090BB000, &version))
        return;
    Id.Archive(archive);
    ArchiveShadedGeoms(archive, version);
    if (version >= 6)
    {
        // Each direction looks at its own switch only: a save at the member, a read at the
        // thread's flag. The stored form is the same on both branches, so a file does not show
        // which one wrote it.
        if (archive->IsWriting ? SpendVisualsOnSave != 0 : ReadWithoutGeometry)
            ArchiveVisualsSpending(archive);
        else
            PlugModelArchive_NodList(archive, Visuals);
    }
    PlugModelArchive_IdList(archive, MaterialIds);
    PlugModelArchive_NodList(archive, Materials);
    archive->DoNodRef(Skel);
    if (version >= 1)
    {
        const u32 count = PlugModelArchive_Count(archive, LodDistances.Count, 4);
        if (!archive->IsWriting && !LodDistances.SetCount(count))
            return;
        for (u32 i = 0; i < count; i++)
            archive->DoReal(&LodDistances[i]);
    }
    if (version >= 2)
        archive->DoNat32(&Kind);
    if (version >= 3)
        ArchivePreLight(archive);
    if (version >= 4)
        archive->DoNat64(&CreationTime);
    if (version >= 5)
        archive->DoStringInt(&WideText);
    if (version >= 7)
        archive->DoStringInt(&MaterialFolder);
    if (version >= 8)
        ArchiveLights(archive);
    if (version >= 9)
        PlugModelArchive_NodList(archive, MaterialUsers);
    if (version >= 10)
        ArchiveLightUserModels(archive);
    if (version >= 11)
        archive->DoNat32(&ValueWord);
    if (version >= 12)
        archive->DoData(&FlagsWord, 4);
    if (version >= 13)
        archive->DoNat32(&ConversionWord);
    if (version >= 14)
    {
        // Files for release carry no text, and the model follows its file.
        if (archive->IsWriting && archive->FilterR)
            Text.Clear();
        archive->DoString(&Text);
    }
}

// The visual list as PlugModelArchive_NodList stores it, each visual's
// geometry let go as soon as it is written or read. What a save frees goes
// back to the system in steps, while the saved body grows.
void CPlugSolid2Model::ArchiveVisualsSpending(CClassicArchive* archive)
{
    const bool writing = archive->IsWriting;
    u32 count = Visuals.Count;
    if (writing)
    {
        // Cleared before the first visual goes out, so the request covers one save only.
        SpendVisualsOnSave = 0;
        archive->WriteNat32(count);
    }
    else
    {
        // Cleared before the list is read, so that a solid model met inside one of these visuals
        // would still keep its geometry.
        ReadWithoutGeometry = false;
        MwNodBuffer_ReleaseAll(Visuals);
        count = PlugModelArchive_Count(archive, 0, 4);
        if (!Visuals.SetCount(count))
            return;
    }
    u64 spent = 0;
    for (u32 i = 0; i < count; i++)
    {
        // DoNodRef works on a counted reference, so the new slot must hold null and not whatever
        // the resized list left there.
        if (!writing)
            Visuals.Items[i] = nullptr;
        archive->DoNodRef(Visuals.Items[i]);
        spent += LetGoOfVisualGeometry(Visuals.Items[i], writing);
        // Pages go back once 16 MiB have gathered, and after the last visual for any remainder.
        // With three visuals of 10 MiB each, the second brings spent to 20 MiB and triggers a
        // return, and the third triggers one for its own 10 MiB because it ends the list.
        if (writing && spent > 0 && (spent >= SpentBytesPerReturn || i + 1 == count))
        {
            ClassicMem_ReturnFreePages();
            spent = 0;
        }
    }
}

// A caller can pass the answer back in after its read, which restores the state an outer reader on
// the same thread had set.
bool PlugSolid2Model_SetReadWithoutGeometry(bool on)
{
    const bool previous = ReadWithoutGeometry;
    ReadWithoutGeometry = on;
    return previous;
}

void CPlugSolid2Model::ArchiveShadedGeoms(CClassicArchive* archive, u32 version)
{
    const u32 count = PlugModelArchive_Count(archive, ShadedGeoms.Count, ShadedGeomMinBytes);
    if (!archive->IsWriting)
    {
        ShadedGeoms.SetCount(0);
        if (!ShadedGeoms.SetCount(count))
            return;
        // Defaults come first because a version 0 file stores no level mask: its geometries keep
        // 0xFFFFFFFF and are drawn at every level.
        for (u32 i = 0; i < count; i++)
            ShadedGeoms[i] = CPlugSolid2Model_ShadedGeom();
        // Older files list each geometry's visual in place.
        if (version < 6)
        {
            MwNodBuffer_ReleaseAll(Visuals);
            if (!Visuals.SetCount(count))
                return;
            for (u32 i = 0; i < count; i++)
                Visuals[i] = nullptr;
        }
    }
    for (u32 i = 0; i < count; i++)
    {
        CPlugSolid2Model_ShadedGeom& geom = ShadedGeoms[i];
        // Before version 6 geometry i carries visual i itself, so the index is implied by position
        // and the visual list has exactly as many slots as there are geometries. From version 6 on
        // only the index is stored, and several geometries may share a visual.
        if (version < 6)
        {
            archive->DoNodRef(Visuals[i]);
            geom.VisualIndex = i;
        }
        else
            archive->DoNat32(&geom.VisualIndex);
        archive->DoNat32(&geom.MaterialIndex);
        // The word keeps its place in the layout: all ones are written, and what is read is
        // ignored.
        u32 unused = 0xFFFFFFFFu;
        archive->DoNat32(&unused);
        if (version >= 1)
            archive->DoNat32(&geom.LodMask);
    }
}

void CPlugSolid2Model::ArchiveLights(CClassicArchive* archive)
{
    // The old lights must go before the loop, since it appends with Add and then takes Lights[i]
    // to be the record just added.
    if (!archive->IsWriting)
        ClearLights();
    const u32 count = PlugModelArchive_Count(archive, Lights.Count, LightMinBytes);
    for (u32 i = 0; i < count; i++)
    {
        if (!archive->IsWriting)
            Lights.Add(new CPlugSolid2Model_Light());
        CPlugSolid2Model_Light& light = *Lights[i];
        light.Name.Archive(archive);
        // Writing always states that a nod follows, even a null one. Only a read can find 0 here,
        // and then a string stands in the nod's place and is read and dropped to stay in step.
        u32 hasNod = 1;
        archive->DoBool(&hasNod);
        if (hasNod)
            archive->DoNodRef(light.Light);
        else
        {
            CFastString dropped;
            archive->DoString(&dropped);
        }
        light.Location.Archive(*archive);
        for (u32& flag : light.Flags)
            archive->DoBool(&flag);
        // Written as 0, so no vector follows in saved files; a stored vector of three words is
        // stepped over.
        u32 hasVector = 0;
        archive->DoBool(&hasVector);
        if (hasVector)
            DropWords(archive, 3);
    }
}

void CPlugSolid2Model::ArchiveLightUserModels(CClassicArchive* archive)
{
    PlugModelArchive_NodList(archive, LightUserModels);
    const u32 count = PlugModelArchive_Count(archive, LightJoints.Count, 8);
    if (!archive->IsWriting && !LightJoints.SetCount(count))
        return;
    for (u32 i = 0; i < count; i++)
    {
        archive->DoNat32(&LightJoints[i].Light);
        archive->DoNat32(&LightJoints[i].Joint);
    }
}

void CPlugSolid2Model::ArchivePreLight(CClassicArchive* archive)
{
    // On writing the flag mirrors the pointer, so the allocation below can only happen on reading.
    // A record that is already there is read into again, not replaced.
    u32 has = PreLightGenInfo ? 1 : 0;
    archive->DoBool(&has);
    if (!has)
        return;
    if (!PreLightGenInfo)
        PreLightGenInfo = new CPlugSolidGenInfo();
    PreLightGenInfo->Archive(archive);
}

// The list holds plain owning pointers, so shrinking it alone would leak the records; each is
// deleted first.
void CPlugSolid2Model::ClearLights()
{
    for (u32 i = 0; i < Lights.Count; i++)
        delete Lights[i];
    Lights.SetCount(0);
}

void CPlugSolid2Model::CopyFrom(const CPlugSolid2Model& source)
{
    // Without this test a self-copy would lose its lights, because ClearLights empties the list
    // before the loop below reads it.
    if (&source == this)
        return;
    Id = source.Id;
    FlagsWord = source.FlagsWord;
    Kind = source.Kind;
    BoundingBox = source.BoundingBox;
    MwNod_SetRef(Skel, source.Skel);
    ValueWord = source.ValueWord;
    MwNodBuffer_Copy(Visuals, source.Visuals);
    MwNodBuffer_Copy(FurtherVisuals, source.FurtherVisuals);
    MwNodBuffer_Copy(Materials, source.Materials);
    MaterialIds = source.MaterialIds;
    MaterialFolder = source.MaterialFolder;
    MwNodBuffer_Copy(MaterialUsers, source.MaterialUsers);
    ShadedGeoms = source.ShadedGeoms;
    ClearLights();
    // Each light record is duplicated because both models delete their own; the copies still share
    // the light nod. SpendVisualsOnSave is not copied, so it keeps this model's setting.
    for (u32 i = 0; i < source.Lights.Count; i++)
        Lights.Add(new CPlugSolid2Model_Light(*source.Lights[i]));
    MwNodBuffer_Copy(LightUserModels, source.LightUserModels);
    LightJoints = source.LightJoints;
    LodDistances = source.LodDistances;
    LodVertexCounts = source.LodVertexCounts;
    if (source.PreLightGenInfo)
    {
        if (!PreLightGenInfo)
            PreLightGenInfo = new CPlugSolidGenInfo();
        PreLightGenInfo->CopyFrom(*source.PreLightGenInfo);
    }
    else
    {
        delete PreLightGenInfo;
        PreLightGenInfo = nullptr;
    }
    CreationTime = source.CreationTime;
    // The source's own file is preferred when its nod is loaded; otherwise the file the source
    // itself came from is passed on, so a copy of a copy still leads back to the first file.
    SourceFid = source.Fid && source.Fid->IsNodLoadedAnywhere() ? source.Fid : source.SourceFid;
    ConversionWord = source.ConversionWord;
}

// All entries of Visuals count, whatever level draws them, and the BoundingBox field is neither
// read nor changed. Without any visual the result stays the empty box.
void CPlugSolid2Model::ComputeBoundingBox(GmBox* out) const
{
    out->SetEmpty();
    for (u32 i = 0; i < Visuals.Count; i++)
        if (CPlugVisual* visual = MwNod_Cast<CPlugVisual>(Visuals[i]))
            out->AddBox(visual->GetBoundingBox());
}

// A geometry counts when its mask shares at least one bit with mask, so a geometry with levels 0
// and 1 (mask 3) is counted for mask 2. The sums run over geometries: a visual used by two of them
// is added twice.
void CPlugSolid2Model::GetLodStatistics(u32 mask, u32* vertices, u32* triangles, u32* primitives) const
{
    *vertices = *triangles = *primitives = 0;
    for (u32 i = 0; i < ShadedGeoms.Count; i++)
    {
        const CPlugSolid2Model_ShadedGeom& geom = ShadedGeoms[i];
        if (!(geom.LodMask & mask) || !geom.Enabled)
            continue;
        auto* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(GetVisual(geom.VisualIndex));
        if (!visual)
            continue;
        *primitives += 1;
        *vertices += visual->GetVertexCount();
        *triangles += visual->GetIndexCount() / 3;
    }
}

void CPlugSolid2Model::ComputeLodVertexCounts()
{
    // Two distances separate three levels. A geometry of 100 vertices with mask 5 then adds 100 to
    // levels 0 and 2 and nothing to level 1.
    const u32 levels = GetLodCount();
    if (!LodVertexCounts.SetCount(levels))
        return;
    for (u32 k = 0; k < levels; k++)
    {
        LodVertexCounts[k] = 0;
        for (u32 i = 0; i < ShadedGeoms.Count; i++)
        {
            // The test of k comes first because shifting a 32-bit value by 32 or more is
            // undefined. Levels from 32 on have no mask bit and keep a total of 0.
            if (k >= 32 || !(ShadedGeoms[i].LodMask & (1u << k)))
                continue;
            if (auto* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(GetVisual(ShadedGeoms[i].VisualIndex)))
                LodVertexCounts[k] += visual->GetVertexCount();
        }
    }
}

void CPlugSolid2Model::CollectDependencies(CFastBuffer<CSystemFid*>& fids) const
{
    auto addFileOf = [&fids](const CMwNod* nod) {
        if (!nod || !nod->Fid)
            return;
        // The search covers the whole list, including what the caller had in it before, so
        // repeated calls for several models into one list stay free of duplicates.
        for (CSystemFid* listed : fids)
            if (listed == nod->Fid)
                return;
        fids.Add(nod->Fid);
    };
    for (const CPlugSolid2Model_ShadedGeom& geom : ShadedGeoms)
    {
        addFileOf(GetVisual(geom.VisualIndex));
        // An index past the list, such as PlugSolid2Model_NoIndex, becomes null, which addFileOf
        // ignores.
        addFileOf(geom.MaterialIndex < Materials.Count ? Materials[geom.MaterialIndex] : nullptr);
    }
}

// Works in two passes: the geometries mark which visuals the levels use and sum their vertices,
// then the marked visuals are appended in list order. Finding none, or just one, ends early
// without building anything.
bool CPlugSolid2Model::MergeVisualsOfLod(CMwNod** out, u32 mask) const
{
    CFastBuffer<u8> marked;
    if (!marked.SetCount(Visuals.Count))
        return false;
    for (u32 i = 0; i < Visuals.Count; i++)
        marked[i] = 0;
    u32 markedCount = 0, vertexTotal = 0;
    CPlugVisualIndexed* last = nullptr;
    for (u32 i = 0; i < ShadedGeoms.Count; i++)
    {
        const CPlugSolid2Model_ShadedGeom& geom = ShadedGeoms[i];
        auto* visual = MwNod_Cast<CPlugVisualIndexed>(GetVisual(geom.VisualIndex));
        // A non-null visual also proves that VisualIndex lies inside Visuals, so this test must
        // stay ahead of the accesses to marked.
        if (!(geom.LodMask & mask) || !visual)
            continue;
        if (!marked[geom.VisualIndex])
            markedCount++;
        marked[geom.VisualIndex] = 1;
        vertexTotal += visual->GetVertexCount();
    }
    // The plain cast holds because only nods that passed the cast to CPlugVisualIndexed above were
    // marked. The last marked visual also serves as the model for the merged skin header and
    // vertex format.
    for (u32 i = 0; i < Visuals.Count; i++)
        if (marked[i])
            last = static_cast<CPlugVisualIndexed*>(Visuals[i]);
    if (markedCount == 0)
        return true;
    if (markedCount == 1)
    {
        MwNod_SetRef(*out, last);
        return true;
    }
    // Indices are 16 bits: a level that does not fit one visual stays as it is.
    if (vertexTotal > 0x10000u)
        return false;

    // The reference holder keeps the new visual alive while it is built and frees it on the early
    // return below; the caller's count is taken only at the end.
    CMwNodRef mergedRef(new CPlugVisualIndexedTriangles());
    auto* merged = static_cast<CPlugVisualIndexedTriangles*>(mergedRef.Get());
    const u16 joints = Skel ? static_cast<const CPlugSkel*>(Skel)->JointCount : 0;
    SPlugVisualSkin* skin = merged->GetOrCreateSkin();
    const SPlugVisualSkin* lastSkin = last->GetSkin();
    if (lastSkin)
        std::memcpy(skin->Header, lastSkin->Header, sizeof(skin->Header));
    // Bone names get a slot per joint only if the last visual has names. Otherwise the table stays
    // empty, and the bounds test in RemapInfluences then skips every name.
    skin->BoneIds.SetCount(lastSkin && lastSkin->BoneIds.Count ? joints : 0);
    for (u32 j = 0; j < skin->BoneIds.Count; j++)
        skin->BoneIds[j] = CMwId();
    // The merged bone table maps each bone to itself, so influence bytes in the merged stream can
    // be skeleton joint numbers directly.
    skin->Bones.SetCount(joints);
    for (u32 j = 0; j < joints; j++)
        skin->Bones[j] = j;
    if (!merged->EnsureIndexBuffer())
        return false;

    // The merged format is what the last visual has, cut down to positions, blend weights, blend
    // indices and normals; colours and texture coordinates are not carried over.
    u32 usage = 0;
    last->GetUsageMask(&usage, false);
    usage &= PlugVertexMask_Position | PlugVertexMask_BlendWeightField | PlugVertexMask_BlendIndices |
             PlugVertexMask_Normal;
    CMwNodRef streamRef(new CPlugVertexStream());
    auto* stream = static_cast<CPlugVertexStream*>(streamRef.Get());
    stream->SetIsStatic(false);
    stream->SetFormat(&usage, vertexTotal, nullptr);

    // Both offsets grow by what each visual brought. After a first visual of 300 vertices and 900
    // indices, the second starts at vertex 300 and index 900, and its vertex 5 becomes 305.
    u32 vertexOffset = 0, indexOffset = 0;
    for (u32 i = 0; i < Visuals.Count; i++)
    {
        if (!marked[i])
            continue;
        auto* visual = static_cast<CPlugVisualIndexed*>(Visuals[i]);
        stream->CopyVertexDataFromVisual(visual, vertexOffset);
        merged->AppendIndicesFrom(visual, indexOffset, u16(vertexOffset));
        // This runs after the vertex copy because it rewrites the copied bytes in place, leaving
        // the source visual untouched.
        if (usage & PlugVertexMask_BlendIndices)
            RemapInfluences(merged, visual, stream, vertexOffset, usage);
        vertexOffset += visual->GetVertexCount();
        indexOffset += visual->GetIndexCount();
    }
    // Until the stream is added the merged visual has indices but no vertices, so the box is
    // updated afterwards.
    merged->AddVertexStream(stream, 0);
    merged->UpdateBBox();
    MwNod_SetRef(*out, merged);
    return true;
}

// Materials without a custom part are passed over. The pairs are appended as found, so a bitmap
// used by two materials is listed twice.
void CPlugSolid2Model::CollectMaterialBitmaps(std::vector<SPlugCustomBitmapPair>& list) const
{
    for (CMwNod* nod : Materials)
    {
        auto* material = MwNod_Cast<CPlugMaterial>(nod);
        const CPlugMaterialCustom* custom = material ? material->GetCustomMaterial() : nullptr;
        if (!custom)
            continue;
        std::vector<SPlugCustomBitmapPair> pairs;
        custom->GetBitmaps(pairs);
        // 0 and 1 are the values of boolean bindings; anything else is a bitmap.
        for (const SPlugCustomBitmapPair& pair : pairs)
            if (pair.Value != 0 && pair.Value != 1)
                list.push_back(pair);
    }
}

// Influence bytes number the entries of the visual's own bone table, which differs from visual to
// visual. They are translated through that table into joint numbers: with Bones = {4, 9}, a byte
// of 1 becomes 9, and name 1 moves to slot 9 of the merged skin. It must run once per vertex
// range, since a second pass would translate joint numbers again.
void CPlugSolid2Model::RemapInfluences(CPlugVisual* merged, CPlugVisual* visual, CPlugVertexStream* stream,
                                       u32 first, u32 usage)
{
    const SPlugVisualSkin* skin = visual->GetSkin();
    SPlugVisualSkin* mergedSkin = merged->GetSkin();
    if (!skin || !mergedSkin)
        return;
    // Bone tables that point past the merged skeleton are left out, not
    // written past the end.
    for (u32 j = 0; j < skin->Bones.Count && j < skin->BoneIds.Count; j++)
        if (skin->Bones[j] < mergedSkin->BoneIds.Count)
            mergedSkin->BoneIds[skin->Bones[j]] = skin->BoneIds[j];
    const SPlugVertexAttribute* attribute = stream->FindAttribute(PlugVertexUsage_BlendIndices);
    if (!attribute)
        return;
    u8* data = nullptr;
    u32 count = 0;
    stream->GetDataView(&data, &count, attribute);
    const u32 stride = attribute->GetStride();
    u32 header = 0;
    std::memcpy(&header, skin->Header, sizeof(header));
    const u32 influences = CPlugVisual::GetInfluenceCount(header, &usage);
    // Only the range just copied for this visual is touched, cut off at the stream's own vertex
    // count. The attribute holds four influence bytes, hence the limit on k.
    for (u32 v = first; data && v < first + visual->GetVertexCount() && v < count; v++)
        for (u32 k = 0; k < influences && k < 4; k++)
        {
            u8& byte = data[v * stride + k];
            // A byte outside the bone table has no translation and stays as it is.
            if (byte < skin->Bones.Count)
                byte = u8(skin->Bones[byte]);
        }
}

// The box is computed once from all visuals, so every line shows the same size; the stored half
// extents are doubled to give full ones.
void CPlugSolid2Model_LogLodStatistics(const CPlugSolid2Model* model, CFastString& text)
{
    GmBox box;
    model->ComputeBoundingBox(&box);
    // The bound is inclusive because there is one level more than there are distances; the limit
    // of 32 keeps the shift for the mask defined.
    for (u32 i = 0; i <= model->LodDistances.Count && i < 32; i++)
    {
        u32 vertices = 0, triangles = 0, primitives = 0;
        model->GetLodStatistics(1u << i, &vertices, &triangles, &primitives);
        FastString_AppendFormat(text, "Lod %2d : cPrim = %2d, cVert=%5d, cTri=%5d, size = (%3.2f %3.2f %3.2f) \r\n",
                                int(i), int(primitives), int(vertices), int(triangles), double(2.f * box.HalfSize.x),
                                double(2.f * box.HalfSize.y), double(2.f * box.HalfSize.z));
    }
}

MW_DEFINE_NO_MEMBERS(CPlugSolid2Model);
