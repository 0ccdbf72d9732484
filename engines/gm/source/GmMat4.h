#pragma once
// 4x4 matrix of floats, row by row, as projections and render targets keep it.

#include "ClassicTypes.h"

class CClassicArchive;

struct GmMat4 {
    f32 m[16];

    void SetIdentity();
    // The 16 floats in memory order, each through CClassicArchive::DoReal.
    void Archive(CClassicArchive* archive);
};

static_assert(sizeof(GmMat4) == 64, "GmMat4 is 16 raw floats");
