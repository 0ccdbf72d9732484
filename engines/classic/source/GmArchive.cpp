/*
 * Hands each component to the archive by address, so the order of the calls is the order of the
 * stored data, and swapping two of them changes the format.
 */
#include "GmArchive.h"

#include "ClassicArchive.h"

void GmVec2_Archive(GmVec2& v, CClassicArchive& archive)
{
    archive.DoReal(&v.x);
    archive.DoReal(&v.y);
}

void GmVec4_Archive(GmVec4& v, CClassicArchive& archive)
{
    archive.DoReal(&v.x);
    archive.DoReal(&v.y);
    archive.DoReal(&v.z);
    archive.DoReal(&v.w);
}

void GmMat3::Archive(CClassicArchive& archive)
{
    // Naming the members fixes the row order here, so the stored form does not depend on how
    // GmMat3 lays out its memory.
    f32* const floats[9] = {&m00, &m01, &m02, &m10, &m11, &m12, &m20, &m21, &m22};
    for (f32* value : floats)
        archive.DoReal(value);
}

void GmIso4::Archive(CClassicArchive& archive)
{
    rot.Archive(archive);
    archive.DoReal(&trans.x);
    archive.DoReal(&trans.y);
    archive.DoReal(&trans.z);
}

void GmQuat::Archive(CClassicArchive& archive)
{
    // The stored order puts the scalar last, unlike the memory order.
    archive.DoReal(&x);
    archive.DoReal(&y);
    archive.DoReal(&z);
    archive.DoReal(&w);
}

void ClassicArchive_DoNat32x2(CClassicArchive& archive, u32 pair[2])
{
    archive.DoNat32(&pair[0]);
    archive.DoNat32(&pair[1]);
}
