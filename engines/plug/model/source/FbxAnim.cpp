/*
 * Opens FBX scenes and turns their node animation into skeletons, pose groups, pose grids and
 * baked clips of an animation file. Sampling goes from a node's global matrix to a rigid model
 * pose per joint, then through the skeleton to local poses, which are copied into keys in joint
 * group order. The scene's evaluator is shared state: a take must be its context before nodes are
 * sampled, and sampling another take replaces it. CFileBake bakes a whole file, matching clips to
 * takes by name; the other path bakes single clips from named takes, with their channel curves.
 */
#include "FbxAnim.h"

#include "FbxImportScene.h"
#include "IClassicLog.h"
#include "PlugAnimBakedClip.h"
#include "PlugAnimChannelGroup.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugSkel.h"
#include "PlugSkelConvert.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

using torvufbx::Node;
using torvufbx::Take;

namespace
{

// Tries the part at each position of the text, ignoring case, so "HeadNub" contains "nub". An
// empty text contains nothing.
bool ContainsNoCase(const char* text, const char* part)
{
    const size_t n = std::strlen(part);
    for (; *text; text++)
    {
        size_t i = 0;
        // The u8 casts keep characters above 127 from reaching tolower as negative values, for
        // which it is undefined. The test of text[i] stops the compare at the text's end.
        while (i < n && text[i] && std::tolower(u8(text[i])) == std::tolower(u8(part[i])))
            i++;
        if (i == n)
            return true;
    }
    return false;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (std::tolower(u8(*a)) != std::tolower(u8(*b)))
            return false;
    // The loop ends when either string does, and the two are equal only when both have ended.
    // "Jaw" against "JawOpen" leaves a zero against 'O' and is refused.
    return *a == *b;
}

CMwId MakeId(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// Names go straight into string compares and %s messages here, so an id without a name gives an
// empty string instead of null.
const char* NameOf(CMwId id)
{
    const char* name = id.GetName();
    return name ? name : "";
}

// A node's global transform at a time as a rigid transform: rotation (scale
// split off) and translation times scale and the file's unit in metres, the
// unit the mesh import takes (FbxImport_LoadAndConvert), so that a skeleton
// fits its mesh whatever unit the file is written in.
GmIso4 SampleRigid(const SFbxAnimScene& scene, s64 time, const Node& node, f32 scale)
{
    // UnitScaleFactor is the file's unit in centimetres: a file in centimetres has 1, so with
    // scale 1 a translation of 150 becomes 1.5.
    const f32 metres = f32(scene.Scene.UnitScaleFactor * 0.01);
    const GmIso4 full = Fbx_ConvertMatrixToIso4(scene.Evaluator.GetGlobalTransform(node, time), scale * metres);
    GmIso4 rotation, scalePart;
    full.SplitRotationScale(&rotation, &scalePart);
    return rotation;
}

// The matrix must hold a pure rotation, as SampleRigid returns it; the quaternion has no place for
// a scale.
GmQuatTrans ToQuatTrans(const GmIso4& rigid)
{
    GmQuatTrans out;
    out.quat.SetFromMat3(rigid.rot);
    out.trans = rigid.trans;
    return out;
}

// The reference's inverse is composed with the pose, so a pose equal to its reference gives the
// identity.
GmQuatTrans Difference(const GmQuatTrans& reference, const GmQuatTrans& t)
{
    return PlugSkel_Compose(PlugSkel_Inverse(reference), t);
}

} // namespace

const Node* SFbxAnimScene::FindNode(const char* name) const
{
    // The search below is for descendants, so the root itself is compared first. The node returned
    // belongs to the scene and is valid only as long as the scene is.
    if (Scene.Root.Name == name)
        return &Scene.Root;
    return Scene.Root.FindDescendant(name);
}

// Fills the scene in the order its parts depend on each other: manager, importer, then nodes and
// takes. Each failure is logged and returns false before TakeNames and FileName are filled, so a
// caller must not go on with the scene.
bool FbxAnim_OpenScene(const char* path, SFbxAnimScene& scene, IClassicLog* log)
{
    scene.Manager = torvufbx::Manager::Create();
    if (!scene.Manager)
    {
        IClassicLog::Printf(log, "Unable to create the FBX SDK manager");
        return false;
    }
    scene.Manager->SetIoSettings("IOSRoot");
    // Our layer has the one reader, for ".fbx" files (binary and text alike).
    scene.Importer = std::make_unique<torvufbx::Importer>(*scene.Manager);
    if (!scene.Importer->Initialize(path))
    {
        IClassicLog::Printf(log, "Unable to initialize import for %s", path);
        return false;
    }
    if (!scene.Importer->Import(scene.Scene))
    {
        IClassicLog::Printf(log, "Unable to import file %s .Error reported:%s", path,
                            scene.Importer->GetErrorText().c_str());
        scene.Importer.reset();
        return false;
    }
    for (const Take& take : scene.Scene.Takes)
        scene.TakeNames.push_back(take.Name);
    scene.FileName = std::filesystem::path(path).filename().string();
    return true;
}

// The text starts with a blank because callers append it right after a quoted name. For a.fbx with
// the takes Walk and Run it reads: in a.fbx (its takes: "Walk", "Run").
std::string SFbxAnimScene::DescribeTakes() const
{
    std::string text = " in " + FileName;
    if (TakeNames.empty())
        return text + " (it holds no take)";
    text += " (its takes: ";
    // The limit keeps the message short for a file of many takes; the names left out are only
    // counted, so three over the limit end the text in "and 3 more".
    for (u32 i = 0; i < TakeNames.size() && i < FbxAnim_ListedTakes; i++)
        text += (i ? ", \"" : "\"") + TakeNames[i] + "\"";
    if (TakeNames.size() > FbxAnim_ListedTakes)
        text += " and " + std::to_string(TakeNames.size() - FbxAnim_ListedTakes) + " more";
    return text + ")";
}

// Tells which nodes become no joint. The '#' counts only as the first character, the other marks
// anywhere in the name and in either case. The name must not be null.
bool FbxAnim_IsSkippedNode(const char* name)
{
    return name[0] == '#' || ContainsNoCase(name, "Nub") || ContainsNoCase(name, "tag_") ||
           ContainsNoCase(name, "Footsteps");
}

// Appends to the skeleton's names and parents and to nodes in step, so that one index means the
// same joint in all three. At the joint limit it stops with what was added so far, and the caller
// must drop the skeleton.
bool FbxAnim_CollectJoints(CPlugSkel& skel, const Node& node, FbxAnim_JointNodes& nodes, u16 parent,
                           IClassicLog* log)
{
    // Depth first, each node before its children, without recursion: files
    // may nest nodes deeply.
    std::vector<std::pair<const Node*, u16>> pending = {{&node, parent}};
    while (!pending.empty())
    {
        const auto [at, atParent] = pending.back();
        pending.pop_back();
        // A skipped node's children are not pushed, so its whole subtree is left out with it.
        if (FbxAnim_IsSkippedNode(at->Name.c_str()))
            continue;
        if (skel.JointCount >= FbxAnim_MaxJointCount)
        {
            IClassicLog::Printf(log, "Too many joints in skeleton (more than %u)\r\n", FbxAnim_MaxJointCount);
            return false;
        }
        // The joint's index is the count before it grows. The children pushed below carry it as
        // their parent, so a parent has a lower index than its children.
        const u16 joint = skel.JointCount++;
        nodes.push_back(at);
        skel.JointNames.Add(MakeId(at->Name.c_str()));
        skel.Parents.Add(atParent);
        // Children are pushed last to first because the stack hands back the latest: A with
        // children B and C pushes C, then B, and the joints come out as A, B, C.
        for (u32 i = at->GetChildCount(); i-- > 0;)
            pending.emplace_back(at->GetChild(i), joint);
    }
    return true;
}

// A name without a node gives a null entry instead of being left out: nodes[i] must keep answering
// to names[i], and the samplers test for null.
void FbxAnim_FindJointNodes(const SFbxAnimScene& scene, const CFastBuffer<CMwId>& names, FbxAnim_JointNodes& nodes)
{
    nodes.clear();
    for (u32 i = 0; i < names.Count; i++)
        nodes.push_back(scene.FindNode(NameOf(names[i])));
}

// Reads the bind pose at time 0 of the take the evaluator is set to, so the caller sets the
// context first. A skeleton whose joint count already matches the nodes, as after
// FbxAnim_CollectJoints, keeps its names and parents; otherwise both are rebuilt here.
void FbxAnim_SampleBindSkel(const SFbxAnimScene& scene, const CFastBuffer<CMwId>& names,
                            const FbxAnim_JointNodes& nodes, f32 scale, CPlugSkel& skel)
{
    const u16 count = u16(std::min<size_t>(nodes.size(), FbxAnim_MaxJointCount));
    if (skel.JointCount != count)
    {
        // A bind skeleton of nodes found by name: each joint's parent is its
        // nearest ancestor among the nodes.
        skel.SetJointCount(count);
        std::unordered_map<const Node*, u16> jointOf;
        // When two names have found the same node, emplace keeps the first index.
        for (u16 i = 0; i < count; i++)
            if (nodes[i])
                jointOf.emplace(nodes[i], i);
        for (u16 i = 0; i < count; i++)
        {
            skel.JointNames[i] = i < names.Count ? names[i] : CMwId();
            skel.Parents[i] = PlugSkel_NoJoint;
            // Walks up past ancestors that are no joint. An ancestor with a later index is passed
            // over too, so that a parent precedes its child; with no match the joint stays a root.
            for (const Node* up = nodes[i] ? nodes[i]->Parent : nullptr; up; up = up->Parent)
                if (const auto found = jointOf.find(up); found != jointOf.end() && found->second < i)
                {
                    skel.Parents[i] = found->second;
                    break;
                }
        }
    }
    skel.BindMatrices.SetCount(count);
    skel.ModelTransforms.SetCount(count);
    skel.JointFlags.SetCount(count);
    skel.JointFlags.Fill(0);
    for (u16 i = 0; i < count; i++)
    {
        GmIso4 bind;
        bind.SetIdentity();
        if (nodes[i])
            bind = SampleRigid(scene, 0, *nodes[i], scale);
        // Both forms hold the same global transform, the identity for a joint without a node.
        // FbxAnim_SampleModel falls back on ModelTransforms for joints it cannot sample.
        skel.BindMatrices[i] = bind;
        skel.ModelTransforms[i] = ToQuatTrans(bind);
    }
}

void FbxAnim_SampleNode(const SFbxAnimScene& scene, s64 time, const Node* node, f32 scale, GmQuatTrans& out)
{
    out = node ? ToQuatTrans(SampleRigid(scene, time, *node, scale)) : PlugAnim_IdentityTransQuat();
}

// Gives every joint the skeleton's own model transform first, then overwrites the joints for which
// a node was found. The result is in the skeleton's joint order even when nodes follows the source
// joints of a retarget record.
void FbxAnim_SampleModel(const SFbxAnimScene& scene, s64 time, const CPlugSkel& skel, const FbxAnim_JointNodes& nodes,
                         f32 scale, CFastBuffer<GmQuatTrans>& out)
{
    out.SetCount(skel.JointCount);
    for (u32 j = 0; j < skel.JointCount; j++)
        out[j] = j < skel.ModelTransforms.Count ? skel.ModelTransforms[j] : PlugAnim_IdentityTransQuat();
    const SPlugSkelRetarget* retarget = skel.Retarget;
    for (size_t i = 0; i < nodes.size(); i++)
    {
        // The joint keeps the skeleton's transform from the loop above; FbxAnim_SampleNode would
        // replace it with the identity.
        if (!nodes[i])
            continue;
        GmQuatTrans t;
        FbxAnim_SampleNode(scene, time, nodes[i], scale, t);
        if (!retarget)
        {
            if (i < out.Count)
                out[u32(i)] = t;
            continue;
        }
        // With a retarget record node i is source joint i.
        const u32 c = i < retarget->SourceToJoint.Count ? retarget->SourceToJoint[u32(i)] : 0xFFFFFFFFu;
        // A source joint past the end of the map got 0xFFFFFFFF above, so it fails this test like
        // one mapped outside the skeleton.
        if (c >= out.Count)
            continue;
        // The offset acts on the rotation alone: both operands are composed without translation,
        // and the sampled translation is taken over unchanged. A joint without an offset gets the
        // identity quaternion, w first.
        const GmQuat offset = c < retarget->RotationOffsets.Count ? retarget->RotationOffsets[c] : GmQuat{1, 0, 0, 0};
        out[c] = {PlugSkel_Compose({t.quat, {0, 0, 0}}, {offset, {0, 0, 0}}).quat, t.trans};
    }
}

// Global transforms are sampled and made local afterwards because the skeleton's parents, not the
// file's, decide what local means: the skeleton may leave out nodes of the file or map them to
// other joints.
void FbxAnim_SampleLocal(const SFbxAnimScene& scene, s64 time, const CPlugSkel& skel, const FbxAnim_JointNodes& nodes,
                         f32 scale, CFastBuffer<GmQuatTrans>& out)
{
    CFastBuffer<GmQuatTrans> model;
    FbxAnim_SampleModel(scene, time, skel, nodes, scale, model);
    skel.ModelToLocal(model, out);
}

namespace
{

// Finds the take, makes it the evaluator's context and reads its span.
const Take* SetTake(SFbxAnimScene& scene, const char* takeName, IClassicLog* log)
{
    // The context is untouched when the take is missing, so callers must not sample then: they
    // would read the take set before.
    const Take* take = scene.Scene.FindTake(takeName);
    if (!take)
    {
        IClassicLog::Printf(log, "Take not found \"%s\"%s\r\n", takeName, scene.DescribeTakes().c_str());
        return nullptr;
    }
    // Every take of the layer has its span (Assimp gives each one), so the
    // take information is always found.
    scene.Evaluator.SetContext(take);
    return take;
}

} // namespace

// Leaves the evaluator set to this take, so a caller that goes on with another one must set the
// context again. When the take is missing, out stays as it was.
bool FbxAnim_SampleFirstFrame(SFbxAnimScene& scene, const CPlugSkel& skel, const char* takeName,
                              const FbxAnim_JointNodes& nodes, f32 scale, CFastBuffer<GmQuatTrans>& out,
                              IClassicLog* log)
{
    const Take* take = SetTake(scene, takeName, log);
    if (!take)
        return false;
    FbxAnim_SampleLocal(scene, take->Start, skel, nodes, scale, out);
    return true;
}

// The same first frame left in model space, the form in which the pose grids gather their poses.
bool FbxAnim_SampleFirstFrameModel(SFbxAnimScene& scene, const CPlugSkel& skel, const char* takeName,
                                   const FbxAnim_JointNodes& nodes, f32 scale, CFastBuffer<GmQuatTrans>& out,
                                   IClassicLog* log)
{
    const Take* take = SetTake(scene, takeName, log);
    if (!take)
        return false;
    FbxAnim_SampleModel(scene, take->Start, skel, nodes, scale, out);
    return true;
}

// Writes Start and Step at once but Count only after every check, so out may be used only when
// this returns true.
bool FbxAnim_GetKeyTimes(const Take& take, bool looping, const char* clipName, SFbxAnimKeyTimes& out,
                         IClassicLog* log)
{
    out.Start = take.Start;
    out.Step = take.FrameTicks;
    if (out.Step <= 0)
    {
        IClassicLog::Printf(log, "Frame of no time for anim stack \"%s\"\r\n", clipName);
        return false;
    }
    // The key period is stored in whole milliseconds, truncated: a shorter
    // frame would play in no time at all.
    if (out.Step < FbxAnim_MinFrameTicks)
    {
        IClassicLog::Printf(log, "Frame shorter than 1 ms for anim stack \"%s\" (more than %u frames per second)\r\n",
                            clipName, FbxAnim_MaxFramesPerSecond);
        return false;
    }
    if (take.Stop < take.Start)
    {
        IClassicLog::Printf(log, "Anim stack \"%s\" stops before it starts\r\n", clipName);
        return false;
    }
    // The cast relies on the check above: a negative span would turn into a huge unsigned one.
    const u64 span = u64(take.Stop - take.Start);
    const u64 step = u64(out.Step);
    // A looping clip leaves out a key that falls on its end, where the loop is back at its start.
    // With a step of 10, a span of 30 gives 4 keys (0, 10, 20, 30), or 3 when looping; a span of
    // 35 gives 4 both ways. The limit is tested in 64 bits, before the count is narrowed.
    const u64 count = looping ? (span + step - 1) / step : span / step + 1;
    if (count > FbxAnim_MaxKeyCount)
    {
        IClassicLog::Printf(log, "Too many keys for anim stack \"%s\" (more than %u)\r\n", clipName,
                            FbxAnim_MaxKeyCount);
        return false;
    }
    out.Count = u32(count);
    return true;
}

// Reads the node's heading about the Y axis from two elements of its rotation matrix.
// FbxAnim_ApplyRootYaw takes the same angle out of a joint.
f32 FbxAnim_GetRootYaw(const SFbxAnimScene& scene, s64 time, const Node* dummyRoot, f32 scale)
{
    // Without the node the root is the identity: yaw 0 (the signed zeros of
    // an identity would give -pi and turn every clip half round).
    if (!dummyRoot)
        return 0.0f;
    GmQuatTrans root;
    FbxAnim_SampleNode(scene, time, dummyRoot, scale, root);
    GmMat3 m;
    m.SetFromQuat(root.quat);
    // With both elements near zero the axis they belong to stands almost along Y, and its heading
    // would be mere rounding noise.
    if (std::fabs(m.m01) < 1e-6f && std::fabs(m.m21) < 1e-6f)
        return 0.0f;
    // The yaw is 0 when m01 is 0 and m21 is -1. With m01 = -1 and m21 = 0 it is a quarter turn,
    // pi/2.
    return std::atan2(-m.m01, -m.m21);
}

void FbxAnim_ApplyRootYaw(f32 yaw, GmQuatTrans& joint)
{
    // The rotation by minus yaw about Y, w first and built from the half angle: a yaw of pi/2
    // gives about {0.707, 0, -0.707, 0}.
    const GmQuat inverse = {std::cos(yaw * 0.5f), 0.0f, -std::sin(yaw * 0.5f), 0.0f};
    joint = PlugSkel_Compose({inverse, {0, 0, 0}}, joint);
}

namespace
{

// One key of a clip: the local pose, the root turned when asked, the group's
// joints copied into the key (less a reference when given).
struct SClipBake
{
    SFbxAnimScene& Scene;
    const CPlugSkel& Skel;
    const FbxAnim_JointNodes& Nodes;
    const Node* DummyRoot;
    f32 Scale;
    const CFastBuffer<GmQuatTrans>* Reference = nullptr;

    // Writes one row of transforms per key, in the order of the joint group. The evaluator must be
    // set to the clip's take, and baked must have its joint group. The whole skeleton is sampled
    // even for a small group, since a joint's local transform depends on its parent, which the
    // group may leave out.
    void BakeKeys(CPlugAnimBakedClip& baked, const SFbxAnimKeyTimes& times) const
    {
        const CPlugAnimJointGroup& group = *baked.JointGroup;
        const u32 stride = group.Joints.Count;
        const bool turnsRoot = baked.Params.Flags & PlugAnimClip_RootRotation;
        CFastBuffer<GmQuatTrans> local;
        for (u32 k = 0; k < times.Count; k++)
        {
            FbxAnim_SampleLocal(Scene, times.At(k), Skel, Nodes, Scale, local);
            // Joint 0 is taken as the root. It is turned before the joints are copied, so the key
            // holds the turned root; the yaw taken out is kept beside the keys, in the fourth
            // component.
            if (turnsRoot)
            {
                const f32 yaw = FbxAnim_GetRootYaw(Scene, times.At(k), DummyRoot, Scale);
                if (local.Count > 0)
                    FbxAnim_ApplyRootYaw(yaw, local[0]);
                if (k < baked.RootRotations.Count)
                    baked.RootRotations[k] = {0.0f, 0.0f, 0.0f, yaw};
            }
            for (u32 g = 0; g < stride; g++)
            {
                const u16 joint = group.Joints[g];
                // A group joint beyond the sampled pose is written as the identity.
                GmQuatTrans t = joint < local.Count ? local[joint] : PlugAnim_IdentityTransQuat();
                if (Reference && joint < Reference->Count)
                    t = Difference((*Reference)[joint], t);
                // Keys lie one after another: with 20 joints in the group, joint 3 of key 2 is at
                // 2 * 20 + 3 = 43. The sum is formed in 64 bits so that it cannot wrap before the
                // bounds test.
                const u64 at = u64(k) * stride + g;
                if (at < baked.Keys.Count)
                    baked.Keys[u32(at)] = t;
            }
        }
    }
};

// Keys x joints TransQuats must fit the 32-bit counts of the keys' buffer.
bool FitsKeyBuffer(u32 keyCount, u32 joints, const char* clipName, IClassicLog* log)
{
    // The first factor is widened before the multiplication, so the product is not cut to 32 bits.
    // The limit is on bytes, not on the number of transforms.
    if (u64(keyCount) * joints * sizeof(GmQuatTrans) <= 0x7FFFFFFFu)
        return true;
    IClassicLog::Printf(log, "Too many keys for anim stack \"%s\"\r\n", clipName);
    return false;
}

SPlugAnimKeyTiming MakeTiming(const SFbxAnimKeyTimes& times, bool looping)
{
    SPlugAnimKeyTiming timing;
    timing.KeyCount = times.Count;
    // At 30 frames per second a frame lasts 33.33 ms and 33 is stored.
    timing.KeyPeriodMs = u32(times.Step / FbxAnim_TicksPerMs);
    timing.Flag = looping ? 1u : 0u;
    return timing;
}

CPlugAnimJointGroup* GroupOfClip(CPlugAnimFile& file, const CPlugAnimClip& clip, IClassicLog* log)
{
    // A negative position means no group. The skeleton is tested here as well, so callers may use
    // the group's Skel without a test of their own. The group returned still belongs to the file.
    const s32 at = clip.JointGroupPosition;
    if (at < 0 || u32(at) >= file.JointGroups.Count || !file.JointGroups[u32(at)]->Skel)
    {
        IClassicLog::Printf(log, "No joint group for clip \"%s\"\r\n", NameOf(clip.Name));
        return nullptr;
    }
    return file.JointGroups[u32(at)];
}

} // namespace

// Adds one skeleton to the file, made from the named node and the nodes under it. On each failure
// the list of skeletons stays unchanged.
bool CPlugAnimFile::ImportFbxSkel(const char* path, CMwId initTake, CMwId name, const char* rootNodeName, u32 type,
                                  f32 scale, IClassicLog* log)
{
    SFbxAnimScene scene;
    if (!FbxAnim_OpenScene(path, scene, log))
        return false;
    const Take* take = scene.Scene.FindTake(NameOf(initTake));
    if (!take)
    {
        // A skeleton asked for and not made is a failure.
        IClassicLog::Printf(log, "Init take not found \"%s\"%s\r\n", NameOf(initTake), scene.DescribeTakes().c_str());
        return false;
    }
    // Set before the joints are sampled, because FbxAnim_SampleBindSkel reads the bind pose
    // through this context.
    scene.Evaluator.SetContext(take);
    CPlugSkel* skel = new CPlugSkel();
    // Held from here on, so each early return below needs its own Release.
    skel->AddRef();
    FbxAnim_JointNodes nodes;
    const char* rootName = rootNodeName ? rootNodeName : "";
    const Node* root = scene.FindNode(rootName);
    if (!root)
    {
        // An empty skeleton is of no use to the clips: the import fails.
        IClassicLog::Printf(log, "Skel root node not found \"%s\"\r\n", rootName);
        skel->Release();
        return false;
    }
    if (!FbxAnim_CollectJoints(*skel, *root, nodes, PlugSkel_NoJoint, log))
    {
        skel->Release();
        return false;
    }
    FbxAnim_SampleBindSkel(scene, skel->JointNames, nodes, scale, *skel);
    // Type 1 keeps the joints as the file has them. Any other type converts them to the humanoid
    // names, and the collected skeleton is released once the conversion has read it.
    if (type == 1)
        skel->ComputeJointCaches();
    else
    {
        CPlugSkel* converted = Skel_ConvertToTorvuSkel(skel, PlugSkelNames_Humanoid, log);
        skel->Release();
        if (!converted)
            return false;
        converted->AddRef();
        skel = converted;
    }
    skel->Name = name;
    // The reference held here is not released on success; it stays with the list's entry.
    Skels.Add(skel);
    return true;
}

namespace
{

// Bakes one whole file for one skeleton. Scene, file and skeleton are held by reference and must
// outlive the object, and the node pointers lead into the scene. Run looks the nodes up first
// because the later steps sample through them.
class CFileBake
{
public:
    CFileBake(SFbxAnimScene& scene, CPlugAnimFile& file, CPlugSkel& skel, f32 scale, IClassicLog* log)
        : Scene(scene), File(file), Skel(skel), Scale(scale), Log(log)
    {
    }

    // The order matters: the init take gives the retarget offsets that later sampling applies, and
    // the take clips must exist before the loop that bakes clips. A false return does not undo
    // what was written before it.
    bool Run(CMwId initTake, bool importAllTakes, const u32* ownTakeClips, u32 ownTakeClipCount)
    {
        DummyRoot = Scene.FindNode("Dummy_Root");
        FbxAnim_FindJointNodes(Scene, Skel.Retarget ? Skel.Retarget->SourceJointNames : Skel.JointNames, Nodes);
        if (!ReadInitTake(initTake) || !BakePoseGroups())
            return false;
        BakePoseGrids();
        if (importAllTakes)
            AddTakeClips();
        // Sized after AddTakeClips, so that the clips it added have an entry too. Positions
        // outside the clips are ignored.
        std::vector<bool> ownTake(File.Clips.Count, false);
        for (u32 i = 0; i < ownTakeClipCount; i++)
            if (ownTakeClips[i] < ownTake.size())
                ownTake[ownTakeClips[i]] = true;
        for (u32 c = 0; c < File.Clips.Count; c++)
            if (!BakeClip(*File.Clips[c], c < ownTake.size() && ownTake[c]))
                return false;
        const CMwId jaw = MakeId("LowerJaw");
        // Goes over every baked clip the file holds, also those from before this bake.
        for (u32 b = 0; b < File.BakedClips.Count; b++)
            File.BakedClips[b]->FillRestTransform(jaw);
        return true;
    }

private:
    // A missing init take is logged but does not stop the bake; a retarget record then keeps the
    // offsets it has. Only a failed conversion of the source bind pose returns false.
    bool ReadInitTake(CMwId initTake)
    {
        const Take* take = Scene.Scene.FindTake(NameOf(initTake));
        if (!take)
        {
            IClassicLog::Printf(Log, "Init take not found \"%s\"%s\r\n", NameOf(initTake),
                                Scene.DescribeTakes().c_str());
            return true;
        }
        Scene.Evaluator.SetContext(take);
        if (!Skel.Retarget)
            return true;
        // A temporary skeleton of the source joints. It is converted only to obtain the rotation
        // offsets, which replace those in Skel; both temporaries are released again.
        CPlugSkel* bind = new CPlugSkel();
        bind->AddRef();
        FbxAnim_SampleBindSkel(Scene, Skel.Retarget->SourceJointNames, Nodes, Scale, *bind);
        CPlugSkel* converted = Skel_ConvertToTorvuSkel(bind, PlugSkelNames_Humanoid, Log);
        bind->Release();
        if (!converted)
            return false;
        converted->AddRef();
        if (converted->Retarget)
            Skel.Retarget->RotationOffsets.Copy(converted->Retarget->RotationOffsets);
        converted->Release();
        return true;
    }

    // Each pose is the first frame of the take it names. A missing pose take is logged and leaves
    // that pose's transforms as they were, while a missing reference take ends the bake.
    bool BakePoseGroups()
    {
        CFastBuffer<GmQuatTrans> reference, pose;
        for (u32 p = 0; p < File.PoseGroups.Count; p++)
        {
            CPlugAnimPoseGroup& group = *File.PoseGroups[p];
            const bool difference = group.HasDifferenceFromClip != 0;
            // A pose group whose reference cannot be sampled fails the bake
            // (dropping it and the groups after it would lose them silently).
            if (difference && !FbxAnim_SampleFirstFrame(Scene, Skel, NameOf(group.DifferenceFromClip), Nodes, Scale,
                                                        reference, Log))
                return false;
            if (!group.JointGroup)
                continue;
            // The poses were sized when the group was added.
            const u32 stride = group.JointGroup->Joints.Count;
            for (u32 k = 0; k < group.PoseNames.Count && k < group.PoseCount; k++)
            {
                if (!FbxAnim_SampleFirstFrame(Scene, Skel, NameOf(group.PoseNames[k]), Nodes, Scale, pose, Log))
                    continue;
                for (u32 g = 0; g < stride; g++)
                {
                    const u16 joint = group.JointGroup->Joints[g];
                    GmQuatTrans t = joint < pose.Count ? pose[joint] : PlugAnim_IdentityTransQuat();
                    if (difference && joint < reference.Count)
                        t = Difference(reference[joint], t);
                    const u64 at = u64(k) * stride + g;
                    if (at < group.Poses.Count)
                        group.Poses[u32(at)] = t;
                }
            }
        }
        return true;
    }

    // Grids are built from model-space poses of the whole skeleton, not from local poses of a
    // joint group. Nothing here fails the bake: a grid that lacks its reference take or is too
    // large is logged and passed over.
    void BakePoseGrids()
    {
        CFastBuffer<GmQuatTrans> frame, block;
        for (u32 p = 0; p < File.PoseGrids.Count; p++)
        {
            CPlugAnimPoseGrid& grid = *File.PoseGrids[p];
            if (!FbxAnim_SampleFirstFrameModel(Scene, Skel, NameOf(grid.RefPose), Nodes, Scale, grid.ReferencePose,
                                               Log))
                continue;
            const u32 joints = Skel.JointCount;
            // Sized in 64 bits: cells x joints must fit the block's count.
            const u64 cells = u64(grid.Xs.Count) * grid.Ys.Count;
            if (cells * joints * sizeof(GmQuatTrans) > 0x7FFFFFFFu)
            {
                IClassicLog::Printf(Log, "Pose grid \"%s\" too large\r\n", NameOf(grid.Name));
                continue;
            }
            block.SetCount(u32(cells * joints));
            // Cells without a pose name, or whose take is missing, are not written below and keep
            // the identity.
            block.Fill(PlugAnim_IdentityTransQuat());
            // Pose i fills cell i joint by joint: with 60 joints, joint 2 of pose 4 goes to 4 * 60
            // + 2 = 242.
            for (u32 i = 0; i < grid.PoseNames.Count && i < cells; i++)
            {
                if (!FbxAnim_SampleFirstFrameModel(Scene, Skel, NameOf(grid.PoseNames[i]), Nodes, Scale, frame, Log))
                    continue;
                for (u32 j = 0; j < joints && j < frame.Count; j++)
                    block[i * joints + j] = frame[j];
            }
            grid.ComputePoses(block);
            block.Free();
        }
    }

    // Makes a clip for each take whose name is not empty, does not start with '_' and is not yet a
    // clip's. The clip gets the take's name, by which BakeClip then finds the take.
    void AddTakeClips()
    {
        for (const std::string& name : Scene.TakeNames)
        {
            if (name.empty() || name[0] == '_')
                continue;
            const CMwId id = MakeId(name.c_str());
            if (File.FindClip(id) >= 0)
                continue;
            CPlugAnimClip& clip = *File.Clips[u32(File.AddClip(id, -1, -1))];
            // A new clip uses the file's first joint group. It does not loop, so a key that falls
            // on the end of its take is kept.
            clip.JointGroupPosition = 0;
            clip.Params.Flags &= ~PlugAnimClip_Looping;
        }
    }

    // A clip this file cannot bake (its take missing, too long or too large
    // for its keys, no joint group) fails the bake, after its message, unless
    // it keeps the baked clip it has or is baked from a take of its own later:
    // a clip left without baked data would be saved as if it played.
    static bool MaySkip(const CPlugAnimClip& clip, bool ownTake) { return ownTake || clip.BakedClip; }

    // False also when the difference reference cannot be sampled.
    bool BakeClip(CPlugAnimClip& clip, bool ownTake)
    {
        const char* clipName = NameOf(clip.Name);
        CFastBuffer<GmQuatTrans> reference;
        const bool difference = clip.Params.Flags & PlugAnimClip_DifferenceFromClip;
        // A missing reference take fails the bake even for a clip that MaySkip would let pass.
        if (difference && !FbxAnim_SampleFirstFrame(Scene, Skel, NameOf(clip.Params.DifferenceFromClip), Nodes, Scale,
                                                    reference, Log))
            return false;
        const Take* take = Scene.Scene.FindTake(clipName);
        if (!take)
        {
            // The file bake takes the clip's own name as its take's.
            IClassicLog::Printf(Log, "AnimStack not found \"%s\"%s\r\n", clipName, Scene.DescribeTakes().c_str());
            return MaySkip(clip, ownTake);
        }
        // Sampling a reference above has set the context to the reference's take, so the clip's
        // own take must be set after it and before the keys are sampled.
        Scene.Evaluator.SetContext(take);
        const bool looping = clip.Params.Flags & PlugAnimClip_Looping;
        SFbxAnimKeyTimes times;
        CPlugAnimJointGroup* group = GroupOfClip(File, clip, Log);
        if (!group || !FbxAnim_GetKeyTimes(*take, looping, clipName, times, Log) ||
            !FitsKeyBuffer(times.Count, group->Joints.Count, clipName, Log))
            return MaySkip(clip, ownTake);
        // Added only after the checks, so a clip that is passed over leaves no empty baked clip in
        // the file.
        const s32 at = File.AddBakedClip(MakeTiming(times, looping), clip.Params, clip.JointGroupPosition);
        CPlugAnimBakedClip& baked = *File.BakedClips[u32(at)];
        // Only a message here: without the node the yaw is 0 and the root is not turned.
        // FbxAnim_BakeClipFromTake refuses such a clip instead.
        if ((clip.Params.Flags & PlugAnimClip_RootRotation) && !DummyRoot)
            IClassicLog::Printf(Log, "No Dummy Root node for anim stack\"%s\"\r\n", clipName);
        SClipBake bake{Scene, Skel, Nodes, DummyRoot, Scale, difference ? &reference : nullptr};
        bake.BakeKeys(baked, times);
        clip.BakedClip = &baked;
        return true;
    }

    SFbxAnimScene& Scene;
    CPlugAnimFile& File;
    CPlugSkel& Skel;
    f32 Scale;
    IClassicLog* Log;
    const Node* DummyRoot = nullptr;
    // Entry i answers to source joint i when Skel has a retarget record, otherwise to joint i;
    // null where the scene has no such node.
    FbxAnim_JointNodes Nodes;
};

} // namespace

// With a retarget record and its init take found, the bake overwrites skel's rotation offsets, so
// later bakes with that skeleton use the new ones.
bool CPlugAnimFile::BakeFbxFile(const char* path, CPlugSkel* skel, CMwId initTake, bool importAllTakes, f32 scale,
                                IClassicLog* log, const u32* ownTakeClips, u32 ownTakeClipCount)
{
    if (!skel)
        return false;
    SFbxAnimScene scene;
    if (!FbxAnim_OpenScene(path, scene, log))
        return false;
    return CFileBake(scene, *this, *skel, scale, log).Run(initTake, importAllTakes, ownTakeClips, ownTakeClipCount);
}

// Bakes clips[i] from takes[i]; entries past the shorter list are ignored. The first failure ends
// the loop, and clips baked before it keep their new data.
bool CPlugAnimFile::BakeFbxTakes(const char* path, const u32* clips, u32 clipCount, const CMwId* takes, u32 takeCount,
                                 f32 scale, IClassicLog* log)
{
    SFbxAnimScene scene;
    if (!FbxAnim_OpenScene(path, scene, log))
        return false;
    for (u32 i = 0; i < clipCount && i < takeCount; i++)
        if (!FbxAnim_BakeClipFromTake(scene, *this, clips[i], NameOf(takes[i]), scale, log))
            return false;
    return true;
}

namespace
{

struct SChannelCurve
{
    CMwId Name;
    // Points into the take, so the scene must outlive it.
    const torvufbx::Curve* Curve;
};

// The curves of the clip's channel group found in the take's curve nodes, in
// the order found; the first curve with keys of each channel.
void FindChannelCurves(const CPlugAnimFile& file, const CPlugAnimClip& clip, const Take& take,
                       std::vector<SChannelCurve>& out)
{
    // A clip without a channel group simply gives no curves, which is no failure.
    const s32 at = clip.DefaultChannelGroupPosition;
    if (at < 0 || u32(at) >= file.ChannelGroups.Count || !file.ChannelGroups[u32(at)])
        return;
    const CPlugAnimChannelGroup& group = *file.ChannelGroups[u32(at)];
    for (const torvufbx::CurveNode& node : take.CurveNodes)
        for (u32 p = 0; p < group.Channels.Count; p++)
        {
            if (!EqualsNoCase(NameOf(group.Channels[p].FbxCurve), node.Name.c_str()))
                continue;
            for (const torvufbx::Curve& curve : node.Channels)
            {
                const CMwId name = group.Channels[p].Channel;
                // Tested by channel name, so two entries of the group with the same channel name
                // give one curve.
                const bool taken = std::any_of(out.begin(), out.end(), [&](const SChannelCurve& c) { return c.Name == name; });
                if (curve.GetKeyCount() > 0 && !taken)
                    out.push_back({name, &curve});
            }
        }
}

void StoreChannels(CPlugAnimBakedClip& baked, const std::vector<SChannelCurve>& curves, const SFbxAnimKeyTimes& times)
{
    // A channel is kept as soon as one key exceeds 0.001 percent; one that stays at or below that
    // at every key is not stored. The pointers lead into curves, which must not change meanwhile.
    std::vector<const SChannelCurve*> kept;
    for (const SChannelCurve& c : curves)
        for (u32 k = 0; k < times.Count; k++)
            if (c.Curve->Evaluate(times.At(k)) > 0.001)
            {
                kept.push_back(&c);
                break;
            }
    baked.ChannelNames.SetCount(u32(kept.size()));
    baked.ChannelValues.SetCount(u32(times.Count * kept.size()));
    for (u32 c = 0; c < kept.size(); c++)
        baked.ChannelNames[c] = kept[c]->Name;
    for (u32 k = 0; k < times.Count; k++)
        for (u32 c = 0; c < kept.size(); c++)
        {
            // Weights are percentages in the file, fractions in the clip.
            const f32 value = f32(kept[c]->Curve->Evaluate(times.At(k)) / 100.0);
            // The buffer takes 32-bit words, so the float's bits are copied unchanged: a weight of
            // 50 becomes 0.5 and is stored as 0x3F000000.
            u32 bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            // Values lie key by key: with 3 kept channels, channel 1 of key 2 is at 2 * 3 + 1 = 7.
            baked.ChannelValues[u32(k * kept.size() + c)] = bits;
        }
}

} // namespace

// Bakes one clip from a take that need not bear its name. Unlike the file bake it reads no init
// take, so the offsets of a retarget record are used as they stand.
bool FbxAnim_BakeClipFromTake(SFbxAnimScene& scene, CPlugAnimFile& file, u32 clipPosition, const char* takeName,
                              f32 scale, IClassicLog* log)
{
    if (clipPosition >= file.Clips.Count)
        return false;
    CPlugAnimClip& clip = *file.Clips[clipPosition];
    const char* clipName = NameOf(clip.Name);
    CPlugAnimJointGroup* group = GroupOfClip(file, clip, log);
    if (!group)
        return false;
    const CPlugSkel& skel = *group->Skel;
    // As in the file bake, a skeleton with a retarget record reads node i as
    // source joint i: its nodes are found by the source joint names.
    FbxAnim_JointNodes nodes;
    FbxAnim_FindJointNodes(scene, skel.Retarget ? skel.Retarget->SourceJointNames : skel.JointNames, nodes);
    const Take* take = scene.Scene.FindTake(takeName);
    if (!take)
    {
        IClassicLog::Printf(log, "AnimStack not found \"%s\" for clip \"%s\"%s\r\n", takeName, clipName,
                            scene.DescribeTakes().c_str());
        return false;
    }
    // The channel curves are read from the take itself, but BakeKeys samples the nodes through
    // this context.
    scene.Evaluator.SetContext(take);
    std::vector<SChannelCurve> curves;
    FindChannelCurves(file, clip, *take, curves);
    const bool looping = clip.Params.Flags & PlugAnimClip_Looping;
    SFbxAnimKeyTimes times;
    if (!FbxAnim_GetKeyTimes(*take, looping, clipName, times, log) ||
        !FitsKeyBuffer(times.Count, group->Joints.Count, clipName, log))
        return false;
    const Node* dummyRoot = scene.FindNode("Dummy_Root");
    // Tested before the baked clip is added: a failure leaves nothing behind.
    if ((clip.Params.Flags & PlugAnimClip_RootRotation) && !dummyRoot)
    {
        IClassicLog::Printf(log, "No Dummy Root node for anim stack\"%s\"\r\n", clipName);
        return false;
    }
    const s32 at = file.AddBakedClip(MakeTiming(times, looping), clip.Params, clip.JointGroupPosition);
    CPlugAnimBakedClip& baked = *file.BakedClips[u32(at)];
    StoreChannels(baked, curves, times);
    SClipBake bake{scene, skel, nodes, dummyRoot, scale};
    bake.BakeKeys(baked, times);
    // The clip is pointed at its new data only once channels and keys are written.
    clip.BakedClip = &baked;
    return true;
}
