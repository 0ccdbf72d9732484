#pragma once
// The word-wrapping layout of the text generator: which words go on which
// line, measured by the font. Drawing each line under its own tree node is
// the generator's; this part answers the lines.
//
// A word runs up to and including a run of break characters; in kana,
// bopomofo and CJK ideographs a break falls after every second character; a
// line feed ends the word and the line. A word that does not fit starts the
// next line; on the last line it stays there (NoWrapOnLastLine) or is cut
// with an ellipsis that keeps the line within its clip (EllipsisOnLastLine).

#include "ClassicTypes.h"
#include "TextFormatString.h"

#include <string>
#include <vector>

class CPlugFont;

// The vertical alignments that change the layout.
constexpr u32 TextAlignVertical_Bottom = 2;

struct STextLayoutParams
{
    f32 Height = 0.1f;
    f32 ClipLength = -1.f;     // not positive: no limit
    u32 MaxLine = 0;           // 0: no limit
    u32 ClipLineMin = 0;
    u32 ClipLineMax = 0xFFFFFFFFu;
    u32 AlignVertical = 3;     // "None"
    u32 EllipsisOnLastLine = 0;
    u32 NoWrapOnLastLine = 0;
};

struct STextLayoutLine
{
    std::u16string Text;     // with its "$" codes
    f32 Width = 0.f;
    bool Drawn = true;       // false: outside [ClipLineMin, ClipLineMax], measured only
    CTextFormatState Start;  // the format state the line starts with
};

std::vector<STextLayoutLine> TextLayout_BreakLines(const std::u16string& text, CPlugFont& font,
                                                   const STextLayoutParams& params, const CTextFormatState& state);

bool TextLayout_IsBreakChar(u16 c);
