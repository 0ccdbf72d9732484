#include "ClassicParse.h"
#include "FastString.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(ClassicParseTest, ParseIntegerBlanksZerosAndFailures)
{
    struct Case
    {
        const char* Text;
        u32 From;
        s32 Expected;
        bool Ok;
    };
    const Case cases[] = {
        {" 4 2 ", 0, 42, true},
        {"\t-1\r\n7", 0, -17, true}, // blanks go wherever they stand
        {"0", 0, 0, true},
        {"000", 0, 0, true},
        {"x", 0, 0, false},
        {"", 0, 0, false},
        {"  \t", 0, 0, false},
        {"-0", 0, 0, false}, // a zero is believed only when written as zeros alone
        {"12abc", 0, 12, true},
        {"+7", 0, 7, true},
        {"0x10", 0, 0, false}, // base 10 only
        {"id=35", 3, 35, true},
        {"35", 2, 0, false},  // from at the length leaves nothing
        {"35", 10, 0, false}, // and beyond it too
        // A 32-bit strtol clamps.
        {"2147483647", 0, 2147483647, true},
        {"2147483648", 0, 2147483647, true},
        {"4294967295", 0, 2147483647, true},
        {"-2147483648", 0, -2147483647 - 1, true},
        {"-2147483649", 0, -2147483647 - 1, true},
        {"99999999999999999999999", 0, 2147483647, true},
    };
    for (const Case& c : cases)
    {
        s32 value = 1234;
        EXPECT_EQ(FastString_ParseInteger(CFastString(c.Text), &value, c.From), c.Ok) << '"' << c.Text << '"';
        EXPECT_EQ(value, c.Expected) << '"' << c.Text << '"';
    }
}

TEST(ClassicParseTest, ParseNaturalHexClampAndWrap)
{
    struct Case
    {
        const char* Text;
        bool Hex;
        u32 Expected;
        bool Ok;
    };
    const Case cases[] = {
        {"ff", true, 255, true},
        {"0xFF", true, 255, true},
        {" 0X1 0 ", true, 16, true},
        {"ff", false, 0, false},
        {"0x0", true, 0, false}, // a written zero must be '0's alone
        {"00", true, 0, true},
        {"4294967295", false, 4294967295u, true},
        // A 32-bit strtoul: the magnitude saturates at 32 bits, a sign then negates in 32 bits.
        {"4294967296", false, 4294967295u, true},
        {"18446744073709551616", false, 4294967295u, true},
        {"-1", false, 4294967295u, true},
        {"-4294967295", false, 1, true},
        {"-4294967296", false, 4294967295u, true},
        {"-ff", true, 0xFFFFFF01u, true},
        {"100000000", true, 4294967295u, true},
        {"\v12", false, 12, true}, // the C conversion skips the other white space itself
        {"--1", false, 0, false},
    };
    for (const Case& c : cases)
    {
        u32 value = 1234;
        EXPECT_EQ(FastString_ParseNatural(CFastString(c.Text), &value, c.Hex), c.Ok) << '"' << c.Text << '"';
        EXPECT_EQ(value, c.Expected) << '"' << c.Text << '"';
    }
}

TEST(ClassicParseTest, ParseRealWrittenZerosAndUnderflow)
{
    struct Case
    {
        const char* Text;
        float Expected;
        bool Ok;
    };
    const Case cases[] = {
        {"1.5", 1.5f, true},
        {" - 2 .25", -2.25f, true},
        {"0.000", 0.0f, true},
        {"-0e5", 0.0f, true},
        {"+0.", 0.0f, true},
        {".", 0.0f, true},
        {"0E7", 0.0f, true},
        {"abc", 0.0f, false},
        {"", 0.0f, false},
        {"1e-50", 0.0f, false}, // too small for a float: not a written zero
        {"0.0x", 0.0f, false},
        {"3.5kg", 3.5f, true},
        {"1e3", 1000.0f, true},
    };
    for (const Case& c : cases)
    {
        float value = 99.0f;
        EXPECT_EQ(FastString_ParseReal(CFastString(c.Text), &value), c.Ok) << '"' << c.Text << '"';
        EXPECT_EQ(value, c.Expected) << '"' << c.Text << '"';
    }
    float huge = 0.0f;
    EXPECT_TRUE(FastString_ParseReal(CFastString("1e50"), &huge));
    EXPECT_TRUE(std::isinf(huge));
}

TEST(ClassicParseTest, LongTextsAreCopiedWhole)
{
    std::string text(100, ' ');
    text += "12";
    text += std::string(100, ' ');
    s32 value = 0;
    EXPECT_TRUE(FastString_ParseInteger(CFastString(text.c_str()), &value));
    EXPECT_EQ(value, 12);
}

TEST(ClassicParseTest, ScanReals)
{
    struct Case
    {
        const char* Text;
        u32 Count;
        bool Ok;
        float Expected[4];
    };
    const Case cases[] = {
        {"1 2.5 -3", 3, true, {1.0f, 2.5f, -3.0f}},
        {"  1   2  ", 2, true, {1.0f, 2.0f}},
        {"1 2", 3, false, {}},
        {"1e3 2", 2, true, {1000.0f, 2.0f}}, // an exponent goes through sscanf
        {"1 2 3", 2, true, {1.0f, 2.0f}},    // done at the space after the count-th number
        {"1 2 x", 2, true, {1.0f, 2.0f}},    // whatever follows
        {"1\t2", 2, true, {1.0f, 2.0f}},     // a tab: sscanf
        {"+4 -.5", 2, true, {4.0f, -0.5f}},
        {"1 2 3 4", 4, true, {1.0f, 2.0f, 3.0f, 4.0f}},
        {"1 2 3 4 5", 5, false, {}}, // at most 4
        {"1-2", 2, true, {1.0f, -2.0f}}, // a sign after digits: sscanf splits it
        {"", 1, false, {}},
        {"1", 0, false, {}},
    };
    for (const Case& c : cases)
    {
        float values[5] = {};
        float* outs[5] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
        EXPECT_EQ(Text_ScanReals(c.Text, outs, c.Count), c.Ok) << '"' << c.Text << '"';
        if (!c.Ok)
            continue;
        for (u32 i = 0; i < c.Count; i++)
            EXPECT_EQ(values[i], c.Expected[i]) << '"' << c.Text << "\" #" << i;
    }
    EXPECT_FALSE(Text_ScanReals(nullptr, nullptr, 1));

    float x = 0, y = 0, z = 0, w = 0;
    EXPECT_TRUE(Text_ScanReals4("0.25 0.5 0.75 1", &x, &y, &z, &w));
    EXPECT_EQ(x + y + z + w, 2.5f);
    EXPECT_TRUE(Text_ScanReals1("7", &x));
    EXPECT_EQ(x, 7.0f);
}

// What a content maker writes for a number, and what looks like one to the
// readers but is not: the readers take "12abc" as 12 and "fast" as nothing.
TEST(ClassicParseTest, WholeTextNumbers)
{
    const struct
    {
        const char* Text;
        bool Real;
        bool Whole;
    } cases[] = {
        {"2", true, true},           {" -7 ", true, true},       {"+3", true, true},
        {"0.5", true, false},        {".5", true, false},        {"5.", true, false},
        {"-1e-3", true, false},      {"2E+8", true, false},      {"\t1.25\r\n", true, false},
        {"1e39", true, false},       {"", false, false},         {"  ", false, false},
        {"fast", false, false},      {"12abc", false, false},    {"1.0f", false, false},
        {"1 2", false, false},       {"nan", false, false},      {"inf", false, false},
        {"-", false, false},         {".", false, false},        {"1e", false, false},
        {"0x10", false, false},      {"1..2", false, false},     {"--1", false, false},
        {"e5", false, false},        {"1e5.5", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Text_IsRealNumber(c.Text), c.Real) << c.Text;
        EXPECT_EQ(Text_IsWholeNumber(c.Text), c.Whole) << c.Text;
    }
    EXPECT_FALSE(Text_IsRealNumber(nullptr));
    EXPECT_FALSE(Text_IsWholeNumber(nullptr));
}

} // namespace
