#pragma once
// CPlugTreeGenSolid: the tree generator that places a ready-made solid in a
// scene tree. Generating a tree that holds it adds a copy of the solid's tree
// as generated (non-root) content; optionally every tree of the scene that
// uses the same generator is served by one merged copy (the instances baked
// into one geometry), the copy's materials are replaced and its animation
// functions re-timed.
//
// Files saved while generated content was shown may hold that content again
// as root children named after the solid's tree: Generate removes them, or
// adopts one as the generated child (logged as a data correction); a tree
// that keeps a generated copy gets no second one.
//
// A solid whose tree holds, at any depth, a generator of the same solid would
// generate itself without end: the inner repeat is skipped with a log line.
// A merge whose visual would need more than 16-bit indices reach is given up,
// and every tree then gets its own copy as without MergeInstances.
//
// Copies are made for instancing (CPlugTree::CloneForInstance): a node that
// stands for a node of a model solid shows that node's content, in its own
// place, and a merge repeats that content. A merged visual keeps the usages
// its node's shader reads; the copy's functions are re-timed through their
// own phase and period.

#include "PlugTreeGenerator.h"

class CMwId;
class CPlugMaterial;
class CPlugSolid;

constexpr u32 PlugClassId_TreeGenSolid = 0x0909A000u;

enum : u32
{
    PlugTreeGenSolid_MergeInstances = 1u << 0,
    PlugTreeGenSolid_UseCustomFuncTree = 1u << 1,
};

class CPlugTreeGenSolid : public CPlugTreeGenerator
{
    MW_DECLARE_CLASS(CPlugTreeGenSolid, CPlugTreeGenerator)
public:
    CPlugTreeGenSolid();
    ~CPlugTreeGenSolid() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    void Generate(CPlugTree* tree) override;
    void Ungenerate(CPlugTree* tree) override;

    // One copy of the solid's tree covering every tree of the list (in scene
    // walk order), placed relative to the first; the others get copies of the
    // light nodes. Null when there is no solid or the geometry cannot be merged.
    CPlugTree* MergeInstances(CPlugTree* const* trees, u32 count);

    void SetSolid(CPlugSolid* solid);
    void SetReplaceMaterial(CPlugMaterial* material);
    bool IsMergeInstances() const { return Flags & PlugTreeGenSolid_MergeInstances; }
    bool IsUseCustomFuncTree() const { return Flags & PlugTreeGenSolid_UseCustomFuncTree; }

    // Fields after those of the generator, in order.
    CPlugSolid* Solid = nullptr;                  // counted
    CPlugMaterial* SolidReplaceMaterial = nullptr; // counted
    f32 CustomFuncTreePhase = 0.f;
    f32 CustomFuncTreePeriodScale = 1.f;
    u32 Flags = 0;
    // A merge of this generator's trees was given up: each tree gets its own
    // copy from then on. Not saved.
    bool MergeRefused = false;

private:
    bool CorrectData(CPlugTree* tree, CPlugTree* solidTree);
    CPlugTree* MakeContent(CPlugTree* tree, CPlugTree* solidTree, bool* done);
    void ReplaceMaterials(CPlugTree* tree);
};

// The tree's identifier is name, or both are names and the tree's is name
// followed by "_" and anything.
bool TreeGenSolid_IsGeneratedName(const CPlugTree* tree, const CMwId& name);
// A copy of the part of the tree that leads to light nodes, or null.
CPlugTree* TreeGenSolid_ExtractLights(const CPlugTree* tree);
void TreeGenSolid_ClearRooted(CPlugTree* tree);
