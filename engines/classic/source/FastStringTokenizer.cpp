/*
 * Splits a text into tokens, one per call, with all progress kept in the tokenizer object. Both
 * public forms pass their separator test and token setter to NextTokenIn, which starts at Pos,
 * stores the token and moves Pos past what it consumed. The caller passes the same text until the
 * answer is false, when the tokenizer is reset.
 */
#include "FastStringTokenizer.h"

#include <cstring>

CFastStringTokenizer::CFastStringTokenizer(const char* separators, bool mergeRuns)
    : Flags(mergeRuns ? u32(FastStringTokenizer_MergeRuns) : 0u), TokenStart(-1), Count(0), Pos(0),
      Separators(separators ? separators : "")
{
}

void CFastStringTokenizer::Reset()
{
    // Only the end flag is cleared: MergeRuns and the separators are settings and survive for the
    // next walk.
    Flags &= ~FastStringTokenizer_AtEnd;
    TokenStart = -1;
    Count = 0;
    Pos = 0;
    Token.Clear();
}

CFastStringIntTokenizer::CFastStringIntTokenizer(bool mergeRuns)
    : Flags(mergeRuns ? u32(FastStringTokenizer_MergeRuns) : 0u), TokenStart(-1), Count(0), Pos(0)
{
}

void CFastStringIntTokenizer::Reset()
{
    Flags &= ~FastStringTokenizer_AtEnd;
    TokenStart = -1;
    Count = 0;
    Pos = 0;
    Token.Clear();
}

namespace
{

// The walk both tokenizers share. The text ends at its length or at a zero unit.
template <typename Tokenizer, typename Unit, typename IsSeparator, typename SetToken>
bool NextTokenIn(const Unit* text, u32 length, Tokenizer& tokenizer, bool skipLeading, IsSeparator isSeparator,
                 SetToken setToken)
{
    const auto atEnd = [&](u32 i) { return i >= length || text[i] == 0; };
    const auto skipSeparators = [&](u32 i) {
        while (!atEnd(i) && isSeparator(text[i]))
            i++;
        return i;
    };
    const bool merge = (tokenizer.Flags & FastStringTokenizer_MergeRuns) != 0;

    u32 pos = tokenizer.Pos;
    // Pos can lie past the end when a shorter text is passed in mid-walk.
    if (pos > length)
    {
        tokenizer.Reset();
        return false;
    }
    if (merge)
    {
        // Checked even when leading separators are kept, so a remainder of separators alone ends
        // the walk instead of giving an empty token.
        const u32 first = skipSeparators(pos);
        if (atEnd(first))
        {
            tokenizer.Reset();
            return false;
        }
        if (skipLeading)
            pos = first;
    }
    if (atEnd(pos))
    {
        tokenizer.Reset();
        return false;
    }

    u32 end = pos;
    while (!atEnd(end) && !isSeparator(text[end]))
        end++;
    tokenizer.TokenStart = s32(pos);
    setToken(text + pos, end - pos);
    tokenizer.Count++;

    // Unmerged "a,,b" moves Pos from 0 to 2, then 3, then 4: the token at 2 is empty because a
    // separator stands there.
    u32 next = end;
    if (merge)
        next = skipSeparators(next);
    else if (!atEnd(next))
        next++; // exactly one separator
    tokenizer.Pos = next;
    if (atEnd(next))
        tokenizer.Flags |= FastStringTokenizer_AtEnd;
    return true;
}

} // namespace

bool FastString_NextToken(const CFastStringView& text, CFastStringTokenizer& tokenizer)
{
    const char* separators = tokenizer.Separators;
    // strchr would also match its own terminator, but zero units are caught by atEnd before this
    // test.
    return NextTokenIn(
        text.Text, text.Length, tokenizer, true, [separators](char c) { return strchr(separators, c) != nullptr; },
        [&tokenizer](const char* token, u32 length) { tokenizer.Token.Set(token, length); });
}

bool FastString_NextToken(const CFastString& text, CFastStringTokenizer& tokenizer)
{
    return FastString_NextToken(text.GetView(), tokenizer);
}

bool FastStringInt_NextToken(const CFastStringInt& text, CFastStringIntTokenizer& tokenizer)
{
    const CFastStringIntView separators = tokenizer.Separators.GetView();
    // Dropping controls can leave Token shorter than the span it came from.
    return NextTokenIn(
        text.GetText(), text.GetLength(), tokenizer, false,
        [separators](u16 c) { return separators.Find(c) != FastString_NotFound; },
        [&tokenizer](const u16* token, u32 length) { tokenizer.Token.Set(token, length, true); });
}
