/*
 * Checks printf-style formatting into narrow and wide strings, into a linear allocator and into a
 * caller's sink. The fixture begins a thread before a test and ends it afterwards, and the
 * allocator test borrows the scratch memory of that thread's context. Texts are compared by their
 * stored length, so lost or surplus characters show. The cases concentrate on what shared
 * formatting state could spoil: arguments that point into the target, long texts, formatting from
 * inside a sink, and a process locale with a decimal comma.
 */
#include "ClassicFormatScratch.h"
#include "ClassicParse.h"
#include "ClassicPrintf.h"
#include "ClassicThread.h"
#include "ClassicThreadContext.h"
#include "FastLinearAllocator.h"
#include "FastString.h"
#include "FastStringFormat.h"
#include "FastStringInt.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <clocale>
#include <string>

namespace
{

std::string Text(const CFastString& s)
{
    // Built from pointer and length, so an embedded zero or a wrong stored length is not hidden as
    // it would be by reading up to the terminator.
    return std::string(s.GetText(), s.GetLength());
}

class ClassicPrintfTest : public ::testing::Test
{
protected:
    void SetUp() override { ClassicThread_Begin("PrintfTest", ClassicThreadSettings{0x10000, 0, 1}); }
    void TearDown() override { ClassicThread_End(); }
};

TEST_F(ClassicPrintfTest, FormatReplacesAndAppendFormatAppends)
{
    CFastString s("old");
    FastString_Format(s, "%d-%s", 42, "x");
    EXPECT_EQ(Text(s), "42-x");
    // The largest u64, which would print as -1 if taken as signed and as 4294967295 if cut to 32
    // bits.
    FastString_AppendFormat(s, " %" PRIu64, u64(18446744073709551615ull));
    EXPECT_EQ(Text(s), "42-x 18446744073709551615");
    FastString_Format(s, "%s", "");
    EXPECT_EQ(Text(s), "");
    // The string's own text as an argument is read before the string changes.
    s.Set("self");
    FastString_Format(s, "[%s|%s]", s.GetText(), s.GetText());
    EXPECT_EQ(Text(s), "[self|self]");
    // Growing the string may move the storage the argument points into; the 11 characters must
    // still arrive intact and double to 22.
    FastString_AppendFormat(s, "%s", s.GetText());
    EXPECT_EQ(Text(s), "[self|self][self|self]");
}

TEST_F(ClassicPrintfTest, TextsBeyondTheBufferAreComplete)
{
    // With the closing '>' the first two lengths format to 4000 and 4001 characters. A text cut
    // short would lose that '>' and fail the length check.
    for (const u32 length : {3999u, 4000u, 5000u, 100000u})
    {
        const std::string long_text(length, 'q');
        CFastString s("<");
        FastString_AppendFormat(s, "%s>", long_text.c_str());
        ASSERT_EQ(s.GetLength(), length + 2) << length;
        EXPECT_EQ(Text(s), "<" + long_text + ">");
    }
}

// A sink that formats again while the outer text is still being handed over.
struct NestedSink
{
    // OuterBefore and OuterAfter are copied from the same received pointer, before and after the
    // inner formatting, so a difference means the inner call wrote over the outer text.
    std::string OuterBefore;
    std::string OuterAfter;
    std::string Inner;
    u32 NestingSeen = 0;
};

void FormatWhileReceiving(void* context, const char* text, u32 length)
{
    NestedSink& sink = *static_cast<NestedSink*>(context);
    sink.OuterBefore.assign(text, length);
    // Read while the outer call is still delivering its text, so the count is 1 here; the test
    // expects 0 again once that call has returned.
    sink.NestingSeen = ClassicFormatScratch_Get()->PrintfNesting;
    CFastString inner;
    // The temporary string lives until the end of this full expression, so its c_str() stays valid
    // for the whole call.
    FastString_Format(inner, "inner %d %s", 7, std::string(4500, 'i').c_str());
    sink.Inner = Text(inner);
    sink.OuterAfter.assign(text, length);
}

void FormatToSink(ClassicPrintf_Sink sink, void* context, const char* format, ...)
{
    // ClassicPrintf_FormatTo takes a va_list, so this wrapper turns the variable arguments into
    // one, and ends it in the same function as the language demands.
    va_list args;
    va_start(args, format);
    ClassicPrintf_FormatTo(sink, context, format, args);
    va_end(args);
}

TEST_F(ClassicPrintfTest, NestedFormattingDoesNotCorruptTheOuterText)
{
    NestedSink sink;
    FormatToSink(FormatWhileReceiving, &sink, "outer %s %d", "text", 1);
    EXPECT_EQ(sink.OuterBefore, "outer text 1");
    EXPECT_EQ(sink.OuterAfter, "outer text 1");
    EXPECT_EQ(sink.Inner, "inner 7 " + std::string(4500, 'i'));
    EXPECT_EQ(sink.NestingSeen, 1u);
    EXPECT_EQ(ClassicFormatScratch_Get()->PrintfNesting, 0u);
}

TEST_F(ClassicPrintfTest, AConversionTheLibraryRefusesGivesAnEmptyTextAndEnds)
{
    // A precision beyond int makes vsnprintf fail: growing the buffer cannot
    // help, so the scheme gives up after its bounded retries.
    char format[32];
    // The doubled percent sign yields a literal one, so the format built here is "%.4294967295f".
    snprintf(format, sizeof(format), "%%.%uf", 4294967295u);
    CFastString s("kept");
    // A refused conversion counts as an empty text: appending it leaves "kept" alone, while Format
    // below replaces the old text with nothing.
    FastString_AppendFormat(s, format, 1.0);
    EXPECT_EQ(Text(s), "kept");
    FastString_Format(s, format, 1.0);
    EXPECT_EQ(Text(s), "");
}

TEST_F(ClassicPrintfTest, WideAppendFormatKeepsOnlyPrintableAscii)
{
    CFastStringInt s(reinterpret_cast<const u16*>(u"a"), 1);
    // The literal is split after \xE9 because a hex escape swallows all following hex digits, and
    // 'c' is one. The bytes 01 and E9 are dropped, while tab, carriage return and line feed stay.
    FastStringInt_AppendFormat(s, "%s|%d\r\n", "b\x01\xE9" "c\t", 5);
    const std::u16string expected = u"ab" u"c\t|5\r\n";
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength()), expected);
}

TEST_F(ClassicPrintfTest, FormatToAllocatorCopiesIntoTheScope)
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    ASSERT_NE(context, nullptr);
    CFastLinearAllocator& allocator = context->Scratch;
    const u32 usedBefore = allocator.GetUsedSize();
    {
        CFastLinearAllocatorScope scope(allocator);
        const char* text = nullptr;
        u32 length = 99;
        auto format = [&](const char* fmt, ...) {
            va_list args;
            va_start(args, fmt);
            Text_FormatToAllocator(&text, &length, scope, fmt, args);
            va_end(args);
        };
        format("%s=%d", "count", 12);
        ASSERT_NE(text, nullptr);
        // The length is 8 without the terminator; reading length + 1 characters proves that the
        // zero was copied too, which is why the expected literal gives its size, 9, explicitly.
        EXPECT_EQ(std::string(text, length + 1), std::string("count=12\0", 9));
        EXPECT_GE(allocator.GetUsedSize(), usedBefore + 9);

        // An empty result is reported as a null pointer with length 0, not as a pointer to an
        // empty text, so callers must not read through it unchecked.
        format("%s", "");
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(length, 0u);

        // More than the allocator holds: {null, 0}.
        format("%s", std::string(0x20000, 'z').c_str());
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(length, 0u);
    }
    // The scope has ended, so the allocator must be back at its earlier level; the text pointers
    // obtained inside are no longer valid.
    EXPECT_EQ(allocator.GetUsedSize(), usedBefore);
}

// The process locale must not leak into any conversion: set one that writes
// reals with a decimal comma and check every direction.
TEST_F(ClassicPrintfTest, RealsUseTheCLocaleWhateverTheProcessLocale)
{
    // A null name only queries the locale. The answer is copied because later setlocale calls may
    // overwrite the returned text.
    const std::string previous = setlocale(LC_ALL, nullptr);
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
    bool commaLocale = false;
    for (const char* name : candidates)
        if (setlocale(LC_ALL, name) && localeconv()->decimal_point[0] == ',')
        {
            commaLocale = true;
            break;
        }
    if (!commaLocale)
    {
        // GTEST_SKIP returns from the test, so the locale has to be restored before it.
        setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }

    CFastString s;
    FastString_Format(s, "%.2f", 2.5);
    FastString_AppendFormat(s, " ");
    FastString_AppendFixed(s, 0.25f, 3);
    s.Append(" ");
    FastString_AppendReal(s, 3.14159f);
    EXPECT_EQ(Text(s), "2.50 0.250 3.14");

    float real = 0.0f;
    EXPECT_TRUE(FastString_ParseReal(CFastString("2.75"), &real));
    EXPECT_EQ(real, 2.75f);
    float a = 0.0f;
    float b = 0.0f;
    EXPECT_TRUE(Text_ScanReals2("1.5e1 2.25", &a, &b)); // the sscanf path
    EXPECT_EQ(a, 15.0f);
    EXPECT_EQ(b, 2.25f);

    // The locale belongs to the whole process and would otherwise carry over into later tests.
    setlocale(LC_ALL, previous.c_str());
}

} // namespace
