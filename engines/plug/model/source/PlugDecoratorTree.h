#pragma once
// CPlugDecoratorTree: a record of how one tree of a solid is decorated: its
// material, its light, and by quality level whether it exists, is visible,
// casts shadows and collides. Loaded, saved and edited; nothing here applies
// it. Every older chunk is still read into the current fields.

#include "MwId.h"
#include "MwNod.h"
#include "MwNodFidRef.h"

constexpr u32 PlugClassId_DecoratorTree = 0x090A2000u;

// Quality levels a condition holds at.
enum EBoolCond : u32
{
    BoolCond_Never = 0,
    BoolCond_LowOnly = 1,
    BoolCond_LowAndMedium = 2,
    BoolCond_MediumOnly = 3,
    BoolCond_MediumAndHigh = 4,
    BoolCond_HighOnly = 5,
    BoolCond_Always = 6,
};

class CPlugDecoratorTree : public CMwNod
{
    MW_DECLARE_CLASS(CPlugDecoratorTree, CMwNod)
public:
    CPlugDecoratorTree();
    ~CPlugDecoratorTree() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Fields, in order.
    CMwId TreeId;
    CMwNodFidRef Material;  // CPlugMaterial
    CMwNodFidRef TreeLight; // CPlugTreeLight
    u32 ExistCond = BoolCond_Always;
    u32 VisibleCond = BoolCond_Always;
    u32 VisibleApplyOnChilds = 0;
    u32 ShadowCasterCond = BoolCond_Always;
    u32 ShadowCasterApplyOnChilds = 0;
    u32 TransformVisualToSurface = 0;
    u32 CollidableCond = BoolCond_Never;
    u32 NoLocation = 0;

private:
    void ArchiveConditions(CClassicArchive* archive, u32 chunkId);
};
