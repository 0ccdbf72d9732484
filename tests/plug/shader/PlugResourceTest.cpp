// The built-in resources: the table chunk written and read by hand, the
// overlay cache, the fake-perspective map, and the post-load set-up on a small
// resource tree.
#include "PlugResource.h"

#include "../../system/SystemEngineFixture.h"
#include "ArchiveTestSupport.h"
#include "ChunkStreamTestSupport.h"
#include "PlugGpuBuffer.h"
#include "LogTestSupport.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugFileGPUV.h"
#include "PlugMaterial.h"
#include "PlugShaderApply.h"
#include "PlugShaderPass.h"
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
        // The mode is global. Resetting it here keeps a test that stops at a failed ASSERT from
        // changing the tables of the tests after it.
        PlugResource_SetNoMediaMode(false);
        SystemEngineFixture::TearDown();
    }

    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }

    // A nod of the test shader class saved at path: the fid of a file that
    // is no apply or generic shader.
    CSystemFid* SavedOtherShader(const std::string& path) { return SavedNod(path, new CTestShader()); }

    // An apply shader saved at path after setup ran on it.
    template <class TSetup>
    CSystemFid* SavedApplyShader(const std::string& path, TSetup setup)
    {
        CSystemFid* fid = Fid(path);
        // The reference keeps the shader alive through the set-up and the save, and frees it on
        // return. The caller gets just the fid.
        CMwNodRef nod(new CPlugShaderApply());
        setup(*static_cast<CPlugShaderApply*>(nod.Get()));
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod.Get(), 0, false));
        // Cuts the link between nod and fid, so later requests through the fid have to load the
        // saved file instead of finding this object.
        Engine->DetachNodFromItsFid(nod.Get());
        return fid;
    }

    // The chunk of the resource written through a reference archive.
    Bytes WriteTable(CPlugResource& resource, const std::vector<CSystemFid*>& fids)
    {
        CTestRefArchive writer(true);
        // The position in this list is the number written for a file: the first fid goes out as 0,
        // the second as 1.
        writer.Fids = fids;
        // ArchiveChunk is called directly, so the content starts with the entry count, with no
        // chunk id before it and no end marker after it.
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
    Word(expected, 57);
    for (const char* name : EntryNames)
    {
        ids.Name(expected, name);
        // One entry has a file, and it is the only one in the writer's list, hence 0. Entries
        // without a file are still written, as none.
        Word(expected, std::string(name) == "ShaderFillColor" ? 0u : 0xFFFFFFFFu);
    }
    EXPECT_EQ(WriteTable(resource, {fill}), expected);

    PlugResource_SetNoMediaMode(true);
    Bytes noMedia;
    CIdBytes noMediaIds;
    // 57 entries less the five programs skipped below. The count has to shrink with the list, or a
    // reader would run on past the last pair.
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

// The file lists four pairs against fids {a, b}. ShaderLightFromMap appears twice, first with 1
// and then with 0, so getting b proves that the first pair won. The unknown name must still have
// its file word consumed, or the following pairs would be misread.
TEST_F(PlugResourceTest, ReadingTakesTheFirstPairOfANameAndIgnoresUnknownNames)
{
    CSystemFid* a = Fid(":user:\\Res\\A.Shader.Hvk");
    CSystemFid* b = Fid(":user:\\Res\\B.Shader.Hvk");
    Bytes chunk;
    CIdBytes ids;
    Word(chunk, 4);
    ids.Name(chunk, "NoSuchResource");
    Word(chunk, 0);
    ids.Name(chunk, "ShaderLightFromMap");
    Word(chunk, 1);
    ids.Name(chunk, "ShaderLightFromMap");
    Word(chunk, 0);
    ids.Name(chunk, "IconDecal");
    Word(chunk, 0);

    CPlugResource resource;
    resource.SetEntryFid(PlugRes_ShaderFillColor, a); // absent from the file: cleared
    // The four bytes are chunk id 0x090BE000 in little-endian order. Archive reads the id itself,
    // unlike the direct ArchiveChunk call in WriteTable.
    CTestRefArchive reader(false, CatBytes({Bytes{0x00, 0xE0, 0x0B, 0x09}, chunk, ChunkStreamEnd}));
    reader.Fids = {a, b};
    ASSERT_EQ(resource.Archive(&reader), 0u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(resource.GetEntryFid(PlugRes_ShaderLightFromMap), b);
    EXPECT_EQ(resource.GetEntryFid(PlugRes_IconDecal), a);
    EXPECT_EQ(resource.GetEntryFid(PlugRes_ShaderFillColor), nullptr);
    resource.OnArchiveLoaded();
    EXPECT_EQ(resource.MiniMapAvailable, 0u);
    // Loading also hands the file of ShaderLightFromMap to generator slot 4, which lives outside
    // the resource.
    EXPECT_EQ(PlugShader_GetGeneratorFile(4), b);
    EXPECT_EQ(PlugShader_GetGeneratorFile(11), nullptr);
    resource.SetEntryFid(PlugRes_ShaderShowMiniMap, a);
    // The flag is worked out again at each call, so running the step a second time picks up the
    // entry that was just set.
    resource.OnArchiveLoaded();
    EXPECT_EQ(resource.MiniMapAvailable, 1u);
    // The generator table outlives the test, while the fid belongs to the fixture's engine. Left
    // in place, the slot would keep pointing at it.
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
    // The test's own reference. It keeps the bitmap alive after the cache lets go, so that the
    // counts can still be read.
    bitmap->AddRef();
    CPlugOverlayCache cache;
    ASSERT_NE(cache.Add(shader, bitmap, 1, 0, 4, false, 0), nullptr);
    SPlugOverlayCacheEntry* entry = cache.Find(bitmap, 1, 0, 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->UseCount, 1u);
    // Find does not count a use; the caller does. From here the entry needs two releases before it
    // goes.
    entry->UseCount++; // the second request of the same key
    EXPECT_EQ(cache.Find(bitmap, 1, 0, 3), nullptr);
    EXPECT_EQ(cache.Find(bitmap, 5, 0, 4), nullptr);
    EXPECT_EQ(bitmap->RefCount, 2u) << "the key is held";

    // With corners: a new entry each time, never found by a request.
    CPlug* quad = new CPlug();
    // The key equals that of the first entry, but the corners flag keeps this entry out of Find,
    // which still returns the first one below.
    cache.Add(quad, bitmap, 1, 0, 4, true, 0);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.Find(bitmap, 1, 0, 4), entry);

    // Takes the use count from 2 to 1. The call succeeds, yet both entries remain.
    EXPECT_TRUE(cache.Release(shader));
    EXPECT_EQ(cache.GetCount(), 2u);
    // The count reaches 0 and the entry is removed. The last entry moves into the gap, so an index
    // or entry pointer must not be kept across a release.
    EXPECT_TRUE(cache.Release(shader));
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetEntry(0)->Shader.Get(), quad) << "the last entry took the freed place";
    EXPECT_FALSE(cache.Release(shader));
    cache.Clear();
    EXPECT_EQ(bitmap->RefCount, 1u);
    bitmap->Release();
}

TEST_F(PlugResourceTest, AnOverlayShaderThatDoesNotLoadAddsNoEntry)
{
    CPlugBitmap* bitmap = new CPlugBitmap();
    bitmap->AddRef();
    CPlugResource resource;
    EXPECT_EQ(resource.GetOverlayShader(bitmap, 1, 0, 0, nullptr), nullptr) << "no fid";
    resource.SetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV, SavedOtherShader(":user:\\Res\\Overlay.Shader.Hvk"));
    // Asks twice because a failed load must not leave a half-made entry behind, which the second
    // request would then find.
    for (u32 i = 0; i < 2; i++)
    {
        EXPECT_EQ(resource.GetOverlayShader(bitmap, 1, 0, 0, nullptr), nullptr);
        EXPECT_EQ(resource.OverlayCache.GetCount(), 0u);
    }
    EXPECT_EQ(resource.GetCopyVertexColorVariant(0), nullptr);
    // The failed requests gave back any reference they took on the bitmap.
    EXPECT_EQ(bitmap->RefCount, 1u);
    bitmap->Release();
}

void ExpectMatrix(const GmMat3& m, const f32 (&expected)[9])
{
    // Walks the matrix as nine floats in a row from m00, so it relies on GmMat3 storing its
    // elements without gaps and row by row.
    const f32* got = &m.m00;
    for (u32 i = 0; i < 9; i++)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
}

TEST(PlugResourceFakePerspective, SquaresTrapezoidsAndDegenerateQuads)
{
    GmMat3 m;
    // Corners go around the quad, not line by line: (0,0), (1,0), (1,1), (0,1). The unit square
    // maps to itself, which gives the identity.
    const GmVec2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_TRUE(PlugResource_ComputeFakePerspective(unit, &m));
    ExpectMatrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});

    // The square's map onto this trapezoid is rows (2, 1, 0), (0, 2, 0),
    // (0, 1, 1) (g 0, h 1); its inverse, by the adjugate over 4:
    const GmVec2 trapezoid[4] = {{0, 0}, {2, 0}, {1.5f, 1}, {0.5f, 1}};
    ASSERT_TRUE(PlugResource_ComputeFakePerspective(trapezoid, &m));
    // Check with the corner (1.5, 1): the rows give x = 0.75 - 0.25 = 0.5, y = 0.5 and w = -0.5 +
    // 1 = 0.5. Dividing by w gives (1, 1), the matching corner of the square.
    ExpectMatrix(m, {0.5f, -0.25f, 0, 0, 0.5f, 0, 0, -0.5f, 1});

    // Corners in a line (no projective map) and a quad shrunk to a point
    // (a singular map) leave the output as it was.
    const GmMat3 before = m;
    const GmVec2 line[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const GmVec2 point[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_FALSE(PlugResource_ComputeFakePerspective(line, &m));
    EXPECT_FALSE(PlugResource_ComputeFakePerspective(point, &m));
    // The matrix still holds the trapezoid's result, so a caller may keep using its old map after
    // a false return.
    EXPECT_TRUE(m.IsNearEqual(before));
}

TEST_F(PlugResourceTest, PostLoadSetupBuildsTheDefaultMaterialAroundTheInvalidFillShader)
{
    {
        CPlugResource resource;
        CTestShader* invalid = new CTestShader();
        // Puts a live nod straight into the entry, so the set-up needs no file. The test shader
        // has no vertex program to look at, and both Force_Z flags come out false.
        resource.Entries[PlugRes_ShaderFillColor_ShowInvalid].SetNod(invalid);
        resource.PostLoadSetup();
        EXPECT_FALSE(PlugResource_BlendColorForceZ);
        EXPECT_FALSE(PlugResource_OverlayForceZ);
        auto* material = MwNod_Cast<CPlugMaterial>(resource.DefaultMaterial.Get());
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(material->Shaders.Count, 1u);
        EXPECT_EQ(material->Shaders.Items[0].Current.Get(), invalid);
    }
    // A fill shader file of another class gives no invalid shader and no
    // material.
    CPlugResource resource;
    resource.SetEntryFid(PlugRes_ShaderFillColor, SavedOtherShader(":user:\\Res\\Fill.Shader.Hvk"));
    resource.PostLoadSetup();
    // The file was set on ShaderFillColor, but the check is on the _ShowInvalid entry: the set-up
    // derives the second from the first, and just when the first has the right class.
    EXPECT_EQ(resource.Entries[PlugRes_ShaderFillColor_ShowInvalid].Nod, nullptr);
    EXPECT_EQ(resource.DefaultMaterial.Get(), nullptr);
}

TEST(PlugResource, ThePlainApplyShaderIsBuiltWithTheResources)
{
    CPlugResource resource;
    auto* plain = MwNod_Cast<CPlugShaderApply>(resource.PlainApplyShader.Get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->StateFlags, 0x0100u);
    EXPECT_NE(plain->RenderState.StateBits & PlugGenericState_Pending, 0u) << "the colour state waits";
    // The resource holds the one reference, so the shader goes when the resource does.
    EXPECT_EQ(plain->RefCount, 1u);
}

// The overlay shader as a file would give it: one layer, sampled wrapped
// with the bitmap's own settings, on source "1" and destination
// "1-SrcAlpha" with a separate alpha blend.
void OverlayShaderSetup(CPlugShaderApply& shader)
{
    CPlugBitmapAddress* layer = shader.AddBitmapLayer(nullptr, 0);
    layer->SetTexAddress(1, 1, 1, 0);
    // Differs on purpose from the bitmap's wanted filtering of 5 in the next test, so the result
    // tells which of the two was used.
    layer->SetWantedFiltering(2);
    layer->SetFlagBit0(true);
    shader.SetBlendFactors(GxBlend_One, GxBlend_InvSrcAlpha);
    shader.SetAlphaBlend(GxBlend_One, GxBlend_One, 0);
    // Sets bits 4 to 15 here and bits 12 to 14 of the other word, so that the test can see the
    // request clear them. Neither range touches the option byte.
    shader.OptionWord1 |= 0xFFF0u;
    shader.OptionWord0 |= 7u << 12;
}

u32 OptionByte(const CPlugShaderApply* shader)
{
    // Five bits starting at bit 2, so the values run from 0 to 31.
    return (shader->OptionWord0 >> 2) & 0x1F;
}

TEST_F(PlugResourceTest, AnOverlayRequestPreparesTheLayerOfItsBitmap)
{
    CMwNodRef bitmapRef(new CPlugBitmap());
    auto* bitmap = static_cast<CPlugBitmap*>(bitmapRef.Get());
    bitmap->WantedFiltering = 5;
    CPlugResource resource;
    resource.SetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV,
                         SavedApplyShader(":user:\\Res\\Overlay.Shader.Hvk", OverlayShaderSetup));

    // Kind 5, variant 1, addressing 2. The kind decides the blend, the variant the option byte and
    // the addressing the layer's U and V, while the filtering is taken from the bitmap. Each of
    // these differs from what the file holds.
    CPlugShaderApply* additive = resource.GetOverlayShader(bitmap, 5, 1, 2, nullptr);
    ASSERT_NE(additive, nullptr);
    CPlugBitmapAddress* layer = additive->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetBitmap(), bitmap);
    EXPECT_FALSE(layer->GetFlagBit0());
    EXPECT_EQ(layer->GetTexAddressU(), 2u);
    EXPECT_EQ(layer->GetTexAddressV(), 2u);
    EXPECT_EQ(layer->GetTexAddressW(), 0u);
    EXPECT_EQ(layer->GetWantedFiltering(), 5u);
    EXPECT_EQ(layer->GetTcTransform2D(), nullptr);
    u32 src = 0, dst = 0;
    additive->GetBlendFactors(&src, &dst);
    EXPECT_EQ(src, GxBlend_One);
    EXPECT_EQ(dst, GxBlend_One);
    // Bit 0 turns the separate alpha blend on, the source factor starts at bit 1 and the
    // destination factor at bit 6. The mask also checks that the bits above them, up to 13, are
    // clear.
    EXPECT_EQ(additive->AlphaBlendWord & 0x3FFFu, 1u | GxBlend_Zero << 1 | GxBlend_One << 6) << "kind 5: additive alpha";
    EXPECT_EQ(OptionByte(additive), 1u) << "variant 1's option byte";
    EXPECT_EQ(additive->OptionWord1 & 0xFFF0u, 0u);
    EXPECT_EQ(additive->OptionWord0 & (7u << 12), 0u);

    // The same request shares the entry until both holders gave it back.
    EXPECT_EQ(resource.GetOverlayShader(bitmap, 5, 1, 2, nullptr), additive);
    ASSERT_EQ(resource.OverlayCache.GetCount(), 1u);
    EXPECT_EQ(resource.OverlayCache.GetEntry(0)->UseCount, 2u);

    // Kind 1 keeps the shader's blend without the separate alpha blend;
    // addressing 4 leaves the layer's sampling as loaded.
    CPlugShaderApply* kept = resource.GetOverlayShader(bitmap, 1, 0, 4, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, additive);
    kept->GetBlendFactors(&src, &dst);
    EXPECT_EQ(dst, GxBlend_InvSrcAlpha);
    EXPECT_EQ(kept->AlphaBlendWord & 1u, 0u);
    EXPECT_EQ(kept->GetLayer(0)->GetBitmap(), bitmap);
    EXPECT_EQ(kept->GetLayer(0)->GetTexAddressU(), 1u);
    // Still the 2 from the file, not the bitmap's 5, although the bitmap itself was put into the
    // layer.
    EXPECT_EQ(kept->GetLayer(0)->GetWantedFiltering(), 2u);
    EXPECT_TRUE(kept->GetLayer(0)->GetFlagBit0());

    // One release for each request: additive was asked for twice, kept once. The entries, and with
    // them their hold on the bitmap, go with the last one.
    resource.ReleaseOverlayShader(additive);
    resource.ReleaseOverlayShader(additive);
    resource.ReleaseOverlayShader(kept);
    EXPECT_EQ(resource.OverlayCache.GetCount(), 0u);
    EXPECT_EQ(bitmap->RefCount, 1u) << "no entry holds the bitmap any more";
}

TEST_F(PlugResourceTest, OverlayShadersOfOtherBlendsTakeThePresetOfTheKind)
{
    CMwNodRef bitmapRef(new CPlugBitmap());
    auto* bitmap = static_cast<CPlugBitmap*>(bitmapRef.Get());
    CPlugResource resource;
    // No layer and the preset 0 blend.
    resource.SetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV,
                         SavedApplyShader(":user:\\Res\\Plain.Shader.Hvk", [](CPlugShaderApply&) {}));
    CPlugShaderApply* shader = resource.GetOverlayShader(bitmap, 2, 2, 0, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetLayerCount(), 0u) << "nothing to sample the bitmap with";
    // The file's blend is replaced by the preset that has the number of the kind, here 2.
    EXPECT_TRUE(shader->IsBlendPreset(2));
    EXPECT_EQ(OptionByte(shader), 2u);

    // Every request with corners is an entry of its own; a degenerate quad
    // writes no map and says so.
    const GmVec2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const GmVec2 line[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_NE(resource.GetOverlayShader(bitmap, 2, 2, 0, unit), nullptr);
    CLogCapture log;
    // A degenerate quad still gets its shader; just the map is left out, with a line in the log.
    EXPECT_NE(resource.GetOverlayShader(bitmap, 2, 2, 0, line), nullptr);
    EXPECT_NE(log.Get().find("degenerate quad"), std::string::npos);
    // One entry shared by requests without corners and one for each of the two quads. The request
    // below still finds the first of them.
    EXPECT_EQ(resource.OverlayCache.GetCount(), 3u);
    EXPECT_EQ(resource.GetOverlayShader(bitmap, 2, 2, 0, nullptr), shader);
}

CMwId ForceZ()
{
    CMwId id;
    id.SetFromName("Force_Z");
    return id;
}

TEST_F(PlugResourceTest, ForceZFollowsTheVertexProgramsAndDropsTheVariantByte)
{
    // A shader held by its fid, whose first pass's vertex program declares
    // "Force_Z".
    CMwNodRef held(new CPlugShaderApply());
    CPlugFileGPUV* vertex = new CPlugFileGPUV();
    vertex->SetCompiledRecordForTest(SGpuCompileRecord());
    vertex->SetDefine(ForceZ(), "1");
    static_cast<CPlugShaderApply*>(held.Get())->SetPassVertexProgram(0, vertex, nullptr);
    CSystemFid* heldFid = Fid(":user:\\Res\\ForceZ.Shader.Hvk");
    // No file is saved at this path. The entries find the shader because the fid leads to the live
    // nod, which is why the set-up returns the very same object.
    Engine->AttachNodToFid(held.Get(), heldFid);
    {
        CPlugResource resource;
        resource.SetEntryFid(PlugRes_ShaderBlendColorVertex, heldFid);
        // The same shader serves both entries, so each flag is seen to follow its own entry's
        // vertex program.
        resource.SetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV, heldFid);
        resource.PostLoadSetup();
        EXPECT_EQ(resource.BlendColorVertexShader[0].Get(), held.Get());
        EXPECT_TRUE(PlugResource_BlendColorForceZ);
        EXPECT_TRUE(PlugResource_OverlayForceZ);

        PlugResource_SetNoMediaMode(true);
        // Running the set-up again recomputes the overlay flag, so a true left from the first run
        // does not survive.
        resource.PostLoadSetup();
        EXPECT_FALSE(PlugResource_OverlayForceZ) << "no media: no overlay flag";
        PlugResource_SetNoMediaMode(false);
    }
    // Done while the shader is still held, so the fid does not go on naming a nod that is about to
    // be freed.
    Engine->DetachNodFromItsFid(held.Get());

    // Variant 3 of a program that takes "Force_Z" keeps the loaded option
    // byte; without the flag it takes 15.
    CMwNodRef bitmapRef(new CPlugBitmap());
    auto* bitmap = static_cast<CPlugBitmap*>(bitmapRef.Get());
    CPlugResource resource;
    resource.SetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV,
                         SavedApplyShader(":user:\\Res\\Overlay.Shader.Hvk", OverlayShaderSetup));
    resource.SetEntryFid(PlugRes_ShaderOverlayCopyVertexColor, resource.GetEntryFid(PlugRes_ShaderOverlayBlendTextureModCV));
    // Sets the global flag by hand instead of through the set-up, and takes it back right after
    // the one request it is meant for.
    PlugResource_OverlayForceZ = true;
    CPlugShaderApply* forced = resource.GetOverlayShader(bitmap, 1, 3, 0, nullptr);
    PlugResource_OverlayForceZ = false;
    // Addressing 1 instead of 0 makes this a different key. With the same key the cache would hand
    // back the forced shader and the flag would not matter.
    CPlugShaderApply* plain = resource.GetOverlayShader(bitmap, 1, 3, 1, nullptr);
    ASSERT_NE(forced, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(OptionByte(forced), 15u);
    // Variants 1 and 2 use their own number as the option byte, but variant 3 uses 15.
    EXPECT_EQ(OptionByte(plain), 15u);

    // The copy-colour variants: loaded once each, variant 2 with its byte.
    CPlugShaderApply* variant2 = resource.GetCopyVertexColorVariant(2);
    ASSERT_NE(variant2, nullptr);
    EXPECT_EQ(OptionByte(variant2), 2u);
    EXPECT_EQ(resource.GetCopyVertexColorVariant(2), variant2);
    EXPECT_NE(resource.GetCopyVertexColorVariant(0), nullptr);
    // Variants run from 0 to 3; a number past them gives null.
    EXPECT_EQ(resource.GetCopyVertexColorVariant(4), nullptr);
    // Variant 3 of a blend program that takes "Force_Z" loads with the define
    // and keeps its loaded byte.
    PlugResource_BlendColorForceZ = true;
    // This has to be the first request for variant 3: each variant is loaded once, so the flag
    // counts just at that moment.
    CPlugShaderApply* variant3 = resource.GetCopyVertexColorVariant(3);
    PlugResource_BlendColorForceZ = false;
    ASSERT_NE(variant3, nullptr);
    EXPECT_NE(OptionByte(variant3), 15u);
}

} // namespace
