// The file-class table: the rules by which a file name's ending gives the
// class of the file class that reads it.

#include "PlugFileClassTable.h"

#include "ClassicMainThread.h"
#include "FastString.h"
#include "FastStringInt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class CPlugFileClassTableEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ClassicMainThread_Begin(1); }
    void TearDown() override { ClassicMainThread_End(); }
};
::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugFileClassTableEnvironment);

constexpr u32 TextClass = 0x09041000;
constexpr u32 ImageClass = 0x09025000;
constexpr u32 TgaClass = 0x09026000;
constexpr u32 MeshParamsClass = 0x09099000;
constexpr u32 GenericTextClass = 0x09040000;
constexpr u32 ScriptClass = 0x09074000;

u32 ClassOf(const char* name)
{
    return PlugFile_ClassIdFromFileName(CFastString(name));
}

u32 ClassOfWide(const char* name)
{
    CFastStringInt wide;
    wide.SetUtf8(name, u32(std::strlen(name)));
    return PlugFile_ClassIdFromFileName(wide.GetView());
}

// The generic text class asks the name once more: scripts are a class of their own.
u32 RefineText(const CFastStringIntView& name, u32 classId)
{
    static const u16 script[] = {'.', 's', 'c', 'r', 'i', 'p', 't', '.', 't', 'x', 't'};
    const u32 length = u32(sizeof(script) / sizeof(script[0]));
    if (name.GetLength() >= length &&
        CFastStringIntView(name.GetText() + name.GetLength() - length, length).IsEqualNoCase(script, length))
        return ScriptClass;
    return classId == GenericTextClass ? TextClass : classId;
}

class PlugFileClassTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlugFile_ClearFileClasses();
        ASSERT_TRUE(PlugFile_RegisterFileClass(".tga", ImageClass));
        ASSERT_TRUE(PlugFile_RegisterFileClass(".MeshParams.xml", MeshParamsClass));
        ASSERT_TRUE(PlugFile_RegisterFileClass(".txt", GenericTextClass, &RefineText));
        // Registered later, so asked first: it wins over ".tga".
        ASSERT_TRUE(PlugFile_RegisterFileClass("Special.tga", TgaClass));
    }
    void TearDown() override { PlugFile_ClearFileClasses(); }
};

} // namespace

TEST_F(PlugFileClassTableTest, NamesAreMatchedByTheirEnding)
{
    struct Case
    {
        const char* Name;
        u32 ClassId;
    };
    const Case cases[] = {
        {"Rock.tga", ImageClass},
        {"Rock.TGA", ImageClass},                   // the suffix is compared without case
        {"Textures\\Rock.Tga", ImageClass},         // folders do not matter
        {"RockSpecial.tga", TgaClass},              // the later entry is asked first
        {"ROCKSPECIAL.TGA", TgaClass},
        {"Rock.MeshParams.xml", MeshParamsClass},   // last "." 4 from the end; suffix longer than 12
        {"Rock.meshparams.XML", MeshParamsClass},
        {"Rock.xml", PlugFile_UnknownClassId},      // no entry ends the name
        {"Rock", PlugFile_UnknownClassId},          // no "." at all
        {"", PlugFile_UnknownClassId},
        {"tga", PlugFile_UnknownClassId},           // the suffix is longer than the name
        {".tga", ImageClass},                       // a name made of the suffix alone
        {"a.b\\c", PlugFile_UnknownClassId},
        // The last "." must lie within the last 12 characters.
        {"a.abcdefghijk", PlugFile_UnknownClassId}, // ".abcdefghijk" is 12: known length, no entry
        {"x.txtabcdefgh.txt", TextClass},
        {"Notes.longextension.txt", TextClass},
        {"Notes.txt", TextClass},                   // refined by its entry
        {"Init.Script.txt", ScriptClass},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ClassOf(c.Name), c.ClassId) << c.Name;
        EXPECT_EQ(ClassOfWide(c.Name), c.ClassId) << c.Name << " (wide)";
    }
}

TEST_F(PlugFileClassTableTest, TheLastDotMustLieWithinTwelveCharactersOfTheEnd)
{
    PlugFile_RegisterFileClass("abcdefghijk", 0x09100000);  // no dot in the suffix
    EXPECT_EQ(ClassOf("a.abcdefghijk"), 0x09100000u);        // the dot is the 12th character from the end
    EXPECT_EQ(ClassOf("a.babcdefghijk"), PlugFile_UnknownClassId) << "13th from the end";
    EXPECT_EQ(ClassOf("a.b.babcdefghijk"), PlugFile_UnknownClassId)
        << "only the last dot counts, not an earlier one";
}

TEST_F(PlugFileClassTableTest, RegistrationRefusesEmptySuffixesAndClears)
{
    const u32 count = PlugFile_GetFileClassCount();
    EXPECT_FALSE(PlugFile_RegisterFileClass("", ImageClass));
    EXPECT_FALSE(PlugFile_RegisterFileClass(nullptr, ImageClass));
    EXPECT_EQ(PlugFile_GetFileClassCount(), count);
    PlugFile_ClearFileClasses();
    EXPECT_EQ(PlugFile_GetFileClassCount(), 0u);
    EXPECT_EQ(ClassOf("Rock.tga"), PlugFile_UnknownClassId) << "an empty table knows nothing";
}

TEST(PlugFileClassTableFidTest, NoFidGivesUnknown)
{
    EXPECT_EQ(PlugFile_ClassIdFromFid(nullptr), PlugFile_UnknownClassId);
}
