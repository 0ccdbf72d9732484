#pragma once
// The "$" codes of engine texts (TextFormat.h) over the wide strings the fonts
// and the text layout pass around: one character read with the codes before
// it, a text cut after n visible characters, the count of visible characters.
// Codes take no room when a text is drawn or measured.

#include "GmVec.h"
#include "TextFormat.h"
#include "TextFormatState.h"

#include <string>

// Reads the codes at text[*pos] and the character after them: both are
// appended to out (may be null), the state follows the codes, *pos moves past
// them. Answers the character (a code point), 0 at the end. A link target
// left in the state points into text.
u32 TextFormat_ReadNext(const std::u16string& text, u32* pos, CTextFormatState& state, std::u16string* out);
// The text cut after its first n visible characters, with the codes before
// each of them.
std::u16string TextFormat_CutAfter(const std::u16string& text, u32 n);
u32 TextFormat_VisibleLength(const std::u16string& text);

// The reset code.
inline const std::u16string TextFormat_ResetCode = u"$z";

// A colour of four reals (red, green, blue, alpha in [0, 1]) as the state's
// 0xAARRGGBB word, and back.
u32 TextFormat_PackColour(const GmVec4& colour);
GmVec4 TextFormat_UnpackColour(u32 colour);
// A state reset to colour (opaque: a renderer applies the colour's alpha to
// the whole text), with style bit 0 (italic) from styleFlag.
CTextFormatState TextFormat_StartState(const GmVec4& colour, u32 styleFlag);
