#pragma once
// The FBX bridge: an FBX file, read through our FBX layer, becomes a new
// CPlugModel whose model tree mirrors the file's node hierarchy, with one model
// mesh per kept mesh node (baked into scene space) and, by the options'
// skeleton kind, a skeleton built from the file's joints.

#include "FastBuffer.h"
#include "GmIso4.h"

#include <string>
#include <vector>

namespace torvufbx
{
struct Matrix;
struct Node;
struct Scene;
} // namespace torvufbx

class CGameCtnImporterMeshOptions;
struct SGameCtnImporterMeshLight;
class CPlugLightUserModel;
class CPlugModel;
class CPlugModelTree;
class CPlugSkel;
class IClassicLog;

// The joints of a sub-tree, parent first (depth-first pre-order).
struct SFbxImportJointList
{
    std::vector<std::string> Names;
    std::vector<u16> Parents;
    std::vector<GmIso4> Locations;
};

// Entry: a new model (reference count 0) or null. The path is UTF-8; the log
// may be null.
// With readerFailed, *readerFailed tells whether the FBX reader itself
// crashed on the file (then the model is null).
CPlugModel* FbxImport_CreateModel(const char* path, const CGameCtnImporterMeshOptions& options, IClassicLog* log,
                                  bool* readerFailed = nullptr);
CPlugModel* FbxImport_LoadAndConvert(const char* path, const CGameCtnImporterMeshOptions& options, IClassicLog* log,
                                     bool* readerFailed = nullptr);
// The conversion of a scene already read; its meshes are triangulated in place.
CPlugModel* FbxImport_ConvertScene(const CGameCtnImporterMeshOptions& options, f32 scale, torvufbx::Scene& scene,
                                   IClassicLog* log);
CPlugSkel* FbxImport_BuildSkel(const CGameCtnImporterMeshOptions& options, const torvufbx::Node& root, f32 scale,
                               IClassicLog* log);
CPlugSkel* FbxImport_FindSkelRoot(const CGameCtnImporterMeshOptions& options, const torvufbx::Node& root, f32 scale,
                                  IClassicLog* log);
void FbxImport_ConvertNode(const CGameCtnImporterMeshOptions& options, f32 scale, const torvufbx::Node& node,
                           SFbxImportJointList& joints, u16 parentIndex);
CPlugModelTree* FbxImport_ConvertNodeTree(const CGameCtnImporterMeshOptions& options, f32 scale,
                                          const CPlugSkel* skel, torvufbx::Node& node, IClassicLog* log);
// The thirteen words of a parameter file's light replace the light model's
// parameters.
void FbxImport_ApplyLightParams(const SGameCtnImporterMeshLight& entry, CPlugLightUserModel& model);
bool FbxImport_IsMeshNameKept(const char* name, const CGameCtnImporterMeshOptions& options);
torvufbx::Matrix FbxImport_GetGeometricMatrix(const torvufbx::Node& node);
// The matrix's 3 x 3 part as the rotation, its translation times the scale.
GmIso4 Fbx_ConvertMatrixToIso4(const torvufbx::Matrix& matrix, f32 scale);

// ASCII letters compared without case; a null text or affix never matches,
// and an affix longer than the text does not match.
bool Text_StartsWithNoCase(const char* text, const char* prefix);
bool Text_EndsWithNoCase(const char* text, const char* suffix);
