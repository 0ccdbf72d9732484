#pragma once
// Styled text codes: a '$' followed by a letter, a colour or a link, inline in
// names and labels. A renderer reads such a text character by character through
// TextFormat_ParseNextCode, which applies every code to a CTextFormatState and
// hands back only the characters to draw.
//
//   "$$" "$[" "$]"      the characters '$', '[' and ']'
//   "$i" "$o" "$s" "$u" "$t"   toggle italic, outline, shadow, underline, upper
//   "$w" "$m" "$n"      wide, medium, narrow
//   "$g"                back to the colour of the last saved style
//   "$z"                back to the last saved style (colour, flags, link)
//   "$<" "$>"           save / restore the style (messages wrap arguments in them)
//   "$RGB"              colour, one to three hexadecimal digits ("$f80")
//   "$l" "$h" "$p" "$H" "$L" "$P"   start (or, inside a link, end) a link;
//                       "$l[target]text$l" or "$htarget$h"
// Letters are accepted in either case; '$' and any other character are ignored.

#include "ClassicTypes.h"

class CFastStringInt;
class CTextFormatState;

// Returns the next character to draw (a code point) from text[*cursor...],
// applying the codes met on the way to state and advancing *cursor past
// everything it read; 0 at the end of the text (its length or a zero unit).
// Carriage returns are skipped. When tracking is given, every unit read, codes
// included, is appended to it (control characters dropped as by AppendCodePoint).
// The link target stored in state points into text.
u32 TextFormat_ParseNextCode(const u16* text, u32 length, u32* cursor, CTextFormatState& state,
                             CFastStringInt* tracking);
u32 TextFormat_ParseNextCode(const CFastStringInt& text, u32* cursor, CTextFormatState& state,
                             CFastStringInt* tracking);

// Shortens a styled text to at most maxUnits units without cutting a code: a code
// is kept only when a character after it is kept, and a surrogate pair is never
// split. A text of at most maxUnits units is left alone.
void TextFormat_CutToLength(CFastStringInt& text, u32 maxUnits);

// '0'-'9', 'a'-'f' and 'A'-'F' give their value and true; anything else false
// (out untouched).
bool Text_HexDigitValue(u32 c, u32* out);
