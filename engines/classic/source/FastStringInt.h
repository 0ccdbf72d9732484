#pragma once
// CFastStringInt: the engine's UTF-16 string {u16* Text; u32 Length}, used for all
// text a user can read. Units are 16-bit (u16), never wchar_t.
//
// Ownership and invariants are those of CFastString: one owned block or the shared
// empty text; copies copy, MoveFrom exchanges blocks; Text[Length] == 0; exact
// growth; a refused allocation leaves the string unchanged.
//
// Block layout (units of 2 bytes):
//   capacity < 128:  1 header unit whose byte next to the text holds the capacity
//                    (top bit clear; the other byte unused)   block = capacity + 2 units
//   capacity >= 128: 4-byte little-endian capacity|0x80000000  block = capacity + 3 units
//
// Control filter: where an operation drops controls, units 1-8, 11, 12, 14-31 and
// 127 are left out and a zero unit ends the input; tab, line feed and carriage
// return are kept.
//
// Conversions that need a temporary (CompareNoCaseAscii, FindAnyOf, GetUrlEncoded,
// CFastString::AppendStringInt, Text_Utf16ToUtf8) borrow the calling thread's
// scratch strings (ClassicStringScratch.h); they must not be nested on one thread.

#include "FastString.h"

class CFastStringInt
{
public:
    CFastStringInt();
    ~CFastStringInt();
    // 8-bit text, as SetAscii.
    CFastStringInt(const char* text, u32 length);
    // Wide text, as Set.
    CFastStringInt(const u16* text, u32 length, bool dropControls = false);
    explicit CFastStringInt(const CFastStringIntView& view);
    CFastStringInt(const CFastStringInt& other);
    CFastStringInt(CFastStringInt&& other) noexcept;
    CFastStringInt& operator=(const CFastStringInt& other);
    CFastStringInt& operator=(CFastStringInt&& other) noexcept;

    // Storage (see CFastString).
    void Free();
    bool Reserve(u32 capacity, bool keepText = true, CFastStringOldBlock* old = nullptr);
    u32 GetCapacity() const;
    // When the capacity is above the length, moves the text into a block of exactly
    // the length (a length of 0 keeps a block of capacity 0).
    void Compact();
    void Clear();
    void SetLength(u32 n, bool fill = false, u16 c = 0);
    u16* GetBuffer(u32 minCapacity);
    void Truncate(u32 n);
    const u16* GetText() const { return Text; }
    u32 GetLength() const { return Length; }
    bool IsEmpty() const { return Length == 0; }
    CFastStringIntView GetView() const { return CFastStringIntView(Text, Length); }
    void MoveFrom(CFastStringInt& other);

    // Editing.
    // Without dropControls exactly len units (zero units included); with it, up to
    // the first zero unit or len units, controls dropped.
    void Set(const u16* text, u32 len, bool dropControls = false);
    void Set(const CFastStringInt& other) { Set(other.Text, other.Length, false); }
    // Bytes up to the first zero or len; a leading EF BB BF means UTF-8 (SetUtf8).
    // Only tab, line feed, carriage return and 32-126 are kept.
    void SetAscii(const char* text, u32 len);
    void SetAscii(std::string_view text) { SetAscii(text.data(), u32(text.size())); }
    // As SetAscii, keeping bytes 128-255 as U+0080-U+00FF too.
    void SetLatin1(const char* text, u32 len);
    // At most len bytes of UTF-8, stopping at a zero byte; controls and U+FEFF dropped.
    void SetUtf8(const char* text, u32 len);
    void Append(const u16* text, u32 len, bool dropControls = false);
    void Append(const CFastStringInt& other) { Append(other.Text, other.Length, false); }
    // Bytes up to the first zero or len, keeping only tab, line feed, carriage return
    // and 32-126.
    void AppendAscii(const char* text, u32 len);
    void AppendAscii(std::string_view text) { AppendAscii(text.data(), u32(text.size())); }
    // Controls (0-8, 11, 12, 14-31, 127) are dropped; above 0xFFFF a surrogate pair.
    // Returns the number of units appended.
    u32 AppendCodePoint(u32 cp);
    void Prepend(const u16* text, u32 len, bool dropControls = false);
    void PrependAscii(const char* text, u32 len);
    void PrependAscii(std::string_view text) { PrependAscii(text.data(), u32(text.size())); }
    void RemoveUpTo(u32 index);

    // Comparing and searching (see CFastStringIntView).
    s32 Compare(const u16* text, u32 len, u32 maxLen = 0) const { return GetView().Compare(text, len, maxLen); }
    s32 Compare(const CFastStringInt& other, u32 maxLen = 0) const { return Compare(other.Text, other.Length, maxLen); }
    s32 CompareNoCase(const u16* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().CompareNoCase(text, len, maxLen);
    }
    s32 CompareNoCase(const CFastStringInt& other, u32 maxLen = 0) const
    {
        return CompareNoCase(other.Text, other.Length, maxLen);
    }
    s32 CompareAscii(const char* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().CompareAscii(text, len, maxLen);
    }
    s32 CompareNoCaseAscii(const char* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().CompareNoCaseAscii(text, len, maxLen);
    }
    bool IsEqual(const u16* text, u32 len, u32 maxLen = 0) const { return GetView().IsEqual(text, len, maxLen); }
    bool IsEqual(const CFastStringInt& other, u32 maxLen = 0) const
    {
        return IsEqual(other.Text, other.Length, maxLen);
    }
    bool IsEqualNoCase(const u16* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().IsEqualNoCase(text, len, maxLen);
    }
    bool IsEqualNoCase(const CFastStringInt& other, u32 maxLen = 0) const
    {
        return IsEqualNoCase(other.Text, other.Length, maxLen);
    }
    bool EqualsNoCaseAscii(const char* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().EqualsNoCaseAscii(text, len, maxLen);
    }
    u32 Find(u16 c, u32 from = 0) const { return GetView().Find(c, from); }
    u32 ReverseFind(u16 c, u32 from = FastString_NotFound) const { return GetView().ReverseFind(c, from); }
    u32 FindAnyOf(const char* set, u32 setLen, u32 from = 0) const { return GetView().FindAnyOf(set, setLen, from); }
    bool StartsWithChar(u16 c) const { return GetView().StartsWithChar(c); }
    bool EndsWithChar(u16 c) const { return GetView().EndsWithChar(c); }

    // Conversions to 8-bit text (see CFastStringIntView); out is replaced.
    void GetUtf8(CFastString& out, bool withBom = false) const { GetView().GetUtf8(out, withBom); }
    void GetUtf8AutoBom(CFastString& out) const { GetView().GetUtf8AutoBom(out); }
    void GetAscii(CFastString& out) const { GetView().GetAscii(out); }
    bool GetAsciiReplacing(CFastString& out, char replacement) const
    {
        return GetView().GetAsciiReplacing(out, replacement);
    }
    void GetLatin1(CFastString& out) const { GetView().GetLatin1(out); }
    void GetUrlEncoded(CFastString& out, bool keepAscii) const { GetView().GetUrlEncoded(out, keepAscii); }

private:
    bool Resize(u32 newLength);
    bool Reallocate(u32 capacity, bool keepText, CFastStringOldBlock* old);
    bool OwnsBlock() const { return Text != FastStringInt_GetEmptyText(); }
    bool PointsIntoBlock(const u16* p) const;
    // Widens bytes up to the first zero or len at position pos (the units already
    // there from pos on are replaced), keeping bytes 32-126, tab, line feed,
    // carriage return and, with latin1, 128-255.
    void PutBytes(u32 pos, const char* text, u32 len, bool latin1);

    u16* Text;
    u32 Length;
};
