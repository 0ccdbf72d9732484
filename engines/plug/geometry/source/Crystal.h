#pragma once
// CCrystal: the engine's editable polygon mesh. Vertices, edges (straight, on a
// curve through neighbouring edges, or lying on a parent edge) and faces (flat
// or smooth quads and triangles) live in element pools and refer to each other
// by generational handles (CrystalElementPool.h), so references survive in
// files and a stale one finds nothing. Faces are grouped by name and carry up
// to two UV sets, a smoothing group and a material slot.
//
// Geometry is exchanged through a flat mesh-data record (CCrystalMeshData):
// saving writes it, loading rebuilds faces and vertices from it. A quad's
// corners are kept in cyclic order in the crystal but in the order 0, 1, 3, 2
// in the record.
//
// Derived state (curve links, straight flags, edges placed on their parents,
// face normals) is recomputed by Crystallise whenever the dirty marker is set;
// loading and rebuilding set it.
//
// In memory every reference between elements is a handle (a parent edge too),
// looked up in constant time; nothing holds a pointer into another pool.
//
// Loading checks what it reads before anything indexes with it (see
// ArchiveCrystal in Crystal.cpp): a file that fails a check fails its load.

#include "CrystalElementPool.h"
#include "FastString.h"
#include "GmVec.h"

#include <string_view>

class CClassicArchive;
class CPlugCrystal;

constexpr u32 Crystal_ArchiveVersion = 22;
constexpr u32 Crystal_MaxAttributes = 10;
constexpr u32 Crystal_NoIndex = 0xFFFFFFFFu;
constexpr u32 Crystal_NoParent = 0xFFFFFFFFu; // a parent handle in files: none
constexpr u32 Crystal_NoCurve = 0xFFFFFFFFu;
constexpr u32 Crystal_DirtyAll = 8;
constexpr u32 CrystalMeshData_MaxCorners = 8;
constexpr u32 CrystalMeshData_MaxUvLayers = 4;

enum ECrystalFaceKind : u32
{
    CrystalFace_FlatQuad = 0,
    CrystalFace_SmoothQuad = 1,
    CrystalFace_FlatTriangle = 2,
    CrystalFace_SmoothTriangle = 3,
};

struct CCrystalVertex
{
    void Setup(u32 handle, u32 attributeCount);
    void AddEdge(u32 edge) { Edges.Add(edge); }
    void RemoveEdge(u32 edge);
    void AddFace(u32 face, bool check);

    u32 Handle = CrystalHandle_None;
    CFastBuffer<u32> Edges; // adjacent edge handles
    CFastBuffer<u32> Faces; // adjacent face handles
    GmVec3 Position = {0.f, 0.f, 0.f};
    u32 Tag = 0;
    u32 ExportIndex = 0; // scratch of GetMeshData
    u32 Attributes[Crystal_MaxAttributes] = {};
    u32 AttributeCount = 0;
};

struct CCrystalEdge
{
    void Setup(u32 handle, u32 attributeCount);
    // The end that is not vertex; CrystalHandle_None when vertex is neither end.
    u32 GetOtherVertex(u32 vertex) const;
    bool HasParent() const { return Parent != CrystalHandle_None; }
    // On a curve and not made straight by its faces.
    bool IsCurved() const { return CurveId != Crystal_NoCurve && !Straight; }

    u32 Mark = 0;
    u32 Flag = 0;
    GmVec4 Color = {1.f, 1.f, 1.f, 1.f};
    u32 VertexA = CrystalHandle_None;
    u32 VertexB = CrystalHandle_None;
    u32 Handle = CrystalHandle_None;
    CFastBuffer<u32> Faces; // adjacent face handles
    u32 Value = 0;
    u32 Tag = 0;
    u32 CurveId = Crystal_NoCurve;
    u32 Parent = CrystalHandle_None; // the edge this one lies on, or none
    f32 T0 = 0.f;                    // where the edge lies on its parent
    f32 T1 = 1.f;
    u32 Attributes[Crystal_MaxAttributes] = {};
    u32 AttributeCount = 0;
    u32 ScratchMark = 0;
    u32 Previous = CrystalHandle_None; // neighbours on the curve (computed)
    u32 Next = CrystalHandle_None;
    u32 Straight = 0; // computed
};

struct SCrystalUvSet
{
    GmVec2 Uvs[4] = {};
    u32 CornerCount = 0;
};

struct CCrystalFace
{
    void Setup(u32 handle, u32 attributeCount);
    // Also fixes the corner count: 4 for quads, 3 for triangles, 0 otherwise.
    void SetKind(u32 kind);
    void AddDefaultUvSet();
    // Visible and not owned by another element.
    bool IsDrawn() const { return Visible && OwnerIndex == Crystal_NoIndex; }
    bool IsFlat() const { return Kind == CrystalFace_FlatQuad || Kind == CrystalFace_FlatTriangle; }

    u32 Handle = CrystalHandle_None;
    u32 Kind = CrystalFace_FlatQuad;
    u32 OwnerIndex = Crystal_NoIndex;
    u32 GroupIndex = Crystal_NoIndex;
    u32 Visible = 1;
    u32 SmoothingGroup = 0;
    u32 Tag = 0;
    SCrystalUvSet UvSets[2];
    u32 UvSetCount = 0;
    u32 Corners[4] = {CrystalHandle_None, CrystalHandle_None, CrystalHandle_None, CrystalHandle_None};
    u32 CornerCount = 0;
    u32 Edges[4] = {CrystalHandle_None, CrystalHandle_None, CrystalHandle_None, CrystalHandle_None};
    u32 EdgeCount = 0;
    s32 MaterialIndex = -1;
    GmVec4 Color = {1.f, 1.f, 1.f, 1.f};
    u32 Attributes[Crystal_MaxAttributes] = {};
    u32 AttributeCount = 0;
    GmVec3 Normal = {0.f, 0.f, 0.f}; // computed
    u32 ScratchMark = 0;
    CFastBuffer<u32> Scratch;
};

struct CCrystalGroup
{
    u32 InUse = 1;
    CFastString Name;
    u32 Value = Crystal_NoIndex;
    CFastBuffer<u32> List;
};

struct SCrystalStep
{
    u32 Step;
    f32 Distance;
};
static_assert(sizeof(SCrystalStep) == 8, "step entries are stored raw");

struct CCrystalMeshDataFace
{
    u32 CornerCount = 0;
    u32 PositionIndices[CrystalMeshData_MaxCorners] = {};
    u32 SecondIndices[CrystalMeshData_MaxCorners] = {};
    GmVec4 CornerRecords[CrystalMeshData_MaxCorners] = {}; // not used: zeros
    GmVec2 Uvs[CrystalMeshData_MaxUvLayers][CrystalMeshData_MaxCorners] = {};
    u32 LayerWords[CrystalMeshData_MaxUvLayers] = {};
    u32 UvLayerCount = 0;
};

struct CCrystalMeshData
{
    u32 Leading = 0;
    CFastBuffer<CCrystalMeshDataFace> Faces;
    CFastBuffer<GmVec3> Positions;
    CFastBuffer<GmVec3> SecondPositions; // always empty when written

    // The stream form. Reading fails (false, after the read-failure path) on a
    // corner count above 8, a UV layer count above 4 or a position index past
    // the positions.
    bool Archive(CClassicArchive* archive);
};

// The corner of a face that a mesh-data corner j stands for.
inline u32 Crystal_GetCornerOrder(u32 cornerCount, u32 j)
{
    static constexpr u32 QuadOrder[4] = {0, 1, 3, 2};
    return cornerCount == 4 ? QuadOrder[j & 3] : j;
}

class CCrystal
{
public:
    CCrystal();
    virtual ~CCrystal();
    CCrystal(const CCrystal&) = delete;
    CCrystal& operator=(const CCrystal&) = delete;

    // Recomputes curve links, straight flags, parented edges and face normals;
    // nothing while the dirty marker is 0.
    virtual void Crystallise();

    // Writes the whole crystal (version 22), or reads one of any version up to
    // 22 in place of the content. False when a read was refused (logged,
    // through the read-failure path); the crystal is then not to be used.
    bool ArchiveCrystal(CClassicArchive* archive);

    void GetMeshData(CCrystalMeshData* out);
    // kinds: one per record face, or null (a 3-corner record is a flat
    // triangle, any other a flat quad).
    void SetFromMeshData(const CCrystalMeshData& data, const u32* kinds, bool buildEdges);
    u32 AddGroup(const char* name, u32 length);
    u32 AddGroup(std::string_view name) { return AddGroup(name.data(), u32(name.size())); }

    // Topology.
    CCrystalEdge* FindOrSetEdge(u32 vertexA, u32 vertexB, u32* edgeOut, u32* createdOut);
    CCrystalEdge* CreateEdge(u32 vertexA, u32 vertexB, u32* handleOut);
    void LinkFaceEdges(u32 face);

    // Shape.
    // The point at t on the edge (following parents) and the unit direction
    // there (the chord, unnormalised, for a straight edge).
    void EvalCurve(const CCrystalEdge& edge, f32 t, GmVec3* position, GmVec3* direction) const;
    void GetTangentAt(const CCrystalEdge& edge, u32 vertex, GmVec3* tangent) const;
    void ComputeFaceNormal(CCrystalFace& face) const;
    void ComputeVertexNormal(const CCrystalVertex& vertex, const CCrystalFace& face, GmVec3* normal) const;
    // The smoothing setting of a face's group; a group past the table is flat.
    bool IsSmoothed(const CCrystalFace& face) const;

    CCrystalVertex* GetVertex(u32 handle) const { return Vertices.Get(handle); }
    CCrystalEdge* GetEdge(u32 handle) const { return Edges.Get(handle); }
    CCrystalFace* GetFace(u32 handle) const { return Faces.Get(handle); }
    GmVec3 GetPosition(u32 vertex) const;

    // Fields, in order.
    CFastBuffer<CCrystalGroup*> Groups; // owned
    u32 VertexAttributeCount = 0;
    u32 EdgeAttributeCount = 0;
    u32 FaceAttributeCount = 0;
    u32 StoredWord = 0;
    CCrystalElementPool<CCrystalVertex> Vertices;
    CCrystalElementPool<CCrystalEdge> Edges;
    CCrystalElementPool<CCrystalFace> Faces;
    CFastBuffer<u32> SmoothingTable; // f32 bits: not 0 makes a group smooth
    u32 StepWord = 4;
    CFastBuffer<SCrystalStep> Steps;
    u32 DirtyMarker = 0;
    CPlugCrystal* Owner = nullptr;

private:
    void ClearGroups();
    void ProjectOnParent(const CCrystalEdge& edge, const CCrystalEdge& parent, f32* t0, f32* t1) const;
    void LinkCurve(CCrystalEdge& edge);
    u32 FindCurveNeighbour(const CCrystalEdge& edge, u32 vertex) const;
    void PlaceOnParent(CCrystalEdge& edge);
    GmVec3 EvalHermite(const CCrystalEdge& edge, f32 t, GmVec3* derivative) const;
    void GetCurveEnds(const CCrystalEdge& edge, GmVec3* q0, GmVec3* q1, bool* prevStraight, bool* nextStraight,
                      bool* hasPrev, bool* hasNext) const;

    // Archive steps.
    bool ArchiveHeader(CClassicArchive* archive, u32 version);
    bool ArchiveTablesAndEdges(CClassicArchive* archive, u32 version);
    bool ArchiveGeometry(CClassicArchive* archive);
    void ArchiveFaceRecords(CClassicArchive* archive, u32 version);
    void ArchiveVertexRecords(CClassicArchive* archive, u32 version);
    bool LinkLoadedEdges();
    void CutParentLoops();
    bool ArchiveTail(CClassicArchive* archive, u32 version);
    bool ReadTags(CClassicArchive* archive, const u32 counts[3]);
};

// The edge record of the archive (without its vertex handles).
void CrystalEdge_ArchiveRecord(CCrystalEdge& edge, CClassicArchive* archive, u32 version);
