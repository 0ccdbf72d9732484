/*
 * Fills a scene tree with a copy of a solid's tree and takes it out again. Generate first settles
 * copies that the tree already holds, then asks MakeContent for a merged copy or a plain one,
 * marks it unrooted, attaches it and swaps materials. The unrooted mark carries the whole scheme:
 * Ungenerate deletes by it, and a merge sees by it that a tree is served already. One generator
 * can be shared by several trees, so MergeRefused concerns all of them, while SolidsInProgress
 * spans all generators.
 */
#include "PlugTreeGenSolid.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FuncPlug.h"
#include "GmSurfMesh.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugMaterial.h"
#include "PlugModelArchive.h"
#include "PlugShader.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugTree.h"
#include "PlugTreeLight.h"
#include "PlugTreeVisualMip.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualMerge.h"
#include "PlugVisualSprite.h"

#include <cstring>

namespace
{

// The solids being generated on the way to this call: a solid met again is
// one whose tree holds a generator of itself.
CFastBuffer<const CMwNod*> SolidsInProgress;

// Puts a solid on SolidsInProgress for the length of a scope, so every return of Generate takes it
// off again. The destructor drops the last entry without looking at it, which holds because nested
// calls end in reverse order; a copy would drop one entry too many.
class CSolidInProgress
{
public:
    explicit CSolidInProgress(const CMwNod* solid) { SolidsInProgress.Add(solid); }
    ~CSolidInProgress() { SolidsInProgress.Count--; }
    CSolidInProgress(const CSolidInProgress&) = delete;
    CSolidInProgress& operator=(const CSolidInProgress&) = delete;
};

// A nod reference read into a counted slot; a nod of another class fails the
// load and leaves the slot empty.
template <class T>
void ArchiveTypedRef(CClassicArchive* archive, T*& slot, u32 classId, const char* what)
{
    CMwNod* nod = slot;
    archive->DoNodRef(nod);
    if (nod && !nod->IsA(classId))
    {
        // The reference gained by the read is given back, as the slot will not hold it.
        nod->Release();
        nod = nullptr;
        PlugTree_RefuseChunk("CPlugTreeGenSolid", what);
    }
    slot = static_cast<T*>(nod);
}

bool IsNodeOfThisGenerator(const CPlugTree* node, const CPlugTreeGenerator* generator)
{
    return node->Generator == generator;
}

u32 CountUnrooted(const CPlugTree* tree)
{
    return tree->CountUnrootedChilds();
}

// Every node of the scene of tree (from its top, depth first) that uses the
// generator.
void CollectUsers(CPlugTree* node, const CPlugTreeGenerator* generator, CFastBuffer<CPlugTree*>* out)
{
    // A node is added before its children, so the first entry is the user met first from the top;
    // MergeInstances takes that one as its origin.
    if (IsNodeOfThisGenerator(node, generator))
        out->Add(node);
    for (u32 i = 0; i < node->Childs.Count; i++)
        CollectUsers(node->Childs[i], generator, out);
}

CPlugTree* TopOf(CPlugTree* tree)
{
    while (tree->Parent)
        tree = tree->Parent;
    return tree;
}

} // namespace

CPlugTreeGenSolid::CPlugTreeGenSolid()
{
    GeneratorFlags = PlugTreeGenerator_IsSaveGenerated | PlugTreeGenerator_IsToKeepInSaveAsRelease;
}

CPlugTreeGenSolid::~CPlugTreeGenSolid()
{
    SetSolid(nullptr);
    SetReplaceMaterial(nullptr);
}

MW_DEFINE_CLASS(CPlugTreeGenSolid, PlugClassId_TreeGenSolid, MwClass_Creatable, "GenSolid.Hvk");

MW_DEFINE_CHUNKS(CPlugTreeGenSolid,
    {0x0909A000, MwChunk_ReadOnly},
    {0x0909A001, MwChunk_ReadOnly},
    {0x0909A002, MwChunk_ReadOnly},
    {0x0909A003, MwChunk_ReadWrite});

void CPlugTreeGenSolid::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId < 0x0909A000 || chunkId > 0x0909A003)
        return Super::ArchiveChunk(archive, chunkId);
    // Each id holds the fields of the one before it plus more: the solid, then Flags, then the
    // material, then phase and period scale. The early returns follow that order, and fields a
    // short chunk lacks keep the values they had, so a new field belongs at the end under a new
    // id.
    ArchiveTypedRef(archive, Solid, PlugClassId_Solid, "the solid is not a solid");
    if (chunkId == 0x0909A000)
        return;
    archive->DoData(&Flags, 4);
    if (chunkId == 0x0909A001)
        return;
    ArchiveTypedRef(archive, SolidReplaceMaterial, PlugClassId_Material, "the replacement material is not a material");
    if (chunkId == 0x0909A002)
        return;
    archive->DoReal(&CustomFuncTreePhase);
    archive->DoReal(&CustomFuncTreePeriodScale);
}

// Helpers.

bool TreeGenSolid_IsGeneratedName(const CPlugTree* tree, const CMwId& name)
{
    if (tree->Id == name)
        return true;
    const char* own = tree->Id.GetName();
    const char* other = name.GetName();
    if (!own || !other)
        return false;
    // For the name "Car", "Car_2" matches by its underscore and "Cart" does not. Equal prefixes
    // mean that own has at least length characters, so own[length] is at worst its terminator.
    const size_t length = std::strlen(other);
    return std::strncmp(own, other, length) == 0 && own[length] == '_';
}

void TreeGenSolid_ClearRooted(CPlugTree* tree)
{
    tree->SetIsRooted(false);
    for (u32 i = 0; i < tree->Childs.Count; i++)
        TreeGenSolid_ClearRooted(tree->Childs[i]);
}

CPlugTree* TreeGenSolid_ExtractLights(const CPlugTree* tree)
{
    if (tree->IsA(PlugClassId_TreeLight))
        return tree->CloneForInstance();
    if (tree->IsA(0x09015000u)) // a visual mip
        return nullptr;
    CPlugTree* copy = nullptr;
    for (u32 i = 0; i < tree->Childs.Count; i++)
    {
        CPlugTree* lights = TreeGenSolid_ExtractLights(tree->Childs[i]);
        if (!lights)
            continue;
        // The node is copied only once a light turns up below it, so a branch without lights
        // yields null rather than a chain of empty nodes. One light three levels down gives a copy
        // of just the path to it.
        if (!copy)
            copy = CPlugTree::CloneNode(tree);
        copy->AddChild(lights);
    }
    return copy;
}

// Generation.

void CPlugTreeGenSolid::Ungenerate(CPlugTree* tree)
{
    // Deletes the unrooted children, whichever call added them; rooted ones are the tree's own and
    // stay.
    if (tree)
        tree->DeleteUnrootedChilds();
}

void CPlugTreeGenSolid::Generate(CPlugTree* tree)
{
    if (!tree || !Solid || !Solid->Tree)
        return;
    if (SolidsInProgress.IndexOf(Solid) != 0xFFFFFFFFu)
    {
        ClassicLog_LogLine("[PlugTreeGenSolid] the solid's tree holds a generator of the same solid: not generated again");
        return;
    }
    CSolidInProgress inProgress(Solid);
    CPlugTree* solidTree = Solid->Tree;
    // A generated copy kept or adopted by the correction is the content
    // already: another one would draw and collide twice.
    if (!solidTree->Id.IsUnassigned() && CorrectData(tree, solidTree))
        return;
    bool done = false;
    CPlugTree* content = MakeContent(tree, solidTree, &done);
    if (done || !content)
        return;
    // Has to come after MakeContent, because the merge pairs nodes by their root mark, and before
    // the content is attached, because the mark separates it from the tree's own children.
    TreeGenSolid_ClearRooted(content);
    // The flags are only ever switched on: a hidden tree with visible content becomes visible,
    // while a visible tree with hidden content stays visible. Collision works the same way.
    tree->SetFlag(PlugTreeFlag_IsVisible, (tree->Flags | content->Flags) & PlugTreeFlag_IsVisible);
    tree->SetFlag(PlugTreeFlag_IsCollidable, (tree->Flags | content->Flags) & PlugTreeFlag_IsCollidable);
    tree->AddChild(content);
    // The walk starts at the tree itself, so its own visual and its rooted children get the
    // material too. Functions are re-timed in this same walk, so that also depends on a
    // replacement material being set.
    if (SolidReplaceMaterial)
        ReplaceMaterials(tree);
}

// Content saved as rooted children is removed, or one of them adopted as the
// generated child when there is none. True when the tree keeps a generated
// copy.
bool CPlugTreeGenSolid::CorrectData(CPlugTree* tree, CPlugTree* solidTree)
{
    // Children are gathered first and deleted later, since deleting inside the loop would shift
    // the indices being walked.
    CFastBuffer<CPlugTree*> toRemove;
    CPlugTree* kept = nullptr;
    for (u32 i = 0; i < tree->Childs.Count; i++)
    {
        CPlugTree* child = tree->Childs[i];
        if (!TreeGenSolid_IsGeneratedName(child, solidTree->Id))
            continue;
        // The first unrooted match stays; rooted matches and further unrooted ones are listed.
        if (child->IsRoot() || kept)
            toRemove.Add(child);
        else
            kept = child;
    }
    if (!toRemove.Count)
        return kept != nullptr;
    bool adopted = false;
    u32 first = 0;
    // With no unrooted copy, the first match is adopted instead of deleted. For two rooted
    // children "Car" and "Car_1", the first takes the solid's identifier and loses its root marks,
    // the second is deleted, and the log counts 1 removed and 1 made volatile.
    if (!kept)
    {
        CPlugTree* child = toRemove[0];
        child->SetId(solidTree->Id);
        TreeGenSolid_ClearRooted(child);
        adopted = true;
        first = 1;
    }
    for (u32 i = first; i < toRemove.Count; i++)
        tree->DeleteChild(toRemove[i]);
    ClassicLog_LogLinef("[PlugTreeGenSolid] DataCorrection : %u Trees removed%s", toRemove.Count - first,
                        adopted ? ", 1 Tree made volatile" : "");
    return true;
}

CPlugTree* CPlugTreeGenSolid::MakeContent(CPlugTree* tree, CPlugTree* solidTree, bool* done)
{
    // Generate runs tree by tree, but one merge serves them all. With three users, the first call
    // finds no unrooted child and merges; the calls for the other two find the merged content and
    // set done, which tells Generate to add nothing.
    if (IsMergeInstances() && !MergeRefused)
    {
        CFastBuffer<CPlugTree*> users;
        CollectUsers(TopOf(tree), this, &users);
        for (u32 i = 0; i < users.Count; i++)
            if (CountUnrooted(users[i]))
            {
                // Already served by the merge.
                *done = true;
                return nullptr;
            }
        // A lone user gets a plain copy without setting MergeRefused, so a merge is still possible
        // once another tree uses the generator.
        if (users.Count >= 2)
        {
            if (CPlugTree* merged = MergeInstances(users.Items, users.Count))
                return merged;
            // Kept on the generator, so the calls for the remaining trees go straight to their own
            // copies instead of trying the merge again.
            MergeRefused = true;
        }
    }
    return solidTree->CloneForInstance();
}

void CPlugTreeGenSolid::ReplaceMaterials(CPlugTree* node)
{
    if (node->Visual)
        node->SetMaterial(SolidReplaceMaterial);
    // If no copy can be made, the node keeps the function it has, with its timing unchanged.
    if (IsUseCustomFuncTree() && node->FuncTree)
        if (CMwNod* copy = PlugTree_CopyThroughMemory(node->FuncTree))
        {
            CMwNodRef held(copy);
            // The copy is the node's own: the solid's function keeps its timing.
            if (CFuncPlug* function = MwNod_Cast<CFuncPlug>(copy))
            {
                // The phase is replaced but the period is scaled: a period of 2 with a scale of
                // 1.5 becomes 3. A copy that is no CFuncPlug is still installed, without new
                // timing.
                function->SetPhase(CustomFuncTreePhase);
                function->SetPeriod(function->GetPeriod() * CustomFuncTreePeriodScale);
            }
            node->SetFuncTree(copy);
        }
    for (u32 i = 0; i < node->Childs.Count; i++)
        ReplaceMaterials(node->Childs[i]);
}

// Merging.

namespace
{

// What one merge carries through the node walk. Instances is filled once and stays; Placements is
// overwritten for each node with content, so it has to be used before the walk goes on to a child.
// Failed ends the walk at all levels.
struct SMergeState
{
    CFastBuffer<GmIso4> Instances; // M_i: each tree relative to the first
    CFastBuffer<GmIso4> Placements; // L_i of the node being merged
    bool Failed = false;
};

CPlugSurface* MergeSurface(const CPlugSurface* source, const SMergeState& state)
{
    // The caller has checked that the geometry is a mesh, which the cast below relies on. Each
    // part is the same source mesh under another placement, so one material list in the source's
    // order serves them all. The new surface is handed to the caller.
    CPlugSurface* surface = new CPlugSurface();
    for (u32 i = 0; i < source->Materials.Count; i++)
        surface->AddMaterial(source->Materials[i]);
    CFastBuffer<GmSurfMeshPart> parts;
    for (u32 i = 0; i < state.Placements.Count; i++)
        parts.Add(GmSurfMeshPart{static_cast<const GmSurfMesh*>(source->GetGeom()), state.Placements[i]});
    GmSurfMesh* mesh = new GmSurfMesh();
    mesh->SetFromParts(parts.Items, parts.Count);
    surface->SetGeom(mesh);
    return surface;
}

// The usages a merged visual keeps: what the node's shader reads (its vertex
// input mask, with its second mask for sources turned into streams). A node
// drawn without a shader keeps everything its visual has.
void MergeMasks(const CPlugVisual* source, CMwNod* shaderNod, u32* wanted, u32* convert)
{
    if (const CPlugShader* shader = MwNod_Cast<CPlugShader>(shaderNod))
    {
        *wanted = shader->OptionWord3;
        *convert = shader->VertexInputFlags;
        return;
    }
    source->GetUsageMask(wanted, false);
    *convert = *wanted;
}

// Empty when the merged vertices would pass what 16-bit indices reach.
CMwNodRef MergeTriangles(CPlugVisual* source, CMwNod* shader, const SMergeState& state)
{
    CMwNodRef held(new CPlugVisualIndexedTriangles());
    auto* merged = static_cast<CPlugVisualIndexedTriangles*>(held.Get());
    CFastBuffer<SPlugVisualMergeSource> sources;
    for (u32 i = 0; i < state.Placements.Count; i++)
    {
        SPlugVisualMergeSource* entry = sources.AddSlot();
        *entry = SPlugVisualMergeSource{};
        entry->Source = source;
        // Points into state.Placements, which must not be resized until MergeVisuals returns.
        entry->Placement = &state.Placements[i];
    }
    // The entries name no shader, so the merge leaves the solid's own visual
    // as it is: only the masks carry the shader's needs.
    u32 wanted = 0, convert = 0;
    MergeMasks(source, shader, &wanted, &convert);
    if (!merged->MergeVisuals(sources.Items, sources.Count, &wanted, &convert, nullptr, 0, nullptr))
        return CMwNodRef();
    for (u32 i = 0; i < merged->SubVisuals.Count; i++)
    {
        merged->SubVisuals[i].RunReal = 0.f;
        merged->SubVisuals[i].RunIndex = -1;
    }
    return held;
}

CPlugVisual* MergeSprites(const CPlugVisualSprite* source, const SMergeState& state)
{
    CPlugVisualSprite* merged = new CPlugVisualSprite();
    const u32 count = source->Vertices.Count;
    merged->Vertices.SetCount(count * state.Placements.Count);
    for (u32 i = 0; i < state.Placements.Count; i++)
        for (u32 s = 0; s < count; s++)
        {
            // Sprites lie instance after instance: with 4 sprites, sprite 1 of instance 2 lands at
            // 2 * 4 + 1 = 9. Only the position is transformed; the rest of the vertex is copied.
            SPlugVertex3D& sprite = merged->Vertices[i * count + s];
            sprite = source->Vertices[s];
            GmVec3_TransformByIso4(sprite.Position, state.Placements[i]);
        }
    merged->SetFlagBit3(source->IsGeometryStatic());
    merged->SetUseVertexColor(source->UsesVertexColor());
    merged->Param.CopyFrom(*source->SpriteParam);
    return merged;
}

// The node whose content a copy for instancing shows: an instance node's
// model node (when it is found), any other node itself.
const CPlugTree* ContentOf(const CPlugTree* node)
{
    const CPlugTree* model = node->ModelSolid ? node->FindInModel() : nullptr;
    return model ? model : node;
}

// Gives target (R's node) the merged content of source (S's node C).
void MergeNode(const CPlugTree* solidTop, const CPlugTree* source, CPlugTree* target, SMergeState& state)
{
    // The copy took an instance node's content from its model node: the
    // merge repeats that content, placed where the instance node is.
    const CPlugTree* content = ContentOf(source);
    if (content->Surface || content->Visual)
    {
        GmIso4 w;
        source->GetLocationToAncestor(&w, true, nullptr);
        state.Placements.SetCount(state.Instances.Count);
        for (u32 i = 0; i < state.Instances.Count; i++)
        {
            // Combines the node's place in the solid with the tree's place relative to the first
            // tree, so the merge functions need a single transform for each instance.
            state.Placements[i] = w;
            state.Placements[i].PreMultiply(state.Instances[i]);
        }
        const CPlugSurface* surface = MwNod_Cast<CPlugSurface>(content->Surface);
        if (surface && surface->GetGeom() && surface->GetGeom()->IsMesh())
        {
            CMwNodRef merged(MergeSurface(surface, state));
            target->SetSurface(merged.Get());
        }
        if (CPlugVisual* visual = content->Visual)
        {
            CMwNodRef merged;
            // A visual with triangle indices is merged as triangles, a sprite visual as sprites;
            // another kind leaves merged empty and the target's visual untouched.
            if (visual->GetTriangleIndices(nullptr))
            {
                merged = MergeTriangles(visual, content->Shader, state);
                if (!merged.Get())
                {
                    state.Failed = true;
                    return;
                }
            }
            else if (visual->IsA(0x09010000u))
                merged.Set(MergeSprites(static_cast<CPlugVisualSprite*>(visual), state));
            if (merged.Get())
                target->SetVisual(static_cast<CPlugVisual*>(merged.Get()), content->Shader, content->Material, false);
        }
    }
    // The copy holds the source's root children in the same order.
    u32 t = 0;
    for (u32 i = 0; i < source->Childs.Count && !state.Failed; i++)
    {
        const CPlugTree* child = source->Childs[i];
        if (!child->IsRoot())
            continue;
        // Unrooted children of the target are passed over, as they have no partner. Source
        // children root, generated, root pair with the target's two root children, whatever
        // generated ones stand between them.
        while (t < target->Childs.Count && !target->Childs[t]->IsRoot())
            t++;
        if (t >= target->Childs.Count)
            break;
        MergeNode(solidTop, child, target->Childs[t++], state);
    }
}

} // namespace

CPlugTree* CPlugTreeGenSolid::MergeInstances(CPlugTree* const* trees, u32 count)
{
    if (!Solid || !Solid->Tree || !count)
        return nullptr;
    CPlugTree* solidTree = Solid->Tree;
    SMergeState state;
    GmIso4 first;
    trees[0]->GetLocationToAncestor(&first, true, nullptr);
    state.Instances.SetCount(count);
    for (u32 i = 0; i < count; i++)
    {
        // Made relative to the first tree below: without rotation, trees at x = 10 and x = 25 end
        // up with offsets of 0 and 15.
        trees[i]->GetLocationToAncestor(&state.Instances[i], true, nullptr);
        state.Instances[i].PreMultiplyInverse(first);
    }
    // A transform times its own inverse may be off by rounding, so the first entry is set exactly.
    state.Instances[0].SetIdentity();
    CPlugTree* merged = solidTree->CloneForInstance();
    if (!merged)
        return nullptr;
    MergeNode(solidTree, solidTree, merged, state);
    if (state.Failed)
    {
        ClassicLog_LogLine("[PlugTreeGenSolid] the merged instances pass 65536 vertices: each tree gets its own copy");
        delete merged;
        return nullptr;
    }
    // Begins at 1 because the merged copy carries the lights of the first tree. It runs only once
    // the merge has succeeded, so a failed one leaves the trees unchanged. The lights are attached
    // here, while the merged copy is returned for the caller to attach.
    for (u32 i = 1; i < count; i++)
        if (CPlugTree* lights = TreeGenSolid_ExtractLights(solidTree))
        {
            TreeGenSolid_ClearRooted(lights);
            trees[i]->AddChild(lights);
        }
    return merged;
}

// Setters and members.

void CPlugTreeGenSolid::SetSolid(CPlugSolid* solid)
{
    // The counted setter works on a CMwNod pointer, hence the detour through slot. Content
    // generated from the former solid is not touched here.
    CMwNod* slot = Solid;
    MwNod_SetRef(slot, solid);
    Solid = static_cast<CPlugSolid*>(slot);
}

void CPlugTreeGenSolid::SetReplaceMaterial(CPlugMaterial* material)
{
    CMwNod* slot = SolidReplaceMaterial;
    MwNod_SetRef(slot, material);
    SolidReplaceMaterial = static_cast<CPlugMaterial*>(slot);
}

namespace
{

// These numbers have to equal the indices in the member table at the end.
enum : u32
{
    MemberMergeInstances = 0,
    MemberSolid = 1,
    MemberSolidReplaceMaterial = 2,
    MemberUseCustomFuncTree = 3,
};

u32 FlagOfMember(u32 index)
{
    // Zero means that the member is no flag, which both accessors use to hand the path to the base
    // class.
    if (index == MemberMergeInstances)
        return PlugTreeGenSolid_MergeInstances;
    return index == MemberUseCustomFuncTree ? u32(PlugTreeGenSolid_UseCustomFuncTree) : 0u;
}

} // namespace

u32 CPlugTreeGenSolid::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    const u32 flag = FlagOfMember(index);
    if (!flag)
        return Super::GetParam(path, out);
    // Popped only when the member is handled here; the base class needs the path as it came.
    path->PopMember();
    out->SetScratch<u32>((Flags & flag) ? 1u : 0u);
    return MwParam_Ok;
}

u32 CPlugTreeGenSolid::SetParam(CMwParamPath* path, const void* value)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    if (index == MemberSolid || index == MemberSolidReplaceMaterial)
    {
        CMwNod** slot = index == MemberSolid ? reinterpret_cast<CMwNod**>(&Solid)
                                             : reinterpret_cast<CMwNod**>(&SolidReplaceMaterial);
        const u32 classId = index == MemberSolid ? PlugClassId_Solid : PlugClassId_Material;
        const u8 position = path->Position;
        path->PopMember();
        // The path ends at this member, so value is the new node itself and its class can be
        // checked. With more members to follow, value belongs to something inside the node and
        // must not be read as a node.
        if (!path->HasMore())
        {
            const CMwNod* nod = static_cast<const CMwNod*>(value);
            if (nod && !nod->IsA(classId))
            {
                path->Position = position;
                return MwParam_BadPath;
            }
        }
        const u32 result = CMwParamNodRef_SetByPath(slot, path, value);
        // Puts the path back, so that a failed call leaves it where the caller had it.
        if (result != MwParam_Ok)
            path->Position = position;
        return result;
    }
    const u32 flag = FlagOfMember(index);
    if (!flag || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    if (*static_cast<const u32*>(value))
        Flags |= flag;
    else
        Flags &= ~flag;
    return MwParam_Ok;
}

// The two Bool members are virtual because each is one bit of Flags with no field of its own;
// GetParam and SetParam serve them.
MW_BEGIN_MEMBERS(CPlugTreeGenSolid)
    MW_MEMBER_VIRTUAL(0, Bool, "MergeInstances", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_NODREF(1, "Solid", Solid, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CPlugSolid),
    MW_MEMBER_NODREF(2, "SolidReplaceMaterial", SolidReplaceMaterial, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet,
                     CPlugMaterial),
    MW_MEMBER_VIRTUAL(3, Bool, "UseCustomFuncTree", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(4, Real, "CustomFuncTreePhase", CustomFuncTreePhase, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "CustomFuncTreePeriodScale", CustomFuncTreePeriodScale, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugTreeGenSolid);
