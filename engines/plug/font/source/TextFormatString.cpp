/*
 * Adapts the "$" code parser to std::u16string and converts colours between four reals and a
 * packed word. Cutting and counting both step through TextFormat_ReadNext until it answers 0, so
 * they agree on what is a visible character.
 */
#include "TextFormatString.h"

#include "FastStringInt.h"

#include <cmath>

u32 TextFormat_ReadNext(const std::u16string& text, u32* pos, CTextFormatState& state, std::u16string* out)
{
    const u16* units = reinterpret_cast<const u16*>(text.data());
    if (!out)
        return TextFormat_ParseNextCode(units, u32(text.size()), pos, state, nullptr);
    // The parser's output goes through a temporary string, so out is appended to and keeps what it
    // held.
    CFastStringInt read;
    const u32 c = TextFormat_ParseNextCode(units, u32(text.size()), pos, state, &read);
    out->append(reinterpret_cast<const char16_t*>(read.GetText()), read.GetLength());
    return c;
}

std::u16string TextFormat_CutAfter(const std::u16string& text, u32 n)
{
    std::u16string out;
    CTextFormatState state;
    u32 pos = 0;
    // The count is tested before reading, so codes after the last kept character are left out:
    // "$f00xyz" cut after 2 gives "$f00xy".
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

namespace
{

u32 ToByte(f32 value)
{
    const f32 held = value < 0.f ? 0.f : value > 1.f ? 1.f : value;
    // Rounds to nearest: 0.5 gives 127.5, hence 128.
    return u32(std::lround(held * 255.f));
}

} // namespace

u32 TextFormat_PackColour(const GmVec4& colour)
{
    // Opaque (1, 0.5, 0, 1) packs to 0xFFFF8000.
    return ToByte(colour.w) << 24 | ToByte(colour.x) << 16 | ToByte(colour.y) << 8 | ToByte(colour.z);
}

GmVec4 TextFormat_UnpackColour(u32 colour)
{
    auto channel = [colour](u32 shift) { return f32((colour >> shift) & 0xFF) / 255.f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

CTextFormatState TextFormat_StartState(const GmVec4& colour, u32 styleFlag)
{
    // The colour's alpha is the whole text's: the renderer applies it, while
    // the state's colour (which "$RGB" codes replace) stays opaque.
    CTextFormatState state;
    const u32 packed = TextFormat_PackColour({colour.x, colour.y, colour.z, 1.f});
    state.Reset(&packed);
    // Any nonzero value turns italic on.
    if (styleFlag)
        state.Flags |= TextFormatFlag_Italic;
    // The reset entry is what "$z" goes back to: it takes the style too.
    state.Stack[0].Flags = state.Flags;
    return state;
}
