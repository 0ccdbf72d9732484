#pragma once
// CPlugMaterialFxDynaBump: marks the trees of a material as dynamic bumps; its
// values are stored for the game.

#include "PlugMaterialFx.h"

class CPlugMaterialFxDynaBump : public CPlugMaterialFx
{
    MW_DECLARE_CLASS(CPlugMaterialFxDynaBump, CPlugMaterialFx)
public:
    CPlugMaterialFxDynaBump();
    ~CPlugMaterialFxDynaBump() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetFxKind() const override { return PlugFxKind_DynaFx; }
    CPlugMaterialFx* GetDynaFx() override { return this; }

    u32 IsCollidable = 0;
    f32 SpeedMaxIntens = 30.0f;
    f32 MaxIntens = 0.5f;
    f32 Inter1SizeX = 2.0f;
    f32 Inter1SizeZ = 5.0f;
};
