#pragma once
// The Collada reader: a ".dae" document becomes a new CPlugModel whose model
// tree mirrors the document's visual scene, with one merged, triangulated
// CPlugModelMesh per geometry. It reads a small subset: the unit, positions,
// normals, up to three texture-coordinate sets (each source through its
// accessor), triangles, polygon lists and polygons with one material name
// each (a primitive without one gets a slot "NoMat"), and the node hierarchy
// (names, translations, rotations, scales and matrices composed in document
// order, every geometry instance, nodes placed again by <instance_node>). A
// skin or morph controller places its geometry as an instance would, a skin
// at its bind shape; its weights and targets are not read. The document's up
// axis is turned to the engine's (+Y) on the scene's root, after the unit.
// Effects, materials, images, lights, cameras, animations and the <lookat>
// and <skew> transforms are left to the document; primitives and controllers
// it does not read are reported, and so is a scene that places nothing.
//
// Every count, offset and index of the document is checked against the lists
// it refers to, every number it keeps must be finite and the unit a length
// above 0; a document that does not fit together gives a message and no model.
// What a scene places, every copy counted, is held to ModelTree_ImportBudget
// before it is built. Numbers written with a decimal comma read as decimals.
// Not re-entrant: scratch lists are kept from one read to the next.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmVec.h"

#include <tinyxml2.h>

#include <cstdio>

class CClassicBuffer;
class CMwNod;
class CPlugModel;
class CPlugModelTree;
class IClassicLog;
struct SMeshConsolidateParams;

struct SColladaImportOptions
{
    // Non-zero: every material slot is named "NoMat" instead of its material.
    u32 NoMaterialNames = 0;
    // Applied to every length read, with the document's unit.
    f32 Scale = 1.f;
};

// Reads the whole buffer from its position. A new model (reference count 0)
// or null, with the reason written to log (may be null). mergeParams go to the
// merge of a geometry's primitives.
CPlugModel* CPlugFileModelCollada_CreateModel(CClassicBuffer& source, const SColladaImportOptions& options,
                                              IClassicLog* log, const SMeshConsolidateParams* mergeParams);
// The same from an open file, read from its start to its end into the
// document alone (a large source is not held twice while it is parsed).
CPlugModel* CPlugFileModelCollada_CreateModelFromFile(std::FILE* source, const SColladaImportOptions& options,
                                                      IClassicLog* log, const SMeshConsolidateParams* mergeParams);

// One scene node and its descendants; null when none of them holds a mesh, or
// when the hierarchy is refused (deeper than 4096 levels, a transform that is
// not finite, past the import budget, a geometry placed more than 32767
// times). Reports nothing; <instance_node> children are not followed.
CPlugModelTree* Collada_BuildSceneNode(const tinyxml2::XMLElement* node, const CFastBuffer<CMwNod*>& geometries,
                                       f32 scale);

// The float_array of a source as triples or pairs, through the source's
// accessor when it has one, else packed. Values beyond "count" are reported and
// not read. False, with a message, when "count" is absent, not a multiple of
// the item size (without an accessor), more than the text holds, when the
// accessor does not fit the array or a value is not finite (the array is then
// empty). A decimal comma between digits reads as the point.
bool Collada_ReadFloatArray3(const tinyxml2::XMLElement* source, CFastBuffer<GmVec3>& out, IClassicLog* log);
bool Collada_ReadFloatArray2(const tinyxml2::XMLElement* source, CFastBuffer<GmVec2>& out, IClassicLog* log);

// The first element whose "id" equals url without its first character (the
// "#" of a local reference).
const tinyxml2::XMLElement* Collada_FindElementById(const CFastBuffer<const tinyxml2::XMLElement*>& elements,
                                                    const char* url);
// The source an input names, or null with a message.
const tinyxml2::XMLElement* Collada_FindInputSource(const tinyxml2::XMLElement* input,
                                                    const CFastBuffer<const tinyxml2::XMLElement*>& sources,
                                                    IClassicLog* log);
