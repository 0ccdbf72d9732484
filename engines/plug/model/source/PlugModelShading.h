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
#include "FastStringView.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "PlugLibMaterial.h"

class CPlugMaterialUserInst;
class CPlugSolid2Model;
class CSystemFids;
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

// What ResolveParamMaterial takes, in one record (the model tools fill it).
struct SPlugParamMaterialRequest
{
    const SPlugLibMaterial* Group = nullptr;
    u32 GroupCount = 0;
    CSystemFid* const* DefaultImages = nullptr; // by texture layer; may be null
    const CPlugMaterialUserInst* Material = nullptr;
    CSystemFids* const* Roots = nullptr; // file-name roots of texture names
    u32 RootCount = 0;
    CSystemFids* BaseFolder = nullptr;   // the model's folder, or null
    CSystemFids* const* MaterialFolders = nullptr;
    u32 MaterialFolderCount = 0;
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
    // The same without the search for the name, for a caller that keeps the
    // names of its groups in a table of its own (a large library would make
    // the search quadratic).
    static SPlugLibMaterial* AppendLibMaterial(CPlugLibMaterialGroup& group, const CMwId& name);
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

    // Shading of solid models: materials for the slots of a model that arrives
    // with material names or mesh-parameter materials only, from the library
    // group of its kind, and engine lights for its light descriptions.
    //
    // Every material made here is a material of its own (read from its file
    // again), so that models and slots sharing a library material keep their own
    // textures. Names that become file names (texture names, material names and
    // folders) must stay inside the data folders: a name with a ".." part, a
    // drive or a leading backslash counts as missing.
    //
    // The folder defaults to the parent of the model's file; kinds 1 and 2 look
    // for textures in its "Texture" sub-folder. A model that has material
    // slots already is left as it is.
    static void ShadeModelTree(const CPlugModelShading* shading, CSystemFids* const* roots, u32 rootCount,
                               CSystemFids* folder, CPlugSolid2Model* model);
    // Lights, then materials; unresolved slots take the built-in resources'
    // default material, or stay null without built-in resources.
    static void ShadeSolid(const CPlugModelShading* shading, CSystemFids* const* extraFolders, u32 extraCount,
                           CSystemFids* const* roots, u32 rootCount, CSystemFids* folder, CPlugSolid2Model* model);
    // One material name; null when nothing resolves.
    static CMwNodRef ResolveMaterial(const SPlugLibMaterial* group, u32 count, CSystemFid* const* defaultImages,
                                     const CMwId* name, CSystemFids* const* extraFolders, u32 extraCount,
                                     CSystemFids* modelFolder, CSystemFids* const* materialFolders,
                                     u32 materialFolderCount);
    // One mesh-parameter material; null when nothing resolves.
    static CMwNodRef ResolveParamMaterial(const SPlugParamMaterialRequest& request);
    static CMwNodRef ResolveParamMaterialRec(const SPlugParamMaterialRequest* request)
    {
        return request ? ResolveParamMaterial(*request) : CMwNodRef();
    }
    // A new material read from materialFid whose custom material's bitmaps
    // that show old[k] (through GetBitmapImageFid) show newImages[k] instead (a
    // null new image keeps the default); the parameter material, when given,
    // sets its constants, UV animations and visible ids. Null when the file
    // does not give a material.
    static CMwNodRef InstantiateLibMaterial(CSystemFid* materialFid, CSystemFid* const* oldImages, u32 oldCount,
                                            CSystemFid* const* newImages, u32 newCount,
                                            const CPlugMaterialUserInst* parameters);
    // The parameter material's constants into the custom material's vector
    // parameters of the same names (the second list), in groups of four words;
    // words beyond the value buffer are zeros.
    static void SetCustomConstants(class CPlugMaterialCustom* custom, const CPlugMaterialUserInst* parameters);
    // The first folder, in order, holding an existing file base + suffix +
    // extension (suffix and extension may be null); null when none does or
    // the name is not safe.
    static CSystemFid* FindFileInFolders(CSystemFids* const* folders, u32 count, const CFastStringIntView& base,
                                         const char* suffix, const char* extension);
    // The vehicle teleport material as one more slot (once), drawn with a copy
    // of every shaded geometry.
    static void AddTeleportMaterial(const CPlugModelShading* shading, CPlugSolid2Model* model);
    // An image file's own fid, or the image fid of the bitmap file.
    static CSystemFid* GetBitmapImageFid(CSystemFid* fid);
    // A relative name that stays below the folder it is read in.
    static bool IsSafeFileName(const CFastStringIntView& name);

    // Fields after those of CMwNod.
    CSystemFid* Slots[PlugShadingSlot_Count] = {};
    CPlugLibMaterialGroup Groups[PlugLibGroup_Count];

private:
    void ArchiveSlots(CClassicArchive* archive, u32 firstSlot, const char* const* names, u32 count);
};

// The index of the first material named name in materials, or 0xFFFFFFFF.
u32 PlugLibMaterial_Find(const SPlugLibMaterial* materials, u32 count, const CMwId& name);
