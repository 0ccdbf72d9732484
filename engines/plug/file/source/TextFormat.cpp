/*
 * Walks "$"-coded text one visible character at a time. TextFormat_ReadNext measures each code,
 * applies it to the caller's state and goes on until a character or the end; measuring and cutting
 * both call it in a loop with a fresh state.
 */
#include "TextFormat.h"

namespace
{

bool IsHex(u16 c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

f32 HexValue(u16 c)
{
    // Setting bit 0x20 folds the letter's case: 'F' gives 15 and so 1.0, '8' gives 8 / 15, about
    // 0.53.
    const u32 v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    return f32(v) / 15.f;
}

// The length of the code at text[pos] ("$" first), 0 for "$$", which is a
// character.
u32 CodeLength(const std::u16string& text, u32 pos)
{
    if (pos + 1 >= text.size())
        return 1; // a lone "$" at the end is dropped as a code
    const u16 next = text[pos + 1];
    if (next == '$')
        return 0;
    // A hexadecimal digit without two more behind it is a style code: "$f0x" is "$f" and then the
    // visible "0x".
    if (IsHex(next) && pos + 3 < text.size() && IsHex(text[pos + 2]) && IsHex(text[pos + 3]))
        return 4;
    return 2;
}

void ApplyCode(const std::u16string& text, u32 pos, u32 length, CTextFormatState& state)
{
    if (length == 4)
    {
        state.Color.x = HexValue(text[pos + 1]);
        state.Color.y = HexValue(text[pos + 2]);
        state.Color.z = HexValue(text[pos + 3]);
    }
    else if (length == 2)
    {
        // Case is folded, so "$W" and "$w" toggle the same bit, 119 % 32 = 23, and a second one
        // turns it off again.
        const u16 code = text[pos + 1] | 0x20;
        if (code == 'z')
            state.Reset();
        else
            state.StyleBits ^= 1u << (code % 32);
    }
}

} // namespace

u16 TextFormat_ReadNext(const std::u16string& text, u32* pos, CTextFormatState& state, std::u16string* out)
{
    while (*pos < text.size())
    {
        const u16 c = text[*pos];
        if (c != '$')
        {
            if (out)
                out->push_back(c);
            (*pos)++;
            return c;
        }
        const u32 length = CodeLength(text, *pos);
        if (length == 0)
        {
            // Both signs are kept: a single one would start a code when out is read again.
            if (out)
                out->append(u"$$");
            *pos += 2;
            return '$';
        }
        ApplyCode(text, *pos, length, state);
        if (out)
            out->append(text, *pos, length);
        *pos += length;
    }
    return 0;
}

std::u16string TextFormat_CutAfter(const std::u16string& text, u32 n)
{
    std::u16string out;
    CTextFormatState state;
    u32 pos = 0;
    for (u32 visible = 0; visible < n && TextFormat_ReadNext(text, &pos, state, &out) != 0; visible++)
    {
    }
    return out;
}

u32 TextFormat_VisibleLength(const std::u16string& text)
{
    CTextFormatState state;
    u32 pos = 0, count = 0;
    while (TextFormat_ReadNext(text, &pos, state, nullptr) != 0)
        count++;
    return count;
}
