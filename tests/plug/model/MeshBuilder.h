#pragma once
// Small meshes for the tests of the export side of the mesh tools: positions
// and triangles, a first texture layer and normals with a value per corner or
// per position, grids of any size, and the average cache miss ratio of a
// triangle order.

#include "FastBuffer.h"
#include "PlugModelMesh.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

using Triangles = std::vector<std::vector<u32>>;

// A vector rounded to three decimals, as text.
inline std::string NearText(const GmVec3& v)
{
    auto r = [](f32 x) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", double(std::round(x * 1000.f) / 1000.f + 0.f));
        return std::string(text);
    };
    return "(" + r(v.x) + "," + r(v.y) + "," + r(v.z) + ")";
}

// Positions and polygons; channels listed in extraChannels (normals, UV layer
// 0) are made present first so that every polygon gets their corners.
inline CPlugModelMesh* BuildMesh(const std::vector<GmVec3>& positions, const Triangles& polygons, u32 uvLayers = 0,
                                 bool normals = false)
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->SetUvLayerCount(uvLayers);
    mesh->SetChannelPresent(PlugMeshChannel_Normal, normals);
    mesh->SetVertexCount(u32(positions.size()));
    for (u32 v = 0; v < positions.size(); v++)
        mesh->SetPosition(v, positions[v]);
    for (const std::vector<u32>& polygon : polygons)
    {
        const u32 q = mesh->AddPolygon(u32(polygon.size()));
        for (u32 k = 0; k < polygon.size(); k++)
            mesh->GetPolygonCorners(q, PlugMeshChannel_Position)[k] = polygon[k];
    }
    return mesh;
}

// Every corner of the channel takes the value of its position: values are
// shared exactly where positions are.
template <class T>
void SetPerPosition(CPlugModelMesh* mesh, u32 channel, CFastBuffer<T>& store, const std::vector<T>& values)
{
    store.Clear();
    for (const T& v : values)
        store.Add(v);
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        for (u32 k = 0; k < mesh->GetPolygonCornerCount(p); k++)
            mesh->GetPolygonCorners(p, channel)[k] = mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[k];
}

// One value per corner, in corner order.
template <class T>
void SetPerCorner(CPlugModelMesh* mesh, u32 channel, CFastBuffer<T>& store, const std::vector<T>& values)
{
    store.Clear();
    u32 at = 0;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        for (u32 k = 0; k < mesh->GetPolygonCornerCount(p); k++, at++)
        {
            store.Add(values[at]);
            mesh->GetPolygonCorners(p, channel)[k] = store.Count - 1;
        }
}

// Every corner of the channel points at one value.
template <class T>
void SetSingleValue(CPlugModelMesh* mesh, u32 channel, CFastBuffer<T>& store, const T& value)
{
    store.Clear();
    store.Add(value);
    for (SPlugModelMeshBlock& block : mesh->Blocks)
        block.Channels[channel].Fill(0);
}

// The triangles of a grid of w x h cells over (w + 1) x (h + 1) positions in
// row order, two per cell.
inline Triangles GridTriangles(u32 w, u32 h)
{
    Triangles triangles;
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++)
        {
            const u32 v = y * (w + 1) + x;
            triangles.push_back({v, v + 1, v + w + 2});
            triangles.push_back({v, v + w + 2, v + w + 1});
        }
    return triangles;
}

// A grid of w x h cells, two triangles per cell, in row order; with uv, a
// first layer whose values follow the positions.
inline CPlugModelMesh* BuildGrid(u32 w, u32 h, bool uv = false)
{
    std::vector<GmVec3> positions;
    std::vector<GmVec2> uvs;
    for (u32 y = 0; y <= h; y++)
        for (u32 x = 0; x <= w; x++)
        {
            positions.push_back({f32(x), f32(y), 0.f});
            uvs.push_back({f32(x) / f32(w), f32(y) / f32(h)});
        }
    const Triangles triangles = GridTriangles(w, h);
    CPlugModelMesh* mesh = BuildMesh(positions, triangles, uv ? 1 : 0);
    if (uv)
        SetPerPosition(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0], uvs);
    return mesh;
}

// Vertices loaded per triangle through a first-in first-out cache.
inline double AverageCacheMissRatio(const u32* indices, u32 indexCount, u32 cacheSize)
{
    std::deque<u32> cache;
    u32 misses = 0;
    for (u32 i = 0; i < indexCount; i++)
    {
        bool hit = false;
        for (u32 v : cache)
            hit = hit || v == indices[i];
        if (hit)
            continue;
        misses++;
        cache.push_back(indices[i]);
        if (cache.size() > cacheSize)
            cache.pop_front();
    }
    return indexCount ? double(misses) / double(indexCount / 3) : 0.0;
}
