#pragma once
// CPlugModelShading: the material library as an engine object. It holds the
// files (not the loaded objects) of the library's default texture images, its
// library materials, some special materials and one light, and builds from
// them the five built-in groups of library materials (Dyna0, Static, Char,
// Vehicle, MenuBox3d).
//
// The same five groups are built without any object (every record then has no
// material file): the importer does so once per command and adds the groups of
// its library text. The static operations below are how groups are filled and
// how material names are resolved against them.
//
// The fid slots are plain pointers: the object counts no reference on them.

#include "FastString.h"
#include "MwNod.h"
#include "PlugLibMaterial.h"

class CPlugMaterialUserInst;
class IClassicLog;

constexpr u32 PlugClassId_ModelShading = 0x0900E000u;

// The slots of the object, in member order (member id = class id + slot).
constexpr u32 PlugShadingSlot_DefaultImages = 0;  // 10, by texture layer
constexpr u32 PlugShadingSlot_Dyna0 = 10;         // 7
constexpr u32 PlugShadingSlot_Static = 17;        // 7
constexpr u32 PlugShadingSlot_Char = 24;          // 5
constexpr u32 PlugShadingSlot_CharShield = 29;
constexpr u32 PlugShadingSlot_CharTeleport = 30;
constexpr u32 PlugShadingSlot_CharActionMakerOtherFrames = 31;
constexpr u32 PlugShadingSlot_CharShowEnergy = 32;
constexpr u32 PlugShadingSlot_CharFakeShadowProj = 33; // a light
constexpr u32 PlugShadingSlot_VehicleTeleport = 34;
constexpr u32 PlugShadingSlot_MaterialRemap = 35;
constexpr u32 PlugShadingSlot_Vehicle = 36;       // 3
constexpr u32 PlugShadingSlot_MenuBox3d = 39;     // 6
constexpr u32 PlugShadingSlot_Count = 45;

// A constant's value as the builders take it: a real for type Real, a word for
// Int and Bool.
union UPlugLibConstantValue
{
    double Real;
    u32 Word;
};

class CPlugModelShading : public CMwNod
{
    MW_DECLARE_CLASS(CPlugModelShading, CMwNod)
public:
    // Every slot null, the groups empty.
    CPlugModelShading();
    // Frees the groups.
    ~CPlugModelShading() override;

    // The slot members: a nod given at the end of the path stores its file.
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Builds the object's own groups from the loaded slots.
    void OnArchiveLoaded() override;

    // The fid in a slot (EPlugModelShadingSlot), or null.
    CSystemFid* GetSlot(u32 slot) const { return slot < PlugShadingSlot_Count ? Slots[slot] : nullptr; }
    void SetSlot(u32 slot, CSystemFid* fid);

    // Building groups. The add operations answer 1, or 0 (logged, nothing
    // changed) when the record's list is full.
    // A fresh record named name, appended; null when the group holds a
    // material of that name already (or no memory).
    static SPlugLibMaterial* AddLibMaterial(CPlugLibMaterialGroup& group, const char* name);
    static u32 AddUvLayer(SPlugLibMaterial* material, u32 kind, u8 uvIndex);
    static u32 AddCustomTexture(SPlugLibMaterial* material, u32 layer, u32 mandatory);
    static u32 AddTextureName(SPlugLibMaterial* material, const char* name);
    // 0 when the material has 8 constants, or when the values would pass 32
    // words. Reals are stored as 32-bit floats, Int and Bool as words; for any
    // other type the words are reserved and left as they were.
    static u32 AddConstant(SPlugLibMaterial* material, u8 nameIndex, u32 type, u32 count,
                           const UPlugLibConstantValue* values);
    static u32 AddUvAnimLayer(SPlugLibMaterial* material, u32 layer);
    // Sets bit (n mod 32) of the visible-id mask.
    static u32 AddVisibleId(SPlugLibMaterial* material, u32 n);
    // Appends copies of count records; false when there is no memory.
    static bool AppendLibMaterials(CPlugLibMaterialGroup& group, const SPlugLibMaterial* records, u32 count);

    // The five built-in groups, appended to groups (by EPlugLibGroup); each
    // record's Material is the matching slot of shading (null without one).
    // 0 at the first step that fails (what was added stays), 1 otherwise.
    static u32 BuildLibMaterials(const CPlugModelShading* shading, CPlugLibMaterialGroup* groups);

    // Lookups. Every out pointer and the log may be null; a failed lookup
    // writes no out value.
    // name: a library material's name, or "_Material_TextureBase_Surface"
    // (tokens split at runs of "_"; the texture base and the surface are
    // optional). 1 when found.
    static u32 FindMaterialInLibrary(const CMwId* name, const SPlugLibMaterial* materials, u32 count,
                                     u32* outIndex, CFastString* outTextureName, u32* outSurfaceId,
                                     IClassicLog* log);
    // The library material of a mesh parameter material (its Link when
    // assigned, else its Model). 1 when found.
    static u32 GetLibraryEntryIndex(const CPlugMaterialUserInst* material, const SPlugLibMaterial* materials,
                                    u32 count, u32* outIndex, IClassicLog* log);

    // Fields after those of CMwNod.
    CSystemFid* Slots[PlugShadingSlot_Count] = {};
    CPlugLibMaterialGroup Groups[PlugLibGroup_Count];

private:
    void ArchiveSlots(CClassicArchive* archive, u32 firstSlot, const char* const* names, u32 count);
};

// The index of the first material named name in materials, or 0xFFFFFFFF.
u32 PlugLibMaterial_Find(const SPlugLibMaterial* materials, u32 count, const CMwId& name);
