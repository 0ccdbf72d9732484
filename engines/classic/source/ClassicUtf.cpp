#include "ClassicUtf.h"

#include "ClassicStringScratch.h"

// ---------------------------------------------------------------------------
// UTF-8 decoding
//
// 1. A byte below 0x80 is returned as it is (0 ends the text).
// 2. 0x80-0xC1 (stray continuation bytes, overlong two-byte leads) are skipped.
// 3. Lead 0xC2-0xDF needs one continuation byte. Without it the lead is skipped,
//    and so is the byte after it unless that byte is one that ordinary text puts
//    after a stray Latin-1 byte (end, tab, line feed, blank and punctuation).
// 4. Lead 0xE0-0xEF: two continuation bytes (after 0xE0 the first is >= 0xA0);
//    U+FEFF is skipped.
// 5. Lead 0xF0-0xF7: three (after 0xF0 the first is >= 0x90).
// 6. Leads 0xF8-0xFB and 0xFC-0xFD: the old five- and six-byte forms (after 0xF8
//    the first is >= 0x88, after 0xFC >= 0x84).
// 7. A failed check skips the lead byte only; 0xFE and 0xFF are skipped.
// ---------------------------------------------------------------------------

static bool Utf8_IsContinuation(u8 b)
{
    return (b & 0xC0) == 0x80;
}

// The bytes that survive after a two-byte lead without its continuation.
static bool Utf8_SurvivesBadLead(u8 b)
{
    return b == 0 || b == '\t' || b == '\n' || (b >= ' ' && b <= '/') || (b >= ':' && b <= '?') ||
           (b >= '{' && b <= '}');
}

struct Utf8LongForm
{
    u8 LeadMask;      // bits of the lead that carry value
    u8 MinSecond;     // lowest first continuation byte after the smallest lead
    u32 Continuations;
};

// Leads 0xE0, 0xF0, 0xF8, 0xFC: the forms of three to six bytes.
static const Utf8LongForm Utf8_LongForms[] = {
    {0x0F, 0xA0, 2},
    {0x07, 0x90, 3},
    {0x03, 0x88, 4},
    {0x01, 0x84, 5},
};

u32 Utf8_DecodeNext(const u8*& cursor, const u8* end)
{
    while (cursor < end)
    {
        const u8 lead = *cursor;
        if (lead < 0x80)
        {
            if (lead != 0)
                ++cursor;
            return lead;
        }
        if (lead < 0xC2 || lead >= 0xFE)
        {
            ++cursor;
            continue;
        }
        if (lead < 0xE0)
        {
            const u8* next = cursor + 1;
            if (next < end && Utf8_IsContinuation(*next))
            {
                cursor += 2;
                return (u32(lead & 0x1F) << 6) | (*next & 0x3F);
            }
            cursor = next;
            if (next < end && !Utf8_SurvivesBadLead(*next))
                ++cursor;
            continue;
        }

        const u32 formIndex = lead < 0xF0 ? 0 : lead < 0xF8 ? 1 : lead < 0xFC ? 2 : 3;
        const Utf8LongForm& form = Utf8_LongForms[formIndex];
        const bool smallestLead = (lead & ~form.LeadMask) == lead; // 0xE0, 0xF0, 0xF8, 0xFC
        bool valid = u64(end - cursor) > form.Continuations;
        u32 value = lead & form.LeadMask;
        for (u32 i = 1; valid && i <= form.Continuations; ++i)
        {
            const u8 b = cursor[i];
            valid = Utf8_IsContinuation(b) && !(i == 1 && smallestLead && b < form.MinSecond);
            value = (value << 6) | (b & 0x3F);
        }
        if (!valid)
        {
            ++cursor;
            continue;
        }
        cursor += form.Continuations + 1;
        if (value == 0xFEFF)
            continue;
        return value;
    }
    return 0;
}

bool Utf8_IsWellFormed(const char* text, u64 len)
{
    const u8* cursor = reinterpret_cast<const u8*>(text);
    const u8* end = cursor + len;
    while (cursor < end)
    {
        const u8 lead = *cursor++;
        if (lead < 0x80)
        {
            if (lead == 0)
                return false;
            continue;
        }
        // The second byte's range depends on the lead: it excludes the
        // overlong forms (after E0, F0), the surrogates (after ED) and the
        // values above U+10FFFF (after F4).
        u32 continuations = 0;
        u8 low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            continuations = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuations = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuations = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        if (u64(end - cursor) < continuations || *cursor < low || *cursor > high)
            return false;
        for (u32 i = 0; i < continuations; ++i)
            if (!Utf8_IsContinuation(cursor[i]))
                return false;
        cursor += continuations;
    }
    return true;
}

u32 Utf8_EncodeCodePoint(u32 cp, u8* out)
{
    if (cp == 0)
        return 0;
    if (cp < 0x80)
    {
        out[0] = u8(cp);
        return 1;
    }
    // Total bytes and lead marker by the largest value each form holds.
    static const struct
    {
        u32 Max;
        u8 Lead;
    } forms[] = {{0x7FF, 0xC0}, {0xFFFF, 0xE0}, {0x1FFFFF, 0xF0}, {0x3FFFFFF, 0xF8}, {0x7FFFFFFF, 0xFC}};
    for (u32 f = 0; f < sizeof(forms) / sizeof(forms[0]); ++f)
    {
        if (cp > forms[f].Max)
            continue;
        const u32 count = f + 2;
        for (u32 i = count - 1; i > 0; --i)
        {
            out[i] = u8(0x80 | (cp & 0x3F));
            cp >>= 6;
        }
        out[0] = u8(forms[f].Lead | cp);
        return count;
    }
    return 0; // no form holds values above 0x7FFFFFFF
}

// ---------------------------------------------------------------------------
// UTF-16 decoding
// ---------------------------------------------------------------------------

u32 Utf16_DecodeNext(const u16*& cursor, const u16* end)
{
    if (cursor >= end)
        return 0;
    const u32 unit = *cursor++;
    if (unit >= 0xD800 && unit <= 0xDBFF && cursor < end)
    {
        // Combined with whatever unit follows: invalid text degrades, it is not refused.
        const u32 low = *cursor++;
        return (unit << 10) + low - 0x35FDC00;
    }
    return unit;
}

// ---------------------------------------------------------------------------
// Upper-casing
// ---------------------------------------------------------------------------

struct TextUpperRange
{
    u16 First;
    u16 Last;
    s32 Delta;  // added to the code point
    u32 Stride; // 1: every code point of the range, 2: every other one from First
};

// Simple (single-character) upper-case mappings of the Basic Multilingual Plane
// above U+007F, from the Unicode character database, as sorted runs.
static const TextUpperRange Text_UpperRanges[] = {
    {0x00B5, 0x00B5, 743, 1},
    {0x00E0, 0x00F6, -32, 1},
    {0x00F8, 0x00FE, -32, 1},
    {0x00FF, 0x00FF, 121, 1},
    {0x0101, 0x012F, -1, 2},
    {0x0131, 0x0131, -232, 1},
    {0x0133, 0x0137, -1, 2},
    {0x013A, 0x0148, -1, 2},
    {0x014B, 0x0177, -1, 2},
    {0x017A, 0x017E, -1, 2},
    {0x017F, 0x017F, -300, 1},
    {0x0180, 0x0180, 195, 1},
    {0x0183, 0x0185, -1, 2},
    {0x0188, 0x0188, -1, 1},
    {0x018C, 0x018C, -1, 1},
    {0x0192, 0x0192, -1, 1},
    {0x0195, 0x0195, 97, 1},
    {0x0199, 0x0199, -1, 1},
    {0x019A, 0x019A, 163, 1},
    {0x019E, 0x019E, 130, 1},
    {0x01A1, 0x01A5, -1, 2},
    {0x01A8, 0x01A8, -1, 1},
    {0x01AD, 0x01AD, -1, 1},
    {0x01B0, 0x01B0, -1, 1},
    {0x01B4, 0x01B6, -1, 2},
    {0x01B9, 0x01B9, -1, 1},
    {0x01BD, 0x01BD, -1, 1},
    {0x01BF, 0x01BF, 56, 1},
    {0x01C5, 0x01C5, -1, 1},
    {0x01C6, 0x01C6, -2, 1},
    {0x01C8, 0x01C8, -1, 1},
    {0x01C9, 0x01C9, -2, 1},
    {0x01CB, 0x01CB, -1, 1},
    {0x01CC, 0x01CC, -2, 1},
    {0x01CE, 0x01DC, -1, 2},
    {0x01DD, 0x01DD, -79, 1},
    {0x01DF, 0x01EF, -1, 2},
    {0x01F2, 0x01F2, -1, 1},
    {0x01F3, 0x01F3, -2, 1},
    {0x01F5, 0x01F5, -1, 1},
    {0x01F9, 0x021F, -1, 2},
    {0x0223, 0x0233, -1, 2},
    {0x023C, 0x023C, -1, 1},
    {0x023F, 0x0240, 10815, 1},
    {0x0242, 0x0242, -1, 1},
    {0x0247, 0x024F, -1, 2},
    {0x0250, 0x0250, 10783, 1},
    {0x0251, 0x0251, 10780, 1},
    {0x0252, 0x0252, 10782, 1},
    {0x0253, 0x0253, -210, 1},
    {0x0254, 0x0254, -206, 1},
    {0x0256, 0x0257, -205, 1},
    {0x0259, 0x0259, -202, 1},
    {0x025B, 0x025B, -203, 1},
    {0x025C, 0x025C, 42319, 1},
    {0x0260, 0x0260, -205, 1},
    {0x0261, 0x0261, 42315, 1},
    {0x0263, 0x0263, -207, 1},
    {0x0265, 0x0265, 42280, 1},
    {0x0266, 0x0266, 42308, 1},
    {0x0268, 0x0268, -209, 1},
    {0x0269, 0x0269, -211, 1},
    {0x026A, 0x026A, 42308, 1},
    {0x026B, 0x026B, 10743, 1},
    {0x026C, 0x026C, 42305, 1},
    {0x026F, 0x026F, -211, 1},
    {0x0271, 0x0271, 10749, 1},
    {0x0272, 0x0272, -213, 1},
    {0x0275, 0x0275, -214, 1},
    {0x027D, 0x027D, 10727, 1},
    {0x0280, 0x0280, -218, 1},
    {0x0282, 0x0282, 42307, 1},
    {0x0283, 0x0283, -218, 1},
    {0x0287, 0x0287, 42282, 1},
    {0x0288, 0x0288, -218, 1},
    {0x0289, 0x0289, -69, 1},
    {0x028A, 0x028B, -217, 1},
    {0x028C, 0x028C, -71, 1},
    {0x0292, 0x0292, -219, 1},
    {0x029D, 0x029D, 42261, 1},
    {0x029E, 0x029E, 42258, 1},
    {0x0345, 0x0345, 84, 1},
    {0x0371, 0x0373, -1, 2},
    {0x0377, 0x0377, -1, 1},
    {0x037B, 0x037D, 130, 1},
    {0x03AC, 0x03AC, -38, 1},
    {0x03AD, 0x03AF, -37, 1},
    {0x03B1, 0x03C1, -32, 1},
    {0x03C2, 0x03C2, -31, 1},
    {0x03C3, 0x03CB, -32, 1},
    {0x03CC, 0x03CC, -64, 1},
    {0x03CD, 0x03CE, -63, 1},
    {0x03D0, 0x03D0, -62, 1},
    {0x03D1, 0x03D1, -57, 1},
    {0x03D5, 0x03D5, -47, 1},
    {0x03D6, 0x03D6, -54, 1},
    {0x03D7, 0x03D7, -8, 1},
    {0x03D9, 0x03EF, -1, 2},
    {0x03F0, 0x03F0, -86, 1},
    {0x03F1, 0x03F1, -80, 1},
    {0x03F2, 0x03F2, 7, 1},
    {0x03F3, 0x03F3, -116, 1},
    {0x03F5, 0x03F5, -96, 1},
    {0x03F8, 0x03F8, -1, 1},
    {0x03FB, 0x03FB, -1, 1},
    {0x0430, 0x044F, -32, 1},
    {0x0450, 0x045F, -80, 1},
    {0x0461, 0x0481, -1, 2},
    {0x048B, 0x04BF, -1, 2},
    {0x04C2, 0x04CE, -1, 2},
    {0x04CF, 0x04CF, -15, 1},
    {0x04D1, 0x052F, -1, 2},
    {0x0561, 0x0586, -48, 1},
    {0x10D0, 0x10FA, 3008, 1},
    {0x10FD, 0x10FF, 3008, 1},
    {0x13F8, 0x13FD, -8, 1},
    {0x1C80, 0x1C80, -6254, 1},
    {0x1C81, 0x1C81, -6253, 1},
    {0x1C82, 0x1C82, -6244, 1},
    {0x1C83, 0x1C84, -6242, 1},
    {0x1C85, 0x1C85, -6243, 1},
    {0x1C86, 0x1C86, -6236, 1},
    {0x1C87, 0x1C87, -6181, 1},
    {0x1C88, 0x1C88, 35266, 1},
    {0x1D79, 0x1D79, 35332, 1},
    {0x1D7D, 0x1D7D, 3814, 1},
    {0x1D8E, 0x1D8E, 35384, 1},
    {0x1E01, 0x1E95, -1, 2},
    {0x1E9B, 0x1E9B, -59, 1},
    {0x1EA1, 0x1EFF, -1, 2},
    {0x1F00, 0x1F07, 8, 1},
    {0x1F10, 0x1F15, 8, 1},
    {0x1F20, 0x1F27, 8, 1},
    {0x1F30, 0x1F37, 8, 1},
    {0x1F40, 0x1F45, 8, 1},
    {0x1F51, 0x1F57, 8, 2},
    {0x1F60, 0x1F67, 8, 1},
    {0x1F70, 0x1F71, 74, 1},
    {0x1F72, 0x1F75, 86, 1},
    {0x1F76, 0x1F77, 100, 1},
    {0x1F78, 0x1F79, 128, 1},
    {0x1F7A, 0x1F7B, 112, 1},
    {0x1F7C, 0x1F7D, 126, 1},
    {0x1FB0, 0x1FB1, 8, 1},
    {0x1FBE, 0x1FBE, -7205, 1},
    {0x1FD0, 0x1FD1, 8, 1},
    {0x1FE0, 0x1FE1, 8, 1},
    {0x1FE5, 0x1FE5, 7, 1},
    {0x214E, 0x214E, -28, 1},
    {0x2170, 0x217F, -16, 1},
    {0x2184, 0x2184, -1, 1},
    {0x24D0, 0x24E9, -26, 1},
    {0x2C30, 0x2C5F, -48, 1},
    {0x2C61, 0x2C61, -1, 1},
    {0x2C65, 0x2C65, -10795, 1},
    {0x2C66, 0x2C66, -10792, 1},
    {0x2C68, 0x2C6C, -1, 2},
    {0x2C73, 0x2C73, -1, 1},
    {0x2C76, 0x2C76, -1, 1},
    {0x2C81, 0x2CE3, -1, 2},
    {0x2CEC, 0x2CEE, -1, 2},
    {0x2CF3, 0x2CF3, -1, 1},
    {0x2D00, 0x2D25, -7264, 1},
    {0x2D27, 0x2D27, -7264, 1},
    {0x2D2D, 0x2D2D, -7264, 1},
    {0xA641, 0xA66D, -1, 2},
    {0xA681, 0xA69B, -1, 2},
    {0xA723, 0xA72F, -1, 2},
    {0xA733, 0xA76F, -1, 2},
    {0xA77A, 0xA77C, -1, 2},
    {0xA77F, 0xA787, -1, 2},
    {0xA78C, 0xA78C, -1, 1},
    {0xA791, 0xA793, -1, 2},
    {0xA794, 0xA794, 48, 1},
    {0xA797, 0xA7A9, -1, 2},
    {0xA7B5, 0xA7C3, -1, 2},
    {0xA7C8, 0xA7CA, -1, 2},
    {0xA7D1, 0xA7D1, -1, 1},
    {0xA7D7, 0xA7D9, -1, 2},
    {0xA7F6, 0xA7F6, -1, 1},
    {0xAB53, 0xAB53, -928, 1},
    {0xAB70, 0xABBF, -38864, 1},
    {0xFF41, 0xFF5A, -32, 1},
};

u32 Text_ToUpperCodePoint(u32 cp)
{
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') ? cp - ('a' - 'A') : cp;
    if (cp > 0xFFFF)
        return cp;
    // Last range that starts at or before cp.
    u32 lo = 0, hi = sizeof(Text_UpperRanges) / sizeof(Text_UpperRanges[0]);
    while (lo < hi)
    {
        const u32 mid = (lo + hi) / 2;
        if (Text_UpperRanges[mid].First <= cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return cp;
    const TextUpperRange& range = Text_UpperRanges[lo - 1];
    if (cp > range.Last || (cp - range.First) % range.Stride != 0)
        return cp;
    return u32(s32(cp) + range.Delta);
}

// ---------------------------------------------------------------------------
// Conversions through the scratch
// ---------------------------------------------------------------------------

void Text_Utf16ToUtf8(const u16* text, u32 len, bool dropControls, CFastString& out, bool withBom)
{
    CClassicScratchBorrow<CFastStringInt> wide(&out, text);
    wide.Get().Set(text, len, dropControls);
    wide.Get().GetUtf8(out, withBom);
}
