/*
 * Breaks formatted text into lines whose widths the font has measured. SplitWords first cuts the
 * text into words, each carrying the format state that holds after it. TextLayout_BreakLines then
 * offers them in order to a CLineBuilder, which grows one open line and moves it to its finished
 * list with Emit. The state passes from word to builder to the Start of the next line, so a line
 * can be measured without the text before it.
 */
#include "TextLineLayout.h"

#include "PlugFont.h"

namespace
{

bool IsPairedScript(u32 c)
{
    return (c >= 0x3040 && c <= 0x312F) || (c >= 0x3400 && c <= 0x9FAF) || c >= 0xF900;
}

struct SWord
{
    std::u16string Text;
    bool EndsLine = false;   // a line feed followed it
    CTextFormatState After;  // the state once the word is read
};

// The words of the text, in order.
std::vector<SWord> SplitWords(const std::u16string& text, CTextFormatState state)
{
    std::vector<SWord> words;
    SWord word;
    bool inBreak = false;
    u32 pairedRun = 0;
    u32 pos = 0;
    for (;;)
    {
        std::u16string piece;
        // Reading moves the state on, so the state ahead of the character is kept for a word that
        // turns out to end just before it.
        CTextFormatState before = state;
        const u32 c = TextFormat_ReadNext(text, &pos, state, &piece);
        if (c == 0)
            break;
        if (c == '\n')
        {
            word.Text.append(piece, 0, piece.size() - 1); // the codes before it stay
            word.EndsLine = true;
            word.After = state;
            words.push_back(word);
            word = SWord{};
            // Left set, this would push an empty word at the first letter after "a \n".
            inBreak = false;
            pairedRun = 0;
            continue;
        }
        const bool isBreak = TextLayout_IsBreakChar(c);
        // A word closes when another character follows its break characters, or at the third
        // paired character in a row: "a, b" gives "a, " and "b", and four kana give two words of
        // two. A break character such as 0x3001 after a pair is not paired script, so it stays
        // with the pair.
        if ((inBreak && !isBreak) || (IsPairedScript(c) && pairedRun == 2))
        {
            word.After = before;
            words.push_back(word);
            word = SWord{};
            pairedRun = 0;
        }
        word.Text += piece;
        inBreak = isBreak;
        pairedRun = IsPairedScript(c) ? pairedRun + 1 : 0;
    }
    if (!word.Text.empty())
    {
        word.After = state;
        words.push_back(word);
    }
    return words;
}

class CLineBuilder
{
public:
    CLineBuilder(CPlugFont& font, const STextLayoutParams& params, const CTextFormatState& state)
        : Font(font), Params(params), State(state)
    {
        Line.Start = state;
    }

    // The difference of two measurements, not the word alone, so codes already on the line count
    // and the widths added by Append sum to that of the whole line.
    f32 Extra(const std::u16string& word) const
    {
        return Font.MeasureText(Line.Text + word, Params.Height, Line.Start) -
               Font.MeasureText(Line.Text, Params.Height, Line.Start);
    }

    bool IsLastLine() const
    {
        // The open line counts too: with MaxLine 3 this holds once two lines are finished.
        return Params.MaxLine != 0 && Lines.size() + 1 >= Params.MaxLine &&
               Params.AlignVertical != TextAlignVertical_Bottom;
    }

    // The longest cut of the word whose ellipsis keeps the line within its
    // clip (the ellipsis alone when none does); false when even the whole
    // word with its ellipsis fits, which then does not fit as a plain word.
    bool Ellipsis(const std::u16string& word, std::u16string& out) const
    {
        const std::u16string dots = TextFormat_ResetCode + u"...";
        const u32 length = TextFormat_VisibleLength(word);
        // The first cut that is too wide ends the search: if three characters and the dots fit but
        // four do not, n is 4 and the cut keeps three.
        for (u32 n = 1; n <= length; n++)
            if (Line.Width + Extra(TextFormat_CutAfter(word, n) + dots) > Params.ClipLength)
            {
                out = TextFormat_CutAfter(word, n - 1) + dots;
                return true;
            }
        return false;
    }

    // after: the state once the word is read in the whole text, which the
    // next line starts from.
    void Append(const std::u16string& word, f32 width, const CTextFormatState& after)
    {
        Line.Text += word;
        Line.Width += width;
        State = after;
    }

    void Emit()
    {
        const u32 index = u32(Lines.size());
        if (Params.ClipLineMin < Params.ClipLineMax && Params.ClipLineMax != 0xFFFFFFFFu)
            Line.Drawn = index >= Params.ClipLineMin && index <= Params.ClipLineMax;
        // The state goes on into the next line.
        Lines.push_back(Line);
        Line = STextLayoutLine{};
        Line.Start = State;
    }

    bool Full() const
    {
        // Bottom alignment keeps the last lines, so all lines have to be built before the first
        // ones can go.
        if (Params.AlignVertical == TextAlignVertical_Bottom)
            return false;
        const u32 limit = Params.ClipLineMax != 0xFFFFFFFFu ? Params.ClipLineMax : Params.MaxLine;
        return limit != 0 && Lines.size() >= limit;
    }

    CPlugFont& Font;
    const STextLayoutParams& Params;
    CTextFormatState State; // after the last word placed
    STextLayoutLine Line;
    std::vector<STextLayoutLine> Lines;
};

} // namespace

bool TextLayout_IsBreakChar(u16 c)
{
    switch (c)
    {
        case ' ': case '\t': case ',': case '.': case '!': case '?': case ':': case ';': case '/': case '-':
        case '\\': case 0x2010: case 0x2012: case 0x2026: case 0x00A1: case 0x00BF: case 0x3000: case 0x3001:
        case 0x3002:
            return true;
        default: return false;
    }
}

std::vector<STextLayoutLine> TextLayout_BreakLines(const std::u16string& text, CPlugFont& font,
                                                   const STextLayoutParams& params, const CTextFormatState& state)
{
    CLineBuilder b(font, params, state);
    for (const SWord& word : SplitWords(text, state))
    {
        if (b.Full())
            break;
        std::u16string text = word.Text;
        f32 width = b.Extra(text);
        // An empty line takes any word, however wide, since wrapping it would only emit a blank
        // line. With a clip of 10 and 7 used, a word of 3 fits and one of 4 does not.
        const bool fits = !(params.ClipLength > 0.f && !b.Line.Text.empty() && b.Line.Width + width > params.ClipLength);
        bool endsLine = word.EndsLine;
        if (!fits && b.IsLastLine() && params.EllipsisOnLastLine && b.Ellipsis(word.Text, text))
        {
            b.Append(text, b.Extra(text), word.After);
            b.Emit();
            continue;
        }
        if (fits || (b.IsLastLine() && params.NoWrapOnLastLine))
            b.Append(text, width, word.After);
        else
        {
            b.Emit();
            if (b.Full())
                break;
            // Measured again, because the first width was taken behind the text of the line just
            // emitted and from that line's start state.
            b.Append(text, b.Extra(text), word.After);
        }
        if (endsLine)
            b.Emit();
    }
    // After a final line feed the open line is empty, so no blank line is added.
    if (!b.Line.Text.empty() && !b.Full())
        b.Emit();
    std::vector<STextLayoutLine> lines = std::move(b.Lines);
    // Bottom-aligned text keeps its last lines.
    if (params.MaxLine != 0 && params.AlignVertical == TextAlignVertical_Bottom && lines.size() > params.MaxLine)
        lines.erase(lines.begin(), lines.begin() + (lines.size() - params.MaxLine));
    return lines;
}
