/*
 * Builds a skeleton from parallel arrays of names, parent indices and matrices. The joints are
 * first put in depth-first order, then each is dropped, kept or made a socket by its name, and the
 * kept ones are added in that order so that a parent always exists before its children. Sockets
 * follow once all joints are in place, since they need the final bind matrices.
 */
#include "PlugSkelJointList.h"

#include "IClassicLog.h"
#include "MwId.h"
#include "PlugSkel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Bytes are compared unsigned after folding ASCII capitals, and the end of a name counts as 0, so
// a prefix comes first: "Arm" sorts before "arm1".
bool NameLess(const char* a, const char* b)
{
    for (;; a++, b++)
    {
        const unsigned char ca = u8(*a >= 'A' && *a <= 'Z' ? *a + 32 : *a);
        const unsigned char cb = u8(*b >= 'A' && *b <= 'Z' ? *b + 32 : *b);
        if (ca != cb || !ca)
            return ca < cb;
    }
}

CMwId IdOf(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

} // namespace

void CPlugSkel_SortJointsParentFirst(const char* const* names, const u16* parents, u32 count, CFastBuffer<u16>& order)
{
    std::vector<u16> sorted(count);
    for (u32 i = 0; i < count; i++)
        sorted[i] = u16(i);
    // Stable, so that names equal under the comparison keep the list's order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](u16 a, u16 b) { return NameLess(names[a], names[b]); });
    // Children of each joint (index count: the roots) in sorted order.
    std::vector<std::vector<u16>> children(count + 1);
    for (u16 joint : sorted)
    {
        // A joint that is its own parent, or whose parent lies outside the list, enters no child
        // list and is left out with everything below it. Joints in a parent cycle are never
        // reached from a root either.
        const u16 parent = parents[joint];
        if (parent == PlugSkel_NoJoint)
            children[count].push_back(joint);
        else if (parent < count && parent != joint)
            children[parent].push_back(joint);
    }
    order.Clear();
    std::vector<u16> stack;
    // Pushed in reverse because the stack hands back the last entry first: children "b" and "C"
    // are pushed as C, b and come out as b, C.
    for (auto it = children[count].rbegin(); it != children[count].rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty() && order.Count < count)
    {
        const u16 joint = stack.back();
        stack.pop_back();
        order.Add(joint);
        for (auto it = children[joint].rbegin(); it != children[joint].rend(); ++it)
            stack.push_back(*it);
    }
}

CPlugSkel* CPlugSkel_CreateFromJointList(const char* const* names, u32 count, const u16* parents, u32 parentCount,
                                         const GmIso4* matrices, u32 matrixCount, const char* socketPrefix,
                                         const char* exclusion, bool singleJoint, IClassicLog* log)
{
    // The lists are parallel; only the part all three hold takes part.
    count = std::min({count, parentCount, matrixCount, u32(PlugSkel_NoJoint)});
    // The limit on count above keeps each u16 index distinct from the no-joint marker.
    CFastBuffer<u16> order;
    CPlugSkel_SortJointsParentFirst(names, parents, count, order);

    const char* prefix = socketPrefix ? socketPrefix : "";
    const size_t prefixLength = std::strlen(prefix);
    CFastBuffer<u16> newPosition;
    newPosition.SetCount(count);
    newPosition.Fill(PlugSkel_NoJoint);
    CFastBuffer<u32> kept;
    CFastBuffer<u32> sockets;
    for (u32 k = 0; k < order.Count; k++)
    {
        const u16 joint = order[k];
        const char* name = names[joint];
        // The text may stand anywhere in the name and its case matters. This test comes before the
        // socket test, so an excluded name never becomes a socket.
        if (std::strstr(name, "_End") || (exclusion && *exclusion && std::strstr(name, exclusion)))
            continue;
        if (std::strncmp(name, prefix, prefixLength) == 0)
            sockets.Add(joint);
        else if (!singleJoint)
        {
            // AddJoint is later called in the order of kept, so this position is the joint's index
            // in the new skeleton. Dropped joints and sockets keep the marker, and the ancestor
            // search passes over them.
            newPosition[joint] = u16(kept.Count);
            kept.Add(joint);
        }
    }

    CFastBuffer<u16> parentList;
    parentList.SetCount(count);
    for (u32 i = 0; i < count; i++)
        parentList[i] = parents[i];

    CPlugSkel* skel = new CPlugSkel();
    if (singleJoint)
    {
        GmIso4 identity;
        identity.SetIdentity();
        // All sockets will hang on this one unnamed joint. Its identity matrix leaves their
        // locations as given.
        skel->AddJoint(CMwId(), identity, PlugSkel_NoJoint);
    }
    else if (kept.Count == 0)
    {
        IClassicLog::Printf(log, "No Joints\r\n");
        skel->Delete(1);
        return nullptr;
    }
    else
    {
        for (u32 joint : kept)
            skel->AddJoint(IdOf(names[joint]), matrices[joint],
                           CPlugSkel::FindMappedAncestor(parentList, newPosition, u16(joint)));
    }

    for (u32 joint : sockets)
    {
        SPlugSkelSocket socket;
        socket.Joint = singleJoint ? u16(0) : CPlugSkel::FindMappedAncestor(parentList, newPosition, u16(joint));
        // The prefix is cut off: with prefix "S_", "S_Hand" becomes the socket "Hand".
        socket.Name = IdOf(names[joint] + prefixLength);
        socket.Location = matrices[joint];
        // The location becomes relative to the joint. A socket with no kept ancestor keeps its
        // matrix unchanged.
        if (socket.Joint != PlugSkel_NoJoint)
            socket.Location.PreMultiplyInverse(skel->BindMatrices[socket.Joint]);
        skel->Sockets.Add(socket);
    }

    // Dropping a root that has two kept children also ends here, since both become roots.
    if (skel->CountRoots() > 1)
    {
        IClassicLog::Printf(log, "more than one root on skel\r\n");
        std::fprintf(stderr, "more than one root on skel\n");
        skel->Delete(1);
        return nullptr;
    }
    CPlugSkel::ComputeLocalTransQuats(skel->Parents, skel->BindMatrices, skel->LocalTransforms);
    skel->ComputeJointCaches();
    return skel;
}
