#pragma once
// CPlugLightUserModel: a light as the importer reads it from a mesh parameter
// file. The model conversion turns each one placed on a model into a skeleton
// socket that the solid model lights, and the material library makes the
// engine light from it.

#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_LightUserModel = 0x090F9000u;
// The highest chunk version read, and the one written.
constexpr u32 PlugLightUserModel_ChunkVersion = 1;

enum EPlugLightUserModelType : u32
{
    EPlugLightUserModelType_Point = 0,
    EPlugLightUserModelType_Spot = 1,
};

class CPlugLightUserModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugLightUserModel, CMwNod)

public:
    CPlugLightUserModel();
    ~CPlugLightUserModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields, in order.
    CMwId Name; // not saved: the socket takes the name the model gives it
    u32 Type = EPlugLightUserModelType_Point;
    GmVec3 Color = {1.f, 1.f, 1.f};
    f32 Intensity = 1.f;
    f32 Distance = 20.f;
    f32 PointEmissionRadius = 0.f;
    f32 PointEmissionLength = 0.f;
    f32 SpotInnerAngle = 40.f;
    f32 SpotOuterAngle = 60.f;
    f32 SpotEmissionSizeX = 0.f;
    f32 SpotEmissionSizeY = 0.f;
    u32 NightOnly = 0;
};
