/*
 * Keeps a convex shape as corner and axis lists with a cached box, and either loads the lists or
 * generates them from three prism measures. Rebuild leads to BuildPrism, which fills the lists and
 * finishes with ComputeBox. Box queries read only the cached box, so a change to Vertices shows
 * there after ComputeBox has run again.
 */
#include "GmSurfConvexPolyhedron.h"

#include "ClassicArchive.h"

GmSurfConvexPolyhedron::GmSurfConvexPolyhedron() : GmSurfPrimitive(GmSurfType_ConvexPolyhedron) {}

GmSurfConvexPolyhedron::~GmSurfConvexPolyhedron() {}

void GmSurfConvexPolyhedron::Archive(CClassicArchive* archive, u32)
{
    u32 version = 0;
    archive->DoNat32(&version);
    archive->DoNat32(&Kind);
    if (Kind != 0)
    {
        archive->DoReal(&PrismA);
        archive->DoReal(&PrismB);
        archive->DoReal(&PrismHeight);
        Rebuild();
    }
    else
    {
        Vertices.Archive(archive);
        FaceAxes.Archive(archive);
        EdgeAxes.Archive(archive);
        Box.Archive(archive);
    }
    ArchiveMaterialIndex(archive);
}

void GmSurfConvexPolyhedron::SetDefault()
{
    Kind = 1;
    PrismA = 0.3f;
    PrismB = 0.15f;
    PrismHeight = 1.8f;
    Rebuild();
}

void GmSurfConvexPolyhedron::GetLocalBox(GmBox& box) const
{
    box = Box;
}

void GmSurfConvexPolyhedron::GetBox(const GmIso4& location, GmBox& box) const
{
    box.SetTransformed(Box, location);
}

void GmSurfConvexPolyhedron::OnFirstUse()
{
    ComputeBox();
}

void GmSurfConvexPolyhedron::Rebuild()
{
    if (Kind == 1)
        BuildPrism(PrismA, PrismB, PrismHeight);
}

void GmSurfConvexPolyhedron::BuildPrism(f32 a, f32 b, f32 h)
{
    // With a = 0.3 and b = 0.15 the first corner is (-0.15, 0, -0.3) and the second (-0.3, 0,
    // -0.15).
    const GmVec3 ring[8] = {{-b, 0.0f, -a}, {-a, 0.0f, -b}, {-a, 0.0f, b}, {-b, 0.0f, a},
                            {b, 0.0f, a},   {a, 0.0f, b},   {a, 0.0f, -b}, {b, 0.0f, -a}};
    Vertices.Clear();
    for (const GmVec3& corner : ring)
        Vertices.Add(corner);
    for (const GmVec3& corner : ring)
        Vertices.Add({corner.x, h, corner.z});

    // Opposite faces share an axis, so five cover the eight sides and the two caps.
    GmVec3 axes[5] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 1.0f}};
    FaceAxes.Clear();
    for (GmVec3& axis : axes)
    {
        axis.Normalize();
        FaceAxes.Add(axis);
    }
    // A quarter turn about y maps the four side normals onto the same four lines, which are the
    // ring's edge directions; the fifth axis is that of the upright edges.
    EdgeAxes.Copy(FaceAxes);
    ComputeBox();
}

void GmSurfConvexPolyhedron::ComputeBox()
{
    if (Vertices.Count == 0)
    {
        Box.SetEmpty();
        return;
    }
    // Starting from a corner, not from zero, keeps the origin out of the box.
    GmVec3 min = Vertices[0];
    GmVec3 max = Vertices[0];
    for (const GmVec3& v : Vertices)
    {
        if (v.x < min.x) min.x = v.x;
        if (v.y < min.y) min.y = v.y;
        if (v.z < min.z) min.z = v.z;
        if (v.x > max.x) max.x = v.x;
        if (v.y > max.y) max.y = v.y;
        if (v.z > max.z) max.z = v.z;
    }
    Box.SetMinMax(min, max);
}
