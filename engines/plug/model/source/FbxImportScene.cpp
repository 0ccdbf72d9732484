/*
 * Imports an FBX scene in two walks over its node hierarchy and joins the results in a new model.
 * The first walk, run when the options ask for a skeleton, flattens nodes into parallel joint
 * arrays from which the skeleton is made. The second builds the model tree: mesh and light content
 * is converted on the way down, and nodes that hold nothing are dropped on the way up. The
 * skeleton comes first because mesh conversion takes it as input. Both walks keep explicit stacks
 * instead of recursing, and the options and one scale factor are handed through every step.
 */
#include "FbxImportScene.h"

#include "FbxImportMesh.h"
#include "FbxLayer.h"
#include "GameCtnImporterMeshOptions.h"
#include "IClassicLog.h"
#include "MwNodRef.h"
#include "PlugLightUserModel.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "PlugSkel.h"
#include "PlugSkelConvert.h"
#include "PlugSkelJointList.h"

#include <cmath>
#include <cstring>

using namespace torvufbx;

namespace
{

char Lower(char c)
{
    // Bytes outside A to Z pass unchanged, so the accented letters of a UTF-8 name still have to
    // match byte for byte.
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Both texts must hold at least length characters, which the callers check first. A length of zero
// compares equal.
bool EqualNoCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The pointer borrows the option's own storage, so it is valid only while the options stay alive
// and unchanged. An absent option becomes null, which the affix tests below treat as no match.
const char* TextOf(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

CMwId IdOf(const std::string& text)
{
    CMwId id;
    id.SetFromName(text.c_str());
    return id;
}

CPlugSkel* CreateFromJoints(const SFbxImportJointList& joints, const CGameCtnImporterMeshOptions& options,
                            const char* exclusion, bool singleJoint, IClassicLog* log)
{
    // These pointers lead into joints.Names, so that list must not change before the call returns.
    // One count serves names, parents and locations because FbxImport_ConvertNode appends to all
    // three together.
    std::vector<const char*> names;
    for (const std::string& name : joints.Names)
        names.push_back(name.c_str());
    const u32 count = u32(names.size());
    return CPlugSkel_CreateFromJointList(names.data(), count, joints.Parents.data(), count, joints.Locations.data(),
                                         count, options.SkelSocketPrefix.c_str(), exclusion, singleJoint, log);
}

// Every joint of the scene, then a flat skeleton of those named with the flat
// prefix; null when none is.
CPlugSkel* BuildFlatSkel(const CGameCtnImporterMeshOptions& options, const Node& root, f32 scale)
{
    SFbxImportJointList joints;
    FbxImport_ConvertNode(options, scale, root, joints, PlugSkel_NoJoint);
    const f32 step = options.FlatSkelPositionStep;
    // Positions are already scaled and turned by the axis transform when they snap to the nearest
    // multiple of the step: with a step of 0.25, 0.6 gives round(2.4) = 2 and so 0.5. A step of
    // 1e-5 or less leaves them alone, which also keeps zero out of the division.
    if (step > 1e-5f)
        for (GmIso4& location : joints.Locations)
            for (f32* x : {&location.trans.x, &location.trans.y, &location.trans.z})
                *x = step * std::round(*x / step);
    CPlugSkel* skel = new CPlugSkel();
    const std::string& prefix = *options.FlatSkelJointPrefix;
    // The names have lost their node and joint prefixes by now, and this comparison, unlike that
    // of the mesh affixes, minds case. The locations are in scene space, so dropping the parents
    // moves no joint.
    for (size_t i = 0; i < joints.Names.size(); i++)
        if (joints.Names[i].compare(0, prefix.size(), prefix) == 0)
            skel->AddJoint(IdOf(joints.Names[i]), joints.Locations[i], PlugSkel_NoJoint);
    if (skel->JointCount == 0)
    {
        skel->Delete(1);
        return nullptr;
    }
    skel->ComputeJointCaches();
    return skel;
}

CPlugSkel* BuildSceneSkel(const CGameCtnImporterMeshOptions& options, const Node& root, f32 scale, IClassicLog* log,
                          bool& failed)
{
    // Separates two meanings of a null result: for the humanoid and generic kinds it is an error
    // that ends the import, for the flat and remaining kinds the model simply has no skeleton.
    failed = false;
    CPlugSkel* skel = nullptr;
    switch (options.SkelKind)
    {
        case GameCtnImporterSkel_Humanoid: skel = FbxImport_BuildSkel(options, root, scale, log); break;
        case GameCtnImporterSkel_Generic: skel = FbxImport_FindSkelRoot(options, root, scale, log); break;
        case GameCtnImporterSkel_Flat:
            return options.FlatSkelJointPrefix ? BuildFlatSkel(options, root, scale) : nullptr;
        default: return nullptr;
    }
    failed = skel == nullptr;
    return skel;
}

CPlugModelLodMesh* CreateSingleLodMesh(CPlugModelMesh* mesh)
{
    CPlugModelLodMesh* lod = new CPlugModelLodMesh();
    // The counts go first, so that level 0 and its mesh slot 0 exist when the mesh is stored.
    lod->SetLevelCount(1);
    lod->SetLevelMeshCount(0, 1);
    lod->SetLevelMesh(0, 0, mesh);
    return lod;
}

void ConvertMeshNode(const CGameCtnImporterMeshOptions& options, f32 scale, const CPlugSkel* skel, Node& node,
                     const std::string& strippedName, bool autoJoint, CPlugModelTree* tree, IClassicLog* log)
{
    Mesh& source = *node.MeshAttribute;
    // FbxImport_ConvertMesh expects triangles. The source is changed in place, which is why the
    // node is not const.
    source.Triangulate();
    const CMwId autoJointId = autoJoint ? IdOf(strippedName) : CMwId();
    CPlugModelMesh* mesh = FbxImport_ConvertMesh(options, scale, skel, node, source, autoJointId, log);
    // The tree node stays without content; FinishTreeNode removes it unless its children bring
    // some.
    if (!mesh)
        return;
    mesh->Id = IdOf(strippedName);
    // The geometric transform first, then the node's place in the scene.
    GmIso4 placement;
    // Both translations carry the same scale, so the translation of the product is the scaled
    // translation of the unscaled product.
    placement.SetProduct(Fbx_ConvertMatrixToIso4(FbxImport_GetGeometricMatrix(node), scale),
                         Fbx_ConvertMatrixToIso4(node.GetGlobalTransform(), scale));
    CPlugModelTools::MeshFixMirroredWinding(mesh, &placement);
    // The axis transform has to follow the placement, since it acts on positions in scene space.
    CPlugModelTools::MeshTransform(mesh, &options.AxisTransform);
    const u32 slot = tree->AddLodMesh();
    tree->SetLodMesh(slot, CreateSingleLodMesh(mesh));
    // The vertices already carry the node's global place. Any other location here would move the
    // mesh a second time.
    tree->Location.SetIdentity();
}

// The file's light as a light model; the FBX SDK's intensity is a percentage.
CPlugLightUserModel* CreateLightModel(const Light& light)
{
    CPlugLightUserModel* model = new CPlugLightUserModel();
    // Light types other than 0 and 2 keep the type the model was constructed with.
    if (light.LightType == 0)
        model->Type = EPlugLightUserModelType_Point;
    else if (light.LightType == 2)
        model->Type = EPlugLightUserModelType_Spot;
    model->Color = {f32(light.Color[0]), f32(light.Color[1]), f32(light.Color[2])};
    if (light.EnableNearAttenuation)
        model->Distance = f32(light.NearAttenuationStart);
    // A file intensity of 250 becomes 2.5.
    model->Intensity = f32(light.Intensity / 100.0);
    // Without a usable outer angle both angles keep the model's defaults. A missing inner angle is
    // taken as 80 percent of the outer: 50 gives 40.
    if (light.OuterAngle > 1e-5)
    {
        model->SpotOuterAngle = f32(light.OuterAngle);
        model->SpotInnerAngle = light.InnerAngle > 1e-5 ? f32(light.InnerAngle) : f32(light.OuterAngle * 0.8);
    }
    return model;
}

// A light node as a child generator of its tree node, placed in scene space
// and given a quarter turn about X from the file's light axes to the engine's
// (the axis transform of the meshes does not apply). A light of the parameter
// file with the node's name replaces what the file says.
void ConvertLightNode(const CGameCtnImporterMeshOptions& options, f32 scale, const Node& node, CPlugModelTree* tree)
{
    CPlugLightUserModel* model = CreateLightModel(*node.LightAttribute);
    const CMwId id = IdOf(node.Name);
    model->Name = id;
    // Entries are compared with the full node name, prefix included. The first match wins, and it
    // has to be applied after CreateLightModel because it overwrites what that set.
    for (const SGameCtnImporterMeshLight& entry : options.Lights)
        if (entry.Name == id)
        {
            FbxImport_ApplyLightParams(entry, *model);
            break;
        }
    GmIso4 location = Fbx_ConvertMatrixToIso4(node.GetGlobalTransform(), scale);
    GmMat3 quarter;
    quarter.SetRotationXQuarter(1);
    // The copy keeps the destination of the product from being one of its inputs as well. Only the
    // rotation takes the quarter turn; the translation stays the scaled scene position.
    const GmMat3 rotation = location.rot;
    location.rot.SetProduct(rotation, quarter);
    const u32 slot = tree->AddChildGen();
    tree->SetChildGen(slot, model);
    tree->SetChildGenId(slot, id);
    tree->SetChildGenLoc(slot, location);
}

// A node as a tree node with its own content; its children come after.
CPlugModelTree* StartTreeNode(const CGameCtnImporterMeshOptions& options, f32 scale, const CPlugSkel* skel,
                              Node& node, IClassicLog* log)
{
    CPlugModelTree* tree = new CPlugModelTree();
    if (!options.IsKeepTree)
        tree->OptimFlags &= ~1u;
    // The stripped name serves the filters, the mesh id and the automatic joint. Tree ids and
    // light ids use the full node name instead.
    std::string stripped = node.Name;
    if (options.NodePrefix && Text_StartsWithNoCase(stripped.c_str(), options.NodePrefix->c_str()))
        stripped.erase(0, options.NodePrefix->size());
    // The automatic joint prefix lets a node through even where the skip and only filters would
    // reject its name.
    const bool autoJoint = options.MeshAutoJointPrefix &&
                           Text_StartsWithNoCase(stripped.c_str(), options.MeshAutoJointPrefix->c_str());
    const bool kept = FbxImport_IsMeshNameKept(stripped.c_str(), options);
    // A node that is filtered out or of another kind still gets its empty tree node, because its
    // descendants may hold content that needs a parent.
    if ((autoJoint || kept) && node.Kind == AttributeKind::Mesh && node.MeshAttribute)
        ConvertMeshNode(options, scale, skel, node, stripped, autoJoint, tree, log);
    else if ((autoJoint || kept) && node.Kind == AttributeKind::Light && node.LightAttribute && options.IsImportLights)
        ConvertLightNode(options, scale, node, tree);
    return tree;
}

// Null, the node destroyed, when it holds nothing.
CPlugModelTree* FinishTreeNode(CPlugModelTree* tree, const Node& node)
{
    // Runs after the children have been attached, so a whole branch without content disappears
    // from its leaves upwards.
    if (tree->LodMeshes.Count == 0 && tree->Childs.Count == 0 && tree->ChildGens.Count == 0)
    {
        tree->Delete(1);
        return nullptr;
    }
    tree->Id = IdOf(node.Name);
    return tree;
}

} // namespace

void FbxImport_ApplyLightParams(const SGameCtnImporterMeshLight& entry, CPlugLightUserModel& model)
{
    // Every value is written unconditionally, so a zero in the entry also replaces what the FBX
    // light said. Type and NightOnly are used as plain words, the other eleven are read as reals,
    // and the intensity is not divided by 100 here.
    model.Type = entry.Params[GameCtnImporterLight_Type];
    model.Color = {entry.GetReal(GameCtnImporterLight_ColorR), entry.GetReal(GameCtnImporterLight_ColorG),
                   entry.GetReal(GameCtnImporterLight_ColorB)};
    model.Intensity = entry.GetReal(GameCtnImporterLight_Intensity);
    model.Distance = entry.GetReal(GameCtnImporterLight_Distance);
    model.PointEmissionRadius = entry.GetReal(GameCtnImporterLight_PointEmissionRadius);
    model.PointEmissionLength = entry.GetReal(GameCtnImporterLight_PointEmissionLength);
    model.SpotInnerAngle = entry.GetReal(GameCtnImporterLight_SpotInnerAngle);
    model.SpotOuterAngle = entry.GetReal(GameCtnImporterLight_SpotOuterAngle);
    model.SpotEmissionSizeX = entry.GetReal(GameCtnImporterLight_SpotEmissionSizeX);
    model.SpotEmissionSizeY = entry.GetReal(GameCtnImporterLight_SpotEmissionSizeY);
    model.NightOnly = entry.Params[GameCtnImporterLight_NightOnly] ? 1u : 0u;
}

bool Text_StartsWithNoCase(const char* text, const char* prefix)
{
    if (!text || !prefix)
        return false;
    const size_t length = std::strlen(prefix);
    // The length test comes first, so that EqualNoCase does not read past the end of a short text.
    return std::strlen(text) >= length && EqualNoCase(text, prefix, length);
}

bool Text_EndsWithNoCase(const char* text, const char* suffix)
{
    if (!text || !suffix)
        return false;
    const size_t length = std::strlen(suffix);
    const size_t textLength = std::strlen(text);
    // The length test also keeps the start from falling before the text: for "Body_LOD" and "_lod"
    // the comparison begins at offset 8 - 4 = 4.
    return textLength >= length && EqualNoCase(text + textLength - length, suffix, length);
}

GmIso4 Fbx_ConvertMatrixToIso4(const Matrix& matrix, f32 scale)
{
    GmIso4 out;
    // The source keeps its axes in rows and its translation in row 3, so the 3 x 3 part is
    // transposed on the way: m[0][1] lands in m10. Each pointer addresses a row as three
    // consecutive floats.
    f32* rows[3] = {&out.rot.m00, &out.rot.m10, &out.rot.m20};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            rows[r][c] = f32(matrix.m[c][r]);
    out.trans = {f32(matrix.m[3][0] * scale), f32(matrix.m[3][1] * scale), f32(matrix.m[3][2] * scale)};
    return out;
}

Matrix FbxImport_GetGeometricMatrix(const Node& node)
{
    return node.Geometric;
}

bool FbxImport_IsMeshNameKept(const char* name, const CGameCtnImporterMeshOptions& options)
{
    // The skip affixes win over the only affixes. An absent skip option arrives as null and
    // matches nothing, whereas an absent only option must not be tested at all, since a null affix
    // would then reject every name.
    if (Text_StartsWithNoCase(name, TextOf(options.MeshSkipPrefix)) ||
        Text_EndsWithNoCase(name, TextOf(options.MeshSkipSuffix)))
        return false;
    if (options.MeshOnlySuffix && !Text_EndsWithNoCase(name, options.MeshOnlySuffix->c_str()))
        return false;
    if (options.MeshOnlyPrefix && !Text_StartsWithNoCase(name, options.MeshOnlyPrefix->c_str()))
        return false;
    return true;
}

// Appends node and its whole sub-tree to joints. The locations are in scene space, not relative to
// the parent; parentIndex is recorded as the parent of the first node only.
void FbxImport_ConvertNode(const CGameCtnImporterMeshOptions& options, f32 scale, const Node& node,
                           SFbxImportJointList& joints, u16 parentIndex)
{
    // Our own stack: bone chains may be deeper than the call stack allows. Each
    // entry carries its parent's global transform, so that no chain is walked
    // up again for every joint.
    struct SEntry
    {
        const Node* Current;
        u16 Parent;
        Matrix ParentGlobal;
    };
    // Starts from the global transform of the start node's parent, so a skeleton root deep in the
    // scene still yields scene-space joints.
    std::vector<SEntry> stack = {{&node, parentIndex, node.Parent ? node.Parent->GetGlobalTransform() : Matrix()}};
    std::string name;
    while (!stack.empty())
    {
        // Taken by value, because the pushes below may reallocate the stack.
        const SEntry entry = stack.back();
        stack.pop_back();
        // Joint positions are u16 with 0xFFFF meaning none: the list ends there.
        if (joints.Names.size() >= PlugSkel_NoJoint)
            break;
        // The place in the list is the joint's index, which its children record as their parent.
        // Hence each visited node must append exactly once to each of the three arrays.
        const u16 index = u16(joints.Names.size());
        FbxImport_StripNamePrefixes(options, entry.Current->Name, name);
        joints.Names.push_back(name);
        joints.Parents.push_back(entry.Parent);
        const Matrix global = entry.Current->Local.Then(entry.ParentGlobal);
        GmIso4 location;
        // Only rotation and translation are kept for the joint; its scale is split off and not
        // asked for.
        Fbx_ConvertMatrixToIso4(global, scale).SplitRotationScale(&location, nullptr);
        location.PreMultiply(options.AxisTransform);
        // Resetting after the axis transform clears the rotation and keeps the transformed
        // position.
        if (options.IsJointRotationReset)
            location.rot.SetIdentity();
        joints.Locations.push_back(location);
        // Pushed last to first, so the first child is popped next: of children A, B and C, A's
        // whole sub-tree is listed before B.
        for (u32 i = entry.Current->GetChildCount(); i-- > 0;)
            stack.push_back({entry.Current->GetChild(i), index, global});
    }
}

CPlugSkel* FbxImport_FindSkelRoot(const CGameCtnImporterMeshOptions& options, const Node& root, f32 scale,
                                  IClassicLog* log)
{
    const Node* skelRoot = &root;
    // With no root name given, the search is skipped and the start node itself is the skeleton
    // root.
    if (!options.SkelRootName.empty())
    {
        // The option holds the bare joint name while scene nodes keep their prefixes: "A_" and
        // "B_" with the root "Hips" look for "A_B_Hips".
        const std::string searched =
            options.NodePrefix.value_or("") + options.JointPrefix.value_or("") + options.SkelRootName;
        skelRoot = root.FindDescendant(searched);
    }
    if (!skelRoot)
    {
        IClassicLog::Printf(log, "Skel Root not found : \"%s\"\r\n", options.SkelRootName.c_str());
        return nullptr;
    }
    SFbxImportJointList joints;
    FbxImport_ConvertNode(options, scale, *skelRoot, joints, PlugSkel_NoJoint);
    return CreateFromJoints(joints, options, TextOf(options.SkelDummyPrefix), options.SkelSocketOnly != 0, log);
}

CPlugSkel* FbxImport_BuildSkel(const CGameCtnImporterMeshOptions& options, const Node& root, f32 scale,
                               IClassicLog* log)
{
    // This kind looks for "Hips" as it stands, with neither the option prefixes nor SkelRootName.
    const Node* hips = root.FindDescendant("Hips");
    if (!hips)
    {
        IClassicLog::Printf(log, "Skel Root not found : \"%s\"\r\n", "Hips");
        return nullptr;
    }
    SFbxImportJointList joints;
    FbxImport_ConvertNode(options, scale, *hips, joints, PlugSkel_NoJoint);
    CPlugSkel* found = CreateFromJoints(joints, options, nullptr, false, log);
    if (!found)
        return nullptr;
    // The joint-list skeleton is only the input of this conversion and is destroyed afterwards,
    // whatever the result. BuildSceneSkel reads a null result as failure.
    CPlugSkel* converted = Skel_ConvertToTorvuSkel(found, 2, log);
    found->Delete(1);
    return converted;
}

CPlugModelTree* FbxImport_ConvertNodeTree(const CGameCtnImporterMeshOptions& options, f32 scale,
                                          const CPlugSkel* skel, Node& node, IClassicLog* log)
{
    // Post-order over our own stack, so that no node depth overflows the walk.
    struct SFrame
    {
        Node* Source;
        CPlugModelTree* Tree;
        u32 NextChild;
    };
    std::vector<SFrame> stack = {{&node, StartTreeNode(options, scale, skel, node, log), 0}};
    CPlugModelTree* result = nullptr;
    while (!stack.empty())
    {
        // This reference points into the vector, and push_back may move its elements. NextChild is
        // therefore advanced before the push, and the frame is not touched after it.
        SFrame& frame = stack.back();
        if (frame.NextChild < frame.Source->GetChildCount())
        {
            Node* child = frame.Source->GetChild(frame.NextChild++);
            stack.push_back({child, StartTreeNode(options, scale, skel, *child, log), 0});
            continue;
        }
        // Must come before pop_back, which ends the life of the frame it reads.
        CPlugModelTree* done = FinishTreeNode(frame.Tree, *frame.Source);
        stack.pop_back();
        // The last frame is the start node's, so its finished tree is the result, null when the
        // whole hierarchy holds nothing.
        if (stack.empty())
            result = done;
        else
            stack.back().Tree->AddChild(done);
    }
    return result;
}

CPlugModel* FbxImport_ConvertScene(const CGameCtnImporterMeshOptions& options, f32 scale, Scene& scene,
                                   IClassicLog* log)
{
    bool failed = false;
    CPlugSkel* skel = BuildSceneSkel(options, scene.Root, scale, log, failed);
    if (failed)
        return nullptr;
    CPlugModelTree* tree = FbxImport_ConvertNodeTree(options, scale, skel, scene.Root, log);
    if (!tree)
    {
        // No model owns the skeleton yet, so it has to be destroyed here.
        if (skel)
            skel->Delete(1);
        return nullptr;
    }
    CPlugModel* model = new CPlugModel();
    model->SetModelTree(tree);
    MwNod_SetRef(model->Skel, skel);
    return model;
}

CPlugModel* FbxImport_LoadAndConvert(const char* path, const CGameCtnImporterMeshOptions& options, IClassicLog* log,
                                     bool* readerFailed)
{
    // Cleared first, so that every early return leaves a defined value; only a failed Import can
    // set it.
    if (readerFailed)
        *readerFailed = false;
    // Declared before the importer that uses it, and so destroyed after it.
    std::unique_ptr<Manager> manager = Manager::Create();
    if (!manager)
    {
        IClassicLog::Printf(log, "Unable to create the FBX SDK manager\r\n");
        return nullptr;
    }
    manager->SetIoSettings("IOSRoot");
    Scene scene;
    Importer importer(*manager);
    if (!importer.Initialize(path))
    {
        IClassicLog::Printf(log, "Unable to initialize import for %s\r\n", path ? path : "");
        return nullptr;
    }
    if (!importer.Import(scene))
    {
        if (readerFailed)
            *readerFailed = importer.HasReaderFailed();
        IClassicLog::Printf(log, "Unable to import file %s .Error reported:%s\r\n", path, importer.GetErrorText().c_str());
        return nullptr;
    }
    // A positive scale in the options wins. Otherwise the file's unit, given in centimetres, is
    // turned into metres: inches, with a factor of 2.54, give 0.0254.
    const f32 scale = options.Scale > 0.f ? options.Scale : f32(scene.UnitScaleFactor * 0.01);
    return FbxImport_ConvertScene(options, scale, scene, log);
}

CPlugModel* FbxImport_CreateModel(const char* path, const CGameCtnImporterMeshOptions& options, IClassicLog* log,
                                  bool* readerFailed)
{
    return FbxImport_LoadAndConvert(path, options, log, readerFailed);
}
