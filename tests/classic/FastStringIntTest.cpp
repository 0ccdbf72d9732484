#include "AllocationTestSupport.h"
#include "ClassicMem.h"
#include "ClassicStringScratch.h"
#include "ClassicThread.h"
#include "ClassicThreadContext.h"
#include "ClassicUtf.h"
#include "FastStringInt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Units = std::vector<u16>;

Units UnitsOf(const CFastStringInt& s)
{
    return Units(s.GetText(), s.GetText() + s.GetLength());
}

std::string BytesOf(const CFastString& s)
{
    return std::string(s.GetText(), s.GetLength());
}

CFastStringInt Wide(const Units& units)
{
    return CFastStringInt(units.data(), u32(units.size()));
}

// An exact heap copy of bytes, so that AddressSanitizer flags any read past them.
struct ExactBytes
{
    explicit ExactBytes(const std::string& bytes) : Size(u32(bytes.size())), Data(static_cast<char*>(std::malloc(Size + 1)))
    {
        std::memcpy(Data, bytes.data(), Size);
    }
    ~ExactBytes() { std::free(Data); }
    u32 Size;
    char* Data;
};

// Runs a test body with the calling thread's context (and so its scratch) set up.
class ThreadContextScope
{
public:
    explicit ThreadContextScope(u32 isMainThread = 1)
    {
        const ClassicThreadSettings settings = {0, 0, isMainThread};
        ClassicThread_Begin("StringTest", settings);
    }
    ~ThreadContextScope() { ClassicThread_End(); }
};

} // namespace

// ---------------------------------------------------------------------------
// Block layout and storage
// ---------------------------------------------------------------------------

TEST(FastStringIntBlock, CapacityEdgeSwitchesHeaderForm)
{
    struct Case
    {
        u32 Capacity;
        u32 BlockUnits;
        bool LongHeader;
    };
    const Case cases[] = {{1, 3, false}, {127, 129, false}, {128, 131, true}, {129, 132, true}, {16000, 16003, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Capacity);
        CAllocationRecorder recorder;
        CFastStringInt s;
        ASSERT_TRUE(s.Reserve(c.Capacity));
        ASSERT_EQ(recorder.Requests.size(), 1u);
        EXPECT_EQ(recorder.Requests[0], c.BlockUnits * 2);
        EXPECT_EQ(s.GetCapacity(), c.Capacity);
        const u8* bytes = reinterpret_cast<const u8*>(s.GetText());
        if (c.LongHeader)
        {
            const u32 word = c.Capacity | 0x80000000u;
            EXPECT_EQ(std::memcmp(bytes - 4, &word, 4), 0); // little-endian machine
        }
        else
        {
            EXPECT_EQ(bytes[-1], c.Capacity);
        }
        u16* buffer = s.GetBuffer(c.Capacity);
        for (u32 i = 0; i < c.Capacity; ++i)
            buffer[i] = 'x';
        s.SetLength(c.Capacity);
        EXPECT_EQ(s.GetText()[c.Capacity], 0);
    }
}

TEST(FastStringIntBlock, OverflowingReserveIsRefused)
{
    CFastStringInt s("abc", 3);
    EXPECT_FALSE(s.Reserve(0x7FFFFFFFu));
    EXPECT_FALSE(s.Reserve(0xFFFFFFFFu));
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s.GetCapacity(), 3u);
}

TEST(FastStringInt, SharedEmptyTextIsNeverWrittenOrFreed)
{
    {
        CFastStringInt s;
        EXPECT_EQ(s.GetText(), FastStringInt_GetEmptyText());
        s.Clear();
        s.Free();
        s.Compact();
        s.Truncate(0);
        s.SetLength(0);
        s.Set(nullptr, 0);
        s.SetAscii("", 0);
        s.SetUtf8("\x01", 1);
        s.Append(nullptr, 0, true);
        s.AppendAscii("\x01", 1);
        s.PrependAscii("", 0);
        s.RemoveUpTo(0);
        EXPECT_EQ(s.AppendCodePoint(7), 0u);
        CFastStringInt other;
        s.MoveFrom(other);
        EXPECT_EQ(s.GetText(), FastStringInt_GetEmptyText());
        EXPECT_EQ(s.GetCapacity(), 0u);
        EXPECT_EQ(s.GetBuffer(0), nullptr);
    }
    EXPECT_EQ(FastStringInt_EmptyBlock[0], 0);
    EXPECT_EQ(FastStringInt_EmptyBlock[1], 0);
}

TEST(FastStringInt, CompactReallocatesToExactLength)
{
    CFastStringInt s("abcdef", 6);
    s.Reserve(300);
    s.Truncate(2);
    s.Compact();
    EXPECT_EQ(s.GetCapacity(), 2u);
    EXPECT_EQ(UnitsOf(s), (Units{'a', 'b'}));
    s.Clear();
    s.Compact();
    EXPECT_NE(s.GetText(), FastStringInt_GetEmptyText());
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_EQ(s.GetText()[0], 0);
    // Nothing to do when the capacity already fits.
    CFastStringInt exact("xyz", 3);
    const u16* text = exact.GetText();
    exact.Compact();
    EXPECT_EQ(exact.GetText(), text);
}

TEST(FastStringInt, MoveFromExchangesBlocks)
{
    CFastStringInt a("abc", 3);
    CFastStringInt b("hello", 5);
    const u16* aBlock = a.GetText();
    const u16* bBlock = b.GetText();
    a.MoveFrom(b);
    EXPECT_EQ(a.GetText(), bBlock);
    EXPECT_EQ(a.GetLength(), 5u);
    EXPECT_EQ(b.GetText(), aBlock);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetText()[0], 0);
    EXPECT_EQ(b.GetCapacity(), 3u);
}

// ---------------------------------------------------------------------------
// Setting and appending
// ---------------------------------------------------------------------------

TEST(FastStringInt, SetRawAndFiltered)
{
    const u16 units[] = {'a', 1, '\t', 0, 'b', 127, '\r'};
    CFastStringInt raw(units, 7, false);
    EXPECT_EQ(UnitsOf(raw), Units(units, units + 7));
    CFastStringInt filtered(units, 7, true);
    EXPECT_EQ(UnitsOf(filtered), (Units{'a', '\t'}));
    const u16 noZero[] = {'x', 8, 'y', 127, '\n', 31, 'z'};
    filtered.Set(noZero, 7, true);
    EXPECT_EQ(UnitsOf(filtered), (Units{'x', 'y', '\n', 'z'}));
    // Own text: nothing changes.
    const u16* text = filtered.GetText();
    filtered.Set(filtered.GetText(), 1, false);
    EXPECT_EQ(filtered.GetText(), text);
    EXPECT_EQ(filtered.GetLength(), 4u);
    filtered.Set(filtered.GetText() + 1, 2, false);
    EXPECT_EQ(UnitsOf(filtered), (Units{'y', '\n'}));
}

TEST(FastStringInt, SetFromBytesTable)
{
    enum Kind
    {
        Ascii,
        Latin1,
        Utf8
    };
    struct Case
    {
        Kind How;
        std::string Bytes;
        Units Expected;
    };
    const Case cases[] = {
        {Ascii, "\xEF\xBB\xBF" "A", {0x41}},
        {Ascii, "a\x01" "b", {0x61, 0x62}},
        {Ascii, "\xE9t\xE9", {'t'}},
        {Ascii, "tab\tnl\ncr\r\x7F", {'t', 'a', 'b', '\t', 'n', 'l', '\n', 'c', 'r', '\r'}},
        {Ascii, std::string("ab\0cd", 5), {'a', 'b'}},
        {Ascii, "\xEF\xBB", {}},
        {Latin1, "\xE9t\xFF", {0xE9, 't', 0xFF}},
        {Latin1, "\xEF\xBB\xBF\xC3\xA9", {0xE9}},
        {Latin1, "\x80\x7F\x01", {0x80}},
        {Utf8, "\xC3\xA9", {0xE9}},
        {Utf8, "\xC0\x80", {}},
        {Utf8, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {Utf8, "\xC3" "A", {}},
        {Utf8, "\xC3 ", {0x20}},
        {Utf8, "a\x01\x1F\x7F" "b", {'a', 'b'}},
        {Utf8, "\xEF\xBB\xBF" "x\xEF\xBB\xBF", {'x'}},
        {Utf8, "\xE2\x82\xAC", {0x20AC}},
        {Utf8, "\xED\xA0\x80", {0xD800}}, // surrogate values decode like any other
        {Utf8, "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {Utf8, std::string("a\0b", 3), {'a'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.How << " " << testing::PrintToString(c.Bytes));
        const ExactBytes bytes(c.Bytes);
        CFastStringInt s;
        if (c.How == Ascii)
            s.SetAscii(bytes.Data, bytes.Size);
        else if (c.How == Latin1)
            s.SetLatin1(bytes.Data, bytes.Size);
        else
            s.SetUtf8(bytes.Data, bytes.Size);
        EXPECT_EQ(UnitsOf(s), c.Expected);
        EXPECT_EQ(s.GetText()[s.GetLength()], 0);
    }
}

TEST(FastStringInt, SetUtf8ReadsExactlyTheGivenBytes)
{
    // Five bytes with no terminator after them: the last sequence is cut short.
    char* bytes = static_cast<char*>(std::malloc(5));
    std::memcpy(bytes, "ab\xF0\x9F\x98", 5);
    CFastStringInt s;
    s.SetUtf8(bytes, 5);
    EXPECT_EQ(UnitsOf(s), (Units{'a', 'b'}));
    std::memcpy(bytes, "abc\xC3\xA9", 5);
    s.SetUtf8(bytes, 5);
    EXPECT_EQ(UnitsOf(s), (Units{'a', 'b', 'c', 0xE9}));
    s.SetAscii(bytes, 5);
    EXPECT_EQ(UnitsOf(s), (Units{'a', 'b', 'c'}));
    std::free(bytes);
}

TEST(FastStringInt, AppendAndPrependFamily)
{
    CFastStringInt s("mid", 3);
    s.AppendAscii("-end\x01\xE9", 6);
    s.PrependAscii("\x02start-", 7);
    EXPECT_EQ(UnitsOf(s), UnitsOf(CFastStringInt("start-mid-end", 13)));
    const u16 withControls[] = {'<', 7, '>'};
    s.Prepend(withControls, 3, true);
    s.Append(withControls, 3, true);
    EXPECT_EQ(UnitsOf(s), UnitsOf(CFastStringInt("<>start-mid-end<>", 17)));
    CFastStringInt raw("b", 1);
    raw.Prepend(withControls, 3, false);
    EXPECT_EQ(UnitsOf(raw), (Units{'<', 7, '>', 'b'}));

    CFastStringInt self("xy", 2);
    self.Append(self.GetText(), self.GetLength());
    EXPECT_EQ(UnitsOf(self), UnitsOf(CFastStringInt("xyxy", 4)));
    self.Prepend(self.GetText(), self.GetLength());
    EXPECT_EQ(UnitsOf(self), UnitsOf(CFastStringInt("xyxyxyxy", 8)));
    CFastStringInt spare("abcd", 4);
    spare.Reserve(100);
    spare.Prepend(spare.GetText() + 2, 2, true);
    EXPECT_EQ(UnitsOf(spare), UnitsOf(CFastStringInt("cdabcd", 6)));
}

TEST(FastStringInt, AppendCodePointTable)
{
    struct Case
    {
        u32 Cp;
        u32 Count;
        Units Expected;
    };
    const Case cases[] = {
        {0, 0, {}},          {7, 0, {}},          {11, 0, {}},      {127, 0, {}},          {9, 1, {9}},
        {13, 1, {13}},       {0x41, 1, {0x41}},   {0xFFFF, 1, {0xFFFF}}, {0x10000, 2, {0xD800, 0xDC00}},
        {0x1F600, 2, {0xD83D, 0xDE00}}, {0x10FFFF, 2, {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Cp);
        CFastStringInt s;
        EXPECT_EQ(s.AppendCodePoint(c.Cp), c.Count);
        EXPECT_EQ(UnitsOf(s), c.Expected);
    }
}

TEST(FastStringInt, RemoveUpTo)
{
    struct Case
    {
        u32 Index;
        const char* Expected;
    };
    const Case cases[] = {{0, "bcd"}, {2, "d"}, {3, ""}, {50, ""}, {FastString_NotFound, "abcd"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Index);
        CFastStringInt s("abcd", 4);
        s.RemoveUpTo(c.Index);
        EXPECT_EQ(UnitsOf(s), UnitsOf(CFastStringInt(c.Expected, u32(std::strlen(c.Expected)))));
    }
}

// ---------------------------------------------------------------------------
// Comparing and searching
// ---------------------------------------------------------------------------

TEST(FastStringInt, CompareAndCompareAsciiShareTheLengthRule)
{
    struct Case
    {
        const char* A;
        const char* B;
        u32 MaxLen;
        int Sign;
    };
    const Case cases[] = {
        {"abc", "abcd", 0, -1}, {"abc", "abcd", 3, 0}, {"abcd", "abc", 0, 1}, {"abc", "abc", 0, 0},
        {"abc", "abd", 0, -1},  {"abc", "abcd", 9, -1}, {"", "", 0, 0},        {"b", "a", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.A << " " << c.B << " " << c.MaxLen);
        const CFastStringInt a(c.A, u32(std::strlen(c.A)));
        const CFastStringInt b(c.B, u32(std::strlen(c.B)));
        const s32 wide = a.Compare(b, c.MaxLen);
        const s32 ascii = a.CompareAscii(c.B, b.GetLength(), c.MaxLen);
        EXPECT_EQ((wide > 0) - (wide < 0), c.Sign);
        EXPECT_EQ((ascii > 0) - (ascii < 0), c.Sign);
    }
    // A byte of 128 or more never equals a unit, even the same value.
    const u16 e9[] = {0xE9};
    CFastStringInt accent(e9, 1);
    EXPECT_NE(accent.CompareAscii("\xE9", 1), 0);
    // Units compare unsigned: 0xE9 is above 'e'.
    EXPECT_GT(accent.Compare(CFastStringInt("e", 1)), 0);
    // A zero unit met in both ends the comparison.
    const u16 zeroInside[] = {'a', 0, 'x'};
    EXPECT_EQ(CFastStringInt(zeroInside, 3).CompareAscii("a\0yz", 4), 0);
}

TEST(FastStringInt, NoCaseComparisonsFoldAsciiOnly)
{
    const CFastStringInt s("Mesh", 4);
    EXPECT_EQ(s.CompareNoCase(CFastStringInt("MESH", 4)), 0);
    EXPECT_TRUE(s.IsEqualNoCase(CFastStringInt("mesh", 4)));
    EXPECT_FALSE(s.IsEqual(CFastStringInt("mesh", 4)));
    EXPECT_TRUE(s.IsEqual(CFastStringInt("Meshes", 6), 4));
    const u16 upper[] = {0xC9};
    const u16 lower[] = {0xE9};
    EXPECT_NE(CFastStringInt(upper, 1).CompareNoCase(lower, 1), 0);
}

TEST(FastStringInt, AsciiNoCaseComparisons)
{
    const u16 units[] = {'c', 'a', 'f', 0xE9};
    const CFastStringInt s(units, 4);
    // The bytes are decoded as UTF-8 first.
    EXPECT_EQ(s.CompareNoCaseAscii("CAF\xC3\xA9", 5), 0);
    EXPECT_LT(s.CompareNoCaseAscii("CAF\xC3\xA9S", 6), 0);
    const CFastStringInt label("High", 4);
    EXPECT_TRUE(label.EqualsNoCaseAscii("HIGH", 4));
    EXPECT_FALSE(label.EqualsNoCaseAscii("HIGHER", 6));
    EXPECT_TRUE(label.EqualsNoCaseAscii("HIGHER", 6, 4));
    {
        ThreadContextScope thread;
        EXPECT_TRUE(label.EqualsNoCaseAscii("high", 4));
        // Comparing the scratch string itself must not clobber it.
        CFastStringInt& scratch = ClassicStringScratch_Get()->Wide;
        scratch.SetAscii("Abc", 3);
        EXPECT_EQ(scratch.CompareNoCaseAscii("ABC", 3), 0);
        EXPECT_NE(scratch.CompareNoCaseAscii("ABD", 3), 0);
        EXPECT_EQ(UnitsOf(scratch), UnitsOf(CFastStringInt("Abc", 3)));
    }
}

TEST(FastStringInt, FindFamily)
{
    const u16 units[] = {'a', '/', 'b', 0, '/', 'c'};
    const CFastStringInt s(units, 6);
    EXPECT_EQ(s.Find('/'), 1u);
    EXPECT_EQ(s.Find('/', 2), FastString_NotFound); // stops at the zero unit
    EXPECT_EQ(s.Find('c', 6), FastString_NotFound);
    EXPECT_EQ(s.Find('a', 0xFFFFFFFFu), FastString_NotFound);
    EXPECT_EQ(s.ReverseFind('/'), 4u);
    EXPECT_EQ(s.ReverseFind('/', 3), 1u);
    EXPECT_EQ(s.ReverseFind('x'), FastString_NotFound);
    EXPECT_EQ(CFastStringInt().ReverseFind('x'), FastString_NotFound);

    const CFastStringInt path("dir\\sub/file.txt", 16);
    EXPECT_EQ(path.FindAnyOf("/\\", 2), 3u);
    EXPECT_EQ(path.FindAnyOf("/\\", 2, 4), 7u);
    EXPECT_EQ(path.FindAnyOf("/\\", 2, 8), FastString_NotFound);
    EXPECT_EQ(path.FindAnyOf("/\\", 2, 16), FastString_NotFound);
    EXPECT_EQ(path.FindAnyOf("\x01", 1), FastString_NotFound); // the set is widened as by SetAscii

    EXPECT_TRUE(path.StartsWithChar('d'));
    EXPECT_TRUE(path.EndsWithChar('t'));
    EXPECT_FALSE(path.EndsWithChar('x'));
    EXPECT_FALSE(CFastStringInt().StartsWithChar(0));
    EXPECT_FALSE(CFastStringInt().EndsWithChar(0));
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

TEST(FastStringInt, GetUtf8Table)
{
    struct Case
    {
        Units In;
        bool WithBom;
        std::string Out;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{'a', 'b'}, false, "ab"},
        {{'a'}, true, "\xEF\xBB\xBF" "a"},
        {{0xE9, 0x20AC}, false, "\xC3\xA9\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, false, "\xF0\x9F\x98\x80"},
        {{'x', 0xFEFF, 'y'}, false, "xy"},
        {{'x', 0, 'y'}, false, "x"},
        {{0xDE00, 'a'}, false, "\xED\xB8\x80" "a"}, // a lone low surrogate is a three-byte value
        {{'a', 0xD83D}, false, "a\xED\xA0\xBD"},    // a high surrogate at the end stands alone
        {{0xD800, 'A'}, false, "\xE2\x91\x81"},     // a high surrogate takes whatever follows
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.In));
        CFastString out("stale");
        Wide(c.In).GetUtf8(out, c.WithBom);
        EXPECT_EQ(BytesOf(out), c.Out);
    }
}

TEST(FastStringInt, GetUtf8NeverReadsPastTheLength)
{
    // A view over exactly two units, the last a high surrogate, with nothing behind it.
    u16* units = static_cast<u16*>(std::malloc(4));
    units[0] = 'a';
    units[1] = 0xD83D;
    CFastString out;
    CFastStringIntView(units, 2).GetUtf8(out, false);
    EXPECT_EQ(BytesOf(out), "a\xED\xA0\xBD");
    CFastStringIntView(units, 2).GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), "\xEF\xBB\xBF" "a\xED\xA0\xBD");
    std::free(units);
}

TEST(FastStringInt, GetUtf8GrowsForWideCharacters)
{
    // Three bytes per unit: more than the two reserved ahead.
    const Units cjk(5000, 0x4E2D);
    CFastString out;
    Wide(cjk).GetUtf8(out, true);
    ASSERT_EQ(out.GetLength(), 3u + 15000u);
    EXPECT_EQ(BytesOf(out).substr(3, 3), "\xE4\xB8\xAD");
    EXPECT_EQ(BytesOf(out).substr(out.GetLength() - 3), "\xE4\xB8\xAD");
}

TEST(FastStringInt, GetUtf8AutoBom)
{
    CFastString out;
    Wide({0x61, 0x62, 0x63}).GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), "abc");
    Wide({0xE9}).GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), "\xEF\xBB\xBF\xC3\xA9");
    Wide(Units(1025, 'q')).GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), "\xEF\xBB\xBF" + std::string(1025, 'q'));
    Wide(Units(1024, 'q')).GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), std::string(1024, 'q'));
    // Pairs are not combined; BOM units are skipped; a zero unit ends the text.
    Wide({0xD83D, 0xDE00, 0xFEFF, 'z', 0, 'w'}).GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), "\xEF\xBB\xBF\xED\xA0\xBD\xED\xB8\x80z");
    CFastStringInt().GetUtf8AutoBom(out);
    EXPECT_EQ(BytesOf(out), "");
    // Growth while encoding many three-byte units.
    Wide(Units(3000, 0x20AC)).GetUtf8AutoBom(out);
    EXPECT_EQ(out.GetLength(), 3u + 9000u);
}

TEST(FastStringInt, NarrowConversions)
{
    CFastString out;
    Wide({'a', 0xE9, 'b'}).GetAscii(out);
    EXPECT_EQ(BytesOf(out), "a_b");
    EXPECT_TRUE(Wide({'a', 0xE9, 0x4E2D, 'b'}).GetAsciiReplacing(out, 0));
    EXPECT_EQ(BytesOf(out), "ab");
    EXPECT_FALSE(Wide({'a', 'b'}).GetAsciiReplacing(out, '?'));
    EXPECT_EQ(BytesOf(out), "ab");
    Wide({0xE9}).GetLatin1(out);
    EXPECT_EQ(BytesOf(out), "\xE9");
    Wide({0xFE, 0xFF, 0x100, 0, 'x'}).GetLatin1(out);
    EXPECT_EQ(BytesOf(out), "\xFE__");
    CFastStringInt().GetAscii(out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(FastStringInt, GetUrlEncoded)
{
    const CFastStringInt s = Wide({'a', ' ', 'b', '/', 0xE9});
    CFastString out;
    s.GetUrlEncoded(out, false);
    EXPECT_EQ(BytesOf(out), "a+b%2f%c3%a9");
    s.GetUrlEncoded(out, true);
    EXPECT_EQ(BytesOf(out), "a b/%c3%a9");
    Wide({'-', '.', '_', '~', 'Z', '9'}).GetUrlEncoded(out, false);
    EXPECT_EQ(BytesOf(out), "-._%7eZ9");
    {
        ThreadContextScope thread;
        // The output may be the thread's own 8-bit scratch.
        CFastString& scratch = ClassicStringScratch_Get()->Text;
        s.GetUrlEncoded(scratch, false);
        EXPECT_EQ(BytesOf(scratch), "a+b%2f%c3%a9");
    }
}

TEST(FastStringInt, Utf16ToUtf8DropsControlsWhenAsked)
{
    const u16 units[] = {'a', 7, 0xE9};
    CFastString out;
    Text_Utf16ToUtf8(units, 3, true, out, false);
    EXPECT_EQ(BytesOf(out), "a\xC3\xA9");
    Text_Utf16ToUtf8(units, 3, false, out, true);
    EXPECT_EQ(BytesOf(out), "\xEF\xBB\xBF" "a\x07\xC3\xA9");
}

// ---------------------------------------------------------------------------
// Scratch strings
// ---------------------------------------------------------------------------

TEST(ClassicStringScratch, SizesByThreadKindAndCleanUp)
{
    for (u32 isMain : {1u, 0u})
    {
        SCOPED_TRACE(isMain);
        const u32 expected = isMain ? ClassicStringScratch_MainThreadUnits : ClassicStringScratch_OtherThreadUnits;
        {
            ThreadContextScope thread(isMain);
            CClassicThreadContext* context = ClassicThreadContext_Get();
            ASSERT_NE(context, nullptr);
            ASSERT_NE(context->StringScratch, nullptr);
            EXPECT_EQ(context->StringScratch->Text.GetCapacity(), expected);
            EXPECT_EQ(context->StringScratch->Wide.GetCapacity(), expected);
            EXPECT_EQ(context->StringScratch->Wide2.GetCapacity(), expected);
            EXPECT_EQ(context->CurrentWideScratch, &context->StringScratch->Wide2);
        }
        EXPECT_EQ(ClassicStringScratch_Get(), nullptr);
    }
}

TEST(ClassicStringScratch, ConversionsThroughScratchAllocateNothing)
{
    ThreadContextScope thread;
    const CFastStringInt s = Wide({'x', 0xE9});
    CFastString out;
    out.Reserve(64);
    CAllocationRecorder recorder;
    EXPECT_EQ(s.CompareNoCaseAscii("X\xC3\xA9", 3), 0);
    EXPECT_EQ(s.FindAnyOf("\xC3\xA9", 2), FastString_NotFound);
    out.AppendStringInt(s);
    s.GetUrlEncoded(out, false);
    EXPECT_TRUE(recorder.Requests.empty());
    EXPECT_EQ(BytesOf(out), "x%c3%a9");
}
