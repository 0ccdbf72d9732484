/*
 * Turns the bytes of an FBX file into the layer's own scene of nodes, meshes, lights and takes,
 * and holds the mesh and node operations that work on it. An import checks the signature, opens
 * Assimp on first use and forks a child that reads and converts the file. The child sends the
 * scene back through a pipe as bytes, which the parent decodes after checking how the child ended.
 * The table of Assimp functions is shared by the reading code and must be filled by OpenAssimp
 * before any of it runs.
 */
#include "FbxLayer.h"

#include "FbxSceneWire.h"

#include "dynlib/DynLib.h"

#include <assimp/cimport.h>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

namespace torvufbx
{

// The largest file the reader takes: its interface has a 32-bit length.
constexpr size_t MaxFbxBytes = 0xFFFFFFFFu;

// Row vectors make this matrix apply first and b second, so a local matrix goes on the left and
// its parent on the right.
Matrix Matrix::Then(const Matrix& b) const
{
    Matrix out;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
        {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

// Compares exactly: a matrix off by a rounding error is not the identity.
bool Matrix::IsIdentity() const
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m[r][c] != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

// Polygon p ends where p + 1 starts, so PolygonStarts holds one entry more than there are
// polygons. Starts of 0, 4, 7 mean a quad followed by a triangle. An index past the end has size
// 0.
uint32_t Mesh::GetPolygonSize(uint32_t p) const
{
    return p < GetPolygonCount() ? PolygonStarts[p + 1] - PolygonStarts[p] : 0;
}

// Answers -1 for a missing polygon or corner and also for a stored index outside the control
// points, so a result of 0 or more can index ControlPoints directly.
int32_t Mesh::GetPolygonVertex(uint32_t p, uint32_t corner) const
{
    if (corner >= GetPolygonSize(p))
        return -1;
    const int32_t v = PolygonVertices[PolygonStarts[p] + corner];
    return v >= 0 && size_t(v) < ControlPoints.size() ? v : -1;
}

// Only the corner list and the polygon's end are extended. The caller adds the matching layer
// values itself, one per corner or per polygon. An empty list still makes a polygon, of size 0.
void Mesh::AddPolygon(const std::vector<int32_t>& controlPoints)
{
    PolygonVertices.insert(PolygonVertices.end(), controlPoints.begin(), controlPoints.end());
    PolygonStarts.push_back(uint32_t(PolygonVertices.size()));
}

namespace
{

// Rewrites one element after a fan split: sources[i] is the old corner (or the
// old polygon) that new item i comes from.
void RemapElement(LayerElement* element, Mapping mapping, const std::vector<uint32_t>& sources)
{
    // Triangulate offers each element once for corners and once for polygons; this test lets only
    // the pass that fits its mapping change it.
    if (!element || element->MappingMode != mapping)
        return;
    if (element->ReferenceMode == Reference::Direct)
    {
        std::vector<Vec4> items;
        // A source past the end yields a zero value rather than being skipped, so the new list
        // keeps one item per new corner or polygon.
        for (uint32_t source : sources)
            items.push_back(source < element->Direct.size() ? element->Direct[source] : Vec4{});
        element->Direct = std::move(items);
    }
    else
    {
        // Only the indices follow the split. The values they point to stay where they are, and a
        // missing index becomes -1.
        std::vector<int32_t> items;
        for (uint32_t source : sources)
            items.push_back(source < element->Indices.size() ? element->Indices[source] : -1);
        element->Indices = std::move(items);
    }
}

} // namespace

// Splits each larger polygon into a fan around its first corner: corners 0 1 2 3 become 0 1 2 and
// 0 2 3, and a polygon of n corners gives n - 2 triangles. The old corner and polygon behind each
// new one are recorded, so that the layer elements can be rearranged to match. Control points do
// not move, so skins and blend shapes keep their indices.
void Mesh::Triangulate()
{
    std::vector<int32_t> vertices;
    std::vector<uint32_t> starts = {0};
    std::vector<uint32_t> cornerSources;
    std::vector<uint32_t> polygonSources;
    for (uint32_t p = 0; p < GetPolygonCount(); p++)
    {
        const uint32_t first = PolygonStarts[p];
        const uint32_t size = GetPolygonSize(p);
        // Triangles pass unchanged, and so do points, lines and empty polygons, which have nothing
        // to split.
        if (size <= 3)
        {
            for (uint32_t i = 0; i < size; i++)
            {
                vertices.push_back(PolygonVertices[first + i]);
                cornerSources.push_back(first + i);
            }
            starts.push_back(uint32_t(vertices.size()));
            polygonSources.push_back(p);
            continue;
        }
        for (uint32_t i = 1; i + 1 < size; i++)
        {
            for (uint32_t corner : {first, first + i, first + i + 1})
            {
                vertices.push_back(PolygonVertices[corner]);
                cornerSources.push_back(corner);
            }
            // Each triangle of the fan repeats its polygon as the source, so all of them inherit
            // its material.
            starts.push_back(uint32_t(vertices.size()));
            polygonSources.push_back(p);
        }
    }
    for (Layer& layer : Layers)
        for (LayerElement* element : {layer.Normals.get(), layer.Colors.get(), layer.Materials.get(), layer.DiffuseUv.get()})
        {
            RemapElement(element, Mapping::ByPolygonVertex, cornerSources);
            RemapElement(element, Mapping::ByPolygon, polygonSources);
        }
    // The old arrays are replaced only now, as the loops above read from them throughout.
    PolygonVertices = std::move(vertices);
    PolygonStarts = std::move(starts);
}

// Takes the tree apart with a list instead of recursion, since a long chain of nodes would
// otherwise nest one destructor call per level and could exhaust the call stack.
Node::~Node()
{
    std::vector<std::unique_ptr<Node>> pending = std::move(Children);
    while (!pending.empty())
    {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        // The children move to the list before their parent goes, so each node is destroyed with
        // none left and its own destructor returns at once.
        for (std::unique_ptr<Node>& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
}

// The returned pointer survives later additions: the list may move its owning pointers, but the
// node itself stays in place on the heap.
Node* Node::AddChild(const std::string& name)
{
    Children.push_back(std::make_unique<Node>());
    Node* child = Children.back().get();
    child->Name = name;
    child->Parent = this;
    return child;
}

// Searches depth first in child order and returns the first match, or null. The node it is called
// on is not tested.
Node* Node::FindDescendant(const std::string& name) const
{
    // An explicit stack: bone chains can be deeper than the call stack allows.
    std::vector<const Node*> stack;
    // Pushed in reverse, so that the first child is popped first.
    for (auto it = Children.rbegin(); it != Children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty())
    {
        const Node* node = stack.back();
        stack.pop_back();
        if (node->Name == name)
            return const_cast<Node*>(node);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// Multiplies upwards from the node, each parent to the right. Nothing is cached, so the cost grows
// with the depth at each call.
Matrix Node::GetGlobalTransform() const
{
    Matrix global = Local;
    for (const Node* up = Parent; up; up = up->Parent)
        global = global.Then(up->Local);
    return global;
}

std::unique_ptr<Manager> Manager::Create()
{
    return std::make_unique<Manager>();
}

// Accepts a binary file by its 20 leading bytes, or a text file by its first 4096 bytes. It reads
// no further, so a true answer does not mean that the file can be imported.
bool LooksLikeFbx(const void* data, size_t size)
{
    static const char binaryMagic[] = "Kaydara FBX Binary  ";
    const char* text = static_cast<const char*>(data);
    if (!text || size == 0)
        return false;
    if (size >= sizeof(binaryMagic) - 1 && std::memcmp(text, binaryMagic, sizeof(binaryMagic) - 1) == 0)
        return true;
    // A text file starts with its comment line or names its header record
    // near the top.
    const std::string head(text, std::min<size_t>(size, 4096));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    return head.rfind("; FBX", 0) == 0 || head.find("FBXHeaderExtension") != std::string::npos;
}

namespace
{

// Assimp opens at the first FBX read (most runs read none): the few functions
// of its C interface that a read needs.
struct SAssimpFunctions
{
    decltype(&aiCreatePropertyStore) CreatePropertyStore = nullptr;
    decltype(&aiSetImportPropertyInteger) SetImportPropertyInteger = nullptr;
    decltype(&aiImportFileFromMemoryWithProperties) ImportFileFromMemoryWithProperties = nullptr;
    decltype(&aiGetErrorString) GetErrorString = nullptr;
    decltype(&aiReleaseImport) ReleaseImport = nullptr;
    decltype(&aiReleasePropertyStore) ReleasePropertyStore = nullptr;
    decltype(&aiGetMaterialString) GetMaterialString = nullptr;
};

// The slots stay null until the library opens. The table below holds their addresses, so this
// object has to be a static one that never moves.
SAssimpFunctions Assimp;

// A single name the library does not have fails the whole open and leaves all the slots empty.
const SDynLibFunction AssimpFunctionTable[] = {
    DynLib_Function("aiCreatePropertyStore", Assimp.CreatePropertyStore),
    DynLib_Function("aiSetImportPropertyInteger", Assimp.SetImportPropertyInteger),
    DynLib_Function("aiImportFileFromMemoryWithProperties", Assimp.ImportFileFromMemoryWithProperties),
    DynLib_Function("aiGetErrorString", Assimp.GetErrorString),
    DynLib_Function("aiReleaseImport", Assimp.ReleaseImport),
    DynLib_Function("aiReleasePropertyStore", Assimp.ReleasePropertyStore),
    DynLib_Function("aiGetMaterialString", Assimp.GetMaterialString),
};

SDynLib AssimpLibrary{TORVU_ASSIMP_FILE_NAME, AssimpFunctionTable, std::size(AssimpFunctionTable)};

// Cheap to repeat: after the first call it only reports the remembered outcome. Every path to an
// Assimp function must pass here first.
bool OpenAssimp(std::string& error)
{
    std::string why;
    if (DynLib_Open(AssimpLibrary, &why))
        return true;
    error = "the FBX reader cannot be loaded (" + why + ")";
    return false;
}

// A material's name (aiMaterial::GetName, through the opened library).
std::string MaterialName(const aiMaterial& material)
{
    aiString name;
    Assimp.GetMaterialString(&material, AI_MATKEY_NAME, &name);
    return name.C_Str();
}

Matrix FromAssimp(const aiMatrix4x4& a)
{
    // Assimp keeps column vectors (translation in a4, b4, c4); FBX rows.
    const ai_real* cells = &a.a1;
    // The copy is a transpose: the x translation a4, in row 0 and column 3, lands in m[3][0],
    // where the row form keeps it.
    Matrix out;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out.m[c][r] = cells[r * 4 + c];
    return out;
}

// The first entry with the key decides. If its type is not one of these numbers the answer is
// false, and out keeps its former value.
bool ReadNumber(const aiMetadata* meta, const char* key, double& out)
{
    if (!meta)
        return false;
    for (unsigned i = 0; i < meta->mNumProperties; i++)
    {
        if (std::strcmp(meta->mKeys[i].C_Str(), key) != 0)
            continue;
        const aiMetadataEntry& entry = meta->mValues[i];
        switch (entry.mType)
        {
            case AI_INT32: out = *static_cast<int32_t*>(entry.mData); return true;
            case AI_UINT64: out = double(*static_cast<uint64_t*>(entry.mData)); return true;
            case AI_FLOAT: out = *static_cast<float*>(entry.mData); return true;
            case AI_DOUBLE: out = *static_cast<double*>(entry.mData); return true;
            default: return false;
        }
    }
    return false;
}

Vec4 MakeVec4(double x, double y, double z, double w)
{
    Vec4 v;
    v.v[0] = x;
    v.v[1] = y;
    v.v[2] = z;
    v.v[3] = w;
    return v;
}

// Returns the position of an equal item, adding it at the end when there is none. Items never
// move, so an index handed out earlier stays right as the list grows. Adding "a", "b", "a" gives
// 0, 1, 0.
template <class T>
uint32_t IndexOrAdd(std::vector<T>& list, const T& value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        return uint32_t(it - list.begin());
    list.push_back(value);
    return uint32_t(list.size() - 1);
}

std::unique_ptr<LayerElement> CornerElement(const std::string& name)
{
    auto element = std::make_unique<LayerElement>();
    element->Name = name;
    return element;
}

// Joins the per-material pieces of one node into a single mesh.
class MeshBuilder
{
public:
    // Keeps references only, so the scene and the node must outlive the builder. One builder
    // serves one node, as its lists fill up during Build.
    MeshBuilder(const aiScene& scene, const aiNode& node) : Source(scene), From(node) {}

    std::unique_ptr<Mesh> Build(std::vector<std::string>& materialNames);

private:
    // Everything that two corners must have in common to share a control point. Normals, colours
    // and texture coordinates are not part of it, since they are stored per corner.
    struct ControlPoint
    {
        aiVector3D Position;
        std::vector<std::pair<uint32_t, float>> Weights; // by bone
        std::vector<aiVector3D> Morphs;                  // by channel
    };

    void CollectNames();
    uint32_t WeldCorner(const aiMesh& piece, const std::vector<std::vector<std::pair<uint32_t, float>>>& weights,
                        const std::vector<int32_t>& channelOfAnim, uint32_t vertex);
    void FillSkin(Mesh& mesh) const;
    void FillBlendShape(Mesh& mesh) const;

    const aiScene& Source;
    const aiNode& From;
    std::vector<std::string> BoneNames;
    std::vector<std::string> ChannelNames;
    std::vector<ControlPoint> Points;
    // From the bytes of a point to its index in Points; the two grow together.
    std::unordered_map<std::string, uint32_t> PointByKey;
};

// An unnamed morph is called after its position in the piece, such as "Morph2". ConvertMorphKeys
// relies on the same rule to give the curves the names of the channels they drive.
std::string AnimMeshName(const aiMesh& piece, unsigned i)
{
    const char* name = piece.mAnimMeshes[i]->mName.C_Str();
    return *name ? std::string(name) : "Morph" + std::to_string(i);
}

// Gathers the names of all pieces before any corner is welded. Each point carries one morph
// position per channel, so the number of channels has to be final by then.
void MeshBuilder::CollectNames()
{
    for (unsigned k = 0; k < From.mNumMeshes; k++)
    {
        const aiMesh& piece = *Source.mMeshes[From.mMeshes[k]];
        for (unsigned b = 0; b < piece.mNumBones; b++)
            IndexOrAdd(BoneNames, std::string(piece.mBones[b]->mName.C_Str()));
        for (unsigned a = 0; a < piece.mNumAnimMeshes; a++)
            IndexOrAdd(ChannelNames, AnimMeshName(piece, a));
    }
}

// Returns the control point for a vertex, making one when no equal point exists. Assimp splits a
// vertex where its normal or texture coordinates differ; joining by position, weights and morphs
// brings those copies together again, across material pieces too.
uint32_t MeshBuilder::WeldCorner(const aiMesh& piece, const std::vector<std::vector<std::pair<uint32_t, float>>>& weights,
                                 const std::vector<int32_t>& channelOfAnim, uint32_t vertex)
{
    ControlPoint point;
    point.Position = piece.mVertices[vertex];
    point.Weights = weights[vertex];
    // Sorted by bone, so that the order in which the bones were listed cannot make equal points
    // differ.
    std::sort(point.Weights.begin(), point.Weights.end());
    // Channels that do not touch this vertex, or belong to another piece, hold the base position,
    // which means no movement. The entries are full positions, not offsets.
    point.Morphs.assign(ChannelNames.size(), point.Position);
    for (unsigned a = 0; a < piece.mNumAnimMeshes; a++)
    {
        const aiAnimMesh& anim = *piece.mAnimMeshes[a];
        if (anim.mVertices && vertex < anim.mNumVertices)
            point.Morphs[channelOfAnim[a]] = anim.mVertices[vertex];
    }
    // Exactly equal values only: the key is their bytes.
    std::string key(reinterpret_cast<const char*>(&point.Position), sizeof(aiVector3D));
    // The weights vary in number but the morph count is the same for all points of a builder, so
    // keys of different weight counts differ in length and cannot be confused.
    for (const auto& [bone, weight] : point.Weights)
    {
        key.append(reinterpret_cast<const char*>(&bone), sizeof(bone));
        key.append(reinterpret_cast<const char*>(&weight), sizeof(weight));
    }
    for (const aiVector3D& morph : point.Morphs)
        key.append(reinterpret_cast<const char*>(&morph), sizeof(morph));
    // The index offered is the one the new point will get in Points, so the push must follow at
    // once when the key was new.
    const auto [it, added] = PointByKey.emplace(key, uint32_t(Points.size()));
    if (added)
        Points.push_back(std::move(point));
    return it->second;
}

// Works in passes: names and the kinds of layer data first, then the faces of every piece in turn,
// and finally the control points, skin and blend shape from the welded points. Material names are
// added to the caller's list, and polygons refer to them by index.
std::unique_ptr<Mesh> MeshBuilder::Build(std::vector<std::string>& materialNames)
{
    CollectNames();
    auto mesh = std::make_unique<Mesh>();
    unsigned uvLayers = 0;
    bool hasNormals = false;
    bool hasColors = false;
    for (unsigned k = 0; k < From.mNumMeshes; k++)
    {
        const aiMesh& piece = *Source.mMeshes[From.mMeshes[k]];
        hasNormals |= piece.HasNormals();
        hasColors |= piece.HasVertexColors(0);
        uvLayers = std::max(uvLayers, piece.GetNumUVChannels());
    }
    // At least one layer, even without texture coordinates, because layer 0 also carries the
    // normals, colours and materials.
    mesh->Layers.resize(std::max(1u, uvLayers));
    Layer& first = mesh->Layers[0];
    // An element exists if at least one piece has the data. Pieces without it add filler values
    // below, so that the list still has one entry for each corner of the joined mesh.
    if (hasNormals)
        first.Normals = CornerElement("");
    if (hasColors)
        first.Colors = CornerElement("");
    first.Materials = CornerElement("");
    first.Materials->MappingMode = Mapping::ByPolygon;
    first.Materials->ReferenceMode = Reference::IndexToDirect;
    for (unsigned u = 0; u < uvLayers; u++)
        mesh->Layers[u].DiffuseUv = CornerElement("");

    for (unsigned k = 0; k < From.mNumMeshes; k++)
    {
        const aiMesh& piece = *Source.mMeshes[From.mMeshes[k]];
        // Stays empty when the piece's material index is out of range. Pieces whose materials
        // share a name share one slot.
        std::string materialName;
        if (piece.mMaterialIndex < Source.mNumMaterials)
            materialName = MaterialName(*Source.mMaterials[piece.mMaterialIndex]);
        const int32_t material = int32_t(IndexOrAdd(materialNames, materialName));

        // Assimp lists vertices by bone; this turns the lists around, into bones by vertex, so
        // that WeldCorner can take one vertex's influences at once.
        std::vector<std::vector<std::pair<uint32_t, float>>> weights(piece.mNumVertices);
        for (unsigned b = 0; b < piece.mNumBones; b++)
        {
            const aiBone& bone = *piece.mBones[b];
            const uint32_t index = IndexOrAdd(BoneNames, std::string(bone.mName.C_Str()));
            for (unsigned w = 0; w < bone.mNumWeights; w++)
                if (bone.mWeights[w].mVertexId < piece.mNumVertices)
                    weights[bone.mWeights[w].mVertexId].emplace_back(index, bone.mWeights[w].mWeight);
        }
        // Maps the piece's own morph numbers to the channels of the joined mesh, as pieces may
        // list different morphs or order them differently.
        std::vector<int32_t> channelOfAnim;
        for (unsigned a = 0; a < piece.mNumAnimMeshes; a++)
            channelOfAnim.push_back(int32_t(IndexOrAdd(ChannelNames, AnimMeshName(piece, a))));
        // The first piece that names a texture coordinate set gives the layer its name.
        for (unsigned u = 0; u < piece.GetNumUVChannels(); u++)
            if (mesh->Layers[u].DiffuseUv->Name.empty() && piece.HasTextureCoordsName(u))
                mesh->Layers[u].DiffuseUv->Name = piece.GetTextureCoordsName(u)->C_Str();

        for (unsigned f = 0; f < piece.mNumFaces; f++)
        {
            const aiFace& face = piece.mFaces[f];
            std::vector<int32_t> corners;
            for (unsigned i = 0; i < face.mNumIndices; i++)
            {
                const unsigned v = face.mIndices[i];
                // An index past the vertices drops the corner before anything is stored, so the
                // corner list and the layer values stay the same length.
                if (v >= piece.mNumVertices)
                    continue;
                corners.push_back(int32_t(WeldCorner(piece, weights, channelOfAnim, v)));
                if (first.Normals)
                {
                    // A piece without normals adds a zero vector.
                    const aiVector3D n = piece.HasNormals() ? piece.mNormals[v] : aiVector3D();
                    first.Normals->Direct.push_back(MakeVec4(n.x, n.y, n.z, 0));
                }
                if (first.Colors)
                {
                    // The filler is opaque white, which leaves a colour unchanged where the two
                    // are multiplied.
                    const aiColor4D c = piece.HasVertexColors(0) ? piece.mColors[0][v] : aiColor4D(1, 1, 1, 1);
                    first.Colors->Direct.push_back(MakeVec4(c.r, c.g, c.b, c.a));
                }
                for (unsigned u = 0; u < uvLayers; u++)
                {
                    // The third texture coordinate is not carried over, and a piece without this
                    // set adds zeros.
                    const aiVector3D t = piece.HasTextureCoords(u) ? piece.mTextureCoords[u][v] : aiVector3D();
                    mesh->Layers[u].DiffuseUv->Direct.push_back(MakeVec4(t.x, t.y, 0, 0));
                }
            }
            // The polygon and its material index are added as a pair, even for a face that lost
            // corners, so that both lists keep one entry per face.
            mesh->AddPolygon(corners);
            first.Materials->Indices.push_back(material);
        }
    }
    for (const ControlPoint& point : Points)
        mesh->ControlPoints.push_back(MakeVec4(point.Position.x, point.Position.y, point.Position.z, 0));
    FillSkin(*mesh);
    FillBlendShape(*mesh);
    return mesh;
}

// Turns the weights from lists by point into lists by bone. Cluster numbers equal the bone numbers
// of BoneNames, so a bone without weights still gets its cluster, only empty. A point with two
// bones appears in both clusters.
void MeshBuilder::FillSkin(Mesh& mesh) const
{
    if (BoneNames.empty())
        return;
    // Assimp does not keep the skinning type: linear is what most files use.
    Skin& skin = mesh.Skins.emplace_back();
    skin.Clusters.resize(BoneNames.size());
    for (size_t b = 0; b < BoneNames.size(); b++)
        skin.Clusters[b].LinkName = BoneNames[b];
    for (size_t p = 0; p < Points.size(); p++)
        for (const auto& [bone, weight] : Points[p].Weights)
        {
            skin.Clusters[bone].ControlPoints.push_back(int32_t(p));
            skin.Clusters[bone].Weights.push_back(weight);
        }
}

// Makes one shape whose channels each have a single target. The target lists a position for every
// control point, moved or not, so that it can be indexed like the mesh itself.
void MeshBuilder::FillBlendShape(Mesh& mesh) const
{
    if (ChannelNames.empty())
        return;
    BlendShape& shape = mesh.BlendShapes.emplace_back();
    for (size_t c = 0; c < ChannelNames.size(); c++)
    {
        BlendShapeChannel& channel = shape.Channels.emplace_back();
        channel.Name = ChannelNames[c];
        std::vector<Vec4>& target = channel.Targets.emplace_back();
        for (const ControlPoint& point : Points)
            target.push_back(MakeVec4(point.Morphs[c].x, point.Morphs[c].y, point.Morphs[c].z, 0));
    }
}

// Maps the light type to the layer's number, with 0 for kinds not listed. Assimp gives cone angles
// in radians and the layer keeps degrees, so 0.7854 becomes 45.
std::unique_ptr<Light> ConvertLight(const aiLight& from)
{
    auto light = std::make_unique<Light>();
    switch (from.mType)
    {
        case aiLightSource_POINT: light->LightType = 0; break;
        case aiLightSource_DIRECTIONAL: light->LightType = 1; break;
        case aiLightSource_SPOT: light->LightType = 2; break;
        case aiLightSource_AREA: light->LightType = 3; break;
        default: light->LightType = 0; break;
    }
    // Assimp folds the intensity into the colour: the layer gives that colour
    // at the FBX default intensity of 100.
    light->Color[0] = from.mColorDiffuse.r;
    light->Color[1] = from.mColorDiffuse.g;
    light->Color[2] = from.mColorDiffuse.b;
    const double toDegrees = 180.0 / 3.14159265358979323846;
    light->InnerAngle = from.mAngleInnerCone * toDegrees;
    light->OuterAngle = from.mAngleOuterCone * toDegrees;
    return light;
}

// Assimp counts a take's key times in frames from its (local) start: the
// layer counts ticks, rounded to whole ticks.
int64_t FramesToTicks(double frames, double fps)
{
    // At 30 frames per second, frame 15 becomes half of TicksPerSecond. Rounding happens once,
    // after the division, so errors do not add up from key to key. The rate must not be zero;
    // ConvertTakes sees to that.
    return int64_t(std::llround(frames * double(TicksPerSecond) / fps));
}

const aiMesh* FindMeshNamed(const aiScene& source, const std::string& name)
{
    for (unsigned i = 0; i < source.mNumMeshes; i++)
        if (name == source.mMeshes[i]->mName.C_Str())
            return source.mMeshes[i];
    return nullptr;
}

// Morph keys per mesh become one curve node per channel (named after it) with
// the weight in percent, as FBX curves hold it.
void ConvertMorphKeys(const aiScene& source, const aiMeshMorphAnim& from, double fps, Take& take)
{
    // The animation's target can carry a suffix after a star: "Face*0" is looked up as the mesh
    // "Face".
    std::string meshName = from.mName.C_Str();
    if (const size_t star = meshName.find('*'); star != std::string::npos)
        meshName.resize(star);
    const aiMesh* mesh = FindMeshNamed(source, meshName);
    if (!mesh)
        return;
    for (unsigned k = 0; k < from.mNumKeys; k++)
    {
        const aiMeshMorphKey& key = from.mKeys[k];
        for (unsigned v = 0; v < key.mNumValuesAndWeights; v++)
        {
            // The key's values are morph numbers within the mesh; one beyond its morphs has no
            // name to go by and is ignored.
            if (key.mValues[v] >= mesh->mNumAnimMeshes)
                continue;
            const std::string name = AnimMeshName(*mesh, key.mValues[v]);
            auto node = std::find_if(take.CurveNodes.begin(), take.CurveNodes.end(),
                                     [&](const CurveNode& n) { return n.Name == name; });
            if (node == take.CurveNodes.end())
            {
                // Adding may move the whole list and invalidate the iterator, so it is taken anew
                // from the end.
                take.CurveNodes.push_back({name, {Curve{}}});
                node = take.CurveNodes.end() - 1;
            }
            std::vector<CurveKey>& keys = node->Channels[0].Keys;
            // A weight of 0.25 is stored as 25.
            const CurveKey added{FramesToTicks(key.mTime, fps), key.mWeights[v] * 100.0};
            // Keeps the times strictly rising, which Curve::Evaluate needs for its search and its
            // division. A key at a time already covered is dropped, as when two animated meshes
            // share a morph name and so one curve: the earlier one's keys stay.
            if (keys.empty() || keys.back().Time < added.Time)
                keys.push_back(added);
        }
    }
}

// Makes one take per Assimp animation. Each node channel becomes a track with separate lists for
// position, rotation and scale, whose keys need not fall on the same times. The morph animations
// follow as curve nodes.
void ConvertTakes(const aiScene& source, Scene& scene)
{
    for (unsigned a = 0; a < source.mNumAnimations; a++)
    {
        const aiAnimation& from = *source.mAnimations[a];
        Take& take = scene.Takes.emplace_back();
        take.Name = from.mName.C_Str();
        // The prefix is 11 characters long, so "AnimStack::Walk" becomes "Walk".
        if (take.Name.rfind("AnimStack::", 0) == 0)
            take.Name.erase(0, 11);
        // An animation without a usable rate counts as 30 frames per second, which also keeps the
        // divisions by fps away from zero.
        const double fps = from.mTicksPerSecond > 0 ? from.mTicksPerSecond : 30.0;
        take.FrameTicks = int64_t(std::llround(double(TicksPerSecond) / fps));
        take.Stop = from.mDuration > 0 ? FramesToTicks(from.mDuration, fps) : 0;
        for (unsigned c = 0; c < from.mNumChannels; c++)
        {
            const aiNodeAnim& channel = *from.mChannels[c];
            NodeTrack& track = take.Tracks.emplace_back();
            track.NodeName = channel.mNodeName.C_Str();
            for (unsigned k = 0; k < channel.mNumPositionKeys; k++)
            {
                const aiVectorKey& key = channel.mPositionKeys[k];
                track.Positions.push_back({FramesToTicks(key.mTime, fps), {key.mValue.x, key.mValue.y, key.mValue.z}});
            }
            for (unsigned k = 0; k < channel.mNumRotationKeys; k++)
            {
                // Stored with w first, the order in which the sampling code keeps its rotations.
                const aiQuatKey& key = channel.mRotationKeys[k];
                track.Rotations.push_back(
                    {FramesToTicks(key.mTime, fps), {key.mValue.w, key.mValue.x, key.mValue.y, key.mValue.z}});
            }
            for (unsigned k = 0; k < channel.mNumScalingKeys; k++)
            {
                const aiVectorKey& key = channel.mScalingKeys[k];
                track.Scales.push_back({FramesToTicks(key.mTime, fps), {key.mValue.x, key.mValue.y, key.mValue.z}});
            }
        }
        for (unsigned c = 0; c < from.mNumMorphMeshChannels; c++)
            ConvertMorphKeys(source, *from.mMorphMeshChannels[c], fps, take);
    }
}

// Copies the units and frame rate, then the node tree, then the takes. The tree is walked with a
// list of pairs instead of recursion, so its depth does not load the call stack. The scene's root
// must come in without children, because each new child is found again by its number.
void ConvertScene(const aiScene& source, Scene& scene)
{
    double value = 0;
    // A missing, zero or negative factor leaves the scene's own starting value in place.
    if (ReadNumber(source.mMetaData, "UnitScaleFactor", value) && value > 0)
        scene.UnitScaleFactor = value;
    if (ReadNumber(source.mMetaData, "FrameRate", value))
        scene.TimeMode = int32_t(value);

    // Assimp ties a light to its node only by name. If several share one name, the first is used.
    std::map<std::string, const aiLight*> lights;
    for (unsigned i = 0; i < source.mNumLights; i++)
        lights.emplace(source.mLights[i]->mName.C_Str(), source.mLights[i]);
    // Assimp marks no node as a bone: a node counts as one when a mesh names it among its bones.
    std::vector<std::string> boneNames;
    for (unsigned i = 0; i < source.mNumMeshes; i++)
        for (unsigned b = 0; b < source.mMeshes[i]->mNumBones; b++)
            boneNames.push_back(source.mMeshes[i]->mBones[b]->mName.C_Str());

    std::vector<std::pair<const aiNode*, Node*>> stack = {{source.mRootNode, &scene.Root}};
    while (!stack.empty())
    {
        // A copy of the pair, as the entry itself is gone after the pop.
        const auto [from, to] = stack.back();
        stack.pop_back();
        to->Name = from->mName.C_Str();
        to->Local = FromAssimp(from->mTransformation);
        // A node gets one kind only: meshes come before a light, and a light before a bone. A bone
        // that carries a mesh is therefore a mesh node here.
        if (from->mNumMeshes > 0)
        {
            to->Kind = AttributeKind::Mesh;
            to->MeshAttribute = MeshBuilder(source, *from).Build(to->MaterialNames);
        }
        else if (const auto light = lights.find(to->Name); light != lights.end())
        {
            to->Kind = AttributeKind::Light;
            to->LightAttribute = ConvertLight(*light->second);
        }
        else if (std::find(boneNames.begin(), boneNames.end(), to->Name) != boneNames.end())
            to->Kind = AttributeKind::Skeleton;
        // The pointers put on the stack stay valid while Children grows, because each node has its
        // own allocation.
        for (unsigned i = 0; i < from->mNumChildren; i++)
        {
            to->Children.push_back(std::make_unique<Node>());
            to->Children[i]->Parent = to;
            stack.emplace_back(from->mChildren[i], to->Children[i].get());
        }
    }
    ConvertTakes(source, scene);
}

// Assimp's read and the conversion, in this process.
bool ReadWithAssimp(const void* data, size_t size, Scene& scene, std::string& error)
{
    // In a forked child this finds the library already open and returns at once.
    if (!OpenAssimp(error))
        return false;
    // Tested before the size is narrowed to 32 bits for the call below, where a larger one would
    // wrap to a wrong length.
    if (size > MaxFbxBytes)
    {
        error = "the file is larger than the FBX reader's limit of 4 GiB";
        return false;
    }
    aiPropertyStore* properties = Assimp.CreatePropertyStore();
    // The file's own nodes and units, as the file stores them.
    Assimp.SetImportPropertyInteger(properties, AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, 0);
    Assimp.SetImportPropertyInteger(properties, AI_CONFIG_FBX_CONVERT_TO_M, 0);
    Assimp.SetImportPropertyInteger(properties, AI_CONFIG_IMPORT_FBX_READ_ALL_GEOMETRY_LAYERS, 1);
    // A constant curve keeps its keys: its value may differ from the static one.
    Assimp.SetImportPropertyInteger(properties, AI_CONFIG_IMPORT_FBX_OPTIMIZE_EMPTY_ANIMATION_CURVES, 0);
    const aiScene* source = Assimp.ImportFileFromMemoryWithProperties(static_cast<const char*>(data), unsigned(size),
                                                                       0, "fbx", properties);
    // The settings are needed only during the read, so they go before its result is looked at.
    Assimp.ReleasePropertyStore(properties);
    const bool read = source && source->mRootNode;
    if (read)
        ConvertScene(*source, scene);
    else
    {
        // Copied into the caller's string, and replaced by a general reason when Assimp gives
        // none, so a failure always comes with some text.
        const char* text = Assimp.GetErrorString();
        error = text ? text : "";
        if (error.empty())
            error = "the file holds no scene";
    }
    Assimp.ReleaseImport(source);
    return read;
}

// What a child's read sends back: a status byte, then the scene or the error.
constexpr char ChildRead = 'S';
constexpr char ChildRefused = 'E';

// A pipe may take only part of the bytes at a time, so the rest is offered again until all are
// gone. An interrupted write is repeated; any other failure answers false.
bool WriteAll(int file, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    return true;
}

// Collects until the other side has closed its end. A read error also ends it with the bytes so
// far, so the result alone does not prove a complete answer; ReadIsolated checks the child's exit
// status as well.
std::string ReadAll(int file)
{
    std::string bytes;
    char block[65536];
    for (;;)
    {
        const ssize_t got = read(file, block, sizeof(block));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(block, size_t(got));
    }
}

// The child's side: the default crash handling, no output of its own, the
// read, its answer down the pipe, and an end that runs nothing of the
// parent's (no exit handlers, no flush of the parent's buffers).
[[noreturn]] void RunChildRead(const void* data, size_t size, int answer, ReadFunction read)
{
    // The fork inherits the parent's signal handlers. With the defaults a crash ends the child by
    // signal, which the parent then recognises.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(signal, SIG_DFL);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0)
    {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    // The child's memory is a separate copy, so a scene filled here is invisible to the parent and
    // has to travel as bytes.
    Scene scene;
    std::string error;
    std::string bytes;
    if (read(data, size, scene, error))
    {
        bytes.push_back(ChildRead);
        WriteSceneWire(scene, bytes);
    }
    else
    {
        bytes.push_back(ChildRefused);
        bytes += error;
    }
    // Code 0 means that the whole answer went out, for a refusal as well as for a scene.
    _exit(WriteAll(answer, bytes) ? 0 : 1);
}

} // namespace

// Runs read in a forked child and takes its answer from a pipe. The child sees the input through
// its copy of the memory, so data is not sent. The outcome is the child's scene, the child's own
// error text, or ReaderFailedText when it crashed or its answer cannot be used.
bool ReadIsolated(const void* data, size_t size, Scene& scene, std::string& error, ReadFunction read)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        error = "the FBX reader cannot be started";
        return false;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        RunChildRead(data, size, ends[1], read);
    }
    // Must close before the reading starts: while the parent held a writing end itself, the pipe
    // would never report its end and ReadAll would wait forever.
    close(ends[1]);
    if (child < 0)
    {
        close(ends[0]);
        error = "the FBX reader cannot be started";
        return false;
    }
    // Read before waiting for the child. A pipe holds a limited amount, so with a large scene the
    // child would block in its write while the parent waited for it to finish.
    const std::string answer = ReadAll(ends[0]);
    close(ends[0]);
    int status = 0;
    // Collects the child so that it does not remain as a zombie, trying again when a signal
    // interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // All three must hold: the child was not killed by a signal, it sent everything, and there is
    // a status byte to look at.
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty();
    if (ended && answer[0] == ChildRefused)
    {
        error = answer.substr(1);
        return false;
    }
    // Decoding may fail after part of the tree is built, so the children are removed below before
    // the failure is reported.
    if (!ended || answer[0] != ChildRead || !ReadSceneWire(answer.substr(1), scene))
    {
        scene.Root.Children.clear();
        error = ReaderFailedText;
        return false;
    }
    return true;
}

// Does the read without a child: a crash inside Assimp ends the calling process, and no pipe or
// encoding of the scene is involved.
bool ImportFromMemoryInProcess(const void* data, size_t size, Scene& scene, std::string& error)
{
    if (!LooksLikeFbx(data, size))
    {
        error = "not an FBX file";
        return false;
    }
    return ReadWithAssimp(data, size, scene, error);
}

// The signature is checked first, so other files are refused without loading the library or
// starting a process.
bool ImportFromMemory(const void* data, size_t size, Scene& scene, std::string& error)
{
    if (!LooksLikeFbx(data, size))
    {
        error = "not an FBX file";
        return false;
    }
    // Assimp double-frees and fails assertions on some damaged files: its
    // read runs in a child process, so that its crash is a failed read of
    // this one (and its leaks end with the child). The library opens here
    // first, so that a missing one is said as such and every child finds it
    // open.
    if (!OpenAssimp(error))
        return false;
    return ReadIsolated(data, size, scene, error, ReadWithAssimp);
}

// Only tests that the file opens and remembers its path; the content is read in Import. A null
// path counts as an empty one. The error of an earlier use is cleared.
bool Importer::Initialize(const char* utf8Path)
{
    Error.clear();
    Path = utf8Path ? utf8Path : "";
    std::ifstream file(Path, std::ios::binary);
    if (!file)
    {
        Error = "the file cannot be opened";
        return false;
    }
    return true;
}

// Opens the file again by the remembered path, so Initialize has to come first, and loads it whole
// into memory. An empty file ends as "not an FBX file", since the signature check refuses size 0.
bool Importer::Import(Scene& scene)
{
    std::ifstream file(Path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
    {
        Error = "the file cannot be read";
        return false;
    }
    return ImportFromMemory(bytes.data(), bytes.size(), scene, Error);
}

} // namespace torvufbx
