#pragma once
// CPlugCrystal: the tree generator that owns a crystal (Crystal.h) and its
// materials, saves them, and turns the crystal into engine geometry: a model
// mesh, a model and a scene tree for the tree it generates into, a solid
// model, and a collision surface.
//
// Materials are pairs indexed by a face's material index: the material
// instance dresses the drawn faces, the surface material (set by callers that
// need collision materials) decides collision. A face whose index falls
// outside the pairs has neither.
//
// Every build starts from the current crystal, crystallised first; faces
// become triangles through CrystalFace_ComputeDraw (PlugCrystalDraw.cpp). The
// builds convert through the model tools, so they and the generation are
// defined with the models (PlugCrystalBuild.cpp), above the geometry.
//
// The tree build (and so the generation into a tree) hands the conversion no
// material library: a face dressed by a material instance alone finds no
// material to draw with there (the export logs the miss), so such a tree
// carries the crystal's collision but no visual. The solid-model build is
// given the library by its caller and draws those faces.

#include "FastBuffer.h"
#include "GmVec.h"
#include "PlugTreeGenerator.h"

class CCrystal;
struct CCrystalFace;
class CFastString;
class CPlugModel;
class CPlugModelMesh;
class CPlugSolid2Model;
class CPlugSurface;
class CSystemFids;
class IClassicLog;

constexpr u32 PlugClassId_Crystal = 0x09003000u;
constexpr u8 PlugCrystal_NotCollidableSurfaceId = 28;
// The deepest subdivision the face drawing takes (257 points a side).
constexpr u32 CrystalPatch_MaxLevel = 8;

struct CrystalDrawVertex
{
    GmVec3 Position;
    GmVec3 Normal;
    GmVec2 Uv0;
    GmVec2 Uv1;
};
static_assert(sizeof(CrystalDrawVertex) == 40, "draw vertices are 40 bytes");

struct CrystalDrawTriangle
{
    u32 Indices[3];
};

struct SPlugCrystalMaterial
{
    CMwNod* MaterialInst = nullptr;    // counted CPlugMaterialUserInst
    CMwNod* SurfaceMaterial = nullptr; // counted CPlugMaterial
};

// The object a solid-model build's material context starts with: it writes
// the path text of the solid model made, given the root folder.
class IPlugCrystalPathWriter
{
public:
    virtual ~IPlugCrystalPathWriter() = default;
    virtual void WritePathText(CSystemFids* rootFolder, CFastString* text) = 0;
};

class CPlugCrystal : public CPlugTreeGenerator
{
    MW_DECLARE_CLASS(CPlugCrystal, CPlugTreeGenerator)
public:
    CPlugCrystal();
    ~CPlugCrystal() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    // An empty crystal, crystallised.
    void SetDefaultContent() override;
    // Replaces the tree's generated content with BuildTree(0).
    void Generate(CPlugTree* tree) override;
    void Ungenerate(CPlugTree* tree) override;

    // Deletes the old crystal and owns the new one (may be null).
    void SetCrystal(CCrystal* crystal);
    CCrystal* GetCrystal() const { return Crystal; }
    // Empties the pairs (both members released) and makes count empty ones.
    void SetMaterialCount(u32 count);

    // Builds; each returns a new nod (reference count 0) or null.
    CPlugModelMesh* BuildModelMesh();
    CPlugModel* BuildModel();
    CPlugTree* BuildTree(u32 rooted);
    // mode 1 also computes lightmap coordinates; context, when given, starts
    // with an IPlugCrystalPathWriter pointer.
    CPlugSolid2Model* BuildSolid2Model(u32 mode, const void* library, u32 libraryWord, void* context,
                                       IClassicLog* log);
    CPlugSurface* BuildSurface();
    // Fills (and when needed creates) the tree's collision mesh from the faces
    // that collide.
    void UpdateCollision(CPlugTree* tree);

    bool IsExcludedFromCollision(const CCrystalFace& face) const;
    CMwNod* GetSurfaceMaterial(const CCrystalFace& face) const;

    // Empties both lists and fills them with the face's draw vertices and
    // triangles at the subdivision level (every caller passes 0; levels above
    // CrystalPatch_MaxLevel draw nothing).
    static void CrystalFace_ComputeDraw(const CCrystal* crystal, const CCrystalFace* face, u32 level,
                                        CFastBuffer<CrystalDrawVertex>* vertices,
                                        CFastBuffer<CrystalDrawTriangle>* triangles);

    // Fields after those of the generator, in order.
    CFastBuffer<u8> UserData;
    CFastBuffer<SPlugCrystalMaterial> Materials;
    CCrystal* Crystal = nullptr; // owned

private:
    void ArchiveCrystalChunk(CClassicArchive* archive);
    void ArchiveMaterials(CClassicArchive* archive);
    void ClearGenerated(CPlugTree* tree);
};

// Draw-grid helpers.
u32 CrystalPatch_PointCount(u32 level);
void CrystalPatch_QuadGrid(CFastBuffer<CrystalDrawTriangle>* triangles, u32 nu, u32 nv);
void CrystalPatch_TriangleGrid(CFastBuffer<CrystalDrawTriangle>* triangles, u32 n);
