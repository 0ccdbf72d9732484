#pragma once
// CPlugSolid: one placeable object's geometry, the root of a scene tree of
// CPlugTree nodes, together with what its generation left behind. A solid
// owns its own tree or instances another solid (its model), whose tree it
// clones. It keeps the node identifiers of its tree unique.
//
// Loading refuses what would break ownership or never end: a tree node that
// already belongs somewhere (read twice, or part of another tree), a model
// chain that leads back to the solid, an unknown tree kind in the oldest form.

#include "FastBuffer.h"
#include "FastString.h"
#include "GmIso4.h"
#include "MwId.h"
#include "Plug.h"

class CPlugSolidGenInfo;
class CPlugTree;
class CSystemFid;

constexpr u32 PlugSolidFlag_UseModel = 1u << 0;

struct SPlugSolidIndexedLocation
{
    u32 Index;
    GmIso4 Location;
};
static_assert(sizeof(SPlugSolidIndexedLocation) == 52, "stored raw");

// The parametrization keys of solids, named while the identifier table lives
// (unassigned outside it): "PlugSolidPackBrotherShaders" asks that brother
// nodes of one shader be packed into one visual; the others are carried for
// the nods that read them.
extern CMwId PlugSolid_IdPackBrotherShaders;
extern CMwId PlugSolid_IdCtnTerrainModifier;
extern CMwId PlugSolid_IdHelperTree;
extern CMwId PlugSolid_IdHelperTreeConstruction;
extern CMwId PlugSolid_IdStars;
void PlugSolid_InstallIds();

class CPlugSolid : public CPlug
{
    MW_DECLARE_CLASS(CPlugSolid, CPlug)
public:
    CPlugSolid();
    ~CPlugSolid() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    // A unit white cube drawn with the engine's built-in shader; without
    // one, with a new apply shader that takes its colour from the vertices.
    void SetDefaultContent() override;
    // Records the packing and terrain keys; packs brother nodes when the set
    // in force asks for it (a solid with a model keeps the model's tree as it
    // is); a model loaded from a file is a dependency, and the keys its file
    // was loaded under are recorded.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;
    // The nod's own line, a "Tree" section and, with a model, a "Solid Model"
    // section holding the model's description.
    bool DescribeForDebug(CFastString& text) override;

    // The solid takes the tree (and deletes the one it had), generates it,
    // adopts its nodes and updates its box.
    void SetTree(CPlugTree* tree, bool updateBox);
    // With UseModel set, the tree becomes a clone of the model's. A model
    // whose chain leads back to this solid is refused (false, unchanged).
    bool SetModel(CPlugSolid* model);
    void SetUseModel(bool use);
    bool IsUsingModel() const { return Flags & PlugSolidFlag_UseModel; }

    // Marks the node's sub-tree as this solid's, then makes its ids unique.
    void RegisterTree(CPlugTree* node);
    static void UnregisterTree(CPlugTree* node);
    void MakeNodeIdsUnique();
    // The next numeric node id (30 bits), post-incremented.
    u32 NewNumberId();
    // The node's section, its children's as sub-sections. Pointers that are
    // not live nods are reported, never followed.
    static void DescribeTree(CFastString& out, const CPlugTree* node, u32 depth = 0);
    // Brother nodes drawn with one shader and materials of one merge key
    // become one visual, child by child in the whole tree; *mergeCount (when
    // given) grows by one per merge. A visual that other nodes draw too is
    // copied first; a merge past 65,536 vertices is skipped.
    static void MergeBrotherTrees(CPlugTree* tree, u32* mergeCount);
    // Each visual of the tree takes the vertex normals and colours its
    // shaders read, and bits 0-2 of packBits as its packing flags.
    void ApplyShaderNeedsToVisuals(const u32* packBits);
    // True when the solid is model or a model of model's chain.
    bool IsInModelChain(const CPlugSolid* model) const;
    // The surface becomes one compound of the tree's collision surfaces
    // (none when the tree is not collidable).
    void UpdateSurface();
    // The nod of the file loaded under the set in force's solid keys (the
    // projector keys left out with withoutProjectorKeys): the one already
    // loaded under a matching set, else a fresh load. Null for a null fid or
    // a failed load; no reference taken.
    static CMwNod* LoadModelFromFid(CSystemFid* fid, bool withoutProjectorKeys);

    // Fields, in order.
    u32 NextNumberId = 1;
    CPlugTree* Tree = nullptr;   // owned: one reference, let go when replaced
    CPlugSolid* Model = nullptr; // counted
    CFastBuffer<CMwNod*> NodsA;  // counted; kept for saving only
    CFastBuffer<CMwNod*> NodsB;  // counted; kept for saving only
    CFastBuffer<SPlugSolidIndexedLocation> IndexedLocationsA;
    CFastBuffer<SPlugSolidIndexedLocation> IndexedLocationsB;
    CFastBuffer<CMwId> Ids;
    CFastBuffer<GmIso4> Locations;
    CMwNod* Surface = nullptr; // counted
    u32 Flags = PlugSolidFlag_UseModel;
    CPlugSolidGenInfo* GenInfo = nullptr; // owned
    u64 GenStamp = 0;
    u32 StoredWord = 0;
    CFastString Name;
    u32 LastWord = 0x80000000u;
    CSystemFid* SourceFid = nullptr; // the file the solid was loaded from

private:
    void ArchiveModelOrTree(CClassicArchive* archive, bool withFileForm);
    void ArchiveGenInfo(CClassicArchive* archive);
    void ArchiveArrays(CClassicArchive* archive);
    void ReadOldestModelOrTree(CClassicArchive* archive);
    // Takes a tree node read from a file (its reference is the ownership);
    // false, with the reference let go, when it cannot be owned here.
    bool AdoptReadTree(CMwNod* nod);
    bool AdoptReadModel(CMwNod* nod);
    void ReplaceTree(CPlugTree* tree);
    void SetModelRef(CPlugSolid* model);
    // Sprite visuals take the atlas of the bitmap their shader draws.
    void TakeSpriteAtlases();

    bool RegisterPending = false; // a tree read, adopted once the load is done
};
