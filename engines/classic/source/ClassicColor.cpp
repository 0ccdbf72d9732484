#include "ClassicColor.h"

#include <cmath>

// The transfer functions are evaluated in double and rounded once to float, so
// that table entries and single values do not depend on the float pow of the
// C library.
static f64 SrgbToLinear(f64 x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

static f64 LinearToSrgb(f64 x)
{
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

f32 GmColor_SrgbToLinear(f32 x)
{
    return static_cast<f32>(SrgbToLinear(x));
}

f32 GmColor_LinearToSrgb(f32 x)
{
    return static_cast<f32>(LinearToSrgb(x));
}

namespace {
struct SrgbTables {
    f32 toLinear[256];
    u8 toSrgb[4096];

    SrgbTables()
    {
        for (u32 i = 0; i < 256; ++i)
            toLinear[i] = static_cast<f32>(SrgbToLinear(i / 255.0));
        for (u32 i = 0; i < 4096; ++i)
            toSrgb[i] = static_cast<u8>(std::floor(255.0 * LinearToSrgb(i / 4095.0) + 0.5));
    }
};
} // namespace

// Built on first use, so that static initialisers elsewhere may already convert.
static const SrgbTables& Tables()
{
    static const SrgbTables tables;
    return tables;
}

const f32* GmColor_GetSrgbToLinearTable()
{
    return Tables().toLinear;
}

const u8* GmColor_GetLinearToSrgbTable()
{
    return Tables().toSrgb;
}

u8 GmColor_LinearToSrgbByte(f32 x)
{
    const f32 scaled = x * 4095.0f + 0.5f;
    // Compare before truncating: a NaN or huge value must not reach the integer
    // conversion.
    if (!(scaled >= 1.0f))
        return 0;
    if (scaled >= 4095.0f)
        return Tables().toSrgb[4095];
    return Tables().toSrgb[static_cast<u32>(scaled)];
}

void GmVec3::SetSrgbToLinear(const GmVec3& c)
{
    *this = {GmColor_SrgbToLinear(c.x), GmColor_SrgbToLinear(c.y), GmColor_SrgbToLinear(c.z)};
}

void GmVec3::SetLinearToSrgb(const GmVec3& c)
{
    *this = {GmColor_LinearToSrgb(c.x), GmColor_LinearToSrgb(c.y), GmColor_LinearToSrgb(c.z)};
}

void GmVec3::ToSrgbBytesBgr(u8 out[3]) const
{
    out[0] = GmColor_LinearToSrgbByte(z);
    out[1] = GmColor_LinearToSrgbByte(y);
    out[2] = GmColor_LinearToSrgbByte(x);
}

void GmVec3::SetFromSrgbBytes(const u8 bytes[3])
{
    const f32* table = GmColor_GetSrgbToLinearTable();
    *this = {table[bytes[0]], table[bytes[1]], table[bytes[2]]};
}

void GmVec3::SetFromBytesBgr(const u8 bytes[3])
{
    const f32 k = 0.003921569f; // 1 / 255
    *this = {bytes[2] * k, bytes[1] * k, bytes[0] * k};
}

void GmVec4::SetFromPixel(const u8* p, u32 channels)
{
    switch (channels) {
    case 1: {
        const f32 grey = p[0] / 255.0f;
        *this = {grey, grey, grey, 1.0f};
        break;
    }
    case 2:
        *this = {0.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f};
        break;
    case 3:
        *this = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f};
        break;
    default:
        *this = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
        break;
    }
}

// a and b equal within 1e-5 of the larger magnitude.
static bool NearlyEqual(f32 a, f32 b)
{
    return std::fabs(a - b) <= std::fmax(std::fabs(a), std::fabs(b)) * GmTol_Relative;
}

void GmVec3::SetHslFromRgb(const GmVec3& rgb)
{
    const f32 r = rgb.x, g = rgb.y, b = rgb.z;
    const f32 high = std::fmax(r, std::fmax(g, b));
    const f32 low = std::fmin(r, std::fmin(g, b));
    const f32 lightness = (high + low) * 0.5f;
    if (NearlyEqual(high, low)) {
        *this = {0.5f, 0.0f, lightness}; // grey: no hue
        return;
    }
    const f32 range = high - low;
    const f32 saturation = lightness <= 0.5f ? range / (high + low) : range / (2.0f - high - low);
    f32 hue;
    if (NearlyEqual(high, r))
        hue = (g - b) / range;
    else if (NearlyEqual(high, g))
        hue = (b - r) / range + 2.0f;
    else
        hue = (r - g) / range + 4.0f;
    hue /= 6.0f;
    if (hue < 0.0f)
        hue += 1.0f;
    *this = {hue, saturation, lightness};
}

void GmVec3::SetRgbFromHsv(const GmVec3& hsv)
{
    f32 h = hsv.x;
    const f32 s = hsv.y, v = hsv.z;
    if (std::fabs(s) < GmTol_Relative) {
        *this = {v, v, v};
        return;
    }
    if (std::fabs(h - 1.0f) < GmTol_Relative)
        h = 0.0f;
    const f32 h6 = h * 6.0f;
    const f32 sector = std::floor(h6);
    const f32 f = h6 - sector;
    const f32 p = v * (1.0f - s);
    const f32 q = v * (1.0f - s * f);
    const f32 t = v * (1.0f - s * (1.0f - f));
    // Hue is periodic: a sector outside 0..5 (a hue outside [0, 1)) wraps, and
    // a NaN hue falls to sector 0, instead of leaving the colour unset.
    s32 i = 0;
    if (sector >= -1e6f && sector <= 1e6f) {
        i = static_cast<s32>(sector) % 6;
        if (i < 0)
            i += 6;
    }
    switch (i) {
    case 0: *this = {v, t, p}; break;
    case 1: *this = {q, v, p}; break;
    case 2: *this = {p, v, t}; break;
    case 3: *this = {p, q, v}; break;
    case 4: *this = {t, p, v}; break;
    default: *this = {v, p, q}; break;
    }
}
