#pragma once
// CPlugModelFur: the parameters of fur grown on a surface. Nothing here grows
// it: files holding one load, save and expose their members.

#include "FastString.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ModelFur = 0x0909D000u;

class CPlugModelFur : public CMwNod
{
    MW_DECLARE_CLASS(CPlugModelFur, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugModelFur);
public:
    CPlugModelFur();
    ~CPlugModelFur() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The eight map members take bitmaps only: an image file is wrapped in a
    // new bitmap, any other nod becomes null.
    u32 SetParam(CMwParamPath* path, const void* value) override;

    u32 RandSeed = 0;
    u32 Enabled = 1;
    CFastString MaterialName;
    CMwNod* Material = nullptr; // counted CPlugMaterial
    // Counted CPlugBitmap references, in member order: Diffuse, Specular,
    // Density, DirAlpha, DirBeta, Width, Length, Curvature.
    CMwNod* Maps[8] = {};
    u32 MapAtlasX = 1;
    u32 MapAtlasY = 1;
    u32 RandomUDir = 1;
    f32 DirAlphaDeg = 0.f;
    f32 DirAlphaVarDeg = 0.f;
    f32 DirBetaDeg = 0.f;
    f32 DirBetaVarDeg = 0.f;
    f32 CurvatureDeg = 0.f;
    f32 CurvatureVarDeg = 0.f;
    f32 HelixDeg = 0.f;
    f32 HelixVarDeg = 0.f;
    f32 Width = 0.1f;
    f32 WidthVar = 0.f;
    f32 Length = 0.2f;
    f32 LengthVar = 0.f;
    f32 NormalBendAngleX = 0.f;
    f32 NormalBendAngleY = 0.f;
    u32 Debug = 0;
    u32 DoubleLayer = 1;
    u32 ModulateWidthByTriSurf = 0;
    u32 DensityMax = 100;
    u32 DensityInAtlasY = 1;
    f32 DensityRandom = 0.f;
    u32 DensitySampling = 0xFFFFFFFFu;
    f32 FluffPosRandom = 0.f;
    u32 DynaEnabled = 0;
    f32 DynaK1 = 0.5f;
    f32 DynaK1Var = 0.f;
    f32 DynaK2 = 0.5f;
    f32 DynaK2Var = 0.f;
    f32 DynaAccel = 0.5f;
    f32 DynaAccelVar = 0.f;
    u32 DynaZeroBeta = 1;
    f32 DynaAlphaMin = -90.f;
    f32 DynaAlphaMax = 90.f;
    f32 DynaBetaMin = -90.f;
    f32 DynaBetaMax = 90.f;
    u32 FluffChunkCount = 1;
    u32 ChunkVertCount = 2;
    u32 FluffShapeCircular = 0;
    f32 FluffShapeEndWidthCoef = 1.f;
    u32 HairMaxCount = 0;
};

enum : u32
{
    PlugFurMap_Diffuse = 0,
    PlugFurMap_Specular,
    PlugFurMap_Density,
    PlugFurMap_DirAlpha,
    PlugFurMap_DirBeta,
    PlugFurMap_Width,
    PlugFurMap_Length,
    PlugFurMap_Curvature,
};
