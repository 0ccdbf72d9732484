#pragma once
// CPlugMaterialUserInst: how one material of a mesh uses the material library:
// the library material it links to, its base texture name or its texture per
// layer, its surface id, constant values, UV animations and visible ids. The
// mesh parameter reader makes one per material it reads; the model tools
// compare them (IsSameAs) to merge equal materials.
//
// The lists are fixed: a file that names more items than a list holds is
// refused (logged, the read fails) rather than written past the list.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_MaterialUserInst = 0x090FD000u;

constexpr u32 PlugMaterialUserInst_MaxTextures = 6;
constexpr u32 PlugMaterialUserInst_MaxConstants = 8;
constexpr u32 PlugMaterialUserInst_MaxUvAnims = 2;
constexpr u32 PlugMaterialUserInst_MaxVisibleIds = 2;

// A UV animation (the same 24-byte layout as a custom material's). The
// parameters depend on the type: "TransLinear" two scales, "TransSubTexture" a
// frame count and the frames across and down.
struct SPlugUvAnim
{
    CMwId Layer;    // a texture layer name
    CMwId Type;     // "TransLinear" or "TransSubTexture"
    CMwId InputVal;
    f32 Period = 0;
    union
    {
        struct
        {
            f32 ScaleU;
            f32 ScaleV;
        } Linear;
        struct
        {
            u32 Count;
            u16 CountX;
            u16 CountY;
        } SubTexture;
        u8 Bytes[8];
    } Params = {};
};
static_assert(sizeof(SPlugUvAnim) == 24);

// Layer, Type and InputVal unassigned, the rest 0 (before a record is read).
void PlugUvAnim_Clear(SPlugUvAnim& anim);

struct SPlugUserInstTexture
{
    u32 Layer = 0; // EPlugTextureLayer
    CFastStringInt Name;
};

struct SPlugUserInstConstant
{
    CMwId Name;
    CMwId Type; // "Real", "Int" or "Bool"
    u32 ValueCount = 0;
    u32 FirstValue = 0; // index in Values
};

class CPlugMaterialUserInst : public CMwNod
{
    MW_DECLARE_CLASS(CPlugMaterialUserInst, CMwNod)
public:
    CPlugMaterialUserInst();
    ~CPlugMaterialUserInst() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Name, Model and Link, BaseTexture (case counted), the constants and their
    // values, the textures (names without case) and, unless ignorePhysicsId,
    // PhysicsId are equal. UV animations and visible ids are not compared.
    static bool IsSameAs(const CPlugMaterialUserInst* a, const CPlugMaterialUserInst* b, bool ignorePhysicsId);

    // Fields after those of CMwNod, in order.
    CMwId Name;          // the material's name in the source mesh
    CFastString NameText; // a material file to fall back on; neither saved nor a member
    CMwId Link;          // the library material; wins over Model
    CMwId Model;         // the library material when Link is unassigned
    CFastStringInt BaseTexture;
    SPlugUserInstTexture Textures[PlugMaterialUserInst_MaxTextures];
    u32 TextureCount = 0;
    u8 PhysicsId = 0; // ESurfaceId
    SPlugUserInstConstant Constants[PlugMaterialUserInst_MaxConstants];
    u32 ConstantCount = 0;
    CFastBuffer<u32> Values; // the constants' value words, in constant order
    SPlugUvAnim UvAnims[PlugMaterialUserInst_MaxUvAnims];
    u32 UvAnimCount = 0;
    CMwId VisibleIds[PlugMaterialUserInst_MaxVisibleIds];
    u32 VisibleIdCount = 0;

private:
    bool ArchiveConstants(CClassicArchive* archive);
    bool ArchiveUvAnims(CClassicArchive* archive, u32 version);
    bool ArchiveVisibleIds(CClassicArchive* archive);
    bool ArchiveTextures(CClassicArchive* archive);
};
