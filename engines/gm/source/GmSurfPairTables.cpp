/*
 * Holds the dispatch tables and fills them from short lists of supported pairs and kinds. Each
 * table is first filled with a routine that does nothing, then the listed entries are written over
 * it, so a lookup with valid kinds gives something callable. The contact table also gets an entry
 * for the reverse order of each listed pair, which calls back through the same table with the
 * shapes exchanged; the sweep table gets none. GmSurf_InitPairTables has to run before the first
 * lookup, since the tables start out as null pointers.
 */
#include "GmSurfPairTables.h"

#include "GmSurfQueryRoutines.h"

GmSurfContactFn GmSurf_ContactTable[GmSurfType_Count * GmSurfType_Count];
GmSurfSweepFn GmSurf_SweepTable[GmSurfType_Count * GmSurfType_Count];
GmSurfSegmentCastFn GmSurf_SegmentCastTable[GmSurfType_Count];
GmSurfSpareFn GmSurf_SpareTable[GmSurfType_Count];
GmSurfPointDistanceFn GmSurf_PointDistanceTable[GmSurfType_Count];
GmSurfCapsuleProximityFn GmSurf_CapsuleProximityTable[GmSurfType_Count];
GmSurfRayPickFn GmSurf_RayPickTable[GmSurfType_Count];

namespace {

// One routine that does nothing per table signature.
void ContactNone(GmSurfPlacement*, GmSurfPlacement*, GmSurfContactQuery*) {}
// Leaves the query untouched, so AnyHit and Pushed keep what earlier targets set and one query can
// run over many shapes.
void SweepNone(const u32*, const GmSurfPlacement*, const GmSurfPlacement*, const GmVec3*, GmSurfHitQuery*) {}
void SegmentCastNone(const u32*, const GmSegment*, const GmSurfPlacement*, const GmVec3*, GmSurfHitQuery*) {}
void SpareNone() {}
// Writes neither output: a caller must preset the distance to be able to tell that nothing was
// computed.
void PointDistanceNone(const GmVec3*, const GmSurfPlacement*, f32*, GmVec3*) {}
void CapsuleProximityNone(const u32*, const GmCapsuleSegment*, f32, const GmSurfPlacement*, GmSurfProximityQuery*) {}
// The pick record stays as the caller set it, so its T needs a starting value that means no pick.
void RayPickNone(const GmVec3*, const GmVec3*, const GmSurf*, const GmIso4*, GmSurfRayPick*) {}

// A is the row and B the column of the table, in the order in which the routine takes its two
// shapes.
template <class TFn>
struct SPairEntry {
    u32 A, B;
    TFn Routine;
};

// The counterpart for the tables with one shape and a probe, where the kind alone is the index.
template <class TFn>
struct SKindEntry {
    u32 Kind;
    TFn Routine;
};

// In the order they are set: a later pair may overwrite the swapped entry of an
// earlier one.
const SPairEntry<GmSurfContactFn> ContactPairs[] = {
    {GmSurfType_Sphere, GmSurfType_Sphere, GmSurf_ContactSphereSphere},
    {GmSurfType_Sphere, GmSurfType_MultiSphere, GmSurf_ContactSphereMultiSphere},
    {GmSurfType_Box, GmSurfType_Box, GmSurf_ContactBoxBox},
    {GmSurfType_Sphere, GmSurfType_Ellipsoid, GmSurf_ContactSphereEllipsoid},
    {GmSurfType_Sphere, GmSurfType_Box, GmSurf_ContactSphereBox},
    {GmSurfType_Sphere, GmSurfType_Mesh, GmSurf_ContactSphereMesh},
    {GmSurfType_MultiSphere, GmSurfType_Mesh, GmSurf_ContactMultiSphereMesh},
    {GmSurfType_Ellipsoid, GmSurfType_Mesh, GmSurf_ContactEllipsoidMesh},
    {GmSurfType_Ellipsoid, GmSurfType_Ellipsoid, GmSurf_ContactEllipsoidEllipsoid},
    // Set explicitly, so that the box-ellipsoid order does nothing either: its
    // swapped entry would only reach this one.
    {GmSurfType_Ellipsoid, GmSurfType_Box, ContactNone},
    {GmSurfType_Box, GmSurfType_Mesh, GmSurf_ContactBoxMesh},
    {GmSurfType_ConvexPolyhedron, GmSurfType_Mesh, GmSurf_ContactConvexPolyhedronMesh},
    {GmSurfType_VCylinder, GmSurfType_VCylinder, GmSurf_ContactVCylinderVCylinder},
    {GmSurfType_Sphere, GmSurfType_Cylinder, GmSurf_ContactSphereCylinder},
    {GmSurfType_Capsule, GmSurfType_Mesh, GmSurf_ContactCapsuleMesh},
    {GmSurfType_Capsule, GmSurfType_Box, GmSurf_ContactCapsuleBox},
};

// One direction only: a mover of the other kind finds nothing.
const SPairEntry<GmSurfSweepFn> SweepPairs[] = {
    {GmSurfType_Sphere, GmSurfType_Sphere, GmSurf_SweepSphereSphere},
    {GmSurfType_Sphere, GmSurfType_MultiSphere, GmSurf_SweepSphereMultiSphere},
    {GmSurfType_Sphere, GmSurfType_Cylinder, GmSurf_SweepSphereCylinder},
    {GmSurfType_Sphere, GmSurfType_Mesh, GmSurf_SweepSphereMesh},
    {GmSurfType_Sphere, GmSurfType_Box, GmSurf_SweepSphereBox},
    {GmSurfType_Sphere, GmSurfType_Ellipsoid, GmSurf_SweepSphereEllipsoid},
    {GmSurfType_MultiSphere, GmSurfType_Sphere, GmSurf_SweepMultiSphereSphere},
    {GmSurfType_MultiSphere, GmSurfType_MultiSphere, GmSurf_SweepMultiSphereMultiSphere},
    {GmSurfType_MultiSphere, GmSurfType_Box, GmSurf_SweepMultiSphereBox},
    {GmSurfType_MultiSphere, GmSurfType_Mesh, GmSurf_SweepMultiSphereMesh},
    {GmSurfType_MultiSphere, GmSurfType_Cylinder, GmSurf_SweepMultiSphereCylinder},
    {GmSurfType_SphereLocated, GmSurfType_Mesh, GmSurf_SweepSphereLocatedMesh},
    {GmSurfType_Box, GmSurfType_Mesh, GmSurf_SweepBoxMesh},
    {GmSurfType_ConvexPolyhedron, GmSurfType_Mesh, GmSurf_SweepConvexPolyhedronMesh},
    {GmSurfType_Capsule, GmSurfType_Mesh, GmSurf_SweepCapsuleMesh},
    {GmSurfType_Capsule, GmSurfType_Box, GmSurf_SweepCapsuleBox},
    {GmSurfType_VCylinder, GmSurfType_VCylinder, GmSurf_SweepVCylinderVCylinder},
    {GmSurfType_VCylinder, GmSurfType_Mesh, GmSurf_SweepVCylinderMesh},
    {GmSurfType_ConvexPolyhedron, GmSurfType_ConvexPolyhedron, GmSurf_SweepConvexPolyhedronConvexPolyhedron},
};

// Kinds left out, such as the capsule, keep SegmentCastNone, so a segment passes through them
// without a hit.
const SKindEntry<GmSurfSegmentCastFn> SegmentCastKinds[] = {
    {GmSurfType_Sphere, GmSurf_SegmentCastSphere},     {GmSurfType_MultiSphere, GmSurf_SegmentCastMultiSphere},
    {GmSurfType_Ellipsoid, GmSurf_SegmentCastEllipsoid}, {GmSurfType_Mesh, GmSurf_SegmentCastMesh},
    {GmSurfType_Cylinder, GmSurf_SegmentCastCylinder}, {GmSurfType_Box, GmSurf_SegmentCastBox},
};

// Writes what the fill has already put there, so the whole spare table holds SpareNone.
const SKindEntry<GmSurfSpareFn> SpareKinds[] = {
    {GmSurfType_Mesh, SpareNone},
};

const SKindEntry<GmSurfPointDistanceFn> PointDistanceKinds[] = {
    {GmSurfType_Sphere, GmSurf_PointDistanceSphere},
    {GmSurfType_MultiSphere, GmSurf_PointDistanceMultiSphere},
};

const SKindEntry<GmSurfCapsuleProximityFn> CapsuleProximityKinds[] = {
    {GmSurfType_Sphere, GmSurf_CapsuleProximitySphere},
    {GmSurfType_MultiSphere, GmSurf_CapsuleProximityMultiSphere},
    {GmSurfType_Capsule, GmSurf_CapsuleProximityCapsule},
    {GmSurfType_Cylinder, GmSurf_CapsuleProximityCylinder},
};

const SKindEntry<GmSurfRayPickFn> RayPickKinds[] = {
    {GmSurfType_Circle, GmSurf_RayPickCircle},
    {GmSurfType_Sphere, GmSurf_RayPickSphere},
    {GmSurfType_Capsule, GmSurf_RayPickCapsule},
    {GmSurfType_Mesh, GmSurf_RayPickMesh},
};

// N is deduced from the array itself, so the fill covers the whole table, be it 17 entries or 289,
// and cannot run past its end.
template <class TFn, u32 N>
void FillTable(TFn (&table)[N], TFn none)
{
    for (TFn& entry : table)
        entry = none;
}

// The fill has to come first, as it would wipe the listed entries. If a kind were listed twice the
// later line would win. Kind is not checked against N, so the lists may only hold values below
// GmSurfType_Count.
template <class TFn, u32 N, size_t M>
void FillKindTable(TFn (&table)[N], TFn none, const SKindEntry<TFn> (&entries)[M])
{
    FillTable(table, none);
    for (const SKindEntry<TFn>& entry : entries)
        table[entry.Kind] = entry.Routine;
}

// Row by row: with 17 kinds, (2, 3) gives 2 * 17 + 3 = 37 and the reverse (3, 2) gives 53. Both
// kinds must be below the count, or the index lands on another pair: (0, 17) would give 17, the
// slot of (1, 0).
u32 PairIndex(u32 a, u32 b)
{
    return a * GmSurfType_Count + b;
}

} // namespace

void GmSurf_InitPairTables()
{
    FillTable(GmSurf_ContactTable, ContactNone);
    for (const auto& pair : ContactPairs)
    {
        // The reverse order reaches the routine through the swap adapter; for a
        // pair of one kind the routine itself wins.
        GmSurf_ContactTable[PairIndex(pair.B, pair.A)] = GmSurf_ContactSwapped;
        GmSurf_ContactTable[PairIndex(pair.A, pair.B)] = pair.Routine;
    }

    // No reverse entries here, because the mover and the target play different parts. Where both
    // orders work, as for sphere and multi-sphere, each has its own line and its own routine.
    FillTable(GmSurf_SweepTable, SweepNone);
    for (const auto& pair : SweepPairs)
        GmSurf_SweepTable[PairIndex(pair.A, pair.B)] = pair.Routine;

    FillKindTable(GmSurf_SegmentCastTable, SegmentCastNone, SegmentCastKinds);
    FillKindTable(GmSurf_SpareTable, SpareNone, SpareKinds);
    FillKindTable(GmSurf_PointDistanceTable, PointDistanceNone, PointDistanceKinds);
    FillKindTable(GmSurf_CapsuleProximityTable, CapsuleProximityNone, CapsuleProximityKinds);
    FillKindTable(GmSurf_RayPickTable, RayPickNone, RayPickKinds);
}

// Relies on the opposite entry holding a routine other than this one; if both orders of a pair led
// here, the two would call each other without end. The fill ensures it by writing the pair's own
// routine last.
void GmSurf_ContactSwapped(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmSurfContactFn routine = GmSurf_ContactTable[PairIndex(b->Surf->Type, a->Surf->Type)];
    // A yes/no question has no contacts to flip, and the count below could not be read through a
    // null buffer.
    if (!q->Contacts)
    {
        routine(b, a, q);
        return;
    }
    // Contacts already in the buffer come from earlier tests and are the right way round. With 3
    // held and 2 added, only items 3 and 4 are flipped.
    const u32 first = q->Contacts->Count;
    routine(b, a, q);
    for (u32 i = first; i < q->Contacts->Count; i++)
        q->Contacts->Items[i].Flip();
}
