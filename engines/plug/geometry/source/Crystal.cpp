/*
 * Keeps a polygon mesh as pools of vertices, edges and faces that name one another by handle, and
 * archives it. One set of functions serves reading and writing, with version tests choosing the
 * fields. ArchiveCrystal runs header, tables and edges, geometry, face and vertex records, then
 * the tail; a read also links the edges before the tail and rebuilds at the end. Geometry travels
 * as CCrystalMeshData, where faces name vertices by dense index instead of handle. Records and
 * tags are matched to elements by pool order alone. A read that fails midway leaves the crystal
 * partly filled.
 */
#include "Crystal.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"

#include <cstring>

namespace
{

// Fails the load of a crystal whose data cannot be trusted.
bool RefuseCrystal(const char* why)
{
    ClassicLog_LogLinef("[Plug] CCrystal: %s", why);
    ClassicArchive_OnReadFailure();
    return false;
}

void DropNat32(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        u32 dropped = 0;
        archive->ReadNat32(&dropped);
    }
}

// A u32 count followed by that many u32, read and dropped.
bool DropNat32List(CClassicArchive* archive)
{
    u32 count = 0;
    archive->ReadNat32(&count);
    // Both checks come before the multiplication, which is done in u32: a count of 0x40000001
    // would otherwise wrap to a skip of 4 bytes.
    if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4))
        return false;
    archive->Skip(count * 4);
    return true;
}

} // namespace

// A file older than version 13 carries no step table, so a new crystal that loads one keeps these
// three steps.
CCrystal::CCrystal()
{
    Steps.Add({4, 64.f});
    Steps.Add({2, 128.f});
    Steps.Add({1, 192.f});
}

CCrystal::~CCrystal()
{
    ClearGroups();
    Vertices.Clear();
    Edges.Clear();
    Faces.Clear();
}

// Groups holds owning pointers, so each group is deleted before the array goes.
void CCrystal::ClearGroups()
{
    for (u32 i = 0; i < Groups.Count; i++)
        delete Groups[i];
    Groups.Free();
}

// Element records.

void CCrystalVertex::Setup(u32 handle, u32 attributeCount)
{
    Handle = handle;
    Edges.Clear();
    Faces.Clear();
    Tag = 0;
    std::memset(Attributes, 0, sizeof(Attributes));
    AttributeCount = attributeCount < Crystal_MaxAttributes ? attributeCount : Crystal_MaxAttributes;
}

// Closes the gap so the remaining order is kept: removing 8 from {5, 8, 9} moves 9 to index 1 and
// leaves two. A handle that is not listed changes nothing, and of duplicates just the first goes.
void CCrystalVertex::RemoveEdge(u32 edge)
{
    const u32 index = Edges.IndexOf(edge);
    if (index == 0xFFFFFFFFu)
        return;
    for (u32 i = index + 1; i < Edges.Count; i++)
        Edges[i - 1] = Edges[i];
    Edges.Count--;
}

// With check false the handle is appended without a search, so the caller must know that it is not
// listed yet.
void CCrystalVertex::AddFace(u32 face, bool check)
{
    if (check && Faces.IndexOf(face) != 0xFFFFFFFFu)
        return;
    Faces.Add(face);
}

void CCrystalEdge::Setup(u32 handle, u32 attributeCount)
{
    *this = CCrystalEdge{};
    Handle = handle;
    AttributeCount = attributeCount < Crystal_MaxAttributes ? attributeCount : Crystal_MaxAttributes;
}

u32 CCrystalEdge::GetOtherVertex(u32 vertex) const
{
    if (vertex == VertexA)
        return VertexB;
    if (vertex == VertexB)
        return VertexA;
    return CrystalHandle_None;
}

void CCrystalFace::Setup(u32 handle, u32 attributeCount)
{
    *this = CCrystalFace{};
    Handle = handle;
    AttributeCount = attributeCount < Crystal_MaxAttributes ? attributeCount : Crystal_MaxAttributes;
}

// Relies on the numbering of the kinds, quads lowest and triangles next; a kind above
// CrystalFace_SmoothTriangle gets no corners. AddDefaultUvSet reads CornerCount, so the kind is
// set first.
void CCrystalFace::SetKind(u32 kind)
{
    Kind = kind;
    CornerCount = kind <= CrystalFace_SmoothQuad ? 4 : kind <= CrystalFace_SmoothTriangle ? 3 : 0;
}

// Corner 0 keeps its default; a triangle's other corners get (1,0) and (0,1), a quad's (1,0),
// (1,1) and (0,1). A face that already has two sets is left alone.
void CCrystalFace::AddDefaultUvSet()
{
    if (UvSetCount >= 2)
        return;
    SCrystalUvSet& set = UvSets[UvSetCount++];
    set = SCrystalUvSet{};
    set.CornerCount = CornerCount;
    if (CornerCount == 3)
    {
        set.Uvs[1] = {1.f, 0.f};
        set.Uvs[2] = {0.f, 1.f};
    }
    else if (CornerCount == 4)
    {
        set.Uvs[1] = {1.f, 0.f};
        set.Uvs[2] = {1.f, 1.f};
        set.Uvs[3] = {0.f, 1.f};
    }
}

// Takes the first group not in use before it adds one, and moves no other group, so their indices
// stay valid: with groups used, free, used, the result is 1 and the count stays 3.
u32 CCrystal::AddGroup(const char* name, u32 length)
{
    for (u32 i = 0; i < Groups.Count; i++)
    {
        CCrystalGroup* group = Groups[i];
        if (group->InUse)
            continue;
        group->Name.Set(name, length);
        group->Value = Crystal_NoIndex;
        group->InUse = 1;
        group->List.Clear();
        return i;
    }
    CCrystalGroup* group = new CCrystalGroup();
    group->Name.Set(name, length);
    Groups.Add(group);
    return Groups.Count - 1;
}

GmVec3 CCrystal::GetPosition(u32 vertex) const
{
    const CCrystalVertex* record = Vertices.Get(vertex);
    return record ? record->Position : GmVec3{0.f, 0.f, 0.f};
}

// Mesh data.

void CCrystal::GetMeshData(CCrystalMeshData* out)
{
    out->Leading = 0;
    out->SecondPositions.Clear();
    out->Positions.SetCount(Vertices.Count);
    u32 k = 0;
    Vertices.ForEach([&](CCrystalVertex& vertex, u32) {
        // Pools can have gaps, so each live vertex gets its dense rank here: slots 0, 2 and 5
        // become 0, 1 and 2. The face pass below turns handles into these ranks and therefore has
        // to come second.
        vertex.ExportIndex = k;
        out->Positions[k++] = vertex.Position;
    });
    out->Faces.SetCount(Faces.Count);
    k = 0;
    Faces.ForEach([&](const CCrystalFace& face, u32) {
        CCrystalMeshDataFace& record = out->Faces[k];
        record = CCrystalMeshDataFace{};
        record.CornerCount = face.CornerCount;
        record.UvLayerCount = face.UvSetCount;
        record.LayerWords[0] = k;
        for (u32 j = 0; j < face.CornerCount; j++)
        {
            // Positions and UVs are both taken through the same corner order, which keeps each UV
            // with its vertex.
            const u32 corner = Crystal_GetCornerOrder(face.CornerCount, j);
            const CCrystalVertex* vertex = Vertices.Get(face.Corners[corner]);
            record.PositionIndices[j] = record.SecondIndices[j] = vertex ? vertex->ExportIndex : 0;
            for (u32 g = 0; g < face.UvSetCount; g++)
                record.Uvs[g][j] = face.UvSets[g].Uvs[corner];
        }
        k++;
    });
}

namespace
{

// The count is tested against the stream before SetCount: with 120 bytes left, 10 positions of 12
// bytes pass and 11 are refused. When writing, the count is the buffer's own.
bool ArchivePositions(CClassicArchive* archive, CFastBuffer<GmVec3>& positions)
{
    u32 count = positions.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        if (!FastArray_CheckArchivedCount(count))
            return false;
        if (!FastArray_CheckArchivedBytes(archive, count, 12))
            return RefuseCrystal("more positions than the stream holds");
        positions.SetCount(count);
    }
    for (u32 i = 0; i < count; i++)
    {
        archive->DoReal(&positions[i].x);
        archive->DoReal(&positions[i].y);
        archive->DoReal(&positions[i].z);
    }
    return true;
}

bool ArchiveMeshDataFace(CClassicArchive* archive, CCrystalMeshDataFace& face, u32 positionCount)
{
    archive->DoNat32(&face.CornerCount);
    if (face.CornerCount > CrystalMeshData_MaxCorners)
        return RefuseCrystal("a mesh-data face has more than 8 corners");
    for (u32 j = 0; j < face.CornerCount; j++)
    {
        archive->DoNat32(&face.PositionIndices[j]);
        archive->DoNat32(&face.SecondIndices[j]);
        GmVec4& record = face.CornerRecords[j];
        archive->DoReal(&record.w);
        archive->DoReal(&record.x);
        archive->DoReal(&record.y);
        archive->DoReal(&record.z);
        if (!archive->IsWriting && face.PositionIndices[j] >= positionCount)
            return RefuseCrystal("a mesh-data corner names a position past the positions");
    }
    archive->DoNat32(&face.UvLayerCount);
    if (face.UvLayerCount > CrystalMeshData_MaxUvLayers)
        return RefuseCrystal("a mesh-data face has more than 4 UV layers");
    for (u32 g = 0; g < face.UvLayerCount; g++)
    {
        archive->DoNat32(&face.LayerWords[g]);
        for (u32 j = 0; j < face.CornerCount; j++)
        {
            archive->DoReal(&face.Uvs[g][j].x);
            archive->DoReal(&face.Uvs[g][j].y);
        }
    }
    return true;
}

} // namespace

bool CCrystalMeshData::Archive(CClassicArchive* archive)
{
    archive->DoNat32(&Leading);
    // Positions have to come before the faces, whose corners are checked against Positions.Count
    // as they are read.
    if (!ArchivePositions(archive, Positions) || !ArchivePositions(archive, SecondPositions))
        return false;
    u32 count = Faces.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // A face takes at least its corner and layer counts.
        if (!FastArray_CheckArchivedCount(count))
            return false;
        if (!FastArray_CheckArchivedBytes(archive, count, 8))
            return RefuseCrystal("more mesh-data faces than the stream holds");
        Faces.SetCount(count);
        // Corners and layers past the stored counts keep these defaults.
        for (u32 i = 0; i < count; i++)
            Faces[i] = CCrystalMeshDataFace{};
    }
    for (u32 i = 0; i < count; i++)
        if (!ArchiveMeshDataFace(archive, Faces[i], Positions.Count))
            return false;
    return true;
}

// The archive.
//
// Reading replaces the whole content. Every count is checked against what the
// stream still holds before anything is sized for it, and every index read is
// checked before it is used; what does not fit fails the load instead of being
// guessed at.

bool CCrystal::ArchiveCrystal(CClassicArchive* archive)
{
    CClassicProfilerScope scope("CCrystal::ArchiveCrystal");
    u32 version = Crystal_ArchiveVersion;
    archive->DoNat32(&version);
    if (!archive->IsWriting)
    {
        // A newer crystal would be misread as this one.
        if (version > Crystal_ArchiveVersion)
        {
            ClassicLog_LogLinef("[Plug] CCrystal: version %u is newer than %u, the crystal is not loaded", version,
                                Crystal_ArchiveVersion);
            ClassicArchive_OnReadFailure();
            return false;
        }
        // Cleared after the version test, so a crystal that is too new leaves the present content
        // as it was.
        ClearGroups();
        Vertices.Clear();
        Edges.Clear();
        Faces.Clear();
    }
    if (!ArchiveHeader(archive, version) || !ArchiveTablesAndEdges(archive, version))
        return false;
    // Groups are stored from version 22 and the face table from 21, so a version 21 file can have
    // faces but no group at this point. The added one gives face group index 0 something to name.
    if (Faces.Count && !Groups.Count)
        AddGroup("part");
    if (!ArchiveGeometry(archive))
        return false;
    ArchiveFaceRecords(archive, version);
    ArchiveVertexRecords(archive, version);
    if (!archive->IsWriting)
    {
        if (!LinkLoadedEdges())
            return false;
        // Handles are gathered first so that the face pool is not being walked while LinkFaceEdges
        // works.
        CFastBuffer<u32> faces;
        Faces.ForEach([&](const CCrystalFace&, u32 handle) { faces.Add(handle); });
        for (u32 i = 0; i < faces.Count; i++)
            LinkFaceEdges(faces[i]);
        // Gives each marked edge a number of its own from 2 up: marks 1, 0, 1 become 2, 0, 3. A
        // marked edge with Value 0 gets 1, and unmarked edges are left alone.
        if (version <= 10)
        {
            u32 mark = 2;
            Edges.ForEach([&](CCrystalEdge& edge, u32) {
                if (!edge.Mark)
                    return;
                edge.Mark = mark++;
                if (!edge.Value)
                    edge.Value = 1;
            });
        }
    }
    if (!ArchiveTail(archive, version))
        return false;
    if (!archive->IsWriting)
    {
        DirtyMarker = Crystal_DirtyAll;
        Crystallise();
    }
    return true;
}

// Steps 2 and 3: the step table and the groups.
bool CCrystal::ArchiveHeader(CClassicArchive* archive, u32 version)
{
    if (version >= 13)
    {
        archive->DoNat32(&StepWord);
        Steps.Archive(archive);
    }
    if (version < 22)
        return true;
    u32 count = Groups.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // A group takes at least 16 bytes.
        if (!FastArray_CheckArchivedCount(count))
            return false;
        if (!FastArray_CheckArchivedBytes(archive, count, 16))
            return RefuseCrystal("more groups than the stream holds");
        for (u32 i = 0; i < count; i++)
            Groups.Add(new CCrystalGroup());
    }
    for (u32 i = 0; i < count; i++)
    {
        CCrystalGroup* group = Groups[i];
        archive->DoBool(&group->InUse);
        archive->DoNat32(&group->Value);
        archive->DoString(&group->Name);
        group->List.Archive(archive);
    }
    return true;
}

// Also steps over the edges that files before version 21 hold, so each version test must match the
// bytes that version wrote even where the values are dropped. Version 6 has just the flag and
// CurveId; version 12 adds Mark and Value; from 14 the parent follows, and from 19 Flag and Color.
void CrystalEdge_ArchiveRecord(CCrystalEdge& edge, CClassicArchive* archive, u32 version)
{
    u32 unused = 0;
    archive->DoBool(&unused);
    archive->DoNat32(&edge.CurveId);
    if (version >= 11)
        archive->DoNat32(&edge.Mark);
    else if (version >= 7)
        archive->DoBool(&edge.Mark);
    if (version >= 8)
        archive->DoNat32(&edge.Value);
    if (version >= 14)
    {
        // In memory the parent is a handle already; none is stored as 0xFFFFFFFF.
        u32 parent = edge.Parent == CrystalHandle_None ? Crystal_NoParent : edge.Parent;
        archive->DoNat32(&parent);
        // T0 and T1 are in the stream only for an edge with a parent, so both directions must
        // decide on the same stored value.
        if (parent != Crystal_NoParent)
        {
            archive->DoReal(&edge.T0);
            archive->DoReal(&edge.T1);
        }
        if (!archive->IsWriting)
            edge.Parent = parent == Crystal_NoParent ? CrystalHandle_None : parent;
    }
    if (version >= 19)
    {
        archive->DoBool(&edge.Flag);
        archive->DoReal(&edge.Color.x);
        archive->DoReal(&edge.Color.y);
        archive->DoReal(&edge.Color.z);
        archive->DoReal(&edge.Color.w);
    }
}

// Step 4: the three handle tables and the edges with their vertex handles.
bool CCrystal::ArchiveTablesAndEdges(CClassicArchive* archive, u32 version)
{
    // Files before version 21 have no handle tables. Their edge records are read into a local and
    // dropped, just to bring the stream to the geometry behind them.
    if (version < 21)
    {
        if (archive->IsWriting)
            return true;
        u32 count = 0;
        archive->ReadNat32(&count);
        if (!FastArray_CheckArchivedCount(count))
            return false;
        if (!FastArray_CheckArchivedBytes(archive, count, 16))
            return RefuseCrystal("more edges than the stream holds");
        for (u32 i = 0; i < count; i++)
        {
            CCrystalEdge dropped;
            DropNat32(archive, 2);
            CrystalEdge_ArchiveRecord(dropped, archive, version);
        }
        return true;
    }
    if (!Vertices.ArchiveTable(archive) || !Edges.ArchiveTable(archive) || !Faces.ArchiveTable(archive))
        return false;
    Edges.ForEach([&](CCrystalEdge& edge, u32 handle) {
        u32 a = edge.VertexA;
        u32 b = edge.VertexB;
        // Setup clears the record, so it runs on reading alone; on writing it would wipe the edge
        // about to be stored.
        if (!archive->IsWriting)
            edge.Setup(handle, EdgeAttributeCount);
        archive->DoNat32(&a);
        archive->DoNat32(&b);
        // Ends are kept in ascending order, so 9 and 4 become VertexA 4 and VertexB 9, whatever
        // order the stream has.
        edge.VertexA = a < b ? a : b;
        edge.VertexB = a < b ? b : a;
        CrystalEdge_ArchiveRecord(edge, archive, version);
    });
    return true;
}

namespace
{

// A record face of kind 0 to 3 must have the corners its kind gives.
bool AreKindsSound(const CCrystalMeshData& data, const CFastBuffer<u32>& kinds)
{
    for (u32 k = 0; k < kinds.Count; k++)
    {
        // One kind belongs to each face, so both lists must have the same length. Kinds past
        // CrystalFace_SmoothTriangle are not held to a corner count.
        const u32 kind = kinds[k];
        const u32 corners = data.Faces[k].CornerCount;
        if (kind <= CrystalFace_SmoothQuad && corners != 4)
            return false;
        if (kind >= CrystalFace_FlatTriangle && kind <= CrystalFace_SmoothTriangle && corners != 3)
            return false;
    }
    return true;
}

} // namespace

// Step 6: the geometry as mesh data and the face kinds.
bool CCrystal::ArchiveGeometry(CClassicArchive* archive)
{
    CCrystalMeshData data;
    CFastBuffer<u32> kinds;
    if (archive->IsWriting)
    {
        GetMeshData(&data);
        // Walks the faces in the same order as GetMeshData, so kinds[k] belongs to data.Faces[k].
        Faces.ForEach([&](const CCrystalFace& face, u32) { kinds.Add(face.Kind); });
    }
    if (!data.Archive(archive))
        return false;
    if (archive->IsWriting)
    {
        for (u32 k = 0; k < kinds.Count; k++)
            archive->WriteNat32(kinds[k]);
        return true;
    }
    if (!FastArray_CheckArchivedBytes(archive, data.Faces.Count, 4))
        return RefuseCrystal("the face kinds are missing");
    kinds.SetCount(data.Faces.Count);
    for (u32 k = 0; k < kinds.Count; k++)
        archive->ReadNat32(&kinds[k]);
    if (!AreKindsSound(data, kinds))
        return RefuseCrystal("a face's kind and corner count disagree");
    SetFromMeshData(data, kinds.Items, false);
    return true;
}

// Step 7.
void CCrystal::ArchiveFaceRecords(CClassicArchive* archive, u32 version)
{
    Faces.ForEach([&](CCrystalFace& face, u32) {
        archive->DoNat32(&face.OwnerIndex);
        if (version < 20 && !archive->IsWriting)
        {
            u32 first = 0;
            u32 second = 0;
            archive->ReadBool(&first);
            archive->ReadBool(&second);
            if (first)
                DropNat32(archive, 4);
        }
        if (version >= 12)
        {
            u32 unused = 0;
            archive->DoNat32(&unused);
        }
        if (version >= 15)
            archive->DoNat32(&face.SmoothingGroup);
        // The flag is there for every face in versions 17 to 19, but the nine words follow just
        // for a flat triangle with the flag set.
        if (version >= 17 && version <= 19)
        {
            u32 present = 0;
            archive->ReadBool(&present);
            if (present && face.Kind == CrystalFace_FlatTriangle)
                DropNat32(archive, 9);
        }
        if (face.Kind == CrystalFace_SmoothQuad && version >= 5 && version <= 19)
        {
            u32 legacyPatch = 0;
            archive->ReadBool(&legacyPatch);
        }
        if (version >= 22)
            archive->DoNat32(&face.GroupIndex);
        // A face read without a group goes to group 0, which keeps GroupIndex usable as an index.
        if (!archive->IsWriting && face.GroupIndex == Crystal_NoIndex)
            face.GroupIndex = 0;
    });
}

// Step 8.
void CCrystal::ArchiveVertexRecords(CClassicArchive* archive, u32 version)
{
    // The vertices are walked for their number alone: one real each, written as 0.5 and dropped on
    // reading, and four more words in versions 11 to 19.
    Vertices.ForEach([&](CCrystalVertex&, u32) {
        f32 unused = 0.5f;
        archive->DoReal(&unused);
        if (version >= 11 && version <= 19)
            DropNat32(archive, 4);
    });
}

// Step 9, reading: parents become links again and edges join their vertices.
// An edge whose vertices do not resolve would leave faces and curves on
// nothing: the load fails.
bool CCrystal::LinkLoadedEdges()
{
    bool sound = true;
    Edges.ForEach([&](CCrystalEdge& edge, u32 handle) {
        // A parent that is the edge itself or does not resolve is cleared, so CutParentLoops finds
        // just links that lead to live edges.
        if (edge.Parent == handle || !Edges.Get(edge.Parent))
            edge.Parent = CrystalHandle_None;
        CCrystalVertex* a = Vertices.Get(edge.VertexA);
        CCrystalVertex* b = Vertices.Get(edge.VertexB);
        // The return leaves this edge's callback, not the walk, so the failure is carried out in
        // sound.
        if (!a || !b)
        {
            sound = false;
            return;
        }
        a->AddEdge(handle);
        b->AddEdge(handle);
    });
    if (!sound)
        return RefuseCrystal("an edge names a vertex that does not exist");
    CutParentLoops();
    return true;
}

// A chain of parents that comes back to an edge would send every evaluation
// round for ever: the link that closes the loop is dropped.
void CCrystal::CutParentLoops()
{
    // Walks the parent chain from each edge, marking slots with a stamp of its own so that walk
    // need not be cleared between starts; 0 means not visited. With A to B, B to C and C to A, the
    // walk from A meets A again at C and clears C's parent, leaving A to B to C. Long chains are
    // walked again for each edge on them.
    const u32 slots = Edges.Slots.Count;
    CFastBuffer<u32> walk;
    walk.SetCount(slots);
    walk.Fill(0);
    u32 stamp = 0;
    Edges.ForEach([&](CCrystalEdge& start, u32 handle) {
        stamp++;
        CCrystalEdge* edge = &start;
        walk[CrystalHandle_GetSlot(handle)] = stamp;
        while (CCrystalEdge* parent = Edges.Get(edge->Parent))
        {
            u32& seen = walk[CrystalHandle_GetSlot(edge->Parent)];
            if (seen == stamp)
            {
                edge->Parent = CrystalHandle_None;
                break;
            }
            seen = stamp;
            edge = parent;
        }
    });
}

// The tags are read by the counts stored before them, not by the pools: a
// file older than 21 still lists the tags of the edges it no longer keeps,
// and reading by the pools would take them for the vertices' tags. Tags
// beyond the elements are dropped.
bool CCrystal::ReadTags(CClassicArchive* archive, const u32 counts[3])
{
    // Each count is tested alone before the sum, because the u32 sum can wrap: 0x80000000,
    // 0x80000000 and 1 add up to 1.
    if (!FastArray_CheckArchivedBytes(archive, counts[0], 4) || !FastArray_CheckArchivedBytes(archive, counts[1], 4) ||
        !FastArray_CheckArchivedBytes(archive, counts[2], 4) ||
        !FastArray_CheckArchivedBytes(archive, counts[0] + counts[1] + counts[2], 4))
        return RefuseCrystal("more tags than the stream holds");
    auto readInto = [&](auto& pool, u32 count) {
        SCrystalPoolIterator it;
        bool more = true;
        for (u32 i = 0; i < count; i++)
        {
            u32 tag = 0;
            archive->ReadNat32(&tag);
            // Reading goes on after the pool runs out: a count of 5 for 3 elements takes five
            // words and sets three tags, so the next list starts at the right word. Next is not
            // called again once it has returned null.
            auto* element = more ? pool.Next(it) : nullptr;
            more = element != nullptr;
            if (element)
                element->Tag = tag;
        }
    };
    readInto(Faces, counts[0]);
    readInto(Edges, counts[1]);
    readInto(Vertices, counts[2]);
    return true;
}

// Steps 12 to 18.
bool CCrystal::ArchiveTail(CClassicArchive* archive, u32 version)
{
    archive->DoNat32(&StoredWord);
    if (version >= 7)
    {
        // Written as 0. A non-zero count stops the load, as the rest of the tail could not be
        // found behind unreadable records.
        u32 layers = 0;
        archive->DoNat32(&layers);
        // Layers were retired; their records cannot be read any more.
        if (layers)
            return RefuseCrystal("crystal layers are retired");
    }
    if (version >= 10)
    {
        u32 unused = 0;
        CFastString name;
        archive->DoNat32(&unused);
        archive->DoString(&name);
    }
    if (version >= 15)
        SmoothingTable.Archive(archive);
    if (version >= 16 && version <= 19 && !archive->IsWriting)
    {
        u32 count = 0;
        archive->ReadNat32(&count);
        if (!FastArray_CheckArchivedCount(count))
            return false;
        // Twenty-four bytes is the least an entry takes: the name's length, two words and three
        // list counts, 4 bytes each.
        if (!FastArray_CheckArchivedBytes(archive, count, 24))
            return RefuseCrystal("more legacy entries than the stream holds");
        for (u32 i = 0; i < count; i++)
        {
            CFastString name;
            archive->ReadString(&name);
            DropNat32(archive, 2);
            for (u32 list = 0; list < 3; list++)
                if (!DropNat32List(archive))
                    return false;
        }
    }
    if (version >= 18 && version <= 19 && !archive->IsWriting)
        DropNat32(archive, 5);
    if (version < 20)
        return true;
    u32 counts[3] = {Faces.Count, Edges.Count, Vertices.Count};
    for (u32& count : counts)
        archive->DoNat32(&count);
    if (archive->IsWriting)
    {
        Faces.ForEach([&](CCrystalFace& face, u32) { archive->WriteNat32(face.Tag); });
        Edges.ForEach([&](CCrystalEdge& edge, u32) { archive->WriteNat32(edge.Tag); });
        Vertices.ForEach([&](CCrystalVertex& vertex, u32) { archive->WriteNat32(vertex.Tag); });
    }
    else if (!ReadTags(archive, counts))
        return false;
    u32 trailing = 0;
    archive->DoNat32(&trailing);
    return true;
}
