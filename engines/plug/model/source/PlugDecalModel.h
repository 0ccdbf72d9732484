#pragma once
// CPlugDecalModel: a decal the game stamps on surfaces: up to three bitmaps
// (diffuse, specular, normal) or an SVG drawing, its scale in texels per
// metre, angle limits against the surface normal, an icon, an optional 3-D
// form (a solid or sprites) and groups of placed instances of other decal
// models.
//
// The same source holds the index references that containers of decal models
// save (the model's SaveIndex) and the placement records of the bitmap decal
// set.
//
// A bitmap or SVG slot is an SMwParamDataRef: a file path, or, when the path
// is empty, the nod itself. Its nod is counted.

#include "FastBuffer.h"
#include "GmBox.h"
#include "GmMat3.h"
#include "MwId.h"
#include "MwParamNods.h"
#include "Plug.h"

class CSystemFid;
class CSystemFids;

constexpr u32 PlugClassId_DecalModel = 0x090A7000u;
// The SaveIndex of a model outside any save, and the index a record without a
// model writes.
constexpr u32 PlugDecal_NoIndex = 0xFFFFFFFFu;
constexpr u32 PlugDecal_NoHandle = 0xFFFFFFFFu;
constexpr u32 PlugDecalFlag_IsObsolete = 1u << 0;

class CPlugDecalModel;

struct SPlugDecalInstance
{
    CPlugDecalModel* Model = nullptr; // held by the owner's SubModels
    CMwId Name;
    f32 Values[3] = {};
};

struct SPlugDecalGroup
{
    CFastBuffer<SPlugDecalInstance> Instances;
    CMwId Name;
    GmBox Box;
    u32 RenderHandle = PlugDecal_NoHandle;
};

// A placement of the bitmap decal set. The meaning of the plain floats is the
// game's; they are only stored.
struct SPlugDecalPlacement
{
    f32 Pos[2] = {};
    GmMat3 Rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CPlugDecalModel* Model = nullptr; // held by the container's model list
    CMwId Name;
    f32 Values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    u32 Flag = 0;
};

// Called with each render handle still held when a model is destroyed. No
// code of this program hands out handles, so it stays null here.
using PlugDecalReleaseHandleHook = void (*)(u32 handle);
void PlugDecal_SetReleaseHandleHook(PlugDecalReleaseHandleHook hook);

class CPlugDecalModel : public CPlug
{
    MW_DECLARE_CLASS(CPlugDecalModel, CPlug)
public:
    CPlugDecalModel();
    // Hands live render handles to the hook, frees the groups, releases every
    // reference.
    ~CPlugDecalModel() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Angles in degrees, kept as cosines.
    void SetMaxAngleN(f32 degrees);
    f32 GetMaxAngleN() const;
    void SetMaxAngleN3d(f32 degrees);
    f32 GetMaxAngleN3d() const;
    // Clamped to 180; also sets MinAngleN3dCos.
    void SetMinAngleN3d(u32 degrees);

    // With reload, drops the SVG nod and its visual first. Resolves each slot
    // that has a path and no nod against the roots and the base folder and
    // loads it; a name that does not resolve (or leaves the data folders)
    // leaves the slot empty. A drawing in the SVG slot then gives SvgVisual
    // (FileSvg::SvgToDecalVisual with SvgSize and SvgAlpha). Answers 1.
    u32 LoadResources(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder, u32 reload);
    // The files of the SVG nod and of the three bitmaps that have one.
    void CollectFiles(CFastBuffer<CSystemFid*>& files) const;

    // Makes SubModels exactly the models the groups place, in order of first
    // placement.
    void RebuildSubModels();

    // Fields after those of CPlug, in order.
    SMwParamDataRef DiffuseA;
    SMwParamDataRef Specular;
    SMwParamDataRef Normal;
    f32 TexelByMeter = 256.0f;
    f32 MaxAngleNCos;
    u32 FadeNormalAndZ = 1;
    SMwParamDataRef Svg;
    f32 SvgAlpha = 1.0f;
    f32 SvgSize = 1.0f;
    CMwNod* SvgVisual = nullptr; // counted
    CMwNod* Solid = nullptr;     // counted
    CMwNod* _3dSpriteBitmap = nullptr; // counted
    CMwId _3dSpriteGroupId;
    u32 RandomInstances = 1;
    f32 MaxAngleN3dCos = 0.5f;
    f32 MinAngleN3dCos = 1.00001f;
    u32 MinAngleN3d = 0;
    CFastBuffer<CMwNod*> SubModels; // counted CPlugDecalModel
    CFastBuffer<SPlugDecalGroup*> Groups; // owned
    CMwNod* Icon = nullptr; // counted
    f32 ImpactSize = 0.1f;
    u32 SaveIndex = PlugDecal_NoIndex;
    u32 Flags = 0;

private:
    void ArchiveBitmaps(CClassicArchive* archive);
    void Archive3d(CClassicArchive* archive);
    void ArchiveLists(CClassicArchive* archive);
    void FreeGroups();
};

// Index references while a container saves records that point at models of
// its list: each model's SaveIndex becomes its position, and back to
// PlugDecal_NoIndex afterwards.
void PlugDecalModels_SetSaveIndexes(CMwNod* const* models, u32 count);
void PlugDecalModels_ClearSaveIndexes(CMwNod* const* models, u32 count);
// A record's model as it goes out (its SaveIndex, PlugDecal_NoIndex without a
// model) or comes in: index within the list gives that model, NoIndex none;
// any other index fails the read (false).
bool PlugDecalModel_ArchiveIndex(CClassicArchive* archive, CPlugDecalModel*& model, CMwNod* const* models,
                                 u32 count);

// The placement list of a container of version containerVersion, its models
// being models. Reading replaces the list; false when it fails (the list is
// then empty). Version-0 rotations are converted to the current axes.
bool PlugDecalPlacements_Archive(CClassicArchive* archive, CFastBuffer<SPlugDecalPlacement>& placements,
                                 CMwNod* const* models, u32 count, u32 containerVersion);
