// Layer UV functions: the texture-coordinate transform of each signal type,
// the sprite-sheet layout and its frame copies, the members' rules, and the
// chunks (golden bytes), among them the counts and bitmaps of older files.
#include "FuncPlugDoubles.h"
#include "FuncShaderLayerUV.h"
#include "FunctionTestSupport.h"
#include "MwParam.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment({FuncPlugDoubles_Classes}));

// Builds a shader with two layers and aims the function at the second, "Diffuse", which carries
// the target bitmap. The first layer is there so that picking a layer by name differs from taking
// the first one.
class FuncShaderLayerUVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shader()->Layers.resize(2);
        shader()->Layers[0].Name = "EnvMap";
        shader()->Layers[1].Name = "Diffuse";
        shader()->Layers[1].Bitmap = Target.Get();
        func()->SetLayerName("Diffuse");
    }
    CTestPlugShader* shader() { return static_cast<CTestPlugShader*>(Shader.Get()); }
    CFuncShaderLayerUV* func() { return static_cast<CFuncShaderLayerUV*>(Func.Get()); }
    CTestPlugBitmap* bitmap(CMwNodRef& ref) { return static_cast<CTestPlugBitmap*>(ref.Get()); }
    // Each call starts without a state and deletes the one it gets, so nothing is carried from one
    // call to the next through the state. The returned pointer shows the layer's own transform and
    // is overwritten by the next call.
    const f32* Apply(f32 phase)
    {
        CFuncShaderState* state = nullptr;
        func()->ApplyPhase(phase, Shader.Get(), &state);
        delete state;
        return shader()->Layers[1].Tc;
    }
    u32 Set(const char* member, const void* value)
    {
        CMwParamPath path;
        FuncTest_MakePath(path, CFuncShaderLayerUV::ClassInfo, member);
        return func()->SetParam(&path, value);
    }
    // Members take their value through an untyped pointer, so a plain number needs an address that
    // lasts for the call.
    u32 SetNat(const char* member, u32 value) { return Set(member, &value); }

    // Declared first, so it is constructed before the nods below and destroyed after them.
    CTestPlugSeam Plug;
    CMwNodRef Shader{new CTestPlugShader()};
    CMwNodRef Target{new CTestPlugBitmap()};
    CMwNodRef Func{new CFuncShaderLayerUV()};
};

TEST_F(FuncShaderLayerUVTest, TransformOfEachSignalType)
{
    // The first four elements are the 2x2 part and the last two the offset. For Rotate, u' = -v +
    // 1 and v' = u, which maps the centre (0.5, 0.5) to itself. TransCircular at a quarter of the
    // period is at cosine 0 and sine 1, so its offset is (0, 1).
    struct
    {
        u32 Type;
        f32 Phase;
        f32 Expected[6];
    } const cases[] = {
        {CFuncShaderLayerUV::TransLinear, 0.5f, {1, 0, 0, 1, 0.5f, 0.5f}},
        {CFuncShaderLayerUV::TransCircular, 0.25f, {1, 0, 0, 1, 0.0f, 1.0f}},
        // A quarter turn about the centre (0.5, 0.5).
        {CFuncShaderLayerUV::Rotate, 0.25f, {0, -1, 1, 0, 1.0f, 0.0f}},
        {CFuncShaderLayerUV::TransLinearScale, 0.5f, {1, 0, 0, 1, 0.5f, 0.5f}},
        {CFuncShaderLayerUV::Scale, 0.5f, {1.25f, 0, 0, 1.25f, 0, 0}},
        {CFuncShaderLayerUV::TransLinearScaleRotate, 0.0f, {1, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        func()->SetAnimKind(c.Type);
        const f32* m = Apply(c.Phase);
        for (u32 i = 0; i < 6; i++)
            EXPECT_NEAR(m[i], c.Expected[i], 1e-5f) << "type " << c.Type << " element " << i;
    }
}

TEST_F(FuncShaderLayerUVTest, SpriteSheetFramesAndTheirOrder)
{
    func()->SetAnimKind(CFuncShaderLayerUV::TransSubTexture);
    EXPECT_EQ(SetNat("NbSubTexture", 16), MwParam_Ok);
    EXPECT_EQ(SetNat("NbSubTexturePerLine", 4), MwParam_Ok);
    // 0.999 * 16 = 15.98 is frame 15, the last one: 15 % 4 = 3 is the column and 15 / 4 = 3 the
    // row. Each frame takes a quarter of the sheet in both directions, hence the scale 0.25 and
    // the offsets 0.75.
    const f32* m = Apply(0.999f);
    EXPECT_FLOAT_EQ(m[0], 0.25f);
    EXPECT_FLOAT_EQ(m[3], 0.25f);
    EXPECT_FLOAT_EQ(m[4], 0.75f); // column 3
    EXPECT_FLOAT_EQ(m[5], 0.75f); // row 3
    EXPECT_EQ(SetNat("TopToBottom", 1), MwParam_Ok);
    // The flag reverses the order of the rows, so the last row moves from offset 0.75 to 0, while
    // the column is not affected.
    EXPECT_FLOAT_EQ(Apply(0.999f)[5], 0.0f);
    // A phase beyond the sheet (an input may hold anything) stays on its last
    // frame.
    EXPECT_FLOAT_EQ(Apply(7.0f)[4], 0.75f);
}

TEST_F(FuncShaderLayerUVTest, PhaseShaping)
{
    func()->SetAnimKind(CFuncShaderLayerUV::TransLinear);
    u32 on = 1;
    Set("EnablePingPong", &on);
    // Ping-pong starts at the far end: phase 0 gives 1, and by 0.25 the value has come down to
    // 0.5.
    EXPECT_NEAR(Apply(0.25f)[4], 0.5f, 1e-6f);
    EXPECT_NEAR(Apply(0.0f)[4], 1.0f, 1e-6f);
    Set("EnableSmooth", &on);
    // Smoothing bends the curve but leaves its midpoint in place, so 0.5 stays 0.5 with both flags
    // on.
    EXPECT_NEAR(Apply(0.25f)[4], 0.5f, 1e-6f);
}

TEST_F(FuncShaderLayerUVTest, MemberRules)
{
    func()->SetAnimKind(CFuncShaderLayerUV::TransSubTexture);
    // A sheet has at least one frame and one frame per line. Zero is raised to 1, since the
    // frame's scale is one over the number per line.
    SetNat("NbSubTexturePerLine", 0);
    SetNat("NbSubTexture", 0);
    EXPECT_EQ(func()->Natural(1), 1u);
    EXPECT_EQ(func()->Natural(0), 1u);

    func()->SetAnimKind(CFuncShaderLayerUV::Rotate);
    f32 angle = 200.0f;
    Set("AngleEnd", &angle);
    angle = 300.0f;
    Set("AngleStart", &angle);
    // The start angle may not pass the end angle, and the value set last wins. Setting the start
    // to 300 pulls the end from 200 up to 300; setting the end to 10 then pulls the start down to
    // 10.
    EXPECT_EQ(func()->Real(3), 300.0f);
    angle = 10.0f;
    Set("AngleEnd", &angle);
    EXPECT_EQ(func()->Real(2), 10.0f);

    // The source bitmap exists in CopySubTexture only.
    CMwNodRef source(new CTestPlugBitmap());
    CMwParamPath path;
    CMwParamValue value;
    // In another mode the call still reports success, but nothing is stored: reading the member
    // back gives null. The result code alone doesn't tell whether the bitmap was kept.
    EXPECT_EQ(Set("BitmapCopy", source.Get()), MwParam_Ok);
    FuncTest_MakePath(path, CFuncShaderLayerUV::ClassInfo, "BitmapCopy");
    ASSERT_EQ(func()->GetParam(&path, &value), MwParam_Ok);
    EXPECT_EQ(value.Value, nullptr);
    func()->SetAnimKind(CFuncShaderLayerUV::CopySubTexture);
    EXPECT_EQ(Set("BitmapCopy", source.Get()), MwParam_Ok);
    FuncTest_MakePath(path, CFuncShaderLayerUV::ClassInfo, "BitmapCopy");
    ASSERT_EQ(func()->GetParam(&path, &value), MwParam_Ok);
    EXPECT_EQ(value.Value, source.Get());
    func()->SetAnimKind(CFuncShaderLayerUV::Scale);
    // Leaving CopySubTexture gives back the function's count on the source, so only this test
    // still holds it.
    EXPECT_EQ(source->RefCount, 1u);
}

TEST_F(FuncShaderLayerUVTest, FrameCopyLayoutDirectAndBlended)
{
    CMwNodRef source(new CTestPlugBitmap());
    bitmap(source)->Width = 512;
    bitmap(source)->Height = 256;
    func()->SetAnimKind(CFuncShaderLayerUV::CopySubTexture);
    SetNat("NbSubTexture", 8);
    SetNat("NbSubTexturePerLine", 4);
    Set("BitmapCopy", source.Get());
    // Sizes are packed with the width in the low and the height in the high 16 bits. 512 / 4
    // columns and 256 / 2 rows give frames of 128 by 128. Natural 2 is the frame in the source and
    // natural 3 the size of the target. They agree here, so the bit for a direct copy is set.
    EXPECT_EQ(func()->Natural(2), 128u | (128u << 16));
    EXPECT_EQ(func()->Natural(3), 128u | (128u << 16));
    EXPECT_TRUE(func()->Bit(4, 3));
    Apply(0.6f); // frame 4: column 0, row 1
    EXPECT_EQ(bitmap(Target)->SourceKind, 1u);
    EXPECT_EQ(bitmap(Target)->CopyW, 128u);
    EXPECT_EQ(bitmap(Target)->Region, (SFuncBitmapRect{0, 128, 128, 256}));
    Apply(0.6f); // the region is there already
    // Both calls had a state of their own, so the repeated write can't have been skipped by
    // remembering it there.
    EXPECT_EQ(bitmap(Target)->RegionWrites, 1u);

    bitmap(source)->Width = 384;
    // The sizes are stored, so a change to the bitmap itself is taken up only once the layout is
    // worked out again. Frames are now 384 / 4 = 96 wide while the target is 128, so they can no
    // longer be copied directly and have to be drawn blended.
    func()->UpdateFrameLayout();
    EXPECT_EQ(func()->Natural(2) & 0xFFFFu, 96u);
    EXPECT_EQ(func()->Natural(3) & 0xFFFFu, 128u);
    EXPECT_FALSE(func()->Bit(4, 3));
    Apply(0.6f);
    EXPECT_EQ(bitmap(Target)->SourceKind, 2u);
    EXPECT_EQ(bitmap(Target)->TargetW, 128u);
    EXPECT_EQ(bitmap(Target)->TargetComp, 4u);
    EXPECT_EQ(bitmap(Target)->BlendCurrent, (SFuncBitmapRect{0, 128, 96, 256}));
    EXPECT_EQ(bitmap(Target)->BlendNext, (SFuncBitmapRect{96, 128, 192, 256}));
    // The weight belongs to the current frame and falls as the next one comes nearer. 8 * 0.6 *
    // 0.99999 is just under 4.8, so frame 4 still counts for about 0.2. The factor below 1 keeps
    // phase 1 from reaching frame 8, which doesn't exist.
    EXPECT_NEAR(bitmap(Target)->BlendWeight, 1.0f - (8 * 0.6f * 0.99999f - 4.0f), 1e-4f);
}

TEST_F(FuncShaderLayerUVTest, StateFallsBackToTheLastLayerAndIsDroppedOutOfRange)
{
    func()->SetLayerName("Missing");
    CFuncShaderState* state = func()->CreateState(Shader.Get());
    // No layer is called "Missing", so the state takes the last of the two layers, index 1.
    EXPECT_EQ(static_cast<CFuncShaderLayerUVState*>(state)->LayerIndex, 1u);
    shader()->Layers.resize(1);
    // With one layer left, index 1 is out of range. ApplyPhase deletes the state and clears the
    // caller's pointer, which is why this test has nothing to delete.
    func()->ApplyPhase(0.5f, Shader.Get(), &state);
    EXPECT_EQ(state, nullptr);
}

TEST_F(FuncShaderLayerUVTest, CompWritesThePhaseIntoRowsAndInitStateRemovesTheTransforms)
{
    func()->SetAnimKind(CFuncShaderLayerUV::ToComp);
    u32 on = 1;
    Set("WriteZ", &on);
    shader()->Layers[1].Has4x4 = true;
    // A leftover value that must be gone after the function has run: the whole matrix is written
    // anew, not only the phase elements.
    shader()->Layers[1].M4[0] = 5.0f;
    func()->SetPeriod(1.0f);
    CFuncShaderState* state = nullptr;
    func()->ApplyAtTime(250, Shader.Get(), &state);
    func()->ApplyAtTime(500, Shader.Get(), &state);
    ASSERT_TRUE(shader()->Layers[1].Has4x4); // a running animation keeps it
    // The phase goes into the last element of a row: 3 for X, 7 for Y and 11 for Z. X is on
    // without being set here, and Y stays 0 because it is off. The value is 0.5 from the second
    // call, 500 ms of a 1 s period.
    EXPECT_EQ(shader()->Layers[1].M4[3], 0.5f);  // WriteX
    EXPECT_EQ(shader()->Layers[1].M4[11], 0.5f); // WriteZ
    EXPECT_EQ(shader()->Layers[1].M4[7], 0.0f);
    EXPECT_EQ(shader()->Layers[1].M4[0], 0.0f);

    // Starting over takes the transform off the layer and reports a single change to the shader.
    func()->InitState(Shader.Get(), &state);
    EXPECT_FALSE(shader()->Layers[1].Has4x4);
    EXPECT_EQ(shader()->Changed, 1u);
    delete state;
}

// The name and flags chunk, then the type's own.
Bytes NameAndFlags(u32 flags)
{
    Bytes bytes;
    Word(bytes, 0x05015005);
    String(bytes, "Diffuse");
    // The animation kind sits in the low bits of the flags, so a bare kind, as some tests pass,
    // means that all other options are off.
    Word(bytes, flags);
    return bytes;
}

TEST_F(FuncShaderLayerUVTest, ReadsAFileSavedInRotate)
{
    Bytes bytes = NameAndFlags(0x102); // Rotate, ping-pong
    Word(bytes, 0x05015014);
    Real(bytes, 0.25f);
    Real(bytes, 0.75f);
    Real(bytes, 30.0f);
    Real(bytes, 90.0f);
    EndMarker(bytes);
    CMwNodRef read(new CFuncShaderLayerUV());
    ASSERT_EQ(FuncTest_Load(read.Get(), bytes), 0u);
    const CFuncShaderLayerUV* func = static_cast<CFuncShaderLayerUV*>(read.Get());
    EXPECT_STREQ(func->LayerName.GetText(), "Diffuse");
    EXPECT_EQ(func->LayerUVFlags, 0x102u);
    EXPECT_EQ(func->Real(0), 0.25f);
    EXPECT_EQ(func->Real(1), 0.75f);
    EXPECT_EQ(func->Real(2), 30.0f);
    EXPECT_EQ(func->Real(3), 90.0f);

    // Saved again: the name chunk, then the Rotate chunk only.
    Bytes saved = FuncTest_Save(read.Get());
    const Bytes tail(bytes.begin(), bytes.end());
    // Other chunks may stand in front of the name chunk, so only the end of the stream is
    // compared. The size has to be checked first, because stepping back further than the stream is
    // long would leave the buffer.
    ASSERT_GE(saved.size(), tail.size());
    EXPECT_EQ(Bytes(saved.end() - long(tail.size()), saved.end()), tail);
}

// The sprite-sheet chunk, written by hand with a different value in each
// field: the frame count, the frames per line, the frames per column, then the
// top-to-bottom flag.
TEST_F(FuncShaderLayerUVTest, TheSpriteSheetChunkStoresItsCountsInOrder)
{
    Bytes tail = NameAndFlags(CFuncShaderLayerUV::TransSubTexture);
    for (u32 word : {0x05015015u, 12u, 4u, 3u, 1u})
        Word(tail, word);
    EndMarker(tail);
    func()->SetAnimKind(CFuncShaderLayerUV::TransSubTexture);
    EXPECT_EQ(SetNat("NbSubTexture", 12), MwParam_Ok);
    EXPECT_EQ(SetNat("NbSubTexturePerLine", 4), MwParam_Ok);
    EXPECT_EQ(SetNat("NbSubTexturePerColumn", 3), MwParam_Ok);
    EXPECT_EQ(SetNat("TopToBottom", 1), MwParam_Ok);
    const Bytes saved = FuncTest_Save(Func.Get());
    ASSERT_GE(saved.size(), tail.size());
    EXPECT_EQ(Bytes(saved.end() - long(tail.size()), saved.end()), tail);

    CMwNodRef read(new CFuncShaderLayerUV());
    ASSERT_EQ(FuncTest_Load(read.Get(), tail), 0u);
    const CFuncShaderLayerUV* loaded = static_cast<CFuncShaderLayerUV*>(read.Get());
    EXPECT_EQ(loaded->Natural(0), 12u);
    EXPECT_EQ(loaded->Natural(1), 4u);
    EXPECT_EQ(loaded->Natural(2), 3u);
    EXPECT_TRUE(loaded->Bit(5, 0));
}

TEST_F(FuncShaderLayerUVTest, FrameCountsOfZeroFromAFileReadAsOne)
{
    Bytes bytes = NameAndFlags(CFuncShaderLayerUV::TransSubTexture);
    Word(bytes, 0x05015015);
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 0);
    EndMarker(bytes);
    CMwNodRef read(new CFuncShaderLayerUV());
    ASSERT_EQ(FuncTest_Load(read.Get(), bytes), 0u);
    const CFuncShaderLayerUV* loaded = static_cast<CFuncShaderLayerUV*>(read.Get());
    // The counts are corrected on reading just as they are by the members. Reals 3 and 4 are not
    // in this chunk, yet they come out as 1 too, in step with the corrected counts.
    EXPECT_EQ(loaded->Natural(0), 1u);
    EXPECT_EQ(loaded->Natural(1), 1u);
    EXPECT_EQ(loaded->Real(3), 1.0f);
    EXPECT_EQ(loaded->Real(4), 1.0f);
}

TEST_F(FuncShaderLayerUVTest, TheSourceBitmapSurvivesTheRealsOfScaleAndGoesOutsideCopy)
{
    CMwNodRef source(new CTestPlugBitmap());
    Bytes bytes = NameAndFlags(CFuncShaderLayerUV::CopySubTexture);
    Word(bytes, 0x05015011);
    Word(bytes, 4);
    Word(bytes, 2);
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 1); // the source
    // Six reals follow the copy chunk, and reading them must not disturb the bitmap reference that
    // was read just before.
    Word(bytes, 0x05015013);
    for (u32 i = 0; i < 6; i++)
        Real(bytes, 0.5f);
    EndMarker(bytes);
    CMwNodRef read(new CFuncShaderLayerUV());
    ASSERT_EQ(FuncTest_Load(read.Get(), bytes, {source.Get()}), 0u);
    EXPECT_EQ(static_cast<CFuncShaderLayerUV*>(read.Get())->GetBitmapCopy(), source.Get());
    // One count is this test's and one the function's; destroying the function must return its
    // own.
    EXPECT_EQ(source->RefCount, 2u);
    read.Set(nullptr);
    EXPECT_EQ(source->RefCount, 1u);

    // An older copy chunk in another type: the bitmap is not kept.
    Bytes other = NameAndFlags(CFuncShaderLayerUV::TransLinear);
    // The reference has to be read even though a TransLinear function has no use for it, so that
    // the stream stays in step. The count falls back to 1, so nothing is leaked.
    Word(other, 0x0501500E);
    Word(other, 4);
    Word(other, 2);
    Word(other, 1);
    Word(other, 0);
    Word(other, 1);
    EndMarker(other);
    CMwNodRef linear(new CFuncShaderLayerUV());
    ASSERT_EQ(FuncTest_Load(linear.Get(), other, {source.Get()}), 0u);
    EXPECT_EQ(static_cast<CFuncShaderLayerUV*>(linear.Get())->GetBitmapCopy(), nullptr);
    EXPECT_EQ(source->RefCount, 1u);

    // A nod of another class where the bitmap belongs fails the read.
    CMwNodRef notBitmap(new CTestFileImg());
    CMwNodRef copy(new CFuncShaderLayerUV());
    EXPECT_EQ(FuncTest_LoadFailures(copy.Get(), bytes, {notBitmap.Get()}), 1u);
    EXPECT_EQ(static_cast<CFuncShaderLayerUV*>(copy.Get())->GetBitmapCopy(), nullptr);
}

} // namespace
