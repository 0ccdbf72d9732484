// Image files on disk load through their fids as the image class of their
// extension, and a light whose colour bitmap holds such an image takes its
// colour from the file's pixels; pixels let go are read again from the file.
#include "GxLightBall.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugEngine.h"
#include "PlugFilePng.h"
#include "PlugFileTga.h"
#include "PlugDiskTestSupport.h"
#include "PlugLight.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

class PlugFileImgLoadTest : public PlugDiskFixture
{
protected:

    // The nod of the file written at User/name, or null.
    CMwNod* Load(const std::string& name, const std::string& content)
    {
        WriteNative("User/" + name, content);
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\" + name).GetView());
        EXPECT_NE(fid, nullptr);
        return LoadFid(fid);
    }
};

// A 1 x 1 TGA of 24 bits: header, then blue, green, red.
const std::string RedTga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0", 18) + std::string("\0\0\xFF", 3);

TEST_F(PlugFileImgLoadTest, ALightTakesTheColourOfTheImageFile)
{
    CMwNod* nod = Load("Red.tga", RedTga);
    ASSERT_NE(nod, nullptr);
    ASSERT_TRUE(nod->IsA(PlugClassId_FileTga));
    auto* image = static_cast<CPlugFileImg*>(nod);
    EXPECT_TRUE(image->HasPixels());

    CMwNodRef bitmap(new CPlugBitmap());
    auto* plugBitmap = static_cast<CPlugBitmap*>(bitmap.Nod);
    plugBitmap->SetImage(image);
    image->Pixels.Clear(); // let go: the bitmap reads them again from the file
    CPlugLight resource;
    GxLight* light = new GxLightBall();
    light->SetColor({0.2f, 0.4f, 0.6f});
    resource.SetLight(light);
    MwNod_SetRef(resource.ColorBitmap, bitmap.Nod);
    resource.OnArchiveLoaded();
    EXPECT_TRUE(image->HasPixels());
    EXPECT_EQ(light->Color.x, 1.f);
    EXPECT_EQ(light->Color.y, 0.f);
    EXPECT_EQ(light->Color.z, 0.f);
}

TEST_F(PlugFileImgLoadTest, ABrokenImageFileGivesNoNod)
{
    EXPECT_EQ(Load("Broken.png", "\x89PNG but nothing more"), nullptr);
    EXPECT_EQ(Load("Short.tga", RedTga.substr(0, 19)), nullptr);
}

} // namespace
