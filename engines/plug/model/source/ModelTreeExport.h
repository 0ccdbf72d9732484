#pragma once
// The export of a model tree into a scene tree, node by node: each model node
// becomes a CPlugTree with its location, function tree and name; child
// generators become generator or light nodes; LOD meshes become visual nodes
// (a CPlugTreeVisualMip when they have several levels); collision meshes
// become surfaces on the node or on children of their own.

#include "ClassicTypes.h"
#include "GmIso4.h"

class CPlugModel;
class CPlugModelLodMesh;
class CPlugSolid;
class CPlugModelTree;
class CPlugTree;
struct CrystalConvertParams;
class IClassicLog;
struct SPlugExportedPart;

// A location nearly equal to the identity stores the identity with UseLocation
// clear; any other is stored with UseLocation set.
void ModelTree_SetTreeLocation(CPlugTree* tree, const GmIso4& location);

// Puts each exported part (a visual with its material) into a node under
// parent; a single part goes onto a childless parent itself when the
// parameters allow it.
void PlugModelTools_VisMatsExportToTree(const SPlugExportedPart* parts, u32 count, CPlugTree* parent,
                                        const CrystalConvertParams* params);

// The visual nodes of one LOD mesh placed at location, under parent. Empty
// mesh places are passed over.
void ModelTree_ExportLodMeshToPlugTree(CPlugModelLodMesh* lodMesh, const GmIso4& location, CPlugTree* parent,
                                       const CrystalConvertParams* params, IClassicLog* log);

// A new scene tree (never null, no reference taken: the caller holds it as a
// solid holds its tree, or deletes it) for the node
// and everything below it.
CPlugTree* ModelTree_ExportToPlugTree(CPlugModelTree* node, const CrystalConvertParams* params, IClassicLog* log);

// The scene tree of a whole model (an empty tree without a model tree), its
// visibility and boxes updated and, when the parameters ask for it, geometry
// that every level of a mip repeats hoisted out of it. No reference taken.
// The export works on a copy of the model tree, flattened, with its LOD
// meshes and surfaces merged, its positions quantised (on a deep copy: the
// model's meshes never change) and its LOD meshes split by grid as the
// parameters and the model ask.
CPlugTree* ModelTree_ConvertToPlugTree(CPlugModel* model, const CrystalConvertParams* params, IClassicLog* log);
// A new solid (no reference taken) holding ModelTree_ConvertToPlugTree's tree.
CPlugSolid* ModelTree_ConvertToSolid(CPlugModel* model, const CrystalConvertParams* params, IClassicLog* log);
