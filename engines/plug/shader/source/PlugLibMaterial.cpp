/*
 * Keeps the fixed vocabularies of the material library as string tables indexed by their enums,
 * and fills the shared PlugLibIds from them. PlugLibMaterial_InstallIds hands NameLibIds to the
 * identifier hook, so PlugLibIds is of use only once that call has run. Surface names stay outside
 * the identifiers: they are found by a plain text search over their own table.
 */
#include "PlugLibMaterial.h"

#include "Plug.h"

#include <cstdio>

const char* const PlugTextureLayer_Names[PlugTextureLayer_Count] = {
    "Diffuse", "DiffuseOpacity", "Specular", "Normal", "Energy",
    "TeamMask", "SelfIllum", "Damage", "Dirt", "Shield",
};
// Same order as PlugTextureLayer_Names. Suffixes are not unique: Diffuse and DiffuseOpacity share
// "_D", so a suffix alone does not tell the layer.
const char* const PlugTextureLayer_Suffixes[PlugTextureLayer_Count] = {
    "_D", "_D", "_S", "_N", "_E", "_M", "_I", "_Dmg", "_Dirt", "_H",
};
const char* const PlugUvLayer_Names[PlugUvLayer_Count] = {
    "BaseMaterial", "Lightmap", "NormalSpec", "Diffuse1", "Diffuse2", "Diffuse3", "Decal",
};
const char* const PlugLibConstant_Names[PlugLibConstant_NameCount] = {"SelfIllumScale"};
const char* const PlugLibConstantType_Names[PlugLibConstantType_Count] = {"Real", "Int", "Bool"};
const char* const PlugLibVisibleId_Names[PlugLibVisibleId_Count] = {"Background"};
const char* const PlugUvAnim_Names[PlugUvAnim_Count] = {"TransLinear", "TransSubTexture"};

SPlugLibIds PlugLibIds;

namespace
{

// One routine serves both ends of the identifiers' life: start is passed on unchanged to each
// call, so a name added here is covered at start and at shut-down alike.
void NameLibIds(s32 start)
{
    Plug_NameIds(PlugLibIds.TextureLayers, PlugTextureLayer_Names, start);
    Plug_NameIds(PlugLibIds.UvLayers, PlugUvLayer_Names, start);
    Plug_NameIds(PlugLibIds.ConstantNames, PlugLibConstant_Names, start);
    Plug_NameIds(PlugLibIds.ConstantTypes, PlugLibConstantType_Names, start);
    Plug_NameIds(PlugLibIds.VisibleIds, PlugLibVisibleId_Names, start);
    Plug_NameIds(PlugLibIds.UvAnims, PlugUvAnim_Names, start);
    Plug_NameId(PlugLibIds.DiffEnergy, "Diff_Energy", start);
    Plug_NameId(PlugLibIds.TDSNEM, "TDSNEM", start);
    Plug_NameId(PlugLibIds.Teleport, "Teleport", start);
}

SMwIdStaticInitHook LibIdsHook;

// The surface names by id. Only some surfaces are known by name; the others
// keep numbered placeholders that hold a "_", so that no token of an
// underscore-separated material name can ever select them by mistake.
const char* const SurfaceNames[] = {
    "Concrete",                 // 0
    "Surface_01", "Surface_02", "Surface_03", "Surface_04", "Surface_05", "Surface_06",
    "Turbo",                    // 7
    "Surface_08",
    "Rubber",                   // 9
    "Surface_10", "Surface_11", "Surface_12", "Surface_13", "Surface_14", "Surface_15",
    "Surface_16", "Surface_17", "Surface_18", "Surface_19", "Surface_20", "Surface_21",
    "ResonantMetal",            // 22
    "Surface_23", "Surface_24", "Surface_25",
    "Turbo2",                   // 26
    "Surface_27",
    "NotCollidable",            // 28
    "FreeWheeling",             // 29
    "Surface_30", "Surface_31", "Surface_32", "Surface_33", "Surface_34", "Surface_35",
    "Surface_36", "Surface_37", "Surface_38", "Surface_39", "Surface_40", "Surface_41",
    "Surface_42", "Surface_43", "Surface_44", "Surface_45",
    "TechWall",                 // 46
    "Surface_47", "Surface_48", "Surface_49", "Surface_50", "Surface_51", "Surface_52",
    "Surface_53", "Surface_54", "Surface_55",
    "TurboTechMagnetic",        // 56
    "Turbo2TechMagnetic",       // 57
    "TurboWood",                // 58
    "Turbo2Wood",               // 59
    "FreeWheelingTechMagnetic", // 60
    "FreeWheelingWood",         // 61
    "Surface_62", "Surface_63", "Surface_64", "Surface_65", "Surface_66", "Surface_67",
    "RubberBand",               // 68
    "XXX Null",                 // 69: no surface
};
// The extra entry is the name of PlugSurfaceId_Null, so index 69 is readable. A name added or lost
// above shifts the ids after it, and this stops the build when the total changes.
static_assert(sizeof(SurfaceNames) / sizeof(SurfaceNames[0]) == PlugSurfaceId_Count + 1);

char FoldAscii(char c)
{
    // Folds A to Z only, whatever the locale; other bytes must match exactly.
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The text is given by length and needs no terminator. Against "Turbo", the text "turbo2" matches
// with length 5 but not with length 6, where the name ends first.
bool EqualsNoCase(const char* name, const char* text, u32 length)
{
    u32 i = 0;
    for (; i < length; i++)
        if (!name[i] || FoldAscii(name[i]) != FoldAscii(text[i]))
            return false;
    // The name must end where the text does, or "Turbo" would also select "Turbo2".
    return name[i] == 0;
}

} // namespace

void PlugLibMaterial_InstallIds()
{
    Plug_InstallIdHook(LibIdsHook, &NameLibIds);
}

const char* PlugSurfaceId_GetName(u32 surfaceId)
{
    // The bound is inclusive because the null id has a name too.
    return surfaceId <= PlugSurfaceId_Count ? SurfaceNames[surfaceId] : nullptr;
}

u32 PlugSurfaceId_FromName(const char* text, u32 length)
{
    // Stops before entry 69, so the null entry's name is not compared.
    for (u32 id = 0; id < PlugSurfaceId_Count; id++)
        if (EqualsNoCase(SurfaceNames[id], text, length))
            return id;
    return PlugSurfaceId_Null;
}
