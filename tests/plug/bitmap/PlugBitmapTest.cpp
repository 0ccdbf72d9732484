// The bitmap's stored form: its chunk written by hand, the image held and its
// file followed, addressing read back, bad modes and newer versions.
#include "PlugBitmap.h"
#include "PlugFileImg.h"

#include "ChunkStreamTestSupport.h"
#include "MwParamPath.h"
#include "MwParamByPath.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

class CBitmapTestImage : public CPlugFileImg
{
    MW_DECLARE_CLASS(CBitmapTestImage, CPlugFileImg)
public:
    CBitmapTestImage() = default;
    ~CBitmapTestImage() override = default;
};
MW_DEFINE_CLASS(CBitmapTestImage, 0x2D0C4000, "CBitmapTestImage", MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CBitmapTestImage);
MW_DEFINE_NO_MEMBERS(CBitmapTestImage);

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CBitmapTestImage::ClassInfo}));

// The chunk as the format spells it: id, skip marker, size, then the version,
// the image's index in the nod table and the three modes.
Bytes BitmapChunk(u32 version, u32 imageIndex, u32 u, u32 v, u32 w)
{
    Bytes b;
    Word(b, 0x09011000);
    Word(b, 0x534B4950); // "PIKS"
    Word(b, 20);
    for (u32 word : {version, imageIndex, u, v, w})
        Word(b, word);
    Word(b, 0xFACADE01);
    return b;
}

u32 Read(CPlugBitmap& bitmap, const Bytes& bytes, CMwNod* image)
{
    CTestRefArchive archive(false, bytes);
    archive.Nods = {image};
    return bitmap.Archive(&archive);
}

TEST(PlugBitmap, StoresItsImageAndAddressing)
{
    CBitmapTestImage* image = new CBitmapTestImage();
    image->AddRef();
    CPlugBitmap bitmap;
    EXPECT_EQ(bitmap.TexAddressU, PlugTexAddress_Clamp);
    bitmap.SetImage(image);
    bitmap.SetTexAddress(PlugTexAddress_Wrap, PlugTexAddress_Mirror, PlugTexAddress_BorderSM3);
    CTestRefArchive out(true);
    out.Nods = {image};
    ASSERT_EQ(bitmap.Archive(&out), 0u);
    EXPECT_EQ(out.Content(), BitmapChunk(0, 0, 0, 1, 3));

    CPlugBitmap back;
    ASSERT_EQ(Read(back, BitmapChunk(0, 0, 0, 1, 3), image), 0u);
    EXPECT_EQ(back.Image.Get(), image);
    EXPECT_EQ(back.TexAddressU, PlugTexAddress_Wrap);
    EXPECT_EQ(back.TexAddressV, PlugTexAddress_Mirror);
    EXPECT_EQ(back.TexAddressW, PlugTexAddress_BorderSM3);
    bitmap.SetImage(nullptr);
    back.SetImage(nullptr);
    image->Release();
}

TEST(PlugBitmap, RefusesWhatIsNotAnImageOrAMode)
{
    // Another bitmap where the image should be: the bitmap holds none.
    CPlugBitmap* other = new CPlugBitmap();
    other->AddRef();
    CPlugBitmap bitmap;
    ASSERT_EQ(Read(bitmap, BitmapChunk(0, 0, 2, 2, 2), other), 0u);
    EXPECT_EQ(bitmap.Image.Get(), nullptr);
    other->Release();

    // A mode beyond BorderSM3 fails the read and leaves the modes alone.
    CPlugBitmap bad;
    EXPECT_NE(Read(bad, BitmapChunk(0, 0xFFFFFFFFu, 0, 4, 0), nullptr), 0u);
    EXPECT_EQ(bad.TexAddressV, PlugTexAddress_Clamp);

    // A newer version is passed over whole: the file still loads.
    CPlugBitmap newer;
    EXPECT_EQ(Read(newer, BitmapChunk(1, 0xFFFFFFFFu, 0, 0, 0), nullptr), 0u);
    EXPECT_EQ(newer.TexAddressU, PlugTexAddress_Clamp);
}

TEST(PlugBitmap, TheImageMemberTakesImageFilesOnly)
{
    CPlugBitmap bitmap;
    const CMwClassInfo& info = *bitmap.GetClassInfo();
    ASSERT_EQ(info.MemberCount, 1u);
    ASSERT_STREQ(info.Members[0]->Name, "Image");
    auto set = [&](CMwNod* value) {
        CMwParamPath path;
        path.PushMember(info.Members[0]);
        return CMwNod_SetParamByPath(&bitmap, &path, value);
    };
    CBitmapTestImage* image = new CBitmapTestImage();
    image->AddRef();
    EXPECT_EQ(set(image), 0u);
    EXPECT_EQ(bitmap.Image.Get(), image);
    EXPECT_EQ(set(&bitmap), 0u);
    EXPECT_EQ(bitmap.Image.Get(), nullptr);
    EXPECT_EQ(bitmap.ImageFid, nullptr);
    image->Release();
}

} // namespace
