/*
 * Checks translation lookup and the deferred message format that feeds it. A text may start with a
 * marker, U+0091 or U+0092, and then a context between two bars; Translate looks the key up with
 * its context, and on a miss shows the given text without marker and context. Deferred formatting
 * leaves the placeholders unfilled and writes U+0091, the format, and then U+0091 and the text of
 * each argument. The fixtures supply a filled dictionary for lookups and a running thread for
 * formatting.
 */
#include "ClassicI18n.h"
#include "ClassicThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Reinterprets the pointer without copying, so the result lasts only as long as the given text.
const u16* P(const char16_t* text)
{
    return reinterpret_cast<const u16*>(text);
}

// Counts 16-bit units without the terminating zero; a marker such as U+0091 counts as one.
u32 Len(const char16_t* text)
{
    return u32(std::char_traits<char16_t>::length(text));
}

CFastStringInt W(const char16_t* text)
{
    return CFastStringInt(P(text), Len(text));
}

// Reads up to the terminating zero, whereas the overload below takes the stored length.
std::u16string U(const u16* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

std::u16string U(const CFastStringInt& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength());
}

// Wide text pieces between U+0091 marks, the first mark at the start.
std::vector<std::u16string> SplitDeferred(const CFastStringInt& s)
{
    std::vector<std::u16string> pieces;
    const std::u16string text = U(s);
    // Text without a leading mark gives no pieces, so a result that was not deferred shows up as
    // an empty list.
    if (text.empty() || text[0] != u'\u0091')
        return pieces;
    size_t start = 1;
    for (;;)
    {
        const size_t mark = text.find(u'\u0091', start);
        // Two marks in a row, or a mark at the very end, give an empty piece. An empty argument is
        // therefore still counted.
        pieces.push_back(text.substr(start, mark == std::u16string::npos ? std::u16string::npos : mark - start));
        if (mark == std::u16string::npos)
            return pieces;
        start = mark + 1;
    }
}

TEST(ClassicI18nTest, EmptyDictionaryStripsMarkerAndContext)
{
    CClassicI18n dictionary;
    EXPECT_STREQ(dictionary.GetLanguage(), "xx");
    struct Case
    {
        const char16_t* Text;
        const char16_t* Shown;
    };
    const Case cases[] = {
        {u"\u0091Hello", u"Hello"},
        {u"\u0092Hello", u"Hello"},
        {u"Hello", u"Hello"},
        {u"|menu|Open", u"Open"},
        {u"\u0091|menu|Open", u"Open"},
        {u"|Open", u"|Open"}, // no second bar: shown whole
        {u"||Open", u"Open"},
        {u"|menu|", u""},
        {u"a|b|c", u"a|b|c"}, // bars count only at the start
        {u"\u0091\u0091x", u"\u0091x"}, // one marker is removed
    };
    for (const Case& c : cases)
    {
        // The result is a pointer, and the range check below includes the end of the text:
        // "|menu|" leaves nothing to show and yields its own terminating zero.
        const u16* shown = dictionary.Translate(P(c.Text), Len(c.Text));
        EXPECT_EQ(U(shown), c.Shown);
        // Without a translation the result lies inside the given text.
        EXPECT_TRUE(shown >= P(c.Text) && shown <= P(c.Text) + Len(c.Text));
    }
    // Compares addresses: a lone marker, an empty text and a null text give the shared empty text,
    // not a pointer into the input.
    EXPECT_EQ(dictionary.Translate(P(u"\u0091"), 1), FastStringInt_GetEmptyText());
    EXPECT_EQ(dictionary.Translate(P(u""), 0), FastStringInt_GetEmptyText());
    EXPECT_EQ(dictionary.Translate(nullptr, 0), FastStringInt_GetEmptyText());
    EXPECT_EQ(dictionary.FindEntry(P(u"Hello")), -1);
    EXPECT_EQ(dictionary.FindEntry(nullptr), -1);
}

TEST(ClassicI18nTest, SkipContextPrefix8)
{
    struct Case
    {
        const char* Text;
        const char* Shown;
    };
    // Unlike Translate, this skips to the end when the second bar is missing: "|Open" gives ""
    // here but is shown whole there. One context is removed, so "|Shadows|High" gives "High".
    const Case cases[] = {
        {"|menu|Open", "Open"}, {"|Open", ""}, {"Open", "Open"}, {"||Open", "Open"}, {"", ""}, {"|Shadows|High", "High"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Text_SkipContextPrefix8(c.Text), c.Shown) << c.Text;
    EXPECT_STREQ(Text_SkipContextPrefix8(nullptr), "");
}

TEST(ClassicI18nTest, GlobalDictionaryIsEmpty)
{
    // Repeated calls must return the same object.
    EXPECT_EQ(ClassicI18n_Get(), ClassicI18n_Get());
    EXPECT_EQ(ClassicI18n_Get()->GetEntryCount(), 0u);
    EXPECT_EQ(U(ClassicI18n_TranslateText(P(u"\u0091|menu|Open"))), u"Open");
    EXPECT_EQ(ClassicI18n_TranslateText(nullptr), FastStringInt_GetEmptyText());
}

class ClassicI18nFilledTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keys and translations pair up by index, and the tests refer to these positions. Entries
        // 0 and 1 differ only by context, entry 3 has an empty context, entry 4 lacks its second
        // bar, and entry 5 repeats the key of entry 0.
        const char16_t* keys[] = {u"Open", u"|menu|Open", u"Save", u"||Hidden", u"|Quit", u"Open"};
        const char16_t* translations[] = {u"Ouvrir", u"|menu|Ouvrir le menu", u"Enregistrer",
                                          u"Cach\u00E9",  u"|Quitter",             u"Second"};
        const u16* keyTexts[6];
        const u16* translationTexts[6];
        for (u32 i = 0; i < 6; i++)
        {
            keyTexts[i] = P(keys[i]);
            translationTexts[i] = P(translations[i]);
        }
        ASSERT_TRUE(Dictionary.Fill(keyTexts, translationTexts, 6, "fr"));
    }

    CClassicI18n Dictionary;
};

TEST_F(ClassicI18nFilledTest, LookupWithAndWithoutContext)
{
    EXPECT_STREQ(Dictionary.GetLanguage(), "fr");
    EXPECT_EQ(Dictionary.GetEntryCount(), 6u);
    struct Case
    {
        const char16_t* Text;
        const char16_t* Shown;
        // True when the result comes from the dictionary and so lies outside the given text.
        bool Translated;
    };
    // A missing context does not fall back to the plain key: "|file|Open" shows "Open" although
    // entry 0 would give "Ouvrir".
    const Case cases[] = {
        {u"Open", u"Ouvrir", true},
        {u"\u0091Open", u"Ouvrir", true},
        {u"\u0092Open", u"Ouvrir", true},
        {u"|menu|Open", u"Ouvrir le menu", true}, // the context tells the keys apart
        {u"|file|Open", u"Open", false},          // missing: the key without its context
        {u"open", u"open", false},                // keys compare with letter case
        {u"Missing", u"Missing", false},
        {u"||Hidden", u"Hidden", false}, // held, but never looked up
        {u"|Quit", u"|Quitter", true},   // translation without a second bar: shown whole
        {u"Save", u"Enregistrer", true},
    };
    for (const Case& c : cases)
    {
        const u16* shown = Dictionary.Translate(P(c.Text), Len(c.Text));
        EXPECT_EQ(U(shown), c.Shown);
        // A pointer into the given text means no translation was found, which the shown text alone
        // would not prove.
        const bool inText = shown >= P(c.Text) && shown <= P(c.Text) + Len(c.Text);
        EXPECT_EQ(inText, !c.Translated);
    }
    EXPECT_EQ(Dictionary.FindEntry(P(u"||Hidden")), -1);
    // A key given twice is found at its first entry.
    EXPECT_EQ(Dictionary.FindEntry(P(u"Open")), 0);
}

TEST_F(ClassicI18nFilledTest, UsedFlagsCountEachEntryOnce)
{
    EXPECT_EQ(Dictionary.GetUsedCount(), 0u);
    // A failed lookup marks nothing as used.
    Dictionary.Translate(P(u"Missing"), 7);
    EXPECT_EQ(Dictionary.GetUsedCount(), 0u);
    // The length includes the marker, hence 5 here and 4 on the next line. Both calls reach entry
    // 2, so the count rises by one.
    Dictionary.Translate(P(u"\u0091Save"), 5);
    Dictionary.Translate(P(u"Save"), 4);
    EXPECT_EQ(Dictionary.GetUsedCount(), 1u);
    EXPECT_TRUE(Dictionary.IsUsed(2));
    EXPECT_FALSE(Dictionary.IsUsed(0));
    // FindEntry marks an entry as Translate does. The key "||Hidden" is not found, so entry 3
    // stays unused and the count goes from 1 to 2.
    Dictionary.FindEntry(P(u"|menu|Open"));
    Dictionary.FindEntry(P(u"||Hidden"));
    EXPECT_EQ(Dictionary.GetUsedCount(), 2u);
    EXPECT_TRUE(Dictionary.IsUsed(1));
    EXPECT_FALSE(Dictionary.IsUsed(3));
    // An index beyond the six entries reads as unused.
    EXPECT_FALSE(Dictionary.IsUsed(99));
}

TEST_F(ClassicI18nFilledTest, ClearEmptiesEverything)
{
    // Marks an entry first, so that the zero used count below shows that Clear resets the flags
    // too.
    Dictionary.FindEntry(P(u"Save"));
    Dictionary.Clear();
    EXPECT_EQ(Dictionary.GetEntryCount(), 0u);
    EXPECT_EQ(Dictionary.GetUsedCount(), 0u);
    EXPECT_FALSE(Dictionary.IsUsed(2));
    EXPECT_STREQ(Dictionary.GetLanguage(), "xx");
    EXPECT_EQ(Dictionary.FindEntry(P(u"Save")), -1);
    EXPECT_EQ(U(Dictionary.Translate(P(u"Save"), 4)), u"Save");
}

TEST(ClassicI18nTest, ManyKeysEachFoundAtItsEntry)
{
    // Enough keys for many collisions along the probes.
    const u32 count = 3000;
    // Sized once up front: a growing vector would move its strings, and a short string that keeps
    // its characters inside the object would leave the pointers in keyTexts dangling.
    std::vector<std::u16string> keys(count);
    std::vector<const u16*> keyTexts(count);
    for (u32 i = 0; i < count; i++)
    {
        // Distinct numbers give distinct keys; the largest product, 2999 x 7919 = 23749081, does
        // not wrap in 32 bits.
        const std::string number = std::to_string(i * 7919u);
        keys[i] = u"key " + std::u16string(number.begin(), number.end());
        keyTexts[i] = P(keys[i].c_str());
    }
    CClassicI18n dictionary;
    // The keys serve as their own translations, as this test looks at entry indices only.
    ASSERT_TRUE(dictionary.Fill(keyTexts.data(), keyTexts.data(), count, "a language code longer than 31 characters"));
    // The language code is cut to its first 31 characters.
    EXPECT_EQ(std::string(dictionary.GetLanguage()), std::string("a language code longer than 31 characters", 31));
    for (u32 i = 0; i < count; i++)
        ASSERT_EQ(dictionary.FindEntry(keyTexts[i]), s32(i)) << i;
    // Each successful search above marked its entry, so all of them now count as used.
    EXPECT_EQ(dictionary.GetUsedCount(), count);
    EXPECT_EQ(dictionary.FindEntry(P(u"key missing")), -1);
    EXPECT_EQ(dictionary.FindEntry(P(u"")), -1);
}

TEST(ClassicI18nTest, FillRefusesMoreEntriesThanTheIndexCanName)
{
    // One entry over the limit. The same one-letter key fills every slot, so the count alone is
    // the reason for refusal.
    std::vector<const u16*> keys(ClassicI18n_MaxEntries + 1, P(u"k"));
    CClassicI18n dictionary;
    // A refused Fill leaves this dictionary empty with its default language, and the same object
    // can be filled afterwards.
    EXPECT_FALSE(dictionary.Fill(keys.data(), keys.data(), u32(keys.size()), "de"));
    EXPECT_EQ(dictionary.GetEntryCount(), 0u);
    EXPECT_STREQ(dictionary.GetLanguage(), "xx");
    // Null texts count as empty.
    const u16* keyTexts[] = {P(u"k"), nullptr};
    const u16* translationTexts[] = {nullptr, P(u"t")};
    // A null language leaves the default code in place.
    ASSERT_TRUE(dictionary.Fill(keyTexts, translationTexts, 2, nullptr));
    EXPECT_STREQ(dictionary.GetLanguage(), "xx");
    // Key "k" is found with an empty translation, so nothing is shown; the key does not stand in
    // for it.
    EXPECT_EQ(U(dictionary.Translate(P(u"k"), 1)), u"");
}

class ClassicI18nDeferredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClassicThread_Begin("I18nTest", ClassicThreadSettings{0, 0, 1});
        ClassicI18n_StaticInit();
    }
    void TearDown() override
    {
        // Takes the formatter out before the thread ends, the reverse of the order in SetUp, so it
        // is not left registered for later tests.
        FastMsgArgs_SetDeferredFormatter(nullptr);
        ClassicThread_End();
    }
};

TEST_F(ClassicI18nDeferredTest, EightBitFormatKeepsTabAndLineEnds)
{
    // Starts with a text of its own, to show that formatting replaces it and does not append.
    CFastStringInt out = W(u"previous");
    FastStringInt_Format1(out, CFastMsgArgs("Error in %1 \r\n", W(u"abc"), FastMsgMode_Deferred));
    EXPECT_EQ(U(out), u"\u0091Error in %1 \r\n\u0091abc");

    // Other modes still format in place.
    FastStringInt_Format1(out, CFastMsgArgs("Error in %1", W(u"abc")));
    EXPECT_EQ(U(out), u"Error in abc");
}

TEST_F(ClassicI18nDeferredTest, FormatAndArgumentTexts)
{
    struct Case
    {
        const char* Format8;         // null: the wide format
        const char16_t* WideFormat;
        // The optional third value of the text decides about control characters: with 1 they are
        // removed except for the tab, with 0 they are carried unchanged, as the two cases with
        // `controls` show.
        SFastMsgText Arg;
        std::u16string Expected;
    };
    // Five characters. The literal is split because "\x02b" would be read as one hex escape.
    const char16_t controls[] = u"a\x02" u"b\tc";
    // The 8-bit format loses 0x01, 0x7F and 0xE9 but keeps its tab. A wide format loses one
    // leading marker before U+0091 is written, so U+0092 turns into U+0091, and a doubled marker
    // stays doubled.
    const Case cases[] = {
        {"tab\t\x01\x7F" "caf\xE9", nullptr, SFastMsgText(P(u"x"), 1), u"\u0091tab\tcaf\u0091x"},
        {nullptr, u"\u0092Lost %1\x01!", SFastMsgText(P(u"x"), 1), u"\u0091Lost %1!\u0091x"},
        {nullptr, u"\u0091\u0091twice", SFastMsgText(P(u"x"), 1), u"\u0091\u0091twice\u0091x"},
        {"%1", nullptr, SFastMsgText(P(controls), 5, 1), u"\u0091%1\u0091ab\tc"},
        {"%1", nullptr, SFastMsgText(P(controls), 5, 0), u"\u0091%1\u0091a\x02" u"b\tc"},
        {"%1", nullptr, SFastMsgText(P(u""), 0), u"\u0091%1\u0091"},
    };
    for (const Case& c : cases)
    {
        CFastStringInt out;
        if (c.Format8)
            FastStringInt_Format1(out, CFastMsgArgs(c.Format8, c.Arg, FastMsgMode_Deferred));
        else
            FastStringInt_Format1W(out, CFastMsgArgs(SFastMsgText(P(c.WideFormat), Len(c.WideFormat)), c.Arg,
                                                     FastMsgMode_Deferred));
        EXPECT_EQ(U(out), c.Expected);
    }
}

TEST_F(ClassicI18nDeferredTest, RoundTripKeepsFormatAndArguments)
{
    // The last argument is empty on purpose: it must still arrive as a fifth piece after the
    // format and three texts.
    const CFastStringInt a = W(u"mesh.fbx"), b = W(u"12"), c = W(u"\u00E9t\u00E9"), d = W(u"");
    CFastStringInt out;
    FastStringInt_Format4(out, CFastMsgArgs("%1: %2 of %3 (%4)\r\n", a, b, c, d, FastMsgMode_Deferred));
    const std::vector<std::u16string> pieces = SplitDeferred(out);
    const std::vector<std::u16string> expected = {u"%1: %2 of %3 (%4)\r\n", u"mesh.fbx", u"12", u"\u00E9t\u00E9", u""};
    EXPECT_EQ(pieces, expected);

    // The deferred text can itself be shown later: it is a marked key.
    CClassicI18n dictionary;
    // Only the leading marker is removed. The arguments still follow the format in the shown text,
    // so just its start is compared.
    EXPECT_EQ(U(dictionary.Translate(out.GetText(), out.GetLength())).substr(0, 4), u"%1: ");

    // Fewer arguments than the format names: only those given are carried.
    FastStringInt_Format2(out, CFastMsgArgs("%1 %2 %3", a, b, c, FastMsgMode_Deferred));
    // The format and two arguments; the unfilled %3 adds no piece.
    EXPECT_EQ(SplitDeferred(out).size(), 3u);
}

TEST_F(ClassicI18nDeferredTest, ArgumentMayBeTheDestination)
{
    CFastStringInt out = W(u"first line");
    // The old text of `out` must be read before it is overwritten, as it appears again in the
    // result.
    FastStringInt_Format2(out, CFastMsgArgs("%1 and %2", out, W(u"more"), FastMsgMode_Deferred));
    EXPECT_EQ(U(out), u"\u0091%1 and %2\u0091first line\u0091more");

    CFastStringInt wide = W(u"\u0091%1 again");
    // One string is format, argument and destination at once. The format gives up its own marker
    // for the new one while the argument keeps its marker, hence two marks in a row.
    FastStringInt_Format1W(wide, CFastMsgArgs(wide, wide, FastMsgMode_Deferred));
    EXPECT_EQ(U(wide), u"\u0091%1 again\u0091\u0091%1 again");
}

} // namespace
