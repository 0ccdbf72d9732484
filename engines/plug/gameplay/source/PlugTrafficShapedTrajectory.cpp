/*
 * Computes the three virtual members of a trajectory, its point count, capacity and length, each
 * time they are asked for. The class declares no chunks, so the points have to come from other
 * code.
 */
#include "PlugTrafficShapedTrajectory.h"

#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

namespace
{

// These are the indices of the virtual members in the table below and have to change with it.
enum : u32
{
    MemberPointsCount = 1,
    MemberAllocatedSize = 2,
    MemberLength = 3,
};

} // namespace

CPlugTrafficShapedTrajectory::CPlugTrafficShapedTrajectory()
{
}

CPlugTrafficShapedTrajectory::~CPlugTrafficShapedTrajectory()
{
}

MW_DEFINE_CLASS(CPlugTrafficShapedTrajectory, PlugClassId_TrafficShapedTrajectory, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugTrafficShapedTrajectory);

f32 CPlugTrafficShapedTrajectory::GetLength() const
{
    const u32 n = Points.Count;
    if (n == 0)
        return 0.0f;
    const f32 last = Points.Items[n - 1].Distance;
    // Adds the last step once more for the way back: distances 0, 10 and 25 give 2 * 25 - 10 = 40
    // closed and 25 open. One point has no step, so its own distance is returned.
    if (Closed && n >= 2)
        return 2.0f * last - Points.Items[n - 2].Distance;
    return last;
}

u32 CPlugTrafficShapedTrajectory::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (MwMember_Is(member, ClassInfo, MemberPointsCount))
        out->SetScratch<u32>(Points.Count);
    else if (MwMember_Is(member, ClassInfo, MemberAllocatedSize))
        out->SetScratch<u32>(Points.Capacity);
    else if (MwMember_Is(member, ClassInfo, MemberLength))
        out->SetScratch<f32>(GetLength());
    else
        return Super::GetParam(path, out);
    // Reached only by the three members answered above; the base class gets the path with its
    // member still on it.
    path->PopMember();
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugTrafficShapedTrajectory)
    MW_MEMBER(0x0, Bool, "Closed", Closed, MwMemberFlags_ReadOnly),
    MW_MEMBER_VIRTUAL(0x1, Natural, "PointsCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(0x2, Natural, "AllocatedSize", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(0x3, Real, "Length", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CPlugTrafficShapedTrajectory);
