/*
 * Checks the command line store, which keeps slash switches and answers typed queries about them.
 * Small builders turn UTF-16 literals into engine strings and pass them to AddArg one at a time,
 * and the tests then look switches up by name, slash included, with an explicit name length. Value
 * getters are compared both when a usable value is there and when the default has to come back.
 */
#include "SystemCmdLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace
{

// The length is counted up to the first zero character, so text must not be null. The cast relies
// on u16 and char16_t having the same width.
CFastStringInt W(const char16_t* text)
{
    return CFastStringInt(reinterpret_cast<const u16*>(text), u32(std::char_traits<char16_t>::length(text)));
}

std::u16string U(const CFastStringInt& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength());
}

CSystemCmdLine Options(std::initializer_list<const char16_t*> args)
{
    CSystemCmdLine options;
    for (const char16_t* arg : args)
        options.AddArg(W(arg));
    return options;
}

// A command line holding one switch "/X" with the given value ("" for a bare "/X").
CSystemCmdLine WithValue(const char16_t* value)
{
    // Testing the first character makes "" a bare "/X" and not "/X=". The string is a named local
    // because the argument list holds a pointer into it.
    const std::u16string arg = *value ? u"/X=" + std::u16string(value) : u"/X";
    return Options({arg.c_str()});
}

s32 FindName(const CSystemCmdLine& options, const char* name)
{
    // Null goes through with length 0, since strlen must not be called on it.
    return options.Find(name, name ? u32(std::strlen(name)) : 0);
}

TEST(SystemCmdLineTest, OnlySwitchesAreKeptInOrder)
{
    // Nine arguments go in and five stay: "Mesh", the path, the empty text and "-x" do not start
    // with a slash.
    const CSystemCmdLine options = Options({u"Mesh", u"/MaxSize=1024", u"Work\\box.fbx", u"", u"/HqDds", u"/a=b=c",
                                            u"/Size=", u"/caf\u00E9=\u00E9t\u00E9", u"-x"});
    EXPECT_EQ(options.GetCount(), 5u);
    CFastStringInt text = W(u"previous");
    options.ToString(text);
    // A space follows the last switch too. An empty value loses its "=", and the accented letter
    // becomes "_" in a name but stays in a value.
    EXPECT_EQ(U(text), u"/MaxSize=1024 /HqDds /a=b=c /Size /caf_=\u00E9t\u00E9 ");
    EXPECT_EQ(U(options.GetString("/a", 2)), u"b=c");
    EXPECT_EQ(FindName(options, "/a=b"), -1);

    CSystemCmdLine none;
    // text still holds the previous line, so an empty command line has to clear it.
    none.ToString(text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(SystemCmdLineTest, FindNeedsTheSlashAndIgnoresCase)
{
    const CSystemCmdLine options = Options({u"/MaxSize=1", u"/maxsize=2", u"/caf\u00E9"});
    struct Case
    {
        const char* Name;
        s32 Index;
    };
    const Case cases[] = {
        {"maxsize", -1}, {"/MAXSIZE", 0}, {"/maxsize", 0}, // a switch given twice: its first occurrence
        {"/MaxSiz", -1}, {"/MaxSizeX", -1}, {"/", -1},      {"", -1}, {nullptr, -1}, {"/caf_", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindName(options, c.Name), c.Index) << (c.Name ? c.Name : "(null)");
    EXPECT_EQ(options.GetInt("/MAXSIZE", 8, 0), 1);
    // The length counts, not a terminator.
    EXPECT_EQ(options.Find("/MaxSizeX", 8), 0);
}

TEST(SystemCmdLineTest, BoolWords)
{
    struct Case
    {
        const char16_t* Value;
        bool Expected;
    };
    // "DISAB" is the shortest form of that word taken as false. The other false words must match
    // whole: "none", "00" and "falsey" are true.
    const Case cases[] = {
        {u"Disabled", false}, {u"disable", false}, {u"DISAB", false}, {u"disa", true}, {u"No", false},
        {u"no", false},       {u"n", false},       {u"F", false},     {u"false", false}, {u"0", false},
        {u"yes", true},       {u"2", true},        {u"none", true},   {u"00", true},   {u"falsey", true},
        {u"", true}, // a bare "/X"
    };
    // The default is the opposite of the expected result, so a value that was ignored would fail
    // the row.
    for (const Case& c : cases)
        EXPECT_EQ(WithValue(c.Value).GetBool("/X", 2, !c.Expected), c.Expected) << u32(&c - cases);
    const CSystemCmdLine options = Options({u"/Size="});
    EXPECT_TRUE(options.GetBool("/Size", 5, false));
    EXPECT_TRUE(options.GetBool("/Other", 6, true));
    EXPECT_FALSE(options.GetBool("/Other", 6, false));
}

TEST(SystemCmdLineTest, IntegersAndReals)
{
    struct IntCase
    {
        const char16_t* Value;
        s32 Expected;
    };
    // Leading digits count and the rest is dropped: "12abc" gives 12. Without digits the default
    // 77 returns, while "000" is a real zero.
    const IntCase ints[] = {
        {u"000", 0}, {u"abc", 77}, {u"12abc", 12}, {u"-5", -5},   {u"", 77},
        {u" 42\r\n", 42}, {u"\u00E9", 77}, {u"2048", 2048},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(WithValue(c.Value).GetInt("/X", 2, 77), c.Expected) << u32(&c - ints);
    EXPECT_EQ(Options({u"/Size="}).GetInt("/Size", 5, 9), 9);
    EXPECT_EQ(Options({}).GetInt("/X", 2, 9), 9);

    struct RealCase
    {
        const char16_t* Value;
        f32 Expected;
    };
    const RealCase reals[] = {{u"0.5", 0.5f}, {u"1e3", 1000.0f}, {u"0", 0.0f}, {u"-2.25", -2.25f}, {u"abc", 7.5f},
                              {u"", 7.5f}};
    for (const RealCase& c : reals)
        EXPECT_EQ(WithValue(c.Value).GetReal("/X", 2, 7.5f), c.Expected) << u32(&c - reals);
    EXPECT_EQ(Options({}).GetReal("/X", 2, 7.5f), 7.5f);
}

TEST(SystemCmdLineTest, StringsWithDefaults)
{
    const CSystemCmdLine options = Options({u"/Collection=Caf\u00E9", u"/Empty="});
    EXPECT_EQ(U(options.GetString("/collection", 11)), u"Caf\u00E9");
    EXPECT_TRUE(options.GetString("/Missing", 8).IsEmpty());
    EXPECT_TRUE(options.GetString("/Empty", 6).IsEmpty());

    CFastStringInt out = W(u"old");
    EXPECT_TRUE(options.GetStringOr("/Collection", 11, out, W(u"def")));
    EXPECT_EQ(U(out), u"Caf\u00E9");
    EXPECT_FALSE(options.GetStringOr("/Missing", 8, out, W(u"def")));
    EXPECT_EQ(U(out), u"def");
    EXPECT_FALSE(options.GetStringOr("/Missing", 8, out, out)); // the default may be out itself
    EXPECT_EQ(U(out), u"def");

    CFastString out8("old");
    EXPECT_TRUE(options.GetString8("/Collection", 11, out8, "def"));
    EXPECT_STREQ(out8.GetText(), "Caf_");
    EXPECT_FALSE(options.GetString8("/Missing", 8, out8, "def"));
    EXPECT_STREQ(out8.GetText(), "def");
    // The default points into the buffer being overwritten: "def" plus one character must arrive
    // as "ef".
    EXPECT_FALSE(options.GetString8("/Missing", 8, out8, out8.GetText() + 1));
    EXPECT_STREQ(out8.GetText(), "ef");
    EXPECT_FALSE(options.GetString8("/Missing", 8, out8, nullptr));
    EXPECT_TRUE(out8.IsEmpty());
}

} // namespace
