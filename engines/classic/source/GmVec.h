#pragma once
// Plain single-precision vectors shared by the geometry, animation, colour and
// collision code. They are records of floats without virtual functions: copied
// with '=', archived float by float (GmArchive.h) and sometimes moved as raw
// bytes, so their sizes are fixed (static_asserts below).
//
// Colours use GmVec3 as (r, g, b) and GmVec4 as (r, g, b, a).
//
// Only the operations the engine names are members; the inline operators at the
// end are the small vector algebra the implementations are written in.

#include "ClassicTypes.h"

#include <cstddef>

struct GmTriHit;

// Tolerances shared by the math and geometry code.
inline constexpr f32 GmTol_Relative = 1e-5f;     // determinants, key times, relative component compares
inline constexpr f32 GmTol_LengthSqMin = 1e-10f; // squared lengths that may still be normalised
inline constexpr f32 GmTol_Orthogonal = 0.001f;  // dot products of rows that count as orthogonal
inline constexpr f32 GmReal_Max = 3.4028235e38f; // the largest float: upper bound of a normalisable squared length

struct GmVec2 {
    f32 x, y;

    // Squared distance below 1e-10.
    bool IsNearEqual(const GmVec2& other) const;
    // this = (1 - u - v) P0 + u P1 + v P2 with Pk = points[hit.indexK].
    void SetBarycentric(const GmVec2* points, const GmTriHit& hit);
};

struct GmVec3 {
    f32 x, y, z;

    // Each component: abs(this - other) <= abs(other) * 1e-5. Two zeros are equal,
    // a zero never equals a non-zero. Inline: the welds' hash probes call it
    // once per candidate.
    bool IsNearEqual(const GmVec3& other) const
    {
        return __builtin_fabsf(x - other.x) <= __builtin_fabsf(other.x) * GmTol_Relative &&
               __builtin_fabsf(y - other.y) <= __builtin_fabsf(other.y) * GmTol_Relative &&
               __builtin_fabsf(z - other.z) <= __builtin_fabsf(other.z) * GmTol_Relative;
    }
    f32 LengthSq() const { return x * x + y * y + z * z; }
    // Scales the vector to unit length when its squared length lies in
    // (1e-10, 3.4028235e38); otherwise leaves it unchanged and returns false.
    bool Normalize();

    // Angles between unit vectors (GmGeometry.cpp).
    static f32 AngleBetween(const GmVec3& a, const GmVec3& b);
    static f32 SignedAngle(const GmVec3& a, const GmVec3& b, const GmVec3& reference);
    static f32 SignedAngleUp(const GmVec3& a, const GmVec3& b);
    // this = (1 - u - v) P0 + u P1 + v P2, the Pk read strideBytes apart from
    // vertices at the hit's three indices (GmGeometry.cpp).
    void SetBarycentric(const void* vertices, u32 strideBytes, const GmTriHit& hit);

    // Colour conversions, per component (ClassicColor.cpp).
    void SetSrgbToLinear(const GmVec3& c);
    void SetLinearToSrgb(const GmVec3& c);
    void ToSrgbBytesBgr(u8 out[3]) const;
    void SetFromSrgbBytes(const u8 bytes[3]);
    void SetFromBytesBgr(const u8 bytes[3]);
    void SetHslFromRgb(const GmVec3& rgb);
    void SetRgbFromHsv(const GmVec3& hsv);
};

struct GmVec4 {
    f32 x, y, z, w;

    // Unpacks one pixel of 1 (grey), 2, 3 or 4 bytes stored blue first (ClassicColor.cpp).
    void SetFromPixel(const u8* p, u32 channels);
};

static_assert(sizeof(GmVec2) == 8 && sizeof(GmVec3) == 12 && sizeof(GmVec4) == 16, "vectors are raw floats");
static_assert(offsetof(GmVec3, z) == 8 && offsetof(GmVec4, w) == 12, "components in order without padding");

// Address of component i, or null when i is not a component of the vector.
f32* GmVec_GetComponentPtr(GmVec2& v, u32 i);
f32* GmVec_GetComponentPtr(GmVec3& v, u32 i);
f32* GmVec_GetComponentPtr(GmVec4& v, u32 i);
const f32* GmVec_GetComponentPtr(const GmVec2& v, u32 i);
const f32* GmVec_GetComponentPtr(const GmVec3& v, u32 i);
const f32* GmVec_GetComponentPtr(const GmVec4& v, u32 i);

// Vector algebra.
inline GmVec2 operator+(const GmVec2& a, const GmVec2& b) { return {a.x + b.x, a.y + b.y}; }
inline GmVec2 operator-(const GmVec2& a, const GmVec2& b) { return {a.x - b.x, a.y - b.y}; }
inline GmVec2 operator*(const GmVec2& a, f32 s) { return {a.x * s, a.y * s}; }

inline GmVec3 operator+(const GmVec3& a, const GmVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline GmVec3 operator-(const GmVec3& a, const GmVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline GmVec3 operator-(const GmVec3& a) { return {-a.x, -a.y, -a.z}; }
inline GmVec3 operator*(const GmVec3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
inline f32 GmVec3_Dot(const GmVec3& a, const GmVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline GmVec3 GmVec3_Cross(const GmVec3& a, const GmVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
