#include "ColladaReader.h"

#include "ClassicBuffer.h"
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
#include "SystemXml.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>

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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The index lists are most of a large document, so they are read here in one
// pass rather than token by token. Tokens are split on blanks; each gives the
// natural its digits start with, and a signed or too large one a value no list
// can hold (so that it is refused rather than skipped); tokens without digits
// are skipped. False for an element without text.
bool ReadIndexList(const XMLElement* elem, CFastBuffer<u32>& out)
{
    out.Clear();
    const tinyxml2::XMLText* node = elem->FirstChild() ? elem->FirstChild()->ToText() : nullptr;
    if (!node)
        return false;
    // Tokens are counted first, so that the list is stored without regrowing.
    u32 tokens = 0;
    for (const char* q = node->Value(); *q; q++)
        if (!IsBlank(*q) && (q == node->Value() || IsBlank(q[-1])) && tokens != 0xFFFFFFFFu)
            tokens++;
    out.Reserve(tokens);
    const char* p = node->Value();
    while (*p)
    {
        while (IsBlank(*p))
            p++;
        if (!*p)
            break;
        const char* token = p;
        while (*p && !IsBlank(*p))
            p++;
        u32 value = PlugMesh_NoValue;
        if (*token != '-' && *token != '+')
        {
            const std::from_chars_result read = std::from_chars(token, p, value);
            if (read.ptr == token)
                continue;
            if (read.ec == std::errc::result_out_of_range)
                value = PlugMesh_NoValue;
        }
        out.Add(value);
    }
    return true;
}

// A read either goes on or is abandoned as a whole.
enum class ERead
{
    Ok,
    Abandon,
};

struct SColladaRead
{
    const SColladaImportOptions* Options;
    IClassicLog* Log;
    const SMeshConsolidateParams* MergeParams;
    f32 Scale;
    CFastBuffer<CMwNod*> Geometries; // counted
    ElementList VisualScenes;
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

template <class T, u32 N>
bool ReadFloatArray(const XMLElement* source, CFastBuffer<T>& out, IClassicLog* log, const char* notMultiple)
{
    out.Clear();
    const XMLElement* array = source ? source->FirstChildElement("float_array") : nullptr;
    if (!array)
        return false;
    u32 count = 0;
    if (!array->Attribute("count"))
    {
        Log(log, "\"count\" attribute not found");
        return false;
    }
    SystemXml_ReadNatAttribute(array, "count", &count, nullptr, 0, 0xFFFFFFFFu);
    if (count % N != 0)
    {
        Log(log, notMultiple);
        return false;
    }
    // The text, not the attribute, sizes the array: a count that claims more
    // than the document holds allocates nothing.
    CFastBuffer<f32>& reals = Scratch.Reals;
    if (count != 0)
        SystemXml_ReadRealList(array, reals);
    else
        reals.Clear();
    if (reals.Count != count)
    {
        IClassicLog::Printf(log, "float_array holds %u values, \"count\" says %u\r\n", reals.Count, count);
        return false;
    }
    out.SetCount(count / N);
    if (count)
        std::memcpy(out.Items, reals.Items, count * sizeof(f32));
    return true;
}

u32 ReadNatural(const XMLElement* elem, const char* name, bool* present)
{
    u32 value = 0;
    *present = elem->Attribute(name) != nullptr;
    if (*present)
        SystemXml_ReadNatAttribute(elem, name, &value, nullptr, 0, 0xFFFFFFFFu);
    return value;
}

void ReadTexCoordInput(SColladaPrimitive& prim, u32 offset, const XMLElement* source, IClassicLog* log)
{
    if (prim.UvCount >= PlugMeshUvLayer_Max)
        return;
    prim.UvOffsets[prim.UvCount] = offset;
    Collada_ReadFloatArray2(source, prim.Uvs[prim.UvCount], log);
    // A set of a single pair carries nothing; the next set takes its place.
    if (prim.Uvs[prim.UvCount].Count > 1)
        prim.UvCount++;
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
                Collada_ReadFloatArray3(source, prim.Normals, log);
        }
        else if (std::strcmp(semantic, "TEXCOORD") == 0 && prim.UvCount < PlugMeshUvLayer_Max)
        {
            if (const XMLElement* source = Collada_FindInputSource(input, Scratch.Sources, log))
                ReadTexCoordInput(prim, offset, source, log);
        }
    }
    if (!prim.HasVertex)
    {
        Log(log, "Vertex offset not defined");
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
        Log(log, "No vcount elem for polylist");
        return ERead::Abandon;
    }
    if (!ReadIndexList(vcount, prim.CornerCounts))
    {
        Log(log, "failed to read vcount");
        return ERead::Abandon;
    }
    if (prim.CornerCounts.Count != prim.Count)
    {
        Log(log, "PolyVertexCount != PolyCount");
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
    if (prim.Material)
        mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    if (prim.Normals.Count)
        mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
    mesh->SetUvLayerCount(prim.UvCount);
    mesh->SetVertexCount(Scratch.Positions.Count);
    for (u32 v = 0; v < Scratch.Positions.Count; v++)
        mesh->SetPosition(v, Scratch.Positions[v] * read.Scale);
    if (prim.Material)
    {
        mesh->SetMaterialCount(1);
        CMwId id;
        id.SetFromName(read.Options->NoMaterialNames ? "NoMat" : prim.Material);
        mesh->SetMaterialId(0, id);
    }
    mesh->Normals.MoveFrom(prim.Normals);
    for (u32 k = 0; k < prim.UvCount; k++)
        mesh->TexCoords[k].MoveFrom(prim.Uvs[k]);
    return mesh;
}

// One corner channel: the index at base + offset, which must name a value.
bool ReadCorner(const CFastBuffer<u32>& list, u64 base, u32 offset, u32 valueCount, u32* out)
{
    const u32 index = list[u32(base + offset)];
    if (index >= valueCount)
        return false;
    *out = index;
    return true;
}

ERead AddPolygon(CPlugModelMesh& mesh, const SColladaPrimitive& prim, const CFastBuffer<u32>& list, u64 base,
                 u32 corners, IClassicLog* log)
{
    const u32 p = mesh.AddPolygon(corners);
    if (p == PlugMesh_NoValue)
        return ERead::Abandon;
    u32* positions = mesh.GetPolygonCorners(p, PlugMeshChannel_Position);
    u32* normals =
        mesh.HasChannel(PlugMeshChannel_Normal) ? mesh.GetPolygonCorners(p, PlugMeshChannel_Normal) : nullptr;
    u32* uvs[PlugMeshUvLayer_Max] = {};
    for (u32 k = 0; k < prim.UvCount; k++)
        uvs[k] = mesh.GetPolygonCorners(p, PlugMeshChannel_UvLayer0 + k);
    const u64 stride = u64(prim.MaxOffset) + 1;
    bool ok = true;
    for (u32 c = 0; c < corners && ok; c++, base += stride)
    {
        ok = ReadCorner(list, base, prim.VertexOffset, mesh.Positions.Count, &positions[c]);
        if (normals)
            ok = ok && ReadCorner(list, base, prim.NormalOffset, mesh.Normals.Count, &normals[c]);
        for (u32 k = 0; k < prim.UvCount; k++)
            ok = ok && ReadCorner(list, base, prim.UvOffsets[k], mesh.TexCoords[k].Count, &uvs[k][c]);
    }
    if (!ok)
    {
        Log(log, "p holds an index beyond its source\r\n");
        return ERead::Abandon;
    }
    return ERead::Ok;
}

// The polygons run on from one <p> to the next: a single <p> holds them all
// (triangles, polylist) or each holds one (polygons).
ERead ReadPolygons(const XMLElement* elem, CPlugModelMesh& mesh, const SColladaPrimitive& prim, IClassicLog* log)
{
    const u64 stride = u64(prim.MaxOffset) + 1;
    CFastBuffer<u32>& list = Scratch.Indices;
    u32 polygon = 0;
    for (const XMLElement* p = elem->FirstChildElement("p"); p; p = p->NextSiblingElement("p"))
    {
        if (!ReadIndexList(p, list))
        {
            Log(log, "Faile to read p");
            return ERead::Abandon;
        }
        // As many polygons as the list can hold at least three corners of,
        // never more than "count".
        const u64 fit = list.Count / (stride * 3);
        mesh.Polygons.Reserve(u32(polygon + std::min<u64>(prim.Count - polygon, fit)));
        u64 base = 0;
        while (polygon < prim.Count && base < list.Count)
        {
            const u64 corners = prim.OnePolygonPerP    ? list.Count / stride
                                : prim.CornerCounts.Count ? prim.CornerCounts[polygon]
                                                          : 3u;
            if (corners == 0 || base + corners * stride > list.Count)
            {
                Log(log, "p ends inside a polygon\r\n");
                return ERead::Abandon;
            }
            if (AddPolygon(mesh, prim, list, base, u32(corners), log) == ERead::Abandon)
                return ERead::Abandon;
            // Triangles: the first one made their block, which now takes the
            // room of all that the list holds.
            if (polygon == 0 && !prim.OnePolygonPerP && prim.CornerCounts.Count == 0)
                mesh.ReservePolygons(u32(std::min<u64>(prim.Count, fit) - 1), 3);
            base += corners * stride;
            polygon++;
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
        Log(read.Log, "\"count\" attribute not found");
        return ERead::Abandon;
    }
    prim.Material = elem->Attribute("material");
    if (ReadInputs(elem, prim, read.Log) == ERead::Abandon)
        return ERead::Abandon;
    if (std::strcmp(elem->Name(), "triangles") != 0 && ReadCornerCounts(elem, prim, read.Log) == ERead::Abandon)
        return ERead::Abandon;

    CMwNodRef mesh(CreatePrimitiveMesh(prim, read));
    CPlugModelMesh& m = *static_cast<CPlugModelMesh*>(mesh.Nod);
    if (ReadPolygons(elem, m, prim, read.Log) == ERead::Abandon)
        return ERead::Abandon;
    MwNodBuffer_AddNod(Scratch.Meshes, mesh.Nod);
    GmIso4 identity;
    identity.SetIdentity();
    Scratch.Locations.Add(identity);
    return ERead::Ok;
}

void ReadVertices(const XMLElement* vertices, IClassicLog* log)
{
    for (const XMLElement* input = vertices->FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"))
        if (SystemXml_AttributeEquals(input, "semantic", "POSITION"))
            if (const XMLElement* source = Collada_FindInputSource(input, Scratch.Sources, log))
                Collada_ReadFloatArray3(source, Scratch.Positions, log);
}

bool IsPrimitive(const XMLElement* elem)
{
    const char* name = elem->Name();
    return std::strcmp(name, "triangles") == 0 || std::strcmp(name, "polylist") == 0 ||
           std::strcmp(name, "polygons") == 0;
}

ERead ReadMesh(const XMLElement* mesh, const SColladaRead& read)
{
    Scratch.Sources.Clear();
    Scratch.Positions.Clear();
    for (const XMLElement* source = mesh->FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        Scratch.Sources.Add(source);
    for (const XMLElement* child = mesh->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (std::strcmp(child->Name(), "vertices") == 0)
            ReadVertices(child, read.Log);
        if (IsPrimitive(child) && ReadPrimitive(child, read) == ERead::Abandon)
            return ERead::Abandon;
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
    for (const XMLElement* mesh = geometry->FirstChildElement("mesh"); mesh; mesh = mesh->NextSiblingElement("mesh"))
        if (ReadMesh(mesh, read) == ERead::Abandon)
            return ERead::Abandon;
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
    CPlugModelTools::MeshTriangulate(mesh);
    MwNodBuffer_AddNod(read.Geometries, mesh);
    return ERead::Ok;
}

f32 ReadUnitScale(const XMLElement* root)
{
    f32 meter = 1.f;
    const XMLElement* asset = root->FirstChildElement("asset");
    const XMLElement* unit = asset ? asset->FirstChildElement("unit") : nullptr;
    if (unit)
        SystemXml_ReadRealAttribute(unit, "meter", &meter, nullptr, -FLT_MAX, FLT_MAX);
    return meter;
}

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
    if (CPlugModelTree* root = Collada_BuildSceneNode(visualScene, read.Geometries, read.Scale))
    {
        *out = new CPlugModel();
        (*out)->SetModelTree(root);
    }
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
                read.VisualScenes.Add(s);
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
    Log(read.Log, "No scene / sceneinstance found");
    return nullptr;
}

GmIso4 ReadNodeLocation(const XMLElement* node, f32 scale)
{
    GmVec3 translation = {0.f, 0.f, 0.f};
    for (const XMLElement* t = node->FirstChildElement("translate"); t; t = t->NextSiblingElement("translate"))
    {
        GmVec3 v = {0.f, 0.f, 0.f};
        if (SystemXml_ReadElementVec3(t, &v))
            translation = translation + v;
    }
    GmVec4 axisAngle = {1.f, 0.f, 0.f, 0.f};
    if (const XMLElement* rotate = node->FirstChildElement("rotate"))
        if (!SystemXml_ReadElementVec4(rotate, &axisAngle))
            axisAngle = {1.f, 0.f, 0.f, 0.f};
    const f32 h = axisAngle.w * 3.14159265f / 180.f * 0.5f;
    const GmQuat q = {std::cos(h), axisAngle.x * std::sin(h), axisAngle.y * std::sin(h), axisAngle.z * std::sin(h)};
    GmIso4 location;
    location.rot.SetFromQuat(q);
    location.trans = translation * scale;

    // A matrix text that does not hold its 16 values leaves the location as
    // the other transforms gave it.
    f32 m[16];
    const XMLElement* matrix = node->FirstChildElement("matrix");
    if (matrix && SystemXml_ReadRealArray(matrix, m, 16))
    {
        location.rot = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        location.trans = GmVec3{m[3], m[7], m[11]} * scale;
    }
    return location;
}

void AttachGeometry(CPlugModelTree* tree, const XMLElement* node, const CFastBuffer<CMwNod*>& geometries)
{
    const XMLElement* instance = node->FirstChildElement("instance_geometry");
    const char* url = instance ? instance->Attribute("url") : nullptr;
    if (!url || !*url)
        return;
    CMwId id;
    id.SetFromName(url + 1);
    const u32 i = geometries.IndexOfId(id);
    if (i == PlugMesh_NoValue)
        return;
    tree->SetLodMeshCount(1);
    tree->SetLodMesh(0, CPlugModelLodMesh_CreateSingle(geometries[i]));
}

} // namespace

bool Collada_ReadFloatArray3(const XMLElement* source, CFastBuffer<GmVec3>& out, IClassicLog* log)
{
    return ReadFloatArray<GmVec3, 3>(source, out, log, "\"count\" attribute not multiple of 3");
}

bool Collada_ReadFloatArray2(const XMLElement* source, CFastBuffer<GmVec2>& out, IClassicLog* log)
{
    return ReadFloatArray<GmVec2, 2>(source, out, log, "\"count\" attribute not multiple of 2");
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
        Log(log, "Source attribute not found");
        return nullptr;
    }
    const XMLElement* source = Collada_FindElementById(sources, url);
    if (!source)
        IClassicLog::Printf(log, "Source not found : %s", url);
    return source;
}

CPlugModelTree* Collada_BuildSceneNode(const XMLElement* node, const CFastBuffer<CMwNod*>& geometries, f32 scale)
{
    CPlugModelTree* tree = new CPlugModelTree();
    if (const char* name = node->Attribute("name"))
        tree->Id.SetFromName(name);
    AttachGeometry(tree, node, geometries);
    tree->Location = ReadNodeLocation(node, scale);
    for (const XMLElement* child = node->FirstChildElement("node"); child; child = child->NextSiblingElement("node"))
        tree->AddChild(Collada_BuildSceneNode(child, geometries, scale));
    if (tree->LodMeshes.Count == 0 && tree->Childs.Count == 0 && tree->ChildGens.Count == 0)
    {
        CMwNodRef discard(tree);
        return nullptr;
    }
    return tree;
}

CPlugModel* CPlugFileModelCollada_CreateModel(CClassicBuffer& source, const SColladaImportOptions& options,
                                              IClassicLog* log, const SMeshConsolidateParams* mergeParams)
{
    CClassicProfilerScope scope("Collada_CreateModel");
    tinyxml2::XMLDocument doc;
    if (!SystemXml_ParseBuffer(source, doc) || !doc.RootElement())
    {
        CFastString error;
        SystemXml_GetErrorText(doc, error);
        IClassicLog::Printf(log, "%s : Could not read Collada\r\n", error.GetText());
        return nullptr;
    }
    SColladaRead read = {&options, log, mergeParams, options.Scale * ReadUnitScale(doc.RootElement()), {}, {}};
    CPlugModel* model = ReadDocument(doc.RootElement(), read);
    FreeScratch();
    MwNodBuffer_ReleaseAll(read.Geometries);
    return model;
}
