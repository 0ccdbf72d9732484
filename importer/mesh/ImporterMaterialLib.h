#pragma once
// The material library of a Mesh command: the five built-in groups, then the
// groups of the library text file "TorvuImporterMaterialLib.txt" of the work
// folder. The text is read line by line; blanks separate the words, and a line
// that starts with "#" or "//" is a comment:
//
//     [Static]                          opens (or reopens) the group "Static"
//     DMaterial Rock                    a new material of the current group
//     DUvLayer BaseMaterial 0           a UV layer kind and the mesh's channel
//     DCustomTexture Diffuse 1          a texture layer; 1: its file must exist
//     DTexture Rock_D.dds               a texture name the material names
//     DSurfaceId Rock                   the surface of its collision shapes
//     DPerVertexInfluenceCount 1
//
// A group named twice gets the later records appended. Every keyword but the
// group line applies to the last DMaterial. A material name must name
// something: "Unassigned", "NullId" and an empty name (a NUL) are refused.
// Names are found through tables, so a library of any size reads in linear
// time.

#include "MwId.h"
#include "PlugLibMaterial.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class IClassicLog;

inline constexpr char ImporterMaterialLib_FileName[] = "TorvuImporterMaterialLib.txt";

struct SImporterLibGroup
{
    CMwId Name;
    CPlugLibMaterialGroup Materials;
    u32 One = 1;
    std::deque<std::string> TextureNames; // the records' texture names point here
};

struct SImporterMaterialLib
{
    std::deque<SImporterLibGroup> Groups;
    // By identifier value: a group's position in Groups, and the first
    // material of a name over all groups (group position, record index), as
    // Find answers it.
    std::unordered_map<u32, size_t> GroupIndex;
    std::unordered_map<u32, std::pair<size_t, u32>> FirstMaterial;
    // Per group position: the names it holds (for the "named twice" check).
    std::deque<std::unordered_map<u32, u32>> GroupMaterials;

    // The built-in groups (without material files).
    bool AddBuiltIns();
    // The groups of a library text; false with *error set ("line N: ...").
    bool ReadText(const std::string& text, std::string* error);
    // The record of a name (see CPlugModelShading::FindMaterialInLibrary), or null.
    const SPlugLibMaterial* Find(const CMwId& name, u32* outSurfaceId) const;

    SImporterLibGroup& GroupNamed(const std::string& name);
    // A fresh record of the group at position, or null when the group has the
    // name already (*twice set) or memory ran out.
    SPlugLibMaterial* AddMaterial(size_t position, const CMwId& name, bool* twice);
};
