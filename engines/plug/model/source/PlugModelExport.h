#pragma once
// The export path: a model mesh becomes visuals ready for a solid model. One
// call runs every mesh tool in a fixed order (slot folding, triangulation,
// consolidation, normals, the split by material, material needs and UV
// layers, the split by joints, unique indexation, the split below 65536
// vertices, the vertex-cache order) and builds one visual per resulting
// piece: indexed triangles, sprites (their rectangles from the material's
// texture atlas or the mesh's grid) or lines. The input mesh is never changed.

#include "CrystalConvertParams.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNodRef.h"

class CPlugMaterial;
class CPlugModelMesh;
class CPlugVisual;
class IClassicLog;
struct SPlugLibMaterial;

// One exported piece. Material is the slot's own material (null when the
// material came from the library).
struct SPlugExportedPart
{
    CMwNodRef Visual;
    CMwId MaterialId;
    CMwNodRef Material;
    CMwNodRef MaterialUser;
    CFastString Name;
    // 1 when the visual's skin was made up for the material ("Default" joints
    // on a mesh without influences of its own): the visual is rigid, and who
    // places visuals must still place this one although it has a skin.
    u32 IsRigidSkin = 0;
};

// Pieces stay below 45 joints: the joint limit the export splits by.
constexpr u32 PlugExport_MaxJoints = 45;
// Pieces stay below 65536 vertices: indices are 16-bit.
constexpr u32 PlugExport_MaxIndexation = 0x10000;

// The joint name that stands for "no joint": the conversion maps it to joint 0.
const CMwId& PlugModelExport_GetDefaultJointId();

// What the export reads of a material's shaders. Shaders are read through
// these three alone: a material without shaders (or null) reads nothing (a
// needs word of 0, no layer, no layer list). The first two resolve the
// material's shaders.
// The union of the vertex inputs of the material's shaders, as a needs word.
u32 PlugModelExport_GetMaterialShaderFlags(CPlugMaterial* material);
// The most texture-coordinate layers one of the material's shaders reads.
u32 PlugModelExport_GetMaterialUvLayerCount(CPlugMaterial* material);
// The material's own layer map: per result layer, the mesh layer it is taken
// from, counted from 1.
void PlugModelExport_GetMaterialUvLayerList(const CPlugMaterial* material, CFastBuffer<u32>* sources);

// Lines for the console channel (level 2, channel "Console"): a hook so that
// the host (and the tests) can take them; by default they go to the engine log.
using PlugModelExport_ConsoleHook = void (*)(void* context, u32 level, const char* channel, const char* text);
void PlugModelExport_SetConsoleHook(PlugModelExport_ConsoleHook hook, void* context);
void PlugModelExport_WriteConsoleLine(const char* text);

struct CPlugModelExport
{
    // Material look-up: a library entry by the user's key or the identifier.
    // *material is released and *entry cleared first.
    static bool MeshResolveMaterial(CMwNodRef* material, const SPlugLibMaterial** entry, CMwNod* user,
                                    const CMwId& id, const SPlugLibMaterial* entries, u32 entryCount,
                                    void* fallbackContext, IClassicLog* log);
    // Gives the mesh exactly what its material's shaders read.
    static bool MeshMatchMaterialNeeds(CPlugModelMesh* mesh, const SPlugLibMaterial* entries, u32 entryCount,
                                       const CrystalConvertParams* params, IClassicLog* log);
    static bool MeshRemapUvsFromLibrary(CPlugModelMesh* mesh, const SPlugLibMaterial* entry, IClassicLog* log);
    static void MeshRemapArtistUvsFromMaterial(CPlugModelMesh* mesh, CPlugMaterial* material);
    static void MeshCheckUvNan(const CPlugModelMesh* mesh, const char* label, IClassicLog* log);
    static void MeshCheckQuantizeRange(CPlugModelMesh* mesh, f32 step, const GmIso4* location);

    // The whole path; parts are appended to out (those appended before a
    // failure stay). The mesh stays as it was unless the caller gives it up
    // (inputIsSpare: nothing reads it afterwards), which saves a copy of it.
    static bool NewExportPath(CPlugModelMesh* mesh, const GmIso4* location, const CrystalConvertParams* params,
                              CFastBuffer<SPlugExportedPart>* out, IClassicLog* log, bool inputIsSpare = false);
    // A new visual (one reference for the caller): triangles for a uniquely
    // indexed triangle mesh, else sprites, else lines; null without positions
    // or with none of the three.
    static CPlugVisual* MeshExportToVisual_NewPath(CPlugModelMesh* mesh, const CrystalConvertParams* params,
                                                   IClassicLog* log);
};
