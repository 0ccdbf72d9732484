#pragma once
// Quaternion of 4 floats. Held w first in memory {w, x, y, z}, but archived
// x, y, z, then w (Archive): keep the two orders apart when moving raw bytes.

#include "GmMat3.h"

class CClassicArchive;

struct GmQuat {
    f32 w, x, y, z;

    // From a rotation matrix by the trace method; not normalised.
    void SetFromMat3(const GmMat3& m);
    // From three angles through their half-angle sines and cosines; the callers
    // pass the angles in their own axis order.
    void SetFromEuler(f32 a, f32 b, f32 c);

    // x, y, z, then w, each through CClassicArchive::DoReal (GmArchive.cpp).
    void Archive(CClassicArchive& archive);
};

static_assert(sizeof(GmQuat) == 16, "GmQuat is 4 raw floats");
