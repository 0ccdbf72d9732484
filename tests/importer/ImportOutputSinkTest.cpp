// The program's output sink: what reaches the report, and how its text grows.
#include "ImportOutputSink.h"

#include "ClassicMainThread.h"
#include "FastStringInt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

TEST(ImportOutputSinkTest, CollectsPrintableAsciiAndLineEnds)
{
    CFastStringInt output;
    ImportOutputSink sink(&output);
    sink.Write("Created a\x01"
               "b\xE9\r\n",
               14);
    sink.Write("next\tline", 9);
    const std::u16string expected = u"Created ab\r\nnext\tline";
    ASSERT_EQ(output.GetLength(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.GetText()));
}

// A run over thousands of sources writes a line for each: the text is moved to
// a bigger block a few times, not once a line.
TEST(ImportOutputSinkTest, ManyLinesMoveTheTextAFewTimesOnly)
{
    CFastStringInt output;
    ImportOutputSink sink(&output);
    constexpr u32 Lines = 20000;
    u32 moves = 0;
    const u16* block = output.GetText();
    for (u32 i = 0; i < Lines; i++)
    {
        sink.Write("Created Many\\Crate.Mesh.hvk\r\n", 29);
        if (output.GetText() != block)
        {
            moves++;
            block = output.GetText();
        }
    }
    EXPECT_EQ(output.GetLength(), 29 * Lines);
    EXPECT_LE(moves, 32u);
    const std::u16string last = u"Created Many\\Crate.Mesh.hvk\r\n";
    EXPECT_TRUE(std::equal(last.begin(), last.end(), output.GetText() + 29 * (Lines - 1)));
}

TEST(ImportOutputSinkTest, PrintfAndWideTextArriveFormatted)
{
    ClassicMainThread_Begin(0);
    {
        CFastStringInt output;
        ImportOutputSink sink(&output);
        IClassicLog::Printf(&sink, "TorvuImporter %s\r\n", "1.0");
        const u16 wide[] = {'a', 0xE9};
        sink.PrintStringInt(CFastStringInt(wide, 2)); // through UTF-8 and back
        sink.WriteNewLine();
        const std::u16string expected = u"TorvuImporter 1.0\r\na\u00E9\r\n";
        ASSERT_EQ(output.GetLength(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.GetText()));
    }
    ClassicMainThread_End();
}

} // namespace
