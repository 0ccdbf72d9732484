#pragma once
// Our FBX layer: the few operations the FBX bridge makes of an FBX reader, over
// Debian's Assimp. A file is read into a plain scene that owns everything: a
// node tree, one mesh per node with control points, polygons and layer
// elements, skins, blend shapes and lights, and the file's takes with the keys
// of their nodes and blend-shape weights.
//
// Assimp splits a node's mesh by material and gives every polygon corner its
// own vertex; the layer joins the pieces again into one mesh per node (each
// polygon with its material index) and rebuilds control points by welding
// corners whose position, weights and morph positions are all exactly equal.
// Matrices follow the row-vector convention of FBX files: element (3, i) is the
// translation and element (c, r) the rotation's row r, column c.
//
// Scenes can also be built by hand (tests build small ones that a file could
// not easily show).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvufbx
{

struct Matrix
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // this then b: row vectors, so the product this x b.
    Matrix Then(const Matrix& b) const;
    bool IsIdentity() const;
};

struct Vec4
{
    double v[4] = {0, 0, 0, 0};
};

enum class AttributeKind : uint32_t
{
    None = 0,
    Skeleton = 3,
    Mesh = 4,
    Light = 10,
};

enum class Mapping : uint32_t
{
    None = 0,
    ByControlPoint = 1,
    ByPolygonVertex = 2,
    ByPolygon = 3,
    ByEdge = 4,
    AllSame = 5,
};

enum class Reference : uint32_t
{
    Direct = 0,
    Index = 1,
    IndexToDirect = 2,
};

// One layer element: normals and colours use four doubles per item, UVs two.
struct LayerElement
{
    std::string Name;
    Mapping MappingMode = Mapping::ByPolygonVertex;
    Reference ReferenceMode = Reference::Direct;
    std::vector<Vec4> Direct;
    std::vector<int32_t> Indices;
};

struct Layer
{
    std::unique_ptr<LayerElement> Normals;
    std::unique_ptr<LayerElement> Colors;
    std::unique_ptr<LayerElement> Materials; // index array only
    std::unique_ptr<LayerElement> DiffuseUv;
};

struct Cluster
{
    std::string LinkName; // empty when the cluster has no link node
    std::vector<int32_t> ControlPoints;
    std::vector<double> Weights;
};

enum class SkinningType : uint32_t
{
    Rigid = 0,
    Linear = 1,
    DualQuaternion = 2,
    Blend = 3,
};

struct Skin
{
    SkinningType Type = SkinningType::Linear;
    std::vector<Cluster> Clusters;
};

struct BlendShapeChannel
{
    std::string Name;
    // Target shapes, each with as many control points as the mesh.
    std::vector<std::vector<Vec4>> Targets;
};

struct BlendShape
{
    std::vector<BlendShapeChannel> Channels;
};

struct Mesh
{
    std::vector<Vec4> ControlPoints;
    // Polygon p has corners PolygonStarts[p] .. PolygonStarts[p + 1] - 1.
    std::vector<int32_t> PolygonVertices;
    std::vector<uint32_t> PolygonStarts = {0};
    std::vector<Layer> Layers;
    std::vector<Skin> Skins;
    std::vector<BlendShape> BlendShapes;

    uint32_t GetPolygonCount() const { return uint32_t(PolygonStarts.size() - 1); }
    uint32_t GetPolygonSize(uint32_t p) const;
    // The control point of a corner, -1 when out of range.
    int32_t GetPolygonVertex(uint32_t p, uint32_t corner) const;
    void AddPolygon(const std::vector<int32_t>& controlPoints);
    // Splits every polygon of more than three corners into a fan, carrying the
    // per-corner and per-polygon layer elements along.
    void Triangulate();
};

struct Light
{
    uint32_t LightType = 0; // 0 point, 1 directional, 2 spot, 3 area, 4 volume
    double Color[3] = {1, 1, 1};
    double Intensity = 100;
    double InnerAngle = 0;
    double OuterAngle = 45;
    bool EnableNearAttenuation = false;
    double NearAttenuationStart = 0;
    double DecayStart = 0;
};

struct Node
{
    std::string Name;
    Node* Parent = nullptr;
    std::vector<std::unique_ptr<Node>> Children;
    AttributeKind Kind = AttributeKind::None;
    std::unique_ptr<Mesh> MeshAttribute;
    std::unique_ptr<Light> LightAttribute;
    Matrix Local;     // relative to the parent
    Matrix Geometric; // applied to the attribute only
    std::vector<std::string> MaterialNames;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the sub-tree without recursion: files may nest nodes deeply.
    ~Node();

    Node* AddChild(const std::string& name);
    uint32_t GetChildCount() const { return uint32_t(Children.size()); }
    Node* GetChild(uint32_t i) const { return Children[i].get(); }
    // Depth-first search of the descendants (not this node); null when none.
    Node* FindDescendant(const std::string& name) const;
    // The local matrices of this node and its ancestors, at the default pose.
    Matrix GetGlobalTransform() const;
};

// FBX time: 46186158 ticks per millisecond.
inline constexpr int64_t TicksPerSecond = 46186158000;

// One key of a node's sampled track: the time in ticks from the take's start.
struct VectorKey
{
    int64_t Time = 0;
    double Value[3] = {0, 0, 0};
};

// A rotation key: the quaternion as w, x, y, z.
struct QuatKey
{
    int64_t Time = 0;
    double Value[4] = {1, 0, 0, 0};
};

// The keys of one node in a take. Each list may be empty: that part of the
// node's transform keeps its static value.
struct NodeTrack
{
    std::string NodeName;
    std::vector<VectorKey> Positions;
    std::vector<QuatKey> Rotations;
    std::vector<VectorKey> Scales;
};

struct CurveKey
{
    int64_t Time = 0;
    double Value = 0;
};

// A curve with linear keys, held before its first key and after its last.
struct Curve
{
    std::vector<CurveKey> Keys;

    uint32_t GetKeyCount() const { return uint32_t(Keys.size()); }
    double Evaluate(int64_t time) const;
};

// An animated blend-shape channel: its weight in percent, as FBX stores it.
struct CurveNode
{
    std::string Name;
    std::vector<Curve> Channels; // one curve per channel
};

// A take (animation stack): its span in ticks (start 0), the length of one
// frame in ticks, the sampled tracks of its nodes and one layer of curve
// nodes for its blend-shape weights.
struct Take
{
    std::string Name;
    int64_t Start = 0;
    int64_t Stop = 0;
    int64_t FrameTicks = 0;
    std::vector<NodeTrack> Tracks;
    std::vector<CurveNode> CurveNodes;

    const NodeTrack* FindTrack(const std::string& nodeName) const;
};

struct Scene
{
    Node Root;
    // Centimetres per file unit.
    double UnitScaleFactor = 1.0;
    // The time mode of the file's global settings (a frame-rate code), -1 when
    // the file gives none.
    int32_t TimeMode = -1;
    std::vector<Take> Takes;

    // Null when the scene has no take of that name.
    const Take* FindTake(const std::string& name) const;
};

// A node's global transform in a take, sampled as its tracks give it: the
// local position and scale interpolated linearly, the rotation by the
// shortest-arc slerp, each held outside its keys; a node without a track, or
// without keys of one part, keeps its static value there. Global = the
// parents' locals composed. Without a take, the static transforms.
class Evaluator
{
public:
    void SetContext(const Take* take);
    const Take* GetContext() const { return Context; }
    Matrix GetLocalTransform(const Node& node, int64_t time) const;
    Matrix GetGlobalTransform(const Node& node, int64_t time) const;

private:
    const Take* Context = nullptr;
    std::unordered_map<std::string, const NodeTrack*> TrackByNode;
    // The global transforms computed at CachedTime: a skeleton's joints share
    // their ancestors, so each is composed once per time.
    mutable std::unordered_map<const Node*, Matrix> Globals;
    mutable int64_t CachedTime = 0;
};

struct IoSettings
{
    std::string Name;
};

class Manager
{
public:
    // Null when the reader cannot be set up.
    static std::unique_ptr<Manager> Create();
    void SetIoSettings(const std::string& name) { Settings.Name = name; }
    const IoSettings& GetIoSettings() const { return Settings; }

private:
    IoSettings Settings;
};

// The error text of a read on which the library crashed.
inline constexpr const char* ReaderFailedText = "the FBX reader failed";

class Importer
{
public:
    explicit Importer(Manager& manager) : Owner(manager) {}
    // False when the file cannot be opened for reading.
    bool Initialize(const char* utf8Path);
    // False on failure, with GetErrorText saying why.
    bool Import(Scene& scene);
    const std::string& GetErrorText() const { return Error; }
    // True when the library crashed on the file.
    bool HasReaderFailed() const { return Error == ReaderFailedText; }

private:
    Manager& Owner;
    std::string Path;
    std::string Error;
};

// True when the bytes start like an FBX file (binary or text).
bool LooksLikeFbx(const void* data, size_t size);
// Reads an FBX file held in memory; false with an error text on failure. The
// library reads in a child process: when it crashes there, the error text is
// ReaderFailedText.
bool ImportFromMemory(const void* data, size_t size, Scene& scene, std::string& error);
// The same read in this process, for the fuzz target, which must see the
// library's faults and measure what its read reaches.
bool ImportFromMemoryInProcess(const void* data, size_t size, Scene& scene, std::string& error);
using ReadFunction = bool (*)(const void* data, size_t size, Scene& scene, std::string& error);
// Runs read in a child process and brings its scene back whole; a child that
// crashes or ends without an answer gives ReaderFailedText.
bool ReadIsolated(const void* data, size_t size, Scene& scene, std::string& error, ReadFunction read);

} // namespace torvufbx
