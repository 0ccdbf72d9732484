#pragma once
// 2-D isometry: a GmMat2 rotation then a translation, 6 floats. A point p maps to
// R p + t. Its operations belong to the geometry code that composes placements.

#include "GmMat2.h"
#include "GmVec.h"

struct GmIso3 {
    GmMat2 rot;
    GmVec2 trans;
};

static_assert(sizeof(GmIso3) == 24, "GmIso3 is 6 raw floats");
