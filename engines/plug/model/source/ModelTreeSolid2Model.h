#pragma once
// The conversion of an imported model into a solid model: every mesh of every
// level of detail becomes visuals with their level masks, the lights placed on
// the root become skeleton sockets, and the level switch distances are kept.
//
// Models placed on a node are instances: each placement exports the placed
// model's whole tree once more. The model is not changed: meshes go through
// the export path, which works on copies of its own.

#include "GmIso4.h"

class CPlugModel;
class CPlugModelMesh;
class CPlugSolid2Model;
class IClassicLog;
struct CrystalConvertParams;

// A new solid model with one reference for the caller, or null when a mesh
// cannot be exported. log may be null.
CPlugSolid2Model* ModelTree_ConvertToSolid2Model(CPlugModel* model, const CrystalConvertParams* params,
                                                 IClassicLog* log);
// Appends the visuals of mesh, placed by location, drawn at the levels of
// lodMask. False when the export path fails or an influence names no joint of
// the solid's skeleton.
bool ModelTree_ExportMeshToSolid2Model(CPlugModelMesh* mesh, const GmIso4& location, u32 lodMask,
                                       CPlugSolid2Model* solid, const CrystalConvertParams* params, IClassicLog* log);
