#include "GxLightBall.h"
#include "GxLightFrustum.h"
#include "GxLightSpot.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugGeometryTestSupport.h"
#include "MwMemberTable.h"
#include "PlugFileImg.h"
#include "PlugLight.h"
#include "PlugTestEnvironment.h"
#include "PlugShared.h"
#include "PlugTreeLight.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Stand-ins, under their ids, for the light function's time model (whose
// fourth member is RandomizePhase) and for a video image.
class CTestFuncPlug : public CMwNod
{
    MW_DECLARE_CLASS(CTestFuncPlug, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CTestFuncPlug);
public:
    // RandomizePhase starts at 0, so a light with this function stays shared until a test sets it.
    f32 Period = 1.f, Phase = 0.f;
    u32 AutoCreateMotion = 1, RandomizePhase = 0;
};
MW_DEFINE_CLASS(CTestFuncPlug, 0x0500B000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestFuncPlug);
// The row order matters: RandomizePhase has to stay at index 3, the place where the light code
// expects it.
MW_BEGIN_MEMBERS(CTestFuncPlug)
    MW_MEMBER(0, Real, "Period", Period, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "Phase", Phase, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Bool, "AutoCreateMotion", AutoCreateMotion, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Bool, "RandomizePhase", RandomizePhase, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CTestFuncPlug);

// Derives from CPlugFileImg so that a bitmap accepts it as an image, while its class id marks it
// as a video. It adds no pixels or members.
class CTestVideo : public CPlugFileImg
{
    MW_DECLARE_CLASS(CTestVideo, CPlugFileImg)
};
MW_DEFINE_CLASS(CTestVideo, PlugClassId_FileVideo, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestVideo);
MW_DEFINE_NO_MEMBERS(CTestVideo);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CPlugEngineEnvironment({&CTestFuncPlug::ClassInfo, &CTestVideo::ClassInfo}));

// Closes the given chunks with the end mark, giving the full stream that a nod reads or writes.
Bytes Stream(const Bytes& chunks)
{
    return CatBytes({chunks, ChunkStreamEnd});
}

bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Writes a GxLight member through SetParam, so the setter's rules run, which a direct field write
// would skip. The value goes in by address without its type: pass u32 for flags and f32 for reals.
// The index counts in GxLight's own table, also for a derived light.
template <class T>
void SetMember(GxLight& light, u32 memberIndex, const T& value)
{
    CMwParamPath path;
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(path.PushMember(GxLight::ClassInfo.Members[memberIndex]));
    EXPECT_EQ(light.SetParam(&path, &value), 0u);
}

// Members of a class by its own index (the class's first member is 0).
template <class T>
void SetOwnMember(CMwNod& nod, const CMwClassInfo& info, u32 memberIndex, const T& value)
{
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(info.Members[memberIndex]));
    EXPECT_EQ(nod.SetParam(&path, &value), 0u);
}

// One row of the family table: the id to create, and the kind and chunk count expected from the
// created nod.
struct SLightClass
{
    u32 ClassId;
    u32 Kind;
    u32 ChunkCount;
};

TEST(GxLight, FamilyKindsAndChunkChains)
{
    // The first two ids share kind 0 and 11 chunks. The kinds do not follow the order of the ids:
    // 0x0400B000 is 5 and 0x0400A000 is 4.
    for (const SLightClass& c : {SLightClass{0x04001000, 0, 11}, SLightClass{0x04006000, 0, 11},
                                 SLightClass{0x04003000, 2, 16}, SLightClass{0x04002000, 3, 27},
                                 SLightClass{0x0400B000, 5, 30}, SLightClass{0x0400A000, 4, 34}})
    {
        SCOPED_TRACE(c.ClassId);
        CMwNod* nod = CMwNod_CreateByClassId(c.ClassId);
        ASSERT_NE(nod, nullptr);
        // Nothing has taken a reference to the new nod, so it is deleted directly instead of
        // released. The owner also covers an early exit from the loop body.
        std::unique_ptr<CMwNod, void (*)(CMwNod*)> owned(nod, [](CMwNod* n) { n->Delete(1); });
        EXPECT_TRUE(nod->IsA(0x04001000));
        EXPECT_EQ(static_cast<GxLight*>(nod)->GetLightKind(), c.Kind);
        EXPECT_EQ(nod->GetChunkCount(), c.ChunkCount);
    }
}

TEST(GxLight, DefaultsAndMemberRules)
{
    GxLight light;
    // 0x4D is bits 0, 2, 3 and 6.
    EXPECT_EQ(light.Flags, 0x4Du);
    EXPECT_EQ(light.PremultipliedColor.x, 1.f);
    // A light is always in at least one group.
    SetMember(light, 16, 0u);
    EXPECT_TRUE(light.Flags & GxLightFlag_EnableGroup0);
    // With a second group on, clearing the first one now works, and the group bits hold just the
    // second. Without this step the clear would be undone, as above.
    SetMember(light, 17, 1u);
    SetMember(light, 16, 0u);
    EXPECT_EQ(light.Flags & GxLightFlag_EnableGroups, GxLightFlag_EnableGroup0 << 1);

    // IsInversed does not negate the 0.5: the intensity becomes exactly -1, and the premultiplied
    // white follows it to -1.
    light.SetIntensity(0.5f);
    SetMember(light, 9, 1u); // IsInversed
    EXPECT_EQ(light.Intensity, -1.f);
    EXPECT_EQ(light.PremultipliedColor.y, -1.f);

    GxLightSpot spot;
    EXPECT_TRUE(spot.Flags & GxLightFlag_LightMapOnly);
    GxLight source;
    source.Flags |= GxLightFlag_HasLensFlare;
    // The day state clears the three bits on the spot, so the lens flare found after the night
    // call can only have come from source.
    spot.SetNightState(false, source);
    EXPECT_EQ(spot.Flags & (GxLightFlag_DoLighting | GxLightFlag_DoSpecular | GxLightFlag_HasLensFlare), 0u);
    spot.SetNightState(true, source);
    EXPECT_TRUE(spot.Flags & GxLightFlag_HasLensFlare);
}

TEST(GxLight, SavesItsCurrentChunk)
{
    GxLight light;
    light.SetColor({0.5f, 0.25f, 1.f});
    Bytes b;
    Word(b, 0x04001009);
    for (f32 f : {0.5f, 0.25f, 1.f})
        Real(b, f);
    // The default flag word, the same 0x4D as on a new light.
    Word(b, 0x4D);
    for (f32 f : {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f})
        Real(b, f); // intensities, specular, shadow, flare, shadow colour
    EXPECT_EQ(WriteGeometryStream(light), Stream(b));
    GxLight loaded;
    ASSERT_EQ(ReadGeometryStream(loaded, Stream(b)), 0u);
    // The stream has no premultiplied colour; loading has to rebuild it, here 0.25 times intensity
    // 1.
    EXPECT_EQ(loaded.PremultipliedColor.y, 0.25f);
}

TEST(GxLight, OldestChunkWithNegativeColour)
{
    Bytes b;
    Word(b, 0x04001001);
    // This form stores the sign inside the colour. Red -0.5 loads as colour 0.5 with intensity -1,
    // and their product gives back -0.5.
    for (f32 f : {-0.5f, 0.25f, 1.f, 9.f})
        Real(b, f);
    Word(b, 1); // lighting
    Word(b, 0); // no shadow
    GxLight light;
    // Two stale bits set before the load. The exact comparison of Flags below shows that the old
    // chunk replaces the word and does not merge into it.
    light.Flags |= (1u << 1) | (1u << 8);
    ASSERT_EQ(ReadGeometryStream(light, Stream(b)), 0u);
    EXPECT_EQ(light.Intensity, -1.f);
    EXPECT_EQ(light.Color.x, 0.5f);
    EXPECT_EQ(light.Flags, GxLightFlag_DoLighting | GxLightFlag_DoSpecular | GxLightFlag_EnableGroup0);
    EXPECT_EQ(light.PremultipliedColor.x, -0.5f);
}

TEST(GxLightBall, LegacyFactorsAndCurrentChunks)
{
    Bytes b;
    Word(b, 0x04002000);
    for (f32 f : {4.f, 0.5f, 2.f})
        Real(b, f); // radius, A, B
    GxLightBall ball;
    // Set before the load because the chunk carries no type, and a new ball would compute its
    // coefficients as HyperNorm2.
    ball.SetAttenuationType(GxLightAttenuation_HyperTnL);
    ASSERT_EQ(ReadGeometryStream(ball, Stream(b)), 0u);
    // The old factors are relative to the radius: 0.5 * 4 = 2 and 2 * 4^2 = 32. The flare radius
    // is four times the radius, 16, and the first coefficient is 2 / 4 = 0.5.
    EXPECT_EQ(ball.AttHTnLR, 2.f);
    EXPECT_EQ(ball.AttHTnLR2, 32.f);
    EXPECT_EQ(ball.RadiusFlare, 16.f); // recomputed after the load
    EXPECT_FLOAT_EQ(ball.Attenuation[0][0], 0.5f);

    GxLightBall fresh;
    EXPECT_EQ(fresh.Radius, 10.f);
    EXPECT_EQ(fresh.RadiusFlare, 40.f);
    EXPECT_EQ(fresh.GetAttenuationType(), u32(GxLightAttenuation_HyperNorm2));
    EXPECT_EQ(fresh.GetTweakHN2(), 0u);
    // Both chunks sit in one needle, so the search also proves that they are adjacent and in this
    // order.
    Bytes index;
    Word(index, 0x04002009);
    Real(index, 10.f);
    Word(index, 0x0400200A);
    Real(index, 1.f / 64.f);
    EXPECT_TRUE(Contains(WriteGeometryStream(fresh), index));
}

TEST(GxLightBall, AttenuationPerType)
{
    struct SCase
    {
        u32 Type, Tweak;
        f32 Expected[4];
    };
    // Worked with the default radius 10: type 0 gives 2 / 10 = 0.2 and 3 / 100 = 0.03, type 3
    // gives 100 / 64 = 1.5625. Type 2 also depends on the tweak; with tweak 3 the last value is -1
    // / 100.
    const SCase cases[] = {
        {0, 0, {0.2f, 0.03f, 0.f, 0.f}},                                  // AttHTnLR / r, AttHTnLR2 / r^2
        {1, 0, {0.01f, 0.f, 0.f, 0.f}},                                   // 1 / r^2
        {3, 0, {1.5625f, 0.01f, 0.f, 0.f}},                               // r^2 / 64, 1 / r^2
        {2, 0, {0.8399333f, 0.1058232f, 0.03349232f, -0.1905707f}},     // t = 0.7, k = -1.5
        {2, 2, {0.f, 0.f, 1.f, 0.f}},
        {2, 3, {0.f, 0.f, 1.f, -0.01f}},
    };
    for (const SCase& c : cases)
    {
        // Joins both numbers in the trace: type 2 with tweak 3 shows as 23.
        SCOPED_TRACE(c.Type * 10 + c.Tweak);
        GxLightBall ball;
        // These two are plain field writes that recompute nothing, so the setter calls have to
        // come after them.
        ball.AttHTnLR = 2.f;
        ball.AttHTnLR2 = 3.f;
        ball.SetTweakHN2(c.Tweak);
        ball.SetAttenuationType(c.Type);
        for (u32 i = 0; i < 4; i++)
            EXPECT_NEAR(ball.Attenuation[0][i], c.Expected[i], 1e-6f);
    }
}

TEST(GxLightBall, MemberClamps)
{
    GxLightBall ball;
    // The write reports success yet has no effect: while the custom flag is off, the shadow radius
    // stays equal to Radius, 10.
    SetOwnMember(ball, GxLightBall::ClassInfo, 7, 3.f); // RadiusShadow without CustomRadiusShadow
    EXPECT_EQ(ball.RadiusShadow, 10.f);
    SetOwnMember(ball, GxLightBall::ClassInfo, 6, 1u);
    SetOwnMember(ball, GxLightBall::ClassInfo, 7, 3.f);
    EXPECT_EQ(ball.RadiusShadow, 3.f);
    // The shadow radius no longer follows Radius once it is custom, so it keeps its 3.
    SetOwnMember(ball, GxLightBall::ClassInfo, 1, 80.f); // Radius stays within 0.01-50
    EXPECT_EQ(ball.Radius, 50.f);
    EXPECT_EQ(ball.RadiusShadow, 3.f);

    GxLightSpot spot;
    SetOwnMember(spot, GxLightSpot::ClassInfo, 0, 90.f); // AngleInner above AngleOuter
    EXPECT_EQ(spot.AngleInner, 45.f);
    // Cosines are taken of the half angle: 45 degrees times pi / 360 is 22.5 degrees in radians.
    EXPECT_NEAR(spot.Cosines[0], std::cos(45.f * 3.14159265f / 360.f), 1e-6f);

    GxLightFrustum frustum;
    SetOwnMember(frustum, GxLightFrustum::ClassInfo, 3, 200.f); // FovY
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(GxLightFrustum::ClassInfo.Members[3]));
    CMwParamValue value;
    ASSERT_EQ(frustum.GetParam(&path, &value), 0u);
    EXPECT_NEAR(*static_cast<const f32*>(value.Value), 180.f, 0.01f);
    // The technique is limited, not masked: 12 cut to three bits would give 4, while the result is
    // the maximum, 7.
    SetOwnMember(frustum, GxLightFrustum::ClassInfo, 9, 12u); // Technique
    EXPECT_EQ(frustum.GetTechnique(), 7u);
}

TEST(GxLightFrustum, OldestProjectionFormAndBlendPair)
{
    Bytes b;
    Word(b, 0x0400A001);
    Word(b, 1); // orthographic
    for (f32 f : {-1.f, -2.f, 0.f, 1.f, 2.f, 10.f})
        Real(b, f); // box minimum, then maximum
    Word(b, 16);
    GxLightFrustum ortho;
    ASSERT_EQ(ReadGeometryStream(ortho, Stream(b)), 0u);
    // For an orthographic light, Near holds the middle of the depth range, (0 + 10) / 2 = 5, and
    // the box is kept as half sizes, (2 - -2) / 2 = 2. GetNear and GetFar turn this back into 0
    // and 10.
    EXPECT_EQ(ortho.Projection.Near, 5.f); // centre z
    EXPECT_EQ(ortho.Projection.MaxY, 2.f); // half height
    EXPECT_EQ(ortho.GetNear(), 0.f);
    EXPECT_EQ(ortho.GetFar(), 10.f);

    Bytes c;
    Word(c, 0x0400A003);
    Word(c, 0); // perspective
    for (f32 f : {-1.f, -1.f, 0.5f, 1.f, 1.f, 20.f})
        Real(c, f);
    Word(c, 16 | (3u << 11)); // a technique, cleared by the old layout
    Word(c, 1);
    Word(c, 1); // the blend pair (1, 1): Apply "Add"
    GxLightFrustum perspective;
    ASSERT_EQ(ReadGeometryStream(perspective, Stream(c)), 0u);
    EXPECT_EQ(perspective.GetApply(), 2u);
    EXPECT_EQ(perspective.GetTechnique(), 0u);
    // A perspective light takes its far distance straight from the box maximum z.
    EXPECT_EQ(perspective.GetFar(), 20.f);
}

TEST(PlugLight, OwnsItsLightAndItsBackPointer)
{
    CPlugLight resource;
    EXPECT_EQ(resource.Flags, 1u);
    resource.SetDefaultContent();
    GxLight* first = resource.GetLight();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLightKind(), 3u);
    EXPECT_EQ(first->PlugLight, &resource);
    // Without this reference the second SetDefaultContent could destroy the light, and the back
    // pointer check below would read freed memory. The Release at the end balances it.
    first->AddRef(); // someone else still holds the old light
    first->SetColor({1.f, 0.f, 0.f});
    resource.SetDefaultContent(); // the new light keeps the old one's colour
    EXPECT_EQ(resource.GetLight()->Color.y, 0.f);
    EXPECT_EQ(first->PlugLight, nullptr); // let go: no back pointer to a resource that dropped it
    first->Release();

    // Saved: the four references then the flag word.
    CPlugLight empty;
    Bytes b;
    Word(b, 0x0901D002);
    // 0xFFFFFFFF stands for a reference to nothing.
    for (int i = 0; i < 4; i++)
        Word(b, 0xFFFFFFFF);
    Word(b, 1);
    EXPECT_EQ(WriteGeometryStream(empty), Stream(b));
    CPlugLight loaded;
    ASSERT_EQ(ReadGeometryStream(loaded, Stream(b)), 0u); // no light: no back pointer to set
    EXPECT_EQ(loaded.GetLight(), nullptr);
}

TEST(PlugTreeLight, NodesGetTheirOwnCopyWhenTheLightAsksForIt)
{
    CPlugTreeLight node;
    EXPECT_FALSE(node.Flags & PlugTreeFlag_IsVisible);
    node.SetDefaultContent();
    ASSERT_NE(node.PlugLight, nullptr);
    ASSERT_NE(node.Light, nullptr);
    EXPECT_NE(node.Light, node.PlugLight->GetLight()); // flags 1: a copy of its own
    EXPECT_EQ(static_cast<GxLight*>(node.Light)->GetLightKind(), 3u);
    // Flags is a plain field, so the node keeps its copy until UpdateLight looks at it again.
    node.PlugLight->Flags = 0;
    node.UpdateLight();
    EXPECT_EQ(node.Light, node.PlugLight->GetLight());

    GmBox box;
    EXPECT_FALSE(node.GetVisualBBox(true, &box));
    Bytes b;
    Word(b, 0x09062004);
    Word(b, 0xFFFFFFFF);
    EXPECT_TRUE(Contains(WriteGeometryStream(node), b));
}

// A set in force holding the switches given, each at 1.
struct SSwitchSet
{
    // An empty list is valid and gives a set without switches, which the night test uses as its
    // day.
    explicit SSwitchSet(std::initializer_list<const CMwId*> keys)
    {
        for (const CMwId* key : keys)
        {
            CSystemParamSwitch entry(key->Value, 1);
            Set.AddEntry(&entry);
        }
    }
    CSystemParametrization Set;
};

// The bits that the night state switches, compared as a group.
constexpr u32 NightBits = GxLightFlag_DoLighting | GxLightFlag_DoSpecular | GxLightFlag_HasLensFlare;

TEST(PlugTreeLight, NightOnlyLightsShineOnlyAtNight)
{
    CPlugTreeLight node;
    node.SetDefaultContent(); // a night-only ball light, copied per node
    // The bits are set on the shared light, the source from which the node's copy gets them back
    // at night.
    node.PlugLight->GetLight()->Flags |= NightBits;

    SSwitchSet day({});
    CSystemParametrization recorded;
    node.ApplyParametrization(&day.Set, &recorded, nullptr);
    ASSERT_NE(node.Light, nullptr);
    EXPECT_EQ(node.Light->Flags & NightBits, 0u);
    EXPECT_EQ(node.PlugLight->GetLight()->Flags & NightBits, NightBits) << "the shared light is left alone";
    EXPECT_EQ(recorded.GetEntryCount(), 1u) << "the night key is recorded";

    SSwitchSet night({&CPlug_IdIsNight});
    // The day pass has cleared the copy's bits, so finding them here shows that they were taken
    // again from the shared light.
    node.ApplyParametrization(&night.Set, nullptr, nullptr);
    ASSERT_NE(node.Light, nullptr);
    EXPECT_EQ(node.Light->Flags & NightBits, NightBits);

    node.PlugLight->Flags = 0; // not night-only: on by day too, through the shared light
    node.ApplyParametrization(&day.Set, nullptr, nullptr);
    EXPECT_EQ(node.Light, node.PlugLight->GetLight());
    EXPECT_EQ(node.Light->Flags & NightBits, NightBits);
}

TEST(PlugTreeLight, ProjectorsAreDisabledByTheirTechniqueKey)
{
    struct SCase
    {
        u32 Technique;
        const CMwId* Key;
        bool Enabled;
    };
    // Each row puts one key in force. The first four show that a projector answers to its own
    // technique's key and ignores the other's; the last shows that RenderCube ignores the shadow
    // key.
    const SCase cases[] = {
        {GxLightFrustumTechnique_2dBallLight, &PlugLight_IdDisableProjector2dBallLight, false},
        {GxLightFrustumTechnique_2dBallLight, &PlugLight_IdDisableProjectorShadow, true},
        {GxLightFrustumTechnique_GenShadowMask, &PlugLight_IdDisableProjectorShadow, false},
        {GxLightFrustumTechnique_GenShadowMask, &PlugLight_IdDisableProjector2dBallLight, true},
        {GxLightFrustumTechnique_RenderCube, &PlugLight_IdDisableProjectorShadow, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Technique);
        CPlugTreeLight node;
        auto* resource = new CPlugLight();
        // Removes the night-only rule, so the disabling key is the one thing left that can take
        // the light from the node.
        resource->Flags = 0;
        auto* frustum = new GxLightFrustum();
        // The three technique bits are cleared first; otherwise the new value would be mixed with
        // the old one by the or.
        frustum->FrustumFlags = (frustum->FrustumFlags & ~(7u << GxLightFrustumFlag_TechniqueShift)) |
                                c.Technique << GxLightFrustumFlag_TechniqueShift;
        resource->SetLight(frustum);
        node.SetPlugLight(resource);
        node.UpdateLight();

        SSwitchSet set({c.Key});
        const CPlugLight::SState state = resource->GetLightState(&set.Set, nullptr);
        // Enabled and On are separate answers: a key that disables the projector leaves On true,
        // but the node still ends up without a light.
        EXPECT_EQ(state.Enabled, c.Enabled);
        EXPECT_TRUE(state.On);
        node.ApplyParametrization(&set.Set, nullptr, nullptr);
        EXPECT_EQ(node.Light != nullptr, c.Enabled);
    }
    EXPECT_EQ(PlugLight_IdDisableProjectorShadow.GetName(), std::string("DisableProjectorShadow"));
}

TEST(PlugTreeLight, APhaseRandomizingFunctionGivesEachNodeItsOwnLight)
{
    CPlugTreeLight node;
    node.SetDefaultContent();
    // With flags 0 the light would be shared, so a copy at the end can only be due to the
    // function.
    node.PlugLight->Flags = 0;
    CMwNodRef function(new CTestFuncPlug());
    MwNod_SetRef(node.PlugLight->LightFunc, function.Nod);
    node.UpdateLight();
    EXPECT_EQ(node.Light, node.PlugLight->GetLight());
    static_cast<CTestFuncPlug*>(function.Nod)->RandomizePhase = 1;
    node.UpdateLight();
    ASSERT_NE(node.Light, nullptr);
    EXPECT_NE(node.Light, node.PlugLight->GetLight());
}

// A colour bitmap that holds one pixel, or none.
struct SPixelSource
{
    // Static, because the reader is a pair of plain function pointers with no place for an object.
    static inline bool Available = true;
    static inline bool Readable = true;
    static inline u32 Pixel = 0;
    static bool Regenerate(CPlugBitmap*) { return Available; }
    // The pixel is written even when the read reports failure, so a caller that ignores the result
    // would take a wrong colour and fail the unreadable case.
    static bool Read(CPlugBitmap*, u32* argb)
    {
        *argb = Pixel;
        return Readable;
    }
};

TEST(PlugLight, TakesItsColourFromTheColourBitmap)
{
    const SPlugLightPixelReader reader = {&SPixelSource::Regenerate, &SPixelSource::Read};
    struct SCase
    {
        const char* What;
        bool Installed, Available, Readable, Video, Frustum;
        u32 Pixel;
        GmVec3 Colour;
    };
    // Differs from every colour a bitmap can give in the cases below, so an untouched light is
    // recognisable.
    const GmVec3 kept = {0.2f, 0.4f, 0.6f};
    // Pixels are ARGB: 0xFFFF0000 has red 255 and gives (1, 0, 0). The video rows use pixel 0, so
    // a result of 0.5 shows that the grey is fixed and not read.
    const SCase cases[] = {
        {"red pixel", true, true, true, false, false, 0xFFFF0000u, {1.f, 0.f, 0.f}},
        {"grey video", true, true, true, true, false, 0u, {0.5f, 0.5f, 0.5f}},
        {"no image", true, false, true, false, false, 0xFFFFFFFFu, kept},
        {"unreadable format", true, true, false, false, false, 0xFFFFFFFFu, kept},
        {"projector", true, true, true, false, true, 0xFFFFFFFFu, kept},
        {"the bitmap's own reading: an image without pixels", false, true, true, false, false, 0xFFFFFFFFu, kept},
        {"the bitmap's own reading: a video is grey", false, true, true, true, false, 0u, {0.5f, 0.5f, 0.5f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        // Null puts the bitmap's own reading back, which the last two rows exercise.
        PlugLight_SetPixelReader(c.Installed ? &reader : nullptr);
        SPixelSource::Available = c.Available;
        SPixelSource::Readable = c.Readable;
        SPixelSource::Pixel = c.Pixel;
        CPlugLight resource;
        GxLight* light = c.Frustum ? static_cast<GxLight*>(new GxLightFrustum()) : new GxLightBall();
        light->SetColor(kept);
        resource.SetLight(light);
        CMwNodRef bitmap(new CPlugBitmap());
        static_cast<CPlugBitmap*>(bitmap.Nod)->SetImage(c.Video ? new CTestVideo() : new CPlugFileImg());
        MwNod_SetRef(resource.ColorBitmap, bitmap.Nod);
        resource.OnArchiveLoaded(); // as after a load
        EXPECT_NEAR(light->Color.x, c.Colour.x, 1e-6f);
        EXPECT_NEAR(light->Color.y, c.Colour.y, 1e-6f);
        EXPECT_NEAR(light->Color.z, c.Colour.z, 1e-6f);
    }
    // The reader outlives this test unless it is removed, and would change the colours in later
    // ones.
    PlugLight_SetPixelReader(nullptr);
}

} // namespace
