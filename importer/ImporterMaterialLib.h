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
// group line applies to the last DMaterial.

#include "MwId.h"
#include "PlugLibMaterial.h"

#include <deque>
#include <string>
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

    // The built-in groups (without material files).
    bool AddBuiltIns();
    // The groups of a library text; false with *error set ("line N: ...").
    bool ReadText(const std::string& text, std::string* error);
    // The record of a name (see CPlugModelShading::FindMaterialInLibrary), or null.
    const SPlugLibMaterial* Find(const CMwId& name, u32* outSurfaceId) const;
};
