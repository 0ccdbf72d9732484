#include "ClassicFormatScratch.h"
#include "ClassicThread.h"
#include "FastString.h"
#include "FastStringFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Text(const CFastString& s)
{
    return std::string(s.GetText(), s.GetLength());
}

// Number appends borrow the thread's number scratch: run them on a thread that has begun.
class FastStringFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ClassicThread_Begin("FormatTest", ClassicThreadSettings{0, 0, 1}); }
    void TearDown() override { ClassicThread_End(); }
};

TEST_F(FastStringFormatTest, AppendIntegerAndNaturalGroupDigitsByThree)
{
    struct Case
    {
        s32 Value;
        const char* Expected;
    };
    const Case cases[] = {
        {0, "0"},           {-1, "-1"},          {-123, "-123"},         {-1234, "-1 234"},
        {999, "999"},       {1000, "1 000"},     {16384, "16 384"},      {1234567, "1 234 567"},
        {-2147483647 - 1, "-2 147 483 648"},     {2147483647, "2 147 483 647"},
    };
    for (const Case& c : cases)
    {
        CFastString s("n=");
        FastString_AppendInteger(s, c.Value);
        EXPECT_EQ(Text(s), std::string("n=") + c.Expected) << c.Value;
    }

    CFastString natural;
    FastString_AppendNatural(natural, 4294967295u);
    natural.Append(" ");
    FastString_AppendNatural(natural, 16384);
    natural.Append(" ");
    FastString_AppendNatural16(natural, 65535);
    EXPECT_EQ(Text(natural), "4 294 967 295 16 384 65 535");
}

TEST_F(FastStringFormatTest, SetIntegerFormattedWidthFlagAndGrouping)
{
    struct Case
    {
        s32 Value;
        bool Grouped;
        u32 MinWidth;
        char Flag;
        const char* Expected;
    };
    const Case cases[] = {
        {1234, false, 0, 0, "1234"},
        {1234, false, 6, 0, "  1234"},
        {1234, true, 8, 0, "   1 234"},
        {1234, true, 2, 0, "1 234"},   // the width never cuts
        {1234, true, 0, '+', "+1 234"}, // the sign stays in front of the first digit
        {-5, false, 4, 0, "  -5"},
        {7, false, 0, ' ', " 7"},
        {42, false, 0, '*', "42"}, // not a printf flag: ignored, never reaches vsnprintf
        {42, false, 0, 'l', "42"},
    };
    for (const Case& c : cases)
    {
        CFastString s("old");
        FastString_SetIntegerFormatted(s, c.Value, c.Grouped, c.MinWidth, c.Flag);
        EXPECT_EQ(Text(s), c.Expected) << c.Value << " width " << c.MinWidth;
    }
}

TEST_F(FastStringFormatTest, SetNaturalFormattedDecimalAndHexForms)
{
    struct Case
    {
        u32 Value;
        bool Grouped;
        u32 MinDigits;
        bool ZeroFill;
        bool Hex;
        bool Prefix;
        const char* Expected;
    };
    const Case cases[] = {
        {0x1234ABCD, true, 0, false, true, true, "0x1234 ABCD"},
        {0x1234ABCD, false, 0, false, true, true, "0x1234ABCD"},
        {0x12345, true, 0, false, true, false, "1 2345"},
        {255, false, 8, true, true, false, "000000FF"},
        {255, false, 8, false, true, false, "000000FF"}, // the precision pads hex digits anyway
        {255, true, 8, false, true, true, "0x0000 00FF"},
        {255, false, 0, false, true, true, "0xFF"},
        {5, false, 3, true, false, false, "005"},
        {5, false, 3, false, false, false, "  5"},
        {5, false, 3, false, false, true, "  5"}, // prefix ignored for decimal
        {1234567, true, 0, false, false, false, "1 234 567"},
        {1234, true, 7, true, false, false, "001 234"},
        {0, true, 0, false, false, false, "0"},
    };
    for (const Case& c : cases)
    {
        CFastString s;
        FastString_SetNaturalFormatted(s, c.Value, c.Grouped, c.MinDigits, c.ZeroFill, c.Hex, c.Prefix);
        EXPECT_EQ(Text(s), c.Expected) << c.Value << " min " << c.MinDigits;
    }
}

TEST_F(FastStringFormatTest, WideFieldsAreComplete)
{
    CFastString s;
    FastString_SetNaturalFormatted(s, 1, false, 100, true, false, false);
    EXPECT_EQ(Text(s), std::string(99, '0') + "1");
    FastString_SetNaturalFormatted(s, 0xAB, false, 40, false, true, true);
    EXPECT_EQ(Text(s), "0x" + std::string(38, '0') + "AB");
    FastString_SetIntegerFormatted(s, -3, true, 50, 0);
    EXPECT_EQ(Text(s), std::string(48, ' ') + "-3");
}

TEST_F(FastStringFormatTest, RealFixedAndPointerForms)
{
    CFastString s;
    FastString_AppendReal(s, 3.14159f);
    s.Append("|");
    FastString_AppendFixed(s, 2.5f, 2);
    s.Append("|");
    FastString_AppendFixed(s, -1.0f, 0);
    s.Append("|");
    FastString_AppendReal(s, 1e30f);
    s.Append("|");
    FastString_AppendPointer(s, reinterpret_cast<const void*>(uintptr_t(0x1000)));
    EXPECT_EQ(Text(s), "3.14|2.50|-1|1e+30|0x00001000");

    FastString_SetReal(s, 0.000123456f, 2);
    EXPECT_EQ(Text(s), "0.00012");
    // A fixed form far wider than any stack buffer is still complete.
    CFastString big;
    FastString_AppendFixed(big, 3.0e38f, 2);
    EXPECT_EQ(big.GetLength(), 42u);
    EXPECT_EQ(std::string(big.GetText() + 39), ".00");
}

TEST_F(FastStringFormatTest, HexOfBytes)
{
    const u8 digest[16] = {0xD4, 0x1D, 0x8C, 0xD9, 0x8F, 0x00, 0xB2, 0x04,
                           0xE9, 0x80, 0x09, 0x98, 0xEC, 0xF8, 0x42, 0x7E};
    CFastString s("old");
    FastString_SetHex16(s, digest, false);
    EXPECT_EQ(Text(s), "D41D8CD98F00B204E9800998ECF8427E");
    FastString_SetHex16(s, digest, true);
    EXPECT_EQ(Text(s), "0xD41D8CD98F00B204E9800998ECF8427E");
    const u8 bytes[2] = {0x0A, 0xF0};
    FastString_SetHex(s, bytes, 2, false);
    EXPECT_EQ(Text(s), "0AF0");
    FastString_SetHex(s, bytes, 0, false);
    EXPECT_EQ(Text(s), "");
}

TEST(FastStringFormatNoContextTest, AppendsWorkWithoutAThreadContext)
{
    // A thread that never began has no formatting buffers: the appends fall back
    // on temporary strings instead of failing.
    ASSERT_EQ(ClassicFormatScratch_Get(), nullptr);
    CFastString s;
    FastString_AppendNatural(s, 16384);
    FastString_AppendReal(s, 0.5f);
    EXPECT_EQ(Text(s), "16 3840.5");
}

} // namespace
