/*
 * Compares, searches and converts texts that the views point at but do not own, and checks whether
 * a doubtful view can be read at all. Both unit widths share templates for ordering and reverse
 * search, and the equality tests check lengths before running the matching comparison. The
 * conversions replace an output string: those with one byte per unit fill a buffer of known size,
 * while the UTF-8 and URL forms go through CFastStringByteWriter, which grows the block and sets
 * the length only in Finish. The plausibility check reads through the kernel into a local copy, so
 * a bad pointer gives false instead of a fault.
 */
#include "FastStringView.h"

#include "ClassicStringScratch.h"
#include "ClassicUtf.h"
#include "FastString.h"
#include "FastStringBlock.h"
#include "FastStringInt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

u32 Text_Length16(const u16* text)
{
    u32 n = 0;
    if (text)
        while (text[n] != 0)
            ++n;
    return n;
}

// A null text also forces the length to 0, so Text can be read for Length units whatever length
// was passed with the null.
CFastStringView::CFastStringView(const char* text, u32 length)
    : Text(text ? text : FastString_GetEmptyText()), Length(text ? length : 0)
{
}

CFastStringView::CFastStringView(const char* text)
    : Text(text ? text : FastString_GetEmptyText()), Length(text ? u32(std::strlen(text)) : 0)
{
}

CFastStringIntView::CFastStringIntView(const u16* text, u32 length)
    : Text(text ? text : FastStringInt_GetEmptyText()), Length(text ? length : 0)
{
}

CFastStringIntView::CFastStringIntView(const u16* text)
    : Text(text ? text : FastStringInt_GetEmptyText()), Length(Text_Length16(text))
{
}

// ---------------------------------------------------------------------------
// Comparing
// ---------------------------------------------------------------------------

// Unit values as the C comparisons see them: bytes unsigned, wide units as they are.
static u32 FastString_UnitValue(char c)
{
    // Without the cast, bytes from 128 up would come out negative in the final subtraction where
    // char is signed, and sort before ASCII.
    return u8(c);
}
static u32 FastString_UnitValue(u16 c)
{
    return c;
}

// "C" locale folding: A-Z only.
static u32 FastString_FoldCase(u32 c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// The C comparison of n units: first difference, or 0 at a zero unit met in both.
template <typename Unit> static s32 FastString_CompareUnits(const Unit* a, const Unit* b, u32 n, bool noCase)
{
    for (u32 i = 0; i < n; ++i)
    {
        u32 ca = FastString_UnitValue(a[i]);
        u32 cb = FastString_UnitValue(b[i]);
        if (noCase)
        {
            ca = FastString_FoldCase(ca);
            cb = FastString_FoldCase(cb);
        }
        // Units are at most 65535, so the signed difference cannot overflow.
        if (ca != cb)
            return s32(ca) - s32(cb);
        if (ca == 0)
            return 0;
    }
    return 0;
}

static s32 FastString_LengthDifference(u32 a, u32 b)
{
    return s32(s64(a) - s64(b));
}

// With maxLen != 0 and both lengths at least maxLen: the first maxLen units.
// Otherwise the common part; when it is equal, the difference of the lengths.
template <typename Unit>
static s32 FastString_Compare(const Unit* a, u32 lenA, const Unit* b, u32 lenB, u32 maxLen, bool noCase)
{
    // "abcd" and "abxy" with maxLen 2 give 0. With maxLen 3, "ab" and "abcd" miss this branch: the
    // two common units are equal, so the result is 2 - 4 = -2.
    if (maxLen != 0 && lenA >= maxLen && lenB >= maxLen)
        return FastString_CompareUnits(a, b, maxLen, noCase);
    const s32 r = FastString_CompareUnits(a, b, lenA < lenB ? lenA : lenB, noCase);
    return r != 0 ? r : FastString_LengthDifference(lenA, lenB);
}

// The length rule of the IsEqual family.
static bool FastString_LengthsMatch(u32 lenA, u32 lenB, u32 maxLen)
{
    if (maxLen == 0)
        return lenA == lenB;
    // Lengths are capped at maxLen before they are compared: 5 and 9 match for maxLen 4, but 3 and
    // 9 do not.
    return (lenA < maxLen ? lenA : maxLen) == (lenB < maxLen ? lenB : maxLen);
}

s32 CFastStringView::Compare(const char* text, u32 len, u32 maxLen) const
{
    return FastString_Compare(Text, Length, text, len, maxLen, false);
}

s32 CFastStringView::CompareNoCase(const char* text, u32 len, u32 maxLen) const
{
    return FastString_Compare(Text, Length, text, len, maxLen, true);
}

bool CFastStringView::IsEqual(const char* text, u32 len, u32 maxLen) const
{
    // The length test comes first, so texts that cannot be equal are rejected without reading a
    // unit.
    return FastString_LengthsMatch(Length, len, maxLen) && Compare(text, len, maxLen) == 0;
}

bool CFastStringView::IsEqualNoCase(const char* text, u32 len, u32 maxLen) const
{
    return FastString_LengthsMatch(Length, len, maxLen) && CompareNoCase(text, len, maxLen) == 0;
}

s32 CFastStringIntView::Compare(const u16* text, u32 len, u32 maxLen) const
{
    return FastString_Compare(Text, Length, text, len, maxLen, false);
}

s32 CFastStringIntView::CompareNoCase(const u16* text, u32 len, u32 maxLen) const
{
    return FastString_Compare(Text, Length, text, len, maxLen, true);
}

bool CFastStringIntView::IsEqual(const u16* text, u32 len, u32 maxLen) const
{
    return FastString_LengthsMatch(Length, len, maxLen) && Compare(text, len, maxLen) == 0;
}

bool CFastStringIntView::IsEqualNoCase(const u16* text, u32 len, u32 maxLen) const
{
    return FastString_LengthsMatch(Length, len, maxLen) && CompareNoCase(text, len, maxLen) == 0;
}

s32 CFastStringIntView::CompareAscii(const char* text, u32 len, u32 maxLen) const
{
    u32 n = Length < len ? Length : len;
    // n is the shorter length here, so the cut applies just when both texts reach maxLen. In that
    // case the lengths no longer count and equal units give 0.
    const bool cut = maxLen != 0 && maxLen <= n;
    if (cut)
        n = maxLen;
    for (u32 i = 0; i < n; ++i)
    {
        const s32 unit = Text[i];
        // Bytes are signed here: one of 128 or more is negative and never equals a unit.
        const s32 byte = s8(text[i]);
        if (unit != byte)
            return unit - byte;
        if (unit == 0)
            return 0;
    }
    return cut ? 0 : FastString_LengthDifference(Length, len);
}

s32 CFastStringIntView::CompareNoCaseAscii(const char* text, u32 len, u32 maxLen) const
{
    // The bytes are decoded as UTF-8 first, so maxLen counts 16-bit units of the decoded text, not
    // bytes. SetUtf8 drops controls and U+FEFF, so these take no part on the 8-bit side.
    CClassicScratchBorrow<CFastStringInt> decoded(Text);
    decoded.Get().SetUtf8(text, len);
    return CompareNoCase(decoded.Get().GetText(), decoded.Get().GetLength(), maxLen);
}

bool CFastStringIntView::EqualsNoCaseAscii(const char* text, u32 len, u32 maxLen) const
{
    return FastString_LengthsMatch(Length, len, maxLen) && CompareNoCaseAscii(text, len, maxLen) == 0;
}

// ---------------------------------------------------------------------------
// Searching
// ---------------------------------------------------------------------------

u32 CFastStringView::FindChar(char c, u32 from) const
{
    // This also keeps Length - from below from wrapping. The scan covers the full length and does
    // not stop at a zero byte, unlike Find.
    if (from >= Length)
        return FastString_NotFound;
    const void* at = std::memchr(Text + from, c, Length - from);
    return at ? u32(static_cast<const char*>(at) - Text) : FastString_NotFound;
}

template <typename Unit> static u32 FastString_ReverseFind(const Unit* text, u32 length, Unit c, u32 from)
{
    // An empty text must leave here, since length - 1 would wrap.
    if (length == 0)
        return FastString_NotFound;
    // A from beyond the end is clamped to the last unit. The loop has no condition because an
    // unsigned i is never below 0; the test for 0 before the decrement ends it.
    for (u32 i = from < length - 1 ? from : length - 1;; --i)
    {
        if (text[i] == c)
            return i;
        if (i == 0)
            return FastString_NotFound;
    }
}

u32 CFastStringView::ReverseFindChar(char c, u32 from) const
{
    return FastString_ReverseFind(Text, Length, c, from);
}

u32 CFastStringView::Find(const char* needle, u32 len, u32 from, bool caseSensitive) const
{
    // from may equal Length, so an empty needle is found at the very end: in "abc" from 3 the
    // answer is 3.
    if (from > Length)
        return FastString_NotFound;
    // C substring semantics, bounded: the needle ends at its first zero byte (or len),
    // the searched text at its first zero byte (or the length).
    const u32 needleLength = needle ? u32(strnlen(needle, len)) : 0;
    const char* hay = Text + from;
    const u32 hayLength = u32(strnlen(hay, Length - from));
    if (needleLength > hayLength)
        return FastString_NotFound;
    if (needleLength == 0)
        return from;
    // The first character is looked for with the C library's scan (in both
    // forms without case), and the rest compared where one stands.
    const u32 last = hayLength - needleLength;
    if (caseSensitive)
    {
        for (u32 i = 0; i <= last;)
        {
            // The scan covers only starts up to last, so the memcmp below stays inside the
            // searched text. For a needle of one character that memcmp has length 0 and succeeds.
            const void* found = std::memchr(hay + i, needle[0], last - i + 1);
            if (!found)
                return FastString_NotFound;
            i = u32(static_cast<const char*>(found) - hay);
            if (std::memcmp(hay + i + 1, needle + 1, needleLength - 1) == 0)
                return from + i;
            ++i;
        }
        return FastString_NotFound;
    }
    // first is the lower-case form and other the upper-case one. For a character that is not a
    // letter they are the same, and otherDone starts true so that the second scan is skipped.
    const u8 first = u8(FastString_FoldCase(u8(needle[0])));
    const u8 other = first >= 'a' && first <= 'z' ? u8(first - 'a' + 'A') : first;
    // The next place of each form, each scanned for again only once passed,
    // so that the text is scanned once for each form.
    const char* end = hay + last + 1;
    const char* nextFirst = nullptr;
    const char* nextOther = nullptr;
    bool firstDone = false;
    bool otherDone = other == first;
    // Looking for "ab" in "xAcaB", the scans stop at 'a' (3) and 'A' (1). Place 1 is tried first
    // and fails on 'c'. No further 'A' is found, so place 3 is tried next, where 'B' folds to 'b'
    // and 3 is returned.
    for (const char* at = hay; at < end;)
    {
        if (!firstDone && (!nextFirst || nextFirst < at))
        {
            nextFirst = static_cast<const char*>(std::memchr(at, first, size_t(end - at)));
            firstDone = !nextFirst;
        }
        if (!otherDone && (!nextOther || nextOther < at))
        {
            nextOther = static_cast<const char*>(std::memchr(at, other, size_t(end - at)));
            otherDone = !nextOther;
        }
        // The earlier of the two places is tried first, so the result is the leftmost match.
        // std::min is reached only while both scans still have a place, so neither pointer is null
        // there.
        const char* candidate = firstDone ? nextOther : otherDone ? nextFirst : std::min(nextFirst, nextOther);
        if ((firstDone && otherDone) || !candidate)
            return FastString_NotFound;
        u32 k = 1;
        while (k < needleLength && FastString_FoldCase(u8(candidate[k])) == FastString_FoldCase(u8(needle[k])))
            ++k;
        if (k == needleLength)
            return from + u32(candidate - hay);
        at = candidate + 1;
    }
    return FastString_NotFound;
}

u32 CFastStringIntView::Find(u16 c, u32 from) const
{
    for (u32 i = from; i < Length; ++i)
    {
        // Tested before the stop at zero, so a search for the zero unit itself finds the first
        // one.
        if (Text[i] == c)
            return i;
        if (Text[i] == 0)
            break;
    }
    return FastString_NotFound;
}

u32 CFastStringIntView::ReverseFind(u16 c, u32 from) const
{
    return FastString_ReverseFind(Text, Length, c, from);
}

u32 CFastStringIntView::FindAnyOf(const char* set, u32 setLen, u32 from) const
{
    if (from >= Length)
        return FastString_NotFound;
    CClassicScratchBorrow<CFastStringInt> units(Text);
    units.Get().SetAscii(set, setLen);
    // The set is held as wide units in the scratch string, so this view is good only while the
    // borrow lasts. An empty set finds nothing, and a zero unit in the searched text does not end
    // the search.
    const CFastStringIntView members = units.Get().GetView();
    for (u32 i = from; i < Length; ++i)
        for (u32 k = 0; k < members.Length; ++k)
            if (Text[i] == members.Text[k])
                return i;
    return FastString_NotFound;
}

// ---------------------------------------------------------------------------
// Conversions to 8-bit text
// ---------------------------------------------------------------------------

// Writes bytes into out's block, growing it ahead (to pos + pos / 4 + 6 whenever
// fewer than 6 bytes remain), and sets out's length at the end. A refused block
// leaves out empty.
class CFastStringByteWriter
{
public:
    CFastStringByteWriter(CFastString& out, u64 initialCapacity) : Out(out)
    {
        Out.Clear();
        Bytes = Out.GetBuffer(FastStringBlock_Clamp(initialCapacity < 1 ? 1 : initialCapacity));
        // The capacity is read back because the block may be larger than requested. When there is
        // no block, Bytes stays null and the later calls write nothing.
        Capacity = Bytes ? Out.GetCapacity() : 0;
    }

    bool Ensure(u32 count)
    {
        if (!Bytes)
            return false;
        // Pos never exceeds Capacity, so the subtraction cannot wrap.
        if (Capacity - Pos >= count)
            return true;
        // At Pos 100 with 3 bytes left, a request for 6 grows the block to 100 + 25 + 6 = 131.
        // Growing by a quarter keeps the number of moves low in long outputs.
        u64 grown = u64(Pos) + Pos / 4 + 6;
        if (grown < u64(Pos) + count)
            grown = u64(Pos) + count;
        Out.SetLength(Pos); // so that the kept part moves with the block
        // The block may have moved, so the old pointer must not be used after this. A null here
        // also turns the remaining writes and Finish into no-ops, so no partial text is left
        // behind.
        Bytes = Out.GetBuffer(FastStringBlock_Clamp(grown));
        if (!Bytes)
        {
            Out.Clear();
            return false;
        }
        Capacity = Out.GetCapacity();
        return true;
    }

    void Put(u8 b)
    {
        if (Ensure(6))
            Bytes[Pos++] = char(b);
    }

    void PutCodePoint(u32 cp)
    {
        // Room for the longest form is secured before encoding, because the number of bytes is
        // known only from the encoder's result.
        if (Ensure(Utf8_MaxBytes))
            Pos += Utf8_EncodeCodePoint(cp, reinterpret_cast<u8*>(Bytes + Pos));
    }

    void Finish()
    {
        // Until this runs, out has the length of the last growth or 0, so a conversion that skips
        // it loses its tail.
        if (Bytes)
            Out.SetLength(Pos);
    }

private:
    CFastString& Out;
    char* Bytes = nullptr;
    u32 Capacity = 0;
    u32 Pos = 0;
};

static void FastString_PutBom(CFastStringByteWriter& writer)
{
    writer.Put(0xEF);
    writer.Put(0xBB);
    writer.Put(0xBF);
}

void CFastStringIntView::GetUtf8(CFastString& out, bool withBom) const
{
    out.Clear();
    if (Length == 0)
        return;
    // Two bytes per unit is a first estimate, not a bound: units from U+0800 up outside surrogate
    // pairs need three, and the writer then grows the block.
    CFastStringByteWriter writer(out, u64(Length) * 2 + (withBom ? 3 : 0));
    if (withBom)
        FastString_PutBom(writer);
    const u16* cursor = Text;
    const u16* end = Text + Length;
    while (cursor < end)
    {
        // The decoder moves cursor by one or two units, so a surrogate pair becomes a single
        // four-byte sequence.
        const u32 cp = Utf16_DecodeNext(cursor, end);
        if (cp == 0)
            break;
        // U+FEFF is left out wherever it stands, so a byte order mark appears only when withBom
        // asks for it.
        if (cp != 0xFEFF)
            writer.PutCodePoint(cp);
    }
    writer.Finish();
}

void CFastStringIntView::GetUtf8AutoBom(CFastString& out) const
{
    out.Clear();
    if (Length == 0)
        return;
    // Short pure ASCII is copied without a byte order mark. Above 1024 units the mark is written
    // whatever the content: 1025 letters give 1028 bytes.
    bool plain = Length <= 1024;
    for (u32 i = 0; plain && i < Length; ++i)
        plain = Text[i] < 128;
    if (plain)
    {
        char* bytes = out.GetBuffer(Length);
        if (!bytes)
            return;
        // Zero units are below 128 and are copied here, whereas the marked form below stops at the
        // first one.
        for (u32 i = 0; i < Length; ++i)
            bytes[i] = char(Text[i]);
        out.SetLength(Length);
        return;
    }
    // Unit by unit: a surrogate becomes its own three-byte form.
    CFastStringByteWriter writer(out, u64(Length) * 2 + 9);
    FastString_PutBom(writer);
    // The pair D83D DE00 gives the six bytes ED A0 BD ED B8 80, where GetUtf8 writes the four
    // bytes F0 9F 98 80.
    for (u32 i = 0; i < Length && Text[i] != 0; ++i)
        if (Text[i] != 0xFEFF)
            writer.PutCodePoint(Text[i]);
    writer.Finish();
}

void CFastStringIntView::GetAscii(CFastString& out) const
{
    GetAsciiReplacing(out, '_');
}

bool CFastStringIntView::GetAsciiReplacing(CFastString& out, char replacement) const
{
    out.Clear();
    bool changed = false;
    // One unit gives at most one byte, so Length bytes are enough. An empty view and a refused
    // buffer both answer false with out empty.
    char* bytes = Length ? out.GetBuffer(Length) : nullptr;
    if (!bytes)
        return false;
    u32 written = 0;
    for (u32 i = 0; i < Length; ++i)
    {
        if (Text[i] < 128)
        {
            bytes[written++] = char(Text[i]);
            continue;
        }
        // The units 'a', U+00E9, 'b' become "a_b" with '_' and "ab" with a replacement of 0, and
        // both answer true. A surrogate pair counts as two units and gets two replacements.
        changed = true;
        if (replacement != 0)
            bytes[written++] = replacement;
    }
    out.SetLength(written);
    return changed;
}

void CFastStringIntView::GetLatin1(CFastString& out) const
{
    out.Clear();
    char* bytes = Length ? out.GetBuffer(Length) : nullptr;
    if (!bytes)
        return;
    u32 written = 0;
    // The text ends at its first zero unit here, while GetAsciiReplacing copies zero units
    // through.
    for (u32 i = 0; i < Length && Text[i] != 0; ++i)
        bytes[written++] = Text[i] <= 254 ? char(Text[i]) : '_';
    out.SetLength(written);
}

static bool FastString_IsUrlSafe(u8 b)
{
    return b == '-' || b == '.' || b == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
           (b >= 'a' && b <= 'z');
}

void CFastStringIntView::GetUrlEncoded(CFastString& out, bool keepAscii) const
{
    CClassicScratchBorrow<CFastString> utf8(&out);
    // The UTF-8 form goes to a scratch string because out is cleared and written while these bytes
    // are still being read.
    GetUtf8(utf8.Get(), false);
    const CFastStringView bytes = utf8.Get().GetView();
    out.Clear();
    if (bytes.Length == 0)
        return;
    static const char digits[] = "0123456789abcdef";
    // Half as much again is a guess at the escapes. Text that is escaped throughout needs three
    // bytes for each byte, and the writer grows to fit.
    CFastStringByteWriter writer(out, u64(bytes.Length) + bytes.Length / 2 + 6);
    for (u32 i = 0; i < bytes.Length; ++i)
    {
        const u8 b = u8(bytes.Text[i]);
        // With keepAscii, everything up to '~' passes unchanged, space and '%' included, so '+' is
        // written only without it. U+00E9 is the bytes C3 A9 and becomes "%c3%a9" either way.
        if (FastString_IsUrlSafe(b) || (keepAscii && b <= '~'))
            writer.Put(b);
        else if (b == ' ')
            writer.Put('+');
        else
        {
            writer.Put('%');
            writer.Put(u8(digits[b >> 4]));
            writer.Put(u8(digits[b & 15]));
        }
    }
    writer.Finish();
}

// ---------------------------------------------------------------------------
// Plausibility of views (crash reports)
// ---------------------------------------------------------------------------

// Copies bytes from p to dest through the kernel, so that unreadable memory gives a
// short count instead of a fault. Returns the bytes copied.
static u32 FastString_ReadWithoutFault(const void* p, void* dest, u32 bytes)
{
    static const u32 pageSize = u32(sysconf(_SC_PAGESIZE));
    u32 done = 0;
    while (done < bytes)
    {
        // One page at a time: a read never spans a page that may be unmapped.
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p) + done;
        // The distance to the end of the page: with pages of 4096 bytes, an address 4000 bytes
        // into one gives a chunk of 96, and later chunks start on a page boundary.
        u32 chunk = u32(pageSize - at % pageSize);
        if (chunk > bytes - done)
            chunk = bytes - done;
        iovec local = {static_cast<u8*>(dest) + done, chunk};
        iovec remote = {reinterpret_cast<void*>(at), chunk};
        ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        // Only a missing or forbidden system call leads to the pipe. Other errors, such as an
        // unreadable address, fall through and end the copy with the count so far.
        if (got < 0 && (errno == ENOSYS || errno == EPERM))
        {
            // Without process_vm_readv, a pipe serves: write refuses unreadable memory.
            int fds[2];
            if (pipe(fds) != 0)
                return done;
            // The pipe is new and empty and a chunk is at most one page, so the write does not
            // wait for a reader.
            got = write(fds[1], reinterpret_cast<const void*>(at), chunk);
            if (got > 0)
                got = read(fds[0], static_cast<u8*>(dest) + done, size_t(got));
            close(fds[0]);
            close(fds[1]);
        }
        if (got <= 0)
            return done;
        done += u32(got);
        if (u32(got) < chunk)
            return done;
    }
    return done;
}

// The view is plausible when its first length units are not zero and the unit at
// its length is.
template <typename Unit> static bool Text_IsPlausibleView(const Unit* text, u32 length)
{
    // The limit comes before any arithmetic on length, which may be garbage. It keeps the copy
    // within the array and the byte count at no more than 1025 * 2 = 2050.
    if (!text || length > 1024)
        return false;
    Unit copy[1025];
    const u32 bytes = (length + 1) * u32(sizeof(Unit));
    // The terminator is part of the read, so a text whose last unit lies in unreadable memory is
    // refused. The checks below use the copy, so memory that changes or goes away meanwhile cannot
    // cause a fault.
    if (FastString_ReadWithoutFault(text, copy, bytes) != bytes)
        return false;
    for (u32 i = 0; i < length; ++i)
        if (copy[i] == 0)
            return false;
    return copy[length] == 0;
}

bool Text_IsPlausibleView8(const CFastStringView& view)
{
    // The view object itself is read directly and must be readable; only the text it points at is
    // probed.
    return Text_IsPlausibleView(view.Text, view.Length);
}

bool Text_IsPlausibleView16(const CFastStringIntView& view)
{
    return Text_IsPlausibleView(view.Text, view.Length);
}
