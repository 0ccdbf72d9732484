#pragma once
// Colour-space conversions of the bitmap and material code, components in
// [0, 1]: sRGB transfer functions (IEC 61966-2-1) with their lookup tables.
// The vector forms (GmVec3::SetSrgbToLinear, SetHslFromRgb, GmVec4::SetFromPixel
// and the rest) are declared in GmVec.h and defined in ClassicColor.cpp.

#include "GmVec.h"

f32 GmColor_SrgbToLinear(f32 x);
f32 GmColor_LinearToSrgb(f32 x);
// The sRGB byte of a linear value, rounded through the 4096-entry table: 0 at or
// below 0 (and for NaN), 255 at or above 1.
u8 GmColor_LinearToSrgbByte(f32 x);

// 256 floats: entry i is the linear value of the sRGB byte i.
const f32* GmColor_GetSrgbToLinearTable();
// 4096 bytes: entry i is round(255 x sRGB encoding of i / 4095).
const u8* GmColor_GetLinearToSrgbTable();
