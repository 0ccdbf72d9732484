// The bitmap's stored form: its chunks written by hand, the image held and its
// file followed, addressing read back, bad modes and newer versions, the atlas
// and sprite parameters a texture file carries; the atlas's own stored form.
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugFileImg.h"
#include "PlugSpriteParam.h"

#include "ChunkStreamTestSupport.h"
#include "MwParamPath.h"
#include "MwParamByPath.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

class CBitmapTestImage : public CPlugFileImg
{
    MW_DECLARE_CLASS(CBitmapTestImage, CPlugFileImg)
public:
    CBitmapTestImage() = default;
    ~CBitmapTestImage() override = default;
};
MW_DEFINE_CLASS(CBitmapTestImage, 0x2D0C4000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CBitmapTestImage);
MW_DEFINE_NO_MEMBERS(CBitmapTestImage);

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CBitmapTestImage::ClassInfo}));

constexpr u32 None = 0xFFFFFFFFu;

// A skippable chunk as the format spells it: id, skip marker, size, words.
void SkippableChunk(Bytes& b, u32 id, std::initializer_list<u32> words)
{
    Word(b, id);
    Word(b, 0x534B4950); // "PIKS"
    Word(b, u32(words.size() * 4));
    for (u32 word : words)
        Word(b, word);
}

// The image chunk: the version, the image's index in the nod table and the
// three modes; then, when given, the sprite chunk: its version and the
// indices of the atlas and the sprite parameters.
Bytes BitmapChunk(u32 version, u32 imageIndex, u32 u, u32 v, u32 w, const std::vector<u32>& sprite = {})
{
    Bytes b;
    SkippableChunk(b, 0x09011000, {version, imageIndex, u, v, w});
    if (sprite.size() == 3)
        SkippableChunk(b, 0x09011001, {sprite[0], sprite[1], sprite[2]});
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
    EXPECT_EQ(out.Content(), BitmapChunk(0, 0, 0, 1, 3, {0, None, None}));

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

TEST(PlugBitmap, StoresTheAtlasAndSpriteParametersItGivesSprites)
{
    CMwNodRef atlas(new CPlugBitmapAtlas());
    CMwNodRef param(new CPlugSpriteParam());
    CPlugBitmap bitmap;
    bitmap.Atlas.Set(atlas.Get());
    bitmap.SpriteParam.Set(param.Get());
    CTestRefArchive out(true);
    out.Nods = {atlas.Get(), param.Get()};
    ASSERT_EQ(bitmap.Archive(&out), 0u);
    EXPECT_EQ(out.Content(), BitmapChunk(0, None, 2, 2, 2, {0, 0, 1}));

    CPlugBitmap back;
    CTestRefArchive in(false, BitmapChunk(0, None, 2, 2, 2, {0, 0, 1}));
    in.Nods = {atlas.Get(), param.Get()};
    ASSERT_EQ(back.Archive(&in), 0u);
    EXPECT_EQ(back.Atlas.Get(), atlas.Get());
    EXPECT_EQ(back.SpriteParam.Get(), param.Get());

    // Each reference keeps to its class: swapped, both are let go.
    CPlugBitmap swapped;
    CTestRefArchive wrong(false, BitmapChunk(0, None, 2, 2, 2, {0, 1, 0}));
    wrong.Nods = {atlas.Get(), param.Get()};
    ASSERT_EQ(swapped.Archive(&wrong), 0u);
    EXPECT_EQ(swapped.Atlas.Get(), nullptr);
    EXPECT_EQ(swapped.SpriteParam.Get(), nullptr);
    EXPECT_EQ(atlas.Get()->RefCount, 3u); // this holder, the bitmap and the one read back
}

CMwId Named(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// The atlas chunk around a payload: id, skip marker, size, payload, end.
Bytes AtlasChunk(const Bytes& payload)
{
    Bytes b;
    Word(b, 0x090A8000);
    Word(b, 0x534B4950); // "PIKS"
    Word(b, u32(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    Word(b, 0xFACADE01);
    return b;
}

// Two elements, the left and right halves; the names in the order given.
Bytes AtlasPayload(const std::vector<std::pair<const char*, u32>>& names)
{
    Bytes p;
    Word(p, 0); // version
    Word(p, 2);
    for (u32 word : {0u, 0u, 0x3F000000u, 0x3F800000u, 0x3F000000u, 0u, 0x3F800000u, 0x3F800000u})
        Word(p, word);
    Word(p, u32(names.size()));
    CIdBytes ids;
    for (const auto& [name, element] : names)
    {
        ids.Name(p, name);
        Word(p, element);
    }
    return p;
}

TEST(PlugBitmapAtlas, StoresItsRectanglesAndNames)
{
    CPlugBitmapAtlas atlas;
    atlas.AddEntry({0.f, 0.f, 0.5f, 1.f}, Named("Leaf"));
    atlas.AddEntry({0.5f, 0.f, 1.f, 1.f}, Named("Bud"));
    CTestRefArchive out(true);
    ASSERT_EQ(atlas.Archive(&out), 0u);
    // The names go in the atlas's own order, by identifier value.
    const bool leafFirst = Named("Leaf").Value < Named("Bud").Value;
    const std::vector<std::pair<const char*, u32>> stored =
        leafFirst ? std::vector<std::pair<const char*, u32>>{{"Leaf", 0}, {"Bud", 1}}
                  : std::vector<std::pair<const char*, u32>>{{"Bud", 1}, {"Leaf", 0}};
    EXPECT_EQ(out.Content(), AtlasChunk(AtlasPayload(stored)));

    // Read back in any order, named twice: sorted again, the first kept.
    CPlugBitmapAtlas back;
    CTestRefArchive in(false, AtlasChunk(AtlasPayload({{"Stone", 1}, {"Bud", 1}, {"Leaf", 0}, {"Stone", 0}})));
    ASSERT_EQ(back.Archive(&in), 0u);
    ASSERT_EQ(back.GetEntryCount(), 2u);
    EXPECT_EQ(back.Rects[1].UMin, 0.5f);
    ASSERT_EQ(back.Names.Count, 3u);
    const CMwId stone = Named("Stone"), bud = Named("Bud"), leaf = Named("Leaf");
    EXPECT_EQ(CPlugBitmapAtlas::FindIndex(&back, &stone), 1u);
    EXPECT_EQ(CPlugBitmapAtlas::FindIndex(&back, &bud), 1u);
    EXPECT_EQ(CPlugBitmapAtlas::FindIndex(&back, &leaf), 0u);
}

TEST(PlugBitmapAtlas, RefusesANameOfAMissingElement)
{
    CPlugBitmapAtlas atlas;
    CTestRefArchive in(false, AtlasChunk(AtlasPayload({{"Leaf", 0}, {"Bud", 2}})));
    EXPECT_NE(atlas.Archive(&in), 0u);
    EXPECT_EQ(atlas.Names.Count, 0u);
    const CMwId leaf = Named("Leaf");
    EXPECT_EQ(CPlugBitmapAtlas::FindIndex(&atlas, &leaf), PlugBitmapAtlas_NotFound);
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
    EXPECT_NE(Read(bad, BitmapChunk(0, None, 0, 4, 0), nullptr), 0u);
    EXPECT_EQ(bad.TexAddressV, PlugTexAddress_Clamp);

    // A newer version is passed over whole: the file still loads.
    CPlugBitmap newer;
    EXPECT_EQ(Read(newer, BitmapChunk(1, None, 0, 0, 0), nullptr), 0u);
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
