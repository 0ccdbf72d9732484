#include "ColladaReader.h"

#include "ColladaTextLists.h"

#include "ClassicBuffer.h"
#include "ClassicParse.h"
#include "ClassicProfiler.h"
#include "IClassicLog.h"
#include "ModelTreeLod.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "PlugParallelFor.h"
#include "SystemXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using tinyxml2::XMLElement;

namespace
{

using ElementList = CFastBuffer<const XMLElement*>;

// Kept from one read to the next so that large documents do not reallocate.
struct SColladaScratch
{
    CFastBuffer<CMwNod*> Meshes; // counted
    CFastBuffer<GmIso4> Locations;
    ElementList Sources;
    CFastBuffer<GmVec3> Positions;
    CFastBuffer<u32> Indices;
    CFastBuffer<f32> Reals;
};
SColladaScratch Scratch;

void Log(IClassicLog* log, const char* text)
{
    if (log)
        log->Write(text, u32(std::strlen(text)));
}

const char* TextOf(const XMLElement* elem)
{
    const tinyxml2::XMLNode* child = elem->FirstChild();
    const tinyxml2::XMLText* node = child ? child->ToText() : nullptr;
    return node ? node->Value() : nullptr;
}

// False for an element without text. The list is stored without regrowing
// when the element holds the expected number of tokens (the count its
// primitive states, never taken beyond what the text can hold).
bool ReadIndexList(const XMLElement* elem, CFastBuffer<u32>& out, u64 expected)
{
    out.Clear();
    const char* text = TextOf(elem);
    if (!text)
        return false;
    ColladaText_ReadNaturals(text, expected, out);
    return true;
}

// The text with every decimal comma read as the point, for the readers of
// single numbers and short lists (the unit, the transforms).
std::string WithDecimalPoints(const char* text)
{
    std::string copy(text);
    ColladaText_ForEachToken(copy.c_str(), [&copy](const char* token, const char* end) {
        if (const char* comma = ColladaText_DecimalComma(token, end))
            copy[size_t(comma - copy.c_str())] = '.';
    });
    return copy;
}

// A read either goes on or is abandoned as a whole.
enum class ERead
{
    Ok,
    Abandon,
};

// What reading a source gives: its items; none (a message said why, and the
// read goes on without them); or an abandoned read.
enum class ESource
{
    Read,
    Unread,
    Abandon,
};

// Nodes nested deeper than this are refused rather than walked.
constexpr u32 MaxNodeDepth = 4096;
// Placing nodes again (<instance_node>) multiplies what a small document
// holds; a scene that would place more nodes than this is refused before any
// is built.
constexpr u64 MaxSceneNodes = u64(1) << 20;

struct SColladaRead
{
    const SColladaImportOptions* Options = nullptr;
    IClassicLog* Log = nullptr;
    const SMeshConsolidateParams* MergeParams = nullptr;
    f32 Scale = 1.f;
    bool TurnsUp = false; // the document's up axis is not the engine's
    GmMat3 UpTurn;        // what brings it there
    CFastBuffer<CMwNod*> Geometries; // counted
    ElementList VisualScenes;
    ElementList NodeHolders; // visual scenes and node libraries, in document order
    ElementList Controllers;
    bool SceneFound = false; // a visual scene was instanced and measured
};

struct SColladaPrimitive
{
    u32 Count = 0;
    const char* Material = nullptr;
    u32 VertexOffset = 0;
    bool HasVertex = false;
    u32 NormalOffset = 0;
    u32 MaxOffset = 0;
    CFastBuffer<GmVec3> Normals;
    CFastBuffer<GmVec2> Uvs[PlugMeshUvLayer_Max];
    u32 UvOffsets[PlugMeshUvLayer_Max] = {};
    u32 UvCount = 0;
    CFastBuffer<u32> CornerCounts; // empty: every polygon is a triangle, or one per p
    bool OnePolygonPerP = false;
};

const char* IdOf(const XMLElement* elem)
{
    const char* id = elem->Attribute("id");
    return id ? id : "";
}

bool IsFinite(const GmVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

u32 ReadNatural(const XMLElement* elem, const char* name, bool* present)
{
    u32 value = 0;
    *present = elem->Attribute(name) != nullptr;
    if (*present)
        SystemXml_ReadNatAttribute(elem, name, &value, nullptr, 0, 0xFFFFFFFFu);
    return value;
}

// The first "count" reals of the float_array's text into reals. Values beyond
// "count" are logged and left; fewer values than "count" leave the source
// unread.
ESource ReadArrayReals(const XMLElement* source, const XMLElement* array, u32 count, IClassicLog* log)
{
    CFastBuffer<f32>& reals = Scratch.Reals;
    reals.Clear();
    const char* text = TextOf(array);
    SColladaTextReals read;
    if (text)
        read = ColladaText_ReadReals(text, count, reals);
    if (!read.Finite)
    {
        IClassicLog::Printf(log, "source \"%s\": float_array holds a number that is not finite\r\n", IdOf(source));
        return ESource::Abandon;
    }
    if (reals.Count != count)
    {
        IClassicLog::Printf(log, "source \"%s\": float_array holds %u values, \"count\" says %u\r\n", IdOf(source),
                            reals.Count, count);
        reals.Clear();
        return ESource::Unread;
    }
    if (read.Extra != 0)
        IClassicLog::Printf(log, "source \"%s\": float_array holds %llu values, \"count\" says %u: the last %llu are not read\r\n",
                            IdOf(source), (unsigned long long)(count + read.Extra), count, (unsigned long long)read.Extra);
    return ESource::Read;
}

// Items of N values taken through the source's accessor: "count" items,
// "stride" values apart from "offset" on, each made of its first N named
// params (of its first N values when fewer params are named).
template <class T, u32 N>
ESource TakeAccessorItems(const XMLElement* source, const XMLElement* accessor, CFastBuffer<T>& out, IClassicLog* log)
{
    const CFastBuffer<f32>& reals = Scratch.Reals;
    bool hasCount = false, hasStride = false, hasOffset = false;
    const u32 count = ReadNatural(accessor, "count", &hasCount);
    const u32 readStride = ReadNatural(accessor, "stride", &hasStride);
    const u32 readOffset = ReadNatural(accessor, "offset", &hasOffset);
    const u32 stride = hasStride ? readStride : 1;
    const u32 offset = hasOffset ? readOffset : 0;
    u32 components[N] = {};
    u32 named = 0, param = 0;
    for (const XMLElement* p = accessor->FirstChildElement("param"); p && named < N;
         p = p->NextSiblingElement("param"), param++)
        if (p->Attribute("name"))
            components[named++] = param;
    if (named < N)
        for (u32 k = 0; k < N; k++)
            components[k] = k;
    if (!hasCount)
    {
        IClassicLog::Printf(log, "source \"%s\": its accessor has no \"count\"\r\n", IdOf(source));
        return ESource::Unread;
    }
    if (components[N - 1] >= stride)
    {
        IClassicLog::Printf(log, "source \"%s\": its accessor gives fewer than %u values an item\r\n", IdOf(source), N);
        return ESource::Unread;
    }
    if (count != 0 && u64(offset) + u64(count - 1) * stride + components[N - 1] >= reals.Count)
    {
        IClassicLog::Printf(log, "source \"%s\": its accessor reads beyond its float_array\r\n", IdOf(source));
        return ESource::Unread;
    }
    if (!out.SetCount(count))
        return ESource::Unread;
    // What exporters write: items packed from the start, in param order.
    bool packed = offset == 0 && stride == N;
    for (u32 k = 0; k < N; k++)
        packed = packed && components[k] == k;
    if (packed)
    {
        if (count)
            std::memcpy(out.Items, reals.Items, size_t(count) * sizeof(T));
        return ESource::Read;
    }
    for (u32 i = 0; i < count; i++)
    {
        f32* item = reinterpret_cast<f32*>(&out.Items[i]);
        const f32* values = reals.Items + offset + u64(i) * stride;
        for (u32 k = 0; k < N; k++)
            item[k] = values[components[k]];
    }
    return ESource::Read;
}

// The float_array of a source as items of N values (T holds N f32), read
// through the source's accessor when it has one, else as packed items.
template <class T, u32 N>
ESource ReadSource(const XMLElement* source, CFastBuffer<T>& out, IClassicLog* log, const char* notMultiple)
{
    static_assert(sizeof(T) == N * sizeof(f32));
    out.Clear();
    const XMLElement* array = source ? source->FirstChildElement("float_array") : nullptr;
    if (!array)
        return ESource::Unread;
    u32 count = 0;
    if (!array->Attribute("count"))
    {
        Log(log, "\"count\" attribute not found\r\n");
        return ESource::Unread;
    }
    SystemXml_ReadNatAttribute(array, "count", &count, nullptr, 0, 0xFFFFFFFFu);
    const XMLElement* common = source->FirstChildElement("technique_common");
    const XMLElement* accessor = common ? common->FirstChildElement("accessor") : nullptr;
    if (!accessor && count % N != 0)
    {
        Log(log, notMultiple);
        return ESource::Unread;
    }
    const ESource reals = ReadArrayReals(source, array, count, log);
    if (reals != ESource::Read)
        return reals;
    if (accessor)
        return TakeAccessorItems<T, N>(source, accessor, out, log);
    if (!out.SetCount(count / N))
        return ESource::Unread;
    if (count)
        std::memcpy(out.Items, Scratch.Reals.Items, size_t(count) * sizeof(f32));
    return ESource::Read;
}

ESource ReadSource3(const XMLElement* source, CFastBuffer<GmVec3>& out, IClassicLog* log)
{
    return ReadSource<GmVec3, 3>(source, out, log, "\"count\" attribute not multiple of 3\r\n");
}

ESource ReadSource2(const XMLElement* source, CFastBuffer<GmVec2>& out, IClassicLog* log)
{
    return ReadSource<GmVec2, 2>(source, out, log, "\"count\" attribute not multiple of 2\r\n");
}

ERead ReadTexCoordInput(SColladaPrimitive& prim, u32 offset, const XMLElement* source, IClassicLog* log)
{
    if (prim.UvCount >= PlugMeshUvLayer_Max)
        return ERead::Ok;
    prim.UvOffsets[prim.UvCount] = offset;
    if (ReadSource2(source, prim.Uvs[prim.UvCount], log) == ESource::Abandon)
        return ERead::Abandon;
    // A set of a single pair carries nothing; the next set takes its place.
    if (prim.Uvs[prim.UvCount].Count > 1)
        prim.UvCount++;
    return ERead::Ok;
}

ERead ReadInputs(const XMLElement* elem, SColladaPrimitive& prim, IClassicLog* log)
{
    for (const XMLElement* input = elem->FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"))
    {
        bool hasOffset = false;
        const u32 offset = ReadNatural(input, "offset", &hasOffset);
        if (!hasOffset)
            return ERead::Abandon;
        if (offset > prim.MaxOffset)
            prim.MaxOffset = offset;
        const char* semantic = input->Attribute("semantic");
        if (!semantic)
            continue;
        if (std::strcmp(semantic, "VERTEX") == 0)
        {
            prim.VertexOffset = offset;
            prim.HasVertex = true;
        }
        else if (std::strcmp(semantic, "NORMAL") == 0)
        {
            prim.NormalOffset = offset;
            if (const XMLElement* source = Collada_FindInputSource(input, Scratch.Sources, log))
                if (ReadSource3(source, prim.Normals, log) == ESource::Abandon)
                    return ERead::Abandon;
        }
        else if (std::strcmp(semantic, "TEXCOORD") == 0 && prim.UvCount < PlugMeshUvLayer_Max)
        {
            if (const XMLElement* source = Collada_FindInputSource(input, Scratch.Sources, log))
                if (ReadTexCoordInput(prim, offset, source, log) == ERead::Abandon)
                    return ERead::Abandon;
        }
    }
    if (!prim.HasVertex)
    {
        Log(log, "Vertex offset not defined\r\n");
        return ERead::Abandon;
    }
    return ERead::Ok;
}

ERead ReadCornerCounts(const XMLElement* elem, SColladaPrimitive& prim, IClassicLog* log)
{
    const bool isPolygons = std::strcmp(elem->Name(), "polygons") == 0;
    const XMLElement* vcount = elem->FirstChildElement("vcount");
    if (!vcount)
    {
        // <polygons> gives each polygon a <p> of its own; its length tells the
        // corner count.
        if (isPolygons)
        {
            prim.OnePolygonPerP = true;
            return ERead::Ok;
        }
        Log(log, "No vcount elem for polylist\r\n");
        return ERead::Abandon;
    }
    if (!ReadIndexList(vcount, prim.CornerCounts, prim.Count))
    {
        Log(log, "failed to read vcount\r\n");
        return ERead::Abandon;
    }
    if (prim.CornerCounts.Count != prim.Count)
    {
        Log(log, "PolyVertexCount != PolyCount\r\n");
        return ERead::Abandon;
    }
    for (u32 corners : prim.CornerCounts)
        if (corners == 0)
        {
            Log(log, "vcount holds a polygon without corners\r\n");
            return ERead::Abandon;
        }
    return ERead::Ok;
}

CPlugModelMesh* CreatePrimitiveMesh(SColladaPrimitive& prim, const SColladaRead& read)
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    // A primitive without a material gets its slot too: the export needs one
    // for every polygon.
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    if (prim.Normals.Count)
        mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
    mesh->SetUvLayerCount(prim.UvCount);
    if (!mesh->SetVertexCount(Scratch.Positions.Count))
        return mesh; // without its positions: the caller sees the count
    for (u32 v = 0; v < Scratch.Positions.Count; v++)
        mesh->SetPosition(v, Scratch.Positions[v] * read.Scale);
    mesh->SetMaterialCount(1);
    CMwId id;
    id.SetFromName(read.Options->NoMaterialNames || !prim.Material ? "NoMat" : prim.Material);
    mesh->SetMaterialId(0, id);
    mesh->Normals.MoveFrom(prim.Normals);
    for (u32 k = 0; k < prim.UvCount; k++)
        mesh->TexCoords[k].MoveFrom(prim.Uvs[k]);
    return mesh;
}

// Runs of polygons are shared among threads in shares of this many polygons
// (a shorter run is filled on the calling thread).
constexpr u32 ParallelPolygonRun = 1u << 16;

// One channel of run consecutive polygons' corners: corner j takes the index
// at base + j * stride + offset, which must name one of valueCount values.
bool FillCornerChannel(u32* out, const CFastBuffer<u32>& list, u64 base, u64 stride, u32 offset, u32 valueCount,
                       u64 cornerCount)
{
    const u32* index = list.Items + base + offset;
    bool ok = true;
    for (u64 j = 0; j < cornerCount; j++, index += stride)
    {
        out[j] = *index;
        ok &= *index < valueCount;
    }
    return ok;
}

// run polygons of corners corners each, their indices from base on.
ERead AddPolygonRun(CPlugModelMesh& mesh, const SColladaPrimitive& prim, const CFastBuffer<u32>& list, u64 base,
                    u32 run, u32 corners, IClassicLog* log)
{
    const u32 first = mesh.AddPolygons(run, corners);
    if (first == PlugMesh_NoValue)
        return ERead::Abandon;
    const u64 stride = u64(prim.MaxOffset) + 1;
    struct SChannel
    {
        u32* Corners;
        u32 Offset;
        u32 ValueCount;
    };
    SChannel channels[2 + PlugMeshUvLayer_Max];
    u32 channelCount = 0;
    channels[channelCount++] = {mesh.GetPolygonCorners(first, PlugMeshChannel_Position), prim.VertexOffset,
                                mesh.Positions.Count};
    if (mesh.HasChannel(PlugMeshChannel_Normal))
        channels[channelCount++] = {mesh.GetPolygonCorners(first, PlugMeshChannel_Normal), prim.NormalOffset,
                                    mesh.Normals.Count};
    for (u32 k = 0; k < prim.UvCount; k++)
        channels[channelCount++] = {mesh.GetPolygonCorners(first, PlugMeshChannel_UvLayer0 + k), prim.UvOffsets[k],
                                    mesh.TexCoords[k].Count};
    // Each share fills its own polygons' corners; one bad index anywhere
    // refuses the primitive.
    const u32 shares = (run + ParallelPolygonRun - 1) / ParallelPolygonRun;
    std::vector<u8> fine(shares, 1);
    Plug_ParallelFor(run, ParallelPolygonRun, 0, [&](u32 begin, u32 end) {
        const u64 firstCorner = u64(begin) * corners;
        bool ok = true;
        for (u32 c = 0; c < channelCount; c++)
            ok &= FillCornerChannel(channels[c].Corners + firstCorner, list, base + firstCorner * stride, stride,
                                    channels[c].Offset, channels[c].ValueCount, u64(end - begin) * corners);
        fine[begin / ParallelPolygonRun] = ok;
    });
    if (!std::all_of(fine.begin(), fine.end(), [](u8 ok) { return ok != 0; }))
    {
        Log(log, "p holds an index beyond its source\r\n");
        return ERead::Abandon;
    }
    return ERead::Ok;
}

// The corners of the polygon of a primitive.
u64 CornersOf(const SColladaPrimitive& prim, u32 polygon, u64 listed, u64 stride)
{
    if (prim.OnePolygonPerP)
        return listed / stride;
    return prim.CornerCounts.Count ? prim.CornerCounts[polygon] : 3u;
}

// The polygons run on from one <p> to the next: a single <p> holds them all
// (triangles, polylist) or each holds one (polygons). Consecutive polygons of
// one corner count that the list holds whole are added as one run.
ERead ReadPolygons(const XMLElement* elem, CPlugModelMesh& mesh, const SColladaPrimitive& prim, IClassicLog* log)
{
    const u64 stride = u64(prim.MaxOffset) + 1;
    CFastBuffer<u32>& list = Scratch.Indices;
    u32 polygon = 0;
    u64 listedCorners = 0;
    for (u32 n : prim.CornerCounts)
        listedCorners += n;
    const u64 expected =
        prim.OnePolygonPerP ? 0 : (prim.CornerCounts.Count ? listedCorners : 3 * u64(prim.Count)) * stride;
    for (const XMLElement* p = elem->FirstChildElement("p"); p; p = p->NextSiblingElement("p"))
    {
        if (!ReadIndexList(p, list, expected))
        {
            Log(log, "Faile to read p\r\n");
            return ERead::Abandon;
        }
        u64 base = 0;
        while (polygon < prim.Count && base < list.Count)
        {
            const u64 corners = CornersOf(prim, polygon, list.Count, stride);
            if (corners == 0 || base + corners * stride > list.Count)
            {
                Log(log, "p ends inside a polygon\r\n");
                return ERead::Abandon;
            }
            const u64 room = (list.Count - base) / (corners * stride);
            u32 run = 1;
            if (!prim.OnePolygonPerP && prim.CornerCounts.Count == 0)
                run = u32(std::min<u64>(prim.Count - polygon, room));
            else if (!prim.OnePolygonPerP)
                while (polygon + run < prim.Count && run < room && prim.CornerCounts[polygon + run] == corners)
                    run++;
            if (AddPolygonRun(mesh, prim, list, base, run, u32(corners), log) == ERead::Abandon)
                return ERead::Abandon;
            base += run * corners * stride;
            polygon += run;
            if (prim.OnePolygonPerP)
                break;
        }
    }
    if (polygon != prim.Count)
    {
        IClassicLog::Printf(log, "p holds %u polygons, \"count\" says %u\r\n", polygon, prim.Count);
        return ERead::Abandon;
    }
    return ERead::Ok;
}

ERead ReadPrimitive(const XMLElement* elem, const SColladaRead& read)
{
    SColladaPrimitive prim;
    bool hasCount = false;
    prim.Count = ReadNatural(elem, "count", &hasCount);
    if (!hasCount)
    {
        Log(read.Log, "\"count\" attribute not found\r\n");
        return ERead::Abandon;
    }
    // An empty primitive adds nothing: its sources are not read and the
    // positions not copied.
    if (prim.Count == 0)
        return ERead::Ok;
    prim.Material = elem->Attribute("material");
    if (ReadInputs(elem, prim, read.Log) == ERead::Abandon)
        return ERead::Abandon;
    if (std::strcmp(elem->Name(), "triangles") != 0 && ReadCornerCounts(elem, prim, read.Log) == ERead::Abandon)
        return ERead::Abandon;

    CMwNodRef mesh(CreatePrimitiveMesh(prim, read));
    CPlugModelMesh& m = *static_cast<CPlugModelMesh*>(mesh.Nod);
    if (m.GetVertexCount() != Scratch.Positions.Count)
    {
        Log(read.Log, "Out of memory for the positions of a primitive\r\n");
        return ERead::Abandon;
    }
    if (ReadPolygons(elem, m, prim, read.Log) == ERead::Abandon)
        return ERead::Abandon;
    MwNodBuffer_AddNod(Scratch.Meshes, mesh.Nod);
    GmIso4 identity;
    identity.SetIdentity();
    Scratch.Locations.Add(identity);
    return ERead::Ok;
}

// The positions, checked once against the scale every primitive applies.
ERead ReadVertices(const XMLElement* vertices, const SColladaRead& read)
{
    for (const XMLElement* input = vertices->FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"))
    {
        if (!SystemXml_AttributeEquals(input, "semantic", "POSITION"))
            continue;
        const XMLElement* source = Collada_FindInputSource(input, Scratch.Sources, read.Log);
        if (!source)
            continue;
        if (ReadSource3(source, Scratch.Positions, read.Log) == ESource::Abandon)
            return ERead::Abandon;
        for (const GmVec3& position : Scratch.Positions)
            if (!IsFinite(position * read.Scale))
            {
                IClassicLog::Printf(read.Log, "source \"%s\": a position times the unit scale is not a finite number\r\n",
                                    IdOf(source));
                return ERead::Abandon;
            }
    }
    return ERead::Ok;
}

bool IsPrimitive(const XMLElement* elem)
{
    const char* name = elem->Name();
    return std::strcmp(name, "triangles") == 0 || std::strcmp(name, "polylist") == 0 ||
           std::strcmp(name, "polygons") == 0;
}

// Primitives of a geometry that are not read, counted by kind so that each
// kind is one line.
struct SSkippedPrimitives
{
    static constexpr const char* Names[] = {"tristrips", "trifans", "lines", "linestrips"};
    u32 Counts[std::size(Names)] = {};

    void Count(const XMLElement* elem)
    {
        for (u32 k = 0; k < std::size(Names); k++)
            if (std::strcmp(elem->Name(), Names[k]) == 0)
                Counts[k]++;
    }
    void Report(const char* geometry, IClassicLog* log) const
    {
        for (u32 k = 0; k < std::size(Names); k++)
            if (Counts[k])
                IClassicLog::Printf(log,
                                    "geometry \"%s\": %u <%s> not read (only triangles, polylist and polygons are)\r\n",
                                    geometry, Counts[k], Names[k]);
    }
};

ERead ReadMesh(const XMLElement* mesh, const SColladaRead& read, SSkippedPrimitives& skipped)
{
    Scratch.Sources.Clear();
    Scratch.Positions.Clear();
    for (const XMLElement* source = mesh->FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        Scratch.Sources.Add(source);
    for (const XMLElement* child = mesh->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (std::strcmp(child->Name(), "vertices") == 0 && ReadVertices(child, read) == ERead::Abandon)
            return ERead::Abandon;
        if (IsPrimitive(child))
        {
            if (ReadPrimitive(child, read) == ERead::Abandon)
                return ERead::Abandon;
        }
        else
            skipped.Count(child);
    }
    return ERead::Ok;
}

void ClearScratchMeshes()
{
    MwNodBuffer_ReleaseAll(Scratch.Meshes);
    Scratch.Locations.Clear();
}

// The scratch arrays of a large document are as large as its sources: they are
// given back once the document is read, not kept for the next one.
void FreeScratch()
{
    ClearScratchMeshes();
    Scratch.Sources.Free();
    Scratch.Positions.Free();
    Scratch.Indices.Free();
    Scratch.Reals.Free();
}

ERead ReadGeometry(const XMLElement* geometry, SColladaRead& read)
{
    const char* id = geometry->Attribute("id");
    if (!id)
        return ERead::Ok;
    ClearScratchMeshes();
    SSkippedPrimitives skipped;
    for (const XMLElement* mesh = geometry->FirstChildElement("mesh"); mesh; mesh = mesh->NextSiblingElement("mesh"))
        if (ReadMesh(mesh, read, skipped) == ERead::Abandon)
            return ERead::Abandon;
    skipped.Report(id, read.Log);
    if (Scratch.Meshes.Count == 0)
        return ERead::Ok;
    // One primitive at the identity is its own merge: the copy would change
    // nothing.
    CMwNodRef merged(Scratch.Meshes.Count == 1
                         ? Scratch.Meshes[0]
                         : CPlugModelTools::MeshMerge(reinterpret_cast<CPlugModelMesh* const*>(Scratch.Meshes.Items),
                                                      Scratch.Meshes.Count, Scratch.Locations.Items, 0,
                                                      read.MergeParams));
    ClearScratchMeshes();
    if (!merged.Nod)
        return ERead::Ok;
    CPlugModelMesh* mesh = static_cast<CPlugModelMesh*>(merged.Nod);
    mesh->Id.SetFromName(id);
    // Triangulated once the document is gone (CPlugFileModelCollada_CreateModel).
    MwNodBuffer_AddNod(read.Geometries, mesh);
    return ERead::Ok;
}

// The unit's "meter" (1 when absent) times the caller's scale. A unit that is
// not a length above 0 is refused: 0 would collapse every position into one
// point, a negative one mirror the model.
ERead ReadUnitScale(const XMLElement* root, f32 scale, IClassicLog* log, f32* out)
{
    f32 meter = 1.f;
    const XMLElement* asset = root->FirstChildElement("asset");
    const XMLElement* unit = asset ? asset->FirstChildElement("unit") : nullptr;
    const char* text = unit ? unit->Attribute("meter") : nullptr;
    if (text)
    {
        const bool read = Text_ScanReals1(WithDecimalPoints(text).c_str(), &meter);
        // Not finite is told apart below.
        if (!read || (std::isfinite(meter) && !(meter > 0.f)))
        {
            IClassicLog::Printf(log, "<unit> \"meter\" is \"%s\": not a length above 0\r\n", text);
            return ERead::Abandon;
        }
    }
    *out = scale * meter;
    if (!std::isfinite(meter) || !std::isfinite(*out))
    {
        Log(log, "<unit> \"meter\" is not a finite number\r\n");
        return ERead::Abandon;
    }
    return ERead::Ok;
}

// The turn that brings the document's <up_axis> to the engine's up, +Y: a
// Z_UP document's (x, y, z) becomes (x, z, -y), an X_UP one's (-y, x, z).
// False for Y_UP or none (nothing to turn); an axis of another name is said
// and taken as Y_UP.
bool ReadUpAxis(const XMLElement* root, IClassicLog* log, GmMat3* out)
{
    const XMLElement* asset = root->FirstChildElement("asset");
    const XMLElement* axis = asset ? asset->FirstChildElement("up_axis") : nullptr;
    const char* text = axis ? TextOf(axis) : nullptr;
    if (!text)
        return false;
    std::string_view name(text);
    const size_t first = name.find_first_not_of(" \t\r\n");
    name = first == std::string_view::npos ? std::string_view() : name.substr(first);
    name = name.substr(0, name.find_last_not_of(" \t\r\n") + 1);
    if (name == "Z_UP")
        *out = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, -1.f, 0.f};
    else if (name == "X_UP")
        *out = {0.f, -1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    else
    {
        if (name != "Y_UP")
            IClassicLog::Printf(log, "<up_axis> \"%.*s\" is none of X_UP, Y_UP and Z_UP: taken as Y_UP\r\n",
                                int(name.size()), name.data());
        return false;
    }
    return true;
}

const char* NodeName(const XMLElement* node)
{
    if (const char* name = node->Attribute("name"))
        return name;
    return IdOf(node);
}

// The transform elements of a node, each with the count of reals its text
// holds. <lookat> and <skew> are not read.
enum class ETransform
{
    Translate,
    Rotate,
    Scale,
    Matrix,
};
struct STransformElement
{
    const char* Name;
    ETransform Kind;
    u32 Reals;
};
constexpr STransformElement TransformElements[] = {
    {"translate", ETransform::Translate, 3},
    {"rotate", ETransform::Rotate, 4},
    {"scale", ETransform::Scale, 3},
    {"matrix", ETransform::Matrix, 16},
};

const STransformElement* TransformElementOf(const XMLElement* elem)
{
    for (const STransformElement& t : TransformElements)
        if (std::strcmp(elem->Name(), t.Name) == 0)
            return &t;
    return nullptr;
}

// The reals of a transform's text, a decimal comma read as the point: the
// first ones as the engine's scanner takes them, or for a matrix exactly 16
// as its list reader takes them. False when the text does not hold them.
bool ReadTransformReals(const XMLElement* elem, const STransformElement& kind, f32* out)
{
    const char* text = TextOf(elem);
    if (!text)
        return false;
    if (kind.Kind != ETransform::Matrix)
    {
        f32* outs[4] = {out, out + 1, out + 2, out + 3};
        return Text_ScanReals(WithDecimalPoints(text).c_str(), outs, kind.Reals);
    }
    u32 read = 0;
    ColladaText_ForEachToken(text, [&](const char* token, const char* end) {
        f32 value = 0.f;
        if (!ColladaText_ParseReal(token, end, &value))
            return;
        if (read < kind.Reals)
            out[read] = value;
        if (read != 0xFFFFFFFFu)
            read++;
    });
    return read == kind.Reals;
}

// The placement one transform gives, in the document's lengths.
GmIso4 TransformOf(ETransform kind, const f32* v)
{
    GmIso4 t;
    t.SetIdentity();
    switch (kind)
    {
    case ETransform::Translate:
        t.trans = {v[0], v[1], v[2]};
        break;
    case ETransform::Rotate:
    {
        // Axis x, y, z and an angle in degrees; the axis is taken as written.
        const f32 h = v[3] * 3.14159265f / 180.f * 0.5f;
        t.rot.SetFromQuat({std::cos(h), v[0] * std::sin(h), v[1] * std::sin(h), v[2] * std::sin(h)});
        break;
    }
    case ETransform::Scale:
        t.SetScaleTranslation({v[0], v[1], v[2]}, {0.f, 0.f, 0.f});
        break;
    case ETransform::Matrix:
        // 16 reals in row order; the last row is not read.
        t.rot = {v[0], v[1], v[2], v[4], v[5], v[6], v[8], v[9], v[10]};
        t.trans = {v[3], v[7], v[11]};
        break;
    }
    return t;
}

// The node's place: its transforms composed in document order, each applied
// before the ones written above it, as Collada composes them; a scale stays
// in the rotation part. A transform whose text does not hold its numbers is
// skipped. False, with a message, when a number of them or the result is not
// finite.
bool ReadNodeLocation(const XMLElement* node, f32 scale, IClassicLog* log, GmIso4* out)
{
    const auto refuse = [&](const std::string& what) {
        IClassicLog::Printf(log, "node \"%s\": %s\r\n", NodeName(node), what.c_str());
        return false;
    };
    GmIso4 location;
    location.SetIdentity();
    bool placed = false;
    for (const XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const STransformElement* kind = TransformElementOf(child);
        f32 v[16];
        if (!kind || !ReadTransformReals(child, *kind, v))
            continue;
        for (u32 i = 0; i < kind->Reals; i++)
            if (!std::isfinite(v[i]))
                return refuse(std::string("<") + kind->Name + "> holds a number that is not finite");
        // The first one is taken as it stands: a lone matrix is the whole place.
        const GmIso4 t = TransformOf(kind->Kind, v);
        if (placed)
            location.PostMultiply(t);
        else
            location = t;
        placed = true;
    }
    location.trans = location.trans * scale;
    if (!IsFinite(location.trans))
        return refuse("its translation is not a finite number");
    for (u32 row = 0; row < 3; row++)
        if (!IsFinite(location.rot.GetRow(row)))
            return refuse("its rotation and scale are not finite numbers");
    *out = location;
    return true;
}

// The building of one visual scene. The scene is measured first: every node
// it would place, through <instance_node> too, is counted with the triangles
// and vertices of every placed copy of a geometry and the copies of each
// geometry, nesting and loops are checked, and what is not read is reported
// once an element; only then is the tree built, with nothing left to refuse
// but transforms.
class CColladaSceneBuild
{
public:
    CColladaSceneBuild(const CFastBuffer<CMwNod*>& geometries, f32 scale, IClassicLog* log,
                       const ElementList* controllers = nullptr)
        : Geometries(geometries), Scale(scale), LogTo(log), GeometrySizes(geometries.Count)
    {
        for (u32 i = 0; i < geometries.Count; i++)
            GeometrySizes[i].AddMesh(*static_cast<const CPlugModelMesh*>(geometries[i]));
        if (controllers)
            for (const XMLElement* controller : *controllers)
                if (const char* id = controller->Attribute("id"))
                    ControllerIds.emplace(std::string_view(id), controller);
    }

    // Nodes of these elements (visual scenes, node libraries) may be placed
    // again by their "id"; the first of an id counts.
    void AddReferable(const XMLElement* top)
    {
        std::vector<const XMLElement*> pending{top};
        while (!pending.empty())
        {
            const XMLElement* elem = pending.back();
            pending.pop_back();
            for (const XMLElement* node = elem->LastChildElement("node"); node;
                 node = node->PreviousSiblingElement("node"))
                pending.push_back(node);
            if (elem != top)
                if (const char* id = elem->Attribute("id"))
                    Ids.emplace(std::string_view(id), elem);
        }
    }

    // Null for nothing to place; Failed tells a refused scene.
    CPlugModelTree* Build(const XMLElement* root)
    {
        if (!Measure(root, 0))
            return Fail();
        const SMeasure& measure = Measures.at(root);
        if (measure.Nodes > MaxSceneNodes)
        {
            IClassicLog::Printf(LogTo, "the scene places more than %llu nodes\r\n", (unsigned long long)MaxSceneNodes);
            return Fail();
        }
        if (!measure.Size.FitsImportBudget())
        {
            measure.Size.PrintTooLarge(LogTo, "the Collada scene");
            return Fail();
        }
        if (!CountPlacements(root))
            return Fail();
        CPlugModelTree* tree = BuildNode(root);
        return Failed ? nullptr : tree;
    }

    // What a scene that places nothing holds, as one line.
    void PrintNothingPlaced(const XMLElement* scene) const
    {
        IClassicLog::Printf(LogTo,
                            "visual scene \"%s\" places nothing to import (nodes: %u, <instance_geometry> naming no "
                            "geometry read: %u, <instance_controller>: %u, geometries read: %u)\r\n",
                            IdOf(scene), u32(Measures.size() - 1), GeometryInstances, ControllerInstances,
                            Geometries.Count);
    }

    bool Failed = false;

private:
    struct SMeasure
    {
        u64 Nodes = 1;   // placed by the node, itself included (saturated)
        u32 Height = 1;  // levels of nodes from the node down
        bool Busy = true; // being measured: placing it again is a loop
        SModelTreeSize Size; // of every copy the node places (saturated)
        bool Places = false; // a geometry read, at the node or below
    };

    // A mesh placed more often than this could not count the references of
    // its placements (and of the conversion's own) without saturating.
    static constexpr u32 MaxPlacementsPerGeometry = MwNod_RefCountLimit / 2;

    static u64 AddSaturated(u64 a, u64 b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
    static void AddSize(SModelTreeSize& to, const SModelTreeSize& size)
    {
        to.Triangles = AddSaturated(to.Triangles, size.Triangles);
        to.Vertices = AddSaturated(to.Vertices, size.Vertices);
    }

    // The geometry an <instance_geometry> names among those read, or
    // PlugMesh_NoValue.
    u32 GeometryOf(const XMLElement* instance) const { return GeometryOfUrl(instance->Attribute("url")); }

    u32 GeometryOfUrl(const char* url) const
    {
        if (!url || !*url)
            return PlugMesh_NoValue;
        CMwId id;
        id.SetFromName(url + 1);
        return Geometries.IndexOfId(id);
    }

    static bool IsGeometryInstance(const XMLElement* elem)
    {
        return std::strcmp(elem->Name(), "instance_geometry") == 0;
    }
    static bool IsControllerInstance(const XMLElement* elem)
    {
        return std::strcmp(elem->Name(), "instance_controller") == 0;
    }

    // What an <instance_geometry> or an <instance_controller> places: a
    // geometry read (PlugMesh_NoValue for none) and its place in the node,
    // a skin's bind shape (the identity for a geometry and a morph).
    struct SPlacement
    {
        u32 Geometry = PlugMesh_NoValue;
        GmIso4 Location = Identity();
        const XMLElement* Deformer = nullptr; // the <skin> or <morph> of a controller
        bool Refused = false;                 // a bind shape that is not finite
    };

    static GmIso4 Identity()
    {
        GmIso4 identity;
        identity.SetIdentity();
        return identity;
    }

    SPlacement PlacementOf(const XMLElement* instance)
    {
        SPlacement placement;
        if (IsGeometryInstance(instance))
            placement.Geometry = GeometryOf(instance);
        else if (const XMLElement* controller = ControllerOf(instance->Attribute("url")))
            placement = Controlled(controller);
        return placement;
    }

    // The first controller read whose "id" is the url without its "#", or null.
    const XMLElement* ControllerOf(const char* url) const
    {
        if (!url || !*url)
            return nullptr;
        const auto found = ControllerIds.find(std::string_view(url + 1));
        return found == ControllerIds.end() ? nullptr : found->second;
    }

    // A controller's geometry at its bind pose, worked out once a controller.
    // A skin may deform the result of another controller (a morph); a chain
    // longer than a few levels, or one that loops, places nothing.
    const SPlacement& Controlled(const XMLElement* controller, u32 depth = 0)
    {
        const auto known = ControllerPlacements.find(controller);
        if (known != ControllerPlacements.end())
            return known->second;
        constexpr u32 MaxControllerChain = 8;
        SPlacement placement;
        const XMLElement* deformer = controller->FirstChildElement();
        const bool skin = deformer && std::strcmp(deformer->Name(), "skin") == 0;
        const bool morph = deformer && std::strcmp(deformer->Name(), "morph") == 0;
        if ((skin || morph) && depth < MaxControllerChain)
        {
            placement.Deformer = deformer;
            if (skin && !ReadBindShape(controller, deformer, &placement.Location))
                placement.Refused = true;
            const char* source = deformer->Attribute("source");
            placement.Geometry = GeometryOfUrl(source);
            const XMLElement* inner =
                placement.Geometry == PlugMesh_NoValue && !placement.Refused ? ControllerOf(source) : nullptr;
            if (inner && inner != controller)
            {
                const SPlacement below = Controlled(inner, depth + 1);
                placement.Geometry = below.Geometry;
                placement.Refused = below.Refused;
                placement.Location.PostMultiply(below.Location);
            }
        }
        return ControllerPlacements[controller] = placement;
    }

    // The skin's <bind_shape_matrix>, its translation in the unit; the
    // identity without one. False, with a message, for numbers that are not
    // finite; a matrix that does not hold its 16 numbers is said and left out.
    bool ReadBindShape(const XMLElement* controller, const XMLElement* skin, GmIso4* out)
    {
        *out = Identity();
        const XMLElement* matrix = skin->FirstChildElement("bind_shape_matrix");
        if (!matrix)
            return true;
        const STransformElement& kind = TransformElements[3];
        f32 v[16];
        if (!ReadTransformReals(matrix, kind, v))
        {
            IClassicLog::Printf(LogTo,
                                "controller \"%s\": <bind_shape_matrix> does not hold 16 numbers: the skin is placed "
                                "without it\r\n",
                                IdOf(controller));
            return true;
        }
        const char* refused = nullptr;
        for (u32 i = 0; i < kind.Reals; i++)
            if (!std::isfinite(v[i]))
                refused = "holds a number that is not finite";
        GmIso4 bind = TransformOf(ETransform::Matrix, v);
        bind.trans = bind.trans * Scale;
        if (!refused && !IsFinite(bind.trans))
            refused = "has a translation that is not a finite number in the unit";
        if (refused)
        {
            IClassicLog::Printf(LogTo, "controller \"%s\": <bind_shape_matrix> %s\r\n", IdOf(controller), refused);
            return false;
        }
        *out = bind;
        return true;
    }

    CPlugModelTree* Fail()
    {
        Failed = true;
        return nullptr;
    }

    // The node an <instance_node> places, or null.
    const XMLElement* Placed(const XMLElement* instance) const
    {
        const char* url = instance->Attribute("url");
        if (!url || !*url)
            return nullptr;
        const auto found = Ids.find(std::string_view(url + 1));
        return found == Ids.end() ? nullptr : found->second;
    }

    // The child a child element places: a node, the node an <instance_node>
    // names, or null.
    const XMLElement* ChildNode(const XMLElement* child) const
    {
        if (std::strcmp(child->Name(), "node") == 0)
            return child;
        if (std::strcmp(child->Name(), "instance_node") == 0)
            return Placed(child);
        return nullptr;
    }

    void ReportNotPlaced(const XMLElement* node, const XMLElement* child)
    {
        const char* url = child->Attribute("url");
        if (std::strcmp(child->Name(), "instance_node") == 0 && !Placed(child))
            IClassicLog::Printf(LogTo, "node \"%s\": <instance_node url=\"%s\"> names no node\r\n", NodeName(node),
                                url ? url : "");
    }

    // One line for what an <instance_controller> places, or why it places
    // nothing.
    void ReportController(const XMLElement* node, const XMLElement* instance, const SPlacement& placement)
    {
        const char* url = instance->Attribute("url");
        if (placement.Geometry == PlugMesh_NoValue)
        {
            ControllerInstances++;
            IClassicLog::Printf(LogTo,
                                "node \"%s\": <instance_controller url=\"%s\"> of geometry \"%s\" not read (it names "
                                "no skin or morph of a geometry read)\r\n",
                                NodeName(node), url ? url : "", ControlledGeometry(url));
            return;
        }
        const char* geometry = static_cast<const CPlugModelMesh*>(Geometries[placement.Geometry])->Id.GetName();
        if (std::strcmp(placement.Deformer->Name(), "skin") == 0)
            IClassicLog::Printf(LogTo,
                                "node \"%s\": <instance_controller url=\"%s\"> places geometry \"%s\" at its bind "
                                "pose; the skin's weights are not imported\r\n",
                                NodeName(node), url ? url : "", geometry ? geometry : "");
        else
            IClassicLog::Printf(LogTo,
                                "node \"%s\": <instance_controller url=\"%s\"> places geometry \"%s\", the base of "
                                "its morph; the morph's targets are not imported\r\n",
                                NodeName(node), url ? url : "", geometry ? geometry : "");
    }

    // The geometry a controller skins or morphs, as its url names it.
    const char* ControlledGeometry(const char* url) const
    {
        const XMLElement* controller = ControllerOf(url);
        const XMLElement* deformer = controller ? controller->FirstChildElement() : nullptr;
        const char* source = deformer ? deformer->Attribute("source") : nullptr;
        return source ? source : "";
    }

    bool Measure(const XMLElement* node, u32 depth)
    {
        const auto refuse = [&](const char* what) {
            IClassicLog::Printf(LogTo, "node \"%s\": %s\r\n", NodeName(node), what);
            return false;
        };
        if (depth > MaxNodeDepth)
            return refuse("the node hierarchy is deeper than 4096 levels");
        SMeasure* self = &Measures[node];
        for (const XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            if (IsGeometryInstance(child) || IsControllerInstance(child))
            {
                const SPlacement placement = PlacementOf(child);
                if (placement.Refused)
                    return false;
                if (IsControllerInstance(child))
                    ReportController(node, child, placement);
                else if (placement.Geometry == PlugMesh_NoValue)
                    GeometryInstances++;
                if (placement.Geometry != PlugMesh_NoValue)
                {
                    AddSize(self->Size, GeometrySizes[placement.Geometry]);
                    self->Places = true;
                }
                continue;
            }
            const XMLElement* placed = ChildNode(child);
            if (!placed)
            {
                ReportNotPlaced(node, child);
                continue;
            }
            const auto known = Measures.find(placed);
            if (known != Measures.end() && known->second.Busy)
            {
                IClassicLog::Printf(LogTo, "node \"%s\": <instance_node url=\"%s\"> places one of its own ancestors\r\n",
                                    NodeName(node), child->Attribute("url"));
                return false;
            }
            if (known == Measures.end() && !Measure(placed, depth + 1))
                return false;
            const SMeasure& below = Measures.at(placed);
            if (depth + 1 + below.Height - 1 > MaxNodeDepth)
                return refuse("the node hierarchy is deeper than 4096 levels");
            self->Nodes = std::min(self->Nodes + below.Nodes, MaxSceneNodes + 1);
            AddSize(self->Size, below.Size);
            self->Places = self->Places || below.Places;
            self->Height = std::max(self->Height, below.Height + 1);
        }
        self->Busy = false;
        Measured.push_back(node);
        return true;
    }

    // Each geometry's placed copies, counted down the measured scene: a
    // node's copies pass on to everything it places (the measuring order
    // reversed puts every node before what it places). False, with a message,
    // for a geometry placed too often.
    bool CountPlacements(const XMLElement* root)
    {
        std::unordered_map<const XMLElement*, u64> copies{{root, 1}};
        std::vector<u64> placements(Geometries.Count, 0);
        for (auto node = Measured.rbegin(); node != Measured.rend(); ++node)
        {
            const u64 n = copies[*node];
            for (const XMLElement* child = (*node)->FirstChildElement(); child; child = child->NextSiblingElement())
            {
                const u32 geometry = IsGeometryInstance(child) || IsControllerInstance(child)
                                         ? PlacementOf(child).Geometry
                                         : PlugMesh_NoValue;
                if (geometry != PlugMesh_NoValue)
                    placements[geometry] = AddSaturated(placements[geometry], n);
                else if (const XMLElement* placed = ChildNode(child))
                    copies[placed] = AddSaturated(copies[placed], n);
            }
        }
        for (u32 i = 0; i < Geometries.Count; i++)
            if (placements[i] > MaxPlacementsPerGeometry)
            {
                IClassicLog::Printf(LogTo, "geometry \"%s\" is placed %llu times, the limit is %u\r\n",
                                    static_cast<const CPlugModelMesh*>(Geometries[i])->Id.GetName(),
                                    (unsigned long long)placements[i],
                                    MaxPlacementsPerGeometry);
                return false;
            }
        return true;
    }

    // One node and what it places, as measured; null when it holds nothing.
    CPlugModelTree* BuildNode(const XMLElement* node)
    {
        GmIso4 location;
        if (!ReadNodeLocation(node, Scale, LogTo, &location))
            return Fail();
        CPlugModelTree* tree = new CPlugModelTree();
        if (const char* name = node->Attribute("name"))
            tree->Id.SetFromName(name);
        AttachGeometries(tree, node);
        tree->Location = location;
        for (const XMLElement* child = node->FirstChildElement(); child && !Failed; child = child->NextSiblingElement())
        {
            // A node that places nothing would be built only to be destroyed,
            // and a document can place it a million times.
            const XMLElement* placed = ChildNode(child);
            if (placed && Measures.at(placed).Places)
                tree->AddChild(BuildNode(placed));
        }
        if (Failed || (tree->LodMeshes.Count == 0 && tree->Childs.Count == 0 && tree->ChildGens.Count == 0))
        {
            CMwNodRef discard(tree);
            return nullptr;
        }
        return tree;
    }

    // One LOD-mesh slot for every <instance_geometry> and <instance_controller>
    // that places a geometry read, in document order, a skin's at its bind
    // shape; an unknown url is skipped.
    void AttachGeometries(CPlugModelTree* tree, const XMLElement* node)
    {
        for (const XMLElement* instance = node->FirstChildElement(); instance;
             instance = instance->NextSiblingElement())
        {
            if (!IsGeometryInstance(instance) && !IsControllerInstance(instance))
                continue;
            const SPlacement placement = PlacementOf(instance);
            if (placement.Geometry == PlugMesh_NoValue)
                continue;
            const u32 slot = tree->AddLodMesh();
            tree->SetLodMesh(slot, CPlugModelLodMesh_CreateSingle(Geometries[placement.Geometry]));
            tree->SetLodMeshLoc(slot, placement.Location);
        }
    }

    const CFastBuffer<CMwNod*>& Geometries;
    f32 Scale;
    IClassicLog* LogTo;
    std::unordered_map<std::string_view, const XMLElement*> Ids;
    std::unordered_map<const XMLElement*, SMeasure> Measures;
    std::vector<SModelTreeSize> GeometrySizes;
    std::vector<const XMLElement*> Measured; // each once, after all it places
    std::unordered_map<std::string_view, const XMLElement*> ControllerIds; // the first of an id
    std::unordered_map<const XMLElement*, SPlacement> ControllerPlacements;
    // Of the elements measured, for a scene that places nothing.
    u32 GeometryInstances = 0; // naming no geometry read
    u32 ControllerInstances = 0;
};

// The model of a scene, null to go on, or an abandoned read.
ERead ReadScene(const XMLElement* scene, SColladaRead& read, CPlugModel** out)
{
    const XMLElement* instance = scene->FirstChildElement("instance_visual_scene");
    if (!instance)
        return ERead::Ok;
    const char* url = instance->Attribute("url");
    if (!url)
    {
        Log(read.Log, "url attribute not found\r\n");
        return ERead::Abandon;
    }
    const XMLElement* visualScene = Collada_FindElementById(read.VisualScenes, url);
    if (!visualScene)
    {
        IClassicLog::Printf(read.Log, "Scene not found %s\r\n", url);
        return ERead::Abandon;
    }
    CColladaSceneBuild build(read.Geometries, read.Scale, read.Log, &read.Controllers);
    for (const XMLElement* holder : read.NodeHolders)
        build.AddReferable(holder);
    CPlugModelTree* root = build.Build(visualScene);
    if (build.Failed)
        return ERead::Abandon;
    read.SceneFound = true;
    if (!root)
    {
        build.PrintNothingPlaced(visualScene);
        return ERead::Ok;
    }
    // Every placed position and normal turns with the root, after the unit.
    if (read.TurnsUp)
    {
        GmIso4 turn;
        turn.rot = read.UpTurn;
        turn.trans = {0.f, 0.f, 0.f};
        root->Location.PreMultiply(turn);
    }
    *out = new CPlugModel();
    (*out)->SetModelTree(root);
    return ERead::Ok;
}

CPlugModel* ReadDocument(const XMLElement* root, SColladaRead& read)
{
    for (const XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Name();
        if (std::strcmp(name, "library_geometries") == 0)
        {
            for (const XMLElement* g = child->FirstChildElement("geometry"); g; g = g->NextSiblingElement("geometry"))
                if (ReadGeometry(g, read) == ERead::Abandon)
                    return nullptr;
        }
        else if (std::strcmp(name, "library_visual_scenes") == 0)
        {
            for (const XMLElement* s = child->FirstChildElement("visual_scene"); s;
                 s = s->NextSiblingElement("visual_scene"))
            {
                read.VisualScenes.Add(s);
                read.NodeHolders.Add(s);
            }
        }
        else if (std::strcmp(name, "library_nodes") == 0)
            read.NodeHolders.Add(child);
        else if (std::strcmp(name, "library_controllers") == 0)
        {
            for (const XMLElement* c = child->FirstChildElement("controller"); c;
                 c = c->NextSiblingElement("controller"))
                read.Controllers.Add(c);
        }
        else if (std::strcmp(name, "scene") == 0)
        {
            CPlugModel* model = nullptr;
            if (ReadScene(child, read, &model) == ERead::Abandon)
                return nullptr;
            if (model)
                return model;
        }
    }
    // A scene that placed nothing said so itself.
    if (!read.SceneFound)
        Log(read.Log, "No scene / sceneinstance found\r\n");
    return nullptr;
}

} // namespace

bool Collada_ReadFloatArray3(const XMLElement* source, CFastBuffer<GmVec3>& out, IClassicLog* log)
{
    return ReadSource3(source, out, log) == ESource::Read;
}

bool Collada_ReadFloatArray2(const XMLElement* source, CFastBuffer<GmVec2>& out, IClassicLog* log)
{
    return ReadSource2(source, out, log) == ESource::Read;
}

const XMLElement* Collada_FindElementById(const ElementList& elements, const char* url)
{
    if (!url || !*url)
        return nullptr;
    for (const XMLElement* elem : elements)
    {
        const char* id = elem->Attribute("id");
        if (id && std::strcmp(id, url + 1) == 0)
            return elem;
    }
    return nullptr;
}

const XMLElement* Collada_FindInputSource(const XMLElement* input, const ElementList& sources, IClassicLog* log)
{
    const char* url = input->Attribute("source");
    if (!url)
    {
        Log(log, "Source attribute not found\r\n");
        return nullptr;
    }
    const XMLElement* source = Collada_FindElementById(sources, url);
    if (!source)
        IClassicLog::Printf(log, "Source not found : %s\r\n", url);
    return source;
}

CPlugModelTree* Collada_BuildSceneNode(const XMLElement* node, const CFastBuffer<CMwNod*>& geometries, f32 scale)
{
    CColladaSceneBuild build(geometries, scale, nullptr);
    return build.Build(node);
}

namespace
{

// The model of a parsed document (null after the log's line when it did not
// parse).
CPlugModel* CreateModel(std::unique_ptr<tinyxml2::XMLDocument> doc, bool parsed, const SColladaImportOptions& options,
                        IClassicLog* log, const SMeshConsolidateParams* mergeParams)
{
    if (!parsed || !doc->RootElement())
    {
        CFastString error;
        SystemXml_GetErrorText(*doc, error);
        IClassicLog::Printf(log, "%s : Could not read Collada\r\n", error.GetText());
        return nullptr;
    }
    SColladaRead read;
    read.Options = &options;
    read.Log = log;
    read.MergeParams = mergeParams;
    if (ReadUnitScale(doc->RootElement(), options.Scale, log, &read.Scale) == ERead::Abandon)
        return nullptr;
    read.TurnsUp = ReadUpAxis(doc->RootElement(), log, &read.UpTurn);
    CPlugModel* model = ReadDocument(doc->RootElement(), read);
    // The document and the scratch lists are as large as the file: they are
    // given back before the geometries are triangulated, the largest step of
    // the read, which needs neither.
    doc.reset();
    FreeScratch();
    if (model)
        for (CMwNod* mesh : read.Geometries)
            CPlugModelTools::MeshTriangulate(static_cast<CPlugModelMesh*>(mesh));
    MwNodBuffer_ReleaseAll(read.Geometries);
    return model;
}

} // namespace

CPlugModel* CPlugFileModelCollada_CreateModel(CClassicBuffer& source, const SColladaImportOptions& options,
                                              IClassicLog* log, const SMeshConsolidateParams* mergeParams)
{
    CClassicProfilerScope scope("Collada_CreateModel");
    auto doc = std::make_unique<tinyxml2::XMLDocument>();
    const bool parsed = SystemXml_ParseBuffer(source, *doc);
    return CreateModel(std::move(doc), parsed, options, log, mergeParams);
}

CPlugModel* CPlugFileModelCollada_CreateModelFromFile(std::FILE* source, const SColladaImportOptions& options,
                                                      IClassicLog* log, const SMeshConsolidateParams* mergeParams)
{
    CClassicProfilerScope scope("Collada_CreateModel");
    auto doc = std::make_unique<tinyxml2::XMLDocument>();
    const bool parsed = SystemXml_ParseFile(source, *doc);
    return CreateModel(std::move(doc), parsed, options, log, mergeParams);
}
