#pragma once
// CPlugVisual3D: the abstract base of the visuals whose vertices have a
// position, a normal and a colour in space. Without streams its vertices are
// an array of 40-byte records, with optional tangent arrays computed from a
// texture-coordinate layer.

#include "PlugVisual.h"

class CFastString;
class CPlugBlendShapes;

constexpr u32 PlugClassId_Visual3D = 0x0902C000u;

struct SPlugVertex3D
{
    GmVec3 Position;
    GmVec3 Normal;
    GmVec4 Color;
};
static_assert(sizeof(SPlugVertex3D) == 40, "stored raw");

// Normals and tangents in 4 bytes: three 10-bit two's-complement values of the
// component x 511, truncated toward zero.
u32 PlugVisual3D_PackVector(const GmVec3& v);
GmVec3 PlugVisual3D_UnpackVector(u32 packed);
// Colours in 4 bytes: alpha, red, green, blue from the high byte down.
u32 PlugVisual3D_PackColor(const GmVec4& c);
GmVec4 PlugVisual3D_UnpackColor(u32 packed);

// A ray hit: the triangle, its three vertices and the barycentric weights of
// the second and third.
struct SPlugVisualRayHit
{
    u32 Triangle;
    u16 Index0, Index1, Index2;
    f32 U, V;
};

class CPlugVisual3D : public CPlugVisual
{
    MW_DECLARE_CLASS(CPlugVisual3D, CPlugVisual)
    MW_MEMBER_TABLE_ACCESS(CPlugVisual3D);

public:
    CPlugVisual3D();
    ~CPlugVisual3D() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    bool GetOwnVertexArray(u8** data, u32* count, bool position, bool normal, bool colour) override;
    bool GetVertexAttribute(SPlugVertexDataView* view, u32 usage, u32 format, CPlugVertexStream** stream,
                            bool allowConvert) override;
    u32 GetVertexCount() const override;
    u32 GetBytesPerVertex() const override;
    void Reset(bool freeStorage) override;
    void CopyGeometryFrom(const CPlugVisual* source, const u16* remap) override;
    void ReorderVertices(u32 count, const SPlugVisualVertexRemap* items) override;
    bool HasVertices() const override;
    void Resize(u32 vertexCount) override;
    void ComputeBBox(GmBox* out, u32 first, u32 count) override;
    u32* GetUsageMask(u32* out, bool displayed) const override;
    void ReleaseOwnVertexData() override;

    // Virtual operations after those of CPlugVisual.
    virtual void TakeVertices(u32 count, SPlugVertex3D* data);
    // Tangents from texture layer layer's coordinates; log (when given) gets
    // the report of failed and mirrored vertices. False without Float2
    // coordinates (both tangent arrays are then emptied).
    virtual bool ComputeTangents(u32 layer, bool recomputeNormals, bool wantU, bool wantV, CFastString* log);
    virtual bool ComputeFaceCull();
    virtual void ComputeNormals();
    virtual void TransformRigid(const GmIso4& m);
    virtual void Transform(const GmIso4& m);
    // The nearest triangle the ray meets beyond tMin (frontOnly: seen from its
    // front); *tBest its ray parameter, *normalOut its face normal turned
    // against the ray.
    virtual bool RayIntersect(const GmVec3& origin, const GmVec3& direction, bool frontOnly, f32 tMin, f32* tBest,
                              GmVec3* normalOut, SPlugVisualRayHit* hitOut);

    void NegateNormals();
    GmVec3* GetTangentArray(bool v, CPlugVertexStream** stream);
    void InterpolateVertex(SPlugVertex3D* out, f32 a, f32 b, u32 i0, u32 i1, u32 i2) const;
    CPlugBlendShapes* GetBlendShapes() const { return BlendShapes; }
    void SetBlendShapes(CPlugBlendShapes* shapes);
    void ComputeOccBox() {}
    void ComputeFaceCullAction() { ComputeFaceCull(); }

    // Fields, in order.
    CFastBuffer<SPlugVertex3D> Vertices;
    CFastBuffer<GmVec3> TangentsU;
    CFastBuffer<GmVec3> TangentsV;
protected:
    CPlugBlendShapes* BlendShapes = nullptr; // owned

    void ArchiveVertices(CClassicArchive* archive);
    bool ArchiveTangents(CClassicArchive* archive, CFastBuffer<GmVec3>& tangents);
    bool ReadOldTangents(CClassicArchive* archive, CFastBuffer<GmVec3>& tangents);
    // One range of ComputeTangents: vertices from base on, count of them,
    // count indices. Adds to *failed and *mirrored.
    void ComputeTangentRange(const u16* indices, u32 indexCount, u32 base, u32 count, u32 layer, bool recomputeNormals,
                             bool wantU, bool wantV, u32* failed, u32* mirrored);
};

// The shader level the tangent blocks are read for (below 3 they are skipped).
// This program reads them: it has no renderer that would do without.
u32 PlugVisual3D_GetShaderLevel();
