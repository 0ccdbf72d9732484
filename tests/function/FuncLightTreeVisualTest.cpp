// Light, tree and visual functions applied to their targets through the
// Plug doubles: signals, image sampling and its refusals, flicker states,
// rotations, translations, the bend's captured base and the shiver's planes,
// frame gate and rest copy.
#include "FuncLightColor.h"
#include "FuncLightIntensity.h"
#include "FuncPlugDoubles.h"
#include "FuncTreeBend.h"
#include "FuncTreeRotate.h"
#include "FuncTreeTranslate.h"
#include "FuncVisualShiver.h"
#include "FunctionTestSupport.h"
#include "MwParam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment({FuncPlugDoubles_Classes}));

// Plug is declared before the nods, so it is constructed first and destroyed last, after the nods
// have been released.
class FuncLightTest : public ::testing::Test
{
protected:
    // The casts are unchecked and hold because the references below are filled with exactly these
    // classes.
    CTestLight* light() { return static_cast<CTestLight*>(Light.Get()); }
    CFuncLightColor* color() { return static_cast<CFuncLightColor*>(Color.Get()); }
    CTestFileImg* image() { return static_cast<CTestFileImg*>(Image.Get()); }

    CTestPlugSeam Plug;
    // The fixture's reference is the only one at the start, so a RefCount of 1 in a test means
    // that nobody else holds the nod.
    CMwNodRef Light{new CTestLight()};
    CMwNodRef Color{new CFuncLightColor()};
    CMwNodRef Image{new CTestFileImg()};
};

// The sinus rows follow 0.5 + 0.5 * sin(2 * pi * phase): 1 at 0.25, 0 at 0.75 and 0.5 at both 0
// and 0.5. A flick with period 0 and the type 7 both give plain Color0.
TEST_F(FuncLightTest, ColourSignals)
{
    struct
    {
        u32 FctType;
        f32 Period;
        f32 Phase;
        // Share of Color1 in the expected mix: 0 is Color0 alone, 1 is Color1 alone.
        f32 Blend;
    } const cases[] = {
        {CFuncLight::Sinus, 1.0f, 0.25f, 1.0f},  {CFuncLight::Sinus, 1.0f, 0.75f, 0.0f},
        {CFuncLight::Sinus, 1.0f, 0.0f, 0.5f},   {CFuncLight::Sinus, 1.0f, 0.5f, 0.5f},
        // Period 2, FlickPeriod 0.5, FlickCount 2: the window is x < 0.25.
        {CFuncLight::Flick, 2.0f, 0.1f, 0.0f},   {CFuncLight::Flick, 2.0f, 0.2f, 1.0f},
        {CFuncLight::Flick, 2.0f, 0.3f, 0.0f},   {CFuncLight::Flick, 0.0f, 0.2f, 0.0f},
        {7, 1.0f, 0.25f, 0.0f},
    };
    // Component 0 runs from 0 to 1 and so shows the blend itself. Component 1 runs from 0.2 to 1,
    // which gives the 0.2 + 0.8 * blend checked below.
    color()->Color0 = GmVec4{0.0f, 0.2f, 0.4f, 1.0f};
    color()->Color1 = GmVec4{1.0f, 1.0f, 1.0f, 1.0f};
    color()->FlickPeriod = 0.5f;
    color()->FlickCount = 2;
    for (const auto& c : cases)
    {
        color()->FctType = c.FctType;
        color()->SetPeriod(c.Period);
        color()->ApplyToLight(c.Phase, Light.Get(), nullptr);
        EXPECT_NEAR(light()->Color[0], c.Blend, 1e-5f) << c.FctType << " at " << c.Phase;
        EXPECT_NEAR(light()->Color[1], 0.2f + 0.8f * c.Blend, 1e-5f) << c.FctType << " at " << c.Phase;
    }
}

// The phase picks a column: 0.99 * 4 = 3.96 is column 3, whose bytes start at 3 * 3 = 9. Its red
// byte, 153, comes last in the pixel but lands in Color[0].
TEST_F(FuncLightTest, ImageColumnOfThePhase)
{
    image()->Width = 4;
    image()->Height = 1;
    image()->Pixels = {10, 20, 255, 0, 0, 0, 0, 0, 0, 51, 102, 153}; // blue, green, red
    color()->Image = Image.Get();
    // The field is assigned directly and not through MwNod_SetRef, so the reference it holds has
    // to be counted by hand.
    Image->AddRef();
    color()->ApplyToLight(0.99f, Light.Get(), nullptr);
    EXPECT_FLOAT_EQ(light()->Color[0], 153.0f / 255.0f);
    EXPECT_FLOAT_EQ(light()->Color[2], 51.0f / 255.0f);
    color()->ApplyToLight(0.0f, Light.Get(), nullptr);
    EXPECT_FLOAT_EQ(light()->Color[0], 1.0f);
    EXPECT_FLOAT_EQ(light()->Color[1], 20.0f / 255.0f);
}

// The light double starts at -1 in every component, a value these colours cannot give, so reading
// -1 shows that nothing was written. One light serves all the cases, so a single wrong write would
// also fail the later ones.
TEST_F(FuncLightTest, AnImageThatCannotBeReadLeavesTheLight)
{
    color()->Image = Image.Get();
    Image->AddRef();
    struct
    {
        u32 Width, Height, BytesPerPixel;
        bool Pixels;
    } const cases[] = {{0, 1, 3, true}, {4, 0, 3, true}, {4, 1, 3, false}, {4, 1, 1, true}, {4, 1, 2, true}};
    for (const auto& c : cases)
    {
        image()->Width = c.Width;
        image()->Height = c.Height;
        image()->BytesPerPixel = c.BytesPerPixel;
        // Four bytes fill the whole row at one byte per pixel, so in that case missing data is not
        // what keeps the light unchanged.
        image()->Pixels.assign(c.Pixels ? 4 : 0, 7);
        color()->ApplyToLight(0.99f, Light.Get(), nullptr);
        EXPECT_EQ(light()->Color[0], -1.0f) << c.Width << "x" << c.Height << " " << c.BytesPerPixel;
    }
    // The double counts load requests without loading anything, so the image without pixels is
    // still empty after it has been asked for.
    EXPECT_GT(image()->LoadRequests, 0u);
}

// The same bytes are loaded twice with a different nod behind the reference, first the light and
// then the image, so only the class of the nod decides the outcome.
TEST_F(FuncLightTest, ImagesOnlyInTheImageFromFilesAndMembers)
{
    Bytes bytes;
    // The chunk id comes first, then eight reals for two four-part colours, the nod reference and
    // the end marker.
    Word(bytes, 0x05019002);
    for (f32 v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        Real(bytes, v);
    Word(bytes, 1);
    EndMarker(bytes);
    EXPECT_EQ(FuncTest_LoadFailures(Color.Get(), bytes, {Light.Get()}), 1u);
    EXPECT_EQ(color()->Image, nullptr);
    // The refused nod must not keep a count from the failed load.
    EXPECT_EQ(Light->RefCount, 1u);
    EXPECT_EQ(FuncTest_LoadFailures(Color.Get(), bytes, {Image.Get()}), 0u);
    EXPECT_EQ(color()->Image, Image.Get());
    // Drops the loaded image, so that the count of 2 at the end is the fixture's reference plus
    // the one taken by SetParam.
    MwNod_SetRef(color()->Image, nullptr);

    CMwParamPath path;
    FuncTest_MakePath(path, CFuncLightColor::ClassInfo, "Image");
    EXPECT_EQ(Color->SetParam(&path, Light.Get()), MwParam_UnknownMember);
    FuncTest_MakePath(path, CFuncLightColor::ClassInfo, "Image");
    EXPECT_EQ(Color->SetParam(&path, Image.Get()), MwParam_Ok);
    EXPECT_EQ(Image->RefCount, 2u);
}

TEST_F(FuncLightTest, FlickerHoldsItsIntensityAndOwnsItsSlot)
{
    CMwNodRef func(new CFuncLightIntensity());
    CFuncLightIntensity* intensity = static_cast<CFuncLightIntensity*>(func.Get());
    intensity->FctType = CFuncLight::Flick;
    intensity->FlickerDuration = 0.5f;

    // A slot holding another function's state is replaced.
    SFuncLightFlickerState* state = new SFuncLightFlickerState();
    // This tag differs from the 0x0500C000 expected afterwards, which is what makes the state
    // foreign. The hold of 100 lies far beyond the flicker duration of 0.5, so an adopted state
    // would not resemble a fresh one.
    state->Tag = 0x05019000;
    state->HoldTime = 100.0f;
    intensity->ApplyToLight(0.6f, Light.Get(), &state);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Tag, 0x0500C000u);
    EXPECT_EQ(light()->IntensityWrites, 1u);
    EXPECT_EQ(state->LastPhase, 0.6f);

    // No phase has passed since the last call, so the held intensity stands. The write counter
    // shows this even if the same value were written again.
    intensity->ApplyToLight(0.6f, Light.Get(), &state);
    EXPECT_EQ(light()->IntensityWrites, 1u);

    // Without a slot there is nothing to hold the flicker in.
    intensity->ApplyToLight(0.9f, Light.Get(), nullptr);
    EXPECT_EQ(light()->IntensityWrites, 1u);
    // The state outlives the call in the caller's slot, so the caller has to free it.
    CFuncLightIntensity::FreeState(state);

    intensity->FctType = CFuncLight::Sinus;
    intensity->Intensity0 = 2.0f;
    intensity->Intensity1 = 4.0f;
    // The sinus needs no slot. Phase 0.25 is its crest, which gives Intensity1 in full.
    intensity->ApplyToLight(0.25f, Light.Get(), nullptr);
    EXPECT_FLOAT_EQ(light()->Intensity, 4.0f);
}

class FuncTreeTest : public ::testing::Test
{
protected:
    CTestTree* tree() { return static_cast<CTestTree*>(Tree.Get()); }

    CTestPlugSeam Plug;
    CMwNodRef Tree{new CTestTree()};
};

// A quarter of the phase is a quarter turn, so the cosine term m11 becomes 0 and the sine terms
// m21 and m12 become 1 and -1. These entries lie in the y-z plane, so the default axis is x.
TEST_F(FuncTreeTest, RotateAboutTheAxis)
{
    CFuncTreeRotate rotate;
    tree()->Location.trans = GmVec3{1, 2, 3};
    rotate.ApplyToTree(0.25f, Tree.Get(), nullptr);
    EXPECT_NEAR(tree()->Location.rot.m11, 0.0f, 1e-6f);
    EXPECT_NEAR(tree()->Location.rot.m21, 1.0f, 1e-6f);
    EXPECT_NEAR(tree()->Location.rot.m12, -1.0f, 1e-6f);
    // Only the rotation is replaced; the position set beforehand has to survive.
    EXPECT_EQ(tree()->Location.trans.y, 2.0f);

    // A zero axis gives no direction to turn about. Counting writes also catches a rewrite of the
    // same matrix, which comparing values would miss.
    rotate.Axis = GmVec3{0, 0, 0};
    const u32 writes = tree()->Writes;
    rotate.ApplyToTree(0.5f, Tree.Get(), nullptr);
    EXPECT_EQ(tree()->Writes, writes);
}

// Bit 0 goes out and back, so 0.75 stands at half way, 5, and 0.5 at the end point, 10. Bit 1
// eases with 0.5 - cos(pi * phase) / 2, about 0.146 at 0.25. With both bits, 0.75 folds to 0.5,
// which the easing leaves at 0.5.
TEST_F(FuncTreeTest, TranslateFlags)
{
    struct
    {
        u32 Flags;
        f32 Phase;
        f32 X;
    } const cases[] = {{0, 0.5f, 5.0f},  {1, 0.75f, 5.0f}, {3, 0.75f, 5.0f}, {1, 0.5f, 10.0f},
                       {2, 0.25f, 10.0f * (0.5f - std::cos(3.14159265f * 0.25f) / 2.0f)}};
    CMwNodRef func(new CFuncTreeTranslate());
    CFuncTreeTranslate* translate = static_cast<CFuncTreeTranslate*>(func.Get());
    translate->EndPoint = GmVec3{10, 0, 0};
    for (const auto& c : cases)
    {
        translate->TranslateFlags = c.Flags;
        translate->ApplyToTree(c.Phase, Tree.Get(), nullptr);
        EXPECT_NEAR(tree()->Location.trans.x, c.X, 1e-4f) << "flags " << c.Flags << " at " << c.Phase;
    }

    CMwParamPath path;
    CMwParamValue value;
    // Any non-zero value must set just the one bit: 5 turns the flags into 2, and reading the
    // member gives 1, neither the 5 written nor the bit's own value.
    u32 on = 5;
    translate->TranslateFlags = 0;
    FuncTest_MakePath(path, CFuncTreeTranslate::ClassInfo, "IsSmooth");
    ASSERT_EQ(func->SetParam(&path, &on), MwParam_Ok);
    EXPECT_EQ(translate->TranslateFlags, 2u);
    FuncTest_MakePath(path, CFuncTreeTranslate::ClassInfo, "IsSmooth");
    ASSERT_EQ(func->GetParam(&path, &value), MwParam_Ok);
    EXPECT_EQ(*static_cast<const u32*>(value.Value), 1u);
}

TEST_F(FuncTreeTest, BendCapturesTheBaseOnce)
{
    CFuncTreeBend bend;
    bend.ApplyToTree(0.0f, Tree.Get(), nullptr);
    // The tree double starts with its location switched off, so the function itself has to turn it
    // on.
    EXPECT_TRUE(tree()->UsesLocation);
    EXPECT_FLOAT_EQ(tree()->Location.rot.m01, 0.008f);
    EXPECT_FLOAT_EQ(tree()->Location.rot.m21, 0.008f * std::cos(1.0f));
    EXPECT_EQ(tree()->Location.rot.m00, 1.0f);
    // Applied again: sheared from the first base, not from the sheared one.
    bend.ApplyToTree(0.25f, Tree.Get(), nullptr);
    // At a quarter phase this shear term passes through zero, so a remainder of 0.008 would mean
    // that the first result had been taken as the base.
    EXPECT_NEAR(tree()->Location.rot.m01, 0.0f, 1e-6f);
    EXPECT_EQ(bend.BaseLocation.rot.m01, 0.0f);
}

class FuncShiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three vertices on the plane y = 0, 1 and 2 above it, normals up.
        for (f32 y : {0.0f, 1.0f, 2.0f})
        {
            // Position in reals 0 to 2, normal in 3 to 5, and four reals left at zero.
            const f32 vertex[10] = {0, y, 0, 0, 1, 0, 0, 0, 0, 0};
            visual()->Vertices.insert(visual()->Vertices.end(), vertex, vertex + 10);
        }
        // With no offset and unit amplitude, the displacements expected below depend only on the
        // phase and the plane fade.
        shiver()->OffsetPlane = GmVec3{0, 0, 0};
        shiver()->Amplitude = 1.0f;
        // A new record has stamp 0, so at frame 0 it would already look up to date.
        Plug.Frame = 1;
    }
    CTestVisual3D* visual() { return static_cast<CTestVisual3D*>(Visual.Get()); }
    CFuncVisualShiver* shiver() { return static_cast<CFuncVisualShiver*>(Shiver.Get()); }
    f32 Y(u32 vertex) { return visual()->Vertices[vertex * 10 + 1]; }

    CTestPlugSeam Plug;
    CMwNodRef Visual{new CTestVisual3D()};
    CMwNodRef Shiver{new CFuncVisualShiver()};
};

// The fade is 1 - exp(-distance) above the plane: 0 on the plane, 0.632121 at distance 1 and about
// 0.864665 at distance 2.
TEST_F(FuncShiverTest, PlanesFadeTheShiverIn)
{
    shiver()->UsePlane = 1;
    EXPECT_EQ(shiver()->ApplyToVisual(0.0f, Visual.Get(), nullptr), 1u);
    EXPECT_FLOAT_EQ(Y(0), 0.0f);
    EXPECT_NEAR(Y(1), 1.0f + 0.632121f, 1e-5f);
    EXPECT_NEAR(Y(2), 2.0f + (1.0f - std::exp(-2.0f)), 1e-5f);
    EXPECT_FALSE(visual()->FlagBit3);
    EXPECT_EQ(visual()->Stamp, 0u); // the record is made by the first application

    // Once per frame, from the rest positions.
    EXPECT_EQ(shiver()->ApplyToVisual(0.0f, Visual.Get(), nullptr), 1u);
    // The first call leaves a record with stamp 0, which still differs from frame 1. The second
    // therefore runs and stamps 1, and the third finds the stamp equal to the frame and returns 0.
    EXPECT_EQ(visual()->Stamp, 1u);
    EXPECT_EQ(shiver()->ApplyToVisual(0.0f, Visual.Get(), nullptr), 0u);
    Plug.Frame = 2;
    shiver()->ApplyToVisual(0.5f, Visual.Get(), nullptr);
    // Half a phase later the displacement changes sign. It is taken from the rest height 1, not
    // from the 1.632 left by the earlier frame.
    EXPECT_NEAR(Y(1), 1.0f - 0.632121f, 1e-5f);
}

TEST_F(FuncShiverTest, VisualsOfAnotherKindOrWithoutRestCopyAreLeft)
{
    CMwNodRef other(new CTestVisual());
    EXPECT_EQ(shiver()->ApplyToVisual(0.0f, other.Get(), nullptr), 0u);
    // The double now ignores the request for a rest copy, so the function finds none and has to
    // give up before moving a vertex.
    Plug.MakesRestCopies = false;
    EXPECT_EQ(shiver()->ApplyToVisual(0.0f, Visual.Get(), nullptr), 0u);
    EXPECT_FLOAT_EQ(Y(1), 1.0f);
}

TEST_F(FuncShiverTest, ARestCopySmallerThanTheVisualBoundsTheVertices)
{
    // This first application makes the rest copy that is cut down below.
    shiver()->ApplyToVisual(0.0f, Visual.Get(), nullptr);
    CTestVisual3D* rest = static_cast<CTestVisual3D*>(visual()->RestCopy.Get());
    // Ten reals are one vertex, so only vertex 0 still has a rest position.
    rest->Vertices.resize(10);
    // Real 21 is the y of vertex 2 (2 * 10 + 1). The value 5 must survive, because that vertex
    // lies past the end of the rest copy.
    visual()->Vertices[21] = 5.0f;
    Plug.Frame = 2;
    EXPECT_EQ(shiver()->ApplyToVisual(0.0f, Visual.Get(), nullptr), 1u);
    EXPECT_FLOAT_EQ(Y(0), 1.0f);
    EXPECT_FLOAT_EQ(Y(2), 5.0f);
}

TEST_F(FuncShiverTest, PlaneNormalsAreNormalisedWhenWritten)
{
    const GmVec3 written{0, 0, 2};
    CMwParamPath path;
    FuncTest_MakePath(path, CFuncVisualShiver::ClassInfo, "Plane2Normal");
    ASSERT_EQ(Shiver->SetParam(&path, &written), MwParam_Ok);
    EXPECT_EQ(shiver()->Plane2Normal.z, 1.0f);
    // A zero vector has no length to divide by and must stay zero. A NaN would fail the
    // comparison, as it equals nothing.
    const GmVec3 zero{0, 0, 0};
    FuncTest_MakePath(path, CFuncVisualShiver::ClassInfo, "PlaneNormal");
    ASSERT_EQ(Shiver->SetParam(&path, &zero), MwParam_Ok);
    EXPECT_EQ(shiver()->PlaneNormal.y, 0.0f);
}

} // namespace
