#pragma once
// Crystals for tests: a writer of crystal archives of any version, written
// from the format's steps (not by the code under test), and the reading and
// writing of a crystal through a memory archive.
//
// The writer lays its handle tables out plainly: slot i holds element i, the
// used list runs 0, 1, 2 ... and the free list is empty, so element i of the
// description is element i in pool order, with the handle i << 10.

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "Crystal.h"
#include "GoldenBytesTestSupport.h"

#include <cstring>
#include <vector>

inline void RealWord(Bytes& bytes, f32 value)
{
    u32 word;
    std::memcpy(&word, &value, 4);
    Word(bytes, word);
}

struct SFixtureFace
{
    u32 Kind = CrystalFace_FlatQuad;
    std::vector<u32> Corners; // vertex numbers in cyclic order
    u32 SmoothingGroup = 0;
    u32 Group = 0;
    std::vector<GmVec2> Uvs; // one per corner in cyclic order; empty: no UV layer
    u32 OwnerIndex = 0xFFFFFFFFu;
};

struct SFixtureEdge
{
    u32 A = 0;
    u32 B = 0;
    u32 CurveId = 0xFFFFFFFFu;
    u32 Parent = 0xFFFFFFFFu; // an edge number, or none
    f32 T0 = 0.f;
    f32 T1 = 1.f;
    u32 Mark = 0;
    u32 Value = 0;
};

struct SCrystalFixture
{
    std::vector<GmVec3> Positions;
    std::vector<SFixtureFace> Faces;
    std::vector<SFixtureEdge> Edges;
    std::vector<const char*> Groups;
    std::vector<f32> Smoothing;
    u32 LayerCount = 0;
};

constexpr u32 FixtureNone = 0x7FFFFFFFu;

inline u32 FixtureHandle(u32 number)
{
    return number << 10;
}

inline void FixtureTable(Bytes& b, u32 count)
{
    Word(b, count);
    for (u32 i = 0; i < count; i++)
    {
        Word(b, 0); // used
        Word(b, 0); // generation
        Word(b, i + 1 < count ? i + 1 : FixtureNone);
    }
    Word(b, FixtureNone);
    Word(b, count ? 0 : FixtureNone);
}

inline void FixtureEdgeRecord(Bytes& b, const SFixtureEdge& e, u32 version)
{
    Word(b, 0);
    Word(b, e.CurveId);
    if (version >= 7)
        Word(b, e.Mark);
    if (version >= 8)
        Word(b, e.Value);
    if (version >= 14)
    {
        Word(b, e.Parent == 0xFFFFFFFFu ? 0xFFFFFFFFu : FixtureHandle(e.Parent));
        if (e.Parent != 0xFFFFFFFFu)
        {
            RealWord(b, e.T0);
            RealWord(b, e.T1);
        }
    }
    if (version >= 19)
    {
        Word(b, 0);
        for (u32 i = 0; i < 4; i++)
            RealWord(b, 1.f);
    }
}

inline u32 FixtureCorner(const SFixtureFace& f, u32 j)
{
    static const u32 quad[4] = {0, 1, 3, 2};
    return f.Corners.size() == 4 ? quad[j] : j;
}

inline Bytes WriteCrystalFixture(const SCrystalFixture& c, u32 version)
{
    Bytes b;
    Word(b, version);
    if (version >= 13)
    {
        Word(b, 4);
        Word(b, 3);
        Word(b, 4);
        RealWord(b, 64.f);
        Word(b, 2);
        RealWord(b, 128.f);
        Word(b, 1);
        RealWord(b, 192.f);
    }
    if (version >= 22)
    {
        Word(b, u32(c.Groups.size()));
        for (const char* name : c.Groups)
        {
            Word(b, 1);
            Word(b, 0xFFFFFFFFu);
            String(b, name);
            Word(b, 0);
        }
    }
    if (version >= 21)
    {
        FixtureTable(b, u32(c.Positions.size()));
        FixtureTable(b, u32(c.Edges.size()));
        FixtureTable(b, u32(c.Faces.size()));
        for (const SFixtureEdge& e : c.Edges)
        {
            Word(b, FixtureHandle(e.A));
            Word(b, FixtureHandle(e.B));
            FixtureEdgeRecord(b, e, version);
        }
    }
    else
    {
        Word(b, u32(c.Edges.size()));
        for (const SFixtureEdge& e : c.Edges)
        {
            Word(b, e.A);
            Word(b, e.B);
            FixtureEdgeRecord(b, e, version);
        }
    }
    // Mesh data.
    Word(b, 0);
    Word(b, u32(c.Positions.size()));
    for (const GmVec3& p : c.Positions)
    {
        RealWord(b, p.x);
        RealWord(b, p.y);
        RealWord(b, p.z);
    }
    Word(b, 0);
    Word(b, u32(c.Faces.size()));
    for (u32 k = 0; k < c.Faces.size(); k++)
    {
        const SFixtureFace& f = c.Faces[k];
        Word(b, u32(f.Corners.size()));
        for (u32 j = 0; j < f.Corners.size(); j++)
        {
            Word(b, f.Corners[FixtureCorner(f, j)]);
            Word(b, f.Corners[FixtureCorner(f, j)]);
            for (u32 i = 0; i < 4; i++)
                RealWord(b, 0.f);
        }
        Word(b, f.Uvs.empty() ? 0 : 1);
        if (!f.Uvs.empty())
        {
            Word(b, k);
            for (u32 j = 0; j < f.Corners.size(); j++)
            {
                RealWord(b, f.Uvs[FixtureCorner(f, j)].x);
                RealWord(b, f.Uvs[FixtureCorner(f, j)].y);
            }
        }
    }
    for (const SFixtureFace& f : c.Faces)
        Word(b, f.Kind);
    // Face records.
    for (const SFixtureFace& f : c.Faces)
    {
        Word(b, f.OwnerIndex);
        if (version < 20)
        {
            Word(b, 0);
            Word(b, 0);
        }
        if (version >= 12)
            Word(b, 0);
        if (version >= 15)
            Word(b, f.SmoothingGroup);
        if (version >= 17 && version <= 19)
            Word(b, 0);
        if (f.Kind == CrystalFace_SmoothQuad && version >= 5 && version <= 19)
            Word(b, 0);
        if (version >= 22)
            Word(b, f.Group);
    }
    // Vertex records.
    for (size_t i = 0; i < c.Positions.size(); i++)
    {
        RealWord(b, 0.5f);
        if (version >= 11 && version <= 19)
            for (u32 k = 0; k < 4; k++)
                RealWord(b, 0.f);
    }
    Word(b, 0); // stored word
    if (version >= 7)
        Word(b, c.LayerCount);
    if (version >= 10)
    {
        Word(b, 0);
        Word(b, 0); // empty string
    }
    if (version >= 15)
    {
        Word(b, u32(c.Smoothing.size()));
        for (f32 s : c.Smoothing)
            RealWord(b, s);
    }
    if (version >= 16 && version <= 19)
        Word(b, 0);
    if (version >= 18 && version <= 19)
        for (u32 i = 0; i < 5; i++)
            Word(b, 0);
    if (version >= 20)
    {
        Word(b, u32(c.Faces.size()));
        Word(b, u32(c.Edges.size()));
        Word(b, u32(c.Positions.size()));
        for (size_t i = 0; i < c.Faces.size() + c.Edges.size() + c.Positions.size(); i++)
            Word(b, 0);
        Word(b, 0);
    }
    return b;
}

// A unit cube: six flat quads with outward normals, in two groups (the top
// face alone in the second), twelve edges shared by two faces each.
inline SCrystalFixture CubeFixture()
{
    SCrystalFixture c;
    for (u32 i = 0; i < 8; i++)
        c.Positions.push_back({f32(i & 1), f32((i >> 1) & 1), f32((i >> 2) & 1)});
    const std::vector<std::vector<u32>> quads = {
        {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (u32 q = 0; q < quads.size(); q++)
    {
        SFixtureFace f;
        f.Corners = quads[q];
        f.Group = q == 1 ? 1 : 0;
        f.Uvs = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        c.Faces.push_back(f);
    }
    const u32 edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
    {
        SFixtureEdge edge;
        edge.A = e[0];
        edge.B = e[1];
        c.Edges.push_back(edge);
    }
    c.Groups = {"part", "top"};
    return c;
}

// Reads a crystal without a throwing hook: true when ArchiveCrystal took it
// and no read failed on the way.
inline bool ReadCrystal(CCrystal& crystal, const Bytes& bytes)
{
    Bytes copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    const u32 failures = ClassicArchive_GetReadFailureCount();
    const bool read = crystal.ArchiveCrystal(&archive);
    archive.AttachBuffer(nullptr);
    return read && failures == ClassicArchive_GetReadFailureCount() && memory.GetPosition() == copy.size();
}

inline Bytes WriteCrystal(CCrystal& crystal)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    crystal.ArchiveCrystal(&archive);
    archive.AttachBuffer(nullptr);
    return Content(memory);
}

// The handle of element number k in pool order.
template <class T>
u32 PoolHandle(const CCrystalElementPool<T>& pool, u32 k)
{
    SCrystalPoolIterator it;
    for (u32 i = 0; pool.Next(it); i++)
        if (i == k)
            return it.Handle;
    return CrystalHandle_None;
}
