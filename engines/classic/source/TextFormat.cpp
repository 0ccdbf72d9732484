#include "TextFormat.h"

#include "FastStringInt.h"
#include "TextFormatState.h"

namespace
{

bool IsLinkLetter(u32 c)
{
    return c == 'h' || c == 'l' || c == 'p' || c == 'H' || c == 'L' || c == 'P';
}

u32 LinkKind(u32 letter)
{
    if (letter == 'l' || letter == 'L')
        return 0;
    if (letter == 'h' || letter == 'p')
        return 1;
    return 2; // 'H', 'P'
}

// A bounded cursor over the text being read. Everything it steps over goes to
// the tracking string, when there is one.
struct SCodeReader
{
    const u16* Text;
    u32 Length;
    u32 Pos;
    CFastStringInt* Tracking;

    bool AtEnd() const { return Pos >= Length || Text[Pos] == 0; }
    u32 Peek() const { return AtEnd() ? 0 : Text[Pos]; }

    void Skip(u32 units)
    {
        for (u32 i = 0; i < units && Pos < Length; i++, Pos++)
            if (Tracking)
                Tracking->AppendCodePoint(Text[Pos]);
    }

    // One code point: a high surrogate is combined with whatever unit follows it;
    // a high surrogate that is the last unit stands alone. 0 at the end.
    u32 Next()
    {
        if (AtEnd())
            return 0;
        const u32 unit = Text[Pos];
        if (unit >= 0xD800 && unit <= 0xDBFF && Pos + 1 < Length)
        {
            const u32 low = Text[Pos + 1];
            Skip(2);
            return (unit << 10) + low - 0x35FDC00u;
        }
        Skip(1);
        return unit;
    }

    // Index of the first unit c at or after Pos, or Length (a zero unit ends the text).
    u32 FindUnit(u32 c) const
    {
        u32 i = Pos;
        while (i < Length && Text[i] != 0 && Text[i] != c)
            i++;
        return (i < Length && Text[i] == c) ? i : Length;
    }

    u32 TextEnd() const
    {
        u32 i = Pos;
        while (i < Length && Text[i] != 0)
            i++;
        return i;
    }
};

// "$" and one to three hexadecimal digits, the first one already read.
void ReadColour(SCodeReader& reader, CTextFormatState& state, u32 firstDigit)
{
    u32 colour = 0xFF000000u | ((firstDigit * 16) << 16);
    u32 digit = 0;
    if (Text_HexDigitValue(reader.Peek(), &digit))
    {
        reader.Skip(1);
        colour |= (digit * 16) << 8;
        if (Text_HexDigitValue(reader.Peek(), &digit))
        {
            reader.Skip(1);
            colour |= digit * 16;
        }
    }
    state.Colour = colour;
}

// Link start: "[target]" right behind the letter, or else the link's own text up
// to the next link code.
void StartLink(SCodeReader& reader, CTextFormatState& state, u32 letter)
{
    const u16* target = reader.Text + reader.Pos;
    u32 targetLength = 0;
    if (reader.Peek() == '[')
    {
        reader.Skip(1);
        target = reader.Text + reader.Pos;
        const u32 close = reader.FindUnit(']');
        if (close < reader.Length)
        {
            targetLength = close - reader.Pos;
            reader.Skip(targetLength + 1);
        }
        else
        {
            targetLength = reader.TextEnd() - reader.Pos; // reading goes on behind '['
        }
    }
    else
    {
        // Any other code inside counts as its two characters ("$$h" is no end).
        const u32 end = reader.TextEnd();
        u32 i = reader.Pos;
        while (i < end)
        {
            if (reader.Text[i] == '$' && i + 1 < end)
            {
                if (IsLinkLetter(reader.Text[i + 1]))
                    break;
                i += 2;
            }
            else
            {
                i++;
            }
        }
        targetLength = i - reader.Pos;
    }
    state.Flags = (state.Flags & ~TextFormatFlag_LinkKindMask) | TextFormatFlag_InLink |
                  (LinkKind(letter) << TextFormatFlag_LinkKindShift);
    state.LinkTarget = target;
    state.LinkTargetLength = targetLength;
}

// Applies the code "$" + code. Returns the character to draw, or 0 when the code
// draws nothing.
u32 ApplyCode(SCodeReader& reader, CTextFormatState& state, u32 code)
{
    switch (code)
    {
    case '$':
    case '[':
    case ']':
        return code;
    case 'g':
    case 'G':
        state.Colour = state.Top().Colour;
        return 0;
    case 'i':
    case 'I':
        state.Flags ^= TextFormatFlag_Italic;
        return 0;
    case 'o':
    case 'O':
        state.Flags ^= TextFormatFlag_Outline;
        return 0;
    case 's':
    case 'S':
        state.Flags ^= TextFormatFlag_Shadow;
        return 0;
    case 'u':
    case 'U':
        state.Flags ^= TextFormatFlag_Underline;
        return 0;
    case 't':
    case 'T':
        state.Flags ^= TextFormatFlag_Upper;
        return 0;
    case 'w':
    case 'W':
        state.Flags = (state.Flags | TextFormatFlag_Wide) & ~TextFormatFlag_Medium;
        return 0;
    case 'm':
    case 'M':
        state.Flags = (state.Flags | TextFormatFlag_Medium) & ~TextFormatFlag_Wide;
        return 0;
    case 'n':
    case 'N':
        state.Flags &= ~(TextFormatFlag_Medium | TextFormatFlag_Wide);
        return 0;
    case 'z':
    case 'Z':
    {
        const CTextFormatState::SEntry& top = state.Top();
        state.Colour = top.Colour;
        state.Flags = top.Flags;
        state.LinkTarget = top.LinkTarget;
        state.LinkTargetLength = top.LinkTargetLength;
        return 0;
    }
    case '<':
        state.Push();
        return 0;
    case '>':
        state.Pop();
        return 0;
    default:
        break;
    }
    u32 digit = 0;
    if (Text_HexDigitValue(code, &digit))
        ReadColour(reader, state, digit);
    else if (IsLinkLetter(code))
    {
        if (state.Flags & TextFormatFlag_InLink)
            state.Flags &= ~TextFormatFlag_InLink;
        else
            StartLink(reader, state, code);
    }
    return 0; // any other code: '$' and the character are both dropped
}

} // namespace

u32 TextFormat_ParseNextCode(const u16* text, u32 length, u32* cursor, CTextFormatState& state,
                             CFastStringInt* tracking)
{
    SCodeReader reader{text, length, *cursor, tracking};
    u32 result = 0;
    for (;;)
    {
        const u32 c = reader.Next();
        if (c == 0)
            break;
        if (c == '\r')
            continue;
        if (c != '$')
        {
            result = c;
            break;
        }
        const u32 code = reader.Next();
        if (code == 0)
            break;
        result = ApplyCode(reader, state, code);
        if (result != 0)
            break;
    }
    *cursor = reader.Pos;
    return result;
}

u32 TextFormat_ParseNextCode(const CFastStringInt& text, u32* cursor, CTextFormatState& state,
                             CFastStringInt* tracking)
{
    return TextFormat_ParseNextCode(text.GetText(), text.GetLength(), cursor, state, tracking);
}

void TextFormat_CutToLength(CFastStringInt& text, u32 maxUnits)
{
    const u32 length = text.GetLength();
    if (length <= maxUnits)
        return;
    // Read the text as a renderer would: a drawn character is kept with the codes
    // in front of it, so the cut can only fall right behind a drawn character.
    CTextFormatState state;
    u32 cursor = 0;
    u32 cut = 0;
    while (TextFormat_ParseNextCode(text.GetText(), length, &cursor, state, nullptr) != 0 && cursor <= maxUnits)
        cut = cursor;
    text.Truncate(cut);
}

bool Text_HexDigitValue(u32 c, u32* out)
{
    if (c >= '0' && c <= '9')
        *out = c - '0';
    else if (c >= 'a' && c <= 'f')
        *out = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        *out = c - 'A' + 10;
    else
        return false;
    return true;
}
