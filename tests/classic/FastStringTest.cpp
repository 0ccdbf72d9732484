/*
 * Checks the 8-bit string class from its heap block up to editing, comparing, searching and the
 * plausibility test for views. A string points at its text, with the capacity in a header just
 * before it, and strings without a block share one static empty text that must stay untouched.
 * Many tests are tables that run each row on a fresh string, with a trace that names the failing
 * row. An allocation recorder notes the requested block sizes and can refuse requests, which shows
 * when an edit allocates and what is left when it can't.
 */
#include "AllocationTestSupport.h"
#include "ClassicMem.h"
#include "FastString.h"
#include "FastStringBlock.h"
#include "FastStringInt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

// Takes the stored length instead of stopping at a zero, so inner zeros and a wrong length show up
// in comparisons.
std::string Str(const CFastString& s)
{
    return std::string(s.GetText(), s.GetLength());
}

// The shared empty text must still be one zero byte behind a zero header.
void ExpectSharedEmptyIntact()
{
    EXPECT_EQ(FastString_EmptyBlock[0], 0);
    EXPECT_EQ(FastString_EmptyBlock[1], 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Block layout
// ---------------------------------------------------------------------------

TEST(FastStringBlock, CapacityEdgeSwitchesHeaderForm)
{
    struct Case
    {
        u32 Capacity;
        // Capacity plus one terminator plus the header, which is one byte up to 127 and four bytes
        // from 128 on: 127 + 1 + 1 = 129, but 128 + 1 + 4 = 133.
        u32 BlockBytes;
        bool LongHeader;
    };
    const Case cases[] = {
        {1, 3, false}, {126, 128, false}, {127, 129, false}, {128, 133, true}, {129, 134, true}, {5000, 5005, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Capacity);
        // Created before the string, so the one request seen below is the one made by Reserve.
        CAllocationRecorder recorder;
        CFastString s;
        ASSERT_TRUE(s.Reserve(c.Capacity));
        ASSERT_EQ(recorder.Requests.size(), 1u);
        EXPECT_EQ(recorder.Requests[0], c.BlockBytes);
        EXPECT_EQ(s.GetCapacity(), c.Capacity);
        const u8* text = reinterpret_cast<const u8*>(s.GetText());
        EXPECT_EQ(text[0], 0);
        if (c.LongHeader)
        {
            // The top bit marks the long form and ends up in the byte next to the text. For 128
            // the word is 0x80000080, stored low byte first as 80 00 00 80. So text[-1] alone
            // tells the forms apart: below 0x80 it is the capacity itself.
            const u32 word = c.Capacity | 0x80000000u;
            EXPECT_EQ(text[-4], u8(word));
            EXPECT_EQ(text[-3], u8(word >> 8));
            EXPECT_EQ(text[-2], u8(word >> 16));
            EXPECT_EQ(text[-1], u8(word >> 24));
        }
        else
        {
            EXPECT_EQ(text[-1], c.Capacity);
        }
        // The whole capacity is usable (ASan checks the block bounds).
        char* buffer = s.GetBuffer(c.Capacity);
        std::memset(buffer, 'x', c.Capacity);
        s.SetLength(c.Capacity);
        EXPECT_EQ(s.GetText()[c.Capacity], 0);
    }
}

TEST(FastStringBlock, OverflowingSizesAreRequestedAsAllOnes)
{
    // The arguments are the capacity and the size of a unit. Here 0xFFFFFFFA + 5 just reaches all
    // ones, while 0xFFFFFFFF + 5 in the next check would wrap to 4 and pass for a tiny request.
    EXPECT_EQ(FastStringBlock_Bytes(0xFFFFFFFAu, 1), 0xFFFFFFFFu);
    EXPECT_EQ(FastStringBlock_Bytes(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
    // With two-byte units the text and its terminator alone take 0x80000000 * 2 bytes, which no
    // longer fits in 32 bits.
    EXPECT_EQ(FastStringBlock_Bytes(0x7FFFFFFFu, 2), 0xFFFFFFFFu);
    // The 31-bit header cannot hold such a capacity: refused, never a short block.
    EXPECT_EQ(FastStringBlock_Bytes(0x80000000u, 1), 0xFFFFFFFFu);
    // Just inside the 31-bit range the true size comes back, 0x7FFFFFF0 + 5.
    EXPECT_EQ(FastStringBlock_Bytes(0x7FFFFFF0u, 1), 0x7FFFFFF5u);
}

TEST(FastStringBlock, RefusedReserveLeavesStringUnchanged)
{
    CFastString s("abc");
    const char* before = s.GetText();
    EXPECT_FALSE(s.Reserve(0xFFFFFFFFu));
    // With the five extra bytes this size would wrap to exactly 0.
    EXPECT_FALSE(s.Reserve(0xFFFFFFFBu));
    // The same pointer shows that the old block is given up only once a new one is there.
    EXPECT_EQ(s.GetText(), before);
    EXPECT_EQ(Str(s), "abc");
    EXPECT_EQ(s.GetCapacity(), 3u);
}

TEST(FastStringBlock, FailedAllocationLeavesEveryEditHarmless)
{
    CFastString s("abc");
    CAllocationRecorder recorder;
    // The string got its block of capacity 3 before this point. Each edit below needs more room
    // than that, for example 3 - 1 + 11 = 13 for ReplaceRange, so each has to give up with the
    // text intact.
    recorder.RefuseAll();
    s.Append("defgh");
    s.Prepend("xy", 2);
    s.AppendChar('!');
    s.SetLength(50, true, 'z');
    s.ReplaceRange(1, "LONGER TEXT", 11, 1);
    EXPECT_FALSE(s.Replace("b", 1, "0123456789", 10));
    // Null is how a caller of GetBuffer learns of the failure, so the result must be checked
    // before writing.
    EXPECT_EQ(s.GetBuffer(100), nullptr);
    EXPECT_EQ(Str(s), "abc");
    // A constructor has no result to report with, so a failed one leaves an empty string on the
    // shared text.
    CFastString fresh("never");
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_EQ(fresh.GetText(), FastString_GetEmptyText());
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

TEST(FastString, SharedEmptyTextIsNeverWrittenOrFreed)
{
    {
        // The inner scope makes the destructors run before the final check, so they too have to
        // leave the shared text alone.
        CFastString s;
        EXPECT_EQ(s.GetText(), FastString_GetEmptyText());
        EXPECT_EQ(s.GetCapacity(), 0u);
        s.Clear();
        s.Free();
        s.Truncate(0);
        s.SetLength(0);
        s.Set("", 0);
        s.Set(nullptr, 0);
        s.Append("", 0);
        s.Prepend("", 0);
        s.RemoveRange(0, 5);
        s.RemoveUpTo(3);
        s.KeepRight(0);
        s.TrimLeft(" ");
        s.TrimRight(" ");
        s.RemoveChars("a");
        // True means that nothing had to be removed, not that something was done.
        EXPECT_TRUE(s.RemoveControls());
        EXPECT_EQ(s.RemoveCarriageReturns(), 0u);
        EXPECT_FALSE(s.ReplaceChar('a', 'b'));
        EXPECT_FALSE(s.Replace("a", 1, "b", 1));
        s.ToUpper();
        s.ToLower();
        EXPECT_TRUE(s.Reserve(0));
        // Null here is no failure: there is no block and none was asked for, and the shared text
        // must not be handed out for writing.
        EXPECT_EQ(s.GetBuffer(0), nullptr);
        CFastString other;
        s.MoveFrom(other);
        CFastString copy(s);
        EXPECT_EQ(copy.GetText(), FastString_GetEmptyText());
        EXPECT_EQ(s.GetText(), FastString_GetEmptyText());
        EXPECT_EQ(other.GetText(), FastString_GetEmptyText());
    }
    ExpectSharedEmptyIntact();
}

TEST(FastString, FreeReturnsToSharedEmptyText)
{
    CFastString s("hello");
    EXPECT_NE(s.GetText(), FastString_GetEmptyText());
    s.Free();
    EXPECT_EQ(s.GetText(), FastString_GetEmptyText());
    EXPECT_EQ(s.GetLength(), 0u);
    // A second Free finds the shared text in place of a block and must leave it alone.
    s.Free();
    ExpectSharedEmptyIntact();
}

TEST(FastString, ReserveNotAboveLengthOrCapacityHandsNothingOut)
{
    CFastString s("abcdef");
    ASSERT_TRUE(s.Reserve(10));
    const char* text = s.GetText();
    CAllocationRecorder recorder;
    // Covers zero, a value below the length 6, the length itself, the spare room and the exact
    // capacity.
    for (u32 capacity : {0u, 3u, 6u, 8u, 10u})
    {
        CFastStringOldBlock old;
        EXPECT_TRUE(s.Reserve(capacity, true, &old));
        // Nothing was replaced, so there is no block to free, yet Text is set all the same. A
        // caller can read the former text through it whether or not the block moved.
        EXPECT_EQ(old.Block, nullptr);
        EXPECT_EQ(old.Text, text);
    }
    EXPECT_TRUE(recorder.Requests.empty());
    EXPECT_EQ(s.GetCapacity(), 10u);
    EXPECT_EQ(Str(s), "abcdef");
}

TEST(FastString, ReserveHandsOldBlockBackReadable)
{
    CFastString s("abcdef");
    CFastStringOldBlock old;
    ASSERT_TRUE(s.Reserve(200, true, &old));
    ASSERT_NE(old.Block, nullptr);
    // Seven bytes, to include the terminator. The old block stays readable after the move so that
    // a source inside it can still be copied; whoever asked for it must free it.
    EXPECT_EQ(std::memcmp(old.Text, "abcdef", 7), 0);
    EXPECT_EQ(Str(s), "abcdef");
    EXPECT_EQ(s.GetCapacity(), 200u);
    old.Free();
    EXPECT_EQ(old.Block, nullptr);
}

TEST(FastString, GrowthIsExact)
{
    CFastString s("ab");
    EXPECT_EQ(s.GetCapacity(), 2u);
    // The new capacity is just the needed length, 2 + 3 = 5, so an append to a full string moves
    // the block. Pointers taken from GetText before such an edit are stale after it.
    s.Append("cde");
    EXPECT_EQ(s.GetCapacity(), 5u);
    s.Truncate(1);
    EXPECT_EQ(Str(s), "a");
    // Shortening keeps the block, so the room can be used again.
    EXPECT_EQ(s.GetCapacity(), 5u);
}

TEST(FastString, GetBufferAndSetLength)
{
    CFastString s("abc");
    // The old text, its length and its terminator stay, and a second zero is placed at the end of
    // the requested room. What is written behind the text counts only once SetLength reports it.
    char* buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[10], 0);
    std::memcpy(buffer + 3, "defg", 4);
    s.SetLength(7);
    EXPECT_EQ(Str(s), "abcdefg");
    // Places 7 and 8 are new and get the fill character. In the shrink to 2 below there is no new
    // place, so the fill has no effect.
    s.SetLength(9, true, '-');
    EXPECT_EQ(Str(s), "abcdefg--");
    s.SetLength(2, true, '-');
    EXPECT_EQ(Str(s), "ab");
    // Below the length the buffer is only terminated at the length.
    s.Set("abcdef");
    buffer = s.GetBuffer(2);
    EXPECT_EQ(buffer[6], 0);
    EXPECT_EQ(Str(s), "abcdef");
}

TEST(FastString, MoveFromExchangesBlocks)
{
    CFastString a("abc");
    CFastString b("hello world");
    const char* aBlock = a.GetText();
    const char* bBlock = b.GetText();
    // The two strings swap blocks, so no text is copied. The source ends up with the target's
    // former block, emptied but still with its capacity of 3.
    a.MoveFrom(b);
    EXPECT_EQ(a.GetText(), bBlock);
    EXPECT_EQ(Str(a), "hello world");
    EXPECT_EQ(b.GetText(), aBlock);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetText()[0], 0);
    EXPECT_EQ(b.GetCapacity(), 3u);
    // With the same object on both sides, emptying the source would wipe the text that was just
    // taken.
    a.MoveFrom(a);
    EXPECT_EQ(Str(a), "hello world");
    // C++ moves take the block and leave the source empty.
    CFastString c(std::move(a));
    EXPECT_EQ(Str(c), "hello world");
    EXPECT_EQ(a.GetText(), FastString_GetEmptyText());
}

TEST(FastString, CopiesOwnTheirBlock)
{
    CFastString a("text");
    CFastString b(a);
    // Different pointers mean that an edit of one string can't show in the other.
    EXPECT_NE(a.GetText(), b.GetText());
    EXPECT_EQ(Str(b), "text");
    CFastString c;
    c = b;
    EXPECT_EQ(Str(c), "text");
    // Self-assignment must not give up the block before its text has been read.
    c = c;
    EXPECT_EQ(Str(c), "text");
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

TEST(FastString, SetAndAppendAliasingOwnText)
{
    CFastString s("abcdef");
    const char* text = s.GetText();
    // A source that starts at the string's own first character is taken as no change, and the
    // length is ignored: 3 is passed, yet all six characters stay. Shortening needs Truncate or
    // SetLength.
    s.Set(s.GetText(), 3); // own text: nothing changes
    EXPECT_EQ(s.GetText(), text);
    EXPECT_EQ(Str(s), "abcdef");
    // From any other place inside the text it is a real copy. Characters 2 to 4 go to 0 to 2, so
    // source and target share index 2.
    s.Set(s.GetText() + 2, 3);
    EXPECT_EQ(Str(s), "cde");

    CFastString a("xyz");
    // Capacity is exact, so this append has to move the block while its source still lies in the
    // old one.
    a.Append(a.GetText(), a.GetLength());
    EXPECT_EQ(Str(a), "xyzxyz");
    CFastString p("xyz");
    p.Prepend(p.GetText(), p.GetLength());
    EXPECT_EQ(Str(p), "xyzxyz");
    // With spare room the prepend works in place; the source still must survive.
    CFastString q("abcd");
    q.Reserve(64);
    // Shifting "abcd" up by two turns the buffer into "ababcd" and moves the source along. Read
    // from its old place at index 1 it would now be "ba", giving "baabcd" instead of "bcabcd".
    q.Prepend(q.GetText() + 1, 2);
    EXPECT_EQ(Str(q), "bcabcd");
    CFastString r("abcd");
    r.Append(r.GetText() + 2, 2);
    EXPECT_EQ(Str(r), "abcdcd");
}

TEST(FastString, SetRawKeepsInnerZeros)
{
    CFastString s;
    // The length is given, so the zero in the middle is plain data and the terminator follows at
    // index 3.
    s.Set("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s.GetText()[1], 0);
    EXPECT_EQ(s.GetText()[3], 0);
}

TEST(FastString, AppendFamily)
{
    CFastString s;
    s.AppendChar('a');
    s.Append("bc");
    s.AppendText("d", 1).AppendText("ef");
    EXPECT_EQ(Str(s), "abcdef");
    s.AppendSeparated("line2", 5, "\r\n");
    EXPECT_EQ(Str(s), "abcdef\r\nline2");
    CFastString t;
    t.AppendSeparated("x", 1, "\r\n");
    // The separator goes in first even when the string is still empty. A caller that wants none
    // before the first line has to check for that.
    EXPECT_EQ(Str(t), "\r\nx");
    CFastString four("ab", 2, "", 0, "cde", 3, nullptr, 0);
    EXPECT_EQ(Str(four), "abcde");
    // The sum of the four lengths, 2 + 0 + 3 + 0. A null piece is fine when its length is 0.
    EXPECT_EQ(four.GetCapacity(), 5u);
}

TEST(FastString, AppendCodePointUtf8)
{
    struct Case
    {
        u32 Cp;
        const char* Bytes;
    };
    // Rows sit where the encoding gets longer: 0x7FF is the last value in two bytes and 0x800 the
    // first in three, and five and six bytes carry values up to 31 bits. 0xE9 splits into 3 and
    // 0x29, giving C3 A9. A lone surrogate such as 0xD800 is encoded as it stands, and 0 adds
    // nothing.
    const Case cases[] = {
        {0, ""},
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Cp);
        CFastString s("<");
        s.AppendCodePointUtf8(c.Cp);
        EXPECT_EQ(Str(s), std::string("<") + c.Bytes);
    }
}

TEST(FastString, AppendStringIntGivesUtf8WithoutBom)
{
    const u16 units[] = {'a', 0xE9, 0xD83D, 0xDE00};
    CFastStringInt wide(units, 4);
    CFastString s("x");
    // The last two units are a surrogate pair and must be joined into one 4-byte form. Encoding
    // each on its own would give two 3-byte forms.
    s.AppendStringInt(wide);
    EXPECT_EQ(Str(s), "xa\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(FastString, RemoveRangeTable)
{
    struct Case
    {
        u32 Pos, N;
        const char* Expected;
    };
    // A start at or behind the end removes nothing, and a count that is too large is cut at the
    // end. For 4 and 0xFFFFFFFF a plain sum would wrap to 3, yet the text has to be cut at 4.
    const Case cases[] = {
        {0, 0, "abcdef"}, {6, 1, "abcdef"},  {7, 1, "abcdef"},     {0xFFFFFFFFu, 3, "abcdef"},
        {1, 2, "adef"},   {0, 5, "f"},       {0, 6, ""},           {2, 4, "ab"},
        {2, 100, "ab"},   {4, 0xFFFFFFFFu, "abcd"}, {5, 1, "abcde"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Pos << "," << c.N);
        CFastString s("abcdef");
        s.RemoveRange(c.Pos, c.N);
        EXPECT_EQ(Str(s), c.Expected);
        EXPECT_EQ(s.GetText()[s.GetLength()], 0);
    }
}

TEST(FastString, ReplaceRangeTable)
{
    struct Case
    {
        u32 Pos;
        const char* Text;
        u32 N;
        const char* Expected;
    };
    // Unlike in RemoveRange, a range that leaves the text is refused, not cut: 5 + 2 passes the
    // length 6, so that row stays unchanged. A start equal to the length with a count of 0 is
    // valid and appends. In the 0xFFFFFFFF row, start plus count would wrap to 1.
    const Case cases[] = {
        {0, "XY", 0, "XYabcdef"}, {6, "XY", 0, "abcdefXY"}, {1, "XY", 2, "aXYdef"}, {1, "", 2, "adef"},
        {0, "Z", 6, "Z"},         {5, "XY", 2, "abcdef"},   {7, "XY", 0, "abcdef"}, {0xFFFFFFFFu, "X", 2, "abcdef"},
        {2, "LONGER", 1, "abLONGERdef"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Pos << "," << c.Text << "," << c.N);
        CFastString s("abcdef");
        s.ReplaceRange(c.Pos, c.Text, u32(std::strlen(c.Text)), c.N);
        EXPECT_EQ(Str(s), c.Expected);
    }
    CFastString self("abcdef");
    // The result has 6 - 1 + 3 = 8 characters and no longer fits in the block, so the source "def"
    // lies in text that is being moved.
    self.ReplaceRange(0, self.GetText() + 3, 3, 1);
    EXPECT_EQ(Str(self), "defbcdef");
}

TEST(FastString, RemoveUpToAndKeepRight)
{
    struct Case
    {
        u32 Index;
        const char* Expected;
    };
    // The character at the index goes as well, so 2 drops "abc". FastString_NotFound leaves the
    // text whole, so the result of a search can be passed on without a check.
    const Case cases[] = {{0, "bcdef"}, {2, "def"}, {4, "f"}, {5, ""}, {100, ""}, {FastString_NotFound, "abcdef"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Index);
        CFastString s("abcdef");
        s.RemoveUpTo(c.Index);
        EXPECT_EQ(Str(s), c.Expected);
    }
    CFastString s("abcdef");
    s.KeepRight(6);
    EXPECT_EQ(Str(s), "abcdef");
    s.KeepRight(2);
    EXPECT_EQ(Str(s), "ef");
    s.KeepRight(0);
    EXPECT_EQ(Str(s), "");
}

TEST(FastString, TrimAndRemoveChars)
{
    CFastString s(" \t xa b\t ");
    s.TrimLeft(" \t");
    EXPECT_EQ(Str(s), "xa b\t ");
    s.TrimRight(" \t");
    EXPECT_EQ(Str(s), "xa b");
    s.RemoveChars("ax");
    EXPECT_EQ(Str(s), " b");
    CFastString all("   ");
    all.TrimLeft(" ");
    EXPECT_EQ(Str(all), "");
    CFastString none("abc");
    // A null set and an empty set both mean that no character is to be removed.
    none.TrimRight(nullptr);
    none.RemoveChars("");
    EXPECT_EQ(Str(none), "abc");
    // An inner zero byte is not a member of any set.
    CFastString zero;
    zero.Set("a\0a", 3);
    // In a C string the set ends in a zero byte, which a search such as strchr would count as a
    // member. Here both letters go and the zero stays, so one byte is left.
    zero.RemoveChars("a");
    EXPECT_EQ(zero.GetLength(), 1u);
}

TEST(FastString, RemoveControlsTable)
{
    struct Case
    {
        std::string In;
        std::string Out;
        bool Unchanged;
    };
    // Tab, line feed and carriage return stay, and so do bytes such as 0x80 and 0xFF, which are
    // negative where char is signed. A zero byte ends the text: of the 12 bytes in the row with
    // "ij" only the first eight remain. The literal with 0x01 is split because the following b
    // would otherwise be read as a hex digit.
    const Case cases[] = {
        {"plain text", "plain text", true},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r", true},
        {"\xE9t\xE9\x80\xFF", "\xE9t\xE9\x80\xFF", true},
        {"a\x01" "b\x7F" "c", "abc", false},
        {"0123456789\x1F", "0123456789", false},
        {"\x0B\x0C\x0E", "", false},
        {std::string("abcdefgh\0ij\x01", 12), "abcdefgh", false},
        {std::string("ab\0", 3), "ab", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.In);
        CFastString s(c.In.data(), u32(c.In.size()));
        EXPECT_EQ(s.RemoveControls(), c.Unchanged);
        EXPECT_EQ(Str(s), c.Out);
        EXPECT_EQ(s.GetText()[s.GetLength()], 0);
    }
}

TEST(FastString, RemoveCarriageReturns)
{
    CFastString s("a\r\nb\r\n\r");
    // A carriage return without a line feed goes too, so the one at the end makes it three.
    EXPECT_EQ(s.RemoveCarriageReturns(), 3u);
    EXPECT_EQ(Str(s), "a\nb\n");
    EXPECT_EQ(s.RemoveCarriageReturns(), 0u);
}

TEST(FastString, ReplaceCharTable)
{
    struct Case
    {
        const char* In;
        u32 Start, MaxCount;
        const char* Out;
        bool Result;
    };
    // The result tells whether the count limit was reached, not whether the text changed: the
    // first row replaces both slashes and still returns false, while a limit of 2 returns true for
    // the same text. A limit of 0 still replaces one. A start behind the end changes nothing.
    const Case cases[] = {
        {"a/b/c", 0, 0xFFFFFFFFu, "a\\b\\c", false},
        {"a/b/c", 0, 1, "a\\b/c", true},
        {"a/b/c", 0, 0, "a\\b/c", true},
        {"a/b/c", 0, 2, "a\\b\\c", true},
        {"a/b/c", 2, 0xFFFFFFFFu, "a/b\\c", false},
        {"a/b/c", 9, 0xFFFFFFFFu, "a/b/c", false},
        {"abc", 0, 1, "abc", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.In << " " << c.Start << " " << c.MaxCount);
        CFastString s(c.In);
        EXPECT_EQ(s.ReplaceChar('/', '\\', c.Start, c.MaxCount), c.Result);
        EXPECT_EQ(Str(s), c.Out);
    }
}

TEST(FastString, ReplaceTable)
{
    struct Case
    {
        const char* In;
        const char* What;
        const char* With;
        u32 From, MaxCount;
        bool CaseSensitive;
        const char* Out;
        bool Result;
    };
    // Here, unlike in ReplaceChar, the result tells whether anything was replaced. A limit of 0
    // again acts like 1. With a start of 2 the dot at index 1 stays, and only the one at index 3
    // is replaced.
    const Case cases[] = {
        {"a.b.c", ".", "::", 0, 0xFFFFFFFFu, true, "a::b::c", true},
        {"a.b.c", ".", "", 0, 0xFFFFFFFFu, true, "abc", true},
        {"a.b.c", ".", "::", 0, 1, true, "a::b.c", true},
        {"a.b.c", ".", "::", 0, 0, true, "a::b.c", true},
        {"a.b.c", ".", "::", 2, 0xFFFFFFFFu, true, "a.b::c", true},
        {"a.b.c", ".", "::", 6, 0xFFFFFFFFu, true, "a.b.c", false},
        {"aaa", "a", "aa", 0, 0xFFFFFFFFu, true, "aaaaaa", true}, // searches resume behind the insertion
        {"Mesh.HVK", ".hvk", ".Gbx", 0, 0xFFFFFFFFu, false, "Mesh.Gbx", true},
        {"Mesh.HVK", ".hvk", ".Gbx", 0, 0xFFFFFFFFu, true, "Mesh.HVK", false},
        {"xABxab", "ab", "-", 0, 0xFFFFFFFFu, false, "x-x-", true},
        {"abc", "", "X", 0, 0xFFFFFFFFu, true, "abc", false}, // an empty pattern replaces nothing
        {"abc", "abcd", "X", 0, 0xFFFFFFFFu, true, "abc", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.In << " " << c.What << " " << c.With);
        CFastString s(c.In);
        EXPECT_EQ(s.Replace(c.What, u32(std::strlen(c.What)), c.With, u32(std::strlen(c.With)), c.From, c.MaxCount,
                            c.CaseSensitive),
                  c.Result);
        EXPECT_EQ(Str(s), c.Out);
    }
}

TEST(FastString, ReplaceWithOwnText)
{
    // The text grows from 5 to 6 characters, which moves the block that the replacement below is
    // read from.
    CFastString s("ab-cd");
    // The replacement is a piece of the string itself.
    EXPECT_TRUE(s.Replace("-", 1, s.GetText(), 2));
    EXPECT_EQ(Str(s), "ababcd");
    CFastString t("xx");
    // The pattern is the string's own first character, and the replacement puts a y in its place.
    // The second x must still be found, so the pattern has to outlive the change.
    EXPECT_TRUE(t.Replace(t.GetText(), 1, "yyy", 3));
    EXPECT_EQ(Str(t), "yyyyyy");
    // A pattern not terminated at its length is cut there.
    const char what[] = {'b', 'c', 'X'};
    CFastString u("abcd");
    EXPECT_TRUE(u.Replace(what, 2, "_", 1));
    EXPECT_EQ(Str(u), "a_d");
}

TEST(FastString, TruncateAndKeepAroundChars)
{
    struct Case
    {
        int Op; // 0 TruncateAtChar, 1 TruncateAtLastChar, 2 KeepAfterLastChar
        u32 From;
        // Whether the separator that was found goes as well; if not, it stays at the edge of the
        // kept part.
        bool Drop;
        const char* Out;
        bool Result;
    };
    // The text has separators at 1 and 3. For the two backward searches From is where the search
    // begins: 2 leads to the one at 1, and FastString_NotFound begins at the end and leads to the
    // one at 3. From 0 there is nothing to find, so the text stays whole and the result is false.
    const Case cases[] = {
        {0, 0, false, "a\\", true},           {0, 0, true, "a", true},
        {1, FastString_NotFound, false, "a\\b\\", true}, {1, FastString_NotFound, true, "a\\b", true},
        {1, 2, true, "a", true},              {1, 0, true, "a\\b\\c", false},
        {2, FastString_NotFound, false, "\\c", true},    {2, FastString_NotFound, true, "c", true},
        {2, 2, true, "b\\c", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Op << " " << c.From << " " << c.Drop);
        CFastString s("a\\b\\c");
        bool result = false;
        if (c.Op == 0)
            result = s.TruncateAtChar('\\', c.Drop);
        else if (c.Op == 1)
            result = s.TruncateAtLastChar('\\', c.From, c.Drop);
        else
            result = s.KeepAfterLastChar('\\', c.From, c.Drop);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(Str(s), c.Out);
    }
    CFastString none("abc");
    EXPECT_FALSE(none.TruncateAtChar('/', false));
    EXPECT_FALSE(none.KeepAfterLastChar('/', FastString_NotFound, false));
    EXPECT_EQ(Str(none), "abc");
}

TEST(FastString, CaseChanges)
{
    CFastString s("Hello World \xC9");
    s.ToUpper();
    // The byte above 0x7F keeps its value, so text in UTF-8 or a code page is not damaged.
    EXPECT_EQ(Str(s), "HELLO WORLD \xC9");
    // Start and count, so just the characters 6 to 8 change.
    s.ToLower(6, 3);
    EXPECT_EQ(Str(s), "HELLO worLD \xC9");
    s.ToLower(100, 3);
    // Start plus count would wrap to 7 here, yet the change has to run to the end of the text.
    s.ToLower(8, 0xFFFFFFFFu);
    EXPECT_EQ(Str(s), "HELLO world \xC9");
}

// ---------------------------------------------------------------------------
// Comparing and searching
// ---------------------------------------------------------------------------

TEST(FastString, CompareTable)
{
    struct Case
    {
        const char* A;
        const char* B;
        u32 MaxLen;
        int Sign;
        int SignNoCase;
    };
    // A MaxLen of 0 means no limit. Otherwise just that many bytes take part, and the end of a
    // shorter text still counts: "abc" and "abcd" are equal within 3 but not within 5.
    const Case cases[] = {
        {"abc", "abc", 0, 0, 0},   {"abc", "abcd", 0, -1, -1}, {"abc", "abcd", 3, 0, 0},
        {"abcd", "abc", 0, 1, 1},  {"abc", "abd", 0, -1, -1},  {"ABC", "abc", 0, -1, 0},
        {"abc", "abcd", 5, -1, -1}, {"abx", "aby", 2, 0, 0},   {"", "", 0, 0, 0},
        {"", "a", 0, -1, -1},      {"\xE9", "e", 0, 1, 1}, // bytes compare unsigned
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.A << " " << c.B << " " << c.MaxLen);
        CFastString a(c.A);
        const u32 len = u32(std::strlen(c.B));
        const s32 r = a.Compare(c.B, len, c.MaxLen);
        const s32 rn = a.CompareNoCase(c.B, len, c.MaxLen);
        // Reduces the result to -1, 0 or 1, since the tables fix its sign and not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.Sign);
        EXPECT_EQ((rn > 0) - (rn < 0), c.SignNoCase);
    }
}

TEST(FastString, IsEqualLengthRule)
{
    // Without a third argument the lengths must agree as well. With 7, only the first seven
    // characters count, so "Texture" matches, while "Tex" ends too early.
    CFastString s("Textures");
    EXPECT_TRUE(s.IsEqual("Textures", 8));
    EXPECT_FALSE(s.IsEqual("Texture", 7));
    EXPECT_TRUE(s.IsEqual("Texture", 7, 7));
    EXPECT_FALSE(s.IsEqual("Tex", 3, 7));
    EXPECT_TRUE(s.IsEqualNoCase("TEXTURES", 8));
    EXPECT_TRUE(s.IsEqualNoCase("TEXTUREZZZ", 10, 7));
    EXPECT_FALSE(s.IsEqualNoCase("TEXTUREZ", 8));
}

TEST(FastString, FindTable)
{
    struct Case
    {
        const char* Needle;
        u32 From;
        bool CaseSensitive;
        u32 Expected;
    };
    // An empty needle is found at the start position itself, up to and including the end at 6. A
    // start behind the end finds nothing.
    const Case cases[] = {
        {"b", 0, true, 1},      {"b", 2, true, 4},  {"b", 5, true, FastString_NotFound},
        {"bc", 0, true, 1},     {"BC", 0, true, FastString_NotFound}, {"BC", 0, false, 1},
        {"", 3, true, 3},       {"", 6, true, 6},   {"a", 7, true, FastString_NotFound},
        {"abcabc", 0, true, 0}, {"abcabcd", 0, true, FastString_NotFound}, {"cA", 0, false, 2},
    };
    CFastString s("abcabc");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Needle << " " << c.From << " " << c.CaseSensitive);
        EXPECT_EQ(s.Find(c.Needle, u32(std::strlen(c.Needle)), c.From, c.CaseSensitive), c.Expected);
    }
    // A needle that is not terminated at its length is cut there, and nothing past it is read.
    char* needle = static_cast<char*>(std::malloc(2));
    // The heap block has exactly two bytes and no terminator, so ASan reports any read behind
    // them. With length 1 just the c counts, and from index 3 on it is found at 5.
    needle[0] = 'c';
    needle[1] = 'a';
    EXPECT_EQ(s.Find(needle, 1, 3, true), 5u);
    EXPECT_EQ(s.Find(needle, 2, 0, true), 2u);
    std::free(needle);
    // Without case, a candidate in either form: the upper one first, the lower
    // one first, one that fails before one that matches, and one at the end.
    CFastString mixed("xAbyaBzAB");
    // The letter a, in either case, stands at 1, 4 and 7, each time with a b behind it. So "ab" is
    // found at 1, and from 2 on at 4, while "az" fails at all three.
    EXPECT_EQ(mixed.Find("ab", 2, 0, false), 1u);
    EXPECT_EQ(mixed.Find("ab", 2, 2, false), 4u);
    EXPECT_EQ(mixed.Find("az", 2, 0, false), FastString_NotFound);
    EXPECT_EQ(mixed.Find("zab", 3, 0, false), 6u);
    EXPECT_EQ(mixed.Find("B", 1, 8, false), 8u);
    // A digit has no second case form, so this takes the search through a first character with
    // only one candidate.
    EXPECT_EQ(mixed.Find("1", 1, 0, false), FastString_NotFound);
    CFastString far("AxAxAxAyab");
    // The upper-case candidates at 0, 2, 4 and 6 all fail, and the match begins with the
    // lower-case letter at 8. Following one case form alone would miss it.
    EXPECT_EQ(far.Find("AB", 2, 0, false), 8u);
    EXPECT_EQ(far.Find("ay", 2, 0, false), 6u);
    // The search stops at an inner zero byte, as a C substring search does.
    CFastString z;
    z.Set("ab\0cd", 5);
    EXPECT_EQ(z.Find("cd", 2), FastString_NotFound);
}

TEST(FastString, FindCharAndReverseFindChar)
{
    CFastString s("a/b/c");
    EXPECT_EQ(s.FindChar('/'), 1u);
    EXPECT_EQ(s.FindChar('/', 2), 3u);
    EXPECT_EQ(s.FindChar('/', 4), FastString_NotFound);
    // The length itself and anything above it are accepted as a start and find nothing.
    EXPECT_EQ(s.FindChar('/', 5), FastString_NotFound);
    EXPECT_EQ(s.FindChar('/', 0xFFFFFFFFu), FastString_NotFound);
    EXPECT_EQ(s.ReverseFindChar('/'), 3u);
    // The start index is part of the search, which is why the a at 0 is found from 0. A start
    // behind the end, such as 1000, is cut to the last character.
    EXPECT_EQ(s.ReverseFindChar('/', 2), 1u);
    EXPECT_EQ(s.ReverseFindChar('/', 0), FastString_NotFound);
    EXPECT_EQ(s.ReverseFindChar('a', 0), 0u);
    EXPECT_EQ(s.ReverseFindChar('c', 1000), 4u);
    EXPECT_EQ(CFastString().ReverseFindChar('a'), FastString_NotFound);
}

// ---------------------------------------------------------------------------
// Plausibility of views
// ---------------------------------------------------------------------------

TEST(FastStringView, PlausibilityNeverFaults)
{
    EXPECT_TRUE(Text_IsPlausibleView8(CFastStringView("abc", 3)));
    // The first zero must stand exactly at the length. Here the byte at 2 is a c, and in the next
    // check the zero comes too early, at 3.
    EXPECT_FALSE(Text_IsPlausibleView8(CFastStringView("abc", 2)));
    EXPECT_FALSE(Text_IsPlausibleView8(CFastStringView("abc", 4)));
    EXPECT_TRUE(Text_IsPlausibleView8(CFastStringView()));
    // Pins the limit from both sides: 1025 characters are refused although they are terminated
    // correctly, and 1024 are accepted.
    std::string big(1025, 'x');
    EXPECT_FALSE(Text_IsPlausibleView8(CFastStringView(big.c_str(), 1025)));
    big.resize(1024);
    EXPECT_TRUE(Text_IsPlausibleView8(CFastStringView(big.c_str(), 1024)));

    // A readable page followed by an unreadable one.
    const long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* bytes = static_cast<char*>(map);
    // A plain read of the second page would now raise SIGSEGV and end the test program, so the
    // checks have to find out in another way whether the memory can be read.
    ASSERT_EQ(mprotect(bytes + page, size_t(page), PROT_NONE), 0);
    std::memset(bytes, 'y', size_t(page));
    bytes[page - 1] = 0;
    // The terminator is at page - 1, the last readable byte, so a check that touched one byte more
    // would refuse this view.
    EXPECT_TRUE(Text_IsPlausibleView8(CFastStringView(bytes + page - 5, 4)));
    EXPECT_FALSE(Text_IsPlausibleView8(CFastStringView(bytes + page - 5, 10)));
    EXPECT_FALSE(Text_IsPlausibleView8(CFastStringView(bytes + page, 3)));
    const u16* units = reinterpret_cast<const u16*>(bytes + page - 2);
    // The unit at page - 8 still consists of two fill bytes, so the zero that a length of 0 calls
    // for is missing.
    EXPECT_FALSE(Text_IsPlausibleView16(CFastStringIntView(reinterpret_cast<const u16*>(bytes + page - 8), 0)));
    // The last unit was a fill byte followed by a zero byte. Clearing its first byte makes it a
    // 16-bit zero.
    bytes[page - 2] = 0;
    EXPECT_TRUE(Text_IsPlausibleView16(CFastStringIntView(units, 0)));
    // The unit itself can be read, but the terminator would have to be in the unreadable page.
    EXPECT_FALSE(Text_IsPlausibleView16(CFastStringIntView(units, 1)));
    EXPECT_FALSE(Text_IsPlausibleView16(CFastStringIntView(reinterpret_cast<const u16*>(bytes + page), 0)));
    munmap(map, size_t(page) * 2);
}
