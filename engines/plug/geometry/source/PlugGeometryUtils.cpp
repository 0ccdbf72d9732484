/*
 * Compares placed visuals, moves geometry shared by all levels out of level-of-detail nodes,
 * rescales pre-light texture coordinates and gathers collision shapes into one compound. Hoisting
 * walks the tree for mips, collects the visual nodes of level 0, keeps those that FindSameNode
 * also meets in the other levels, and then edits the tree, so node pointers held across a hoist
 * may no longer be valid. For pre-light, the collector asks each node's shader for an index and
 * builds a list of the entries the fitting step takes. Nothing is remembered between calls: all
 * state is in the arguments and the tree.
 */
#include "PlugGeometryUtils.h"

#include "GmBox.h"
#include "GmSurfCompound.h"
#include "MwNodRef.h"
#include "PlugSkel.h"
#include "PlugSurface.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "PlugShader.h"
#include "PlugTree.h"
#include "PlugTreeIterator.h"
#include "PlugTreeVisualMip.h"
#include "PlugVertexFormat.h"
#include "PlugVisual.h"
#include "PlugVisualSprite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr f32 SameCentreDistance = 0.002f;
// About 0.002 squared, so point distances are compared without a square root.
constexpr f32 SamePositionDistanceSq = 4.0000004e-6f;

// Replaces the content of out with the positions moved by placement. False means the visual gives
// no three-float positions; a view without data still succeeds, with an empty list.
bool ReadPlacedPositions(CPlugVisual* visual, const GmIso4& placement, std::vector<GmVec3>* out)
{
    SPlugVertexDataView view;
    if (!visual->GetVertexAttribute(&view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false))
        return false;
    out->resize(view.Data ? view.Count : 0);
    for (u32 i = 0; i < out->size(); i++)
    {
        // Vertices lie Stride bytes apart, which need not be the size of a position; the copy also
        // avoids assuming that the address is aligned for GmVec3.
        std::memcpy(&(*out)[i], view.Data + size_t(i) * view.Stride, sizeof(GmVec3));
        GmVec3_TransformByIso4((*out)[i], placement);
    }
    return true;
}

// The tolerance grows with the larger size but never falls below 0.002: 0.5 and 0.5015 match, and
// so do 100 and 100.15, where about 0.2 is allowed.
bool SameHalfSize(f32 a, f32 b)
{
    return std::fabs(a - b) <= std::max(1.f, std::max(std::fabs(a), std::fabs(b))) * SameCentreDistance;
}

// Box centres placed, half sizes kept as they are.
bool SamePlacedBoxes(CPlugVisual* a, const GmIso4& placementA, CPlugVisual* b, const GmIso4& placementB)
{
    GmVec3 centreA = a->GetBoundingBox().Center;
    GmVec3 centreB = b->GetBoundingBox().Center;
    GmVec3_TransformByIso4(centreA, placementA);
    GmVec3_TransformByIso4(centreB, placementB);
    const GmVec3 d = centreA - centreB;
    if (d.x * d.x + d.y * d.y + d.z * d.z > SameCentreDistance * SameCentreDistance)
        return false;
    const GmVec3& ha = a->GetBoundingBox().HalfSize;
    const GmVec3& hb = b->GetBoundingBox().HalfSize;
    return SameHalfSize(ha.x, hb.x) && SameHalfSize(ha.y, hb.y) && SameHalfSize(ha.z, hb.z);
}

// The visual nodes under (and including) root, in walk order.
void CollectVisualNodes(CPlugTree* root, std::vector<CPlugTree*>* out)
{
    // A node is listed before its children, and out is added to, not cleared. The hoist relies on
    // this order: a level that is itself a candidate comes first. Root must not be null.
    if (root->Visual)
        out->push_back(root);
    for (u32 i = 0; i < root->GetChildCount(0); i++)
        CollectVisualNodes(root->GetChild(i, 0), out);
}

GmIso4 PlacementTo(const CPlugTree* node, const CPlugTree* ancestor)
{
    GmIso4 placement;
    node->GetLocationToAncestor(&placement, true, ancestor);
    return placement;
}

// The first visual node of the level drawing the same thing as candidate.
CPlugTree* FindSameNode(CPlugTree* level, CPlugTree* candidate, const GmIso4& candidatePlacement,
                        const CPlugTreeVisualMip* mip)
{
    std::vector<CPlugTree*> nodes;
    CollectVisualNodes(level, &nodes);
    // The shader and vertex count are compared first because the geometry test reads and places
    // every position. Both placements must be relative to the mip, or equal geometry would seem to
    // lie in different places.
    for (CPlugTree* node : nodes)
        if (node->Shader == candidate->Shader &&
            node->Visual->GetVertexCount() == candidate->Visual->GetVertexCount() &&
            CPlugVisual_IsSameGeometry(candidate->Visual, candidatePlacement, node->Visual, PlacementTo(node, mip)))
            return node;
    return nullptr;
}

// The comparison is bit by bit, so a matrix with -0.0 or a tiny rounding error is not identity.
// The hoist then merely keeps an explicit location on the node.
bool IsIdentity(const GmIso4& iso)
{
    GmIso4 identity;
    identity.SetIdentity();
    return std::memcmp(&iso, &identity, sizeof(GmIso4)) == 0;
}

bool HasAnyNode(CPlugTreeVisualMip* mip)
{
    return mip->GetChildCount(0) != 0;
}

// A node without a parent is left alone.
void DeleteFromParent(CPlugTree* node)
{
    if (node->Parent)
        node->Parent->DeleteChild(node);
}

} // namespace

namespace
{

// Handles mips among the children of node and deeper, and adds up their answers. A hoist can add
// children to node and delete the mip, so the child count is read again on each pass.
u32 HoistInChildren(CPlugTree* node, u32* examined)
{
    u32 sum = 0;
    for (u32 i = 0; i < node->GetChildCount(0);)
    {
        CPlugTree* const child = node->GetChild(i, 0);
        if (child->IsA(PlugClassId_TreeVisualMip))
        {
            sum += CPlugTreeVisualMip_HoistSharedGeometry(static_cast<CPlugTreeVisualMip*>(child), examined);
            // A deleted mip leaves its index to the next child.
            if (i >= node->GetChildCount(0) || node->GetChild(i, 0) != child)
                continue;
        }
        // A mip that survived is walked too, which reaches mips nested inside its levels.
        sum += HoistInChildren(child, examined);
        i++;
    }
    return sum;
}

} // namespace

bool CPlugVisual_IsSameGeometry(CPlugVisual* a, const GmIso4& placementA, CPlugVisual* b, const GmIso4& placementB)
{
    // The null, count and box tests come first, since they cost far less than matching points pair
    // by pair.
    if (!a || !b || a->GetVertexCount() != b->GetVertexCount() || !SamePlacedBoxes(a, placementA, b, placementB))
        return false;
    // Positions are compared where each visual is placed: two copies of one
    // mesh turned differently are different geometry, even with one box centre.
    std::vector<GmVec3> positionsA, remainingB;
    if (!ReadPlacedPositions(a, placementA, &positionsA) || !ReadPlacedPositions(b, placementB, &remainingB) ||
        positionsA.size() != remainingB.size())
        return false;
    // Each point of A uses up one point of B, so repeated points must repeat equally: with A
    // holding P, P, Q and B holding P, Q, Q, the second P finds no partner and the answer is
    // false.
    for (const GmVec3& p : positionsA)
    {
        auto match = std::find_if(remainingB.begin(), remainingB.end(), [&](const GmVec3& q) {
            const GmVec3 d = p - q;
            return d.x * d.x + d.y * d.y + d.z * d.z <= SamePositionDistanceSq;
        });
        if (match == remainingB.end())
            return false;
        *match = remainingB.back();
        // The last point has filled the matched slot, so dropping the tail removes the match
        // without shifting the rest. The order of B does not matter here.
        remainingB.pop_back();
    }
    return true;
}

// Works in two phases: candidates are first narrowed down with the tree untouched, then moved one
// at a time. The mip pointer must not be used afterwards unless the caller has checked that the
// mip is still there.
u32 CPlugTreeVisualMip_HoistSharedGeometry(CPlugTreeVisualMip* mip, u32* counter)
{
    CPlugTree* const parent = mip->Parent;
    // Without a parent there is nowhere to hoist to.
    if (!parent || mip->LevelsTree.Count == 0)
        return 0;
    std::vector<CPlugTree*> candidates;
    CollectVisualNodes(mip->LevelsTree[0], &candidates);
    *counter += u32(candidates.size());
    // What remains after this loop has a match in every further level. A mip with a single level
    // skips the loop, so all its visual nodes stay candidates.
    for (u32 level = 1; level < mip->LevelsTree.Count; level++)
        std::erase_if(candidates, [&](CPlugTree* candidate) {
            return !FindSameNode(mip->LevelsTree[level], candidate, PlacementTo(candidate, mip), mip);
        });
    // Nothing is shared: a mip that still has children stays as it is, and only an empty one is
    // removed.
    if (candidates.empty())
    {
        if (HasAnyNode(mip))
            return 0;
        DeleteFromParent(mip);
        return 1;
    }
    const u32 hoisted = u32(candidates.size());
    for (CPlugTree* candidate : candidates)
    {
        // Both placements are taken before the candidate is detached, because they are worked out
        // through its present ancestors.
        const GmIso4 toMip = PlacementTo(candidate, mip);
        const GmIso4 toParent = PlacementTo(candidate, parent);
        CPlugTree* const formerParent = candidate->Parent;
        // Copies are found before the candidate moves, while it is still
        // placed relative to the mip.
        std::vector<CPlugTree*> copies;
        for (u32 level = 1; level < mip->LevelsTree.Count; level++)
            if (CPlugTree* copy = FindSameNode(mip->LevelsTree[level], candidate, toMip, mip))
                copies.push_back(copy);
        // The candidate is removed, not deleted, since it is added to the parent below.
        if (formerParent == mip)
            mip->RemoveChild(candidate);
        else
            formerParent->RemoveChild(candidate);
        // The placement relative to the new parent becomes the candidate's own location, so it
        // stays where it was; an identity placement needs no location at all.
        candidate->SetUseLocation(!IsIdentity(toParent));
        if (!IsIdentity(toParent))
            candidate->SetLocation(toParent);
        parent->AddChild(candidate);
        for (CPlugTree* copy : copies)
            if (copy->Parent == mip)
                mip->DeleteChild(copy);
            else
                DeleteFromParent(copy);
        if (formerParent == mip)
        {
            // The level itself went up: what is left of the mip no longer
            // chooses between equal alternatives.
            DeleteFromParent(mip);
            return hoisted;
        }
    }
    // Reached when the candidates sat deeper than the level roots; taking them away may still have
    // left the mip without children.
    if (!HasAnyNode(mip))
        DeleteFromParent(mip);
    return hoisted;
}

// The counter is reset here because the hoist of a single mip only adds to it. The tree must not
// be null.
u32 CPlugTree_HoistSharedMipGeometry(CPlugTree* tree, u32* examined)
{
    *examined = 0;
    if (tree->IsA(PlugClassId_TreeVisualMip))
        return CPlugTreeVisualMip_HoistSharedGeometry(static_cast<CPlugTreeVisualMip*>(tree), examined) +
               HoistInChildren(tree, examined);
    return HoistInChildren(tree, examined);
}

// Runs in two passes because one factor serves all layers: the first finds the largest coordinate,
// the second scales. With a largest u of 2 and v of 1.5 the factor is 0.99 / 2 = 0.495, and (2,
// 1.5) becomes (0.99, 0.7425).
void CPlugVisual_FitPreLightUvs(const SPlugPreLightUv* entries, u32 count)
{
    std::vector<SPlugVertexDataView> layers;
    // Starting below any real coordinate lets the first vertex set the maximum, even when it is
    // negative.
    f32 maxU = -FLT_MAX, maxV = -FLT_MAX;
    for (u32 e = 0; e < count; e++)
    {
        CPlugVisual* const visual = entries[e].Visual;
        if (!visual || visual->IsA(PlugClassId_VisualSprite) || entries[e].TexCoordIndex >= 8)
            continue;
        // The layer may hold two to four components; only (u, v) are fitted.
        SPlugVertexDataView view;
        bool found = false;
        // The formats from Float2 to Float4 are tried in turn, and the first one the visual
        // answers to is kept.
        for (u32 format = PlugVertexFormat_Float2; format <= PlugVertexFormat_Float4 && !found; format++)
            found = visual->GetVertexAttribute(&view, PlugVertexUsage_TexCoord0 + entries[e].TexCoordIndex, format,
                                               nullptr, false);
        if (!found || !view.Data)
            continue;
        for (u32 i = 0; i < view.Count; i++)
        {
            f32 uv[2];
            std::memcpy(uv, view.Data + size_t(i) * view.Stride, sizeof(uv));
            maxU = std::max(maxU, uv[0]);
            maxV = std::max(maxV, uv[1]);
        }
        layers.push_back(view);
    }
    const f32 m = std::max(maxU, maxV);
    // Coordinates that already reach no further than 1 are left untouched, not stretched to fill
    // the square.
    if (layers.empty() || m <= 1.f)
        return;
    const f32 scale = 0.99f / m;
    for (const SPlugVertexDataView& view : layers)
        for (u32 i = 0; i < view.Count; i++)
        {
            f32 uv[2];
            // Writes go through the views kept from the first pass, so the vertex data must not
            // move in between. Only the first two floats are stored back; further components keep
            // their values.
            u8* const at = view.Data + size_t(i) * view.Stride;
            std::memcpy(uv, at, sizeof(uv));
            uv[0] *= scale;
            uv[1] *= scale;
            std::memcpy(at, uv, sizeof(uv));
        }
}

// The index is written only when the answer is true, and it can be negative, which callers must
// check before using it as a layer number.
bool CPlugShader_GetPreLightUvIndex(const CPlugShader* shader, s32* index)
{
    constexpr u32 PreLightFlag = 1u << 12;
    constexpr u32 PreLightOptionOff = 1u << 9;
    if (!shader || !(shader->OptionWord3 & PreLightFlag) || (shader->OptionWord0 & PreLightOptionOff))
        return false;
    const s32 layer = shader->FindLayerIndexByText(CFastString("PreLightGenTx"));
    if (layer < 0)
        return false;
    *index = shader->GetLayerTexCoord(u32(layer));
    return true;
}

// The list is cleared before the null test, so a null tree gives an empty list, not a stale one.
void CPlugTree_CollectPreLightUvs(CPlugTree* tree, CFastBuffer<SPlugPreLightUv>* list)
{
    list->Clear();
    if (!tree)
        return;
    CPlugTreeIterator walk;
    walk.StartOnVisual(tree, PlugTreeWalk_All, 0);
    CPlugTree* node = nullptr;
    while (CPlugVisual* visual = walk.NextVisual(&node))
    {
        s32 index = -1;
        if (CPlugShader_GetPreLightUvIndex(MwNod_Cast<CPlugShader>(node->Shader), &index) && index >= 0)
            list->Add(SPlugPreLightUv{visual, u32(index)});
    }
}

void CPlugTree_CollectSurfacesIntoCompound(GmSurfCompound* compound, CPlugTree* node, const GmIso4& parentPlacement,
                                           CFastBuffer<CPlugTree*>* nodes, CPlugSkel* skel)
{
    if (!node || !(node->Flags & PlugTreeFlag_IsCollidable))
        return;
    // Without a location of its own, a node takes over its parent's placement unchanged.
    GmIso4 placement = parentPlacement;
    if (node->Flags & PlugTreeFlag_UseLocation)
    {
        placement = node->Location;
        placement.PreMultiply(parentPlacement);
    }
    const CPlugSurface* surface = MwNod_Cast<CPlugSurface>(node->Surface);
    if (GmSurf* shape = surface ? surface->GetGeom() : nullptr)
    {
        // The count is read before AddJoint, so it is the index of the joint about to be added:
        // with two joints present, the shape is recorded under 2.
        const u16 joint = skel ? skel->JointCount : PlugSkel_NoJoint;
        compound->AddChild(shape, placement, joint);
        if (nodes)
            nodes->Add(node);
        if (skel)
            skel->AddJoint(node->Id, placement, PlugSkel_NoJoint);
    }
    // Children receive the accumulated placement, so every shape ends up in the frame of the first
    // call. A node's shape comes before those of its children.
    for (CPlugTree* child : node->Childs)
        CPlugTree_CollectSurfacesIntoCompound(compound, child, placement, nodes, skel);
}

CPlugSurface* CPlugSurface_CreateCompoundFromTree(CPlugTree* tree)
{
    if (!tree || !(tree->Flags & PlugTreeFlag_IsCollidable))
        return nullptr;
    GmSurfCompound* compound = new GmSurfCompound();
    // This reference keeps the compound alive while it is filled. The Release at the end gives it
    // back, which leaves the compound to the surface or, when no shape was found, lets it go.
    compound->AddRef();
    CMwNodRef skel(new CPlugSkel());
    GmIso4 identity;
    identity.SetIdentity();
    CPlugTree_CollectSurfacesIntoCompound(compound, tree, identity, nullptr, static_cast<CPlugSkel*>(skel.Get()));
    CPlugSurface* surface = nullptr;
    if (compound->Children.Count)
    {
        surface = new CPlugSurface();
        MwNod_SetRef(surface->Skel, skel.Get());
        surface->SetGeom(compound);
    }
    compound->Release();
    return surface;
}
