#pragma once
// Non-owning views of engine text.
//
//   CFastStringView    {const char* Text; u32 Length}   8-bit text (ASCII, UTF-8 or Latin-1)
//   CFastStringIntView {const u16* Text; u32 Length}    UTF-16 text
//
// A view never owns, frees or writes its text: whoever made the text keeps it
// alive while the view is used. Views are built on the stack, from a string
// (CFastString::GetView, CFastStringInt::GetView) or from text plus length. An
// empty view points at the shared empty text of its class, so Text is never null
// and Text[Length] is readable.
//
// The compare, search and conversion bodies of both string classes live here and
// run on views; the string methods forward to them. Positions are u32 and "not
// found" is FastString_NotFound (0xFFFFFFFF, -1 in the engine's usage).
//
// The shared empty texts are one zero unit behind a zero capacity header. They are
// read-only (in read-only storage): nothing may ever write or free them.

#include "ClassicTypes.h"

class CFastString;

// Returned by every search that finds nothing.
constexpr u32 FastString_NotFound = 0xFFFFFFFFu;

// Header byte (capacity 0) and terminator of the shared empty 8-bit text.
extern const char FastString_EmptyBlock[2];
// Header unit (capacity 0) and terminator of the shared empty wide text.
extern const u16 FastStringInt_EmptyBlock[2];

inline const char* FastString_GetEmptyText() { return &FastString_EmptyBlock[1]; }
inline const u16* FastStringInt_GetEmptyText() { return &FastStringInt_EmptyBlock[1]; }

// Length of a zero-terminated wide text (null counts as empty).
u32 Text_Length16(const u16* text);

class CFastStringView
{
public:
    CFastStringView() : Text(FastString_GetEmptyText()), Length(0) {}
    CFastStringView(const char* text, u32 length);
    // A zero-terminated text (null gives the empty view).
    explicit CFastStringView(const char* text);

    const char* GetText() const { return Text; }
    u32 GetLength() const { return Length; }
    bool IsEmpty() const { return Length == 0; }

    // Comparisons (results <0, 0, >0 as strncmp). With maxLen != 0 and both lengths at
    // least maxLen only the first maxLen units count; otherwise the common part is
    // compared and, when it is equal, the result is Length - len.
    s32 Compare(const char* text, u32 len, u32 maxLen = 0) const;
    s32 CompareNoCase(const char* text, u32 len, u32 maxLen = 0) const; // folds A-Z only
    bool IsEqual(const char* text, u32 len, u32 maxLen = 0) const;
    bool IsEqualNoCase(const char* text, u32 len, u32 maxLen = 0) const;

    // Index of the first c at or after from; NotFound when absent or from >= Length.
    u32 FindChar(char c, u32 from = 0) const;
    // Searches backwards from min(from, Length - 1); NotFound when absent.
    u32 ReverseFindChar(char c, u32 from = FastString_NotFound) const;
    // C substring search from the index from; NotFound when absent or from > Length.
    u32 Find(const char* needle, u32 len, u32 from = 0, bool caseSensitive = true) const;

    const char* Text;
    u32 Length;
};

class CFastStringIntView
{
public:
    CFastStringIntView() : Text(FastStringInt_GetEmptyText()), Length(0) {}
    CFastStringIntView(const u16* text, u32 length);
    // A zero-terminated text (null gives the empty view).
    explicit CFastStringIntView(const u16* text);

    const u16* GetText() const { return Text; }
    u32 GetLength() const { return Length; }
    bool IsEmpty() const { return Length == 0; }

    // Comparisons of 16-bit units, same length rule as CFastStringView::Compare.
    s32 Compare(const u16* text, u32 len, u32 maxLen = 0) const;
    s32 CompareNoCase(const u16* text, u32 len, u32 maxLen = 0) const; // folds A-Z only
    bool IsEqual(const u16* text, u32 len, u32 maxLen = 0) const;
    bool IsEqualNoCase(const u16* text, u32 len, u32 maxLen = 0) const;
    // Units against 8-bit bytes; a byte of 128 or more never equals a unit.
    s32 CompareAscii(const char* text, u32 len, u32 maxLen = 0) const;
    // The bytes decoded as UTF-8 (through the thread's scratch), then CompareNoCase.
    s32 CompareNoCaseAscii(const char* text, u32 len, u32 maxLen = 0) const;
    bool EqualsNoCaseAscii(const char* text, u32 len, u32 maxLen = 0) const;

    // Index of the first c at or after from, stopping at a zero unit; NotFound when
    // absent or from >= Length.
    u32 Find(u16 c, u32 from = 0) const;
    u32 ReverseFind(u16 c, u32 from = FastString_NotFound) const;
    // The 8-bit set is widened as by SetAscii; first unit at or after from in the set.
    u32 FindAnyOf(const char* set, u32 setLen, u32 from = 0) const;
    bool StartsWithChar(u16 c) const { return Length != 0 && Text[0] == c; }
    bool EndsWithChar(u16 c) const { return Length != 0 && Text[Length - 1] == c; }

    // Conversions to 8-bit text; out is replaced.
    void GetUtf8(CFastString& out, bool withBom) const;
    void GetUtf8AutoBom(CFastString& out) const;
    void GetAscii(CFastString& out) const;
    // Units below 128 copied, others become replacement (0 drops them); true when
    // any unit was replaced or dropped.
    bool GetAsciiReplacing(CFastString& out, char replacement) const;
    void GetLatin1(CFastString& out) const;
    void GetUrlEncoded(CFastString& out, bool keepAscii) const;

    const u16* Text;
    u32 Length;
};

// True when the view's length is at most 1024 and equals the zero-terminated
// length of its text. Reading goes through a path that cannot fault, so a view of
// unreadable memory gives false instead of a crash (crash reports rely on it).
bool Text_IsPlausibleView8(const CFastStringView& view);
bool Text_IsPlausibleView16(const CFastStringIntView& view);
