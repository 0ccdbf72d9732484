/*
 * Pins down the conversions between UTF-8, UTF-16 and code points, and the upper-case mapping,
 * mostly by tables of input and expected output. The UTF-8 decoder is lenient: it skips bad bytes
 * and accepts surrogates and the old five- and six-byte forms, while Utf8_IsWellFormed refuses all
 * of these. The decoders advance the caller's cursor and take the end as a limit, so the tests
 * look at the cursor as well as at the value.
 */
#include "ClassicUtf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Every code point Utf8_DecodeNext yields from exactly these bytes (in an exact heap
// block, so that AddressSanitizer sees any read past them).
std::vector<u32> DecodeAll(const std::string& bytes)
{
    u8* block = static_cast<u8*>(std::malloc(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    std::vector<u32> out;
    const u8* cursor = block;
    const u8* end = block + bytes.size();
    // Zero stands for both the end and a zero byte, so the loop cannot tell them apart, and bytes
    // after a zero are not decoded.
    while (u32 cp = Utf8_DecodeNext(cursor, end))
        out.push_back(cp);
    EXPECT_LE(cursor, end);
    std::free(block);
    return out;
}

} // namespace

TEST(Utf8Decode, Table)
{
    struct Case
    {
        std::string Bytes;
        std::vector<u32> Expected;
    };
    // A lead gives its low bits and each continuation six more: C3 A9 is 3 * 64 + 0x29 = 0xE9. EF
    // BB BF would be 0xFEFF, the byte order mark, and is dropped. Some literals are split because
    // a hex escape takes in all the hex digits that follow it, and a letter such as a or B would
    // be one of them.
    const Case cases[] = {
        {"", {}},
        {"Az", {'A', 'z'}},
        {std::string("a\0b", 3), {'a'}},
        // stray continuation bytes and the overlong two-byte leads
        {"\x80\xBF" "a\xC0\x80\xC1\xBF", {'a'}},
        {"\xC3\xA9", {0xE9}},
        {"\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
        // a two-byte lead without continuation: the next byte survives only if it is
        // an end, tab, line feed, blank or punctuation
        {"\xC3" "A", {}},
        {"\xC3" "AB", {'B'}},
        {"\xC3 ", {' '}},
        {"\xC3\t\xC3\n\xC3/\xC3:\xC3?\xC3{\xC3}", {'\t', '\n', '/', ':', '?', '{', '}'}},
        {"\xC3\r", {}},
        {"\xC3" "0", {}},
        {"\xC3", {}},
        // three bytes
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xE0\xA0\x80", {0x800}},
        {"\xE0\x9F\xBF", {}}, // overlong: the lead is skipped, then both strays
        {"\xED\xA0\x80", {0xD800}},
        {"\xEF\xBB\xBF" "a", {'a'}},
        {"\xE2\x82" "a", {'a'}},
        {"\xE2\x82", {}},
        // four bytes
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\xF0\x8F\xBF\xBF", {}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"\xF7\xBF\xBF\xBF", {0x1FFFFF}},
        {"\xF0\x9F\x98", {}},
        {"\xF0\x9F\x98" "x", {'x'}},
        {std::string("\xF0\x9F\x98\0", 4), {}},
        // the old five- and six-byte forms
        {"\xF8\x88\x80\x80\x80", {0x200000}},
        {"\xF8\x87\xBF\xBF\xBF", {}},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}},
        {"\xFC\x84\x80\x80\x80\x80", {0x4000000}},
        {"\xFC\x83\xBF\xBF\xBF\xBF", {}},
        {"\xFE\xFF" "b", {'b'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        EXPECT_EQ(DecodeAll(c.Bytes), c.Expected);
    }
}

TEST(Utf8WellFormed, Table)
{
    // Overlong forms spend more bytes than the value needs: C0 AF carries 0 and 0x2F, which is "/"
    // and fits in one byte.
    const struct
    {
        std::string Bytes;
        bool WellFormed;
    } cases[] = {
        {"", true},
        {"Props\\Crate.dae", true},
        {"Cr\xC3\xA8te", true},               // U+00E8
        {"\xE2\x82\xAC", true},               // U+20AC
        {"\xF0\x9F\x98\x80", true},           // U+1F600
        {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF, the last
        {"\xED\x9F\xBF", true},               // U+D7FF, just below the surrogates
        {"Cr\xFF" "ate", false},               // never a UTF-8 byte
        {"\x80", false},                       // stray continuation
        {"\xC3", false},                       // cut short
        {"\xC3(", false},                      // lead without its continuation
        {"\xC0\xAF", false},                   // overlong "/"
        {"\xE0\x80\xAF", false},               // overlong "/" in three bytes
        {"\xF0\x80\x80\xAF", false},           // and in four
        {"\xED\xA0\x80", false},               // U+D800, a surrogate
        {"\xF4\x90\x80\x80", false},           // U+110000
        {"\xF8\x88\x80\x80\x80", false},       // the old five-byte form
        {"\xE2\x82", false},                   // three-byte form cut short
        {std::string("a\0b", 3), false},       // a zero byte
    };
    // The length is passed along, so a zero byte is content to be judged, not a terminator.
    for (const auto& test : cases)
        EXPECT_EQ(Utf8_IsWellFormed(test.Bytes.data(), test.Bytes.size()), test.WellFormed) << test.Bytes;
}

TEST(Utf8Decode, StopsOnZeroWithoutAdvancing)
{
    const u8 bytes[] = {'a', 0, 'b'};
    const u8* cursor = bytes;
    EXPECT_EQ(Utf8_DecodeNext(cursor, bytes + 3), u32('a'));
    EXPECT_EQ(Utf8_DecodeNext(cursor, bytes + 3), 0u);
    // The cursor stays on the zero, so a further call would meet it again and not reach the b.
    EXPECT_EQ(cursor, bytes + 1);
}

TEST(Utf8Encode, RoundTripsEveryFormBoundary)
{
    // The first and last value of each length, in step with the sizes below: 0x80 to 0x7FF take 2
    // bytes, and 0x800 is the first to take 3.
    const u32 values[] = {1, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x1FFFFF, 0x200000, 0x3FFFFFF, 0x4000000,
                          0x7FFFFFFF};
    const u32 sizes[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    for (u32 i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
    {
        SCOPED_TRACE(values[i]);
        u8 out[Utf8_MaxBytes] = {};
        const u32 n = Utf8_EncodeCodePoint(values[i], out);
        EXPECT_EQ(n, sizes[i]);
        const u8* cursor = out;
        EXPECT_EQ(Utf8_DecodeNext(cursor, out + n), values[i]);
        EXPECT_EQ(cursor, out + n);
    }
    // 0xAA is a marker: encoding 0 must return 0 and leave it untouched. 0x80000000 is refused
    // because six bytes carry at most 31 bits.
    u8 out[Utf8_MaxBytes] = {0xAA};
    EXPECT_EQ(Utf8_EncodeCodePoint(0, out), 0u);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(Utf8_EncodeCodePoint(0x80000000u, out), 0u);
}

TEST(Utf16Decode, PairsAndLoneSurrogates)
{
    struct Case
    {
        std::vector<u16> Units;
        std::vector<u32> Expected;
    };
    // A pair is 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00), so D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600. The last row expects the same sum for D800 and 'A': 0x10000 + 0x41
    // - 0xDC00 = 0x2441. A low surrogate in front, or a high one at the end, comes out as it is.
    const Case cases[] = {
        {{'a', 0xE9}, {'a', 0xE9}},
        {{0xD83D, 0xDE00}, {0x1F600}},
        {{0xDBFF, 0xDFFF}, {0x10FFFF}},
        {{0xDE00, 'a'}, {0xDE00, 'a'}},
        {{'a', 0xD83D}, {'a', 0xD83D}},
        {{0xD800, 'A'}, {0x2441}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.Units));
        // Sized exactly, so that AddressSanitizer reports a read past a trailing high surrogate.
        u16* block = static_cast<u16*>(std::malloc(c.Units.size() * 2));
        std::memcpy(block, c.Units.data(), c.Units.size() * 2);
        std::vector<u32> out;
        const u16* cursor = block;
        const u16* end = block + c.Units.size();
        while (cursor < end)
            out.push_back(Utf16_DecodeNext(cursor, end));
        EXPECT_EQ(Utf16_DecodeNext(cursor, end), 0u);
        EXPECT_EQ(out, c.Expected);
        std::free(block);
    }
}

TEST(TextCase, ToUpperCodePoint)
{
    struct Case
    {
        u32 In;
        u32 Out;
    };
    // The offset is not constant: 0xE9 drops by 0x20, 0x450 by 0x50 and 0x101 by 1, while 0xFF
    // rises to 0x178. 0xF7, the division sign, sits among lower-case letters but must stay.
    const Case cases[] = {
        {'a', 'A'},        {'z', 'Z'},       {'A', 'A'},        {'0', '0'},        {0x7F, 0x7F},
        {0xE9, 0xC9},      {0xFF, 0x178},    {0xF7, 0xF7},      {0x101, 0x100},    {0x100, 0x100},
        {0x3B1, 0x391},    {0x430, 0x410},   {0x450, 0x400},    {0xDF, 0xDF},      {0x1F600, 0x1F600},
        {0x10428, 0x10428}, {0xFF41, 0xFF21}, {0xD800, 0xD800},  {0x4E2D, 0x4E2D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(Text_ToUpperCodePoint(c.In), c.Out);
    }
}
