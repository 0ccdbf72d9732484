#include "GmVec.h"

#include <cmath>

bool GmVec2::IsNearEqual(const GmVec2& other) const
{
    const f32 dx = x - other.x;
    const f32 dy = y - other.y;
    return dx * dx + dy * dy < GmTol_LengthSqMin;
}

bool GmVec3::Normalize()
{
    const f32 lengthSq = LengthSq();
    if (!(lengthSq > GmTol_LengthSqMin && lengthSq < GmReal_Max))
        return false; // too short to have a direction, or overflowed (also NaN)
    const f32 inverse = 1.0f / std::sqrt(lengthSq);
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return true;
}

// The components lie at the start of the record without padding (static_asserts
// in the header), so the record's address is the address of its first float.
template <typename Vec, u32 Count>
static f32* ComponentPtr(Vec& v, u32 i)
{
    return i < Count ? reinterpret_cast<f32*>(&v) + i : nullptr;
}

f32* GmVec_GetComponentPtr(GmVec2& v, u32 i) { return ComponentPtr<GmVec2, 2>(v, i); }
f32* GmVec_GetComponentPtr(GmVec3& v, u32 i) { return ComponentPtr<GmVec3, 3>(v, i); }
f32* GmVec_GetComponentPtr(GmVec4& v, u32 i) { return ComponentPtr<GmVec4, 4>(v, i); }

const f32* GmVec_GetComponentPtr(const GmVec2& v, u32 i) { return ComponentPtr<GmVec2, 2>(const_cast<GmVec2&>(v), i); }
const f32* GmVec_GetComponentPtr(const GmVec3& v, u32 i) { return ComponentPtr<GmVec3, 3>(const_cast<GmVec3&>(v), i); }
const f32* GmVec_GetComponentPtr(const GmVec4& v, u32 i) { return ComponentPtr<GmVec4, 4>(const_cast<GmVec4&>(v), i); }
