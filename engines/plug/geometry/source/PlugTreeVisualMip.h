#pragma once
// CPlugTreeVisualMip: the level-of-detail node. Beside its ordinary children
// it holds one level node per distance band, finest first, and selects the
// level for a viewing distance through a small quantised lookup. Levels are
// owned like children and reached through the child operations with a
// non-zero "which" (1 the finest level, other values the coarsest).

#include "PlugTree.h"

constexpr u32 PlugClassId_TreeVisualMip = 0x09015000u;

class CPlugTreeVisualMip : public CPlugTree
{
    MW_DECLARE_CLASS(CPlugTreeVisualMip, CPlugTree)
public:
    CPlugTreeVisualMip();
    ~CPlugTreeVisualMip() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 GetChildCount(u32 which) const override;
    CPlugTree* GetChild(u32 index, u32 which) const override;
    s32 GetChildIndex(const CPlugTree* child) const override;
    CPlugTree* RemoveChildAt(u32 index) override;
    bool ReplaceChild(CPlugTree* child, u32 index) override;
    void DeleteAllChilds() override;
    void CopyFrom(const CPlugTree* source, bool withLocation) override;
    CPlugTree* CloneTree(CPlugTree* (*clone)(const CPlugTree*), bool rootsOnly, CPlugTree* destination) override;
    CPlugTree* GetActiveChild() override;

    void AddLevel(CPlugTree* level, f32 farZ);
    void SetLevelFarZ(u32 index, f32 distance);
    void RebuildLookup();
    // The level for a viewing distance; without levels CurrentLevel stays -1.
    void SelectLevel(f32 distance);
    // View flags 0x80 select the coarsest level, 0x4 and 0x100 the finest;
    // otherwise the distance comes from the view records.
    void UpdateForView(const f32* viewRecord, const f32* secondRecord, u32 viewFlags);

    CFastBuffer<CPlugTree*> LevelsTree; // owned
    CFastBuffer<f32> LevelsFarZ;
    s32 CurrentLevel = -1;
    f32 LastDistance = 0.f;
    CFastBuffer<u32> LevelLookup;
    f32 LookupStart = 0.f;
    f32 LookupInvRange = 0.1f;

private:
    void ArchiveLevels(CClassicArchive* archive);
};
