// Custom materials: the chunks written and read, the render-state chunk in
// both forms, the vector widths refused, the bitmap pairs, the texture size
// check and the vector elements written into the shader's values.
#include "PlugMaterialCustom.h"

#include "../../system/SystemEngineFixture.h"
#include "ChunkStreamTestSupport.h"
#include "LogTestSupport.h"
#include "PlugFileImg.h"
#include "PlugMaterial.h"
#include "PlugShaderApply.h"
#include "PlugParamUvAnim.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

constexpr u32 None = 0xFFFFFFFFu;

// Low byte first: 0x1234 is stored as 34 12.
void Half(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

u32 Read(CMwNod& nod, const Bytes& chunk)
{
    return RefArchive_ReadChunk(nod, chunk);
}

CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

} // namespace

// The expected stream is spelled out by hand, so a change in chunk order, field order or a default
// value shows up here. Files already saved depend on that layout.
TEST(PlugMaterialCustomTest, ACustomMaterialWritesItsChunks)
{
    CPlugMaterialCustom custom;
    custom.Booleans.Add(SPlugCustomWord{Id("Flag"), 1});
    // A new vector starts out unset. It stays in the list but is left out of the file, and the
    // first list is written with a count of 0.
    SPlugCustomVector unset;
    unset.Name = Id("Never");
    custom.Vectors[0].push_back(unset);
    SPlugCustomVector tint;
    tint.Name = Id("Tint");
    tint.SetCounts(2, 2);
    // The values are assigned directly here, so the flag has to be cleared by hand.
    // SetVectorElement clears it itself.
    tint.Flags &= ~PlugVector_Unset;
    tint.Elements[0].V[0] = 1.0f;
    tint.Elements[1].V[1] = 2.0f;
    custom.Vectors[1].push_back(tint);

    Bytes expected;
    // Both names go through this one object in stream order: Tint first, because the vector chunk
    // comes before the boolean chunk.
    CIdBytes ids;
    Word(expected, 0x0903A004);
    Word(expected, 0);
    Word(expected, 0x0903A006);
    Word(expected, 0);
    Word(expected, 0x0903A00A);
    Word(expected, 0); // the unset vector is not saved
    Word(expected, 1);
    ids.Name(expected, "Tint");
    Word(expected, 2);
    Word(expected, 2);
    Word(expected, 0);
    // Element by element, two components each: element 0 gives 1, 0 and element 1 gives 0, 2.
    Real(expected, 1.0f);
    Real(expected, 0.0f);
    Real(expected, 0.0f);
    Real(expected, 2.0f);
    Word(expected, 0x0903A00C);
    Word(expected, 1);
    ids.Name(expected, "Flag");
    Word(expected, 1);
    Word(expected, 0x0903A00D);
    // Bit 0 is clear in this word, so the chunk ends after its four words and no u16 values
    // follow.
    Word(expected, 0x01FC0000);
    Word(expected, 0x00007F00);
    Word(expected, 0);
    Word(expected, 0);
    // Skippable chunks carry their size.
    Word(expected, 0x0903A00F);
    Word(expected, 0x534B4950);
    // The size counts the bytes after it: one word, three reals and one word make 5 x 4 = 20. The
    // last chunk has one word, so 4.
    Word(expected, 20);
    Word(expected, 2);
    Real(expected, -1.0f);
    Real(expected, -1.0f);
    Real(expected, 0.0f);
    Word(expected, 0);
    Word(expected, 0x0903A010);
    Word(expected, None);
    Word(expected, 0x0903A011);
    Word(expected, 0x534B4950);
    Word(expected, 4);
    Word(expected, None);
    expected = CatBytes({expected, ChunkStreamEnd});
    CTestRefArchive writer(true);
    EXPECT_EQ(custom.Archive(&writer), 0u);
    EXPECT_EQ(writer.Content(), expected);
}

TEST(PlugMaterialCustomTest, TheRenderStateReadsVisibilityOnlyWhenInUse)
{
    {
        CPlugMaterialCustom custom;
        Bytes chunk;
        Word(chunk, 0x0903A00D);
        // The chunk ends after four words, so a reader that expected the u16 values regardless of
        // bit 0 would run past its end.
        Word(chunk, 0x00000002); // bit 0 clear: no u16 values
        Word(chunk, 0x1);
        Word(chunk, 0x2);
        Word(chunk, 0x3);
        ASSERT_EQ(Read(custom, chunk), 0u);
        EXPECT_EQ(custom.RenderWord1, 1u);
        EXPECT_EQ(custom.TrailingWords[1], 3u);
    }
    {
        CPlugMaterialCustom custom;
        Bytes chunk;
        Word(chunk, 0x0903A00D);
        Word(chunk, 0x00000001);
        Word(chunk, 0);
        Word(chunk, 0);
        Word(chunk, 0);
        Half(chunk, 0x0040);
        Half(chunk, 0x1234);
        ASSERT_EQ(Read(custom, chunk), 0u);
        EXPECT_EQ(custom.Visibility[1], 0x1234);
        // The read keeps the values as stored; it is this later step that interprets 0x40,
        // clearing both the in-use bit and the value. Code that looks at them before it sees the
        // raw form.
        custom.OnArchiveLoaded();
        EXPECT_EQ(custom.RenderWord0 & 1, 0u) << "a first value of 0x40 means not in use";
        EXPECT_EQ(custom.Visibility[0], 0);
    }
}

TEST(PlugMaterialCustomTest, VectorsWiderThanTheirFlagsFailTheLoad)
{
    struct SCase
    {
        const char* What;
        u32 Components, Elements;
        bool Loads;
    };
    // The first row sits on both limits, 4 components and 1023 elements, and the other two each go
    // one beyond a single limit.
    const SCase cases[] = {{"4 x 1023", 4, 1023, true}, {"5 components", 5, 1, false}, {"1024 elements", 1, 1024, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        Bytes chunk;
        CIdBytes ids;
        Word(chunk, 0x0903A00A);
        Word(chunk, 1);
        ids.Name(chunk, "V");
        Word(chunk, c.Components);
        Word(chunk, c.Elements);
        Word(chunk, 0);
        // Zeroed reals for the vector, 4 x 4 x 1023 = 16368 bytes in the first row. The refused
        // rows carry none, since the counts alone must fail the load.
        if (c.Loads)
            chunk.resize(chunk.size() + 4 * c.Components * c.Elements);
        Word(chunk, 0); // the second list
        CPlugMaterialCustom custom;
        EXPECT_EQ(Read(custom, chunk) == 0, c.Loads);
        // A refused vector must not stay behind in the list half read.
        EXPECT_EQ(custom.Vectors[0].size(), c.Loads ? 1u : 0u);
    }
    // The old form with a component count.
    Bytes chunk;
    CIdBytes ids;
    Word(chunk, 0x0903A008);
    Word(chunk, 1);
    ids.Name(chunk, "V");
    // The older chunk gives a component count too, and 9 is over the limit of 4.
    Word(chunk, 9);
    CPlugMaterialCustom custom;
    EXPECT_NE(Read(custom, chunk), 0u);
}

TEST(PlugMaterialCustomTest, BitmapPairsGoBackUnchanged)
{
    CSystemFid* fid = new CSystemFid();
    CPlugMaterialCustom custom;
    custom.Bitmaps.Add(SPlugCustomBitmap{Id("Diffuse"), fid});
    // Shares its name with the bitmap, so it gets no pair of its own. Three entries therefore give
    // two pairs.
    custom.Booleans.Add(SPlugCustomWord{Id("Diffuse"), 0});
    custom.Booleans.Add(SPlugCustomWord{Id("Shiny"), 0});
    std::vector<SPlugCustomBitmapPair> pairs;
    custom.GetBitmaps(pairs);
    ASSERT_EQ(pairs.size(), 2u) << "a boolean of a bitmap's name is listed once";
    EXPECT_EQ(pairs[0].Value, reinterpret_cast<uintptr_t>(fid));
    // Shiny is stored as 0 but listed as 1, and SetBitmaps turns it back into 0. The value in a
    // pair is thus not the raw boolean.
    EXPECT_EQ(pairs[1].Value, 1u);
    ASSERT_TRUE(custom.SetBitmaps(pairs));
    EXPECT_EQ(custom.Bitmaps[0].Fid, fid);
    EXPECT_EQ(custom.Booleans[1].Value, 0u);
    EXPECT_EQ(custom.Booleans[0].Value, 0u);

    // One bitmap and two booleans make three entries, so four pairs are too many. An empty list is
    // refused as well.
    pairs.resize(4);
    EXPECT_FALSE(custom.SetBitmaps(pairs)) << "more pairs than bitmaps and booleans";
    EXPECT_FALSE(custom.SetBitmaps({}));
    // The bitmap entry refers to the fid, so it is freed before the fid is deleted; custom itself
    // lives on to the end of the test.
    custom.Bitmaps.Free();
    fid->Delete(1);
}

TEST(PlugMaterialCustomTest, VectorElementsReachTheShaderValues)
{
    CMwNodRef vertex(MakeProgram<CPlugFileGPUV>({{"Tint", 1, 1, 2, 0}}, 2));
    CMwNodRef shader(new CTestShader());
    static_cast<CPlugShader*>(shader.Get())
        ->SetPassVertexProgram(0, static_cast<CPlugFileGPU*>(vertex.Get()), nullptr);
    CPlugMaterial material(static_cast<CPlugShader*>(shader.Get()));
    // This reference keeps the custom material alive independently of the material, so the plain
    // pointer below stays usable after it is detached.
    CMwNodRef keep(new CPlugMaterialCustom());
    CPlugMaterialCustom* custom = static_cast<CPlugMaterialCustom*>(keep.Get());
    ASSERT_TRUE(material.SetCustomMaterial(custom));
    SPlugCustomVector tint;
    tint.Name = Id("Tint");
    tint.SetCounts(4, 2);
    // Added after the custom material was attached, so SetVectorElement has to find the shader's
    // value by name at the time of the call.
    custom->Vectors[0].push_back(tint);

    SGpuRegister value;
    value.V[0] = 9.0f;
    ASSERT_TRUE(custom->SetVectorElement(0, 0, value, 1));
    CPlugShaderPass* pass = static_cast<CPlugShader*>(shader.Get())->GetPass(0);
    // The element index carries over: element 1 of Tint arrives at index 1 of the pass's values.
    EXPECT_EQ(pass->Values[0][1].V[0], 9.0f);
    EXPECT_FALSE(custom->Vectors[0][0].IsUnset());
    // Tint has two elements, so 0 and 1 are the valid indices. There are likewise two lists, which
    // makes list 2 the first one refused below.
    EXPECT_FALSE(custom->SetVectorElement(0, 0, value, 2)) << "beyond the entry's elements";
    EXPECT_FALSE(custom->SetVectorElement(0, 1, value, 0)) << "no such entry";
    EXPECT_FALSE(custom->SetVectorElement(2, 0, value, 0)) << "no such list";
    // Locals are destroyed in reverse order, keep before material, so the link is undone while
    // both still exist.
    material.SetCustomMaterial(nullptr);
}

class PlugMaterialCustomFileTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }

    // A fid that holds an image of the size.
    CSystemFid* Image(const std::string& path, u32 width, u32 height)
    {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        CPlugFileImg* image = new CPlugFileImg();
        // The size is set by hand, so the check can be tested without an image file on disk.
        image->Width = width;
        image->Height = height;
        Images.push_back(image);
        // The fixture's own reference, given back in TearDown. It keeps the image alive whatever
        // the fid does with it.
        image->AddRef();
        Engine->AttachNodToFid(image, fid);
        return fid;
    }

    void TearDown() override
    {
        for (CMwNod* image : Images)
        {
            // The image leaves its fid before the reference is released, and both happen before
            // the base TearDown because Engine is still needed.
            Engine->DetachNodFromItsFid(image);
            image->Release();
        }
        SystemEngineFixture::TearDown();
    }

    std::vector<CMwNod*> Images;
};

namespace
{
// The callback is a plain function without a user pointer, so it has to leave its text in a
// global. Only the latest message is kept.
std::string Message;
void KeepMessage(u32 level, const char* channel, const char* text)
{
    Message = std::to_string(level) + " " + channel + " " + text;
}
} // namespace

TEST_F(PlugMaterialCustomFileTest, TextureSizesAreChecked)
{
    PlugMaterialCustom_SetMessageCallback(&KeepMessage);
    CPlugMaterialCustom custom;
    custom.Bitmaps.Add(SPlugCustomBitmap{Id("Diffuse"), nullptr});
    // 512 is a power of two but 300 is not, so one bad side is enough to refuse the texture.
    CSystemFid* large = Image(":user:\\In\\large.tga", 512, 300);
    CSystemFid* small = Image(":user:\\In\\small.tga", 200, 100);
    {
        CLogCapture log;
        EXPECT_FALSE(custom.SetBitmap(0, large, true));
        // A refused texture leaves the slot as it was, here null.
        EXPECT_EQ(custom.Bitmaps[0].Fid, nullptr);
        EXPECT_NE(log.Get().find("Invalid texture size (512x300, instead of power of two) for \""), std::string::npos);
        EXPECT_EQ(Message.rfind("1 Console Invalid texture size (512x300", 0), 0u);
        EXPECT_EQ(Message.substr(Message.size() - 3), "\"\r\n");
    }
    // Neither 200 nor 100 is a power of two, yet the check lets this one pass: the rule does not
    // apply to small textures.
    EXPECT_TRUE(custom.SetBitmap(0, small, true));
    EXPECT_EQ(custom.Bitmaps[0].Fid, small);
    EXPECT_TRUE(custom.SetBitmap(0, large, false)) << "without the check";
    // The callback is stored outside the test, so it is taken out again to keep later tests from
    // writing into Message.
    PlugMaterialCustom_SetMessageCallback(nullptr);
}

TEST(PlugMaterialCustomTest, TheSetHoldsWhatIsSet)
{
    CSystemFid* fid = new CSystemFid();
    CPlugMaterialCustom custom;
    custom.RebuildParametrization();
    EXPECT_EQ(custom.Parametrization.GetKindCount(2), 0u) << "VisibleMaxDist at -1 names no value";
    EXPECT_EQ(custom.Parametrization.GetKindCount(4), 1u) << "the render state";

    custom.VisibleMaxDist = 0.5f;
    SPlugCustomVector unset;
    unset.Name = Id("Never");
    custom.Vectors[0].push_back(unset);
    SPlugCustomVector set;
    set.Name = Id("Tint");
    set.Flags &= ~PlugVector_Unset;
    custom.Vectors[1].push_back(set);
    custom.Bitmaps.Add(SPlugCustomBitmap{Id("Diffuse"), fid});
    // The fid is given as a function file and a UV record is added below, so both sources are
    // present and the single entry of kind 9 shows which one is used.
    custom.FunctionFiles.Add(fid);
    SPlugUvAnim record = {};
    custom.UvAnims.Add(record);
    custom.RebuildParametrization();
    EXPECT_EQ(custom.Parametrization.GetKindCount(2), 1u);
    EXPECT_EQ(custom.Parametrization.GetKindCount(7), 1u) << "only the vector that is set";
    EXPECT_EQ(custom.Parametrization.GetKindCount(0), 1u);
    ASSERT_EQ(custom.Parametrization.GetKindCount(9), 1u);
    const CPlugParamUvAnim* anim = static_cast<const CPlugParamUvAnim*>(custom.Parametrization.GetKindEntry(9, 0));
    EXPECT_EQ(anim->Records.size(), 1u);
    EXPECT_TRUE(anim->Functions.empty()) << "records win over function files";
    custom.Parametrization.Clear();
    custom.Bitmaps.Free();
    fid->Delete(1);
}

TEST_F(PlugMaterialCustomFileTest, MaterialsLoadTheirShadersOnDemand)
{
    // The stored texcoord count comes back as it was saved.
    STestShaderRawLoads raw;
    CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Out\\a.Shader.Hvk").GetView());
    {
        CTestShader* shader = new CTestShader();
        // The 3 in the lowest digit is the texcoord count expected after loading; the other bits
        // are set to show that they do not disturb it.
        shader->OptionWord1 = 0xFFF3;
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, shader, 0, false));
        // The saved shader is detached and deleted, so the fid holds no live node and the material
        // has to load it from the file.
        Engine->DetachNodFromItsFid(shader);
        shader->Delete(1);
    }
    CPlugMaterial material;
    ASSERT_TRUE(material.Shaders.SetCount(1));
    SPlugMaterialShaderEntry& entry = material.Shaders[0];
    // All three sources are the same fid, so the result does not depend on which of them the
    // material picks.
    entry.DaySource = entry.NightSource = entry.CurrentSource = fid;
    CPlugShader* loaded = material.GetShaderForQuality();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTexCoordCount(), 3u);
    EXPECT_TRUE(material.ResolveShaders());
    EXPECT_EQ(material.GetMaxTexCoordCount(), 3u);

    // Through a custom material of a based material, under its set.
    CMwNodRef base(new CPlugMaterial());
    CPlugMaterial* b = static_cast<CPlugMaterial*>(base.Get());
    ASSERT_TRUE(b->Shaders.SetCount(1));
    b->Shaders[0].DaySource = b->Shaders[0].NightSource = b->Shaders[0].CurrentSource = fid;
    // The base entry already has its shader in memory. The based material must come out of
    // SetBaseMaterial with a custom material and one entry whose Current is filled.
    b->Shaders[0].Current.Set(loaded);
    CPlugMaterial based;
    based.SetBaseMaterial(b);
    ASSERT_NE(based.GetCustomMaterial(), nullptr);
    ASSERT_EQ(based.Shaders.Count, 1u);
    EXPECT_NE(based.Shaders[0].Current.Get(), nullptr);
    b->ClearShaders();
    material.ClearShaders();
}

TEST_F(PlugMaterialCustomFileTest, OnlyOpacityInAlphaShadersHoldTheAttachedObject)
{
    auto save = [&](const char* path, u32 preset) {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        CPlugShaderApply* shader = new CPlugShaderApply();
        // Holds the shader through saving and detaching; the Release below ends it, so later loads
        // read the file.
        shader->AddRef();
        shader->ApplyPreset(preset);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // returns the fid.
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, shader, 0, false));
        Engine->DetachNodFromItsFid(shader);
        shader->Release();
        return fid;
    };
    CSystemFid* blended = save(":user:\\Out\\blended.Shader.Hvk", 1);
    CSystemFid* opaque = save(":user:\\Out\\opaque.Shader.Hvk", 0);
    CPlugMaterialCustom custom;
    custom.AttachedObject.Set(new CPlug());
    CMwNodRef loaded;
    ASSERT_TRUE(PlugMaterialCustom_LoadShader(loaded, blended, &custom));
    EXPECT_EQ(static_cast<CPlugShader*>(loaded.Get())->HeldNod.Get(), custom.AttachedObject.Get());
    // The same reference is used again, so the null expected next also shows that nothing of the
    // blended shader's held object carries over.
    ASSERT_TRUE(PlugMaterialCustom_LoadShader(loaded, opaque, &custom));
    EXPECT_EQ(static_cast<CPlugShader*>(loaded.Get())->HeldNod.Get(), nullptr) << "an opaque shader takes none";
}
