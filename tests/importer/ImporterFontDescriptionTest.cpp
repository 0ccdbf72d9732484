// The Font command's description reader on texts in memory: the character set
// is each code once, however often a description names it.
#include "ImporterFontDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

SImporterFontDescription Read(const std::string& characters)
{
    const std::string text = "<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"" + characters + "\"/>";
    SImporterFontDescription description;
    std::string why;
    EXPECT_TRUE(ImporterFontDescription_Read(text.data(), text.size(), description, &why)) << why;
    return description;
}

TEST(ImporterFontDescription, NamesEachCodeOnceInOrder)
{
    const struct
    {
        const char* Characters;
        std::vector<u32> Codes;
    } Cases[] = {
        {"65-70,60-66,68", {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70}},
        {"0x41,65,0x41-0x41", {65}},
        {"10-11,12-13", {10, 11, 12, 13}},
        {"0xD7FF-0xE000", {0xD7FF, 0xE000}},
    };
    for (const auto& c : Cases)
        EXPECT_EQ(Read(c.Characters).Codes, c.Codes) << c.Characters;
}

// The whole code space named a thousand times over (a 12 KB description)
// is the code space once, not a thousand copies of it.
TEST(ImporterFontDescription, ASetNamedOverAndOverIsNoLargerThanTheCodeSpace)
{
    std::string characters = "0-0x10FFFF";
    for (int i = 1; i < 1000; i++)
        characters += ",0-0x10FFFF";
    const std::vector<u32> codes = Read(characters).Codes;
    EXPECT_EQ(codes.size(), 0x110000u - 0x800u) << "every code but the surrogates";
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 0u);
    EXPECT_EQ(codes.back(), 0x10FFFFu);
}

} // namespace

namespace
{

// An attribute value may hold line breaks and tabs; the message that quotes
// it stays one line.
TEST(ImporterFontDescription, AMessageQuotingAValueIsOneLine)
{
    const struct
    {
        const char* Text;
        const char* Why;
    } Cases[] = {
        {"<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"65,\n66x\"/>",
         "Characters: \"\\x0A66x\" is not a code or a range of codes"},
        {"<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"70-\r\n60\"/>", "Characters: the range \"70-\\x0A60\" is reversed"},
        {"<Font File=\"Sans.ttf\" Size=\"3\t2\"/>", "Size \"3\\x092\" is not a whole number from 4 to 256"},
        {"<Font File=\"Sans\nText.txt\" Size=\"32\"/>", "File \"Sans\\x0AText.txt\" is not a \".ttf\" or \".otf\" file"},
    };
    for (const auto& c : Cases)
    {
        SImporterFontDescription description;
        std::string why;
        EXPECT_FALSE(ImporterFontDescription_Read(c.Text, std::strlen(c.Text), description, &why)) << c.Text;
        EXPECT_EQ(why, c.Why);
    }
}

} // namespace
