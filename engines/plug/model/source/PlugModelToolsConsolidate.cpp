// Consolidation, smoothing groups to normals, and the renumbering primitives
// of CPlugModelTools.
#include "ClassicHash.h"
#include "ClassicPrime.h"
#include "ClassicProfiler.h"
#include "PlugModelThreads.h"
#include "PlugModelTools.h"

#include <cmath>
#include <cstring>

namespace
{

// Both the cell keys and the u16 keys are hashed with this seed. It only spreads values over the
// weld table: whether two values are shared is decided by Equal.
constexpr u32 HashSeed = 0x57489862u;
// How many values ahead the hashed weld makes keys and fetches their slots.
constexpr u32 WeldPrefetchDistance = 16;

// True only when the list keeps every old entry in its old place. The count is compared first
// because a shorter list such as 0, 1, 2 out of five entries matches position by position and
// still drops two.
bool IsIdentity(const u32* newToOld, u32 newCount, u32 oldCount)
{
    if (newCount != oldCount)
        return false;
    for (u32 i = 0; i < newCount; i++)
        if (newToOld[i] != i)
            return false;
    return true;
}

// Hashed weld: the keys of a value (one or two) and the equality of values.
u32 HashCells(const f32* components, u32 count, f32 shift)
{
    s32 cells[3] = {};
    for (u32 i = 0; i < count; i++)
        cells[i] = PlugModelTools_FloorToInt(f64(1000.f * components[i] + shift));
    return Classic_MurmurHash2(cells, count * 4, HashSeed);
}

// Two grids are used because close values can lie on either side of a cell border. For one
// component, 0.0009999 and 0.0010001 scale to 0.9999 and 1.0001, which are cells 0 and 1; with the
// shift of 0.02 they become 1.0199 and 1.0201, both cell 1, so the second key brings them
// together. When both keys agree, one is reported so that the table is not walked twice.
u32 Keys(const f32* components, u32 count, u32 keys[2])
{
    keys[0] = HashCells(components, count, 0.f);
    keys[1] = HashCells(components, count, 0.02f);
    return keys[1] == keys[0] ? 1 : 2;
}
u32 Keys(const GmVec3& v, u32 keys[2]) { return Keys(&v.x, 3, keys); }
u32 Keys(const GmVec2& v, u32 keys[2]) { return Keys(&v.x, 2, keys); }
// The fourth component stays out of the key: colours that differ only there land on the same slots
// and are told apart by Equal.
u32 Keys(const GmVec4& v, u32 keys[2]) { return Keys(&v.x, 3, keys); }
// Only U is hashed. Tangents with the same U but another V or UvOrientation meet in the table and
// are separated by Equal.
u32 Keys(const SPlugModelMeshTangent& t, u32 keys[2]) { return Keys(&t.U.x, 3, keys); }
// Integers match exactly, so one key is enough. keys[1] is left unset, and callers must go by the
// returned count.
u32 Keys(u16 v, u32 keys[2])
{
    keys[0] = Classic_MurmurHash2(&v, 2, HashSeed);
    return 1;
}

u8 ColorByte(f32 v)
{
    return PlugModelTools_ColorByte(v);
}

bool Equal(const GmVec3& a, const GmVec3& b) { return a.IsNearEqual(b); }
// The comparison is strict and is false for NaN, so a coordinate pair holding NaN matches nothing,
// not even its own copy.
bool Equal(const GmVec2& a, const GmVec2& b)
{
    const GmVec2 d = a - b;
    return d.x * d.x + d.y * d.y < GmTol_LengthSqMin;
}
// Colours are compared as the bytes they would be stored as, so differences too small to change a
// byte do not keep two values apart.
bool Equal(const GmVec4& a, const GmVec4& b)
{
    return ColorByte(a.x) == ColorByte(b.x) && ColorByte(a.y) == ColorByte(b.y) && ColorByte(a.z) == ColorByte(b.z) &&
           ColorByte(a.w) == ColorByte(b.w);
}
bool Equal(const SPlugModelMeshTangent& a, const SPlugModelMeshTangent& b)
{
    return a.U.IsNearEqual(b.U) && a.V.IsNearEqual(b.V) && a.UvOrientation == b.UvOrientation;
}
bool Equal(u16 a, u16 b) { return a == b; }

// Builds the store anew with one representative per group of equal values, then points the corners
// at it. The first value met becomes the representative and later ones are compared with it, not
// with each other. Since near-equality does not carry over from pair to pair, the outcome depends
// on the order of the store.
template <class T>
void WeldStore(CPlugModelMesh& mesh, u32 channel, CFastBuffer<T>& store)
{
    const u32 n = store.Count;
    if (n == 0)
        return;
    // A value may occupy two slots, one per key, hence the request for 2 * n. The probe loop below
    // ends only at a match or an empty slot, so the table must never fill up. Above 0x7FFFFFFF the
    // doubling would wrap, for example 0x80000000 to 0, and the largest u32 is asked for instead.
    const u32 size = FastHashTable_ComputeSize(n > 0x7FFFFFFFu ? 0xFFFFFFFFu : 2 * n);
    CFastBuffer<u32> table;
    table.SetCount(size);
    table.Fill(0xFFFFFFFFu);
    CFastBuffer<T> fresh;
    fresh.Reserve(n);
    CFastBuffer<u32> oldToNew;
    oldToNew.SetCount(n);
    // The table is far larger than the caches and its slots are met at random:
    // the keys of the values some steps ahead are made early and their first
    // slots fetched, so that the walk seldom waits for memory.
    struct SKeys
    {
        u32 Keys[2];
        u32 Count;
    };
    // A ring indexed by the value number modulo its length: the keys of value v + 16 go into the
    // entry that value v has just given up.
    SKeys ahead[WeldPrefetchDistance];
    auto prepare = [&](u32 v) {
        SKeys& k = ahead[v % WeldPrefetchDistance];
        k.Count = Keys(store[v], k.Keys);
        for (u32 i = 0; i < k.Count; i++)
            __builtin_prefetch(table.Items + k.Keys[i] % size);
    };
    for (u32 v = 0; v < n && v < WeldPrefetchDistance; v++)
        prepare(v);
    for (u32 v = 0; v < n; v++)
    {
        // Taken by copy because the prepare call that follows overwrites this very entry with the
        // keys of value v + 16.
        const SKeys current = ahead[v % WeldPrefetchDistance];
        if (v + WeldPrefetchDistance < n)
            prepare(v + WeldPrefetchDistance);
        const u32* keys = current.Keys;
        const u32 keyCount = current.Count;
        u32 ends[2] = {};
        u32 found = 0xFFFFFFFFu;
        for (u32 k = 0; k < keyCount && found == 0xFFFFFFFFu; k++)
        {
            // Double hashing: the step comes from the same key and lies between 1 and size - 2, so
            // a probe always moves on and a single subtraction is enough to wrap it. The size must
            // be greater than 2 for the modulo to be defined.
            const u32 step = keys[k] % (size - 2) + 1;
            u32 slot = keys[k] % size;
            while (table[slot] != 0xFFFFFFFFu)
            {
                if (Equal(fresh[table[slot]], store[v]))
                {
                    found = table[slot];
                    break;
                }
                // slot and step lie below size: one subtraction wraps.
                slot = slot >= size - step ? slot - (size - step) : slot + step;
            }
            // The empty slot where this key's walk ended. It is used only if no key finds a match,
            // and then the new value is entered there without a second walk.
            ends[k] = slot;
        }
        if (found == 0xFFFFFFFFu)
        {
            found = fresh.Count;
            fresh.Add(store[v]);
            // The new value is entered under each of its keys, so that a later value sharing just
            // one of them can still meet it. Should both walks have ended at the same empty slot,
            // it is simply written twice with the same number.
            for (u32 k = 0; k < keyCount; k++)
                table[ends[k]] = found;
        }
        oldToNew[v] = found;
    }
    // Corners are renumbered in every block. Values at or beyond n have no entry in oldToNew and
    // stay as they are.
    for (SPlugModelMeshBlock& block : mesh.Blocks)
        for (u32& value : block.Channels[channel])
            if (value < n)
                value = oldToNew[value];
    store.MoveFrom(fresh);
}

// fmin and fmax for squared lengths, which are never -0: a value that is
// not a number gives way to the other. Inline, where the library's are calls
// made for every triangle.
inline f32 LesserLength(f32 a, f32 b)
{
    // With a NaN and b 4, both tests fail and b is returned; with a 4 and b NaN, the second test
    // picks a. Only two NaNs give NaN.
    return a < b || b != b ? a : b;
}
inline f32 GreaterLength(f32 a, f32 b)
{
    return a > b || b != b ? a : b;
}

// The triangle test of the degenerate-polygon removal.
bool IsSoundTriangle(const GmVec3& p0, const GmVec3& p1, const GmVec3& p2, f32 minSize)
{
    const GmVec3 e0 = p1 - p0;
    const GmVec3 e1 = p2 - p0;
    const GmVec3 e2 = p2 - p1;
    const f32 l0 = e0.LengthSq(), l1 = e1.LengthSq(), l2 = e2.LengthSq();
    const f32 shortest = std::sqrt(LesserLength(l0, LesserLength(l1, l2)));
    const f32 longest = std::sqrt(GreaterLength(l0, GreaterLength(l1, l2)));
    if (shortest < longest * 1e-5f)
        return false;
    const GmVec3 c = GmVec3_Cross(e0, e1);
    const f32 cSq = c.LengthSq();
    // The squared cross product equals l0 * l1 times the squared sine of the angle at p0, so this
    // rejects sines up to 1e-5. The comparison includes equality so that a triangle shrunk to a
    // point, with 0 on both sides, is rejected here after passing the edge test.
    if (cSq <= 1e-10f * l0 * l1)
        return false;
    // The cross product's length is twice the area. Legs of 0.1 at a right angle give 0.01, so a
    // minSize of 0.02 drops that triangle although its area is 0.005.
    return !(minSize > 0.f && cSq < minSize * minSize);
}

} // namespace

// Renumbering.

void CPlugModelTools::MeshRemapChannelValues(CPlugModelMesh* mesh, u32 channel, const u32* newToOld, u32 newCount)
{
    if (!mesh->HasChannel(channel))
        return;
    if (channel != PlugMeshChannel_Position)
    {
        // The store's element type differs per channel, so the copy serves to get a buffer of the
        // right type; all its entries are then overwritten.
        PlugModelMesh_VisitStore(*mesh, channel, [&](auto& store) {
            auto fresh = store;
            fresh.SetCount(newCount);
            for (u32 j = 0; j < newCount; j++)
                fresh[j] = store[newToOld[j]];
            store.MoveFrom(fresh);
        });
        return;
    }
    // With sprites or lines present, positions keep their numbering and nothing is moved.
    // MeshRemapChannel makes the same test, and the two must stay in step.
    if (mesh->GetSpriteCount() || mesh->Lines.Count)
        return;
    // For positions, everything stored per vertex has to move along: joints, weights, animation
    // frames, vertex attributes and morph entries. Any new per-vertex store must be added here, or
    // it would go on describing the old vertices.
    const u32 oldCount = mesh->GetVertexCount();
    const u32 joints = mesh->VertexInfluenceCount;
    const u32 weights = mesh->GetWeightsPerVertex();
    const u32 frames = mesh->GetFrameCount();
    CFastBuffer<GmVec3> positions;
    CFastBuffer<u32> vertexJoints;
    CFastBuffer<f32> vertexWeights;
    CFastBuffer<GmVec3> framePositions;
    positions.SetCount(newCount);
    vertexJoints.SetCount(newCount * joints);
    vertexWeights.SetCount(newCount * weights);
    framePositions.SetCount(newCount * frames);
    for (u32 j = 0; j < newCount; j++)
    {
        const u32 old = newToOld[j];
        positions[j] = mesh->Positions[old];
        for (u32 k = 0; k < joints; k++)
            vertexJoints[j * joints + k] = mesh->VertexJoints[old * joints + k];
        for (u32 k = 0; k < weights; k++)
            vertexWeights[j * weights + k] = mesh->VertexWeights[old * weights + k];
        // Frames lie one after the other, each holding all vertices, so the stride changes with
        // the vertex count. Going from 100 vertices to 40, old vertex 7 in frame 2 moves from
        // index 207 to 80 + j.
        for (u32 f = 0; f < frames; f++)
            framePositions[f * newCount + j] = mesh->FramePositions[f * oldCount + old];
    }
    for (SPlugModelMeshVertexAttribute& attribute : mesh->VertexAttributes)
    {
        const u32 size = attribute.BytesPerVertex;
        CFastBuffer<u8> bytes;
        bytes.SetCount(newCount * size);
        for (u32 j = 0; j < newCount && size; j++)
            std::memcpy(bytes.Items + u64(j) * size, attribute.Bytes.Items + u64(newToOld[j]) * size, size);
        attribute.Bytes.MoveFrom(bytes);
    }
    // Each target keeps, in new vertex order, the entries of the vertices that
    // survive.
    CFastBuffer<u32> entryOf;
    entryOf.SetCount(oldCount);
    for (SPlugModelMeshMorph& morph : mesh->Morphs)
    {
        // entryOf inverts the target's sparse vertex list and is refilled for each target, so
        // entries of the previous one cannot leak in. If a target lists a vertex twice, the later
        // entry wins; entries for vertices beyond oldCount are dropped.
        entryOf.Fill(0xFFFFFFFFu);
        for (u32 e = 0; e < morph.Vertices.Count; e++)
            if (morph.Vertices[e] < oldCount)
                entryOf[morph.Vertices[e]] = e;
        CFastBuffer<u32> vertices;
        CFastBuffer<GmVec3> targets;
        for (u32 j = 0; j < newCount; j++)
        {
            const u32 e = entryOf[newToOld[j]];
            if (e == 0xFFFFFFFFu)
                continue;
            vertices.Add(j);
            targets.Add(morph.Positions[e]);
        }
        morph.Vertices.MoveFrom(vertices);
        morph.Positions.MoveFrom(targets);
    }
    mesh->Positions.MoveFrom(positions);
    mesh->VertexJoints.MoveFrom(vertexJoints);
    mesh->VertexWeights.MoveFrom(vertexWeights);
    mesh->FramePositions.MoveFrom(framePositions);
}

// Moves the values and renumbers the corners together, which keeps the two consistent. newToOld
// has newCount entries and oldToNew one per old value; they must describe the same mapping.
void CPlugModelTools::MeshRemapChannel(CPlugModelMesh* mesh, u32 channel, const u32* newToOld, u32 newCount,
                                       const u32* oldToNew)
{
    if (!mesh->HasChannel(channel))
        return;
    const u32 oldCount = mesh->GetChannelValueCount(channel);
    if (IsIdentity(newToOld, newCount, oldCount))
        return;
    // MeshRemapChannelValues would leave the positions alone in this case. Without the early
    // return the corners would still be renumbered and point at the wrong vertices.
    if (channel == PlugMeshChannel_Position && (mesh->GetSpriteCount() || mesh->Lines.Count))
        return;
    MeshRemapChannelValues(mesh, channel, newToOld, newCount);
    for (SPlugModelMeshBlock& block : mesh->Blocks)
        for (u32& value : block.Channels[channel])
            if (value < oldCount)
                value = oldToNew[value];
}

// Numbers the values of each channel by first use in polygon order, so it also reorders stores
// that have no unused value. Corners 5, 2, 5, 9 give newToOld 5, 2, 9 and become 0, 1, 0, 2. Where
// no polygon uses a value of the channel, the new list is empty.
void CPlugModelTools::MeshRemoveUnusedValues(CPlugModelMesh* mesh)
{
    CFastBuffer<u32> oldToNew;
    CFastBuffer<u32> newToOld;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
    {
        if (!mesh->HasChannel(c))
            continue;
        const u32 count = mesh->GetChannelValueCount(c);
        oldToNew.SetCount(count);
        oldToNew.Fill(0xFFFFFFFFu);
        newToOld.Clear();
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        {
            const u32 n = mesh->GetPolygonCornerCount(p);
            const u32* corners = mesh->GetPolygonCorners(p, c);
            for (u32 k = 0; k < n; k++)
            {
                const u32 v = corners[k];
                if (v < count && oldToNew[v] == 0xFFFFFFFFu)
                {
                    oldToNew[v] = newToOld.Count;
                    newToOld.Add(v);
                }
            }
        }
        MeshRemapChannel(mesh, c, newToOld.Items, newToOld.Count, oldToNew.Items);
    }
}

// polygons lists old polygon numbers in their new order; those left out are dropped and those out
// of range skipped. Only corners and per-polygon data are rebuilt, so values used solely by
// dropped polygons remain until MeshRemoveUnusedValues runs.
void CPlugModelTools::MeshReorderPolygons(CPlugModelMesh* mesh, const u32* polygons, u32 count)
{
    if (IsIdentity(polygons, count, mesh->GetPolyCount()))
        return;
    // The polygon data is moved to a temporary mesh, so the copy below reads from one mesh while
    // AddPolygon grows the other. PolyFormat goes along so that both describe their polygons
    // alike.
    CPlugModelMesh* old = new CPlugModelMesh();
    old->PolyFormat = mesh->PolyFormat;
    old->Polygons.MoveFrom(mesh->Polygons);
    old->Blocks.MoveFrom(mesh->Blocks);
    old->PolyMaterialIndices.MoveFrom(mesh->PolyMaterialIndices);
    old->PolySmoothingGroups.MoveFrom(mesh->PolySmoothingGroups);
    mesh->ClearPolygons();
    const bool withMaterial = mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex);
    const bool withSmoothing = mesh->HasPolyFlag(PlugMeshPoly_IsSmoothingGroup);
    for (u32 i = 0; i < count; i++)
    {
        const u32 p = polygons[i];
        if (p >= old->GetPolyCount())
            continue;
        const u32 n = old->GetPolygonCornerCount(p);
        const u32 q = mesh->AddPolygon(n);
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
            if (mesh->HasChannel(c))
                std::memcpy(mesh->GetPolygonCorners(q, c), old->GetPolygonCorners(p, c), size_t(n) * 4);
        if (withMaterial)
            mesh->PolyMaterialIndices[q] = old->PolyMaterialIndices[p];
        if (withSmoothing)
            mesh->PolySmoothingGroups[q] = old->PolySmoothingGroups[p];
    }
    // The temporary is disposed of through its reference count, not by a direct delete.
    old->AddRef();
    old->Release();
}

// Keeps polygons with at least three corners, whose position values are all in range and all
// different, and whose first three corners form a sound triangle. In a larger polygon the
// remaining corners are checked for range and repetition but not measured.
void CPlugModelTools::MeshRemoveDegeneratePolygons(CPlugModelMesh* mesh, f32 minSize)
{
    if (mesh->GetSpriteCount() || mesh->Lines.Count)
        return;
    // Each polygon is judged on its own, on all threads; the kept ones are
    // then listed in order.
    const u32 polygons = mesh->GetPolyCount();
    const u32 vertices = mesh->GetVertexCount();
    CFastBuffer<u8> sound;
    // One byte per polygon lets the threads write their results without sharing an element. The
    // serial pass afterwards keeps the polygon order the same whatever the number of threads.
    sound.SetCount(polygons);
    constexpr u32 ChunkPolygons = 1u << 14;
    Plug_ParallelFor(polygons, ChunkPolygons, PlugModelTools_GetThreadCount(), [&](u32 begin, u32 end) {
        for (u32 p = begin; p < end; p++)
        {
            const u32 n = mesh->GetPolygonCornerCount(p);
            const u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
            bool ok = n >= 3;
            for (u32 a = 0; a < n && ok; a++)
            {
                ok = corners[a] < vertices;
                for (u32 b = a + 1; b < n && ok; b++)
                    ok = corners[a] != corners[b];
            }
            sound[p] = ok && IsSoundTriangle(mesh->Positions[corners[0]], mesh->Positions[corners[1]],
                                             mesh->Positions[corners[2]], minSize);
        }
    });
    CFastBuffer<u32> kept;
    kept.Reserve(polygons);
    for (u32 p = 0; p < polygons; p++)
        if (sound[p])
            kept.Add(p);
    MeshReorderPolygons(mesh, kept.Items, kept.Count);
}

// Takes the plane of the first three corners and normalises its cross product. Polygons with fewer
// corners, values out of range or almost no area get (0, 1, 0), so callers always receive a usable
// direction.
GmVec3 CPlugModelTools::MeshComputePolyNormal(const CPlugModelMesh* mesh, u32 positionChannel, u32 polygon)
{
    const CFastBuffer<GmVec3>& values =
        positionChannel == PlugMeshChannel_Position1 ? mesh->Position1Values : mesh->Positions;
    const u32* corners = mesh->GetPolygonCorners(polygon, positionChannel);
    if (mesh->GetPolygonCornerCount(polygon) < 3 || corners[0] >= values.Count || corners[1] >= values.Count ||
        corners[2] >= values.Count)
        return {0.f, 1.f, 0.f};
    const GmVec3& q0 = values[corners[0]];
    GmVec3 n = GmVec3_Cross(values[corners[1]] - q0, values[corners[2]] - q0);
    const f32 lengthSq = n.LengthSq();
    // Written as a negated comparison so that a NaN length also takes the fallback.
    if (!(lengthSq > 1e-20f))
        return {0.f, 1.f, 0.f};
    return n * (1.f / std::sqrt(lengthSq));
}

// Positions are refused because a vertex also carries joints, weights and morph entries, which
// this weld does not compare; MeshWeldPositions deals with them.
void CPlugModelTools::MeshWeldValueStore(CPlugModelMesh* mesh, u32 channel)
{
    if (channel == PlugMeshChannel_Position || !mesh->HasChannel(channel))
        return;
    PlugModelMesh_VisitStore(*mesh, channel, [&](auto& store) { WeldStore(*mesh, channel, store); });
}

// Consolidation.

namespace
{

// Below this many values in all, the stores are welded one after the other:
// a thread would cost more than the walk it takes over.
constexpr u64 WeldStoresOnThreadsMin = 1u << 14;

// Each store's weld reads and writes its own values and corner lists only, and
// its walk is serial and waits on memory: on a large mesh the stores are
// welded side by side, one store a chunk.
void WeldValueStores(CPlugModelMesh* mesh)
{
    u32 channels[PlugMeshChannel_Count];
    u32 count = 0;
    u64 values = 0;
    for (u32 c : {PlugMeshChannel_Position1, PlugMeshChannel_Normal, PlugMeshChannel_Normal1, PlugMeshChannel_Color,
                  PlugMeshChannel_UvLayer0, PlugMeshChannel_UvLayer1, PlugMeshChannel_UvLayer2,
                  PlugMeshChannel_UvGroup, PlugMeshChannel_Tangent})
        if (mesh->HasChannel(c))
        {
            channels[count++] = c;
            values += mesh->GetChannelValueCount(c);
        }
    // The total over all stores decides, not the largest one: five stores of 4000 values make
    // 20000, above the limit of 16384, and may run on several threads.
    const u32 threads = values >= WeldStoresOnThreadsMin ? Plug_ThreadCount(PlugModelTools_GetThreadCount()) : 1u;
    Plug_ParallelFor(count, 1, threads, [&](u32 begin, u32 end) {
        for (u32 i = begin; i < end; i++)
            CPlugModelTools::MeshWeldValueStore(mesh, channels[i]);
    });
}

} // namespace

// The order matters: unused values go first so that the welds never see them, positions are welded
// before the attributes grouped around them, and the hashed weld of whole stores comes last, with
// or without IsWeld.
void CPlugModelTools::MeshConsolidate(CPlugModelMesh* mesh, const SMeshConsolidateParams* params)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshConsolidate");
    MeshOptimizeMaterialCount(mesh, nullptr);
    MeshRemoveUnusedValues(mesh);
    if (params->IsRemoveDegenPolys)
        MeshRemoveDegeneratePolygons(mesh, params->DegenMinSize);
    if (params->IsWeld)
    {
        MeshWeldPositions(mesh, PlugMeshChannel_Position, params->WeldDistance, params->WeldWeightTolerance);
        // Welding can give two corners of a polygon the same position, so the removal runs again
        // here even when IsRemoveDegenPolys is off.
        MeshRemoveDegeneratePolygons(mesh, params->DegenMinSize);
        // Sized for exactly the channels listed below; a longer list needs a larger array.
        u32 channels[5];
        u32 count = 0;
        for (u32 c : {PlugMeshChannel_Normal, PlugMeshChannel_UvLayer0, PlugMeshChannel_UvLayer1,
                      PlugMeshChannel_UvLayer2, PlugMeshChannel_Color})
            if (mesh->HasChannel(c))
                channels[count++] = c;
        MeshWeldVertexAttributes(mesh, PlugMeshChannel_Position, params, channels, count);
        // The second position set is the centre for the second normals only. Without a Normal1
        // channel the call is made with a count of zero.
        if (mesh->HasChannel(PlugMeshChannel_Position1))
        {
            const u32 normal1 = PlugMeshChannel_Normal1;
            MeshWeldVertexAttributes(mesh, PlugMeshChannel_Position1, params, &normal1,
                                     mesh->HasChannel(normal1) ? 1u : 0u);
        }
    }
    CClassicProfilerScope indexed("Optimize indexed buffers");
    WeldValueStores(mesh);
}

// Smoothing groups to normals.

void CPlugModelTools::MeshConvertPolySmoothingGroupsToPolyNormals(CPlugModelMesh* mesh,
                                                                  const SMeshConsolidateParams* params,
                                                                  u32 positionChannel, u32 normalChannel)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshConvertPolySmoothingGroupsToPolyNormals");
    if (!mesh->HasPolyFlag(PlugMeshPoly_IsSmoothingGroup) || !mesh->HasChannel(normalChannel) ||
        (normalChannel != PlugMeshChannel_Normal && normalChannel != PlugMeshChannel_Normal1))
        return;
    CFastBuffer<u32> heads;
    CFastBuffer<SPlugMeshRingLink> links;
    MeshComputePolyRings(mesh, positionChannel, heads, links);
    const u32 polys = mesh->GetPolyCount();
    CFastBuffer<GmVec3> faceNormals;
    faceNormals.SetCount(polys);
    for (u32 p = 0; p < polys; p++)
        faceNormals[p] = MeshComputePolyNormal(mesh, positionChannel, p);

    CFastBuffer<GmVec3> normals;
    CFastBuffer<GmVec3> added; // the directions already summed for one corner
    for (u32 p = 0; p < polys; p++)
    {
        const u32 g = mesh->PolySmoothingGroups[p];
        const u32 n = mesh->GetPolygonCornerCount(p);
        const u32* positions = mesh->GetPolygonCorners(p, positionChannel);
        u32* corners = mesh->GetPolygonCorners(p, normalChannel);
        // Group 0 has no bits to share, so the polygon is flat and all its corners use one normal.
        if (g == 0)
        {
            normals.Add(faceNormals[p]);
            for (u32 k = 0; k < n; k++)
                corners[k] = normals.Count - 1;
            continue;
        }
        for (u32 k = 0; k < n; k++)
        {
            // A position value without a ring has no neighbours to average, so the corner falls
            // back to its own face normal.
            if (positions[k] >= heads.Count)
            {
                normals.Add(faceNormals[p]);
                corners[k] = normals.Count - 1;
                continue;
            }
            GmVec3 sum = {0.f, 0.f, 0.f};
            added.Clear();
            for (u32 link = heads[positions[k]]; link != PlugMesh_NoValue; link = links[link].Next)
            {
                const u32 r = links[link].Polygon;
                if ((mesh->PolySmoothingGroups[r] & g) == 0)
                    continue;
                const GmVec3& face = faceNormals[r];
                bool seen = false;
                // Faces pointing the same way count once. On a cube corner where one side is split
                // into two triangles, that side would otherwise weigh double and tilt the normal;
                // here the sum is always of three directions. Neither area nor angle weighs in.
                for (const GmVec3& m : added)
                    seen = seen || std::fabs(GmVec3_Dot(face, m) - 1.f) < 1e-5f;
                if (seen)
                    continue;
                added.Add(face);
                sum = sum + face;
            }
            sum.Normalize();
            normals.Add(sum);
            corners[k] = normals.Count - 1;
        }
    }
    // Until this move the rewritten corners refer to the local buffer, not to the mesh's store, so
    // nothing that reads normals through the mesh may run earlier.
    CFastBuffer<GmVec3>& store = normalChannel == PlugMeshChannel_Normal ? mesh->Normals : mesh->Normal1Values;
    store.MoveFrom(normals);
    MeshRemoveUnusedValues(mesh);
    // The loop made a separate normal for every smoothed corner. They are first merged around each
    // position under the caller's parameters, then equal ones are shared across the whole mesh.
    MeshWeldVertexAttributes(mesh, positionChannel, params, &normalChannel, 1);
    MeshWeldValueStore(mesh, normalChannel);
}
