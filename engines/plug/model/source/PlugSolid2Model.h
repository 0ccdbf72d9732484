#pragma once
// CPlugSolid2Model: the saved result of a mesh import, the root nod of a
// ".Mesh.hvk" file. It holds the visuals of every level of detail with the
// materials they are drawn with, the skeleton, the lights placed on skeleton
// sockets, the switch distances between levels and the pre-light record.
//
// Each drawn visual has one shaded geometry: the visual, the material it is
// drawn with and the levels that draw it (bit k = level k; 0xFFFFFFFF = every
// level). The material index points into the first of the three material lists
// the importer filled: material nods, material users or material names.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmBox.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugSolid2ModelLoad.h"

#include <vector>

class CPlugSolidGenInfo;
struct SPlugCustomBitmapPair;
class CPlugVertexStream;
class CPlugVisual;
class CSystemFid;

// The highest chunk version read, and the one written.
constexpr u32 PlugSolid2Model_ChunkVersion = 14;
constexpr u32 PlugSolid2Model_AllLods = 0xFFFFFFFFu;
constexpr u32 PlugSolid2Model_NoIndex = 0xFFFFFFFFu;

enum ESolid2ModelKind : u32
{
    ESolid2ModelKind_None = 0,
    ESolid2ModelKind_Static = 1,
    ESolid2ModelKind_Dynamic = 2,
    ESolid2ModelKind_KvCar = 3,
    ESolid2ModelKind_DqBody = 4,
};

struct CPlugSolid2Model_ShadedGeom
{
    u32 Enabled = 1; // not stored: every loaded geometry is enabled
    u32 VisualIndex = PlugSolid2Model_NoIndex;
    u32 MaterialIndex = PlugSolid2Model_NoIndex;
    u32 LodMask = PlugSolid2Model_AllLods;
};

struct CPlugSolid2Model_Light
{
    CPlugSolid2Model_Light() = default;
    CPlugSolid2Model_Light(const CPlugSolid2Model_Light& other);
    CPlugSolid2Model_Light& operator=(const CPlugSolid2Model_Light& other);
    ~CPlugSolid2Model_Light();

    CMwId Name;
    GmIso4 Location;
    u32 Flags[3] = {0, 0, 0};
    CMwNod* Light = nullptr; // counted CPlugLight
};

struct SPlugSolid2ModelLightJoint
{
    u32 Light;
    u32 Joint;
};

class CPlugSolid2Model : public CMwNod
{
    MW_DECLARE_CLASS(CPlugSolid2Model, CMwNod)

public:
    CPlugSolid2Model();
    ~CPlugSolid2Model() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy) override;
    void OnArchiveLoaded() override;

    // The wide text and the text stay this model's own.
    void CopyFrom(const CPlugSolid2Model& source);
    // The union of the boxes stored in the visuals.
    void ComputeBoundingBox(GmBox* out) const;
    // Totals of the enabled indexed-triangle visuals drawn at a level of mask.
    void GetLodStatistics(u32 mask, u32* vertices, u32* triangles, u32* primitives) const;
    // One vertex total per level (LOD distance count + 1 entries).
    void ComputeLodVertexCounts();

    // The one visual that draws the levels of mask (counted store into *out),
    // or a new indexed-triangle visual merging them; *out is left as it is
    // when no visual draws them, and when the merged visual would have more
    // vertices than 16-bit indices reach (then false).
    bool MergeVisualsOfLod(CMwNod** out, u32 mask) const;

    // The files the shaded geometries draw from (their visuals and materials
    // loaded from a file), each once, appended to fids.
    void CollectDependencies(CFastBuffer<CSystemFid*>& fids) const;

    // The bitmap bindings (first word neither 0 nor 1) of the custom materials
    // of the materials list, appended to list.
    virtual void CollectMaterialBitmaps(std::vector<SPlugCustomBitmapPair>& list) const;

    u32 GetLodCount() const { return LodDistances.Count + 1; }
    CMwNod* GetVisual(u32 index) const { return index < Visuals.Count ? Visuals[index] : nullptr; }

    // Fields, in order.
    CMwId Id;
    u32 FlagsWord = 0;
    u32 Kind = ESolid2ModelKind_None;
    GmBox BoundingBox;
    CMwNod* Skel = nullptr; // counted CPlugSkel
    u32 ValueWord = 0;
    CFastBuffer<CMwNod*> Visuals;        // counted CPlugVisual
    CFastBuffer<CMwNod*> FurtherVisuals; // counted; not stored
    CFastBuffer<CMwNod*> Materials;      // counted CPlugMaterial
    CFastBuffer<CMwId> MaterialIds;
    CFastStringInt MaterialFolder;
    CFastBuffer<CMwNod*> MaterialUsers; // counted CPlugMaterialUserInst
    CFastBuffer<CPlugSolid2Model_ShadedGeom> ShadedGeoms;
    CFastBuffer<CPlugSolid2Model_Light*> Lights; // owned
    CFastBuffer<CMwNod*> LightUserModels;        // counted CPlugLightUserModel
    CFastBuffer<SPlugSolid2ModelLightJoint> LightJoints;
    CFastBuffer<f32> LodDistances;
    CFastBuffer<u32> LodVertexCounts;
    CPlugSolidGenInfo* PreLightGenInfo = nullptr; // owned
    u64 CreationTime = 0;                         // FILETIME, UTC
    CFastStringInt WideText;
    CFastString Text;
    CSystemFid* SourceFid = nullptr;
    u32 ConversionWord = 0; // 1: made by the model-tree conversion
    // Not stored. Set for a model that is not used after its save: the save
    // lets go of each visual's geometry as soon as the visual is written, so
    // that a model of many large visuals is never held whole beside its saved
    // image. The visuals stay in the list, empty; the flag is cleared.
    u32 SpendVisualsOnSave = 0;

private:
    void ArchiveBody(CClassicArchive* archive);
    void ArchiveShadedGeoms(CClassicArchive* archive, u32 version);
    void ArchiveVisualsSpending(CClassicArchive* archive);
    void ArchiveLights(CClassicArchive* archive);
    void ArchiveLightUserModels(CClassicArchive* archive);
    void ArchivePreLight(CClassicArchive* archive);
    void ClearLights();
    // The influence bytes of visual, copied into stream from vertex first on,
    // become bones of the merged skin; the merged skin takes its bone names.
    static void RemapInfluences(CPlugVisual* merged, CPlugVisual* visual, CPlugVertexStream* stream, u32 first,
                                u32 usage);
};

// Appends one "Lod %2d : ..." line per level: primitives, vertices, triangles
// and the full size of the model's box.
void CPlugSolid2Model_LogLodStatistics(const CPlugSolid2Model* model, CFastString& text);

// When set, the next solid model read on this thread (which clears it) lets go
// of each of its own visuals' geometry as soon as the visual is read: for a
// reader that wants only the fields stored after the geometry (the creation
// time) of a model it does not keep, which is then never held whole. Answers
// the previous setting.
bool PlugSolid2Model_SetReadWithoutGeometry(bool on);
