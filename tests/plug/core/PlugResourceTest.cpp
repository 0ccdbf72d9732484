// The built-in resources: the table chunk written and read by hand, the
// overlay cache, the fake-perspective map, and the post-load set-up on a small
// resource tree.
#include "PlugResource.h"

#include "../../system/SystemEngineFixture.h"
#include "ArchiveTestSupport.h"
#include "ChunkStreamTestSupport.h"
#include "PlugGpuBuffer.h"
#include "PlugMaterial.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualTriangles.h"
#include "RefArchiveTestSupport.h"
#include "SystemArchiveNod.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

// The table as the files know it, in chunk order.
const char* const EntryNames[57] = {
    "ShaderOverlayBlendTextureModCV", "ShaderOverlayBlendTextureSetHue", "ShaderOverlayCopyVertexColor",
    "ShaderOverlayMultVertexColor", "ShaderOverlayCutOff", "ShaderOverlayBlendBitmap2", "ShaderDebugBitmap",
    "ShaderBlendColorVertex", "ShaderCopyVertexColor_Decal", "ShaderShowMiniMap", "ShaderMiniMapFogDisc",
    "ShaderMiniMapFogGeom", "ShaderMeshPaintLayer", "ShaderMeshPaintSticker", "ShaderMeshPaintStickerMask",
    "ShaderMeshPaintOcclusion", "ShaderLightFromMap", "ShaderPeelDepthDiffuse", "ShaderFillColor_ShowInvalid",
    "Material_ShowInvalid", "ShaderFillColor", "ShaderFillConst", "ShaderLightColor",
    "ShaderRasterCubeMapFromEyeVectInWorld", "ShaderRasterGutterRGBA_Mask_8Taps", "ShaderFxTM_GobalFilmCurve",
    "ShaderFx_DebugBitmap", "ShaderZOnly", "ShaderZOnly_Alpha01", "BitmapRenderEnvAtlas", "BitmapEditionSprites",
    "BitmapChecker", "BitmapInvisible", "BitmapMapPyProcX2", "PHlslCommon", "PHlslCopyColor0", "VHlslCommon",
    "VHlslRasterTc", "VHlslDefaultSprites", "VHlslTcFullYCropX", "ShaderLineWithZBias", "ShaderT3_Block_ReflectLQ",
    "ShaderT3_CopyGlobal_ToneMap", "BitmapT3_LM_Diffuse", "ModelShading", "MaterialTech3DecalSprite",
    "MaterialTech3DecalSprite_Diffuse", "MaterialT3b_Clouds", "EditFont_Default", "DefaultControlStyle",
    "IconLightBall", "IconSound", "IconDecal", "FuncFxTM_DefaultKeyValueAtAvgLumi",
    "FuncFxBloom_DefaultIntensAtHdrNorm", "DefaultMaterialForFonts", "DefaultMaterialForFonts_AddModSrcA"};

constexpr u32 LoadFlags = 7;

class PlugResourceTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }
    void TearDown() override
    {
        // The mode is set through a free function and outlasts a resource. Resetting it here works
        // even after a failed assertion, so the next test again starts with the full table.
        PlugResource_SetNoMediaMode(false);
        SystemEngineFixture::TearDown();
    }

    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }

    // A nod of the test shader class saved at path: the fid of a file that
    // is no apply or generic shader.
    CSystemFid* SavedOtherShader(const std::string& path) { return SavedNod(path, new CTestShader()); }

    // The chunk of the resource written through a reference archive.
    Bytes WriteTable(CPlugResource& resource, const std::vector<CSystemFid*>& fids)
    {
        // A fid is written as its index in this list, so the list passed in decides the numbers in
        // the expected bytes.
        CTestRefArchive writer(true);
        writer.Fids = fids;
        // Calling the chunk directly gives its body alone, without the chunk id and end mark that
        // a whole archive carries.
        resource.ArchiveChunk(&writer, 0x090BE000);
        return writer.Content();
    }
};

TEST_F(PlugResourceTest, AWrittenTableHoldsEveryEntryInOrderAndNoMediaDropsFivePrograms)
{
    CPlugResource resource;
    CSystemFid* fill = Fid(":user:\\Res\\Fill.Shader.Hvk");
    resource.SetEntryFid(PlugRes_ShaderFillColor, fill);
    Bytes expected;
    CIdBytes ids;
    // The body is a count, then a name and a fid index for each entry; 0xFFFFFFFF stands for an
    // entry without a fid. The fill shader gets 0 because its fid is the first and only one in the
    // writer's list.
    Word(expected, 57);
    for (const char* name : EntryNames)
    {
        ids.Name(expected, name);
        Word(expected, std::string(name) == "ShaderFillColor" ? 0u : 0xFFFFFFFFu);
    }
    EXPECT_EQ(WriteTable(resource, {fill}), expected);

    // Switched after the resource was built and its entry set: the mode counts at the time of
    // writing.
    PlugResource_SetNoMediaMode(true);
    Bytes noMedia;
    CIdBytes noMediaIds;
    // 57 entries less the five skipped below. The count has to agree with the pairs that follow,
    // or a reader would run past them.
    Word(noMedia, 52);
    for (const char* name : EntryNames)
    {
        const std::string n = name;
        if (n == "PHlslCommon" || n == "PHlslCopyColor0" || n == "VHlslCommon" || n == "VHlslRasterTc" ||
            n == "VHlslDefaultSprites")
            continue;
        noMediaIds.Name(noMedia, name);
        Word(noMedia, n == "ShaderFillColor" ? 0u : 0xFFFFFFFFu);
    }
    EXPECT_EQ(WriteTable(resource, {fill}), noMedia);
}

TEST_F(PlugResourceTest, ReadingTakesTheFirstPairOfANameAndIgnoresUnknownNames)
{
    CSystemFid* a = Fid(":user:\\Res\\A.Shader.Hvk");
    CSystemFid* b = Fid(":user:\\Res\\B.Shader.Hvk");
    Bytes chunk;
    CIdBytes ids;
    // Four pairs follow, with indices into {a, b}: an unknown name with a, ShaderLightFromMap with
    // b, the same name again with a, and IconDecal with a. The first ShaderLightFromMap pair wins,
    // so that entry ends as b.
    Word(chunk, 4);
    ids.Name(chunk, "NoSuchResource");
    Word(chunk, 0);
    ids.Name(chunk, "ShaderLightFromMap");
    Word(chunk, 1);
    ids.Name(chunk, "ShaderLightFromMap");
    Word(chunk, 0);
    // Placed after the unknown and the repeated name on purpose: it is read correctly only if the
    // index of an ignored pair is consumed too.
    ids.Name(chunk, "IconDecal");
    Word(chunk, 0);

    CPlugResource resource;
    resource.SetEntryFid(PlugRes_ShaderFillColor, a); // absent from the file: cleared
    // A whole stream this time: the chunk id 0x090BE000 with its low byte first, the body, and the
    // end mark.
    CTestRefArchive reader(false, CatBytes({Bytes{0x00, 0xE0, 0x0B, 0x09}, chunk, ChunkStreamEnd}));
    reader.Fids = {a, b};
    ASSERT_EQ(resource.Archive(&reader), 0u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(resource.GetEntryFid(PlugRes_ShaderLightFromMap), b);
    EXPECT_EQ(resource.GetEntryFid(PlugRes_IconDecal), a);
    EXPECT_EQ(resource.GetEntryFid(PlugRes_ShaderFillColor), nullptr);
    // Loading only fills the entries; this call passes them on. The fid of ShaderLightFromMap
    // becomes generator file 4, and MiniMapAvailable stays 0 while ShaderShowMiniMap has no fid.
    resource.OnArchiveLoaded();
    EXPECT_EQ(resource.MiniMapAvailable, 0u);
    EXPECT_EQ(PlugShader_GetGeneratorFile(4), b);
    EXPECT_EQ(PlugShader_GetGeneratorFile(11), nullptr);
    // The call may be repeated: it works out MiniMapAvailable again from the entries as they are
    // now.
    resource.SetEntryFid(PlugRes_ShaderShowMiniMap, a);
    resource.OnArchiveLoaded();
    EXPECT_EQ(resource.MiniMapAvailable, 1u);
    // The generator files are kept outside the resource, so the slot is emptied here, or a fid of
    // this test's engine would stay in it.
    PlugShader_SetGeneratorFile(4, nullptr);
}

TEST(PlugResource, ANewResourceHasItsFullScreenTriangle)
{
    CPlugResource resource;
    auto* triangle = MwNod_Cast<CPlugVisualTriangles>(resource.FullScreenTriangle.Get());
    ASSERT_NE(triangle, nullptr);
    ASSERT_EQ(triangle->Vertices.Count, 3u);
    EXPECT_EQ(triangle->Vertices.Items[1].Position.y, 3.03f);
    EXPECT_EQ(triangle->Vertices.Items[2].Position.x, 3.03f);
    EXPECT_FALSE(triangle->UsesVertexColor());
    EXPECT_FALSE(triangle->UsesVertexNormal());
    EXPECT_TRUE(triangle->IsGeometryStatic());
    for (u32 i = 0; i < PlugResource_EntryCount; i++)
        EXPECT_EQ(resource.GetEntryFid(i), nullptr);
}

TEST(PlugOverlayCache, RequestsWithoutCornersShareAnEntryThatHoldsItsBitmap)
{
    CPlug* shader = new CPlug();
    CPlug* bitmap = new CPlug();
    // The test's own reference keeps the bitmap alive past the cache's Clear, so that its count
    // can still be read at the end.
    bitmap->AddRef();
    CPlugOverlayCache cache;
    ASSERT_NE(cache.Add(shader, bitmap, 1, 0, 4, false, 0), nullptr);
    SPlugOverlayCacheEntry* entry = cache.Find(bitmap, 1, 0, 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->UseCount, 1u);
    // Find does not count a use: the count is still 1 after Add and Find. Whoever finds an entry
    // raises it, and each raise needs a Release of its own.
    entry->UseCount++; // the second request of the same key
    // One differing value is enough to miss: here the last is 3 instead of 4, below the first is 5
    // instead of 1.
    EXPECT_EQ(cache.Find(bitmap, 1, 0, 3), nullptr);
    EXPECT_EQ(cache.Find(bitmap, 5, 0, 4), nullptr);
    EXPECT_EQ(bitmap->RefCount, 2u) << "the key is held";

    // With corners: a new entry each time, never found by a request.
    CPlug* quad = new CPlug();
    // The same bitmap and values as the first entry, yet the count grows to 2 and Find still
    // returns the first one.
    cache.Add(quad, bitmap, 1, 0, 4, true, 0);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.Find(bitmap, 1, 0, 4), entry);

    // Release looks an entry up by its shader. With a use count of 2, the first call leaves the
    // entry in place, the second removes it, and the third finds none and returns false.
    EXPECT_TRUE(cache.Release(shader));
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_TRUE(cache.Release(shader));
    EXPECT_EQ(cache.GetCount(), 1u);
    // Removal does not keep the order, so an index into the cache must not be kept across a
    // Release.
    EXPECT_EQ(cache.GetEntry(0)->Shader.Get(), quad) << "the last entry took the freed place";
    EXPECT_FALSE(cache.Release(shader));
    cache.Clear();
    // Clear drops the remaining entry although nobody released it, and with it the entry's hold on
    // the bitmap.
    EXPECT_EQ(bitmap->RefCount, 1u);
    bitmap->Release();
}

TEST_F(PlugResourceTest, AnOverlayShaderThatDoesNotLoadAddsNoEntry)
{
    CPlug* bitmap = new CPlug();
    bitmap->AddRef();
    CPlugResource resource;
    EXPECT_EQ(resource.GetOverlayShader(bitmap, 1, 0, 0, nullptr), nullptr) << "no fid";
    resource.SetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV, SavedOtherShader(":user:\\Res\\Overlay.Shader.Hvk"));
    // Asked twice because a failed load that left an entry behind would show up on the second
    // request, as a cache hit.
    for (u32 i = 0; i < 2; i++)
    {
        EXPECT_EQ(resource.GetOverlayShader(bitmap, 1, 0, 0, nullptr), nullptr);
        EXPECT_EQ(resource.OverlayCache.GetCount(), 0u);
    }
    EXPECT_EQ(resource.GetCopyVertexColorVariant(0), nullptr);
    EXPECT_EQ(bitmap->RefCount, 1u);
    bitmap->Release();
}

void ExpectMatrix(const GmMat3& m, const f32 (&expected)[9])
{
    // Reads the matrix as nine floats in a row starting at m00, so the expected values are listed
    // row by row.
    const f32* got = &m.m00;
    for (u32 i = 0; i < 9; i++)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
}

TEST(PlugResourceFakePerspective, SquaresTrapezoidsAndDegenerateQuads)
{
    GmMat3 m;
    const GmVec2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_TRUE(PlugResource_ComputeFakePerspective(unit, &m));
    ExpectMatrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});

    // The square's map onto this trapezoid is rows (2, 1, 0), (0, 2, 0),
    // (0, 1, 1) (g 0, h 1); its inverse, by the adjugate over 4:
    const GmVec2 trapezoid[4] = {{0, 0}, {2, 0}, {1.5f, 1}, {0.5f, 1}};
    // The result takes the quad back to the unit square. The corner (1.5, 1) gives x = 0.75 - 0.25
    // = 0.5, y = 0.5 and w = -0.5 + 1 = 0.5, which after division by w is the square's corner (1,
    // 1).
    ASSERT_TRUE(PlugResource_ComputeFakePerspective(trapezoid, &m));
    ExpectMatrix(m, {0.5f, -0.25f, 0, 0, 0.5f, 0, 0, -0.5f, 1});

    // Corners in a line (no projective map) and a quad shrunk to a point
    // (a singular map) leave the output as it was.
    const GmMat3 before = m;
    const GmVec2 line[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const GmVec2 point[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_FALSE(PlugResource_ComputeFakePerspective(line, &m));
    EXPECT_FALSE(PlugResource_ComputeFakePerspective(point, &m));
    // The matrix still holds the trapezoid's result, so this one check covers both failed calls:
    // neither may write part of a result before it returns false.
    EXPECT_TRUE(m.IsNearEqual(before));
}

TEST_F(PlugResourceTest, PostLoadSetupBuildsTheDefaultMaterialAroundTheInvalidFillShader)
{
    {
        CPlugResource resource;
        CTestShader* invalid = new CTestShader();
        // The nod is put straight into the entry, so the set-up has a shader to use without any
        // file being loaded.
        resource.Entries[PlugRes_ShaderFillColor_ShowInvalid].SetNod(invalid);
        resource.PostLoadSetup();
        EXPECT_FALSE(PlugResource_BlendColorForceZ);
        EXPECT_FALSE(PlugResource_OverlayForceZ);
        auto* material = MwNod_Cast<CPlugMaterial>(resource.DefaultMaterial.Get());
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(material->Shaders.Count, 1u);
        // The material must show the very shader of the entry, not another one of the same class.
        EXPECT_EQ(material->Shaders.Items[0].Current.Get(), invalid);
    }
    // A fill shader file of another class gives no invalid shader and no
    // material.
    CPlugResource resource;
    // Only the plain fill shader has a fid here. The set-up has to get the invalid shader from it,
    // and the default material in turn depends on that shader.
    resource.SetEntryFid(PlugRes_ShaderFillColor, SavedOtherShader(":user:\\Res\\Fill.Shader.Hvk"));
    resource.PostLoadSetup();
    EXPECT_EQ(resource.Entries[PlugRes_ShaderFillColor_ShowInvalid].Nod, nullptr);
    EXPECT_EQ(resource.DefaultMaterial.Get(), nullptr);
}

} // namespace
