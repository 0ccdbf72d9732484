#pragma once
// SPlugLibMaterial: one material of the material library, and the library's
// vocabularies. A library material says which UV layers a mesh that uses it
// must carry, which texture layers it takes (and which of them need a texture
// file), which constants, UV animations and visible ids it accepts, the surface
// id its meshes get, a per-vertex influence count, and which material file it
// instantiates.
//
// Groups of library materials are CFastBuffer<SPlugLibMaterial>. A record is
// plain data of fixed size: it owns no memory (its texture names belong to
// whoever built the group) and is copied whole.
//
// Every fixed list refuses an item beyond its room with a logged message: a
// library text that names more than a list holds never writes past it.

#include "FastBuffer.h"
#include "MwId.h"

class CSystemFid;

constexpr u32 PlugLibMaterial_MaxUvLayers = 4;
constexpr u32 PlugLibMaterial_MaxTextureLayers = 8;
constexpr u32 PlugLibMaterial_MaxTextureNames = 12;
constexpr u32 PlugLibMaterial_MaxConstants = 8;
constexpr u32 PlugLibMaterial_MaxValues = 32;
constexpr u32 PlugLibMaterial_MaxUvAnimLayers = 4;

struct SPlugLibUvLayer
{
    u32 Kind = 0;   // EPlugUvLayerKind
    u8 UvIndex = 0; // the mesh's UV channel
};

struct SPlugLibMaterial
{
    CMwId Name; // unassigned until named
    SPlugLibUvLayer UvLayers[PlugLibMaterial_MaxUvLayers];
    u32 UvLayerCount = 0;
    u32 TextureLayers[PlugLibMaterial_MaxTextureLayers] = {}; // EPlugTextureLayer, in order
    u32 TextureLayerCount = 0;
    u32 Mandatory[PlugLibMaterial_MaxTextureLayers] = {}; // non-zero: the layer's file must exist
    u32 MandatoryCount = 0;                               // kept equal to TextureLayerCount
    const char* TextureNames[PlugLibMaterial_MaxTextureNames] = {}; // not owned
    u32 TextureNameCount = 0;
    // Bits 0-7 value words, 8-15 first value word, 16-23 constant name, 24-27
    // type (EPlugLibConstantType).
    u32 Constants[PlugLibMaterial_MaxConstants] = {};
    u32 ConstantCount = 0;
    u32 Values[PlugLibMaterial_MaxValues] = {}; // reals as 32-bit floats
    u32 ValueCount = 0;
    u32 UvAnimLayers[PlugLibMaterial_MaxUvAnimLayers] = {};
    u32 UvAnimLayerCount = 0;
    u32 VisibleIdMask = 0; // bit n: visible id n accepted
    u32 SurfaceId = 0;     // ESurfaceId
    u32 PerVertexInfluenceCount = 0;
    CSystemFid* Material = nullptr; // not counted; null: none
};

using CPlugLibMaterialGroup = CFastBuffer<SPlugLibMaterial>;

// The built-in groups, by index.
enum EPlugLibGroup : u32
{
    PlugLibGroup_Dyna0 = 0,
    PlugLibGroup_Static = 1,
    PlugLibGroup_Char = 2,
    PlugLibGroup_Vehicle = 3,
    PlugLibGroup_MenuBox3d = 4,
    PlugLibGroup_Count = 5,
};

// Texture layers, with the suffix their texture files take.
enum EPlugTextureLayer : u32
{
    PlugTextureLayer_Diffuse = 0,
    PlugTextureLayer_DiffuseOpacity,
    PlugTextureLayer_Specular,
    PlugTextureLayer_Normal,
    PlugTextureLayer_Energy,
    PlugTextureLayer_TeamMask,
    PlugTextureLayer_SelfIllum,
    PlugTextureLayer_Damage,
    PlugTextureLayer_Dirt,
    PlugTextureLayer_Shield,
    PlugTextureLayer_Count,
};
extern const char* const PlugTextureLayer_Names[PlugTextureLayer_Count];
extern const char* const PlugTextureLayer_Suffixes[PlugTextureLayer_Count];

enum EPlugUvLayerKind : u32
{
    PlugUvLayer_BaseMaterial = 0,
    PlugUvLayer_Lightmap,
    PlugUvLayer_NormalSpec,
    PlugUvLayer_Diffuse1,
    PlugUvLayer_Diffuse2,
    PlugUvLayer_Diffuse3,
    PlugUvLayer_Decal,
    PlugUvLayer_Count,
};
extern const char* const PlugUvLayer_Names[PlugUvLayer_Count];

enum EPlugLibConstantName : u32
{
    PlugLibConstant_SelfIllumScale = 0,
    PlugLibConstant_NameCount,
};
extern const char* const PlugLibConstant_Names[PlugLibConstant_NameCount];

enum EPlugLibConstantType : u32
{
    PlugLibConstantType_Real = 0,
    PlugLibConstantType_Int = 1,
    PlugLibConstantType_Bool = 2,
    PlugLibConstantType_Count,
};
extern const char* const PlugLibConstantType_Names[PlugLibConstantType_Count];

enum EPlugLibVisibleId : u32
{
    PlugLibVisibleId_Background = 0,
    PlugLibVisibleId_Count,
};
extern const char* const PlugLibVisibleId_Names[PlugLibVisibleId_Count];

enum EPlugUvAnimType : u32
{
    PlugUvAnim_TransLinear = 0,
    PlugUvAnim_TransSubTexture = 1,
    PlugUvAnim_Count,
};
extern const char* const PlugUvAnim_Names[PlugUvAnim_Count];

// The library's names as identifiers: named at the identifier table's start,
// unassigned again at its shut-down (PlugLibMaterial_InstallIds).
struct SPlugLibIds
{
    CMwId TextureLayers[PlugTextureLayer_Count];
    CMwId UvLayers[PlugUvLayer_Count];
    CMwId ConstantNames[PlugLibConstant_NameCount];
    CMwId ConstantTypes[PlugLibConstantType_Count];
    CMwId VisibleIds[PlugLibVisibleId_Count];
    CMwId UvAnims[PlugUvAnim_Count];
    CMwId DiffEnergy;  // "Diff_Energy"
    CMwId TDSNEM;      // "TDSNEM"
    CMwId Teleport;    // "Teleport"
};
extern SPlugLibIds PlugLibIds;

// Registers the identifier hook once and names the identifiers now (the
// identifier table must stand: called from the engine's registration list,
// which runs after CMwId::StaticInit).
void PlugLibMaterial_InstallIds();

// The surface ids (ESurfaceId): 69 surfaces, 0 to 68; 69 is no surface.
constexpr u32 PlugSurfaceId_Count = 69;
constexpr u32 PlugSurfaceId_Null = 69;
constexpr u32 PlugSurfaceId_Concrete = 0;
constexpr u32 PlugSurfaceId_NotCollidable = 28;
// The name of a surface id (0 to 69), or null beyond.
const char* PlugSurfaceId_GetName(u32 surfaceId);
// The first surface id (0 to 68) whose name equals text without regard to
// ASCII case; PlugSurfaceId_Null when none.
u32 PlugSurfaceId_FromName(const char* text, u32 length);
