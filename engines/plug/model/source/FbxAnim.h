#pragma once
// Skeletons and clips from FBX files: opening a file through our FBX layer,
// sampling a skeleton's pose in a take, the skeleton import and the bakes of
// takes into an animation file (CPlugAnimFile::ImportFbxSkel, BakeFbxFile and
// BakeFbxTakes are defined beside these helpers).
//
// FBX times are 64-bit ticks, 46186158 per millisecond; every take starts at
// tick 0 (its first frame). Translations read from a file are multiplied by
// scale and the file's unit in metres (its UnitScaleFactor x 0.01, as its
// meshes are).

#include "FastBuffer.h"
#include "FbxLayer.h"
#include "GmIso4.h"
#include "MwId.h"

#include <memory>
#include <string>
#include <vector>

class CPlugAnimFile;
class CPlugSkel;
class IClassicLog;

constexpr s64 FbxAnim_TicksPerMs = 46186158;
// A take that would give more keys fails its clip.
constexpr u32 FbxAnim_MaxKeyCount = 1000000;
// Key periods are whole milliseconds: a take of a faster rate fails its clip.
constexpr u32 FbxAnim_MaxFramesPerSecond = 1000;
constexpr s64 FbxAnim_MinFrameTicks = FbxAnim_TicksPerMs;
// A skeleton's joint count is a u16 whose 0xFFFF means none.
constexpr u32 FbxAnim_MaxJointCount = 0xFFFE;

// An open file: the manager, the importer (null once destroyed), the scene
// with its evaluator, and the names of the file's takes in the file's order.
struct SFbxAnimScene
{
    std::unique_ptr<torvufbx::Manager> Manager;
    std::unique_ptr<torvufbx::Importer> Importer;
    torvufbx::Scene Scene;
    torvufbx::Evaluator Evaluator;
    std::vector<std::string> TakeNames;
    std::string FileName; // the file's own name, without its folders, for the messages

    const torvufbx::Node* FindNode(const char* name) const;
    // What a message about a take the file lacks ends with: " in Hero.fbx
    // (its takes: "Armature|Init", "Armature|Run")", the first
    // FbxAnim_ListedTakes of them and how many more.
    std::string DescribeTakes() const;
};

constexpr u32 FbxAnim_ListedTakes = 20;

using FbxAnim_JointNodes = std::vector<const torvufbx::Node*>;

// The key times of a take in ticks: from start by one frame, while below stop
// when looping, else up to and including stop.
struct SFbxAnimKeyTimes
{
    s64 Start = 0;
    s64 Step = 0;
    u32 Count = 0;

    s64 At(u32 k) const { return Start + s64(k) * Step; }
};

bool FbxAnim_OpenScene(const char* path, SFbxAnimScene& scene, IClassicLog* log);
// Appends the joints under node (node first) to the skeleton's names and
// parents and to nodes; false, with a message, beyond FbxAnim_MaxJointCount.
bool FbxAnim_CollectJoints(CPlugSkel& skel, const torvufbx::Node& node, FbxAnim_JointNodes& nodes, u16 parent,
                           IClassicLog* log);
// True when a node of that name is no joint: "#..." or one that names a nub, a
// tag or the footsteps.
bool FbxAnim_IsSkippedNode(const char* name);
// The nodes named like the list, none where the scene has no such node.
void FbxAnim_FindJointNodes(const SFbxAnimScene& scene, const CFastBuffer<CMwId>& names, FbxAnim_JointNodes& nodes);
// Bind matrices and model transforms of one joint per node, from the nodes'
// global transforms at time 0 in the evaluator's take (identity for no node);
// flags zeroed, caches not computed. A skeleton that has one joint per node
// keeps its names and parents; any other is rebuilt with one joint per node,
// named from names, each under its nearest ancestor among the nodes.
void FbxAnim_SampleBindSkel(const SFbxAnimScene& scene, const CFastBuffer<CMwId>& names,
                            const FbxAnim_JointNodes& nodes, f32 scale, CPlugSkel& skel);

void FbxAnim_SampleNode(const SFbxAnimScene& scene, s64 time, const torvufbx::Node* node, f32 scale,
                        GmQuatTrans& out);
void FbxAnim_SampleModel(const SFbxAnimScene& scene, s64 time, const CPlugSkel& skel, const FbxAnim_JointNodes& nodes,
                         f32 scale, CFastBuffer<GmQuatTrans>& out);
void FbxAnim_SampleLocal(const SFbxAnimScene& scene, s64 time, const CPlugSkel& skel, const FbxAnim_JointNodes& nodes,
                         f32 scale, CFastBuffer<GmQuatTrans>& out);
bool FbxAnim_SampleFirstFrame(SFbxAnimScene& scene, const CPlugSkel& skel, const char* takeName,
                              const FbxAnim_JointNodes& nodes, f32 scale, CFastBuffer<GmQuatTrans>& out,
                              IClassicLog* log);
bool FbxAnim_SampleFirstFrameModel(SFbxAnimScene& scene, const CPlugSkel& skel, const char* takeName,
                                   const FbxAnim_JointNodes& nodes, f32 scale, CFastBuffer<GmQuatTrans>& out,
                                   IClassicLog* log);

// The key times of the take set as the evaluator's context; false, with a
// message naming the clip, for a frame shorter than FbxAnim_MinFrameTicks, a
// stop before the start or more than FbxAnim_MaxKeyCount keys.
bool FbxAnim_GetKeyTimes(const torvufbx::Take& take, bool looping, const char* clipName, SFbxAnimKeyTimes& out,
                         IClassicLog* log);
// The root's yaw at a time: the x and z parts of the Dummy_Root's negated Y
// axis; 0 without a node or when that axis has no horizontal part.
f32 FbxAnim_GetRootYaw(const SFbxAnimScene& scene, s64 time, const torvufbx::Node* dummyRoot, f32 scale);
// Joint 0 turned by the inverse of the rotation by yaw about Y.
void FbxAnim_ApplyRootYaw(f32 yaw, GmQuatTrans& joint);

bool FbxAnim_BakeClipFromTake(SFbxAnimScene& scene, CPlugAnimFile& file, u32 clipPosition, const char* takeName,
                              f32 scale, IClassicLog* log);
