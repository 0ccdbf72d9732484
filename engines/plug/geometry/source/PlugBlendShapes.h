#pragma once
// CPlugBlendShapes: the morph targets of one 3-D visual: the rest positions
// and normals of its vertices and a list of shapes, each moving some vertices
// by offsets given at one or more key weights. Setting a weight recomputes the
// visual's vertices from the rest data. Loading checks every shape's vertex
// indices against the rest vertices and every key's delta count against its
// shape; a bad file fails its load with a message.

#include "FastArray.h"
#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwId.h"
#include "Plug.h"

class CPlugVisual3D;

constexpr u32 PlugClassId_BlendShapes = 0x0903E000u;

struct SPlugBlendShapeRestVertex
{
    GmVec3 Position;
    GmVec3 Normal;
    u32 ContributionCount;
};
static_assert(sizeof(SPlugBlendShapeRestVertex) == 28, "stored raw");

struct SPlugBlendShapeDelta
{
    GmVec3 Position;
    GmVec3 Normal;
};
static_assert(sizeof(SPlugBlendShapeDelta) == 24, "stored raw");

struct SPlugBlendShapeKey
{
    f32 Weight = 0.f;
    CFastBuffer<SPlugBlendShapeDelta> Deltas;
};

struct SPlugBlendShape
{
    CMwId Name;
    CFastBuffer<u32> Indices;
    CFastBuffer<SPlugBlendShapeKey> Keys; // by increasing weight
};

class CPlugBlendShapes : public CPlug
{
    MW_DECLARE_CLASS(CPlugBlendShapes, CPlug)
    MW_MEMBER_TABLE_ACCESS(CPlugBlendShapes);

public:
    CPlugBlendShapes();
    ~CPlugBlendShapes() override;

    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    void ApplyToVisual(CPlugVisual3D* visual);
    void NegateNormals();
    void TransformRigid(const GmIso4& m);
    void Transform(const GmIso4& m);
    // Weight i, then the shapes applied to the visual.
    void SetWeight(u32 i, f32 weight);
    void SetDriven() { Driven = 1; }

    // Fields, in order.
    CFastBuffer<f32> Weights;
    CPlugVisual3D* Visual = nullptr; // not counted
    CFastBuffer<SPlugBlendShape> Shapes;
    CFastBuffer<SPlugBlendShapeRestVertex> RestVertices;
    u32 Driven = 0;
    u32 NormalizeNormals = 1;
    u32 BlendNormals = 1;
    CMwId Id;

private:
    void ReadOldShapes(CClassicArchive* archive);
    void ArchiveShapes(CClassicArchive* archive);
    bool CheckShape(const SPlugBlendShape& shape) const;
};
