/*
 * Keeps a table of file slots (default images, library materials, a few extra files), reads and
 * writes it in six chunks, and uses it to give solid models their lights and materials. After
 * loading, a fixed table of built-in descriptions is combined with the slots into one material
 * group per kind of model. ShadeModelTree picks a texture folder and hands over to ShadeSolid,
 * which makes the lights, chooses the group by model kind and resolves each material slot.
 * Resolving finds the library record, looks up one image file per texture layer and has
 * InstantiateLibMaterial load a private copy with the default images swapped. Slots must be filled
 * before the groups are built, because the records keep the file each slot held at that moment.
 */
#include "PlugModelShading.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringTokenizer.h"
#include "IClassicLog.h"
#include "MwMemberTable.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugFileImg.h"
#include "PlugMaterial.h"
#include "Plug.h"
#include "PlugMaterialUserInst.h"
#include "PlugShared.h"
#include "GxLightBall.h"
#include "GxLightSpot.h"
#include "PlugBitmap.h"
#include "PlugFileGPU.h"
#include "PlugLight.h"
#include "PlugLightUserModel.h"
#include "PlugMaterialCustom.h"
#include "PlugEngine.h"
#include "PlugResource.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "RelFileName.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"

#include <cstring>
#include <vector>

namespace
{

// Result of PlugLibMaterial_Find when no record has the name, so it can never be used as an index.
constexpr u32 None = 0xFFFFFFFFu;

// Names of the slots inside the chunks' fid lists.
const char* const DefaultImageNames[] = {"Diffuse", "DiffuseOpacity", "Specular", "Normal", "Energy",
                                         "TeamMask", "SelfIllum", "Damage", "Dirt", "Shield"};
// Position in each of these name lists is the offset from the list's first slot, and the BuiltIns
// rows use the same offsets: "TI_AddModCV" is entry 2 here and PlugShadingSlot_Dyna0 + 2 there.
// Files store the names, so renaming an entry makes older files lose that slot on reading.
const char* const Dyna0Names[] = {"TDSNI", "TI", "TI_AddModCV", "TDSNE", "TE", "TIce", "TShield"};
const char* const StaticNames[] = {"TDSN", "TDOSN", "TDOBSN", "TDSNE", "TDSNI", "TDSNI_Night", "TIAdd"};
const char* const CharNames[] = {"TDSNEM", "TE", "TDOSNEM", "TDOSN", "TDOS"};
const char* const VehicleNames[] = {"Skin", "Details", "Glass"};
const char* const MenuBox3dNames[] = {"MenuBox3dStation", "MenuBox3dBoxCase", "MenuBox3dMetal",
                                      "MenuBox3dGlass", "MenuBox3dLight", "MenuBox3dTransp"};

// Taking the array by reference keeps its length in the type; a plain pointer does not compile, so
// a wrong count cannot slip into ArchiveSlots.
template <class T, u32 N>
constexpr u32 CountOf(const T (&)[N])
{
    return N;
}

// One built-in library material.
struct SBuiltIn
{
    // Index into the group array that BuildLibMaterials receives.
    u32 Group;
    const char* Name;
    u32 Slot;
    u8 UvIndex[3];        // the mesh's UV channel of each of the UvCount kinds
    // Runs side by side with UvIndex: entry i of both goes into one AddUvLayer call, and entries
    // from UvCount on are ignored.
    u32 UvKinds[3];
    u32 UvCount;
    u32 Layers[5];        // texture layers in order
    // For example 0x7 with {DO, S, N} makes all three layers mandatory, while 0x1 with {D, S, N,
    // I} makes only the diffuse layer so.
    u32 MandatoryMask;    // bit i: Layers[i] is mandatory
    u32 LayerCount;
    // Since 0 means no constant, a row cannot ask for a scale of exactly 0.
    float SelfIllumScale; // 0: no constant
    bool SelfIllumUvAnim;
    bool Background;      // visible id Background
};

constexpr u32 D = PlugTextureLayer_Diffuse, DO = PlugTextureLayer_DiffuseOpacity, S = PlugTextureLayer_Specular,
              N = PlugTextureLayer_Normal, E = PlugTextureLayer_Energy, M = PlugTextureLayer_TeamMask,
              I = PlugTextureLayer_SelfIllum, Dmg = PlugTextureLayer_Damage, Dirt = PlugTextureLayer_Dirt,
              H = PlugTextureLayer_Shield;
constexpr u32 Base = PlugUvLayer_BaseMaterial, Lm = PlugUvLayer_Lightmap;

// Each macro fills three fields of a row in order: UvIndex, UvKinds and UvCount. UV_BASE_LM gives
// {0, 1, 0}, {Base, Lm, 0}, 2, so the base texture reads the mesh's UV channel 0 and the lightmap
// channel 1; the third entries are padding.
#define UV_BASE {0, 0, 0}, {Base, 0, 0}, 1
#define UV_BASE_LM {0, 1, 0}, {Base, Lm, 0}, 2
#define UV_DIFFUSE3 {0, 1, 2}, {PlugUvLayer_Diffuse1, PlugUvLayer_Diffuse2, PlugUvLayer_Diffuse3}, 3

// Rows are added in this order, so it is also the order of the records inside each group. A name
// may occur in two groups, as "TDSNI" does, but not twice in one: AddLibMaterial refuses the
// second and the whole build stops there. The static "TDSNI" row, for instance, yields two UV
// layers, four mandatory textures and a self-illumination scale of 3.
const SBuiltIn BuiltIns[] = {
    {PlugLibGroup_Dyna0, "TDSNI", PlugShadingSlot_Dyna0 + 0, UV_BASE, {D, S, N, I}, 0x1, 4, 0, false, false},
    {PlugLibGroup_Dyna0, "TI", PlugShadingSlot_Dyna0 + 1, UV_BASE, {I}, 0x1, 1, 0, false, false},
    {PlugLibGroup_Dyna0, "TI_AddModCV", PlugShadingSlot_Dyna0 + 2, UV_BASE, {I}, 0x1, 1, 1.0f, true, true},
    {PlugLibGroup_Dyna0, "TDSNE", PlugShadingSlot_Dyna0 + 3, UV_BASE, {D, S, N, E}, 0xF, 4, 0, false, false},
    {PlugLibGroup_Dyna0, "TE", PlugShadingSlot_Dyna0 + 4, UV_BASE, {E}, 0x1, 1, 0, false, false},
    {PlugLibGroup_Dyna0, "TIce", PlugShadingSlot_Dyna0 + 5, UV_BASE, {N}, 0x1, 1, 0, false, false},
    {PlugLibGroup_Dyna0, "TShield", PlugShadingSlot_Dyna0 + 6, UV_BASE, {H}, 0x1, 1, 0, false, false},
    {PlugLibGroup_Static, "TDSN", PlugShadingSlot_Static + 0, UV_BASE_LM, {D, S, N}, 0x1, 3, 0, false, false},
    {PlugLibGroup_Static, "TDOSN", PlugShadingSlot_Static + 1, UV_BASE_LM, {DO, S, N}, 0x7, 3, 0, false, false},
    {PlugLibGroup_Static, "TDOBSN", PlugShadingSlot_Static + 2, UV_BASE_LM, {DO, S, N}, 0x7, 3, 0, false, false},
    {PlugLibGroup_Static, "TDSNE", PlugShadingSlot_Static + 3, UV_BASE_LM, {D, S, N, E}, 0xF, 4, 0, false, false},
    {PlugLibGroup_Static, "TDSNI", PlugShadingSlot_Static + 4, UV_BASE_LM, {D, S, N, I}, 0xF, 4, 3.0f, false, false},
    {PlugLibGroup_Static, "TDSNI_Night", PlugShadingSlot_Static + 5, UV_BASE_LM, {D, S, N, I}, 0xF, 4, 3.0f, false,
     false},
    {PlugLibGroup_Static, "TIAdd", PlugShadingSlot_Static + 6, UV_BASE, {I}, 0x1, 1, 1.0f, true, false},
    {PlugLibGroup_Char, "TDSNEM", PlugShadingSlot_Char + 0, UV_BASE, {D, S, N, E, M}, 0x1, 5, 0, false, false},
    {PlugLibGroup_Char, "TE", PlugShadingSlot_Char + 1, UV_BASE, {E}, 0x1, 1, 0, false, false},
    {PlugLibGroup_Char, "TDOSNEM", PlugShadingSlot_Char + 2, UV_BASE, {DO, S, N, E, M}, 0x1, 5, 0, false, false},
    {PlugLibGroup_Char, "TDOSN", PlugShadingSlot_Char + 3, UV_BASE, {DO, S, N}, 0x1, 3, 0, false, false},
    {PlugLibGroup_Char, "TDOS", PlugShadingSlot_Char + 4, UV_BASE, {DO, S}, 0x1, 2, 0, false, false},
    {PlugLibGroup_Vehicle, "Skin", PlugShadingSlot_Vehicle + 0, UV_BASE, {DO, Dmg, Dirt}, 0x7, 3, 0, false, false},
    {PlugLibGroup_Vehicle, "Details", PlugShadingSlot_Vehicle + 1, UV_BASE, {DO, I, Dmg, Dirt}, 0xF, 4, 0, false,
     false},
    {PlugLibGroup_Vehicle, "Glass", PlugShadingSlot_Vehicle + 2, UV_BASE, {DO}, 0x1, 1, 0, false, false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dStation", PlugShadingSlot_MenuBox3d + 0, UV_DIFFUSE3, {}, 0, 0, 0, false,
     false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dBoxCase", PlugShadingSlot_MenuBox3d + 1, UV_DIFFUSE3, {}, 0, 0, 0, false,
     false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dMetal", PlugShadingSlot_MenuBox3d + 2, UV_BASE, {}, 0, 0, 0, false, false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dGlass", PlugShadingSlot_MenuBox3d + 3, UV_BASE, {}, 0, 0, 0, false, false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dLight", PlugShadingSlot_MenuBox3d + 4, UV_BASE, {}, 0, 0, 0, false, false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dTransp", PlugShadingSlot_MenuBox3d + 5, UV_BASE, {}, 0, 0, 0, false, false},
};

#undef UV_BASE
#undef UV_BASE_LM
#undef UV_DIFFUSE3

// Adds the record first and then fills it through the Add functions. The first refusal ends the
// work with false and leaves the partly filled record in its group. Without a shading object the
// record still describes its layers, but its Material is null, and the resolving functions then
// return no material for it.
bool BuildOne(const SBuiltIn& row, const CPlugModelShading* shading, CPlugLibMaterialGroup* groups)
{
    SPlugLibMaterial* material = CPlugModelShading::AddLibMaterial(groups[row.Group], row.Name);
    if (!material)
        return false;
    material->Material = shading ? shading->GetSlot(row.Slot) : nullptr;
    for (u32 i = 0; i < row.UvCount; i++)
        if (!CPlugModelShading::AddUvLayer(material, row.UvKinds[i], row.UvIndex[i]))
            return false;
    // Bit i of the mask is shifted down to 0 or 1 for layer i: with mask 0x1 the first layer gets
    // 1 and the later ones 0.
    for (u32 i = 0; i < row.LayerCount; i++)
        if (!CPlugModelShading::AddCustomTexture(material, row.Layers[i], (row.MandatoryMask >> i) & 1))
            return false;
    if (row.SelfIllumScale != 0)
    {
        UPlugLibConstantValue value;
        value.Real = row.SelfIllumScale;
        if (!CPlugModelShading::AddConstant(material, PlugLibConstant_SelfIllumScale, PlugLibConstantType_Real, 1,
                                            &value))
            return false;
    }
    if (row.SelfIllumUvAnim && !CPlugModelShading::AddUvAnimLayer(material, PlugTextureLayer_SelfIllum))
        return false;
    if (row.Background && !CPlugModelShading::AddVisibleId(material, PlugLibVisibleId_Background))
        return false;
    return true;
}

// A full list refuses its item, with a message naming the material.
bool HasRoom(const SPlugLibMaterial* material, u32 count, u32 capacity, const char* what)
{
    // Callers append only after this returns true, which keeps each count at or below the capacity
    // of its fixed array.
    if (count < capacity)
        return true;
    CFastString name;
    material->Name.AppendText(&name, false);
    ClassicLog_LogLinef("[Plug] Library material \"%s\" takes at most %u %s: the next one is refused.",
                        name.GetText(), capacity, what);
    return false;
}

// The format needs exactly one %s, which text fills. ResolveMaterial and ResolveParamMaterial pass
// a null log down to here, because a name that is not in the library is an ordinary case for them.
void LogNotFound(IClassicLog* log, const char* format, const char* text)
{
    IClassicLog::Printf(log, format, text);
}

} // namespace

CPlugModelShading::CPlugModelShading()
{
}

CPlugModelShading::~CPlugModelShading()
{
}

MW_DEFINE_CLASS(CPlugModelShading, PlugClassId_ModelShading, MwClass_Creatable, "PlugModelShading.Hvk");

// These are the six ids that ArchiveChunk handles itself. A further chunk needs an entry here, one
// in Versions, a wider range test and its own case.
MW_DEFINE_CHUNKS(CPlugModelShading,
    {0x0900E000, MwChunk_ReadWrite},
    {0x0900E001, MwChunk_ReadWrite},
    {0x0900E002, MwChunk_ReadWrite},
    {0x0900E003, MwChunk_ReadWrite},
    {0x0900E004, MwChunk_ReadWrite},
    {0x0900E005, MwChunk_ReadWrite});

// Each chunk is a version, one named list and, by version, single files that follow it in a fixed
// order. At its current version 2, chunk 0x0900E003 holds the five named character materials, then
// three files, then two more. Reading and writing run through the same lines, so moving a DoFid
// call changes the file layout.
void CPlugModelShading::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The current version of each chunk, by chunk index.
    static const u32 Versions[] = {0, 0, 1, 2, 3, 0};
    // This test must come before the table lookup: ids of the base class would index outside
    // Versions.
    if (chunkId < 0x0900E000u || chunkId > 0x0900E005u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = Versions[chunkId - 0x0900E000u];
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    switch (chunkId)
    {
        case 0x0900E000:
            ArchiveSlots(archive, PlugShadingSlot_DefaultImages, DefaultImageNames, CountOf(DefaultImageNames));
            break;
        case 0x0900E001:
            ArchiveSlots(archive, PlugShadingSlot_Dyna0, Dyna0Names, CountOf(Dyna0Names));
            break;
        case 0x0900E002:
            ArchiveSlots(archive, PlugShadingSlot_Static, StaticNames, CountOf(StaticNames));
            if (version >= 1)
                archive->DoFid(&Slots[PlugShadingSlot_MaterialRemap]);
            break;
        case 0x0900E003:
            ArchiveSlots(archive, PlugShadingSlot_Char, CharNames, CountOf(CharNames));
            if (version >= 1)
            {
                archive->DoFid(&Slots[PlugShadingSlot_CharShield]);
                archive->DoFid(&Slots[PlugShadingSlot_CharTeleport]);
                archive->DoFid(&Slots[PlugShadingSlot_CharFakeShadowProj]);
            }
            if (version >= 2)
            {
                archive->DoFid(&Slots[PlugShadingSlot_CharActionMakerOtherFrames]);
                archive->DoFid(&Slots[PlugShadingSlot_CharShowEnergy]);
            }
            break;
        case 0x0900E004:
            ArchiveSlots(archive, PlugShadingSlot_Vehicle, VehicleNames, CountOf(VehicleNames));
            // Version 1 alone has one more file here. It is read into a local and dropped so that
            // the archive stays in step; the current version is 3, so it is not written.
            if (version == 1)
            {
                CSystemFid* retired = nullptr;
                archive->DoFid(&retired);
            }
            if (version >= 3)
                archive->DoFid(&Slots[PlugShadingSlot_VehicleTeleport]);
            break;
        case 0x0900E005:
            ArchiveSlots(archive, PlugShadingSlot_MenuBox3d, MenuBox3dNames, CountOf(MenuBox3dNames));
            break;
    }
}

// A fid list: u32 count, then {name, fid} pairs. Written: the non-null slots in
// slot order; read: each slot takes the fid of the pair with its name, or null.
void CPlugModelShading::ArchiveSlots(CClassicArchive* archive, u32 firstSlot, const char* const* names, u32 count)
{
    // Entry i of names belongs to Slots[firstSlot + i], so the list must not be longer than the
    // run of slots that starts at firstSlot.
    CSystemFid** slots = Slots + firstSlot;
    if (archive->IsWriting)
    {
        // The count goes out before the pairs and must use the same null test as the loop below.
        // Slots {a, null, b} give a count of 2 and two pairs.
        u32 used = 0;
        for (u32 i = 0; i < count; i++)
            used += slots[i] ? 1 : 0;
        archive->WriteNat32(used);
        for (u32 i = 0; i < count; i++)
        {
            if (!slots[i])
                continue;
            CMwId name;
            name.SetFromName(names[i]);
            name.Archive(archive);
            archive->DoFid(&slots[i]);
        }
        return;
    }
    // Clearing first gives null to every slot whose name the file lacks, and to the whole list
    // when the count cannot be read.
    for (u32 i = 0; i < count; i++)
        slots[i] = nullptr;
    u32 pairs = 0;
    if (!PlugArchive_ReadCount(archive, &pairs, 8))
        return;
    for (u32 p = 0; p < pairs; p++)
    {
        CMwId name;
        name.Archive(archive);
        // The file is read even when no slot has the name, because the next pair starts after it.
        // An unknown name is then dropped, and of two pairs with the same name the later one wins.
        CSystemFid* fid = nullptr;
        archive->DoFid(&fid);
        const char* text = name.GetName();
        for (u32 i = 0; text && i < count; i++)
            if (std::strcmp(text, names[i]) == 0)
                slots[i] = fid;
    }
}

// Runs after the chunks are read because BuildOne copies each slot's file into its record. The
// names must not be in Groups yet: a second build on the same groups stops at the first row.
void CPlugModelShading::OnArchiveLoaded()
{
    BuildLibMaterials(this, Groups);
}

// A member id minus the class id is the slot number, which the member table at the end relies on.
// Other members go to the base class with the path still standing on them. The new file lands in
// Slots only; records already built in Groups keep the old one.
u32 CPlugModelShading::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // Without a member the slot becomes PlugShadingSlot_Count, which fails the range test. The
    // subtraction is unsigned, so an id below the class id would wrap round; the test below rules
    // that out explicitly.
    const u32 slot = member ? member->MemberId - PlugClassId_ModelShading : PlugShadingSlot_Count;
    if (!member || member->MemberId < PlugClassId_ModelShading || slot >= PlugShadingSlot_Count)
        return Super::SetParam(path, value);
    // The position moves on only once the member is known to be a slot, since the base class has
    // to see the same member.
    path->Position++;
    // Further down the path: into the file object itself, counting nothing.
    if (path->HasMore())
        return CMwParamNodRef_SetByPathNoRef(reinterpret_cast<CMwNod**>(&Slots[slot]), path, value);
    // What is kept is the object's file, not the object: a null object clears the slot, and so
    // does one that has no file.
    const CMwNod* nod = static_cast<const CMwNod*>(value);
    Slots[slot] = nod ? nod->Fid : nullptr;
    return MwParam_Ok;
}

// A slot number out of range is ignored without a message. As with SetParam, the groups are not
// rebuilt.
void CPlugModelShading::SetSlot(u32 slot, CSystemFid* fid)
{
    if (slot < PlugShadingSlot_Count)
        Slots[slot] = fid;
}

// Building groups.

SPlugLibMaterial* CPlugModelShading::AddLibMaterial(CPlugLibMaterialGroup& group, const char* name)
{
    // Null means either that the group already has the name or that no record could be added; the
    // caller cannot tell which. AppendLibMaterial leaves out the search, so through it a name can
    // occur twice, and lookups then find the earlier record.
    CMwId id;
    id.SetFromName(name);
    if (PlugLibMaterial_Find(group.Items, group.Count, id) != None)
        return nullptr;
    return AppendLibMaterial(group, id);
}

SPlugLibMaterial* CPlugModelShading::AppendLibMaterial(CPlugLibMaterialGroup& group, const CMwId& name)
{
    SPlugLibMaterial* material = group.AddSlot();
    if (!material)
        return nullptr;
    // A spare slot keeps what it held before.
    *material = SPlugLibMaterial();
    material->Name = name;
    return material;
}

u32 CPlugModelShading::AddUvLayer(SPlugLibMaterial* material, u32 kind, u8 uvIndex)
{
    if (!HasRoom(material, material->UvLayerCount, PlugLibMaterial_MaxUvLayers, "UV layers"))
        return 0;
    material->UvLayers[material->UvLayerCount++] = SPlugLibUvLayer{kind, uvIndex};
    return 1;
}

u32 CPlugModelShading::AddCustomTexture(SPlugLibMaterial* material, u32 layer, u32 mandatory)
{
    // Only the layer count is tested for room. Both counts grow together here, so entry i of
    // Mandatory tells whether entry i of TextureLayers is mandatory.
    if (!HasRoom(material, material->TextureLayerCount, PlugLibMaterial_MaxTextureLayers, "texture layers"))
        return 0;
    material->TextureLayers[material->TextureLayerCount++] = layer;
    material->Mandatory[material->MandatoryCount++] = mandatory;
    return 1;
}

u32 CPlugModelShading::AddTextureName(SPlugLibMaterial* material, const char* name)
{
    // A null why means the name is accepted. The null test comes first so that strlen is not
    // called on a null name, and a refused name is logged with its reason before the room test is
    // reached.
    const char* why = name ? PlugName_WhyNotPlainFileName(name, u32(std::strlen(name))) : "it is missing";
    if (why)
    {
        CFastString message;
        PlugName_FormatRefusedName(message, "texture name", name, why);
        ClassicLog_LogLinef("[Plug] %s", message.GetText());
        return 0;
    }
    if (!HasRoom(material, material->TextureNameCount, PlugLibMaterial_MaxTextureNames, "texture names"))
        return 0;
    material->TextureNames[material->TextureNameCount++] = name;
    return 1;
}

u32 CPlugModelShading::AddConstant(SPlugLibMaterial* material, u8 nameIndex, u32 type, u32 count,
                                   const UPlugLibConstantValue* values)
{
    // Comparing count with the space that is left, rather than adding it to ValueCount, avoids
    // overflow for a huge count. Nothing has been written at this point, so a refusal leaves the
    // material as it was.
    if (material->ConstantCount >= PlugLibMaterial_MaxConstants ||
        count > PlugLibMaterial_MaxValues - material->ValueCount)
        return 0;
    const u32 first = material->ValueCount;
    // One word describes the constant: bits 0-7 the value count, 8-15 the index of its first
    // value, 16-23 the name index, 24-27 the type. A count of 2 starting at value 5 with name
    // index 3 and type 1 gives 0x01030502.
    material->Constants[material->ConstantCount++] =
        (count & 0xFF) | ((first & 0xFF) << 8) | (u32(nameIndex) << 16) | ((type & 0xF) << 24);
    material->ValueCount += count;
    for (u32 i = 0; i < count; i++)
    {
        // Reals are narrowed to a 4-byte float and stored by their bits, so 3.0 becomes the word
        // 0x40400000; integers and booleans are stored as they are. For another type the words are
        // still reserved but not written.
        if (type == PlugLibConstantType_Real)
        {
            const float real = float(values[i].Real);
            std::memcpy(&material->Values[first + i], &real, sizeof(real));
        }
        else if (type == PlugLibConstantType_Int || type == PlugLibConstantType_Bool)
            material->Values[first + i] = values[i].Word;
    }
    return 1;
}

u32 CPlugModelShading::AddUvAnimLayer(SPlugLibMaterial* material, u32 layer)
{
    if (!HasRoom(material, material->UvAnimLayerCount, PlugLibMaterial_MaxUvAnimLayers, "UV animation layers"))
        return 0;
    material->UvAnimLayers[material->UvAnimLayerCount++] = layer;
    return 1;
}

u32 CPlugModelShading::AddVisibleId(SPlugLibMaterial* material, u32 n)
{
    // The number is taken modulo 32, so 33 sets bit 1. Adding the same id again changes nothing,
    // and there is no failing case.
    material->VisibleIdMask |= 1u << (n % 32);
    return 1;
}

bool CPlugModelShading::AppendLibMaterials(CPlugLibMaterialGroup& group, const SPlugLibMaterial* records, u32 count)
{
    // Reserving the full size first means that a shortage of memory adds no record at all instead
    // of some of them. Names are not compared with those already in the group.
    if (!group.Reserve(group.Count + count))
        return false;
    for (u32 i = 0; i < count; i++)
        group.Add(records[i]);
    return true;
}

// The array must be long enough for every PlugLibGroup value used in BuiltIns. Work stops at the
// first row that fails and returns 0, with the rows before it left in place. A null shading object
// is allowed and gives records without material files.
u32 CPlugModelShading::BuildLibMaterials(const CPlugModelShading* shading, CPlugLibMaterialGroup* groups)
{
    for (const SBuiltIn& row : BuiltIns)
        if (!BuildOne(row, shading, groups))
            return 0;
    return 1;
}

// Lookups.

u32 PlugLibMaterial_Find(const SPlugLibMaterial* materials, u32 count, const CMwId& name)
{
    // A linear search: with equal names the lowest index wins.
    for (u32 i = 0; i < count; i++)
        if (materials[i].Name == name)
            return i;
    return None;
}

// Accepts a plain library name or the form with a leading underscore. The outputs may be null and
// are written only when the result is 1. Even then the texture name stays as the caller set it for
// a plain name, and the surface id does when the underscore form gives none that is known, so
// callers set defaults first.
u32 CPlugModelShading::FindMaterialInLibrary(const CMwId* name, const SPlugLibMaterial* materials, u32 count,
                                             u32* outIndex, CFastString* outTextureName, u32* outSurfaceId,
                                             IClassicLog* log)
{
    CFastString text;
    name->AppendText(&text, false);
    // Must stand before the first character is looked at below.
    if (text.GetLength() == 0)
        return 0;

    if (text.GetText()[0] != '_')
    {
        const u32 index = PlugLibMaterial_Find(materials, count, *name);
        if (index == None)
        {
            LogNotFound(log, "Material not found in library : %s\r\n", text.GetText());
            return 0;
        }
        if (outIndex)
            *outIndex = index;
        if (outSurfaceId)
            *outSurfaceId = materials[index].SurfaceId;
        return 1;
    }

    // "_Material_TextureBase_Surface": tokens after the third are ignored.
    CFastStringTokenizer tokenizer("_", true);
    CFastString tokens[3];
    u32 tokenCount = 0;
    // The underscore always separates, so a library name that contains one cannot be reached in
    // this form: "_TDSNI_Night" means material "TDSNI" with texture base "Night". The plain name
    // "TDSNI_Night" does find that record.
    while (tokenCount < 3 && FastString_NextToken(text, tokenizer))
        tokens[tokenCount++] = tokenizer.Token;
    if (tokenCount == 0)
    {
        // Only underscores: no material is named, which is no success.
        LogNotFound(log, "material not found : %s\r\n", text.GetText());
        return 0;
    }

    CMwId materialName;
    materialName.SetFromName(tokens[0].GetText());
    const u32 index = PlugLibMaterial_Find(materials, count, materialName);
    if (index == None)
    {
        LogNotFound(log, "material not found : %s\r\n", tokens[0].GetText());
        return 0;
    }
    // The texture base becomes a file name below the data folders.
    if (tokenCount >= 2 && !PlugName_IsPlainFileName(tokens[1].GetText(), tokens[1].GetLength()))
    {
        LogNotFound(log, "texture name not allowed : %s\r\n", tokens[1].GetText());
        return 0;
    }
    if (outIndex)
        *outIndex = index;
    if (tokenCount >= 2 && outTextureName)
        *outTextureName = tokens[1];
    if (tokenCount >= 3 && outSurfaceId)
    {
        // An unknown surface name is not an error: the lookup still succeeds and the caller's
        // value stays.
        const u32 surface = PlugSurfaceId_FromName(tokens[2].GetText(), tokens[2].GetLength());
        if (surface != PlugSurfaceId_Null)
            *outSurfaceId = surface;
    }
    return 1;
}

u32 CPlugModelShading::GetLibraryEntryIndex(const CPlugMaterialUserInst* material, const SPlugLibMaterial* materials,
                                            u32 count, u32* outIndex, IClassicLog* log)
{
    // The link takes precedence, and the model name serves only when no link is set. The name is
    // compared whole; unlike in FindMaterialInLibrary, a leading underscore has no special
    // meaning.
    const CMwId& name = material->Link.IsUnassigned() ? material->Model : material->Link;
    const u32 index = PlugLibMaterial_Find(materials, count, name);
    if (index == None)
    {
        CFastString text;
        name.AppendText(&text, false);
        LogNotFound(log, "Material not found in library : %s\r\n", text.GetText());
        return 0;
    }
    if (outIndex)
        *outIndex = index;
    return 1;
}

// Each slot is a member: read as it is, written through SetParam, which keeps
// the file of the object it is given. The light's class is not in this
// program, so its member takes any nod.
namespace
{
constexpr u32 SlotFlags = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
}

// Shading of solid models.

namespace
{

constexpr u32 MaterialLoadFlags = 7;
constexpr u32 MaxSearchFolders = 3;
constexpr u32 TeleportFlag = 1u << 3;

// The folders a texture lookup searches: the caller's extra folders, then the
// model's folder, at most three.
struct SSearchFolders
{
    CSystemFids* Items[MaxSearchFolders] = {};
    u32 Count = 0;

    // Null folders and those beyond the third are dropped silently. ResolveMaterial appends the
    // model's folder last, so three extra folders push it out of the search.
    void Append(CSystemFids* folder)
    {
        if (folder && Count < MaxSearchFolders)
            Items[Count++] = folder;
    }
    void Fill(CSystemFids* const* folders, u32 count)
    {
        for (u32 i = 0; i < count; i++)
            Append(folders[i]);
    }
};

// The pairs of default images and the files that replace them.
struct SImageSwap
{
    std::vector<CSystemFid*> Old;
    std::vector<CSystemFid*> New;

    // The two lists stay equally long, and entry k of both is one swap. A null old image matches
    // nothing later; a null new image takes the matching default image out without a replacement.
    void Add(CSystemFid* oldImage, CSystemFid* newImage)
    {
        Old.push_back(oldImage);
        New.push_back(newImage);
    }
};

// The view is taken of scratch, so scratch has to outlive it and must not be changed while the
// view is in use.
CFastStringIntView AsciiView(CFastStringInt& scratch, const char* text)
{
    scratch.SetAscii(text, 0xFFFFFFFFu);
    return scratch.GetView();
}

CSystemFid* DefaultImage(CSystemFid* const* images, u32 layer)
{
    return images && layer < PlugTextureLayer_Count ? images[layer] : nullptr;
}

const CPlugLibMaterialGroup* GroupOfKind(const CPlugModelShading* shading, u32 kind)
{
    if (!shading)
        return nullptr;
    // The menu box group has no kind that leads to it. For a kind not listed here ShadeSolid stops
    // after the lights.
    switch (kind)
    {
        case 1: return &shading->Groups[PlugLibGroup_Static];
        case 2: return &shading->Groups[PlugLibGroup_Dyna0];
        case 3: return &shading->Groups[PlugLibGroup_Vehicle];
        case 4: return &shading->Groups[PlugLibGroup_Char];
        default: return nullptr;
    }
}

CSystemFids* SystemRootFolder()
{
    CSystemEngine* system = SystemEngine_Get();
    return system ? system->GetRoot(SystemFidRoot_Resource) : nullptr;
}

// The material file text + ".Material.Hvk" in the folders, loaded; the log
// line when none gives a material.
CMwNodRef LoadMaterialFile(CSystemFids* const* folders, u32 count, const CFastStringIntView& text,
                           const char* shownName)
{
    CMwNodRef material;
    if (CSystemFid* fid = CPlugModelShading::FindFileInFolders(folders, count, text, nullptr, ".Material.Hvk"))
        ArchiveNod_LoadTypedFromFid(material, fid, MaterialLoadFlags, PlugClassId_Material);
    if (!material.Get())
        ClassicLog_LogLinef("Material not found : %s", shownName);
    return material;
}

// A custom material the caller may change: one with a file of its own is
// shared with every material of that file, so it is replaced by a copy.
CPlugMaterialCustom* OwnCustomMaterial(CPlugMaterial* material)
{
    // Null has two meanings: the material has no custom part, or copying it failed.
    // InstantiateLibMaterial tells them apart by asking the material for its custom part again.
    CPlugMaterialCustom* custom = material->GetCustomMaterial();
    if (!custom || !custom->Fid)
        return custom;
    CMwNod* copy = custom;
    if (!SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == custom ||
        !copy->IsA(PlugClassId_MaterialCustom))
    {
        // Only an object that is not the original and that nobody references is deleted here; the
        // original still belongs to the file's material.
        if (copy && copy != custom && copy->RefCount == 0)
            copy->Delete(1);
        return nullptr;
    }
    material->SetCustomMaterial(static_cast<CPlugMaterialCustom*>(copy));
    return material->GetCustomMaterial();
}

} // namespace

// Matches the vectors of set 1 with the user's constants by name and writes the values register by
// register. A vector without a constant of its name keeps what the material file gave it, and of
// two constants with one name the first counts.
void CPlugModelShading::SetCustomConstants(CPlugMaterialCustom* custom, const CPlugMaterialUserInst* p)
{
    std::vector<SPlugCustomVector>& vectors = custom->Vectors[1];
    for (u32 index = 0; index < vectors.size(); index++)
    {
        const SPlugCustomVector& vector = vectors[index];
        const SPlugUserInstConstant* constant = nullptr;
        for (u32 c = 0; c < p->ConstantCount && !constant; c++)
            if (p->Constants[c].Name == vector.Name)
                constant = &p->Constants[c];
        if (!constant)
            continue;
        const u32 elements = vector.ElementCount();
        // An array takes four words per element, a single vector only as many as it has
        // components. Three elements make 12 words and three registers; one vector of three
        // components makes 3 words, and the inner loop stops before the fourth.
        const u32 words = elements < 2 ? vector.ComponentCount() : 4 * elements;
        for (u32 element = 0; element * 4 < words; element++)
        {
            SGpuRegister value;
            for (u32 j = 0; j < 4 && element * 4 + j < words; j++)
            {
                // The sum is formed in 64 bits so that a large first value cannot wrap back into
                // range. Words past the end read as 0: with 8 stored values and a first value of
                // 6, a four-component vector gets values 6 and 7, then two zeros.
                const u64 at = u64(constant->FirstValue) + element * 4 + j;
                const u32 word = at < p->Values.Count ? p->Values.Items[at] : 0;
                std::memcpy(&value.V[j], &word, 4);
            }
            custom->SetVectorElement(1, index, value, element);
        }
    }
}

namespace
{

// A light made from its description.
CMwNodRef MakeLight(const CPlugLightUserModel& desc)
{
    CPlugLight* light = new CPlugLight();
    CMwNodRef held(light);
    // Only bit 0 of NightOnly counts, and the flag is replaced rather than added, so a default set
    // by the constructor does not survive.
    light->Flags = (light->Flags & ~PlugLightFlag_NightOnly) | (desc.NightOnly & 1 ? PlugLightFlag_NightOnly : 0);
    // Points to either kind of light, so that colour, intensity and radius are set once for both
    // after the branch.
    GxLightBall* ball;
    if (desc.Type == EPlugLightUserModelType_Spot)
    {
        GxLightSpot* spot = new GxLightSpot();
        spot->SetAngles(desc.SpotInnerAngle, desc.SpotOuterAngle, 1.3f);
        spot->EmittingRadius = desc.SpotEmissionSizeX;
        spot->EmittingCylinderLenZ = desc.SpotEmissionSizeY;
        ball = spot;
    }
    else
    {
        ball = new GxLightBall();
        ball->EmittingRadius = desc.PointEmissionRadius;
        ball->EmittingCylinderLenZ = desc.PointEmissionLength;
    }
    ball->SetColor(desc.Color);
    ball->SetIntensity(desc.Intensity);
    ball->SetRadius(desc.Distance, 1.0f);
    light->SetLight(ball);
    return held;
}

// The joint's location in the skeleton's current pose.
bool JointLocation(const CPlugSkel* skel, u32 joint, GmIso4* out)
{
    // The current pose is preferred, and the bind matrix is used for a joint that has no pose
    // transform. A false result leaves out unwritten.
    if (!skel || joint >= skel->JointCount)
        return false;
    if (joint < skel->ModelTransforms.Count)
    {
        out->SetFromQuatTrans(skel->ModelTransforms.Items[joint]);
        return true;
    }
    if (joint < skel->BindMatrices.Count)
    {
        *out = skel->BindMatrices.Items[joint];
        return true;
    }
    return false;
}

// Brings Lights to one entry per placement, so entry i always belongs to LightJoints entry i.
// Running it again reuses the entries instead of adding more. Without placements or descriptions
// the model's lights are left alone.
void ShadeLights(CPlugSolid2Model* model)
{
    const u32 placements = model->LightJoints.Count;
    const u32 descriptions = model->LightUserModels.Count;
    if (!placements || !descriptions)
        return;
    // One reference per description: placements with the same description share a single light
    // object and differ only in location.
    std::vector<CMwNodRef> lights(descriptions); // made on first use
    while (model->Lights.Count > placements)
        delete model->Lights.Items[--model->Lights.Count];
    while (model->Lights.Count < placements)
        model->Lights.Add(new CPlugSolid2Model_Light());
    const CPlugSkel* skel = MwNod_Cast<CPlugSkel>(model->Skel);
    for (u32 i = 0; i < placements; i++)
    {
        const SPlugSolid2ModelLightJoint& placement = model->LightJoints.Items[i];
        // The light number comes from the model, so it is checked against the description count
        // before it is used as an index.
        const CPlugLightUserModel* desc = placement.Light < descriptions
                                              ? MwNod_Cast<CPlugLightUserModel>(model->LightUserModels.Items[placement.Light])
                                              : nullptr;
        GmIso4 location;
        if (!desc || !JointLocation(skel, placement.Joint, &location))
        {
            // A skipped placement keeps its entry in Lights as it was; removing it would shift the
            // later entries away from their placements.
            ClassicLog_LogLinef("[Plug] light %u skipped: no light description %u or skeleton node %u", i,
                                placement.Light, placement.Joint);
            continue;
        }
        if (!lights[placement.Light].Get())
            lights[placement.Light] = MakeLight(*desc);
        CPlugSolid2Model_Light& instance = *model->Lights.Items[i];
        MwNod_SetRef(instance.Light, lights[placement.Light].Get());
        instance.Flags[0] = 1;
        instance.Flags[1] = 1;
        instance.Flags[2] = 0;
        instance.Location = location;
    }
}

} // namespace

// Refuses a leading slash or backslash, a colon anywhere and any part that is exactly "..". In
// "a/../b" the part from 2 to 4 is found at the second slash and refused, while "a..b" passes. The
// loop runs one step past the last character so that the final part is tested too. An empty name
// passes.
bool CPlugModelShading::IsSafeFileName(const CFastStringIntView& name)
{
    const u16* text = name.GetText();
    const u32 length = name.GetLength();
    if (length && (text[0] == '\\' || text[0] == '/'))
        return false;
    u32 partStart = 0;
    for (u32 i = 0; i <= length; i++)
    {
        if (i < length && text[i] == ':')
            return false;
        if (i < length && text[i] != '\\' && text[i] != '/')
            continue;
        if (i - partStart == 2 && text[partStart] == '.' && text[partStart + 1] == '.')
            return false;
        partStart = i + 1;
    }
    return true;
}

CSystemFid* CPlugModelShading::FindFileInFolders(CSystemFids* const* folders, u32 count,
                                                 const CFastStringIntView& base, const char* suffix,
                                                 const char* extension)
{
    CFastStringInt name;
    name.Append(base.GetText(), base.GetLength());
    if (suffix)
        name.AppendAscii(suffix, 0xFFFFFFFFu);
    if (extension)
        name.AppendAscii(extension, 0xFFFFFFFFu);
    // The test covers the joined name, not just the base. An empty base with a suffix still gives
    // a name, which is what ResolveMaterial searches for when the material name carries no texture
    // base.
    if (name.GetLength() == 0 || !IsSafeFileName(name.GetView()))
        return nullptr;
    // Folder order is priority: the first folder that has the file wins.
    for (u32 i = 0; i < count; i++)
        if (CSystemFid* fid = RelFileName_FindFidInFolder(folders[i], name.GetView()))
            return fid;
    return nullptr;
}

// Reduces a texture file to the image file behind it, so that InstantiateLibMaterial can compare
// it with the default images. An image file is returned as it is; another file is loaded as a
// bitmap, and the image file it names comes before the one of its loaded image.
CSystemFid* CPlugModelShading::GetBitmapImageFid(CSystemFid* fid)
{
    if (!fid || CMwClassId_IsA(fid->GetClassIdCached(), PlugClassId_FileImg))
        return fid;
    CMwNodRef held;
    if (!ArchiveNod_LoadBitmapFromFid(held, fid, MaterialLoadFlags))
        return nullptr;
    const CPlugBitmap* bitmap = static_cast<const CPlugBitmap*>(held.Get());
    if (bitmap->ImageFid)
        return bitmap->ImageFid;
    return bitmap->Image.Get() ? bitmap->Image.Get()->Fid : nullptr;
}

CMwNodRef CPlugModelShading::InstantiateLibMaterial(CSystemFid* materialFid, CSystemFid* const* oldImages,
                                                    u32 oldCount, CSystemFid* const* newImages, u32 newCount,
                                                    const CPlugMaterialUserInst* parameters)
{
    // Read from the file again, detached from it: the file's own material,
    // which other slots and models may use, is never changed.
    CMwNod* nod = nullptr;
    if (!materialFid || !CSystemArchiveNod_LoadNodFromFidParametrized(&nod, materialFid, MaterialLoadFlags) || !nod)
        return CMwNodRef();
    CMwNodRef result(nod);
    // Returning an empty reference here also lets result release the loaded object, which is not a
    // material.
    if (!nod->IsA(PlugClassId_Material))
        return CMwNodRef();
    CPlugMaterial* material = static_cast<CPlugMaterial*>(nod);
    CPlugMaterialCustom* custom = OwnCustomMaterial(material);
    // A material without a custom part has nothing to swap and is returned as loaded; if it has
    // one that could not be copied, no material is returned, because changing the shared part
    // would affect other users of that file.
    if (!custom)
        return material->GetCustomMaterial() ? CMwNodRef() : result;
    std::vector<SPlugCustomBitmapPair> pairs;
    custom->GetBitmaps(pairs);
    // Only complete pairs are used, should the two lists differ in length.
    const u32 swaps = oldCount < newCount ? oldCount : newCount;
    for (SPlugCustomBitmapPair& pair : pairs)
    {
        // Other values are file pointers, so these two must be left out before the cast below.
        if (pair.Value == 0 || pair.Value == 1)
            continue;
        CSystemFid* image = GetBitmapImageFid(reinterpret_cast<CSystemFid*>(pair.Value));
        // The first matching default image decides. A null replacement is stored as well and sets
        // the pair to 0, which removes the default image from the material.
        for (u32 k = 0; image && k < swaps; k++)
            if (oldImages[k] == image)
            {
                pair.Value = reinterpret_cast<uintptr_t>(newImages[k]);
                break;
            }
    }
    custom->SetBitmaps(pairs);
    // Materials resolved by name come without parameters and keep the constants, UV animations and
    // visibility of the file.
    if (parameters)
    {
        SetCustomConstants(custom, parameters);
        if (parameters->UvAnimCount)
            custom->SetUvAnims(parameters->UvAnims, parameters->UvAnimCount);
        if (parameters->VisibleIdCount)
        {
            const u32 visible = 0x4000400u;
            custom->SetVisibleFlag(true, &visible);
        }
    }
    custom->Finalize();
    return result;
}

// Tries three ways in turn: the name in the library, the DiffEnergy name mapped to the TDSNEM
// record, and a material file in the material folders. Once a library record is found the choice
// is final: if its slot holds no file, the result is empty and no material file is tried.
CMwNodRef CPlugModelShading::ResolveMaterial(const SPlugLibMaterial* group, u32 count,
                                             CSystemFid* const* defaultImages, const CMwId* name,
                                             CSystemFids* const* extraFolders, u32 extraCount,
                                             CSystemFids* modelFolder, CSystemFids* const* materialFolders,
                                             u32 materialFolderCount)
{
    SSearchFolders folders;
    folders.Fill(extraFolders, extraCount);
    folders.Append(modelFolder);
    u32 index = 0;
    CFastString textureName;
    CFastStringInt base;
    SImageSwap swap;
    if (FindMaterialInLibrary(name, group, count, &index, &textureName, nullptr, nullptr))
    {
        const SPlugLibMaterial& lib = group[index];
        if (!lib.Material)
            return CMwNodRef();
        base.SetAscii(textureName.GetText(), textureName.GetLength());
        for (u32 i = 0; i < lib.TextureLayerCount; i++)
        {
            const u32 layer = lib.TextureLayers[i];
            // The pair is added even when no file is found, so a layer without a texture loses its
            // default image.
            swap.Add(DefaultImage(defaultImages, layer),
                     FindFileInFolders(folders.Items, folders.Count, base.GetView(), PlugTextureLayer_Suffixes[layer],
                                       ".dds"));
        }
        return InstantiateLibMaterial(lib.Material, swap.Old.data(), u32(swap.Old.size()), swap.New.data(),
                                      u32(swap.New.size()), nullptr);
    }
    // Works only in a group that has a TDSNEM record; of the built-in groups that is the character
    // one. In others the name goes on to the material files.
    const u32 energy = *name == PlugLibIds.DiffEnergy ? PlugLibMaterial_Find(group, count, PlugLibIds.TDSNEM) : None;
    if (energy != None)
    {
        const SPlugLibMaterial& lib = group[energy];
        if (!lib.Material)
            return CMwNodRef();
        static const u32 Layers[] = {PlugTextureLayer_Diffuse, PlugTextureLayer_Specular, PlugTextureLayer_Normal,
                                     PlugTextureLayer_Energy, PlugTextureLayer_TeamMask};
        for (u32 layer : Layers)
        {
            CSystemFid* image = DefaultImage(defaultImages, layer);
            // Here the file is named after the layer alone, without a texture base, so the folder
            // decides which model it belongs to.
            CSystemFid* file = FindFileInFolders(folders.Items, folders.Count,
                                                 AsciiView(base, PlugTextureLayer_Names[layer]), nullptr, ".dds");
            // Unlike in the branch above, a layer without a file is left out of the swap and keeps
            // its default image.
            if (image && file)
                swap.Add(image, file);
        }
        return InstantiateLibMaterial(lib.Material, swap.Old.data(), u32(swap.Old.size()), swap.New.data(),
                                      u32(swap.New.size()), nullptr);
    }
    if (!materialFolderCount)
        return CMwNodRef();
    const char* text = name->GetName();
    if (!text || !*text)
        return CMwNodRef();
    return LoadMaterialFile(materialFolders, materialFolderCount, AsciiView(base, text), text);
}

// The counterpart of ResolveMaterial for a user's material instance, whose textures, constants and
// animations are applied too. It tries the library entry, then a material file named by the link,
// then one named by NameText in the resource root.
CMwNodRef CPlugModelShading::ResolveParamMaterial(const SPlugParamMaterialRequest& request)
{
    const CPlugMaterialUserInst* p = request.Material;
    if (!p)
        return CMwNodRef();
    u32 index = 0;
    CFastStringInt name;
    if (GetLibraryEntryIndex(p, request.Group, request.GroupCount, &index, nullptr))
    {
        const SPlugLibMaterial& lib = request.Group[index];
        if (!lib.Material)
            return CMwNodRef();
        SImageSwap swap;
        for (u32 i = 0; i < lib.TextureLayerCount; i++)
        {
            const u32 layer = lib.TextureLayers[i];
            CSystemFid* image = DefaultImage(request.DefaultImages, layer);
            // As soon as the instance lists any texture, its list decides for all layers: a layer
            // not in it gets no image, not even the default. Only an empty list leads to names
            // made of the base texture and the layer's suffix.
            if (p->TextureCount)
            {
                const SPlugUserInstTexture* texture = nullptr;
                for (u32 t = 0; t < p->TextureCount && !texture; t++)
                    if (p->Textures[t].Layer == layer)
                        texture = &p->Textures[t];
                if (!texture)
                {
                    swap.Add(image, nullptr);
                    continue;
                }
                name.Set(texture->Name);
            }
            else
            {
                name.Set(p->BaseTexture);
                name.AppendAscii(PlugTextureLayer_Suffixes[layer], 0xFFFFFFFFu);
            }
            name.AppendAscii(".dds");
            CSystemFid* file = nullptr;
            // A refused name is treated like a file that was not found: file stays null and the
            // swap clears the layer. With a base folder the search gets the request's roots;
            // without one it gets neither folder nor roots.
            if (IsSafeFileName(name.GetView()))
                file = request.BaseFolder
                           ? RelFileName_FindFid(request.Roots, request.RootCount, request.BaseFolder, name.GetView(),
                                                 PlugClassId_FileImg, true, nullptr, false)
                           : RelFileName_FindFid(nullptr, 0, nullptr, name.GetView(), PlugClassId_FileImg, true,
                                                 nullptr, false);
            swap.Add(image, file);
        }
        return InstantiateLibMaterial(lib.Material, swap.Old.data(), u32(swap.Old.size()), swap.New.data(),
                                      u32(swap.New.size()), p);
    }
    // Reached only when the library has no matching entry. With a link and a material folder the
    // search ends in this branch, and NameText is not tried even if no file is found.
    if (request.MaterialFolderCount && !p->Link.IsUnassigned())
    {
        const char* text = p->Link.GetName();
        if (!text || !*text)
            return CMwNodRef();
        return LoadMaterialFile(request.MaterialFolders, request.MaterialFolderCount, AsciiView(name, text), text);
    }
    if (p->NameText.GetLength())
    {
        CSystemFids* root = SystemRootFolder();
        // Without a root folder the count is 0, so nothing is searched and the material is logged
        // as not found.
        return LoadMaterialFile(&root, root ? 1 : 0, AsciiView(name, p->NameText.GetText()), p->NameText.GetText());
    }
    return CMwNodRef();
}

void CPlugModelShading::ShadeModelTree(const CPlugModelShading* shading, CSystemFids* const* roots, u32 rootCount,
                                       CSystemFids* folder, CPlugSolid2Model* model)
{
    if (!model)
        return;
    // A caller that gives no folder gets the one that holds the model's own file.
    if (!folder && model->Fid)
        folder = model->Fid->Parent;
    // Leaves before ShadeSolid, so for a model that already has materials the lights are not made
    // on this path either.
    if (model->Materials.Count)
        return;
    if (!model->MaterialUsers.Count && model->MaterialIds.Count && folder)
    {
        CFastStringInt scratch;
        // Static and dynamic models that name their materials by id take textures from the
        // "Texture" child when there is one; otherwise the folder stays. Models with user
        // materials keep the folder, against which their texture names are resolved.
        CSystemFids* textures = folder->GetOrCreateChild(AsciiView(scratch, "Texture"), nullptr, false);
        if (textures && (model->Kind == ESolid2ModelKind_Static || model->Kind == ESolid2ModelKind_Dynamic))
            folder = textures;
    }
    ShadeSolid(shading, nullptr, 0, roots, rootCount, folder, model);
}

void CPlugModelShading::ShadeSolid(const CPlugModelShading* shading, CSystemFids* const* extraFolders,
                                   u32 extraCount, CSystemFids* const* roots, u32 rootCount, CSystemFids* folder,
                                   CPlugSolid2Model* model)
{
    if (!model)
        return;
    // Comes before the materials test so that a model shaded earlier still has its lights brought
    // up to date.
    ShadeLights(model);
    if (model->Materials.Count)
        return;
    const CPlugLibMaterialGroup* group = GroupOfKind(shading, model->Kind);
    if (!group)
        return;
    CSystemFids* materialFolder = nullptr;
    // If the folder name is refused, or the root or the folder is not found, the count below
    // becomes 0 and the resolving functions skip the material folder.
    if (model->MaterialFolder.GetLength() && IsSafeFileName(model->MaterialFolder.GetView()))
        if (CSystemFids* root = SystemRootFolder())
            materialFolder = root->GetFolderByPath(model->MaterialFolder.GetView(), false);
    const u32 materialFolderCount = materialFolder ? 1 : 0;
    // shading cannot be null here, because GroupOfKind gave a group.
    CSystemFid* const* images = &shading->Slots[PlugShadingSlot_DefaultImages];
    // User materials take precedence; the ids count only when there are none. The same test inside
    // the loop keeps the index within the list that set the size.
    const u32 slots = model->MaterialUsers.Count ? model->MaterialUsers.Count : model->MaterialIds.Count;
    if (!slots || !group->Count || !model->Materials.SetCount(slots))
        return;
    for (u32 i = 0; i < slots; i++)
    {
        CMwNodRef material;
        if (model->MaterialUsers.Count)
        {
            SPlugParamMaterialRequest request;
            request.Group = group->Items;
            request.GroupCount = group->Count;
            request.DefaultImages = images;
            request.Material = MwNod_Cast<CPlugMaterialUserInst>(model->MaterialUsers.Items[i]);
            request.Roots = roots;
            request.RootCount = rootCount;
            request.BaseFolder = folder;
            request.MaterialFolders = &materialFolder;
            request.MaterialFolderCount = materialFolderCount;
            material = ResolveParamMaterial(request);
        }
        else
            material = ResolveMaterial(group->Items, group->Count, images, &model->MaterialIds.Items[i], extraFolders,
                                       extraCount, folder, &materialFolder, materialFolderCount);
        // The model takes a reference of its own, as the local one ends with this round of the
        // loop.
        MwNod_SetRef(model->Materials.Items[i], material.Get());
    }
    // Without built-in resources there is no default material: the slots
    // that stay unresolved stay null.
    CPlugResource* resources = static_cast<CPlugResource*>(PlugResource_Current);
    CMwNod* fallback = resources ? resources->DefaultMaterial.Get() : nullptr;
    // slot is a reference into the list, so the fallback is stored in the model and not in a copy
    // of the pointer.
    for (CMwNod*& slot : model->Materials)
        if (!slot)
            MwNod_SetRef(slot, fallback);
}

// Appends the teleport material and, for each shaded geometry, a disabled copy that uses it. With
// 3 materials and 2 geometries, the copies become geometries 2 and 3 and point to material 3. A
// slot without an existing, loadable file leaves the model unchanged.
void CPlugModelShading::AddTeleportMaterial(const CPlugModelShading* shading, CPlugSolid2Model* model)
{
    CSystemFid* fid = shading && model ? shading->GetSlot(PlugShadingSlot_VehicleTeleport) : nullptr;
    if (!fid || !fid->Exists())
        return;
    CMwNodRef material;
    if (!ArchiveNod_LoadTypedFromFid(material, fid, MaterialLoadFlags, PlugClassId_Material))
        return;
    model->FlagsWord |= TeleportFlag;
    // Ids run side by side with the materials, and the teleport id is appended last. Without these
    // unassigned fillers it would land at index 0 instead of beside its material.
    if (!model->MaterialIds.Count && model->Materials.Count)
    {
        if (!model->MaterialIds.SetCount(model->Materials.Count))
            return;
        for (CMwId& id : model->MaterialIds)
            id = CMwId();
    }
    // If the material is already in the list, a repeated call ends here and makes no second set of
    // copies.
    for (CMwNod* slot : model->Materials)
        if (slot == material.Get())
            return;
    const u32 slot = model->Materials.Count;
    // Taken before the loop, which appends to the same list; testing the live count would copy the
    // copies without end.
    const u32 geoms = model->ShadedGeoms.Count;
    for (u32 i = 0; i < geoms; i++)
    {
        CPlugSolid2Model_ShadedGeom copy = model->ShadedGeoms.Items[i];
        copy.Enabled = 0;
        copy.MaterialIndex = slot;
        model->ShadedGeoms.Add(copy);
    }
    // The list holds plain pointers and the local reference is released on return, so the list
    // needs a count of its own.
    material.Get()->AddRef();
    model->Materials.Add(material.Get());
    model->MaterialIds.Add(PlugLibIds.Teleport);
}

// The first number of each row is both the slot index and the offset that SetParam recovers from
// the member id. Row n must therefore name Slots[n], as all rows here do; a row with another
// number would write to the wrong slot. The chunks address slots by their constants, so this order
// is not the order in files.
MW_BEGIN_MEMBERS(CPlugModelShading)
    MW_MEMBER_NOD(0, "DefaultImage_Diffuse", Slots[0], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(1, "DefaultImage_DiffuseOpacity", Slots[1], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(2, "DefaultImage_Specular", Slots[2], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(3, "DefaultImage_Normal", Slots[3], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(4, "DefaultImage_Energy", Slots[4], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(5, "DefaultImage_TeamMask", Slots[5], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(6, "DefaultImage_SelfIllum", Slots[6], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(7, "DefaultImage_Damage", Slots[7], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(8, "DefaultImage_Dirt", Slots[8], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(9, "DefaultImage_Shield", Slots[9], SlotFlags, CPlugFileImg),
    MW_MEMBER_NOD(10, "MaterialDyna0_TDSNI", Slots[10], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(11, "MaterialDyna0_TI", Slots[11], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(12, "MaterialDyna0_TI_AddModCV", Slots[12], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(13, "MaterialDyna0_TDSNE", Slots[13], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(14, "MaterialDyna0_TE", Slots[14], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(15, "MaterialDyna0_TIce", Slots[15], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(16, "MaterialDyna0_TShield", Slots[16], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(17, "MaterialStatic_TDSN", Slots[17], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(18, "MaterialStatic_TDOSN", Slots[18], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(19, "MaterialStatic_TDOBSN", Slots[19], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(20, "MaterialStatic_TDSNE", Slots[20], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(21, "MaterialStatic_TDSNI", Slots[21], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(22, "MaterialStatic_TDSNI_Night", Slots[22], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(23, "MaterialStatic_TIAdd", Slots[23], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(24, "MaterialChar_TDSNEM", Slots[24], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(25, "MaterialChar_TE", Slots[25], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(26, "MaterialChar_TDOSNEM", Slots[26], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(27, "MaterialChar_TDOSN", Slots[27], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(28, "MaterialChar_TDOS", Slots[28], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(29, "MaterialFid_Char_Shield", Slots[29], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(30, "MaterialFid_Char_Teleport", Slots[30], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(31, "MaterialFid_Char_ActionMakerOtherFrames", Slots[31], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(32, "MaterialFid_Char_ShowEnergy", Slots[32], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(33, "LightFid_Char_FakeShadowProj", Slots[33], SlotFlags, CMwNod),
    MW_MEMBER_NOD(34, "MaterialFid_Vehicle_Teleport", Slots[34], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(35, "MaterialRemapFid", Slots[35], SlotFlags, CMwNod),
    MW_MEMBER_NOD(36, "MaterialVehicle_Skin", Slots[36], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(37, "MaterialVehicle_Details", Slots[37], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(38, "MaterialVehicle_Glass", Slots[38], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(39, "MenuBox3dMaterial_MenuBox3dStation", Slots[39], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(40, "MenuBox3dMaterial_MenuBox3dBoxCase", Slots[40], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(41, "MenuBox3dMaterial_MenuBox3dMetal", Slots[41], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(42, "MenuBox3dMaterial_MenuBox3dGlass", Slots[42], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(43, "MenuBox3dMaterial_MenuBox3dLight", Slots[43], SlotFlags, CPlugMaterial),
    MW_MEMBER_NOD(44, "MenuBox3dMaterial_MenuBox3dTransp", Slots[44], SlotFlags, CPlugMaterial),
MW_END_MEMBERS(CPlugModelShading);
