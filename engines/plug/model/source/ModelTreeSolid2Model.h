#pragma once
// The conversion of an imported model into a solid model: every mesh of every
// level of detail becomes visuals with their level masks, the lights placed on
// the root become skeleton sockets, and the level switch distances are kept.
//
// The conversion works on its own copy of the tree, meshes included: models
// placed on a node become numbered instances whose lightmap charts are packed
// side by side, loose nodes are flattened into their kept ancestor with damage
// variants folded in, and the LOD meshes of a node are merged, as the
// parameters ask. The caller's model is not changed. On request the solid's
// lightmap coordinates are fitted into the unit square and measured into its
// pre-light record.

#include "GmIso4.h"

class CMwNodRef;
class CPlugModel;
class CPlugModelMesh;
class CPlugSolid2Model;
class IClassicLog;
struct CrystalConvertParams;

// A new solid model with one reference for the caller, or null when a mesh
// cannot be exported or the lightmap asked for cannot be made. log may be null.
CPlugSolid2Model* ModelTree_ConvertToSolid2Model(CPlugModel* model, const CrystalConvertParams* params,
                                                 IClassicLog* log);
// The same for a caller that has no more use for the model: it hands its
// reference over (model is empty on return), and the model is let go once its
// tree is copied. A mesh that nothing else holds then goes through the merge
// and the export as it is, without a copy of its own; the result is the same.
CPlugSolid2Model* ModelTree_ConvertToSolid2Model(CMwNodRef&& model, const CrystalConvertParams* params,
                                                 IClassicLog* log);
// Appends the visuals of mesh, placed by location, drawn at the levels of
// lodMask. False when the export path fails or an influence names no joint of
// the solid's skeleton.
bool ModelTree_ExportMeshToSolid2Model(CPlugModelMesh* mesh, const GmIso4& location, u32 lodMask,
                                       CPlugSolid2Model* solid, const CrystalConvertParams* params, IClassicLog* log);
