/*
 * Turns a Scene into one flat byte string and builds it back. The stream holds the two global
 * values, then the nodes depth first, then the takes. It carries no field names or tags, so both
 * halves must handle the same fields with the same types in the same order, and a change to one
 * needs the same change in the other. Numbers and plain structs are copied as they lie in memory,
 * so both ends need the same type layouts and byte order. Both directions walk the node tree with
 * an explicit stack, not recursion.
 */
#include "FbxSceneWire.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace torvufbx
{
namespace
{

// Appends values to a string it does not own. Each method has a twin of the same name in
// CWireReader that consumes exactly what it wrote.
class CWireWriter
{
public:
    explicit CWireWriter(std::string& out) : Out(out) {}

    template <class T>
    void Plain(const T& value)
    {
        // Stops the build if a field type gains a string, vector or pointer owner, whose raw bytes
        // would mean nothing to the reader.
        static_assert(std::is_trivially_copyable_v<T>);
        Out.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    // Widened to 64 bits, so a count takes 8 bytes whatever the size of size_t.
    void Count(size_t count) { Plain(uint64_t(count)); }
    void String(const std::string& text)
    {
        // Length first and no terminator, so embedded zero bytes survive: "ab" takes 8 + 2 = 10
        // bytes.
        Count(text.size());
        Out.append(text);
    }
    // Copies the items as one raw block, so T must be a plain type such as Vec4 or VectorKey.
    // Vectors of strings or of nested vectors are written as a count followed by each item in
    // turn.
    template <class T>
    void List(const std::vector<T>& items)
    {
        Count(items.size());
        if (!items.empty())
            Out.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
    }

    void Element(const std::unique_ptr<LayerElement>& element)
    {
        // The presence byte keeps a null element distinct from one that exists but is empty.
        Plain(uint8_t(element != nullptr));
        if (!element)
            return;
        String(element->Name);
        Plain(element->MappingMode);
        Plain(element->ReferenceMode);
        List(element->Direct);
        List(element->Indices);
    }

    void TakeBody(const Take& take)
    {
        String(take.Name);
        Plain(take.Start);
        Plain(take.Stop);
        Plain(take.FrameTicks);
        Count(take.Tracks.size());
        for (const NodeTrack& track : take.Tracks)
        {
            String(track.NodeName);
            List(track.Positions);
            List(track.Rotations);
            List(track.Scales);
        }
        Count(take.CurveNodes.size());
        for (const CurveNode& node : take.CurveNodes)
        {
            String(node.Name);
            Count(node.Channels.size());
            for (const Curve& curve : node.Channels)
                List(curve.Keys);
        }
    }

    void MeshBody(const Mesh& mesh)
    {
        List(mesh.ControlPoints);
        List(mesh.PolygonVertices);
        List(mesh.PolygonStarts);
        Count(mesh.Layers.size());
        for (const Layer& layer : mesh.Layers)
            for (const auto* element : {&layer.Normals, &layer.Colors, &layer.Materials, &layer.DiffuseUv})
                Element(*element);
        Count(mesh.Skins.size());
        for (const Skin& skin : mesh.Skins)
        {
            Plain(skin.Type);
            Count(skin.Clusters.size());
            for (const Cluster& cluster : skin.Clusters)
            {
                String(cluster.LinkName);
                List(cluster.ControlPoints);
                List(cluster.Weights);
            }
        }
        Count(mesh.BlendShapes.size());
        for (const BlendShape& shape : mesh.BlendShapes)
        {
            Count(shape.Channels.size());
            for (const BlendShapeChannel& channel : shape.Channels)
            {
                String(channel.Name);
                Count(channel.Targets.size());
                for (const std::vector<Vec4>& target : channel.Targets)
                    List(target);
            }
        }
    }

    // Ends with the number of children but does not write them: the caller must write their bodies
    // afterwards. Parent is left out, since the reader restores it from the nesting.
    void NodeBody(const Node& node)
    {
        String(node.Name);
        Plain(node.Kind);
        Plain(node.Local);
        Plain(node.Geometric);
        Count(node.MaterialNames.size());
        for (const std::string& name : node.MaterialNames)
            String(name);
        // Mesh and light each have their own presence byte, independent of Kind.
        Plain(uint8_t(node.MeshAttribute != nullptr));
        if (node.MeshAttribute)
            MeshBody(*node.MeshAttribute);
        Plain(uint8_t(node.LightAttribute != nullptr));
        if (node.LightAttribute)
            Plain(*node.LightAttribute);
        Count(node.Children.size());
    }

private:
    std::string& Out;
};

// Consumes the bytes from front to back. Every read returns false when too few bytes are left, and
// callers stop at the first false.
class CWireReader
{
public:
    explicit CWireReader(const std::string& bytes) : Bytes(bytes) {}

    template <class T>
    bool Plain(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        // At never passes the end, so this subtraction cannot wrap around.
        if (Bytes.size() - At < sizeof(T))
            return false;
        std::memcpy(&value, Bytes.data() + At, sizeof(T));
        At += sizeof(T);
        return true;
    }
    // A count of items of itemSize bytes each that the bytes left can hold.
    bool Count(size_t& count, size_t itemSize)
    {
        uint64_t value = 0;
        // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
        // overflowing. With 20 bytes left and 8-byte items the limit is 20 / 8 = 2, so a count of
        // 3 is refused before anything is sized by it.
        if (!Plain(value) || (itemSize && value > (Bytes.size() - At) / itemSize))
            return false;
        count = size_t(value);
        return true;
    }
    bool String(std::string& text)
    {
        size_t length = 0;
        if (!Count(length, 1))
            return false;
        text.assign(Bytes.data() + At, length);
        At += length;
        return true;
    }
    template <class T>
    bool List(std::vector<T>& items)
    {
        size_t count = 0;
        if (!Count(count, sizeof(T)))
            return false;
        // Count has already shown that count * sizeof(T) bytes remain, so neither the resize nor
        // the copy can exceed the input.
        items.resize(count);
        if (count)
            std::memcpy(items.data(), Bytes.data() + At, count * sizeof(T));
        At += count * sizeof(T);
        return true;
    }
    // A list of items each of at least one 8-byte count.
    bool Items(size_t& count) { return Count(count, sizeof(uint64_t)); }

    bool Element(std::unique_ptr<LayerElement>& element)
    {
        uint8_t present = 0;
        if (!Plain(present))
            return false;
        // Absent is a successful read; the pointer stays as it was, null in a newly made Layer.
        if (!present)
            return true;
        element = std::make_unique<LayerElement>();
        // && runs left to right and stops at the first failure, so this chain also fixes the read
        // order.
        return String(element->Name) && Plain(element->MappingMode) && Plain(element->ReferenceMode) &&
               List(element->Direct) && List(element->Indices);
    }

    bool TakeBody(Take& take)
    {
        size_t count = 0;
        if (!String(take.Name) || !Plain(take.Start) || !Plain(take.Stop) || !Plain(take.FrameTicks) ||
            !Items(count))
            return false;
        take.Tracks.resize(count);
        for (NodeTrack& track : take.Tracks)
            if (!String(track.NodeName) || !List(track.Positions) || !List(track.Rotations) || !List(track.Scales))
                return false;
        if (!Items(count))
            return false;
        take.CurveNodes.resize(count);
        for (CurveNode& node : take.CurveNodes)
        {
            // count is reused for the channels here; the loop runs over the vector already sized,
            // so overwriting it does no harm.
            if (!String(node.Name) || !Items(count))
                return false;
            node.Channels.resize(count);
            for (Curve& curve : node.Channels)
                if (!List(curve.Keys))
                    return false;
        }
        return true;
    }

    bool MeshBody(Mesh& mesh)
    {
        size_t count = 0;
        if (!List(mesh.ControlPoints) || !List(mesh.PolygonVertices) || !List(mesh.PolygonStarts) || !Items(count))
            return false;
        mesh.Layers.resize(count);
        for (Layer& layer : mesh.Layers)
            for (auto* element : {&layer.Normals, &layer.Colors, &layer.Materials, &layer.DiffuseUv})
                if (!Element(*element))
                    return false;
        if (!Items(count))
            return false;
        mesh.Skins.resize(count);
        for (Skin& skin : mesh.Skins)
        {
            if (!Plain(skin.Type) || !Items(count))
                return false;
            skin.Clusters.resize(count);
            for (Cluster& cluster : skin.Clusters)
                if (!String(cluster.LinkName) || !List(cluster.ControlPoints) || !List(cluster.Weights))
                    return false;
        }
        if (!Items(count))
            return false;
        mesh.BlendShapes.resize(count);
        for (BlendShape& shape : mesh.BlendShapes)
        {
            if (!Items(count))
                return false;
            shape.Channels.resize(count);
            for (BlendShapeChannel& channel : shape.Channels)
            {
                if (!String(channel.Name) || !Items(count))
                    return false;
                channel.Targets.resize(count);
                for (std::vector<Vec4>& target : channel.Targets)
                    if (!List(target))
                        return false;
            }
        }
        return true;
    }

    // The node's own fields; childCount receives how many children follow.
    bool NodeBody(Node& node, size_t& childCount)
    {
        size_t names = 0;
        if (!String(node.Name) || !Plain(node.Kind) || !Plain(node.Local) || !Plain(node.Geometric) ||
            !Items(names))
            return false;
        node.MaterialNames.resize(names);
        for (std::string& name : node.MaterialNames)
            if (!String(name))
                return false;
        uint8_t present = 0;
        if (!Plain(present))
            return false;
        if (present)
        {
            node.MeshAttribute = std::make_unique<Mesh>();
            if (!MeshBody(*node.MeshAttribute))
                return false;
        }
        if (!Plain(present))
            return false;
        if (present)
        {
            node.LightAttribute = std::make_unique<Light>();
            if (!Plain(*node.LightAttribute))
                return false;
        }
        // The children are not used to size anything: the caller creates them one at a time, so a
        // bound of one byte each is enough.
        return Count(childCount, 1);
    }

    bool AtEnd() const { return At == Bytes.size(); }

private:
    // Held by reference: the string must outlive the reader.
    const std::string& Bytes;
    size_t At = 0;
};

} // namespace

// Appends to out without clearing it, while ReadSceneWire starts at byte 0, so out should be empty
// on entry.
void WriteSceneWire(const Scene& scene, std::string& out)
{
    CWireWriter writer(out);
    writer.Plain(scene.UnitScaleFactor);
    writer.Plain(scene.TimeMode);
    // Depth first, each node before its children: files may nest deeply.
    std::vector<const Node*> pending = {&scene.Root};
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        writer.NodeBody(*node);
        // Pushed last to first so that the first child is popped next. For a root with children A
        // and B, where A has child C, the order written is root, A, C, B.
        for (size_t i = node->Children.size(); i-- > 0;)
            pending.push_back(node->Children[i].get());
    }
    writer.Count(scene.Takes.size());
    for (const Take& take : scene.Takes)
        writer.TakeBody(take);
}

// Expects a newly made scene, because children are appended to those already there. On false the
// scene may be partly filled and should be dropped.
bool ReadSceneWire(const std::string& bytes, Scene& scene)
{
    CWireReader reader(bytes);
    if (!reader.Plain(scene.UnitScaleFactor) || !reader.Plain(scene.TimeMode))
        return false;
    // Each node with the children it still waits for.
    std::vector<std::pair<Node*, size_t>> open;
    size_t children = 0;
    if (!reader.NodeBody(scene.Root, children))
        return false;
    open.emplace_back(&scene.Root, children);
    // The top of the stack is the node whose children come next. With root (2 children), A (1), C
    // (0), B (0), C is attached to A, then C and A are popped, and B goes to the root.
    while (!open.empty())
    {
        auto& [parent, left] = open.back();
        if (left == 0)
        {
            open.pop_back();
            continue;
        }
        // Must come before the emplace_back below, which may move the stack's storage and leave
        // parent and left dangling.
        left--;
        parent->Children.push_back(std::make_unique<Node>());
        // Nodes live on the heap, so pointers kept in open stay valid when a Children vector
        // grows.
        Node* child = parent->Children.back().get();
        child->Parent = parent;
        if (!reader.NodeBody(*child, children))
            return false;
        open.emplace_back(child, children);
    }
    size_t takes = 0;
    if (!reader.Items(takes))
        return false;
    scene.Takes.resize(takes);
    for (Take& take : scene.Takes)
        if (!reader.TakeBody(take))
            return false;
    // Leftover bytes mean the stream did not match this layout, so they fail the read too.
    return reader.AtEnd();
}

} // namespace torvufbx
