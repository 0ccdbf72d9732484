#pragma once
// SMeshConsolidateParams: the welding and consolidation settings of every
// export (eight words). Every user starts from the one shared default.

#include "ClassicTypes.h"

struct SMeshConsolidateParams
{
    u32 IsWeld = 1;                    // run the welds (cleared by "/NoWeld")
    f32 WeldDistance = 1e-5f;          // position weld distance
    f32 WeldWeightTolerance = 1e-5f;   // relative tolerance of skin weights in the position weld
    u32 IsRemoveDegenPolys = 1;        // remove degenerate polygons first (cleared by "/NoRemoveDegenPolys")
    f32 WeldUvDistance = 1.f / 4096.f; // texture-coordinate weld distance
    f32 DegenMinSize = 1e-10f;         // smallest accepted length of a triangle's edge cross product
    f32 WeldNormalAngle = 0.1f;        // normal weld angle, in degrees
    u32 IsKeepTangents = 0;            // read by the material-needs match
};
static_assert(sizeof(SMeshConsolidateParams) == 32, "eight words");

// The shared default.
const SMeshConsolidateParams& MeshConsolidateParams_GetDefault();
