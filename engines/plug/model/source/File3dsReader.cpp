/*
 * Turns a 3DS file held in memory into a new model. Nested chunks are walked with a bounded
 * cursor: editor objects become meshes in engine axes, and keyframer nodes become tree nodes.
 * Nodes name their meshes by text and their parents by id, so linking waits until all chunks are
 * read, and the order of the chunks does not matter. Size and depth limits are checked before any
 * mesh is copied or the model is created. Each node then receives its own transformed copy of its
 * mesh, and the originals are released with the reader.
 */
#include "File3dsReader.h"

#include "ClassicBuffer.h"
#include "ClassicProfiler.h"
#include "FastString.h"
#include "GmIso4.h"
#include "IClassicLog.h"
#include "MaterialText.h"
#include "PlugMaterial.h"
#include "ModelTreeLod.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "SystemArchiveNod.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Chunks with an id that no handler looks for are stepped over by their length.
enum : u16
{
    Chunk_Main = 0x4D4D,
    Chunk_Project = 0xC23D,
    Chunk_Editor = 0x3D3D,
    Chunk_NamedObject = 0x4000,
    Chunk_TriangleObject = 0x4100,
    Chunk_Points = 0x4110,
    Chunk_Faces = 0x4120,
    Chunk_MaterialGroup = 0x4130,
    Chunk_TexVerts = 0x4140,
    Chunk_SmoothGroups = 0x4150,
    Chunk_MeshMatrix = 0x4160,
    Chunk_Keyframer = 0xB000,
    Chunk_ObjectNode = 0xB002,
    Chunk_NodeHeader = 0xB010,
    Chunk_InstanceName = 0xB011,
    Chunk_Pivot = 0xB013,
    Chunk_PositionTrack = 0xB020,
    Chunk_RotationTrack = 0xB021,
    Chunk_ScaleTrack = 0xB022,
    Chunk_NodeId = 0xB030,
};

// Longer names are cut: nothing in the engine needs more, and a missing
// terminator cannot make one grow with the file.
constexpr u32 MaxNameLength = 255;
// Marks an unset index or id. The file's ids have 16 bits, so none that is read can equal it.
constexpr u32 NoId = 0xFFFFFFFFu;

// Start is the first byte of the header, End the position just after the chunk, already held to
// the end of its parent.
struct SChunk
{
    u16 Id = 0;
    u32 Start = 0;
    u32 End = 0;
};

// The file in memory, read through a cursor that never passes a limit: every
// read past the limit answers zeros and leaves the cursor at the limit.
struct S3dsStream
{
    CFastBuffer<u8> Bytes;
    u32 Pos = 0;

    // Pos is compared first because the subtraction is unsigned: with Pos 10 and end 8, end - Pos
    // would wrap to a huge number and seem to fit.
    bool Fits(u32 size, u32 end) const { return Pos <= end && end - Pos >= size; }
    void Read(void* out, u32 size, u32 end)
    {
        // Returns before out is touched, as it may be the item pointer of an empty buffer.
        if (size == 0)
            return;
        // A value that fits only in part is not read at all: with 3 bytes left, U32 answers 0 and
        // uses them up. A caller for whom zero is a real value has to ask Fits first.
        if (!Fits(size, end))
        {
            std::memset(out, 0, size);
            Pos = end;
            return;
        }
        std::memcpy(out, Bytes.Items + Pos, size);
        Pos += size;
    }
    // The bytes are copied as they lie, so this and the other typed reads rely on a little-endian
    // machine, the byte order of 3DS files.
    u16 U16(u32 end)
    {
        u16 v;
        Read(&v, 2, end);
        return v;
    }
    u32 U32(u32 end)
    {
        u32 v;
        Read(&v, 4, end);
        return v;
    }
    f32 Real(u32 end)
    {
        f32 v;
        Read(&v, 4, end);
        return v;
    }
    GmVec3 Vec3(u32 end)
    {
        // Filled as 12 raw bytes, which relies on the vector being three consecutive floats.
        GmVec3 v;
        Read(&v, 12, end);
        return v;
    }
    // How many items of size fit before end.
    u32 Room(u32 size, u32 end) const { return Pos < end ? (end - Pos) / size : 0; }
};

// Keeps the layout of the file's face record, since ReadFaces copies the whole array in one read.
struct SFace
{
    u16 A, B, C, Flags;
};
static_assert(sizeof(SFace) == 8, "faces are read raw");

struct SMaterialGroup
{
    CFastString Name;
    // Indices into the faces of the same object.
    CFastBuffer<u16> Faces;
};

// Collects what the sub-chunks of one object say, in whatever order they come, until BuildMesh
// uses it. Points stay in file axes until then, while Matrix is converted as soon as it is read.
struct STriObject
{
    CFastBuffer<GmVec3> Points;
    CFastBuffer<SFace> Faces;
    CFastBuffer<GmVec2> TexVerts;
    CFastBuffer<SMaterialGroup> Groups;
    CFastBuffer<u32> Smoothing;
    GmIso4 Matrix;
};

struct SObjectNode
{
    // A counted reference, so the tree node lives on in this list until it is attached to its
    // parent.
    CMwNodRef Tree;
    CFastString Name;
    CFastString InstanceName;
    u32 NodeId = NoId;
    u32 ParentId = NoId;
    GmVec3 Pivot = {0.f, 0.f, 0.f};
    GmIso4 Location;
    u32 Mesh = NoId; // the collected mesh it places
};

// File to engine axes.
GmVec3 ToEngine(const GmVec3& v)
{
    // The file's Z, its up axis, becomes the engine's Y: (1, 2, 3) gives (1, 3, -2).
    return {v.x, v.z, -v.y};
}

GmMat3 AxisChange()
{
    // The same change as ToEngine, written as rows. The two must agree, or positions and rotations
    // would end up in different axes.
    return {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, -1.f, 0.f};
}

// C x M x C^T.
GmMat3 RotationToEngine(const GmMat3& m)
{
    // The change stands on both sides, so that converting a rotated vector gives the same as
    // rotating the converted one. Scales change places too: a diagonal of (2, 3, 4) becomes (2, 4,
    // 3). SetProduct takes the factor that is applied first as its first argument.
    GmMat3 c = AxisChange();
    GmMat3 ct;
    ct.SetTransposed(c);
    GmMat3 out;
    out.SetProduct(ct, m); // m x C^T
    GmMat3 result;
    result.SetProduct(out, c); // C x (m x C^T)
    return result;
}

GmIso4 Identity()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

// Serves one file: the caller fills Stream.Bytes, then calls ReadModel once.
class C3dsReader
{
public:
    C3dsReader(const S3dsReadOptions& options, IClassicLog* log) : Options(options), Log(log) {}
    ~C3dsReader()
    {
        // Gives up the reader's references to the original meshes; the model holds copies made by
        // PlaceMesh.
        MwNodBuffer_ReleaseAll(Meshes);
    }

    S3dsStream Stream;
    CPlugModel* ReadModel();

private:
    // Kept as a reference, so the options must outlive the reader.
    const S3dsReadOptions& Options;
    IClassicLog* Log;
    // Shares its index with MeshMatrices: BuildMesh adds to both or to neither.
    CFastBuffer<CMwNod*> Meshes; // counted
    CFastBuffer<GmIso4> MeshMatrices;
    CFastBuffer<SObjectNode> Nodes;

    // A chunk that starts before parentEnd; its end is held to parentEnd. False
    // when no whole header fits or the length is below the header's own.
    bool ReadChunkHeader(SChunk& chunk, u32 parentEnd)
    {
        if (!Stream.Fits(6, parentEnd))
            return false;
        // Taken before the header is read, because a chunk's length counts its own six header
        // bytes.
        chunk.Start = Stream.Pos;
        chunk.Id = Stream.U16(parentEnd);
        const u32 length = Stream.U32(parentEnd);
        if (length < 6)
            return false;
        // Added in 64 bits, because a length close to 0xFFFFFFFF would wrap in 32 bits and pass
        // for a small end.
        chunk.End = u64(chunk.Start) + length > parentEnd ? parentEnd : chunk.Start + length;
        return true;
    }
    void SkipChunk(const SChunk& chunk) { Stream.Pos = chunk.End; }

    // Calls f with the cursor on the chunk's data and then jumps to the chunk's end, so a handler
    // may stop reading anywhere or walk sub-chunks of its own. An accepted chunk spans at least
    // its six header bytes, so the cursor advances on every turn and the loop ends.
    template <class F>
    void ForEachSubChunk(u32 end, F&& f)
    {
        SChunk chunk;
        while (ReadChunkHeader(chunk, end))
        {
            f(chunk);
            SkipChunk(chunk);
        }
        // Also reached when a bad header stops the walk early, so the cursor ends at the same
        // place either way.
        Stream.Pos = end;
    }

    void ReadCString(CFastString& out, u32 end)
    {
        const u32 start = Stream.Pos;
        while (Stream.Pos < end && Stream.Bytes[Stream.Pos] != 0)
            Stream.Pos++;
        const u32 length = Stream.Pos - start;
        // Only the stored text is cut to 255 characters. The cursor has passed the whole name, so
        // the fields after it are read from the right place.
        out.Set(reinterpret_cast<const char*>(Stream.Bytes.Items + start), length < MaxNameLength ? length : MaxNameLength);
        // A name that runs up to the limit has no terminator to step over.
        if (Stream.Pos < end)
            Stream.Pos++; // the terminator
    }

    void ReadEditor(const SChunk& editor);
    void ReadNamedObject(const SChunk& object);
    void ReadFaces(STriObject& object, const SChunk& faces);
    void BuildMesh(const CFastString& name, STriObject& object);
    bool IsConsistent(const CFastString& name, const STriObject& object);
    void ReadKeyframer(const SChunk& keyframer);
    void ReadObjectNode(const SChunk& chunk);
    void ReadTrack(u32 valueCount, f32* value, u32 end);
    void FindNodeMeshes();
    void AddEditorNodes();
    bool FitsBudget();
    std::vector<u32> LinkParents() const;
    bool FitsDepthLimit(const std::vector<u32>& parents) const;
    void Assemble(CPlugModelTree* root, const std::vector<u32>& parents);
    void PlaceMesh(SObjectNode& node);
};

void C3dsReader::ReadEditor(const SChunk& editor)
{
    ForEachSubChunk(editor.End, [&](const SChunk& chunk) {
        if (chunk.Id == Chunk_NamedObject)
            ReadNamedObject(chunk);
    });
}

void C3dsReader::ReadNamedObject(const SChunk& object)
{
    CFastString name;
    ReadCString(name, object.End);
    // Only triangle objects, and only when the triangle chunk comes first.
    if (!Stream.Fits(6, object.End) || Stream.U16(object.End) != Chunk_TriangleObject)
        return;
    // Steps over the length of the triangle chunk; its sub-chunks are walked up to the end of the
    // enclosing object.
    Stream.U32(object.End);
    STriObject tri;
    tri.Matrix = Identity();
    ForEachSubChunk(object.End, [&](const SChunk& chunk) {
        switch (chunk.Id)
        {
            case Chunk_Points:
            {
                u32 n = Stream.U16(chunk.End);
                // The announced count is cut to the whole 12-byte points that are left in the
                // chunk: 1000 points announced with 130 bytes left give 10. Memory use is thus
                // bound to the size of the file.
                n = n < Stream.Room(12, chunk.End) ? n : Stream.Room(12, chunk.End);
                tri.Points.SetCount(n);
                Stream.Read(tri.Points.Items, n * 12, chunk.End);
                break;
            }
            case Chunk_Faces: ReadFaces(tri, chunk); break;
            case Chunk_TexVerts:
            {
                u32 n = Stream.U16(chunk.End);
                n = n < Stream.Room(8, chunk.End) ? n : Stream.Room(8, chunk.End);
                tri.TexVerts.SetCount(n);
                Stream.Read(tri.TexVerts.Items, n * 8, chunk.End);
                break;
            }
            case Chunk_MeshMatrix:
            {
                f32 frame[12];
                // A matrix chunk that is too short is ignored as a whole and the identity stays.
                // Read alone would answer zeros and flatten the object.
                if (!Stream.Fits(sizeof(frame), chunk.End))
                    break;
                Stream.Read(frame, sizeof(frame), chunk.End);
                File3ds_ConvertFrame(tri.Matrix, frame);
                break;
            }
            default: break;
        }
    });
    // Waits for the end of the walk, since points, faces and texture coordinates can only be
    // checked against each other once all are read.
    BuildMesh(name, tri);
}

void C3dsReader::ReadFaces(STriObject& tri, const SChunk& faces)
{
    u32 n = Stream.U16(faces.End);
    n = n < Stream.Room(8, faces.End) ? n : Stream.Room(8, faces.End);
    tri.Faces.SetCount(n);
    Stream.Read(tri.Faces.Items, n * 8, faces.End);
    // Material and smoothing groups are sub-chunks that follow the face array inside the same
    // chunk, so this walk starts where the array ended.
    ForEachSubChunk(faces.End, [&](const SChunk& chunk) {
        if (chunk.Id == Chunk_MaterialGroup)
        {
            // The pointer is used only until the next group is added, which may move the buffer.
            SMaterialGroup* group = tri.Groups.AddSlot();
            ReadCString(group->Name, chunk.End);
            u32 m = Stream.U16(chunk.End);
            m = m < Stream.Room(2, chunk.End) ? m : Stream.Room(2, chunk.End);
            group->Faces.SetCount(m);
            Stream.Read(group->Faces.Items, m * 2, chunk.End);
        }
        else if (chunk.Id == Chunk_SmoothGroups)
        {
            // One entry per face, or none at all.
            if (Stream.Room(4, chunk.End) < tri.Faces.Count)
                return;
            // Sized by the face count after it was cut to the data, so that entry f belongs to
            // face f.
            tri.Smoothing.SetCount(tri.Faces.Count);
            Stream.Read(tri.Smoothing.Items, tri.Faces.Count * 4, chunk.End);
        }
    });
}

bool C3dsReader::IsConsistent(const CFastString& name, const STriObject& tri)
{
    for (u32 f = 0; f < tri.Faces.Count; f++)
    {
        const SFace& face = tri.Faces[f];
        // Testing the largest of the three corners covers them all. An index equal to the point
        // count is already out of range, and one such face drops the whole object.
        const u32 largest = face.A > face.B ? (face.A > face.C ? face.A : face.C) : (face.B > face.C ? face.B : face.C);
        if (largest >= tri.Points.Count)
        {
            IClassicLog::Printf(Log, "3ds object \"%s\": face %u uses point %u of %u: object dropped\r\n",
                                name.GetText(), f, largest, tri.Points.Count);
            return false;
        }
    }
    return true;
}

// The material of a material text file; without one the slot keeps the
// group's name. Textures are not checked and wrap.
CMwNod* LoadMaterialFile(const CFastString& fileName, const S3dsReadOptions& options)
{
    SMaterialTextOptions textOptions;
    textOptions.MaterialSourceFolder = options.MaterialSourceFolder;
    textOptions.MaterialTargetFolder = options.MaterialTargetFolder;
    return MaterialText_Load(fileName, textOptions, SMaterialTextureSettings{});
}

void C3dsReader::BuildMesh(const CFastString& name, STriObject& tri)
{
    if (!IsConsistent(name, tri))
        return;
    CPlugModelMesh* mesh = new CPlugModelMesh();
    // Holds the new mesh until the reader's list has its own reference, and lets go of it on the
    // out-of-memory return.
    CMwNodRef hold(mesh);
    // Texture coordinates are used only when there is exactly one per point, because the point
    // indices of a face then serve both channels.
    const bool hasUv = tri.TexVerts.Count == tri.Points.Count && tri.Points.Count != 0;
    mesh->SetUvLayerCount(hasUv ? 1 : 0);
    if (!mesh->SetVertexCount(tri.Points.Count))
    {
        IClassicLog::Printf(Log, "3ds object \"%s\": out of memory for its %u points: object dropped\r\n",
                            name.GetText(), tri.Points.Count);
        return;
    }
    // Comes after the last early return of a dropped object, so Meshes and MeshMatrices stay in
    // step.
    MwNodBuffer_AddNod(Meshes, mesh);
    MeshMatrices.Add(tri.Matrix);
    mesh->Id.SetFromName(name.GetText());
    for (u32 v = 0; v < tri.Points.Count; v++)
        mesh->SetPosition(v, ToEngine(tri.Points[v]));
    if (Options.UseMaterials)
        mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    // The move empties tri.TexVerts, so the code below has to go by hasUv and not by the buffer's
    // count.
    if (hasUv)
        mesh->TexCoords[0].MoveFrom(tri.TexVerts);
    // An object without usable smoothing data has an empty list here, and the mesh is then not
    // marked as having smoothing groups.
    const bool smoothing = tri.Smoothing.Count == tri.Faces.Count && tri.Faces.Count != 0;
    if (smoothing)
        mesh->SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, true);
    for (u32 f = 0; f < tri.Faces.Count; f++)
    {
        const u32 p = mesh->AddPolygon(3);
        // Widens the file's 16-bit indices to the 32-bit corners of the mesh, so that one copy
        // fills all three.
        const u32 corners[3] = {tri.Faces[f].A, tri.Faces[f].B, tri.Faces[f].C};
        std::memcpy(mesh->GetPolygonCorners(p, PlugMeshChannel_Position), corners, sizeof(corners));
        if (hasUv)
            std::memcpy(mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0), corners, sizeof(corners));
        if (smoothing)
            mesh->SetPolygonSmoothingGroup(p, tri.Smoothing[f]);
    }
    if (!Options.UseMaterials)
        return;
    // A mesh without groups still gets one material slot.
    mesh->SetMaterialCount(tri.Groups.Count ? tri.Groups.Count : 1);
    for (u32 g = 0; g < tri.Groups.Count; g++)
    {
        const SMaterialGroup& group = tri.Groups[g];
        CMwNod* material = nullptr;
        if (Options.UseMaterialFiles)
        {
            CFastString fileName = group.Name;
            fileName.AppendText(".Material.txt");
            material = LoadMaterialFile(fileName, Options);
        }
        // Group g fills slot g, with the loaded material if there is one and otherwise with the
        // group's name as an id. A missing material file is therefore no error.
        if (material)
            mesh->SetMaterial(g, material);
        else
        {
            CMwId id;
            id.SetFromName(group.Name.GetText());
            mesh->SetMaterialId(g, id);
        }
        // Face numbers beyond the mesh are passed over. A face listed in several groups ends up
        // with the last of them.
        for (u16 face : group.Faces)
            if (face < mesh->GetPolyCount())
                mesh->SetPolygonMaterialIndex(face, g);
    }
}

void C3dsReader::ReadKeyframer(const SChunk& keyframer)
{
    ForEachSubChunk(keyframer.End, [&](const SChunk& chunk) {
        if (chunk.Id == Chunk_ObjectNode)
            ReadObjectNode(chunk);
    });
}

// Keeps the last key's value; a key that does not fit ends the track.
void C3dsReader::ReadTrack(u32 valueCount, f32* value, u32 end)
{
    // Ten bytes of track header come before the key count and are not needed.
    Stream.U16(end);
    Stream.U32(end);
    Stream.U32(end);
    const u32 keys = Stream.U32(end);
    // The loop also stops when the data does, so a huge key count costs no more turns than the
    // chunk has room for.
    for (u32 k = 0; k < keys && Stream.Fits(6, end); k++)
    {
        Stream.U32(end);
        const u16 flags = Stream.U16(end);
        // Each of the five lowest flag bits announces one extra float in front of the value: flags
        // of 5 (bits 0 and 2) mean that 8 bytes are stepped over.
        for (u32 bit = 0; bit < 5; bit++)
            if (flags & (1u << bit))
                Stream.Real(end);
        // Without a whole value left, the caller keeps that of the last complete key, or its own
        // default when there was none.
        if (!Stream.Fits(valueCount * 4, end))
            return;
        Stream.Read(value, valueCount * 4, end);
    }
}

void C3dsReader::ReadObjectNode(const SChunk& node)
{
    // The pointer stays valid because nothing below adds another node.
    SObjectNode* out = Nodes.AddSlot();
    // These defaults stand when a track is absent or holds no whole key: no movement, no turn,
    // unit scale.
    GmVec3 position = {0.f, 0.f, 0.f};
    f32 rotation[4] = {0.f, 1.f, 0.f, 0.f}; // angle, then axis
    GmVec3 scale = {1.f, 1.f, 1.f};
    ForEachSubChunk(node.End, [&](const SChunk& chunk) {
        switch (chunk.Id)
        {
            case Chunk_NodeHeader:
                ReadCString(out->Name, chunk.End);
                Stream.U16(chunk.End);
                Stream.U16(chunk.End);
                // Asked first because Read would answer 0 for a missing value, and 0 can be
                // another node's id. Without the field the parent stays NoId. The node's own id is
                // treated alike.
                if (Stream.Fits(2, chunk.End))
                    out->ParentId = Stream.U16(chunk.End);
                break;
            case Chunk_InstanceName: ReadCString(out->InstanceName, chunk.End); break;
            case Chunk_Pivot:
                if (Stream.Fits(12, chunk.End))
                    out->Pivot = ToEngine(Stream.Vec3(chunk.End));
                break;
            case Chunk_PositionTrack: ReadTrack(3, &position.x, chunk.End); break;
            case Chunk_RotationTrack: ReadTrack(4, rotation, chunk.End); break;
            case Chunk_ScaleTrack: ReadTrack(3, &scale.x, chunk.End); break;
            case Chunk_NodeId:
                if (Stream.Fits(2, chunk.End))
                    out->NodeId = Stream.U16(chunk.End);
                break;
            default: break;
        }
    });
    CPlugModelTree* tree = new CPlugModelTree();
    out->Tree.Set(tree);
    tree->Id.SetFromName(out->Name.GetText());

    GmMat3 r;
    r.SetIdentity();
    GmVec3 axis = {rotation[1], rotation[2], rotation[3]};
    const f32 lengthSq = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    // A zero axis cannot be normalised, and an infinite or NaN length fails these comparisons as
    // well. In each case the node keeps the identity rotation.
    if (lengthSq > 1e-10f && lengthSq < 3.4028235e38f)
    {
        axis = axis * (1.f / std::sqrt(lengthSq));
        // A quaternion takes half the angle: a quarter turn about X gives (0.7071, 0.7071, 0, 0).
        const f32 s = std::sin(rotation[0] * 0.5f);
        r.SetFromQuat(GmQuat{std::cos(rotation[0] * 0.5f), s * axis.x, s * axis.y, s * axis.z});
    }
    // The transpose of a rotation is its inverse, so the node turns against the sense of the
    // quaternion. This has to precede the scale, with which the transpose would no longer be the
    // inverse.
    r.Transpose();
    // The scale comes first, in the node's own axes: the mesh copy is taken
    // back to its own frame, which the editor matrix may have scaled.
    GmMat3 s = {scale.x, 0.f, 0.f, 0.f, scale.y, 0.f, 0.f, 0.f, scale.z};
    r.MultiplyRight(s);
    // All of the above is still in file axes; the conversion at the end carries rotation and scale
    // over together.
    out->Location.rot = RotationToEngine(r);
    out->Location.trans = ToEngine(position);
}

// The copy of mesh j that node holds: the mesh back in its own frame (the
// inverse of its matrix), then moved by minus the node's pivot.
void C3dsReader::PlaceMesh(SObjectNode& node)
{
    const u32 j = node.Mesh;
    GmIso4 transform;
    transform.rot = MeshMatrices[j].rot;
    // A matrix that flattens the mesh has no inverse. The identity then leaves the shape as it is,
    // and only the translation and the pivot apply.
    if (!transform.rot.Invert())
        transform.rot.SetIdentity();
    // The inverse of R x p + t has the translation -(R^-1 x t). For a mesh matrix that only moves
    // by (5, 0, 0) this gives (-5, 0, 0), and a pivot of (1, 0, 0) makes it (-6, 0, 0).
    transform.trans = transform.rot.Transform(MeshMatrices[j].trans) * -1.f;
    transform.trans = transform.trans + node.Pivot * -1.f;

    CMwNod* copy = Meshes[j];
    // The direct clone steps in when the first way fails, yields null or hands back the original.
    // The copy must be separate, since the transform below changes its vertices and other nodes
    // may place the same mesh.
    if (!SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == Meshes[j])
        copy = static_cast<CPlugModelMesh*>(Meshes[j])->Clone();
    // Keeps the copy alive until the tree's LOD mesh refers to it.
    CMwNodRef held(copy);
    CPlugModelTools::MeshFixMirroredWinding(static_cast<CPlugModelMesh*>(copy), &transform);
    CPlugModelTree* tree = static_cast<CPlugModelTree*>(node.Tree.Nod);
    tree->SetLodMeshCount(1);
    tree->SetLodMesh(0, CPlugModelLodMesh_CreateSingle(copy));
    tree->Location = node.Location;
}

// The mesh of each keyframer node: a "$$$DUMMY" node takes its instance name
// and holds none, any other the first mesh of its name.
void C3dsReader::FindNodeMeshes()
{
    std::unordered_map<u32, u32> firstMesh; // identifier value -> first mesh of that name
    // emplace leaves an existing entry alone, so of several meshes with one name the lowest index
    // stays.
    for (u32 j = 0; j < Meshes.Count; j++)
        firstMesh.emplace(static_cast<const CPlugModelMesh*>(Meshes[j])->Id.Value, j);
    for (SObjectNode& node : Nodes)
    {
        CPlugModelTree* tree = static_cast<CPlugModelTree*>(node.Tree.Nod);
        if (std::strcmp(node.Name.GetText(), "$$$DUMMY") == 0)
        {
            tree->Id.SetFromName(node.InstanceName.GetText());
            tree->Location = node.Location;
            continue;
        }
        // A node without a name is not looked up, as it could otherwise match a mesh that has none
        // either.
        const auto found = node.Name.GetLength() ? firstMesh.find(tree->Id.Value) : firstMesh.end();
        if (found != firstMesh.end() && Meshes[found->second]->IsA(PlugClassId_ModelMesh))
            node.Mesh = found->second;
    }
}

// A file without keyframer still has its meshes where the editor put them:
// one node per mesh, at the mesh's own matrix.
void C3dsReader::AddEditorNodes()
{
    for (u32 j = 0; j < Meshes.Count; j++)
    {
        SObjectNode* node = Nodes.AddSlot();
        CPlugModelTree* tree = new CPlugModelTree();
        node->Tree.Set(tree);
        tree->Id = static_cast<const CPlugModelMesh*>(Meshes[j])->Id;
        // PlaceMesh takes the vertices back by this same matrix and the node's location applies it
        // again, so the mesh ends up where the editor had it. The ids stay NoId, which puts these
        // nodes directly below the root.
        node->Location = MeshMatrices[j];
        node->Mesh = j;
    }
}

// Every node holds a copy of its mesh: a small file can name one big mesh from
// many nodes, so the copies are counted before any is made.
bool C3dsReader::FitsBudget()
{
    SModelTreeSize size;
    // Counts per node and not per mesh: one mesh named by three nodes is added three times.
    for (const SObjectNode& node : Nodes)
        if (node.Mesh != NoId)
            size.AddMesh(*static_cast<const CPlugModelMesh*>(Meshes[node.Mesh]));
    if (size.FitsImportBudget())
        return true;
    size.PrintTooLarge(Log, "the 3ds file");
    return false;
}

// Node i hangs below the first node whose id is its parent id, unless that
// one is i itself or below i: such a loop is cut at the root (NoId). The top
// of each partial tree is kept in a union-find, so that a chain of any length
// is linked in linear time.
std::vector<u32> C3dsReader::LinkParents() const
{
    // Filled before any linking, because a parent may come later in the file than its children.
    // The first node with an id keeps it.
    std::unordered_map<u32, u32> firstWithId;
    for (u32 i = 0; i < Nodes.Count; i++)
        if (Nodes[i].NodeId != NoId)
            firstWithId.emplace(Nodes[i].NodeId, i);
    std::vector<u32> parents(Nodes.Count, NoId);
    std::vector<u32> top(Nodes.Count);
    for (u32 i = 0; i < Nodes.Count; i++)
        top[i] = i;
    // The first loop finds the top, the second points every node on the way straight at it, so
    // that later searches are short. exchange stores the new link and returns the old one to go on
    // from.
    const auto findTop = [&](u32 i) {
        u32 t = i;
        while (top[t] != t)
            t = top[t];
        while (top[i] != t)
            i = std::exchange(top[i], t);
        return t;
    };
    for (u32 i = 0; i < Nodes.Count; i++)
    {
        // A node without a parent id, or with one that no node carries, stays below the root.
        const auto found = Nodes[i].ParentId == NoId ? firstWithId.end() : firstWithId.find(Nodes[i].ParentId);
        if (found == firstWithId.end())
            continue;
        const u32 parentTop = findTop(found->second);
        // The parent's partial tree is then topped by i itself, so the link would close a loop. If
        // nodes 0 and 1 name each other as parent, 0 is hung below 1 first; for node 1 the top of
        // 0 is 1, so node 1 stays below the root.
        if (parentTop == i)
            continue;
        parents[i] = found->second;
        top[i] = parentTop;
    }
    return parents;
}

// The tree is refused before it is built: releasing a chain deeper than the
// engine's trees are made for would overflow the stack on its own.
bool C3dsReader::FitsDepthLimit(const std::vector<u32>& parents) const
{
    std::vector<u32> levels(parents.size(), 0); // 0: not known yet; the root is level 1
    std::vector<u32> path;
    for (u32 i = 0; i < parents.size(); i++)
    {
        u32 up = i;
        // Climbs to a node of known level or past the top, which is certain to end because
        // LinkParents leaves no loops. Levels are then handed out on the way down. For a chain of
        // 2 below 1 below 0 the path is 2, 1, 0, and the nodes get the levels 4, 3 and 2. Each
        // level is worked out only once.
        for (; up != NoId && levels[up] == 0; up = parents[up])
            path.push_back(up);
        u32 level = up == NoId ? 1 : levels[up];
        for (; !path.empty(); path.pop_back())
            levels[path.back()] = ++level;
        if (level > ModelTree_MaxDepth)
        {
            IClassicLog::Printf(Log, "model tree deeper than %u levels\r\n", ModelTree_MaxDepth);
            return false;
        }
    }
    return true;
}

void C3dsReader::Assemble(CPlugModelTree* root, const std::vector<u32>& parents)
{
    for (u32 i = 0; i < Nodes.Count; i++)
    {
        if (Nodes[i].Mesh != NoId)
            PlaceMesh(Nodes[i]);
        // Every node already has its tree object, so a child can be attached before its parent is
        // attached in turn.
        CPlugModelTree* parent = parents[i] == NoId ? root : static_cast<CPlugModelTree*>(Nodes[parents[i]].Tree.Nod);
        parent->AddChild(static_cast<CPlugModelTree*>(Nodes[i].Tree.Nod));
    }
}

CPlugModel* C3dsReader::ReadModel()
{
    SChunk main;
    // The file has to begin with one of the two outer chunk ids; anything else is refused before a
    // mesh or node is made.
    if (!ReadChunkHeader(main, Stream.Bytes.Count) || (main.Id != Chunk_Main && main.Id != Chunk_Project))
        return nullptr;
    ForEachSubChunk(main.End, [&](const SChunk& chunk) {
        if (chunk.Id == Chunk_Editor)
            ReadEditor(chunk);
        else if (chunk.Id == Chunk_Keyframer)
            ReadKeyframer(chunk);
    });
    // Waits until both sections are read, as the keyframer may precede the editor in the file.
    if (Nodes.Count == 0)
        AddEditorNodes();
    else
        FindNodeMeshes();
    const std::vector<u32> parents = LinkParents();
    // Both checks come before the model exists, so a refusal has no half-built tree to take down.
    if (!FitsBudget() || !FitsDepthLimit(parents))
        return nullptr;
    CPlugModel* model = new CPlugModel();
    CPlugModelTree* root = new CPlugModelTree();
    root->Id.SetFromName("HalvernDummy");
    model->SetModelTree(root);
    Assemble(root, parents);
    // Drops the reader's references; the tree nodes live on through their parents.
    Nodes.Free();
    return model;
}

} // namespace

void File3ds_ConvertFrame(GmIso4& out, const f32* f)
{
    // Columns X, Y, Z.
    const GmMat3 m = {f[0], f[3], f[6], f[1], f[4], f[7], f[2], f[5], f[8]};
    out.rot = RotationToEngine(m);
    // The origin is a point and takes the axis change once, unlike the 3 x 3 part, which needs it
    // on both sides.
    out.trans = ToEngine(GmVec3{f[9], f[10], f[11]});
}

CPlugModel* CPlugFileModel3ds_CreateModel(CClassicBuffer& source, const S3dsReadOptions& options, IClassicLog* log)
{
    CClassicProfilerScope scope("File3ds_ReadModel");
    C3dsReader reader(options, log);
    const u32 position = source.GetPosition();
    // Reading starts at the source's current position. A position at or past the end gives an
    // empty buffer, in which no chunk header fits, and so a null model.
    const u32 size = source.GetSize() > position ? source.GetSize() - position : 0;
    if (!reader.Stream.Bytes.SetCount(size))
        return nullptr;
    // Cut to what was really read, so that the outermost chunk limit is the end of the data and
    // not the size that was asked for.
    reader.Stream.Bytes.SetCount(source.Read(reader.Stream.Bytes.Items, size));
    return reader.ReadModel();
}
