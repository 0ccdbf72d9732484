/*
 * Keeps a text pointer and its length in step with a heap block whose sizing, freeing and exchange
 * are left to FastStringStorage. The other constructors first delegate to the default one, so the
 * Set, Reserve or MoveFrom that follows works on a valid empty string. Set, Append, Prepend,
 * ReplaceRange and Replace insert through FastString_Splice, which copies a source lying in the
 * destination's own block before anything moves. Removals compact the bytes in place and then
 * shorten the length.
 */
#include "FastString.h"

#include "ClassicStringScratch.h"
#include "ClassicUtf.h"
#include "FastStringBlock.h"
#include "FastStringInt.h"

#include <cstring>

// Capacity header 0 and the terminator. Read-only storage: a stray write faults
// instead of silently giving every empty string a text.
extern const char FastString_EmptyBlock[2] = {0, 0};

using Storage8 = FastStringStorage<char>;

// The cast only fits the type of Text. The array behind it is const, so room must be reserved
// before anything is written through this pointer.
static char* FastString_SharedEmpty()
{
    return const_cast<char*>(FastString_GetEmptyText());
}

// Length of a zero-terminated text, null counting as empty.
static u32 FastString_ZLength(const char* text)
{
    return text ? u32(std::strlen(text)) : 0;
}

// Copies len bytes; what Splice inserts for plain 8-bit text.
static auto FastString_CopyWriter(const char* text, u32 len)
{
    // The writer captures the pointer and not the bytes, so the source must stay readable and
    // unmoved until the splice has run it.
    return [text, len](char* dest) {
        if (len)
            std::memcpy(dest, text, len);
        return len;
    };
}

// A table of the bytes that occur in a zero-terminated set (the terminator itself
// is never a member).
struct FastStringByteSet
{
    explicit FastStringByteSet(const char* set)
    {
        std::memset(Has, 0, sizeof(Has));
        // A null set gives an empty table. The u8 cast matters where char is signed: byte 0xE9
        // would otherwise index at -23 instead of 233.
        for (const char* p = set; p && *p; ++p)
            Has[u8(*p)] = true;
    }
    bool Contains(char c) const { return Has[u8(c)]; }
    bool Has[256];
};

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

CFastString::CFastString() : Text(FastString_SharedEmpty()), Length(0)
{
}

CFastString::~CFastString()
{
    Storage8::FreeBlock(Text, FastString_GetEmptyText());
}

CFastString::CFastString(const char* text, u32 length) : CFastString()
{
    Set(text, length);
}

CFastString::CFastString(const char* text) : CFastString()
{
    Set(text, FastString_ZLength(text));
}

CFastString::CFastString(const CFastStringView& view) : CFastString()
{
    Set(view.Text, view.Length);
}

CFastString::CFastString(const char* text1, u32 len1, const char* text2, u32 len2, const char* text3, u32 len3,
                         const char* text4, u32 len4)
    : CFastString()
{
    // Summed in 64 bits because the lengths can wrap a u32: two pieces of 0x80000000 bytes would
    // add up to 0 and look like an empty result.
    const u64 total = u64(len1) + len2 + len3 + len4;
    if (total == 0 || !Reserve(FastStringBlock_Clamp(total), false))
        return;
    const char* texts[4] = {text1, text2, text3, text4};
    const u32 lengths[4] = {len1, len2, len3, len4};
    for (u32 i = 0; i < 4; ++i)
    {
        // An empty piece may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (lengths[i])
            std::memcpy(Text + Length, texts[i], lengths[i]);
        Length += lengths[i];
    }
    Text[Length] = 0;
}

CFastString::CFastString(const CFastString& other) : CFastString()
{
    Set(other.Text, other.Length);
}

CFastString::CFastString(CFastString&& other) noexcept : CFastString()
{
    MoveFrom(other);
}

CFastString& CFastString::operator=(const CFastString& other)
{
    // Assigning a string to itself ends at Set's pointer comparison, as does copying between two
    // strings that both stand on the shared empty text.
    Set(other.Text, other.Length);
    return *this;
}

CFastString& CFastString::operator=(CFastString&& other) noexcept
{
    MoveFrom(other);
    return *this;
}

void CFastStringOldBlock::Free()
{
    if (Block)
        ClassicMem_Free(Block);
    // Nulled because the destructor calls Free again, which would otherwise release the same block
    // twice.
    Block = nullptr;
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

void CFastString::Free()
{
    Storage8::FreeBlock(Text, FastString_GetEmptyText());
    // Back to the shared text at once, so the string stays usable and its destructor does not see
    // the freed block.
    Text = FastString_SharedEmpty();
    Length = 0;
}

bool CFastString::Reserve(u32 capacity, bool keepText, CFastStringOldBlock* old)
{
    return Storage8::Reserve(Text, Length, capacity, keepText, old, FastString_GetEmptyText());
}

u32 CFastString::GetCapacity() const
{
    return Storage8::Capacity(Text);
}

void CFastString::Clear()
{
    Storage8::Clear(Text, Length);
}

bool CFastString::Resize(u32 newLength)
{
    return Storage8::Resize(Text, Length, newLength, FastString_GetEmptyText());
}

bool CFastString::PointsIntoBlock(const char* p) const
{
    return Storage8::PointsInto(Text, FastString_GetEmptyText(), p);
}

void CFastString::SetLength(u32 n, bool fill, char c)
{
    // Read before Resize changes Length. Growing from 3 to 8 with fill writes c to bytes 3 to 7;
    // shrinking writes no fill.
    const u32 oldLength = Length;
    if (!Resize(n))
        return;
    if (fill && n > oldLength)
        std::memset(Text + oldLength, c, n - oldLength);
}

char* CFastString::GetBuffer(u32 minCapacity)
{
    return Storage8::GetBuffer(Text, Length, minCapacity, FastString_GetEmptyText());
}

void CFastString::Truncate(u32 n)
{
    Storage8::Truncate(Text, Length, n);
}

void CFastString::MoveFrom(CFastString& other)
{
    Storage8::MoveFrom(Text, Length, other.Text, other.Length, FastString_GetEmptyText());
}

// Replaces [pos, pos + removeCount) by len bytes of text. Text inside this
// string's own block is copied out first: the splice moves the bytes it lies in.
static bool FastString_Splice(char*& text, u32& length, u32 pos, u32 removeCount, const char* insert, u32 len)
{
    // A null insert turns the call into a plain removal, whatever length came with it.
    if (!insert)
        len = 0;
    // Declared outside the branch because insert may end up pointing at its text, which has to
    // live until the final splice has read it.
    CFastString copy;
    if (len && Storage8::PointsInto(text, FastString_GetEmptyText(), insert))
    {
        copy.Set(insert, len);
        // Set cannot alias here: copy is a different string.
        if (copy.GetLength() != len)
            return false;
        insert = copy.GetText();
    }
    return Storage8::Splice(text, length, pos, removeCount, len, FastString_CopyWriter(insert, len),
                            FastString_GetEmptyText());
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void CFastString::Set(const char* text, u32 len)
{
    if (text == Text)
        return;
    FastString_Splice(Text, Length, 0, Length, text, len);
}

void CFastString::Set(const char* text)
{
    Set(text, FastString_ZLength(text));
}

void CFastString::Append(const char* text, u32 len)
{
    if (len)
        FastString_Splice(Text, Length, Length, 0, text, len);
}

void CFastString::Append(const char* text)
{
    Append(text, FastString_ZLength(text));
}

void CFastString::AppendChar(char c)
{
    // On success Resize has already counted the new byte, so going from 3 to 4 characters puts c
    // at index 3. The sum is 64-bit so that it reaches the clamp unwrapped.
    if (Resize(FastStringBlock_Clamp(u64(Length) + 1)))
        Text[Length - 1] = c;
}

CFastString& CFastString::AppendText(const char* text, u32 len)
{
    Append(text, len);
    return *this;
}

CFastString& CFastString::AppendText(const char* text)
{
    Append(text);
    return *this;
}

void CFastString::AppendSeparated(const char* text, u32 len, const char* separator)
{
    const u32 separatorLength = FastString_ZLength(separator);
    // Joining both parts first means the separator is never added alone: if this allocation is
    // refused, piece is empty and Append does nothing. It also copies text before this string
    // changes, so text may lie inside it.
    CFastString piece(separator, separatorLength, text, len, nullptr, 0, nullptr, 0);
    Append(piece.Text, piece.Length);
}

void CFastString::AppendCodePointUtf8(u32 cp)
{
    // Reserves for the longest encoding so the encoder can write straight into the block; Length
    // then grows only by the bytes it reports, and the terminator is put back behind them.
    if (!Reserve(FastStringBlock_Clamp(u64(Length) + Utf8_MaxBytes), true))
        return;
    Length += Utf8_EncodeCodePoint(cp, reinterpret_cast<u8*>(Text + Length));
    Text[Length] = 0;
}

void CFastString::AppendStringInt(const CFastStringInt& text)
{
    CClassicScratchBorrow<CFastString> utf8(this);
    text.GetUtf8(utf8.Get(), false);
    Append(utf8.Get().Text, utf8.Get().Length);
}

void CFastString::Prepend(const char* text, u32 len)
{
    if (len)
        FastString_Splice(Text, Length, 0, 0, text, len);
}

void CFastString::RemoveRange(u32 pos, u32 n)
{
    if (pos >= Length || n == 0)
        return;
    // The 64-bit sum keeps a huge n from wrapping: pos 2 with n 0xFFFFFFFF would come out as 1. A
    // range that reaches or passes the end is just a cut at pos.
    if (u64(pos) + n >= Length)
    {
        Truncate(pos);
        return;
    }
    // The two ranges can overlap, hence memmove. Removing 2 bytes at 1 from "abcdef" moves the 3
    // bytes "def" to index 1 and leaves "adef".
    std::memmove(Text + pos, Text + pos + n, Length - pos - n);
    Length -= n;
    Text[Length] = 0;
}

void CFastString::ReplaceRange(u32 pos, const char* text, u32 textLen, u32 n)
{
    // Unlike RemoveRange, a range running past the end is refused and not clipped. pos equal to
    // Length with n 0 is accepted and appends.
    if (u64(pos) + n > Length)
        return;
    FastString_Splice(Text, Length, pos, n, text, textLen);
}

void CFastString::RemoveUpTo(u32 index)
{
    // index + 1 wraps for NotFound: a failed search drops nothing.
    const u32 count = index + 1;
    if (count == 0)
        return;
    if (count >= Length)
    {
        Clear();
        return;
    }
    RemoveRange(0, count);
}

void CFastString::KeepRight(u32 n)
{
    // Keeping 2 of "abcde" removes the first 3 bytes and leaves "de"; n at or above Length keeps
    // everything.
    if (n < Length)
        RemoveRange(0, Length - n);
}

void CFastString::TrimLeft(const char* set)
{
    const FastStringByteSet members(set);
    u32 n = 0;
    while (n < Length && members.Contains(Text[n]))
        ++n;
    RemoveRange(0, n);
}

void CFastString::TrimRight(const char* set)
{
    const FastStringByteSet members(set);
    u32 n = Length;
    while (n > 0 && members.Contains(Text[n - 1]))
        --n;
    Truncate(n);
}

void CFastString::RemoveChars(const char* set)
{
    const FastStringByteSet members(set);
    // kept never passes i, so a write lands only on a byte already read. The table was filled
    // beforehand, so set may even point into this text.
    u32 kept = 0;
    for (u32 i = 0; i < Length; ++i)
        if (!members.Contains(Text[i]))
            Text[kept++] = Text[i];
    Truncate(kept);
}

// Bytes RemoveControls takes out: the controls, and the zero byte (it cuts the text).
static bool FastString_IsRemovedControl(u8 b)
{
    return b == 0 || Text_IsDroppedControl(b);
}

bool CFastString::RemoveControls()
{
    const u8* bytes = reinterpret_cast<const u8*>(Text);
    // Most texts are clean: look four bytes at a time for the first byte to remove.
    u32 i = 0;
    // The four tests are or-ed as numbers: no branch between them.
    while (i + 4 <= Length &&
           !(u32(FastString_IsRemovedControl(bytes[i])) | u32(FastString_IsRemovedControl(bytes[i + 1])) |
             u32(FastString_IsRemovedControl(bytes[i + 2])) | u32(FastString_IsRemovedControl(bytes[i + 3]))))
        i += 4;
    // Finds the exact byte within the group that stopped the loop above, or walks the up to three
    // bytes left at the end.
    while (i < Length && !FastString_IsRemovedControl(bytes[i]))
        ++i;
    // The empty string leaves here too, so the stores below never touch the read-only shared text.
    if (i == Length)
        return true;

    // Bytes before i are already in place. For "ab", byte 1, "c", a zero byte and "d", i is 2, "c"
    // moves to index 2, and the zero ends the loop with "abc".
    u32 kept = i;
    for (; i < Length && Text[i] != 0; ++i)
        if (!Text_IsDroppedControl(u8(Text[i])))
            Text[kept++] = Text[i];
    Length = kept;
    Text[kept] = 0;
    return false;
}

u32 CFastString::RemoveCarriageReturns()
{
    u32 kept = 0;
    for (u32 i = 0; i < Length; ++i)
        if (Text[i] != '\r')
            Text[kept++] = Text[i];
    // Taken before Truncate, which changes Length.
    const u32 removed = Length - kept;
    Truncate(kept);
    return removed;
}

bool CFastString::ReplaceChar(char from, char to, u32 start, u32 maxCount)
{
    const u32 limit = maxCount == 0 ? 1 : maxCount;
    u32 count = 0;
    for (u32 i = start; i < Length; ++i)
    {
        if (Text[i] != from)
            continue;
        Text[i] = to;
        if (++count >= limit)
            return true;
    }
    return false;
}

bool CFastString::Replace(const char* what, u32 whatLen, const char* with, u32 withLen, u32 from, u32 maxCount,
                          bool caseSensitive)
{
    // The search is a C substring search: the pattern ends at its first zero byte.
    // An empty pattern would match everywhere without ever advancing.
    const u32 matchLength = what ? u32(strnlen(what, whatLen)) : 0;
    if (matchLength == 0)
        return false;
    // The pattern must stay readable while the text around it is rebuilt.
    CFastString whatCopy;
    if (PointsIntoBlock(what))
    {
        whatCopy.Set(what, matchLength);
        if (whatCopy.Length != matchLength)
            return false;
        what = whatCopy.Text;
    }
    CFastString withCopy;
    // The splice would copy an aliased source by itself, but only as it stands in that round. One
    // copy up front keeps the replacement the same after earlier rounds have rebuilt the text.
    if (withLen && PointsIntoBlock(with))
    {
        withCopy.Set(with, withLen);
        if (withCopy.Length != withLen)
            return false;
        with = withCopy.Text;
    }

    const u32 limit = maxCount == 0 ? 1 : maxCount;
    u32 count = 0;
    u32 pos = from;
    while (count < limit)
    {
        const u32 at = Find(what, matchLength, pos, caseSensitive);
        // A refused splice ends the loop but keeps the replacements already made, and the result
        // is still true if there were any.
        if (at == FastString_NotFound || !FastString_Splice(Text, Length, at, matchLength, with, withLen))
            break;
        ++count;
        // Continues behind the inserted text, so a replacement containing the pattern is not
        // matched again: "a" to "aa" turns "aba" into "aabaa" in two rounds and stops.
        pos = at + withLen;
    }
    return count != 0;
}

bool CFastString::TruncateAtChar(char c, bool dropChar)
{
    const u32 at = FindChar(c, 0);
    if (at == FastString_NotFound)
        return false;
    // For '.' in "a.b.c" the match is at 1, leaving "a" when the character is dropped and "a."
    // when it is kept.
    Truncate(dropChar ? at : at + 1);
    return true;
}

bool CFastString::TruncateAtLastChar(char c, u32 from, bool dropChar)
{
    const u32 at = ReverseFindChar(c, from);
    if (at == FastString_NotFound)
        return false;
    Truncate(dropChar ? at : at + 1);
    return true;
}

bool CFastString::KeepAfterLastChar(char c, u32 from, bool dropChar)
{
    const u32 at = ReverseFindChar(c, from);
    if (at == FastString_NotFound)
        return false;
    // With the match at 3 in "a.b.c", dropping the character leaves "c" and keeping it leaves
    // ".c".
    RemoveRange(0, dropChar ? at + 1 : at);
    return true;
}

// "C" locale case changes of [start, start + count), clipped to the text.
static void FastString_ChangeCase(char* text, u32 length, u32 start, u32 count, char first, char last, int shift)
{
    if (start >= length)
        return;
    // With the default count of 0xFFFFFFFF, a start of 5 would wrap to an end of 4 in 32 bits and
    // change nothing; in 64 bits the sum is clipped to length.
    const u64 end = u64(start) + count < length ? u64(start) + count : length;
    for (u64 i = start; i < end; ++i)
        if (text[i] >= first && text[i] <= last)
            text[i] = char(text[i] + shift);
}

void CFastString::ToLower(u32 start, u32 count)
{
    FastString_ChangeCase(Text, Length, start, count, 'A', 'Z', 'a' - 'A');
}

void CFastString::ToUpper(u32 start, u32 count)
{
    FastString_ChangeCase(Text, Length, start, count, 'a', 'z', 'A' - 'a');
}
