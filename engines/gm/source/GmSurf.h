#pragma once
// GmSurf: a collision shape, the geometry that a surface, a compound shape or a
// gameplay model holds for collision.
//
// Shapes are reference-counted plain objects, not nods. A new shape has count 0;
// each holder calls AddRef on the shape it keeps and Release when it lets go, and
// the release that reaches 0 deletes the shape.
//
// A shape is "used" between BeginUse and EndUse. Derived data (the collision
// mesh's cooked triangles and box tree) exists only in that time: the first
// BeginUse builds it, the last EndUse frees it, nested pairs only count.
//
// Serialized form, inside the holder's chunk (GmSurf_ArchivePtr): a u32 kind
// (GmSurfType), 0xFFFFFFFF for no shape, then the kind's own payload. The
// holder passes a version down; only the compound's payload depends on it.
//
// Material ids: single-material kinds (GmSurfPrimitive) keep one material index
// into the holder's material list, serialized, and the surface id byte of that
// material, not serialized: the holder calls UpdateMaterialIds after a load.
//
// Kinds and their classes (one source pair each): Sphere, Ellipsoid, Box, Mesh,
// VCylinder, MultiSphere, ConvexPolyhedron, Capsule, Circle, Compound,
// SphereLocated, CompoundInstance, Cylinder. Plane, QuadHeight, TriangleHeight
// and Polygon have numbers but no class.

#include "ClassicTypes.h"
#include "GmBox.h"
#include "GmIso4.h"

class CClassicArchive;

enum GmSurfType : u32
{
    GmSurfType_Sphere = 0,
    GmSurfType_Ellipsoid = 1,
    GmSurfType_Plane = 2,
    GmSurfType_QuadHeight = 3,
    GmSurfType_TriangleHeight = 4,
    GmSurfType_Polygon = 5,
    GmSurfType_Box = 6,
    GmSurfType_Mesh = 7,
    GmSurfType_VCylinder = 8,
    GmSurfType_MultiSphere = 9,
    GmSurfType_ConvexPolyhedron = 10,
    GmSurfType_Capsule = 11,
    GmSurfType_Circle = 12,
    GmSurfType_Compound = 13,
    GmSurfType_SphereLocated = 14,
    GmSurfType_CompoundInstance = 15,
    GmSurfType_Cylinder = 16,
};

constexpr u32 GmSurfType_Count = 17;
// The kind word of "no shape".
constexpr u32 GmSurfType_None = 0xFFFFFFFFu;

// The value names of the kinds, in kind order.
extern const char* const GmSurfType_Names[GmSurfType_Count];
// The value name of a kind ("Sphere", "Mesh", ...), or null beyond the kinds.
const char* GmSurfType_GetName(u32 kind);

class GmSurf
{
public:
    GmSurf(const GmSurf&) = delete;
    GmSurf& operator=(const GmSurf&) = delete;

    // Virtual operations, in slot order.
    virtual ~GmSurf();
    virtual void BeginUse();
    virtual void EndUse();
    // Reads or writes the kind's payload (without the kind word). A read that
    // fails is reported through the archive's read-failure path.
    virtual void Archive(CClassicArchive* archive, u32 version) = 0;
    virtual void SetDefault() = 0;
    virtual void GetLocalBox(GmBox& box) const = 0;
    virtual void GetBox(const GmIso4& location, GmBox& box) const = 0;
    virtual u32 IsMesh() const;
    virtual void Transform(const GmIso4& location);
    virtual u32 IsPrimitive() const;
    // Surface id bytes from the holder's table, by material index. False, after
    // a log line, when a material index lies beyond the table: the shape then
    // takes id 0 there, and a holder that is loading fails its load.
    virtual bool UpdateMaterialIds(const u8* idByIndex, u32 count) = 0;
    virtual void SetMaterialId(u8 id) = 0;
    virtual void OnFirstUse();
    virtual void OnLastUse();

    void AddRef() { RefCount++; }
    // Deletes the shape when the count reaches 0.
    void Release();
    // A new shape with the same geometry (count 0), or null for the kinds that
    // cannot be copied: only Sphere, Ellipsoid, Mesh and Compound can.
    GmSurf* Clone() const;

    // Fields, in order.
    s32 RefCount = 0;
    u32 Type;
    u32 UseCount = 0;

protected:
    explicit GmSurf(u32 type) : Type(type) {}
};

// The base of the kinds with one material: Sphere, Ellipsoid, Box, VCylinder,
// MultiSphere, ConvexPolyhedron, Capsule, SphereLocated, Cylinder.
class GmSurfPrimitive : public GmSurf
{
public:
    u32 IsPrimitive() const override;
    bool UpdateMaterialIds(const u8* idByIndex, u32 count) override;
    void SetMaterialId(u8 id) override;

    u8 MaterialId = 0;      // not serialized
    u16 MaterialIndex = 0;  // serialized last in every payload

protected:
    explicit GmSurfPrimitive(u32 type) : GmSurf(type) {}
    // The material index, the last field of every payload.
    void ArchiveMaterialIndex(CClassicArchive* archive);
};

// A new shape of the kind (constructor only, count 0), or null for the kinds
// without a class (2 to 5) and every value above 16.
GmSurf* GmSurf_CreateByType(u32 kind);

// Writes or reads a shape pointer: the kind word, then the shape's payload.
// Reading overwrites p without releasing it (the caller passes an empty
// pointer) and adds no reference: the holder takes its own. A kind that names no
// creatable shape, or a payload that does not read whole, fails the read
// through the archive's read-failure path, and p is then null. Returns false
// when the read failed.
bool GmSurf_ArchivePtr(CClassicArchive* archive, u32 version, GmSurf*& p);

// The surface ids of a shape just loaded, from its holder's material list: a
// material index beyond the list fails the holder's load through the archive's
// read-failure path (after UpdateMaterialIds has logged it). Returns false then.
bool GmSurf_UpdateMaterialIdsAfterLoad(GmSurf* shape, const u8* idByIndex, u32 count);

// Sets a counted shape pointer: a reference to the new shape, then the old one
// released.
void GmSurf_SetRef(GmSurf*& slot, GmSurf* shape);
