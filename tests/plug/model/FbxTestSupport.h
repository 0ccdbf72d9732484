#pragma once
// Small FBX scenes built by hand through our FBX layer's plain records, for the
// tests of the FBX mesh conversion and the scene bridge, and the paths of the
// shared real models.

#include "FbxLayer.h"
#include "MwId.h"


#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fbxtest
{

inline torvufbx::Vec4 P(double x, double y, double z, double w = 0)
{
    torvufbx::Vec4 v;
    v.v[0] = x;
    v.v[1] = y;
    v.v[2] = z;
    v.v[3] = w;
    return v;
}

// A quad split into two triangles (0 1 2) and (0 2 3) over four control
// points at x, y in {0, 1}, with one empty layer.
inline std::unique_ptr<torvufbx::Mesh> TwoTriangles()
{
    auto mesh = std::make_unique<torvufbx::Mesh>();
    mesh->ControlPoints = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    mesh->AddPolygon({0, 1, 2});
    mesh->AddPolygon({0, 2, 3});
    mesh->Layers.resize(1);
    return mesh;
}

// A by-polygon-vertex element with one item per corner of TwoTriangles.
inline std::unique_ptr<torvufbx::LayerElement> CornerElement(const std::string& name, double base)
{
    auto element = std::make_unique<torvufbx::LayerElement>();
    element->Name = name;
    for (int i = 0; i < 6; i++)
        element->Direct.push_back(P(base + i, base + 0.5 * i, 0, 1));
    return element;
}

inline torvufbx::Node* AddMeshNode(torvufbx::Node& parent, const std::string& name,
                                   std::unique_ptr<torvufbx::Mesh> mesh = TwoTriangles())
{
    torvufbx::Node* node = parent.AddChild(name);
    node->Kind = torvufbx::AttributeKind::Mesh;
    node->MeshAttribute = std::move(mesh);
    return node;
}

inline torvufbx::Matrix Translation(double x, double y, double z)
{
    torvufbx::Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

inline CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

inline std::string Text(const CMwId& id)
{
    const char* name = id.GetName();
    return id.IsUnassigned() ? "-" : name ? name : "?";
}

// A shared real model's path (the folder of exported models beside the
// clone), or the empty text when it is not there.
inline std::string SharedModel(const char* file)
{
#ifdef TORVU_SHARED_MODELS
    const std::string path = std::string(TORVU_SHARED_MODELS) + "/" + file;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        std::fclose(f);
        return path;
    }
#endif
    (void)file;
    return "";
}

} // namespace fbxtest
