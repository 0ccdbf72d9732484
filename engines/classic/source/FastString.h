#pragma once
// CFastString: the engine's 8-bit string {char* Text; u32 Length}.
//
// Ownership: a string owns exactly one heap block, or none when it points at the
// shared empty text (default-constructed, after Free, after destruction). Copying
// copies the text into a block of its own; MoveFrom (and C++ moves) exchange
// blocks. Use CFastStringView to pass text without owning it.
//
// Block layout (what GetCapacity reads back): a capacity header directly followed
// by the text, which has room for capacity units plus the terminator.
//   capacity < 128:  1 header byte (top bit clear)           block = capacity + 2 bytes
//   capacity >= 128: 4-byte little-endian capacity|0x80000000 block = capacity + 5 bytes
// The byte right before the text tells the form. Block sizes that would overflow
// 32 bits are requested as 0xFFFFFFFF bytes, which the allocator refuses.
//
// Invariants: Length <= capacity, Text[Length] == 0. Text set raw (Set) may hold
// inner zero bytes. Length changes are exact: nothing reserves spare room except
// Reserve/GetBuffer themselves, so code that builds long texts reserves first.
//
// A refused allocation (out of memory, already reported by the allocator) leaves
// the string as it was: Reserve returns false and the edit that needed the room
// does nothing.

#include "FastStringView.h"

#include <string_view>

class CFastStringInt;

// A block that Reserve replaced and handed back instead of freeing it, so that a
// caller still reading the old text can finish first. Free (or the destructor)
// releases it. Text is the text that was current when Reserve was called.
struct CFastStringOldBlock
{
    CFastStringOldBlock() = default;
    ~CFastStringOldBlock() { Free(); }
    CFastStringOldBlock(const CFastStringOldBlock&) = delete;
    CFastStringOldBlock& operator=(const CFastStringOldBlock&) = delete;

    // Frees Block when it is not null.
    void Free();

    const void* Text = nullptr; // readable until Free
    void* Block = nullptr;      // block start; null when nothing was handed out
};

class CFastString
{
public:
    CFastString();
    ~CFastString();
    CFastString(const char* text, u32 length);
    // A zero-terminated text (null gives the empty string).
    explicit CFastString(const char* text);
    explicit CFastString(const CFastStringView& view);
    // Concatenation of four (text, length) pieces in one allocation.
    CFastString(const char* text1, u32 len1, const char* text2, u32 len2, const char* text3, u32 len3,
                const char* text4, u32 len4);
    CFastString(const CFastString& other);
    CFastString(CFastString&& other) noexcept;
    CFastString& operator=(const CFastString& other);
    CFastString& operator=(CFastString&& other) noexcept;

    // Storage.
    void Free();
    // Makes room for capacity units (never shrinks). With keepText the text is
    // kept, else the new block's content is undefined (still terminated at Length).
    // With old, the replaced block is handed there instead of being freed. False
    // only when the allocation was refused.
    bool Reserve(u32 capacity, bool keepText = true, CFastStringOldBlock* old = nullptr);
    u32 GetCapacity() const;
    void Clear();
    // Length n; when fill is set and the string grew, the new bytes are c.
    void SetLength(u32 n, bool fill = false, char c = 0);
    // Room for minCapacity units, terminated at Length (and at minCapacity when that
    // is not below Length); the writable text, or null for 0 or a refused block.
    char* GetBuffer(u32 minCapacity);
    void Truncate(u32 n);
    const char* GetText() const { return Text; }
    u32 GetLength() const { return Length; }
    bool IsEmpty() const { return Length == 0; }
    CFastStringView GetView() const { return CFastStringView(Text, Length); }
    // This string is cleared and takes other's block and length; other keeps this
    // string's old block with length 0.
    void MoveFrom(CFastString& other);

    // Editing.
    void Set(const char* text, u32 len);
    void Set(const char* text);
    void Set(const CFastString& other) { Set(other.Text, other.Length); }
    void Append(const char* text, u32 len);
    void Append(const char* text);
    void Append(const CFastString& other) { Append(other.Text, other.Length); }
    void AppendChar(char c);
    CFastString& AppendText(const char* text, u32 len);
    CFastString& AppendText(const char* text);
    // The zero-terminated separator, then the len bytes of text.
    void AppendSeparated(const char* text, u32 len, const char* separator);
    // The UTF-8 form of cp (0 appends nothing).
    void AppendCodePointUtf8(u32 cp);
    // The wide string as UTF-8 (no BOM), through the thread's scratch.
    void AppendStringInt(const CFastStringInt& text);
    void Prepend(const char* text, u32 len);
    void Prepend(std::string_view text) { Prepend(text.data(), u32(text.size())); }
    void RemoveRange(u32 pos, u32 n);
    // Replaces the n units at pos by textLen units; nothing when pos + n > Length.
    void ReplaceRange(u32 pos, const char* text, u32 textLen, u32 n);
    // Drops units 0..index; empty when index + 1 >= Length. NotFound drops nothing.
    void RemoveUpTo(u32 index);
    void KeepRight(u32 n);
    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    void RemoveChars(const char* set);
    // Removes bytes 1-8, 11, 12, 14-31 and 127 and cuts at an inner zero byte; true
    // when the text was left unchanged.
    bool RemoveControls();
    // Number of carriage returns removed.
    u32 RemoveCarriageReturns();
    // maxCount 0 and 1 replace the first occurrence only. True only when it stopped
    // because maxCount was reached.
    bool ReplaceChar(char from, char to, u32 start = 0, u32 maxCount = 0xFFFFFFFFu);
    // True when at least one replacement was made. An empty what replaces nothing.
    bool Replace(const char* what, u32 whatLen, const char* with, u32 withLen, u32 from = 0, u32 maxCount = 0xFFFFFFFFu,
                 bool caseSensitive = true);
    bool TruncateAtChar(char c, bool dropChar);
    bool TruncateAtLastChar(char c, u32 from, bool dropChar);
    bool KeepAfterLastChar(char c, u32 from, bool dropChar);
    // ASCII letters only; nothing when start >= Length.
    void ToLower(u32 start = 0, u32 count = 0xFFFFFFFFu);
    void ToUpper(u32 start = 0, u32 count = 0xFFFFFFFFu);

    // Comparing and searching (see CFastStringView).
    s32 Compare(const char* text, u32 len, u32 maxLen = 0) const { return GetView().Compare(text, len, maxLen); }
    s32 Compare(const CFastString& other, u32 maxLen = 0) const { return Compare(other.Text, other.Length, maxLen); }
    s32 CompareNoCase(const char* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().CompareNoCase(text, len, maxLen);
    }
    s32 CompareNoCase(const CFastString& other, u32 maxLen = 0) const
    {
        return CompareNoCase(other.Text, other.Length, maxLen);
    }
    bool IsEqual(const char* text, u32 len, u32 maxLen = 0) const { return GetView().IsEqual(text, len, maxLen); }
    bool IsEqual(const CFastString& other, u32 maxLen = 0) const { return IsEqual(other.Text, other.Length, maxLen); }
    bool IsEqual(std::string_view text) const { return IsEqual(text.data(), u32(text.size())); }
    bool IsEqualNoCase(const char* text, u32 len, u32 maxLen = 0) const
    {
        return GetView().IsEqualNoCase(text, len, maxLen);
    }
    bool IsEqualNoCase(const CFastString& other, u32 maxLen = 0) const
    {
        return IsEqualNoCase(other.Text, other.Length, maxLen);
    }
    bool IsEqualNoCase(std::string_view text) const { return IsEqualNoCase(text.data(), u32(text.size())); }
    u32 FindChar(char c, u32 from = 0) const { return GetView().FindChar(c, from); }
    u32 ReverseFindChar(char c, u32 from = FastString_NotFound) const { return GetView().ReverseFindChar(c, from); }
    u32 Find(const char* needle, u32 len, u32 from = 0, bool caseSensitive = true) const
    {
        return GetView().Find(needle, len, from, caseSensitive);
    }

private:
    // Length becomes newLength with the text kept; false when refused.
    bool Resize(u32 newLength);
    // Moves the text into a block of exactly capacity units (capacity >= Length).
    bool Reallocate(u32 capacity, bool keepText, CFastStringOldBlock* old);
    bool OwnsBlock() const { return Text != FastString_GetEmptyText(); }
    bool PointsIntoBlock(const char* p) const;

    char* Text;
    u32 Length;
};
