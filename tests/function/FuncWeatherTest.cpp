// Weather, clouds and day time: what a new one saves and reads back, the
// fog members, the clean-up after loading, and the older layouts (golden
// bytes): legacy weather and cloud chunks, cut point lists, versioned day-time
// chunks and fog-matter counts beyond the record.
#include "FuncClouds.h"
#include "FuncCloudsParam.h"
#include "FuncCloudsSolids.h"
#include "FuncDayTime.h"
#include "FuncPlugDoubles.h"
#include "FuncWeather.h"
#include "FunctionTestSupport.h"
#include "LogTestSupport.h"
#include "MwParam.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment({FuncPlugDoubles_Classes}));

// Reads bytes into nod with fids numbered 1, 2, ... (the chunk loop runs the
// after-load step).
u32 LoadWithFids(CMwNod* nod, const Bytes& bytes, const std::vector<CMwNod*>& fids,
                 const std::vector<CMwNod*>& nods = {})
{
    // Fids and Nods are separate tables here, each numbered from 1, and a number that is 0 or past
    // the table's end reads as null. Unlike FuncTest_Load, this helper also requires the stream to
    // be used up to its last byte, so a chunk that reads too few fields fails even when the answer
    // is 0.
    CFuncTestArchive archive(false, bytes);
    archive.Fids = fids;
    archive.Nods = nods;
    const u32 result = nod->Archive(&archive);
    EXPECT_TRUE(archive.AtEnd());
    return result;
}

// Appends one fog record of seven 4-byte values: the colour, three fixed reals and the flags. The
// order must match what the weather chunks read, because the stream has no field names and a
// missing value would shift whatever follows.
void Fog(Bytes& bytes, f32 r, f32 g, f32 b, u32 flags)
{
    for (f32 v : {r, g, b, 0.0f, 1.0f, 1.0f})
        Real(bytes, v);
    Word(bytes, flags);
}

// Owns the file identifiers for one test. The references hold them until the test ends, so the raw
// pointers in the archive's table stay valid during the load and the later comparisons.
class FuncWeatherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (CMwNodRef& fid : Fids)
            fid.Set(new CSystemFid());
    }
    // Keeps the array order, so number n in a stream resolves to the same object as Fid(n).
    std::vector<CMwNod*> FidList()
    {
        std::vector<CMwNod*> list;
        for (CMwNodRef& fid : Fids)
            list.push_back(fid.Get());
        return list;
    }
    // Takes the number as written in the stream, from 1 to 8, with no range check. 0 is not valid
    // here, although it means no reference in a stream.
    CSystemFid* Fid(u32 number) { return static_cast<CSystemFid*>(Fids[number - 1].Get()); }

    CMwNodRef Fids[8];
};

// Comparing the saves of two separate objects catches a field that is written without a fixed
// start value. The exact defaults are then checked on a third object that has gone through a load.
TEST_F(FuncWeatherTest, ANewWeatherSavesTheSameBytesAndReadsBackItsDefaults)
{
    CMwNodRef first(new CFuncWeather());
    CMwNodRef second(new CFuncWeather());
    const Bytes saved = FuncTest_Save(first.Get());
    EXPECT_EQ(saved, FuncTest_Save(second.Get()));
    CMwNodRef back(new CFuncWeather());
    ASSERT_EQ(LoadWithFids(back.Get(), saved, {}), 0u);
    const CFuncWeather* weather = static_cast<CFuncWeather*>(back.Get());
    EXPECT_EQ(weather->CameraFarZ, 31000.0f);
    EXPECT_EQ(weather->FlareAngularSizeSun, 20.0f);
    EXPECT_EQ(weather->FlareAngularSizeMoon, 5.0f);
    EXPECT_EQ(weather->Fog.Flags, 6u);
    EXPECT_EQ(weather->DayFog.Flags, 6u);
    EXPECT_EQ(weather->LDirSpecIntens.x, 0.0f);
    EXPECT_EQ(weather->SeaReflec[CFuncWeather::ReflecMidNight], 0.3f);
}

// The member covers bits 1 and 2 of the flags and must leave the others alone. Writing 1 turns 0x9
// (1001) into 0xB (1011) in Fog, and the default 6 (0110) into 2 (0010) in DayFog.
TEST_F(FuncWeatherTest, FogFormulaWritesBothFogs)
{
    CMwNodRef weather(new CFuncWeather());
    CFuncWeather* w = static_cast<CFuncWeather*>(weather.Get());
    w->Fog.Flags = 0x9;
    CMwParamPath path;
    const u32 exp = 1;
    FuncTest_MakePath(path, CFuncWeather::ClassInfo, "FogFormula");
    ASSERT_EQ(weather->SetParam(&path, &exp), MwParam_Ok);
    EXPECT_EQ(w->Fog.Flags, 0xBu);
    EXPECT_EQ(w->DayFog.Flags, 0x2u);
    CMwParamValue value;
    // Building the path again puts Position back to 0, so the read does not depend on where
    // SetParam left it.
    FuncTest_MakePath(path, CFuncWeather::ClassInfo, "FogFormula");
    ASSERT_EQ(weather->GetParam(&path, &value), MwParam_Ok);
    EXPECT_EQ(*static_cast<const u32*>(value.Value), 1u);
}

TEST_F(FuncWeatherTest, FileMembersKeepTheNodAndItsFile)
{
    CMwNodRef image(new CTestFileImg());
    CMwNodRef weather(new CFuncWeather());
    CFuncWeather* w = static_cast<CFuncWeather*>(weather.Get());
    CMwParamPath path;
    FuncTest_MakePath(path, CFuncWeather::ClassInfo, "ImageLightDirMoon");
    ASSERT_EQ(weather->SetParam(&path, image.Get()), MwParam_Ok);
    EXPECT_EQ(w->FileRefs[CFuncWeather::ImageLightDirMoon].Nod, image.Get());
    // One count belongs to the local reference and one to the weather, which shows that the nod
    // itself is kept and not just its file.
    EXPECT_EQ(image->RefCount, 2u);

    // Materials are kept by their file only: a nod without one leaves none.
    CMwNodRef material(new CTestPlugMaterial());
    // Filled beforehand, so that the null found after the write proves the old file was cleared
    // and not that the slot was empty from the start.
    w->MaterialSea[1] = Fid(3);
    FuncTest_MakePath(path, CFuncWeather::ClassInfo, "MaterialSea1");
    ASSERT_EQ(weather->SetParam(&path, material.Get()), MwParam_Ok);
    EXPECT_EQ(w->MaterialSea[1], nullptr);
    // Only the local reference is left, so the weather took no hold on the material nod.
    EXPECT_EQ(material->RefCount, 1u);

    CMwNodRef clouds(new CFuncClouds());
    FuncTest_MakePath(path, CFuncClouds::ClassInfo, "ImageColorMax");
    ASSERT_EQ(clouds->SetParam(&path, image.Get()), MwParam_Ok);
    EXPECT_EQ(static_cast<CFuncClouds*>(clouds.Get())->ImageColorMax.Nod, image.Get());
}

// Covers the values corrected after reading. The colour 1.5, -0.2, 0.5 becomes 1, 0, 0.5, and the
// flags 0xF6 lose their upper bits and become 6. The clouds must also end up with the weather's
// ambient image as their minimum colour image and its sun image as their maximum.
TEST_F(FuncWeatherTest, LoadingClampsFogColoursAndGivesCloudsTheLightImages)
{
    Bytes bytes;
    Word(bytes, 0x0503400E);
    Fog(bytes, 1.5f, -0.2f, 0.5f, 0xF6); // only the low four flag bits stay
    Fog(bytes, 0.5f, 0.5f, 0.5f, 6);
    UnassignedId(bytes);
    Word(bytes, 1); // ImageLightAmb
    Word(bytes, 2); // ImageLightDirSun
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 0);
    // The values differ so that a shifted read shows up: the fifth, 3.0, must reach Unnamed[2] and
    // the last, 900, must replace the default CameraFarZ of 31000.
    for (f32 v : {20.0f, 5.0f, 1.0f, 2.0f, 3.0f, 900.0f})
        Real(bytes, v);
    Word(bytes, 0);
    Word(bytes, 0);
    EndMarker(bytes);
    CMwNodRef weather(new CFuncWeather());
    ASSERT_EQ(LoadWithFids(weather.Get(), bytes, FidList()), 0u);
    const CFuncWeather* w = static_cast<CFuncWeather*>(weather.Get());
    EXPECT_EQ(w->Fog.Color[0], 1.0f);
    EXPECT_EQ(w->Fog.Color[1], 0.0f);
    EXPECT_EQ(w->Fog.Color[2], 0.5f);
    EXPECT_EQ(w->Fog.Flags, 6u);
    EXPECT_EQ(w->Unnamed[2], 3.0f);
    EXPECT_EQ(w->CameraFarZ, 900.0f);
    // Fatal on purpose, since the next checks go through this pointer.
    ASSERT_NE(w->GetClouds(), nullptr);
    EXPECT_EQ(w->GetClouds()->ImageColorMin.Fid, Fid(1));
    EXPECT_EQ(w->GetClouds()->ImageColorMax.Fid, Fid(2));
}

// This layout holds one fog and one sea material, while the class has two of each. The load must
// fill both: fid 5 goes to both MaterialSea entries, and the fog read from the stream also becomes
// DayFog.
TEST_F(FuncWeatherTest, OldestLayoutCopiesTheFogAndTheSeaMaterial)
{
    Bytes bytes;
    Word(bytes, 0x05034000);
    UnassignedId(bytes);
    // Fid 4 ends in MaterialSky[3] and fid 5 is the single sea material.
    for (u32 fid : {1, 2, 3, 4, 5})
        Word(bytes, fid);
    Word(bytes, 6);
    Word(bytes, 7);
    Fog(bytes, 0.25f, 0.5f, 0.75f, 0x7);
    for (f32 v : {1.0f, 2.0f, 3.0f})
        Real(bytes, v);
    EndMarker(bytes);
    CMwNodRef weather(new CFuncWeather());
    ASSERT_EQ(LoadWithFids(weather.Get(), bytes, FidList()), 0u);
    const CFuncWeather* w = static_cast<CFuncWeather*>(weather.Get());
    EXPECT_EQ(w->MaterialSky[3], Fid(4));
    EXPECT_EQ(w->MaterialSea[0], Fid(5));
    EXPECT_EQ(w->MaterialSea[1], Fid(5));
    EXPECT_EQ(w->FileRefs[CFuncWeather::ImageLightDirSun].Fid, Fid(7));
    EXPECT_EQ(w->DayFog.Color[2], 0.75f);
    // A new DayFog has flags 6, so 7 can only have come from the copy.
    EXPECT_EQ(w->DayFog.Flags, 7u);
}

// Number 1 in each chunk resolves to a day-time nod, which the field must refuse with exactly one
// counted read failure.
TEST_F(FuncWeatherTest, NodsOfTheWrongClassFailTheRead)
{
    CMwNodRef notClouds(new CFuncDayTime());
    for (u32 chunk : {0x05034016u, 0x05034017u})
    {
        Bytes bytes;
        Word(bytes, chunk);
        Word(bytes, 1);
        EndMarker(bytes);
        CFuncWeather weather;
        EXPECT_EQ(FuncTest_LoadFailures(&weather, bytes, {notClouds.Get()}), 1u) << std::hex << chunk;
        // Checked while the weather is still alive, so a reference wrongly kept by it would show
        // as a count of 2.
        EXPECT_EQ(notClouds->RefCount, 1u);
    }
}

// Both chunks carry the same fields, but the speed is treated differently: 50 in the stream is
// expected as 97.192 from the older chunk and as 50 from the later one. The solids must exist even
// though the stream refers to none.
TEST(FuncClouds, OldCloudChunksFillTheParameters)
{
    struct
    {
        u32 Chunk;
        f32 Speed;
    } const cases[] = {{0x0503A001, 97.192f}, {0x0503A004, 50.0f}};
    for (const auto& c : cases)
    {
        Bytes bytes;
        Word(bytes, c.Chunk);
        Word(bytes, 0); // no solid file
        Real(bytes, 800.0f);
        Real(bytes, 1200.0f);
        Word(bytes, 0);
        Word(bytes, 0);
        Word(bytes, 1); // per sprite
        Real(bytes, 50.0f);
        EndMarker(bytes);
        CMwNodRef clouds(new CFuncClouds());
        ASSERT_EQ(FuncTest_Load(clouds.Get(), bytes), 0u);
        const CFuncCloudsParam* params = static_cast<CFuncClouds*>(clouds.Get())->GetParams();
        ASSERT_NE(params, nullptr);
        EXPECT_NEAR(params->SpeedScale, c.Speed, 1e-3f);
        EXPECT_EQ(params->BottomFarZ, 1200.0f);
        EXPECT_EQ(params->Lighting, 1u);
        EXPECT_NE(static_cast<CFuncClouds*>(clouds.Get())->GetSolids(), nullptr);
    }
}

TEST(FuncClouds, DefaultContentReplacesAndTwoSavesAgree)
{
    CMwNodRef clouds(new CFuncClouds());
    clouds->SetDefaultContent();
    // Holds the first solids past their replacement. Without this reference they could be freed
    // and their address used again, and the pointer comparison below would prove nothing.
    CMwNodRef old(static_cast<CFuncClouds*>(clouds.Get())->Solids);
    clouds->SetDefaultContent();
    // The second call must release the clouds' own reference, leaving just this one.
    EXPECT_EQ(old->RefCount, 1u);
    EXPECT_NE(static_cast<CFuncClouds*>(clouds.Get())->Solids, old.Get());

    CMwNodRef other(new CFuncClouds());
    other->SetDefaultContent();
    std::vector<CMwNod*> nods;
    // The clouds' stream holds numbers in place of the nods, so equal bytes say nothing about
    // their contents. The collected list lets the solids, met first, be saved and compared on
    // their own.
    const Bytes saved = FuncTest_Save(clouds.Get(), &nods);
    EXPECT_EQ(saved, FuncTest_Save(other.Get()));
    ASSERT_EQ(nods.size(), 2u);
    EXPECT_EQ(FuncTest_Save(nods[0]), FuncTest_Save(static_cast<CFuncClouds*>(other.Get())->Solids));

    // Solids that are not solids fail the read.
    CMwNodRef back(new CFuncClouds());
    // Both numbers resolve to the second nod, so the solids field meets the wrong class while the
    // other reference reads as it was saved. That gives one failure and leaves Solids null.
    EXPECT_EQ(FuncTest_LoadFailures(back.Get(), saved, {nods[1], nods[1]}), 1u);
    EXPECT_EQ(static_cast<CFuncClouds*>(back.Get())->Solids, nullptr);
}

TEST(FuncCloudsParam, PointListsKeepTwoPointsAndRefuseIndexesBeyond)
{
    Bytes bytes;
    Word(bytes, 0x05046001);
    // Four points of two reals each. Point 1 is made of the values 2 and 3, the second being its
    // height, and points 2 and 3 must be read but not kept.
    Word(bytes, 4);
    for (u32 i = 0; i < 8; i++)
        Real(bytes, f32(i));
    EndMarker(bytes);
    CMwNodRef params(new CFuncCloudsParam());
    ASSERT_EQ(FuncTest_Load(params.Get(), bytes), 0u);
    const CFuncCloudsParam* p = static_cast<CFuncCloudsParam*>(params.Get());
    ASSERT_EQ(p->Points.Count, 2u);
    EXPECT_EQ(p->Points[1].Height, 3.0f);

    CMwParamPath path;
    CMwParamValue value;
    FuncTest_MakePath(path, CFuncCloudsParam::ClassInfo, "PointHeights", {1});
    ASSERT_EQ(params->GetParam(&path, &value), MwParam_Ok);
    EXPECT_EQ(*static_cast<const f32*>(value.Value), 3.0f);
    const f32 height = 9.0f;
    // With two points, index 2 is the first one out of range, and both writing and reading must
    // refuse it.
    FuncTest_MakePath(path, CFuncCloudsParam::ClassInfo, "PointDists", {2});
    EXPECT_EQ(params->SetParam(&path, &height), MwParam_UnknownMember);
    FuncTest_MakePath(path, CFuncCloudsParam::ClassInfo, "PointDists", {2});
    EXPECT_EQ(params->GetParam(&path, &value), MwParam_UnknownMember);
}

// The twelve reals 1 to 12 fall into two groups. The first six go to positions 44 to 49 in order;
// the other six are interleaved, so 7 goes to 11, 8 to 14 and 12 to 16.
TEST(FuncDayTime, VersionOneOfTheCloudColoursLeavesTheLaterPositions)
{
    Bytes bytes;
    Word(bytes, 0x05045007);
    Word(bytes, 1);
    for (u32 i = 0; i < 12; i++)
        Real(bytes, f32(i + 1));
    EndMarker(bytes);
    CFuncDayTime day;
    ASSERT_EQ(FuncTest_Load(&day, bytes), 0u);
    EXPECT_EQ(day.Atmo.At(44), 1.0f);
    EXPECT_EQ(day.Atmo.At(49), 6.0f);
    // 11, 14, 12, 15, 13, 16 in that order.
    EXPECT_EQ(day.Atmo.At(11), 7.0f);
    EXPECT_EQ(day.Atmo.At(14), 8.0f);
    EXPECT_EQ(day.Atmo.At(16), 12.0f);
    // The twelve values all belong to other positions, so what is found from here on does not come
    // from the stream.
    EXPECT_EQ(day.Atmo.At(17), 0.0f);
    EXPECT_EQ(day.Atmo.At(18), 0.0f);
    EXPECT_EQ(day.Atmo.At(21), 1.0f);
    EXPECT_EQ(day.Atmo.At(22), 1.0f);
    EXPECT_EQ(day.Atmo.At(25), 1.0f);
}

TEST(FuncDayTime, FogMatterBeyondThreeEntriesIsReadAndDropped)
{
    Bytes bytes;
    Word(bytes, 0x05045006);
    Word(bytes, 5);
    for (u32 i = 0; i < 5; i++)
    {
        // The version word precedes only the first identifier of an archive; the later ones are
        // the value word alone.
        if (i == 0)
            UnassignedId(bytes);
        else
            Word(bytes, 0xFFFFFFFF);
        // The entry's index is its density, so entry 2 can be recognised by 2.0 after the load.
        for (f32 v : {f32(i), 0.5f, 0.5f, 0.5f})
            Real(bytes, v);
    }
    // A second chunk follows to show that entries 3 and 4 were really consumed. Left unread, their
    // bytes would be taken for the next chunk's id.
    Word(bytes, 0x05045008);
    Word(bytes, 0);
    Real(bytes, 2.0f);
    EndMarker(bytes);
    // Must exist before the load, since the message about the dropped entries is logged during it.
    CLogCapture log;
    CFuncDayTime day;
    ASSERT_EQ(FuncTest_Load(&day, bytes), 0u);
    EXPECT_EQ(day.Atmo.FogMatterCount, 3u);
    EXPECT_EQ(day.Atmo.FogMatter[2].Density, 2.0f);
    EXPECT_EQ(day.Atmo.At(35), 2.0f); // the chunks after it are read
    EXPECT_NE(log.Get().find("fog matter"), std::string::npos);
}

TEST(FuncDayTime, ANewDayTimeSavesTheSameBytesAndReadsBackItsDefaults)
{
    CFuncDayTime first, second;
    const Bytes saved = FuncTest_Save(&first);
    EXPECT_EQ(saved, FuncTest_Save(&second));
    CFuncDayTime back;
    // Moves two fields off their defaults first, so the load has to write them back; fields that
    // were merely skipped would otherwise pass.
    back.Atmo.At(0) = 1.0f;
    back.Atmo.FogMatterCount = 2;
    ASSERT_EQ(FuncTest_Load(&back, saved), 0u);
    const SPlugAtmoParams defaults;
    for (u32 i = 0; i < SPlugAtmoParams::RealCount; i++)
        EXPECT_EQ(back.Atmo.At(i), defaults.At(i)) << "position " << i;
    // Fixed numbers as well, because the loop above compares two sets of defaults from the same
    // code and would not notice if both changed.
    EXPECT_EQ(back.Atmo.At(0), 25000.0f);
    EXPECT_EQ(back.Atmo.At(34), 0.75f);
    EXPECT_EQ(back.Atmo.FogMatterCount, 0u);
}

} // namespace
