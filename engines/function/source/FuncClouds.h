#pragma once
// CFuncClouds: the cloud set-up of a weather: the cloud solids, the cloud
// parameters, two colour images and a material forced on the cloud models.
//
// Chunks: 0x0503A007 is written; 0x0503A000 to 0x0503A006 are layouts of
// older files, several of which fill the solids and parameters directly.

#include "Func.h"
#include "MwNodFidRef.h"

class CFuncCloudsParam;
class CFuncCloudsSolids;

class CFuncClouds : public CFunc
{
    MW_DECLARE_CLASS(CFuncClouds, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncClouds);
public:
    CFuncClouds();
    ~CFuncClouds() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // New solids and parameters, replacing (and releasing) the held ones.
    void SetDefaultContent() override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    CFuncCloudsParam* GetParams() const;
    CFuncCloudsSolids* GetSolids() const;
    // The held ones, made (without default content) when missing.
    CFuncCloudsParam* GetOrCreateParams();
    CFuncCloudsSolids* GetOrCreateSolids();

    CMwNodFidRef ImageColorMin;
    CMwNodFidRef ImageColorMax;
    CMwNodFidRef MaterialModelToForce;
    CMwNod* Solids = nullptr;      // CFuncCloudsSolids, counted
    CMwNod* CloudsParam = nullptr; // CFuncCloudsParam, counted

private:
    // The payload shared by 0x0503A000, 0x0503A001 and 0x0503A004.
    void ArchiveOldLayout(CClassicArchive* archive);
};
