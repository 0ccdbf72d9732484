#include "FastStringInt.h"

#include "ClassicUtf.h"
#include "FastStringBlock.h"

#include <cstring>

// Capacity header unit 0 and the terminator, in read-only storage.
extern const u16 FastStringInt_EmptyBlock[2] = {0, 0};

using Storage16 = FastStringStorage<u16>;

static u16* FastStringInt_SharedEmpty()
{
    return const_cast<u16*>(FastStringInt_GetEmptyText());
}

// ---------------------------------------------------------------------------
// What Splice inserts: each writer fills dest with at most its maximum count of
// units and returns the count written.
// ---------------------------------------------------------------------------

// len units as they are, zero units included.
static auto FastStringInt_RawWriter(const u16* text, u32 len)
{
    return [text, len](u16* dest) {
        if (len)
            std::memcpy(dest, text, u64(len) * 2);
        return len;
    };
}

// Up to the first zero unit or len units, controls dropped.
static auto FastStringInt_FilterWriter(const u16* text, u32 len)
{
    return [text, len](u16* dest) {
        u32 written = 0;
        for (u32 i = 0; i < len && text[i] != 0; ++i)
            if (!Text_IsDroppedControl(text[i]))
                dest[written++] = text[i];
        return written;
    };
}

static bool FastStringInt_KeepsAsciiByte(u8 b)
{
    return b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b <= 126);
}

// Bytes up to the first zero or len widened; tab, line feed, carriage return and
// 32-126 kept, and with latin1 also 128-255.
static auto FastStringInt_BytesWriter(const char* text, u32 len, bool latin1)
{
    return [text, len, latin1](u16* dest) {
        u32 written = 0;
        for (u32 i = 0; i < len && text[i] != 0; ++i)
        {
            const u8 b = u8(text[i]);
            if (FastStringInt_KeepsAsciiByte(b) || (latin1 && b >= 128))
                dest[written++] = b;
        }
        return written;
    };
}

// Units of one code point as AppendCodePoint writes them; 0 for dropped ones.
static u32 FastStringInt_CodePointUnits(u32 cp, u16* dest)
{
    if (cp == 0 || Text_IsDroppedControl(cp))
        return 0;
    if (cp > 0xFFFF)
    {
        dest[0] = u16(0xD7C0 + (cp >> 10));
        dest[1] = u16(0xDC00 + (cp & 0x3FF));
        return 2;
    }
    dest[0] = u16(cp);
    return 1;
}

// Decoded UTF-8 of len bytes (which hold no zero). Every form of k bytes gives at
// most k units, so len units are always enough.
static auto FastStringInt_Utf8Writer(const char* text, u32 len)
{
    return [text, len](u16* dest) {
        const u8* cursor = reinterpret_cast<const u8*>(text);
        const u8* end = cursor + len;
        u32 written = 0;
        while (u32 cp = Utf8_DecodeNext(cursor, end))
            written += FastStringInt_CodePointUnits(cp, dest + written);
        return written;
    };
}

// Units before the first zero unit, at most len.
static u32 FastStringInt_BoundedLength(const u16* text, u32 len)
{
    u32 n = 0;
    while (n < len && text[n] != 0)
        ++n;
    return n;
}

// Bytes before the first zero byte, at most len (null counts as empty).
static u32 FastStringInt_BoundedBytes(const char* text, u32 len)
{
    return text ? u32(strnlen(text, len)) : 0;
}

static bool FastStringInt_StartsWithBom(const char* text, u32 len)
{
    return len >= 3 && u8(text[0]) == 0xEF && u8(text[1]) == 0xBB && u8(text[2]) == 0xBF;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

CFastStringInt::CFastStringInt() : Text(FastStringInt_SharedEmpty()), Length(0)
{
}

CFastStringInt::~CFastStringInt()
{
    Storage16::FreeBlock(Text, FastStringInt_GetEmptyText());
}

CFastStringInt::CFastStringInt(const char* text, u32 length) : CFastStringInt()
{
    SetAscii(text, length);
}

CFastStringInt::CFastStringInt(const u16* text, u32 length, bool dropControls) : CFastStringInt()
{
    Set(text, length, dropControls);
}

CFastStringInt::CFastStringInt(const CFastStringIntView& view) : CFastStringInt()
{
    Set(view.Text, view.Length, false);
}

CFastStringInt::CFastStringInt(const CFastStringInt& other) : CFastStringInt()
{
    Set(other.Text, other.Length, false);
}

CFastStringInt::CFastStringInt(CFastStringInt&& other) noexcept : CFastStringInt()
{
    MoveFrom(other);
}

CFastStringInt& CFastStringInt::operator=(const CFastStringInt& other)
{
    Set(other.Text, other.Length, false);
    return *this;
}

CFastStringInt& CFastStringInt::operator=(CFastStringInt&& other) noexcept
{
    MoveFrom(other);
    return *this;
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

void CFastStringInt::Free()
{
    Storage16::FreeBlock(Text, FastStringInt_GetEmptyText());
    Text = FastStringInt_SharedEmpty();
    Length = 0;
}

bool CFastStringInt::Reserve(u32 capacity, bool keepText, CFastStringOldBlock* old)
{
    return Storage16::Reserve(Text, Length, capacity, keepText, old, FastStringInt_GetEmptyText());
}

u32 CFastStringInt::GetCapacity() const
{
    return Storage16::Capacity(Text);
}

void CFastStringInt::Compact()
{
    if (GetCapacity() > Length)
        Storage16::Reallocate(Text, Length, Length, true, nullptr, FastStringInt_GetEmptyText());
}

void CFastStringInt::Clear()
{
    Storage16::Clear(Text, Length);
}

bool CFastStringInt::Resize(u32 newLength)
{
    return Storage16::Resize(Text, Length, newLength, FastStringInt_GetEmptyText());
}

bool CFastStringInt::PointsIntoBlock(const u16* p) const
{
    return Storage16::PointsInto(Text, FastStringInt_GetEmptyText(), p);
}

void CFastStringInt::SetLength(u32 n, bool fill, u16 c)
{
    const u32 oldLength = Length;
    if (!Resize(n))
        return;
    if (fill)
        for (u32 i = oldLength; i < n; ++i)
            Text[i] = c;
}

u16* CFastStringInt::GetBuffer(u32 minCapacity)
{
    return Storage16::GetBuffer(Text, Length, minCapacity, FastStringInt_GetEmptyText());
}

void CFastStringInt::Truncate(u32 n)
{
    Storage16::Truncate(Text, Length, n);
}

void CFastStringInt::MoveFrom(CFastStringInt& other)
{
    Storage16::MoveFrom(Text, Length, other.Text, other.Length, FastStringInt_GetEmptyText());
}

// Replaces [pos, pos + removeCount) by at most len units of wide text, raw or
// filtered. Text inside this string's own block is copied out first.
static void FastStringInt_SpliceWide(u16*& text, u32& length, u32 pos, u32 removeCount, const u16* insert, u32 len,
                                     bool dropControls)
{
    if (!insert)
        len = 0;
    // Filtered input ends at its first zero unit: reserve only what can be kept.
    if (dropControls && len)
        len = FastStringInt_BoundedLength(insert, len);
    CFastStringInt copy;
    if (len && Storage16::PointsInto(text, FastStringInt_GetEmptyText(), insert))
    {
        copy.Set(insert, len, false);
        if (copy.GetLength() != len)
            return;
        insert = copy.GetText();
    }
    const u16* empty = FastStringInt_GetEmptyText();
    if (dropControls)
        Storage16::Splice(text, length, pos, removeCount, len, FastStringInt_FilterWriter(insert, len), empty);
    else
        Storage16::Splice(text, length, pos, removeCount, len, FastStringInt_RawWriter(insert, len), empty);
}

void CFastStringInt::PutBytes(u32 pos, const char* text, u32 len, bool latin1)
{
    len = FastStringInt_BoundedBytes(text, len);
    Storage16::Splice(Text, Length, pos, Length - pos, len, FastStringInt_BytesWriter(text, len, latin1),
                      FastStringInt_GetEmptyText());
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void CFastStringInt::Set(const u16* text, u32 len, bool dropControls)
{
    if (text == Text)
        return;
    FastStringInt_SpliceWide(Text, Length, 0, Length, text, len, dropControls);
}

void CFastStringInt::SetAscii(const char* text, u32 len)
{
    if (text && FastStringInt_StartsWithBom(text, len))
        SetUtf8(text, len);
    else
        PutBytes(0, text, len, false);
}

void CFastStringInt::SetLatin1(const char* text, u32 len)
{
    if (text && FastStringInt_StartsWithBom(text, len))
        SetUtf8(text, len);
    else
        PutBytes(0, text, len, true);
}

void CFastStringInt::SetUtf8(const char* text, u32 len)
{
    // Bound the input first: decoding never looks past len or past a zero byte.
    const u32 bytes = FastStringInt_BoundedBytes(text, len);
    Storage16::Splice(Text, Length, 0, Length, bytes, FastStringInt_Utf8Writer(text, bytes),
                      FastStringInt_GetEmptyText());
}

void CFastStringInt::Append(const u16* text, u32 len, bool dropControls)
{
    if (len)
        FastStringInt_SpliceWide(Text, Length, Length, 0, text, len, dropControls);
}

void CFastStringInt::AppendAscii(const char* text, u32 len)
{
    len = FastStringInt_BoundedBytes(text, len);
    if (!len)
        return;
    const u32 pos = Length;
    Storage16::Splice(Text, Length, pos, 0, len, FastStringInt_BytesWriter(text, len, false),
                      FastStringInt_GetEmptyText());
}

u32 CFastStringInt::AppendCodePoint(u32 cp)
{
    u16 units[2];
    const u32 count = FastStringInt_CodePointUnits(cp, units);
    if (count == 0 || !Resize(FastStringBlock_Clamp(u64(Length) + count)))
        return 0;
    std::memcpy(Text + Length - count, units, count * 2);
    return count;
}

void CFastStringInt::Prepend(const u16* text, u32 len, bool dropControls)
{
    if (len)
        FastStringInt_SpliceWide(Text, Length, 0, 0, text, len, dropControls);
}

void CFastStringInt::PrependAscii(const char* text, u32 len)
{
    len = FastStringInt_BoundedBytes(text, len);
    if (!len)
        return;
    Storage16::Splice(Text, Length, 0, 0, len, FastStringInt_BytesWriter(text, len, false),
                      FastStringInt_GetEmptyText());
}

void CFastStringInt::RemoveUpTo(u32 index)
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
    std::memmove(Text, Text + count, u64(Length - count) * 2);
    Length -= count;
    Text[Length] = 0;
}
