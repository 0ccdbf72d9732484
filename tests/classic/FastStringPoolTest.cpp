/*
 * Checks two text pools, one of 8-bit and one of 16-bit units, that keep added texts in one shared
 * buffer and hand out views into it. Each text is stored with a closing zero, and a growing buffer
 * may move. The tests therefore add texts and then walk the buffer from view to view with one
 * template helper that serves both pools, after growth and again after Compact.
 */
#include "FastStringIntPool.h"
#include "FastStringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Units(const CFastStringIntView& view)
{
    return std::u16string(reinterpret_cast<const char16_t*>(view.Text), view.Length);
}

// Every view must point at its own text inside the buffer, back to back.
template <class TPool>
void ExpectViewsWalkTheBuffer(const TPool& pool)
{
    u32 offset = 0;
    for (u32 i = 0; i < pool.GetCount(); i++)
    {
        EXPECT_EQ(pool[i].Text, pool.Chars.Items + offset) << "view " << i;
        EXPECT_EQ(pool[i].Text[pool[i].Length], 0) << "view " << i;
        // The extra one is the closing zero, so an empty text still takes one unit. Ending exactly
        // at the used count rules out gaps and leftovers.
        offset += pool[i].Length + 1;
    }
    EXPECT_EQ(offset, pool.Chars.Count);
}

} // namespace

TEST(FastStringPool, TextsLieBackToBackAndSurviveGrowth)
{
    CFastStringPool pool;
    std::vector<std::string> texts;
    for (int i = 0; i < 200; i++)
    {
        texts.push_back("name" + std::to_string(i * 37));
        // The returned view is checked before the next Add, which may move the buffer. Older texts
        // are read again through the pool.
        const CFastStringView view = pool.Add(texts.back().data(), u32(texts.back().size()));
        ASSERT_EQ(view.Length, texts.back().size());
        EXPECT_EQ(std::string(view.Text, view.Length), texts.back());
    }
    ExpectViewsWalkTheBuffer(pool);
    for (u32 i = 0; i < pool.GetCount(); i++)
        EXPECT_EQ(std::string(pool[i].Text, pool[i].Length), texts[i]);

    pool.Compact();
    EXPECT_EQ(pool.Chars.GetCapacity(), pool.Chars.Count);
    EXPECT_EQ(pool.Views.GetCapacity(), pool.Views.Count);
    ExpectViewsWalkTheBuffer(pool);
    EXPECT_EQ(std::string(pool[199].Text, pool[199].Length), texts[199]);
}

TEST(FastStringPool, EmptyTextsAndInnerZerosKeepTheWalkExact)
{
    CFastStringPool pool;
    pool.Add("a", 1);
    pool.Add(nullptr, 0);
    pool.Add("b\0c", 3);
    pool.Add("", 0);
    pool.Add("dd", 2);
    ASSERT_EQ(pool.GetCount(), 5u);
    EXPECT_EQ(pool.Chars.Count, 2u + 1 + 4 + 1 + 3);
    pool.Compact();
    ExpectViewsWalkTheBuffer(pool);
    EXPECT_EQ(std::string(pool[2].Text, 3), std::string("b\0c", 3));
    // Built without a length, so this relies on the closing zero in the buffer.
    EXPECT_EQ(std::string(pool[4].Text), "dd");
}

TEST(FastStringPool, AddingOneOfItsOwnTextsWhileTheBufferMoves)
{
    CFastStringPool pool;
    pool.Add("abcdef", 6);
    ASSERT_EQ(pool.Chars.GetCapacity(), 7u); // full: the next add moves the buffer
    // The source lies in the buffer that is being replaced, so its three characters must be copied
    // before the old memory goes away.
    const CFastStringView copy = pool.Add(pool[0].Text + 2, 3);
    EXPECT_EQ(std::string(copy.Text, copy.Length), "cde");
    ExpectViewsWalkTheBuffer(pool);
}

TEST(FastStringIntPool, WideTextsAndUtf8Input)
{
    CFastStringIntPool pool;
    const u16 wide[] = {'h', 0xE9, 'l'};
    pool.Add(wide, 3);
    // A 2-byte, a 3-byte and a 4-byte form, a BOM (skipped) and a tab (kept).
    const char utf8[] = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBB\xBF\t!";
    const CFastStringIntView view = pool.AddUtf8(utf8, u32(sizeof(utf8) - 1));
    // U+1F600 becomes a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(Units(view), (std::u16string{0xE9, 0x20AC, 0xD83D, 0xDE00, '\t', '!'}));
    // A zero byte ends the text; bytes past len are never read.
    const char stop[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(Units(pool.AddUtf8(stop, 4)), u"ab");
    const char cut[] = {'x', '\xE2', '\x82'}; // a form cut by the length
    EXPECT_EQ(Units(pool.AddUtf8(cut, 3)), u"x");
    EXPECT_EQ(Units(pool.AddUtf8(nullptr, 0)), u"");
    pool.Compact();
    ExpectViewsWalkTheBuffer(pool);
    EXPECT_EQ(Units(pool[0]), (std::u16string{'h', 0xE9, 'l'}));
    EXPECT_EQ(pool[1].Length, 6u);
}
