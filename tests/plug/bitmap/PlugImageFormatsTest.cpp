// The image formats' table: every row is reached by its ending, whatever its
// letter case, in each place that picks a format by a file's name (the
// texture conversion's kind, the media files' class, the texture search), and
// its class is one the engine creates.
#include "PlugImageFormats.h"

#include "FastString.h"
#include "MwClassInfo.h"
#include "MwNodRef.h"
#include "PlugFileClassTable.h"
#include "PlugFileImg.h"
#include "PlugTestEnvironment.h"
#include "PlugTextureConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

std::string Upper(std::string text)
{
    // std::toupper is undefined for negative values other than EOF, and char may be signed, hence
    // the cast to unsigned char first.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(PlugImageFormats, EveryRowIsReachedByItsEnding)
{
    // The extension table is shared state outside the test: it is filled before names are looked
    // up by class, and cleared at the end.
    PlugFile_InitExtensionTable();
    PlugFileImg_RegisterExtensions();
    const std::span<const char* const> search = PlugImageFormats_SearchEndings();
    for (const SPlugImageFormat& format : PlugImageFormats_All())
    {
        // For the ending ".tga" the names are "Crate.tga" and "Crate.TGA".
        for (const std::string& name : {"Crate" + std::string(format.Ending), "Crate" + Upper(format.Ending)})
        {
            SCOPED_TRACE(name);
            // Addresses are compared, so the lookup has to return the table's own row, not a copy.
            EXPECT_EQ(PlugImageFormats_FindByName(name.c_str()), &format);
            EPlugImageFileKind kind = EPlugImageFileKind::Hdr;
            ASSERT_TRUE(PlugTexture_KindFromFileName(name.c_str(), &kind));
            EXPECT_EQ(kind, format.Kind);
            EXPECT_EQ(PlugFile_ClassIdFromFileName(CFastString(name.c_str())), format.FileClass->ClassId);
        }
        // Stops the test before a rank past the end would index the search list.
        ASSERT_LT(format.SearchRank, search.size());
        EXPECT_STREQ(search[format.SearchRank], format.Ending);
        // Only the kind is compared, not the row, so several endings may share one kind.
        ASSERT_NE(PlugImageFormats_FindByKind(format.Kind), nullptr);
        EXPECT_EQ(PlugImageFormats_FindByKind(format.Kind)->Kind, format.Kind);
        CMwNodRef nod(CMwNod_CreateByClassId(format.FileClass->ClassId));
        ASSERT_NE(nod.Get(), nullptr) << format.Ending;
        EXPECT_TRUE(nod.Get()->IsA(PlugClassId_FileImg)) << format.Ending;
    }
    PlugFile_ClearFileClasses();
}

TEST(PlugImageFormats, ANameThatIsOnlyAnEndingOrHasNoneOfThemIsNoImage)
{
    // In turn: nothing before the ending, an empty name, no ending, a known ending that is not
    // last, an unknown ending, and an ending without its dot.
    for (const char* name : {".tga", "", "Crate", "Crate.tga.xml", "Crate.gif", "Cratetga"})
    {
        EXPECT_EQ(PlugImageFormats_FindByName(name), nullptr) << name;
        EPlugImageFileKind kind = EPlugImageFileKind::Hdr;
        EXPECT_FALSE(PlugTexture_KindFromFileName(name, &kind)) << name;
    }
    EXPECT_EQ(PlugImageFormats_FindByName(nullptr), nullptr);
}

TEST(PlugImageFormats, AValueThatIsNoKindIsRefusedByTheReader)
{
    const u8 bytes[] = {1, 2, 3, 4};
    SPlugImagePixels pixels;
    std::string reason;
    // The count cast to the enum stands for no kind. The exact reason shows that the kind was
    // refused, not the four meaningless bytes.
    EXPECT_FALSE(PlugImage_Read(EPlugImageFileKind(PlugImageFileKind_Count), bytes, 4, pixels, &reason));
    EXPECT_EQ(reason, "not an image kind");
}

} // namespace
