/*
 * Converts member values to and from text by way of one shared 8-bit buffer. Writing formats the
 * value into the buffer, then StoreBuffer copies it to the wide output; reading runs LoadBuffer
 * first and parses what that left there. Scalars are chosen by base type, in one function for each
 * direction, while struct values run through templates whose ReadWord and AppendWord overloads
 * pick the component's format. A parsed String is the buffer itself, so its value holds only until
 * the next conversion that passes through the buffer.
 */
#include "MwParamText.h"

#include "ClassicParse.h"
#include "FastString.h"
#include "FastStringFormat.h"
#include "FastStringInt.h"
#include "FastStringTokenizer.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwMemberInfo.h"
#include "MwParamNods.h"
#include "MwParamValue.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Float texts never need more digits than this to read back the same value.
constexpr u32 RealDigitsMax = 9;
// The significant digits a lone Real is written with, and a component of a
// struct value, when that many already read back the same float.
constexpr u32 RealDigitsValue = 3;
// "%g" drops trailing zeros, so 0.5 is still written "0.5" as a component; starting at eight only
// means that shorter forms are not tried.
constexpr u32 RealDigitsComponent = 8;

const char OutOfRangeLabel[] = "Index hors limite!!";

// The wide text into the buffer. UTF-8 rather than ASCII: the string types write
// their text as UTF-8, so non-ASCII text reads back as it was written.
CFastString& LoadBuffer(const CFastStringInt* text)
{
    // A null text empties the buffer, so the parsers see an empty text and not what the previous
    // conversion left. The result is the shared buffer itself, which the next load overwrites.
    CFastString& buffer = MwParamText_GetBuffer();
    if (text)
        text->GetUtf8(buffer, false);
    else
        buffer.Clear();
    return buffer;
}

void StoreBuffer(CFastStringInt* out)
{
    const CFastString& buffer = MwParamText_GetBuffer();
    out->SetUtf8(buffer.GetText(), buffer.GetLength());
}

// Compares the bits, so 0 and -0 differ and the sign of a zero has to survive the text. NaNs are
// matched separately, because one read back from text need not have the same bits.
bool SameFloat(f32 a, f32 b)
{
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b) || (std::isnan(a) && std::isnan(b));
}

// Bool: the first character decides, as it always did ("1", "On", "Oui",
// "True"), except that "Off" is no longer read as true.
bool ReadBool(const CFastString& text)
{
    if (text.IsEmpty())
        return false;
    const char c = text.GetText()[0];
    if (c != '1' && c != 'O' && c != 'T' && c != 'o' && c != 't')
        return false;
    // The length is tested before the second character is read. "On" has 'n' there and stays true,
    // while "off" and "OFF" give false.
    const bool startsOf = text.GetLength() >= 2 && (c == 'O' || c == 'o') &&
                          (text.GetText()[1] == 'f' || text.GetText()[1] == 'F');
    return !startsOf;
}

// The components of one token each, read with the component's reader; a token
// that is not a number gives 0.
void ReadWord(const CFastString& token, f32* word)
{
    if (!FastString_ParseReal(token, word))
        *word = 0.0f;
}
void ReadWord(const CFastString& token, s32* word)
{
    if (!FastString_ParseInteger(token, word))
        *word = 0;
}
void ReadWord(const CFastString& token, u32* word)
{
    if (!FastString_ParseNatural(token, word, false))
        *word = 0;
}

void AppendWord(CFastString& s, CFastString& scratch, f32 word)
{
    MwParamText_SetRoundTripReal(scratch, word, RealDigitsComponent);
    s.Append(scratch);
}
void AppendWord(CFastString& s, CFastString& scratch, s32 word)
{
    // No grouping here, unlike the scalar form: blanks separate the components, so a grouped "12
    // 345" would read back as two of them.
    FastString_SetIntegerFormatted(scratch, word, false, 0, 0);
    s.Append(scratch);
}
void AppendWord(CFastString& s, CFastString& scratch, u32 word)
{
    FastString_SetNaturalFormatted(scratch, word, false, 0, false, false, false);
    s.Append(scratch);
}

template <class TWord>
void WordsToText(CFastStringInt* out, const TWord* words, u32 count)
{
    CFastString& buffer = MwParamText_GetBuffer();
    // The formatters replace the string they are given, so each component is built here and then
    // appended to the buffer.
    CFastString scratch;
    buffer.Clear();
    for (u32 k = 0; k < count; k++)
    {
        if (k > 0)
            buffer.AppendChar(' ');
        AppendWord(buffer, scratch, words[k]);
    }
    StoreBuffer(out);
}

// count tokens of the buffer, split at separators, into words; false when the
// text has fewer.
template <class TWord>
bool ReadWords(const CFastString& text, const char* separators, TWord* words, u32 count)
{
    CFastStringTokenizer tokenizer(separators, true);
    u32 read = 0;
    // The count is tested before another token is taken, so anything after the last word is
    // ignored: "1 2 3 4" read into three words gives 1, 2, 3 and succeeds.
    while (read < count && FastString_NextToken(text, tokenizer))
    {
        // Empty tokens, as neighbouring separators may give, must not use up a word.
        if (tokenizer.Token.IsEmpty())
            continue;
        // A token that is no number still counts as read: "1 x 3" gives 1, 0, 3 and true.
        ReadWord(tokenizer.Token, &words[read]);
        read++;
    }
    return read == count;
}

// The words are zeroed before parsing, so "1 2" read into three words leaves 1, 2, 0 beside the
// false result. Value points at the caller's words, which must outlive its use.
template <class TWord>
bool WordsFromText(CMwParamValue* out, const CFastStringInt* text, TWord* words, u32 count)
{
    const CFastString& buffer = LoadBuffer(text);
    for (u32 k = 0; k < count; k++)
        words[k] = TWord(0);
    out->Value = words;
    return ReadWords(buffer, " ", words, count);
}

void EnumToText(CFastStringInt* out, u32 index, const CMwMemberInfo* member)
{
    // The enum tail is looked at only once the member's type is known to be Enum. A null member,
    // an index past the labels and a missing label all end in the same out-of-range text.
    const SMwMemberTailEnum* tail = member && member->Type == MwMemberType_Enum
                                        ? &member->Tail.Enum
                                        : nullptr;
    if (!tail || index >= tail->ValueCount || !tail->Labels || !tail->Labels[index])
    {
        out->SetAscii(OutOfRangeLabel, sizeof(OutOfRangeLabel) - 1);
        return;
    }
    const char* label = tail->Labels[index];
    out->SetAscii(label, u32(std::strlen(label)));
}

bool EnumFromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member)
{
    // Set before the checks, so that Value points at index 0 even when the text is refused.
    u32* index = out->SetScratch<u32>(0);
    if (!text || !member || member->Type != MwMemberType_Enum || !member->Tail.Enum.Labels)
        return false;
    const SMwMemberTailEnum& tail = member->Tail.Enum;
    // Labels are tried in index order, so of two that differ only in case the lower index wins.
    // Null labels are skipped but keep their index.
    for (u32 i = 0; i < tail.ValueCount; i++)
    {
        const char* label = tail.Labels[i];
        if (label && text->EqualsNoCaseAscii(label, u32(std::strlen(label))))
        {
            *index = i;
            return true;
        }
    }
    return false;
}

} // namespace

// The buffer is built on the first call, so it is ready whichever unit converts first. A reference
// kept across conversions sees its text change.
CFastString& MwParamText_GetBuffer()
{
    static CFastString buffer;
    return buffer;
}

// Tries one more digit at a time and stops at the first text that parses back to the same float.
// With minDigits 3, 1234.5 fails at three and four digits, which read back as other numbers, and
// stops at five with "1234.5". Nine digits are written without a check.
void MwParamText_SetRoundTripReal(CFastString& s, f32 value, u32 minDigits)
{
    for (u32 digits = minDigits; digits < RealDigitsMax; digits++)
    {
        FastString_SetReal(s, value, digits);
        f32 back = 0.0f;
        FastString_ParseReal(s, &back);
        if (SameFloat(back, value))
            return;
    }
    FastString_SetReal(s, value, RealDigitsMax);
}

// A null out or value leaves out as it was. Enum and StringInt return before the buffer is
// touched, so its text survives them.
void MwParamText_ValueToText(u32 type, CFastStringInt* out, const void* value, const CMwMemberInfo* member)
{
    if (!out || !value)
        return;
    const u32 base = MwMemberType_GetBase(type);
    if (base == MwMemberType_Enum)
    {
        EnumToText(out, *static_cast<const u32*>(value), member);
        return;
    }
    if (base == MwMemberType_StringInt)
    {
        out->Set(*static_cast<const CFastStringInt*>(value));
        return;
    }
    CFastString& buffer = MwParamText_GetBuffer();
    // This test has to come before the Clear below, which would wipe the very text to be written.
    if (base == MwMemberType_String && value == &buffer)
    {
        // The text a String read left in the buffer: already in place.
        StoreBuffer(out);
        return;
    }
    // Cleared first, so a type without a case below gives an empty text and not the previous
    // conversion's.
    buffer.Clear();
    switch (base)
    {
        case MwMemberType_Bool:
            buffer.Set(*static_cast<const u32*>(value) ? "True" : "False");
            break;
        case MwMemberType_Integer:
        case MwMemberType_IntegerRange:
            FastString_SetIntegerFormatted(buffer, *static_cast<const s32*>(value), true, 0, 0);
            break;
        case MwMemberType_Natural:
        case MwMemberType_NaturalRange:
            FastString_SetNaturalFormatted(buffer, *static_cast<const u32*>(value), true, 0, false, false, false);
            break;
        case MwMemberType_Real:
        case MwMemberType_RealRange:
            MwParamText_SetRoundTripReal(buffer, *static_cast<const f32*>(value), RealDigitsValue);
            break;
        case MwMemberType_MwId:
            static_cast<const CMwId*>(value)->AppendText(&buffer, false);
            break;
        case MwMemberType_String:
            buffer.Set(*static_cast<const CFastString*>(value));
            break;
        default:
            break;
    }
    StoreBuffer(out);
}

// Natural and Real store their value in the scratch even when they return false, so the result
// must be checked before Value is used. A type without a case leaves Value unchanged.
bool MwParamText_ValueFromText(u32 type, CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member)
{
    if (!out)
        return false;
    const u32 base = MwMemberType_GetBase(type);
    if (base == MwMemberType_Enum)
        return EnumFromText(out, text, member);
    if (base == MwMemberType_StringInt)
    {
        // Value borrows the caller's text, which must therefore outlive it. A null text gives the
        // shared empty string, so Value is not null.
        out->Value = text ? text : &MwParam_GetEmptyStringInt();
        return true;
    }
    CFastString& buffer = LoadBuffer(text);
    switch (base)
    {
        case MwMemberType_Bool:
            out->SetScratch<u32>(ReadBool(buffer) ? 1u : 0u);
            return true;
        case MwMemberType_Integer:
        case MwMemberType_IntegerRange:
        {
            // Grouped digits ("-12 345") read whole: blanks are dropped first.
            s32 value = 0;
            // The parser's result is ignored, which is why every Integer text is accepted.
            FastString_ParseInteger(buffer, &value);
            out->SetScratch<s32>(value);
            return true;
        }
        case MwMemberType_Natural:
        case MwMemberType_NaturalRange:
        {
            u32 value = 0;
            const bool ok = FastString_ParseNatural(buffer, &value, false);
            out->SetScratch<u32>(value);
            return ok;
        }
        case MwMemberType_Real:
        case MwMemberType_RealRange:
        {
            f32 value = 0.0f;
            const bool ok = FastString_ParseReal(buffer, &value);
            out->SetScratch<f32>(value);
            return ok;
        }
        case MwMemberType_MwId:
        {
            CMwId* id = out->SetScratch<CMwId>(CMwId());
            id->SetFromChars(buffer.GetText(), buffer.GetLength());
            return true;
        }
        case MwMemberType_String:
            // No copy is made: converting another value through the buffer before this one is used
            // changes it.
            out->Value = &buffer;
            return true;
        default:
            return false;
    }
}

// The templates are private to this file; these overloads are what other units can call, one for
// each component type.
void MwParamText_WordsToText(CFastStringInt* out, const f32* words, u32 count)
{
    WordsToText(out, words, count);
}

void MwParamText_WordsToText(CFastStringInt* out, const s32* words, u32 count)
{
    WordsToText(out, words, count);
}

void MwParamText_WordsToText(CFastStringInt* out, const u32* words, u32 count)
{
    WordsToText(out, words, count);
}

bool MwParamText_WordsFromText(CMwParamValue* out, const CFastStringInt* text, f32* words, u32 count)
{
    return WordsFromText(out, text, words, count);
}

bool MwParamText_WordsFromText(CMwParamValue* out, const CFastStringInt* text, s32* words, u32 count)
{
    return WordsFromText(out, text, words, count);
}

bool MwParamText_WordsFromText(CMwParamValue* out, const CFastStringInt* text, u32* words, u32 count)
{
    return WordsFromText(out, text, words, count);
}

void MwParamText_Iso4ToText(CFastStringInt* out, const void* value)
{
    // The rotation's columns first: each line of the text is one axis.
    const GmIso4& iso = *static_cast<const GmIso4*>(value);
    // The transposed rotation goes into a copy, so the caller's value stays as it is.
    GmIso4 written;
    written.rot.SetTransposed(iso.rot);
    written.trans = iso.trans;
    const f32* words = reinterpret_cast<const f32*>(&written);
    CFastString& buffer = MwParamText_GetBuffer();
    CFastString scratch;
    buffer.Clear();
    for (u32 k = 0; k < 12; k++)
    {
        // Words 3, 6 and 9 start a new line, which gives four lines of three numbers.
        if (k > 0)
            buffer.Append(k % 3 == 0 ? "\r\n" : " ");
        AppendWord(buffer, scratch, words[k]);
    }
    StoreBuffer(out);
}

bool MwParamText_Iso4FromText(CMwParamValue* out, const CFastStringInt* text)
{
    static_assert(sizeof(GmIso4) == 12 * sizeof(f32), "twelve words");
    const CFastString& buffer = LoadBuffer(text);
    // Twelve words fill the whole scratch. They are zeroed first, so a text with too few tokens
    // leaves zeros in the rest.
    f32* words = static_cast<f32*>(out->SetScratchZero(12));
    const bool ok = ReadWords(buffer, " \r\n", words, 12);
    // Undoes the transposition made for the text. It runs after a failed read too, and leaves the
    // translation in the last three words alone.
    out->GetScratch<GmIso4>()->rot.Transpose();
    return ok;
}

void MwParamText_OpaqueToText(CFastStringInt* out)
{
    if (out)
        StoreBuffer(out);
}

// The text is loaded although it is refused, so an OpaqueToText that follows directly gives the
// same text back.
bool MwParamText_OpaqueFromText(const CFastStringInt* text)
{
    LoadBuffer(text);
    return false;
}
