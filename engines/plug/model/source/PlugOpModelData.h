#pragma once
// The operator-model record: indexed triangle elements placed on named nodes,
// with groups of placements and further index lists. Its stored form is built
// for size: a version word switches 16-bit index lists (bit 0), index lists
// as differences (bit 1), normals packed into 32 bits (bit 2) and texture
// coordinates quantised to 16 bits per component (bit 3).

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwId.h"

class CClassicArchive;

constexpr u32 PlugOpModel_Version16Bit = 1u << 0;
constexpr u32 PlugOpModel_VersionDeltas = 1u << 1;
constexpr u32 PlugOpModel_VersionPackedNormals = 1u << 2;
constexpr u32 PlugOpModel_VersionQuantisedUvs = 1u << 3;
constexpr u32 PlugOpModel_StreamCount = 5;

struct SPlugOpModelNodeRecord
{
    u8 Bytes[28];
};
static_assert(sizeof(SPlugOpModelNodeRecord) == 28, "stored raw");

// An indexed triangle set with five value streams: positions, normals,
// colours and two texture-coordinate layers.
struct SPlugOpModelElement
{
    ~SPlugOpModelElement();

    CFastBuffer<GmVec3> Positions;
    CFastBuffer<GmVec3> Normals;
    CFastBuffer<u32> Colors;
    CFastBuffer<GmVec2> Uvs0;
    CFastBuffer<GmVec2> Uvs1;
    u32 TriangleCount = 0;
    u32 StreamFlags = 0; // bit i: stream i and its index list
    CFastBuffer<u32>* StreamIndices[PlugOpModel_StreamCount] = {};
    u32 TriangleFlags = 0; // bit 0: the per-triangle list
    CFastBuffer<u32>* TriangleValues = nullptr;

    u32 GetStreamValueCount(u32 stream) const;
    static void Archive(SPlugOpModelElement* element, const u32* version, CClassicArchive* archive);
};

struct SPlugOpModelGroup
{
    CFastBuffer<u32> Instances;
    CFastBuffer<u32> Bindings;
};

struct SPlugOpModelSpan
{
    u32 Count = 0;
    CFastBuffer<u32> First;
    CFastBuffer<u32> Second;
};

struct SPlugOpModelData
{
    u32 NodeCount = 0;
    CFastBuffer<CMwId> NodeIds;
    CFastBuffer<u32> NodeValues;
    CFastBuffer<SPlugOpModelNodeRecord> NodeRecords;
    u32 IdCountA = 0;
    CFastBuffer<CMwId> IdsA;
    u32 IdCountB = 0;
    CFastBuffer<CMwId> IdsB;
    u32 ElementCount = 0;
    CFastBuffer<SPlugOpModelElement*> Elements;
    u32 InstanceCount = 0;
    CFastBuffer<u32> InstanceElements;
    CFastBuffer<u32> InstanceNodes;
    u32 BindingCount = 0;
    CFastBuffer<u32> BindingIds;
    CFastBuffer<u32> BindingNodes;
    u32 GroupCount = 0;
    CFastBuffer<SPlugOpModelGroup*> Groups;
    u32 SpanCount = 0;
    CFastBuffer<SPlugOpModelSpan*> Spans;
    u32 SelectionCount = 0;
    CFastBuffer<u32> Selection;

    static SPlugOpModelData* Create();
    // Deletes the record with everything it owns; *holder becomes null.
    static void Delete(SPlugOpModelData** holder);
    // Writes the record, or reads it into a record fresh from Create; the
    // version word is written from *version or read into it.
    static void Archive(SPlugOpModelData* record, u32* version, CClassicArchive* archive);
};

// One index list of count entries, each below bound (no bound: never 16-bit).
// Reading sizes the list to count; a 16-bit list stored longer fails the
// read, a shorter one leaves its last entries 0.
void PlugOpModel_ArchiveIndexList(CFastBuffer<u32>& list, u32 count, u32 bound, bool hasBound, u32 version,
                                  CClassicArchive* archive);
// A normal as three 10-bit two's-complement fields of trunc(c × 511), each
// component first clamped to [-1, 1] so that it cannot wrap its field.
u32 PlugOpModel_PackNormal(const GmVec3& n);
GmVec3 PlugOpModel_UnpackNormal(u32 packed);
