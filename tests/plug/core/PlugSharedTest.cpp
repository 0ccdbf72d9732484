// The small shared services of the Plug classes: vertex-usage names and their
// second set, the packed key and pack strings archives, the shared identifier.
#include "PlugShared.h"

#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Appends the names of the mask's attributes to start, parted by spaces, and returns the whole
// text so a test can compare it with a literal.
std::string Names(u32 mask, const char* start = "")
{
    CFastString out(start);
    PlugVertexUsage_AppendNames(mask, out, " ");
    return std::string(out.GetText(), out.GetLength());
}

} // namespace

TEST(PlugVertexUsageTest, NamesFollowTheTableAndTwoBitAttributesAreNamedOnce)
{
    EXPECT_EQ(Names(0), "");
    EXPECT_EQ(Names(0, "Keep"), "Keep");
    // Bits 0, 6, 11 and 12 are set but three names come out, because one attribute takes two bits.
    EXPECT_EQ(Names(0x00001841), "Position Normal TexCoord0");
    // BlendWeight spans bits 3 and 4: the upper bit alone names it, and both together still name
    // it once.
    EXPECT_EQ(Names(0x00000010), "BlendWeight");
    EXPECT_EQ(Names(0x00000018), "BlendWeight");
    // The separator also goes before the first name when the text already holds something, while
    // an empty start gets no leading space.
    EXPECT_EQ(Names(0x80000001, "Mask:"), "Mask: Position Color2");
}

TEST(PlugVertexUsageTest, TheSecondSetMovesFirstSetAttributesWithTheirValues)
{
    struct SCase
    {
        u32 From;
        u32 To;
    };
    // Bits move up by one or by eight: in 0x00001801 bit 0 goes to 1, and bits 11 and 12 go to 19
    // and 20. With bit 11 but not bit 12 set, bit 19 comes out without bit 20, so a two-bit value
    // is kept. Bits with no place in the second set, 0x80000000 and 0x00000002 here, are dropped.
    for (const SCase& c : {SCase{0x00001801, 0x00180002}, SCase{0x80000000, 0}, SCase{0x00000840, 0x00080080},
                           SCase{0x28000200, 0x50000400}, SCase{0x00066000, 0x06600000}, SCase{0x00000002, 0}})
        EXPECT_EQ(PlugVertexUsage_ToSecondSet(c.From), c.To) << std::hex << c.From;
}

TEST(PlugSharedArchiveTest, PackedKeysAndPackStringsKeepTheirByteOrder)
{
    u8 byte0 = 0x11;
    u8 byte1 = 0x22;
    u16 high = 0x4433;
    CArchiveOver writer(true, false);
    PlugPackedKey_Archive(byte0, byte1, high, &writer.Archive);
    // The four bytes form one little-endian word, 0x11224433: byte0 on top, byte1 below it and
    // high in the lower half.
    EXPECT_EQ(writer.Content(), (Bytes{0x33, 0x44, 0x22, 0x11}));

    SPackStrings strings;
    strings.First = CFastString("a");
    strings.Second.SetAscii("bc", 2);
    strings.Fourth = CFastString("d");
    CArchiveOver stringWriter(true, false);
    strings.Archive(&stringWriter.Archive);
    Bytes expected;
    // The version word comes first. The string between Second and Fourth was never set, yet it is
    // still stored, as an empty one.
    Word(expected, 0);
    String(expected, "a");
    String(expected, "bc");
    String(expected, "");
    String(expected, "d");
    EXPECT_EQ(stringWriter.Content(), expected);

    Bytes stored = expected;
    stored[0] = 9; // the version is not checked
    SPackStrings read;
    CArchiveOver reader(false, false, stored);
    read.Archive(&reader.Archive);
    // Reaching the end shows that reading takes as many bytes as writing gave.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_STREQ(read.Fourth.GetText(), "d");
    EXPECT_EQ(read.Second.Compare(strings.Second), 0);

    u32 word = 0;
    u16 half = 0;
    PlugWord_Set8138(word);
    PlugWord_SetOne(half);
    EXPECT_EQ(word, 0x8138u);
    EXPECT_EQ(half, 1u);
}

TEST(PlugSharedIdsTest, IsNightIsNamedWhileTheIdentifierTableStands)
{
    ASSERT_TRUE(CPlug_IdIsNight.IsName());
    EXPECT_STREQ(CPlug_IdIsNight.GetName(), "IsNight");
}

// One rule for every texture name read from a file, each refusal with its reason.
TEST(PlugNameTest, ANameThatCouldLeaveItsFolderIsRefusedWithItsReason)
{
    // The order of the checks decides the reason: ".." is reported before separators, and a
    // leading slash counts as the root rather than as a separator. Single dots pass, as in a.b.c,
    // but two in a row are refused even inside Rock..dds.
    const struct
    {
        const char* Name;
        const char* Why; // null: plain
    } Cases[] = {
        {"Rock_D.dds", nullptr},
        {"", nullptr},
        {"a.b.c", nullptr},
        {"..\\..\\..\\..\\etc\\passwd", "it climbs out of its folder with \"..\""},
        {"Rock..dds", "it climbs out of its folder with \"..\""},
        {"C:Rock", "it names a drive"},
        {"\\Rock", "it starts at the root"},
        {"/etc/passwd", "it starts at the root"},
        {"Up/Wall", "it holds a folder separator"},
        {"Up\\Wall", "it holds a folder separator"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        const char* why = PlugName_WhyNotPlainFileName(c.Name, u32(std::strlen(c.Name)));
        // EXPECT_STREQ takes two null pointers as equal, so a plain name passes with a null
        // reason.
        EXPECT_STREQ(why, c.Why);
        EXPECT_EQ(PlugName_IsPlainFileName(c.Name, u32(std::strlen(c.Name))), c.Why == nullptr);
        CFastStringInt wide;
        wide.SetUtf8(c.Name, u32(std::strlen(c.Name)));
        EXPECT_STREQ(PlugName_WhyNotPlainFileName(wide), c.Why) << "the wide form follows the same rule";
    }
    CFastString message;
    PlugName_FormatRefusedName(message, "BaseTexture", "..\\x", "it climbs out of its folder with \"..\"");
    EXPECT_STREQ(message.GetText(),
                 "the BaseTexture \"..\\x\" is refused: it is not a plain file name (it climbs out of its folder "
                 "with \"..\")");
}
