// One convex polyhedron swept against another: the mover's lists are copied
// into the target's frame (in the thread's scratch memory) and handed to the
// separating-axis sweep with the target's own lists.
#include "ClassicThreadContext.h"
#include "GmConvexSet.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"

namespace {

// A copy of list in the scratch memory, each vector through map; false when
// the memory could not hold it all.
template <class TMap>
bool CopyMapped(CFastLinearAllocator& scratch, const CFastBuffer<GmVec3>& list, SFastSpan<GmVec3>& out, TMap map)
{
    scratch.AllocVec3Array(out, list.Count);
    if (out.Count != list.Count)
        return false;
    for (u32 i = 0; i < list.Count; i++)
        out.Items[i] = map(list.Items[i]);
    return true;
}

} // namespace

void GmSurf_SweepConvexPolyhedronConvexPolyhedron(const u32*, const GmSurfPlacement* mover,
                                                  const GmSurfPlacement* target, const GmVec3* targetMotion,
                                                  GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    const auto* m = static_cast<const GmSurfConvexPolyhedron*>(mover->Surf);
    const auto* p = static_cast<const GmSurfConvexPolyhedron*>(target->Surf);
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context || !GmSurfPlacement_IsFinite(*mover, true) || !GmSurfPlacement_IsFinite(*target, false)
        || !GmVec3_IsFinite(targetMove) || !GmSurf_SizesAreFinite(*m) || !GmSurf_SizesAreFinite(*p)
        || m->Vertices.Count == 0 || p->Vertices.Count == 0)
        return;

    CFastLinearAllocatorScope scope(context->Scratch);
    GmIso4 rel = mover->Location;
    rel.PreMultiplyInverse(target->Location);
    SFastSpan<GmVec3> vertices, faceAxes, edgeAxes;
    const auto place = [&rel](GmVec3 v) {
        GmVec3_TransformByIso4(v, rel);
        return v;
    };
    const auto turn = [&rel](const GmVec3& v) { return rel.rot.Transform(v); };
    // Short arrays would sweep a different shape: no sweep at all.
    if (!CopyMapped(context->Scratch, m->Vertices, vertices, place)
        || !CopyMapped(context->Scratch, m->FaceAxes, faceAxes, turn)
        || !CopyMapped(context->Scratch, m->EdgeAxes, edgeAxes, turn))
        return;

    const GmConvexSet moved = {vertices.Count, vertices.Items, faceAxes.Count, faceAxes.Items, edgeAxes.Count,
                               edgeAxes.Items};
    const GmConvexSet still = {p->Vertices.Count, p->Vertices.Items, p->FaceAxes.Count, p->FaceAxes.Items,
                               p->EdgeAxes.Count, p->EdgeAxes.Items};
    const GmVec3 v = target->Location.rot.TransformTransposed(mover->Motion - targetMove);
    GmConvexSet_Sweep(moved, still, v, target, 0xFFFFFFFFu, p->MaterialId, target->Location, mover->Motion, q);
}
