/*
 * The small steps by which query routines write their results into the caller's records, with the
 * choice between keeping one nearest record and collecting all of them.
 */
#include "GmSurfQuery.h"

#include <cmath>
#include <utility>

void GmSurfContact::Flip()
{
    Penetration = -Penetration;
    Normal = -Normal;
    FeatureNormal = -FeatureNormal;
    std::swap(PointA, PointB);
    std::swap(MaterialIdA, MaterialIdB);
    std::swap(PlacementA, PlacementB);
}

GmSurfContact* GmSurfContactQuery::NewContact()
{
    GmSurfContact* contact = Contacts ? Contacts->AddSlot() : nullptr;
    // Cleared, so that a field a routine does not write never reads as
    // whatever the slot held before.
    if (contact)
        *contact = GmSurfContact{};
    return contact;
}

void GmSurfContactQuery::SetTouching()
{
    Touching = 1;
    if (!Contacts)
        Decided = 1;
}

f32 GmSurfHitQuery::Bound() const
{
    // In nearest mode item 0 must exist and hold a starting T before the query runs, as it is read
    // before a hit is written.
    return NearestOnly ? Hits->Items[0].T : GmSurfHitQuery_AllHitsBound;
}

GmSurfHit* GmSurfHitQuery::NewHit()
{
    AnyHit = 1;
    return NearestOnly ? &Hits->Items[0] : Hits->AddSlot();
}

void GmSurfHitQuery::AddPush(const GmVec3& v)
{
    Pushed = 1;
    GmVec3_MergePush(Push, v);
}

void GmSurfProximityQuery::Add(f32 gap, const GmSurfPlacement* placement, const GmVec3& pointOnShape,
                               const GmVec3& pointOnSegment)
{
    GmSurfProximity* record = nullptr;
    if (All)
        record = All->AddSlot();
    else if (Nearest && (!Found || gap < Nearest->Distance))
        record = Nearest;
    if (!record)
        return;
    *record = {gap, const_cast<GmSurfPlacement*>(placement), pointOnShape, pointOnSegment};
    Found = 1;
}

void GmVec3_MergePush(GmVec3& acc, const GmVec3& v)
{
    const f32 lengthSq = acc.LengthSq();
    const f32 length = std::sqrt(lengthSq);
    // Too short or too large to give a direction, so v is simply added. The negated test also
    // catches a NaN length.
    if (!(lengthSq > 1e-10f && lengthSq < 3.4028235e38f) || length <= 1e-5f)
    {
        acc = acc + v;
        return;
    }
    const GmVec3 n = acc * (1.0f / length);
    const f32 g = GmVec3_Dot(n, v);
    // With acc (2, 0, 0), a v of (3, 1, 0) has g = 3 and gives (3, 1, 0); a v of (-1, 1, 0) has g
    // = -1 and gives (2, 1, 0).
    if (g > 0.0f)
        acc = n * (g < length ? length : g);
    acc = acc + v - n * g;
}
