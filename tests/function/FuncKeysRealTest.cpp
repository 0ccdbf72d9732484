// Real curves: every interpolation kind, the end tangents, looping, key
// placement, the chunks old and new (golden bytes), the refusal of streams
// whose times and values disagree, and the XML form.
#include "FuncKeysReal.h"
#include "FunctionTestSupport.h"
#include "LogTestSupport.h"
#include "SystemXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

void SetKeys(CFuncKeysReal& curve, std::initializer_list<std::pair<f32, f32>> keys)
{
    curve.ClearKeys();
    for (const auto& key : keys)
        curve.AddKeyValue(key.first, key.second);
}

TEST(FuncKeysReal, EachKindOfInterpolation)
{
    struct
    {
        u32 Kind;
        f32 X;
        f32 Value;
    } const cases[] = {
        {RealInterp_Linear, 0.5f, 5.0f},       {RealInterp_Linear, -3.0f, 0.0f},
        {RealInterp_Linear, 7.0f, 0.0f},       {RealInterp_Linear, 1.25f, 7.5f},
        {RealInterp_None, 0.99f, 0.0f},        {RealInterp_None, 1.5f, 10.0f},
        {RealInterp_SmoothStep, 0.5f, 5.0f},   {RealInterp_SmoothStep, 0.25f, 1.5625f},
        {RealInterp_SmoothStep, 1.0f, 10.0f},  {7, 0.5f, 5.0f}, // an unknown kind is linear
    };
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 0}, {1, 10}, {2, 0}});
    for (const auto& c : cases)
    {
        curve.RealInterp = c.Kind;
        EXPECT_NEAR(curve.GetValue(c.X), c.Value, 1e-5f) << "kind " << c.Kind << " at " << c.X;
    }
}

TEST(FuncKeysReal, HermiteSlopesAndForcedTangents)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 0}, {1, 1}, {2, 0}});
    curve.RealInterp = RealInterp_Hermite;
    EXPECT_NEAR(curve.GetValue(0.5f), 0.625f, 1e-6f);
    EXPECT_NEAR(curve.GetValue(1.5f), 0.625f, 1e-6f);
    EXPECT_EQ(curve.GetValue(2.5f), 0.0f);
    curve.ForceTangentMinX = 1;
    curve.ForcedTangentMinX = 0.0f;
    EXPECT_NEAR(curve.GetValue(0.5f), 0.5f, 1e-6f);
    // The forced tangent at the last key, unscaled.
    curve.ForceTangentMaxX = 1;
    curve.ForcedTangentMaxX = 0.0f;
    EXPECT_NEAR(curve.GetValue(1.5f), 0.5f, 1e-6f);
}

// Unevenly spaced keys: each end slope runs over the neighbouring keys' own
// time span and is scaled to the segment's length; the forced end tangent is
// not scaled. Values worked out by hand from the cubic.
TEST(FuncKeysReal, HermiteOnUnevenlySpacedKeys)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 0}, {1, 2}, {4, 5}, {6, 1}});
    curve.RealInterp = RealInterp_Hermite;
    struct
    {
        f32 X;
        f32 Value;
    } const cases[] = {
        // First segment: m0 = (2 - 0) / (1 - 0) * 1 = 2, m1 = (5 - 0) / (4 - 0) * 1 = 1.25.
        {0.5f, 1.09375f},
        // Middle segment, L = 3: m0 = (5 - 0) / (4 - 0) * 3 = 3.75, m1 = (1 - 2) / (6 - 1) * 3 = -0.6.
        {2.5f, 4.04375f},
        {1.75f, 3.02421875f},
        // Last segment, L = 2: m0 = (1 - 2) / (6 - 1) * 2 = -0.4, m1 = (1 - 5) / (6 - 4) * 2 = -4.
        {5.0f, 3.45f},
        {1.0f, 2.0f},
        {4.0f, 5.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(curve.GetValue(c.X), c.Value, 1e-5f) << "at " << c.X;
    // A forced tangent of 1 at the last key replaces m1 = -4 as it is.
    curve.ForceTangentMaxX = 1;
    curve.ForcedTangentMaxX = 1.0f;
    EXPECT_NEAR(curve.GetValue(5.0f), 2.825f, 1e-5f);
    EXPECT_NEAR(curve.GetValue(2.5f), 4.04375f, 1e-5f) << "only the last segment changes";
}

TEST(FuncKeysReal, SingleKeyHoldsItsValueForEveryKind)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{3, 7}});
    for (u32 kind = 0; kind < 4; kind++)
    {
        curve.RealInterp = kind;
        for (f32 x : {-10.0f, 3.0f, 50.0f})
            EXPECT_EQ(curve.GetValue(x), 7.0f) << kind << " at " << x;
    }
    CFuncKeysReal empty;
    EXPECT_EQ(empty.GetValue(1.0f), 0.0f);
    EXPECT_EQ(curve.GetValue(2e37f), 0.0f);
}

TEST(FuncKeysReal, LoopingCurvesUseTheWrapSegment)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 0}, {1, 10}});
    curve.LoopPeriod = 2.0f;
    EXPECT_NEAR(curve.GetValue(1.5f), 5.0f, 1e-6f);
    EXPECT_NEAR(curve.GetValue(3.5f), 5.0f, 1e-6f);
    // Both slopes of a two-key loop's wrap segment span no time: flat, not
    // a division of zero by zero.
    curve.RealInterp = RealInterp_Hermite;
    const f32 wrapped = curve.GetValue(1.5f);
    EXPECT_TRUE(std::isfinite(wrapped));
    EXPECT_NEAR(wrapped, 5.0f, 1e-5f);
    // The hint receives the first key of the segment.
    u32 hint = 0;
    curve.GetValue(1.75f, &hint);
    EXPECT_EQ(hint, 1u);
}

TEST(FuncKeysReal, SetKeyValueSortsAndReplacesAddKeyValueAppends)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 0}, {1, 10}, {2, 0}});
    EXPECT_EQ(curve.SetKeyValue(1.000004f, 5.0f), 1u);
    ASSERT_EQ(curve.Xs.Count, 3u);
    EXPECT_EQ(curve.Ys[1], 5.0f);
    EXPECT_EQ(curve.SetKeyValue(-1.0f, 2.0f), 0u);
    EXPECT_EQ(curve.Ys.Count, 4u);
    curve.AddKeyValue(0.5f, 5.0f);
    ASSERT_EQ(curve.Xs.Count, 5u);
    EXPECT_EQ(curve.Xs[4], 0.5f);
    EXPECT_EQ(curve.Ys[4], 5.0f);

    CFuncKeysReal fresh;
    fresh.SetDefaultContent();
    ASSERT_EQ(fresh.Xs.Count, 2u);
    EXPECT_EQ(fresh.GetValue(0.25f), 0.25f);
}

// The stream of keys (0, 1), (1, 3): times, identifier, then the value chunk
// given.
Bytes CurveStream(u32 valueChunk, std::initializer_list<u32> tail)
{
    Bytes bytes;
    Word(bytes, 0x05002001);
    Word(bytes, 2);
    Real(bytes, 0.0f);
    Real(bytes, 1.0f);
    Word(bytes, 0x05002003);
    UnassignedId(bytes);
    Word(bytes, valueChunk);
    Word(bytes, 2);
    Real(bytes, 1.0f);
    Real(bytes, 3.0f);
    for (u32 word : tail)
        Word(bytes, word);
    EndMarker(bytes);
    return bytes;
}

TEST(FuncKeysReal, CurrentChunksMatchTheGoldenBytesBothWays)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 1}, {1, 3}});
    curve.RealInterp = RealInterp_Hermite;
    curve.ForceTangentMinX = 1;
    curve.ForcedTangentMinX = 0.5f;
    const Bytes golden = CurveStream(0x0501A002, {2, 1, 0, 0x3F000000, 0});
    EXPECT_EQ(FuncTest_Save(&curve), golden);

    CFuncKeysReal read;
    ASSERT_EQ(FuncTest_Load(&read, golden), 0u);
    EXPECT_EQ(read.RealInterp, RealInterp_Hermite);
    EXPECT_EQ(read.ForceTangentMinX, 1u);
    EXPECT_EQ(read.ForcedTangentMinX, 0.5f);
    EXPECT_EQ(read.GetValue(0.0f), 1.0f);
    EXPECT_EQ(FuncTest_Save(&read), golden);
}

TEST(FuncKeysReal, LegacyValueChunksSetTheKind)
{
    struct
    {
        u32 Chunk;
        std::initializer_list<u32> Tail;
        u32 Kind;
    } const cases[] = {
        {0x0501A000, {}, RealInterp_Linear},
        {0x0501A001, {0}, RealInterp_Linear},
        {0x0501A001, {3}, RealInterp_None},
    };
    for (const auto& c : cases)
    {
        CFuncKeysReal read;
        read.RealInterp = RealInterp_SmoothStep;
        if (c.Chunk == 0x0501A000)
            read.RealInterp = RealInterp_Linear;
        ASSERT_EQ(FuncTest_Load(&read, CurveStream(c.Chunk, c.Tail)), 0u);
        EXPECT_EQ(read.RealInterp, c.Kind) << std::hex << c.Chunk;
        EXPECT_EQ(read.Ys[1], 3.0f);
    }
}

TEST(FuncKeysReal, MoreValuesThanTimesFailTheRead)
{
    Bytes bytes;
    Word(bytes, 0x05002001);
    Word(bytes, 1);
    Real(bytes, 0.0f);
    Word(bytes, 0x0501A000);
    Word(bytes, 3);
    Real(bytes, 1.0f);
    Real(bytes, 2.0f);
    Real(bytes, 3.0f);
    EndMarker(bytes);
    CReadFailureCounter failures;
    CLogCapture log;
    CFuncKeysReal curve;
    EXPECT_EQ(FuncTest_Load(&curve, bytes), 1u);
    EXPECT_GE(failures.Calls(), 1u);
    EXPECT_EQ(curve.Xs.Count, 0u);
    EXPECT_EQ(curve.Ys.Count, 0u);
    EXPECT_EQ(curve.GetValue(0.5f), 0.0f);
    EXPECT_NE(log.Get().find("CFuncKeysReal: 1 key times"), std::string::npos) << log.Get();
}

TEST(FuncKeysReal, XmlFormWritesKeysAndReadsThemClamped)
{
    CFuncKeysReal curve;
    SetKeys(curve, {{0, 0.5f}, {2.5f, 4}});
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("Curve");
    doc.InsertEndChild(root);
    EXPECT_EQ(CFuncKeysReal_ArchiveXml(&doc, root, &curve, nullptr, 0, 10, "T", nullptr), 1u);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    EXPECT_STREQ(printer.CStr(), "<Curve><Key T=\"0\" Out=\"0.5\"/><Key T=\"2.5\" Out=\"4\"/></Curve>");

    tinyxml2::XMLDocument in;
    ASSERT_EQ(in.Parse("<C><Key In=\"-1\" Out=\"5\"/><Other/><Key In=\"1\"/><Key In=\"2\" Out=\"50\"/>"
                       "<Key In=\"x\" Out=\"1\"/></C>"),
              tinyxml2::XML_SUCCESS);
    SystemXmlReadContext ctx;
    ctx.Init(1, nullptr);
    CFuncKeysReal read;
    EXPECT_EQ(CFuncKeysReal_ArchiveXml(nullptr, in.RootElement(), &read, &ctx, 0, 10, nullptr, nullptr), 1u);
    ASSERT_EQ(read.Xs.Count, 4u);
    ASSERT_EQ(read.Ys.Count, 4u);
    const f32 xs[] = {-1, 1, 2, 0};
    const f32 ys[] = {5, 0, 10, 1};
    for (u32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(read.Xs[i], xs[i]) << i;
        EXPECT_EQ(read.Ys[i], ys[i]) << i;
    }
    // The missing value and the unreadable time are reported (the clamped
    // value as the layer reports clamps).
    EXPECT_GE(ctx.errorCount, 2u);
}

} // namespace
