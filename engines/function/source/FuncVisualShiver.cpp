/*
 * Ripples a 3-D visual's vertices with a cosine wave, weighted by their distance from up to two
 * planes. ApplyToVisual passes the frame check, obtains a rest copy, then writes each position
 * from the rest one, so displacements do not build up from frame to frame. SetParam keeps plane
 * normals at unit length, which lets the plane factor read a dot product as a distance.
 */
#include "FuncVisualShiver.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncMembers.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwParamByPath.h"

#include <cmath>

CFuncVisualShiver::CFuncVisualShiver()
{
}

CFuncVisualShiver::~CFuncVisualShiver()
{
}

MW_DEFINE_CLASS(CFuncVisualShiver, 0x0501D000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncVisualShiver,
    {0x0501D000, MwChunk_ReadOnly},
    {0x0501D001, MwChunk_ReadWrite});

void CFuncVisualShiver::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0501D000:
        case 0x0501D001:
            archive->DoNat32(&ShiverType);
            archive->DoReal(&Amplitude);
            FuncArchive_DoVec3(archive, OffsetPlane);
            FuncArchive_DoVec3(archive, Axis);
            archive->DoBool(&UsePlane);
            archive->DoReal(&PlaneMinDist);
            FuncArchive_DoVec3(archive, PlanePoint);
            FuncArchive_DoVec3(archive, PlaneNormal);
            // The older layout ends here, so the second plane's fields keep their current values.
            if (chunkId == 0x0501D000)
                break;
            archive->DoBool(&UsePlane2);
            archive->DoReal(&Plane2MinDist);
            FuncArchive_DoVec3(archive, Plane2Point);
            FuncArchive_DoVec3(archive, Plane2Normal);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

namespace {

f32 PlaneFactor(const GmVec3& normal, const GmVec3& point, f32 minDist, const GmVec3& p)
{
    const GmVec3 d{p.x - point.x, p.y - point.y, p.z - point.z};
    // The absolute value makes both sides of the plane count alike.
    const f32 distance = std::fabs(GmVec3_Dot(normal, d));
    // The factor rises from 0 at minDist towards 1: with minDist 1, a distance of 2 gives 1 -
    // exp(-1), about 0.632.
    return distance > minDist ? 1.0f - std::exp(-(distance - minDist)) : 0.0f;
}

} // namespace

f32 CFuncVisualShiver::PlaneWeight(const GmVec3& p) const
{
    f32 a = 1.0f;
    if (UsePlane)
        a = PlaneFactor(PlaneNormal, PlanePoint, PlaneMinDist, p);
    // Factors multiply, so a vertex within the minimum distance of either plane in use stays
    // still.
    if (UsePlane2)
        a *= PlaneFactor(Plane2Normal, Plane2Point, Plane2MinDist, p);
    return a;
}

u32 CFuncVisualShiver::ApplyToVisual(f32 x, CMwNod* visual, void*)
{
    if (!visual)
        return 0;
    IFuncPlugServices& plug = FuncPlug_Services();
    const u32 frame = plug.GetFrameCounter();
    u32 stamp = 0;
    const bool hasRecord = plug.GetVisualAnimStamp(visual, &stamp);
    // The stamp sits on the visual, so a second function of this kind on the same visual in the
    // same frame is turned away. A visual without a record counts as stamped 0.
    if ((hasRecord ? stamp : 0u) == frame)
        return 0;
    // Stamped before the remaining checks, so a call that fails further down still uses up the
    // visual's turn for this frame.
    if (hasRecord)
        plug.SetVisualAnimStamp(visual, frame);
    if (!visual->IsA(FuncPlugClassId_Visual3D))
        return 0;
    plug.AddVisualAnimUser(visual, this);
    if (!plug.GetVisualRestCopy(visual))
        plug.MakeVisualRestCopy(visual);
    // Asked for again because making the copy may have failed; without rest positions there is
    // nothing to displace from.
    CMwNod* rest = plug.GetVisualRestCopy(visual);
    if (!rest)
        return 0;
    plug.SetVisualFlagBit3(visual, false);
    u32 count = 0, restCount = 0;
    f32* vertices = plug.GetVisualVertices(visual, &count);
    const f32* restVertices = plug.GetVisualVertices(rest, &restCount);
    if (!vertices || !restVertices)
        return 0;
    // The visual may have changed since its rest copy was made: only the
    // vertices both hold are written.
    if (restCount < count)
        count = restCount;
    // Counted in floats per vertex; the position is read from the first three and the normal from
    // the next three.
    constexpr u32 Stride = 10;
    const f32 wave = 2.0f * 3.14159265358979f * x;
    for (u32 i = 0; i < count; i++)
    {
        // Widening before the multiplication keeps the offset from wrapping at 32 bits.
        const f32* r = restVertices + u64(i) * Stride;
        const GmVec3 p{r[0], r[1], r[2]};
        const GmVec3 n{r[3], r[4], r[5]};
        // With OffsetPlane (0, 0, 1), a vertex at z = 0 and x = 0.5, the cosine is -1; at weight 1
        // and Amplitude 0.1 the vertex moves by -0.1 times the direction.
        const f32 s = std::cos(GmVec3_Dot(OffsetPlane, p) + wave) * PlaneWeight(p);
        const GmVec3 direction = ShiverType == ShiverNormal ? n : Axis;
        // Another type value leaves the vertices as they are, though the call still returns 1.
        if (ShiverType != ShiverNormal && ShiverType != ShiverAxis)
            continue;
        f32* out = vertices + u64(i) * Stride;
        out[0] = p.x + direction.x * (Amplitude * s);
        out[1] = p.y + direction.y * (Amplitude * s);
        out[2] = p.z + direction.z * (Amplitude * s);
    }
    return 1;
}

// Members

namespace {

// Must match the indices of the two normals in the member table below.
enum : u32
{
    MemberPlaneNormal = 6,
    MemberPlane2Normal = 10,
};

} // namespace

u32 CFuncVisualShiver::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const bool first = MwMember_Is(member, ClassInfo, MemberPlaneNormal);
    if (!first && !MwMember_Is(member, ClassInfo, MemberPlane2Normal))
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        GmVec3& normal = first ? PlaneNormal : Plane2Normal;
        const u32 result = MwParam_SetVec3(&normal, path, value);
        // Normalized only after a successful write: storing (0, 2, 0) leaves (0, 1, 0).
        if (result == MwParam_Ok)
            normal.Normalize();
        return result;
    });
}

namespace {
// The label order follows the values of EShiverType, since the stored number selects the label.
constexpr const char* ShiverTypeLabels[] = {"Normal", "Axis"};
constexpr SMwEnumRecord ShiverTypeEnum = {"CFuncVisualShiver::EShiverType::", 2, ShiverTypeLabels};
} // namespace

MW_BEGIN_MEMBERS(CFuncVisualShiver)
    MW_MEMBER(0, Real, "Amplitude", Amplitude, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Vec3, "OffsetPlane", OffsetPlane, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(2, "ShiverType", ShiverType, MwMemberFlags_ReadWrite, ShiverTypeEnum),
    MW_MEMBER(3, Vec3, "Axis", Axis, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Bool, "UsePlane", UsePlane, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Vec3, "PlanePoint", PlanePoint, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Vec3, "PlaneNormal", PlaneNormal, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MW_MEMBER(7, Real, "PlaneMinDist", PlaneMinDist, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Bool, "UsePlane2", UsePlane2, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Vec3, "Plane2Point", Plane2Point, MwMemberFlags_ReadWrite),
    MW_MEMBER(10, Vec3, "Plane2Normal", Plane2Normal, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MW_MEMBER(11, Real, "Plane2MinDist", Plane2MinDist, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncVisualShiver);
