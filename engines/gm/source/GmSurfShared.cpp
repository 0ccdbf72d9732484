/*
 * Passes small float records to the archive one component at a time and fills records with fixed
 * values.
 */
#include "GmSurfShared.h"

#include "ClassicArchive.h"

void GmVec3_Archive(GmVec3& v, CClassicArchive* archive)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

void GmReal6_Archive(f32 values[6], CClassicArchive* archive)
{
    for (u32 i = 0; i < 6; i++)
        archive->DoReal(&values[i]);
}

GmVec3& GmVec3_SetOneZeroTen(GmVec3& v)
{
    v = {1.0f, 0.0f, 10.0f};
    return v;
}

static GmVec3 MakeOneZeroTen()
{
    GmVec3 v;
    return GmVec3_SetOneZeroTen(v);
}

// Set by a function call, so static initialisers in other source files must not rely on it being
// filled yet.
const GmVec3 GmVec3_OneZeroTen = MakeOneZeroTen();

void GmReal6_SetZero(f32 values[6])
{
    for (u32 i = 0; i < 6; i++)
        values[i] = 0.0f;
}
