/*
 * Checks that the console sink turns each write into complete output lines, adding "\n" only where
 * the text does not already end in one. Temporary files take the place of the console, so the
 * written bytes can be read back and compared exactly.
 */
#include "ClassicLogConsoleSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Writes one text through the log interface to a fresh temporary file and returns all the bytes
// found there.
std::string WrittenBy(const char* text, u32 len)
{
    FILE* file = tmpfile();
    EXPECT_NE(file, nullptr);
    ClassicLogConsoleSink sink(file);
    IClassicLog& log = sink;
    log.Write(text, len);
    std::string written;
    // Moves back to the start; a stream must also be repositioned between writing and reading.
    rewind(file);
    for (int c = fgetc(file); c != EOF; c = fgetc(file))
        written += char(c);
    fclose(file);
    return written;
}

TEST(ClassicLogConsoleSinkTest, EveryTextBecomesExactlyOneLine)
{
    struct Case
    {
        const char* Text;
        u32 Len;
        std::string Expected;
    };
    const Case cases[] = {
        {"Created a.Mesh.hvk\r\n", 20, "Created a.Mesh.hvk\r\n"}, // already a line: no second line end
        {"done\n", 5, "done\n"},
        {"partial", 7, "partial\n"},
        {"", 0, "\n"},
        {"cut\0hidden", 10, "cut\n"},      // stops at the first zero byte, as puts
        {"abc\r\nrest", 5, "abc\r\n"},     // and at len
        {"two\r\nlines", 10, "two\r\nlines\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrittenBy(c.Text, c.Len), c.Expected) << '"' << c.Text << '"';
}

TEST(ClassicLogConsoleSinkTest, PrintfThroughTheSink)
{
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    ClassicLogConsoleSink sink(file);
    IClassicLog::Printf(&sink, "TorvuImporter %s\r\n", "1.0");
    IClassicLog::Printf(&sink, "%d files", 3);
    rewind(file);
    char buffer[64] = {};
    const size_t read = fread(buffer, 1, sizeof(buffer) - 1, file);
    fclose(file);
    // The first text brings its own line end, the second gets one added.
    EXPECT_EQ(std::string(buffer, read), "TorvuImporter 1.0\r\n3 files\n");
}

} // namespace
