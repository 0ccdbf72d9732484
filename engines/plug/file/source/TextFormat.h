#pragma once
// The "$" codes of engine texts and the state they change as a text is read:
// "$$" is a dollar sign, "$z" resets the format, "$" and three hexadecimal
// digits set the colour, "$" and any other character toggles a style bit.
// Codes take no room when a text is drawn or measured.

#include "ClassicTypes.h"
#include "GmVec.h"

#include <string>

struct CTextFormatState
{
    GmVec4 Color = {1.f, 1.f, 1.f, 1.f};
    GmVec4 DefaultColor = {1.f, 1.f, 1.f, 1.f};
    u32 StyleBits = 0;

    void Reset() { Color = DefaultColor, StyleBits = 0; }
};

// Reads the codes at text[*pos] and the character after them: the codes and
// the character are appended to out (may be null), the state follows the
// codes, *pos moves past them. Answers the character, 0 at the end.
u16 TextFormat_ReadNext(const std::u16string& text, u32* pos, CTextFormatState& state, std::u16string* out);
// The text cut after its first n visible characters, codes kept (those that
// follow the n-th character as well, so that the state they leave holds).
std::u16string TextFormat_CutAfter(const std::u16string& text, u32 n);
// The number of visible characters.
u32 TextFormat_VisibleLength(const std::u16string& text);

// The reset code.
inline const std::u16string TextFormat_ResetCode = u"$z";
