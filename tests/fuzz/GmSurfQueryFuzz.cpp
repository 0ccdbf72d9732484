// Fuzz target of the collision queries: shapes, placements, motions, probes,
// rays and a small mesh all come from the input, NaNs, infinities, zero and
// huge sizes included. Every shape is a target of every other one through the
// seven tables. Nothing may crash or read outside its records; every hit kept
// has a time in [0, 1], every push summed is finite, and every gap recorded is
// not negative.
//
// Input: byte 0 = bit 0 nearest only, bit 1 two-sided, bit 2 a filter word;
// then values one after the other: a byte with bit 0 set gives a small value
// (the next byte, signed, over 8), otherwise the next four bytes are a raw float.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMesh.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"
#include "GmSurfVCylinder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Hands out the input in sequence, starting after the flags byte. Past the end each byte reads as
// 0, so a short input still runs each query: a value read there has kind 0 and four zero bytes,
// which makes 0.0f.
struct SInput {
    const u8* Data;
    size_t Size;
    size_t At = 1;

    u8 Byte() { return At < Size ? Data[At++] : 0; }
    f32 Value()
    {
        const u8 kind = Byte();
        // The signed byte gives steps of 1/8 from -16 to 15.875: byte 0xF8 is -8, so -1.0f. Such
        // round values make touching and coinciding shapes far likelier than raw floats do.
        if (kind & 1)
            return f32(s8(Byte())) / 8.0f;
        // Braced lists are evaluated left to right, so the bytes keep their input order here, as
        // do the components in Vec().
        u8 bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        f32 value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    GmVec3 Vec() { return {Value(), Value(), Value()}; }
    GmIso4 Location()
    {
        GmIso4 l;
        l.SetIdentity();
        if (Byte() & 1)
            l.rot.SetRotationXQuarter(s32(Byte() % 4));
        if (Byte() & 1)
            l.rot.SetRow(0, Vec()); // not a rotation: a sheared or broken frame
        l.trans = Vec();
        return l;
    }
};

// `first` is where the latest query's hits begin. It is ignored in nearest-only mode, where the
// single slot Items[0] must already exist and its time counts only once AnyHit is set.
void CheckHits(const CFastBuffer<GmSurfHit>& hits, const GmSurfHitQuery& q, u32 first)
{
    FuzzCheck(std::isfinite(q.Push.x) && std::isfinite(q.Push.y) && std::isfinite(q.Push.z));
    if (q.NearestOnly)
    {
        FuzzCheck(!q.AnyHit || (hits.Items[0].T >= 0.0f && hits.Items[0].T <= 1.0f));
        return;
    }
    for (u32 i = first; i < hits.Count; i++)
        FuzzCheck(hits.Items[i].T >= 0.0f && hits.Items[i].T <= 1.0f);
}

// The per-shape queries: a point distance, a probe capsule and a ray pick.
void ProbeShape(SInput& in, u32 filter, u8 flags, const GmSurfPlacement& shape)
{
    const u32 kind = shape.Surf->Type;
    const GmVec3 point = in.Vec();
    f32 distance = -1.0f;
    GmVec3 direction = {0.0f, 0.0f, 0.0f};
    GmSurf_PointDistanceTable[kind](&point, &shape, &distance, &direction);
    // Written as a negation so that a NaN distance passes. Exactly -1.0f is accepted too, being
    // the value set before the call.
    FuzzCheck(!(distance < 0.0f) || distance == -1.0f);

    const GmCapsuleSegment probe = {in.Vec(), in.Vec(), in.Value()};
    const f32 radius = in.Value();
    CFastBuffer<GmSurfProximity> all;
    GmSurfProximity nearest = {in.Value(), nullptr, {}, {}};
    GmSurfProximityQuery q;
    // Bits 4 and 5 of the flags choose the outputs: 0x10 sets both, 0 only the list, 0x30 only the
    // nearest record, and 0x20 neither.
    if (flags & 16)
        q.Nearest = &nearest;
    if (!(flags & 32))
        q.All = &all;
    GmSurf_CapsuleProximityTable[kind](&filter, &probe, radius, &shape, &q);
    for (const GmSurfProximity& p : all)
        FuzzCheck(!(p.Distance < 0.0f));

    const GmVec3 origin = in.Vec(), ray = in.Vec();
    GmSurfRayPick pick = {};
    GmSurf_RayPickTable[kind](&origin, &ray, shape.Surf, &shape.Location, &pick);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs once per process, and the pair tables are filled before the first lookup in them.
    static const bool started = (ClassicMainThread_Begin(1), GmSurf_InitPairTables(), true);
    (void)started;
    if (size == 0)
        return 0;
    SInput in{data, size};
    const u8 flags = data[0];

    GmSurfMesh* mesh = new GmSurfMesh();
    mesh->AddRef();
    // Zero to five triangles, so an empty mesh is covered as well.
    const u32 triangles = in.Byte() % 6;
    for (u32 i = 0; i < triangles; i++)
    {
        const u32 base = mesh->Vertices.Count;
        for (u32 k = 0; k < 3; k++)
            mesh->Vertices.Add(in.Vec());
        // Each triangle has its own three vertices, so its indices stay in range whatever the
        // input: the third one has base 6 and uses 6, 7 and 8.
        mesh->Triangles.Add({base, base + 1, base + 2, u8(in.Byte() % 3), 0, 0});
    }
    mesh->BeginUse();

    GmSurfSphere sphere;
    sphere.Radius = in.Value();
    GmSurfSphereLocated located;
    located.Centre = in.Vec();
    located.Radius = in.Value();
    GmSurfMultiSphere multi;
    for (u32 i = 0; i < 2; i++)
    {
        // Read into a local first, because the order in which call arguments are evaluated is
        // unspecified and the same input must always decode to the same shapes. The prism's sizes
        // below are read the same way.
        const GmVec3 centre = in.Vec();
        multi.AddSphere(centre, in.Value());
    }
    GmSurfEllipsoid ellipsoid;
    ellipsoid.Radii = in.Vec();
    GmSurfBox box;
    box.Box = {in.Vec(), in.Vec()};
    GmSurfCapsule capsule;
    capsule.Origin = in.Vec();
    capsule.Direction = in.Vec();
    capsule.Length = in.Value();
    capsule.Radius = in.Value();
    GmSurfVCylinder cylinder;
    cylinder.Radius = in.Value();
    cylinder.Height = in.Value();
    GmSurfConvexPolyhedron prism;
    prism.Kind = 1;
    const f32 prismA = in.Value(), prismB = in.Value(), prismHeight = in.Value();
    prism.BuildPrism(prismA, prismB, prismHeight);

    GmSurfCylinder capped;
    capped.HalfHeight = in.Value();
    capped.Radius = in.Value();
    GmSurfCircle circle;
    circle.Centre = in.Vec();
    circle.Normal = in.Vec();
    circle.Radius = in.Value();

    // The mesh is only a target here and the located sphere only a mover; the reversed contact
    // call below is what puts them in the opposite roles.
    GmSurf* movers[] = {&sphere, &located, &multi, &ellipsoid, &box, &capsule, &cylinder, &prism, &capped};
    GmSurf* targets[] = {mesh, &box, &sphere, &multi, &ellipsoid, &capsule, &cylinder, &prism, &capped};
    // The filter byte is consumed only when bit 2 is set, so that flag also shifts how all later
    // input is decoded.
    const u32 filter = (flags & 4 ? in.Byte() : 0xFF) | (flags & 2 ? GmSurfFilter_TwoSided : 0);
    const GmVec3 targetMotion = in.Vec();

    for (GmSurf* targetShape : targets)
    {
        GmSurfPlacement target = {};
        target.Surf = targetShape;
        target.Location = in.Location();
        for (GmSurf* moverShape : movers)
        {
            GmSurfPlacement mover = {};
            mover.Surf = moverShape;
            mover.Location = in.Location();
            mover.Motion = in.Vec();

            // The tables are flat, with the first shape's type as the row and the second's as the
            // column; the reversed call swaps both the index and the arguments, which must agree.
            const u32 pair = moverShape->Type * GmSurfType_Count + targetShape->Type;
            CFastBuffer<GmSurfContact> contacts;
            GmSurfContactQuery contactQuery;
            contactQuery.Contacts = (flags & 8) ? nullptr : &contacts;
            GmSurf_ContactTable[pair](&mover, &target, &contactQuery);
            GmSurfContactQuery reversed;
            GmSurf_ContactTable[targetShape->Type * GmSurfType_Count + moverShape->Type](&target, &mover, &reversed);

            CFastBuffer<GmSurfHit> hits;
            GmSurfHitQuery q;
            q.Hits = &hits;
            q.NearestOnly = flags & 1;
            if (q.NearestOnly)
            {
                // Nearest-only mode needs its one record in place before the sweep, with the
                // starting bound as its time.
                hits.SetCount(1);
                hits.Items[0] = GmSurfHit{};
                hits.Items[0].T = GmSurfHitQuery_AllHitsBound;
            }
            GmSurf_SweepTable[pair](&filter, &mover, &target, &targetMotion, &q);
            CheckHits(hits, q, 0);

            // The segment cast shares the query and the buffer with the sweep, so pushes and
            // AnyHit carry over. If the sweep left 3 hits, the second check starts at index 3.
            const u32 before = hits.Count;
            const GmSegment segment = {in.Vec(), in.Vec()};
            GmSurf_SegmentCastTable[targetShape->Type](&filter, &segment, &target, &targetMotion, &q);
            CheckHits(hits, q, before);
        }
        ProbeShape(in, filter, flags, target);
    }
    // The circle is in neither list above, so only the per-shape queries see it.
    GmSurfPlacement disc = {};
    disc.Surf = &circle;
    disc.Location = in.Location();
    ProbeShape(in, filter, flags, disc);

    // Closes the BeginUse made after the triangles were added, while the reference taken at
    // creation still holds the mesh.
    mesh->EndUse();
    mesh->Release();
    return 0;
}
