// The XML layer's words and texts: true words, unit words and conversions, and
// colours as hexadecimal text.
#include "SystemXml.h"

#include "ClassicColor.h"
#include "ClassicParse.h"
#include "ClassicPrintf.h"
#include "FastString.h"
#include "FastStringFormat.h"

#include <cstring>

namespace
{

bool IsWord(const char* text, const char* word)
{
    return std::strcmp(text, word) == 0;
}

// Letter case of A-Z ignored only, whatever the process locale.
bool IsWordNoCase(const char* text, const char* word)
{
    return CFastStringView(text).IsEqualNoCase(word, u32(std::strlen(word)));
}

// *out is left untouched when c is no hexadecimal digit, so the caller must put a value there
// itself.
bool HexDigitValue(char c, u32* out)
{
    if (c >= '0' && c <= '9')
        *out = u32(c - '0');
    else if (c >= 'a' && c <= 'f')
        *out = u32(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        *out = u32(c - 'A' + 10);
    else
        return false;
    return true;
}

// An sRGB component as its byte: x 255, rounded half away from zero; values
// outside the byte (and NaN) clamp, since the text has no form for them.
u32 SrgbComponentByte(f32 srgb)
{
    const double scaled = double(srgb) * 255.0;
    // Written as a negation so that NaN, for which the comparison is false, also gives 0 and never
    // reaches the conversion to u32.
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    // The cast truncates, so the added half does the rounding: 0.5 scales to 127.5 and gives 128.
    return u32(scaled + 0.5);
}

} // namespace

// ---------------------------------------------------------------------------
// Words and units.

bool SystemXml_ParseBool(const char* text)
{
    if (!text)
        return false;
    if (IsWord(text, "1"))
        return true;
    // Whatever is not listed is false, the empty text, "2" and "on" included.
    static const char* const trueWords[] = {"true", "yes", "t", "y"};
    for (const char* word : trueWords)
        if (IsWordNoCase(text, word))
            return true;
    return false;
}

// "DegToRad" and "KnotToMs" match in any letter case, "RadToDeg" and "MsToKnot" only as written
// here. An unknown word returns false and leaves *outUnit as it was.
bool SystemXml_ParseUnitWord(const char* text, u32* outUnit)
{
    if (!text)
        return false;
    u32 unit = SystemXmlUnit_None;
    if (IsWordNoCase(text, "DegToRad"))
        unit = SystemXmlUnit_DegToRad;
    else if (IsWord(text, "RadToDeg"))
        unit = SystemXmlUnit_RadToDeg;
    else if (IsWordNoCase(text, "KnotToMs"))
        unit = SystemXmlUnit_KnotToMs;
    else if (IsWord(text, "MsToKnot"))
        unit = SystemXmlUnit_MsToKnot;
    else
        return false;
    *outUnit = unit;
    return true;
}

// An unknown unit returns the value unchanged. The two knot factors are rounded separately, so a
// trip there and back is not exact: 100 knots give 51.444, which gives about 99.999.
f32 SystemXml_ConvertUnit(u32 unit, f32 value)
{
    switch (unit)
    {
    case SystemXmlUnit_DegToRad:
        return value * 3.1415927f / 180.0f;
    case SystemXmlUnit_RadToDeg:
        return value * 180.0f / 3.1415927f;
    case SystemXmlUnit_KnotToMs:
        return value * 0.51444f;
    case SystemXmlUnit_MsToKnot:
        return value * 1.94384f;
    default:
        return value;
    }
}

void SystemXml_ConvertUnitText(u32 unit, CFastString& inOutText)
{
    // Returning here keeps the text exactly as written; the steps below would rewrite it from the
    // parsed number.
    if (unit == SystemXmlUnit_None)
        return;
    f32 value = 0.0f;
    FastString_ParseReal(inOutText, &value);
    FastString_SetReal(inOutText, SystemXml_ConvertUnit(unit, value), 3);
}

// ---------------------------------------------------------------------------
// Colour texts.

bool SystemXml_ParseHexColor(const char* text, u32* outRGBA)
{
    if (!text)
        return false;
    // The empty text is the form SystemXml_FormatHexColor writes for opaque black, so the two must
    // agree.
    if (*text == 0)
    {
        *outRGBA = SystemXml_OpaqueBlack;
        return true;
    }
    u32 digits[8];
    u32 count = 0;
    for (; count < 8 && text[count]; count++)
        if (!HexDigitValue(text[count], &digits[count]))
        {
            // A bad first character refuses the text; a later one counts as the digit 0, so "fx0"
            // reads as "f00". Characters after the eighth are not looked at.
            if (count == 0)
                return false;
            digits[count] = 0;
        }
    if (count == 1)
        return false;
    // A short text stands for a short form with opaque alpha: "f80" is "f80f",
    // "ff8000" is "ff8000ff".
    const u32 padded = count <= 4 ? 4 : 8;
    for (; count < padded; count++)
        digits[count] = 0xF;
    u32 rgba = 0;
    for (u32 i = 0; i < 4; i++)
    {
        // Red goes to the lowest byte. A short digit is doubled by x 0x11 (8 becomes 0x88), so
        // "f80" gives the bytes ff, 88, 00, ff and the value 0xFF0088FF.
        const u32 byte = padded == 4 ? digits[i] * 0x11 : digits[2 * i] * 0x10 + digits[2 * i + 1];
        rgba |= byte << (8 * i);
    }
    *outRGBA = rgba;
    return true;
}

void SystemXml_FormatHexColor(u32 rgba, CFastString& out)
{
    if (rgba == SystemXml_OpaqueBlack)
    {
        out.Clear();
        return;
    }
    const u32 r = rgba & 0xFF;
    const u32 g = (rgba >> 8) & 0xFF;
    const u32 b = (rgba >> 16) & 0xFF;
    const u32 a = rgba >> 24;
    // Full alpha is left out because the parser fills it in again: 0xFF0080FF is written "ff8000"
    // and reads back the same.
    if (a == 0xFF)
        FastString_Format(out, "%02x%02x%02x", r, g, b);
    else
        FastString_Format(out, "%02x%02x%02x%02x", r, g, b, a);
}

void SystemXml_FormatHexColor(const GmVec3& colour, CFastString& out)
{
    GmVec3 srgb;
    srgb.SetLinearToSrgb(colour);
    // The vector has no alpha, so SystemXml_OpaqueBlack supplies it. A vector of zeros therefore
    // equals that constant and comes out as an empty text.
    const u32 rgba = SrgbComponentByte(srgb.x) | SrgbComponentByte(srgb.y) << 8 | SrgbComponentByte(srgb.z) << 16 |
                     SystemXml_OpaqueBlack;
    SystemXml_FormatHexColor(rgba, out);
}
