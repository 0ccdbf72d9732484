// The display settings: presets chosen from the device performance values, the
// preset table, the weak-device work-around, the resolution choice among the
// common display modes, clamping after a load, the chunk stream written and
// read back (chunk 36 against hand-written bytes), and retired chunks of old
// files converted into current settings.
#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "MwMemberTable.h"
#include "MwParamPathText.h"
#include "SystemConfigDisplay.h"
#include "SystemDefaultRecords.h"
#include "SystemEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment());

// The class id. Chunk and member ids are this plus a small number, so chunk 36 is 0x0B013036 and
// member 9 is 0x0B013009.
constexpr u32 Base = 0x0B013000;

// The tests set up one shared machine description, reached through Machine(). It is replaced by a
// default one before and after each test, as a vendor id, performance value or mode list left
// behind would change the choices made in the next one.
class SystemConfigDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Machine() = SSystemConfigDisplayMachine();
        SystemDefaultRecords_SetPointers();
    }
    void TearDown() override
    {
        SystemDefaultRecords_ClearPointers();
        Machine() = SSystemConfigDisplayMachine();
    }

    static SSystemConfigDisplayMachine& Machine() { return SystemConfigDisplay_GetMachine(); }

    // Stores the values and marks them as known, which makes the preset choice use them in place
    // of the shader model. The high default for aniso1 leaves speed out of the way; the resolution
    // tests pass 0.1 to get a device that is too slow for the modes offered.
    static void KnownPerfs(f32 outputBytes, f32 pixelMath, f32 aniso1 = 1000.0f)
    {
        Machine().Perfs.GOutputBytes = outputBytes;
        Machine().Perfs.GPixelMath = pixelMath;
        Machine().Perfs.GAniso1 = aniso1;
        Machine().PerfFlags = SystemDevicePerfs_Known;
    }

    // Appends to the list, so a second call within one test adds to the modes already there.
    static void Modes(std::initializer_list<SSystemDisplaySize> modes)
    {
        for (const SSystemDisplaySize& mode : modes)
            Machine().CommonModes.Add(mode);
    }

    static std::unique_ptr<CSystemConfigDisplay> Make() { return std::make_unique<CSystemConfigDisplay>(); }
};

// Archive returns 0 on success. A failure is recorded but does not stop the caller, which then
// gets whatever bytes were written.
Bytes Write(CSystemConfigDisplay& display)
{
    CArchiveOver out(true, false);
    EXPECT_EQ(display.Archive(&out.Archive), 0u);
    return out.Content();
}

// Reads a stream into the nod; true when it read whole.
bool Read(CSystemConfigDisplay& display, const Bytes& bytes)
{
    // Both tests are needed: a zero result alone would not notice bytes left over behind the end
    // marker.
    CArchiveOver in(false, false, bytes);
    return display.Archive(&in.Archive) == 0 && in.AtEnd();
}

// Builds a chunk that can be stepped over: id, marker, payload size in bytes, payload. The size is
// what lets a reader pass a chunk it does not take, as with chunk 2B and the newer chunk 36 below.
void Chunk(Bytes& bytes, u32 n, const Bytes& payload)
{
    Word(bytes, Base + n);
    Word(bytes, 0x534B4950); // "PIKS"
    Word(bytes, u32(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
}

Bytes Words(std::initializer_list<u32> values)
{
    Bytes bytes;
    for (u32 value : values)
        Word(bytes, value);
    return bytes;
}

// Closes the list of chunks. A hand-built stream needs it after its last chunk, because the reader
// goes on to the next id until it meets this word.
void End(Bytes& bytes)
{
    Word(bytes, 0xFACADE01);
}

// Gives the bit pattern of a float for use in a list of words: 2.5f becomes 0x40200000. Copying
// the bytes avoids reading a float through a pointer to another type.
u32 FloatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST_F(SystemConfigDisplayTest, PresetFromPerformanceValues)
{
    struct SCase
    {
        bool Known;
        u16 ShaderModel;
        f32 OutputBytes;
        f32 PixelMath;
        u32 AutoScale;
        u32 Preset;
    };
    // With 30 and 100 the choice is preset 3 at AutoScale 1, one higher at 2 and one lower at 0.
    // At output 45 the pixel value decides: 63 still gives 3, 70 gives 4.
    const SCase cases[] = {
        {false, 5, 0, 0, 1, 2},    // no table line: by shader model
        {false, 3, 0, 0, 1, 1},
        {true, 0, 0, 0, 1, 1},     // known, all zero
        {true, 5, 30, 100, 1, 3},
        {true, 5, 30, 100, 2, 4},
        {true, 5, 30, 100, 0, 2},
        {true, 5, 45, 70, 1, 4},
        {true, 5, 45, 63, 1, 3},
    };
    for (const SCase& c : cases)
    {
        // KnownPerfs is skipped for the unknown rows, so they depend on a fresh machine whose flag
        // is not set.
        Machine() = SSystemConfigDisplayMachine();
        Machine().ShaderModel = c.ShaderModel;
        if (c.Known)
            KnownPerfs(c.OutputBytes, c.PixelMath);
        auto display = Make();
        display->AutoScale = c.AutoScale;
        display->AutoSelectPreset();
        EXPECT_EQ(display->Preset, c.Preset) << c.OutputBytes << " " << c.PixelMath << " " << c.AutoScale;
        EXPECT_EQ(display->ZClip, 0u);
        EXPECT_EQ(display->TexturesQuality, 3u);
    }
}

TEST_F(SystemConfigDisplayTest, PerformanceTableIsConsultedWhenValuesAreUnknown)
{
    // Plays the part of the device table: it fills in the values and sets the known flag itself.
    // ResetToAuto reaches it because the flag is still clear, and 100 for both values leads to
    // preset 4.
    Machine().LoadDevicePerfs = [](SSystemConfigDisplayMachine& machine) {
        machine.Perfs.GOutputBytes = 100;
        machine.Perfs.GPixelMath = 100;
        machine.PerfFlags = SystemDevicePerfs_Known;
        return true;
    };
    auto display = Make();
    display->ResetToAuto();
    EXPECT_EQ(display->Preset, 4u);
    // Customize leaves the preset alone.
    display->Customize = 1;
    // The loaded values would give preset 4 again, so a 2 that survives shows that the automatic
    // choice was skipped.
    display->Preset = 2;
    display->AutoSelectPreset();
    EXPECT_EQ(display->Preset, 2u);
}

TEST_F(SystemConfigDisplayTest, PresetTable)
{
    // Enough memory to keep the limit on post effects out of this test; the next one looks at that
    // limit.
    Machine().VideoMemoryMB = 512;
    auto display = Make();
    // Row k - 1 belongs to preset k, and the columns follow the order of the got array below. A
    // new column has to be added in both places and in the loop bound.
    const u32 expected[4][9] = {
        // ShaderQuality, PresetFilterAnisoQ, Shadows, GeometryQuality, WaterReflect, VehicleReflect,
        // LightMapLightIndex, TextureDecals_2D, FxMotionBlur
        {0, 3, 3, 0, 0, 0, 0, 0, 0},
        {1, 4, 3, 1, 1, 0, 0, 0, 0},
        {2, 5, 3, 2, 1, 1, 0, 1, 0},
        {3, 5, 4, 3, 1, 2, 1, 1, 1},
    };
    for (u32 k = 1; k <= 4; k++)
    {
        // Both start from 2 so that a write shows. ZClip must go to 0 for all four presets, while
        // ZClipAuto becomes 0 and 1 for presets 1 and 2 and ends at 2 for the others.
        display->ZClip = 2;
        display->ZClipAuto = 2;
        display->ApplyPreset(k);
        const u32* row = expected[k - 1];
        const u32 got[9] = {display->ShaderQuality,  display->PresetFilterAnisoQ, display->Shadows,
                            display->GeometryQuality, display->WaterReflect,       display->VehicleReflect,
                            display->LightMapLightIndex, display->TextureDecals_2D, display->FxMotionBlur};
        for (u32 i = 0; i < 9; i++)
            EXPECT_EQ(got[i], row[i]) << "preset " << k << " column " << i;
        EXPECT_EQ(display->ZClip, 0u);
        EXPECT_EQ(display->TexturesQuality, 3u);
        EXPECT_EQ(display->ZClipAuto, k <= 2 ? k - 1 : 2u) << k;
        EXPECT_EQ(display->PostFxEnable, k >= 2 ? 1u : 0u);
        EXPECT_EQ(display->LightFromMap, k >= 2 ? 2u : 1u);
    }
    // The loop leaves preset 4 applied, whose geometry quality 3 gives the factor 2/3.
    EXPECT_FLOAT_EQ(display->GetLodFactor(), 2.0f / 3.0f);
    ASSERT_NE(SystemDefaultRecordPointers.Combined, nullptr);
    // The engine's level-of-detail factor follows the geometry quality.
    display->ApplyPreset(1);
    // Preset 1 has geometry quality 0 and factor 3. ApplyPreset has to put it both in the shared
    // default record, whose pointer SetUp filled in, and in the nod's own scale.
    EXPECT_FLOAT_EQ(SystemDefaultRecordPointers.Combined->A.GeomLodFactor, 3.0f);
    EXPECT_FLOAT_EQ(display->GeomLodScaleZ, 3.0f);
}

TEST_F(SystemConfigDisplayTest, PostEffectsNeedMoreThan196MegabytesOfUsableMemory)
{
    // The two sizes stand on either side of the limit: 196 is still too little and 197 is enough.
    // Preset 1 is left out because it keeps post effects off even with 512 megabytes.
    for (u16 video : {u16(196), u16(197)})
    {
        Machine().VideoMemoryMB = video;
        auto display = Make();
        for (u32 k = 2; k <= 4; k++)
        {
            display->ApplyPreset(k);
            EXPECT_EQ(display->PostFxEnable, video > 196 ? 1u : 0u) << video << " " << k;
        }
    }
    // Shared memory counts by the use factor.
    Machine().VideoMemoryMB = 100;
    // 100 + 0.5 * 200 = 200, which is above 196, though the video memory alone would not be
    // enough.
    Machine().SharedMemoryMB = 200;
    auto display = Make();
    display->AgpUseFactor = 0.5f;
    display->ApplyPreset(2);
    EXPECT_EQ(display->PostFxEnable, 1u);
}

TEST_F(SystemConfigDisplayTest, WeakDeviceWorkAroundWinsOverEveryPreset)
{
    // This vendor and device pair counts as weak. Both speeds must end alike: 100 would select
    // preset 4 with shadows 4, yet shadows come out as 2.
    Machine().VendorId = SystemGpuVendor_Nvidia;
    Machine().DeviceId = 0x245;
    for (f32 perf : {5.0f, 100.0f})
    {
        KnownPerfs(perf, perf);
        auto display = Make();
        display->ResetToAuto();
        EXPECT_FLOAT_EQ(display->GeomLodScaleZ, 4.0f) << perf;
        EXPECT_EQ(display->Shadows, 2u);
        EXPECT_EQ(display->FilterAnisoQ, 3u);
        EXPECT_EQ(display->PostFxEnable, 0u);
    }
    // The weak ids are a range: 0x240 and 0x245 are inside it, 0x250 is outside.
    Machine().DeviceId = 0x250;
    EXPECT_FALSE(SystemConfigDisplay_IsWeakDevice());
    Machine().DeviceId = 0x240;
    auto display = Make();
    // Customized settings are treated by preset. With preset 0 nothing is adjusted; with preset 3
    // the call reports an adjustment but leaves the shadow level set by hand at 4 and does not
    // bring it down to 2.
    display->Customize = 1;
    display->Preset = 0;
    EXPECT_FALSE(display->AdjustForWeakDevice());
    display->Preset = 3;
    display->Shadows = 4;
    EXPECT_TRUE(display->AdjustForWeakDevice());
    EXPECT_EQ(display->Shadows, 4u);
}

TEST_F(SystemConfigDisplayTest, ResolutionFromCommonModes)
{
    // The modes are given out of order, so the result cannot come from their position in the list.
    // With no speed values known, the largest mode of the right shape wins.
    Modes({{1920, 1080}, {1280, 720}, {1280, 1024}});
    auto display = Make();
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionX, 1920u);
    EXPECT_EQ(display->ResolutionY, 1080u);

    // The vendor id alone changes the answer: the same list now gives the smaller mode.
    Machine().VendorId = SystemGpuVendor_Intel;
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionX, 1280u);
    EXPECT_EQ(display->ResolutionY, 720u);

    // A device too slow for every mode gets the smallest one kept (the 5:4
    // mode fails the aspect test).
    Machine().VendorId = 0;
    // The vendor was cleared first, so the small mode that follows is due to the low third value
    // and not to the vendor rule.
    KnownPerfs(0, 0, 0.1f);
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionX, 1280u);
    EXPECT_EQ(display->ResolutionY, 720u);
}

TEST_F(SystemConfigDisplayTest, NearDuplicateModesKeepTheCloserAspect)
{
    // 1366/768 is 1.7786 and 1360/768 is 1.7708, against 1.7778 for 16:9, so the first is closer.
    // Had both been kept, the slow device would have taken the narrower 1360.
    Modes({{1366, 768}, {1360, 768}});
    KnownPerfs(0, 0, 0.1f); // nothing passes: the smallest kept mode is taken
    auto display = Make();
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionX, 1366u);
    EXPECT_EQ(display->ResolutionY, 768u);
}

TEST_F(SystemConfigDisplayTest, ResolutionWithoutModesIsTheSmallestOutput)
{
    // With no mode to choose from, the smallest output size is taken as it is. It also sets the
    // aspect that modes must match: 1280x1024 is 1.25 and fails against 1600x900.
    Machine().MinOutputWidth = 1600;
    Machine().MinOutputHeight = 900;
    auto display = Make();
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionX, 1600u);
    EXPECT_EQ(display->ResolutionY, 900u);
    Modes({{1280, 1024}}); // no mode of the aspect
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionX, 1600u);
    // A degenerate base does not divide by zero.
    Machine().MinOutputHeight = 0;
    display->ChooseResolution();
    EXPECT_EQ(display->ResolutionY, 0u);
}

TEST_F(SystemConfigDisplayTest, SafeDefaults)
{
    auto display = Make();
    // The automatic settings are applied first, so the checks show which of them the safe defaults
    // replace and that the frame limit is left as it was.
    display->ResetToAuto();
    display->SetSafeDefaults(640, 480);
    EXPECT_EQ(display->ResolutionX, 640u);
    EXPECT_EQ(display->ResolutionY, 480u);
    // Customize on with preset 0 is the pair that AdjustForWeakDevice leaves alone, and Customize
    // also stops AutoSelectPreset from choosing again.
    EXPECT_EQ(display->Customize, 1u);
    EXPECT_EQ(display->Preset, 0u);
    EXPECT_EQ(display->GpuSync2, 4u);
    EXPECT_EQ(display->GpuSyncTimeOut, 50000u);
    EXPECT_EQ(display->MultiThreadCountMax, 1u);
    EXPECT_EQ(display->Shadows, 0u);
    EXPECT_EQ(display->MaxFps, 150u); // kept
}

TEST_F(SystemConfigDisplayTest, LoadClampsAndLogsQuality)
{
    struct SCase
    {
        f32 Intens;
        f32 Particle;
        u32 Shadows;
        u32 Geometry;
        f32 WantIntens;
        f32 WantParticle;
        u32 WantShadows;
        u32 WantGeometry;
    };
    // The intensity is held between 0.01 and 1, and NAN, which fails ordinary comparisons, must
    // also end at 0.01. Shadows 1 becomes 3 and 9 becomes 4. Geometry above the range falls back
    // to 2, not to the top level 3: 7 and 4 both give 2.
    const SCase cases[] = {
        {0.0f, 0.5f, 1, 7, 0.01f, 0.5f, 3, 2},
        {NAN, 0.6f, 9, 1, 0.01f, 0.6f, 4, 1},
        {2.0f, 0.1f, 3, 4, 1.0f, 0.5f, 3, 2},
    };
    for (const SCase& c : cases)
    {
        auto display = Make();
        display->FxMotionBlurIntens = c.Intens;
        display->ParticleMaxGpuLoadMs = c.Particle;
        display->Shadows = c.Shadows;
        display->GeometryQuality = c.Geometry;
        // These three are out of range in the same way for each row: the preset is cut to 4, the
        // antialiasing value to 1, and a light map quality of 0 is raised to 1.
        display->Preset = 7;
        display->DeferredAA = 3;
        display->LightMapQuality = 0;
        display->OnArchiveLoaded();
        EXPECT_FLOAT_EQ(display->FxMotionBlurIntens, c.WantIntens);
        EXPECT_FLOAT_EQ(display->ParticleMaxGpuLoadMs, c.WantParticle);
        EXPECT_EQ(display->Shadows, c.WantShadows);
        EXPECT_EQ(display->GeometryQuality, c.WantGeometry);
        EXPECT_EQ(display->Preset, 4u);
        EXPECT_EQ(display->DeferredAA, 1u);
        EXPECT_EQ(display->LightMapQuality, 1u);
    }

    auto display = Make();
    display->ShaderQuality = 2;
    display->TexturesQuality = 3;
    display->TextureDecals_2D = 0;
    // The ultra light maps need a 64-bit system, so the load must switch them off here.
    Machine().Is64BitOs = 0;
    display->LightMapQualityUltra = 1;
    // The capture starts right before the load, since the whole text is compared and an earlier
    // line would break the match.
    CLogCapture log;
    display->OnArchiveLoaded();
    EXPECT_EQ(display->LightMapQualityUltra, 0u);
    EXPECT_EQ(log.Get(), "[Sys] ShaderQuality    : Nice\r\n"
                         "[Sys] TexturesQuality  : High\r\n"
                         "[Sys] TextureDecals_3D : 1\r\n"
                         "[Sys] TextureDecals_2D : 0\r\n");
}

TEST_F(SystemConfigDisplayTest, WrittenAndReadBack)
{
    Machine().VendorId = SystemGpuVendor_Amd;
    KnownPerfs(30, 100);
    auto display = Make();
    display->ResetToAuto();
    EXPECT_EQ(display->DisableHdrCubeRenderMipMap, 1u); // a fresh one gets the vendor rule
    // Set against the vendor rule on purpose: the vendor is still the same during the read, so a
    // rule applied again on load would turn this back to 1.
    display->DisableHdrCubeRenderMipMap = 0;
    display->ResolutionX = 1024;
    display->ResolutionY = 600;
    // A negative number shows that the extra words keep their sign through the stream.
    display->ModeExtra[1] = -5;
    display->DisplayModeText.SetAscii("abc", 3);
    display->AgpUseFactor = 0.25f;
    display->MaxFps = 77;
    display->GpuSync0 = 4;
    display->ScreenShotExt = 2;
    const Bytes stream = Write(*display);
    EXPECT_EQ(display->SettingsRevision, 3u);

    auto back = Make();
    ASSERT_TRUE(Read(*back, stream));
    // Revision 3: the stored value stays despite the vendor.
    EXPECT_EQ(back->DisableHdrCubeRenderMipMap, 0u);
    EXPECT_EQ(back->SettingsRevision, 3u);
    EXPECT_EQ(back->ResolutionX, 1024u);
    EXPECT_EQ(back->ResolutionY, 600u);
    EXPECT_EQ(back->ModeExtra[1], -5);
    EXPECT_EQ(TestUtf8(back->DisplayModeText), "abc");
    EXPECT_FLOAT_EQ(back->AgpUseFactor, 0.25f);
    EXPECT_EQ(back->MaxFps, 77u);
    EXPECT_EQ(back->GpuSync0, 4u);
    EXPECT_EQ(back->ScreenShotExt, 2u);
    EXPECT_EQ(back->Preset, display->Preset);
    EXPECT_EQ(back->Shadows, display->Shadows);
    // Writing the loaded nod again must give the same bytes, which covers fields not compared one
    // by one above.
    EXPECT_EQ(Write(*back), stream);
}

TEST_F(SystemConfigDisplayTest, ResolutionChunkBytes)
{
    auto display = Make();
    display->ResolutionX = 800;
    display->ResolutionY = 600;
    display->ModeWord = 7;
    display->Antialiasing = 1;
    display->RefreshRate = 60;
    display->DisplaySync = 1;
    display->DisplayMode = 2;
    display->TripleBuffer = 1;
    display->RenderingApi = 1;
    display->ModeExtra[0] = 10;
    display->ModeExtra[1] = 11;
    display->ModeExtra[2] = 12;
    display->ModeExtra[3] = 13;
    display->DisplayModeText.SetAscii("abc", 3);
    const Bytes stream = Write(*display);

    // Version 3 comes first, then the size, the mode word, a zero and the mode settings. The extra
    // words go out in the order 0, 2, 1, 3, hence 10, 12, 11, 13. The final 3 is the text length,
    // and the letters follow without a terminator.
    Bytes payload = Words({3, 800, 600, 7, 0, 1, 60, 1, 2, 1, 1, 10, 12, 11, 13, 3});
    payload.insert(payload.end(), {'a', 'b', 'c'});
    Bytes expected;
    Chunk(expected, 0x36, payload);
    Bytes id;
    Word(id, Base + 0x36);
    const auto at = std::search(stream.begin(), stream.end(), id.begin(), id.end());
    // Must stop the test here, because the next line forms an iterator from this position.
    // Expected holds 79 bytes: a 12-byte header, 16 words and 3 letters.
    ASSERT_NE(at, stream.end());
    EXPECT_EQ(Bytes(at, at + ptrdiff_t(expected.size())), expected);
}

TEST_F(SystemConfigDisplayTest, NewerResolutionChunkIsLeftUnread)
{
    Bytes stream;
    // Version 4 is above the 3 that is written now, so the chunk is passed by its size and the
    // width stays 1. Chunk 2F behind it must still be read.
    Chunk(stream, 0x36, Words({4, 800, 600}));
    Chunk(stream, 0x2F, Words({99}));
    End(stream);
    auto display = Make();
    display->ResolutionX = 1;
    ASSERT_TRUE(Read(*display, stream));
    EXPECT_EQ(display->ResolutionX, 1u);
    EXPECT_EQ(display->MaxFps, 99u);
}

TEST_F(SystemConfigDisplayTest, RetiredChunksAreConverted)
{
    // Chunks take effect in stream order and a later one replaces earlier values: the texture
    // quality is 2 in chunk 00 but ends as 1 from chunk 28.
    Bytes stream;
    // Resolution, mode word, textures 2, dropped, old shader level 3, AA 1,
    // refresh 75, sync on, windowed, filtering 2, shadows 4, dropped, dropped
    // bool, old sync 5, cursor on, dropped, part dyna on.
    Chunk(stream, 0x00, Words({1280, 1024, 9, 2, 0, 3, 1, 75, 1, 0, 2, 4, 0, 0, 5, 1, 0, 1}));
    Chunk(stream, 0x2B, Words({1, 2, 3})); // never read: stepped over
    Chunk(stream, 0x07, Words({1, 4, 3, 4, 0, 2})); // filtering 3 with anisotropy 2: 4
    Chunk(stream, 0x28, Words({2, 1, 3, 1, 5, 4, 6})); // shader level 5 by rule D: 2
    Chunk(stream, 0x37, Words({3, 2, 1}));
    Chunk(stream, 0x10, Words({FloatBits(2.5f)}));
    End(stream);
    auto display = Make();
    ASSERT_TRUE(Read(*display, stream));
    EXPECT_EQ(display->ResolutionX, 1280u);
    EXPECT_EQ(display->ResolutionY, 1024u);
    EXPECT_EQ(display->ModeWord, 9u);
    EXPECT_EQ(display->Antialiasing, 1u);
    EXPECT_EQ(display->RefreshRate, 75u);
    EXPECT_EQ(display->DisplaySync, 1u);
    // The old flag reads the other way round: 0 was windowed and becomes DisplayMode 1.
    EXPECT_EQ(display->DisplayMode, 1u);
    EXPECT_EQ(display->GpuSync0, 3u);
    EXPECT_EQ(display->EmulateCursorGDI, 1u);
    EXPECT_EQ(display->OptimizePartDyna, 1u);
    // Chunk 28 came last for these.
    EXPECT_EQ(display->AutoScale, 2u);
    EXPECT_EQ(display->Customize, 1u);
    EXPECT_EQ(display->Preset, 3u);
    EXPECT_EQ(display->TexturesQuality, 1u);
    EXPECT_EQ(display->ShaderQuality, 2u);
    EXPECT_EQ(display->Shadows, 4u);
    EXPECT_EQ(display->FilterAnisoQ, 6u);
    EXPECT_EQ(display->GpuSync1, 3u);
    EXPECT_EQ(display->GpuSync3, 1u);
    // Geometry quality 4 (the construction value) becomes 2 on load, which
    // leaves the scale read from chunk 10.
    EXPECT_FLOAT_EQ(display->GeomLodScaleZ, 2.5f);

    // Chunk 07 is read alone here, because in the stream above chunk 28 replaced the filtering and
    // shader values it had set.
    Bytes filtering;
    Chunk(filtering, 0x07, Words({1, 4, 3, 4, 0, 2}));
    End(filtering);
    auto other = Make();
    ASSERT_TRUE(Read(*other, filtering));
    EXPECT_EQ(other->FilterAnisoQ, 4u);
    EXPECT_EQ(other->ShaderQuality, 2u); // old level 4 by rule A
}

TEST_F(SystemConfigDisplayTest, CutStreamFailsTheRead)
{
    auto display = Make();
    Bytes stream = Write(*display);
    stream.resize(stream.size() / 2);
    // Created after the write and before the read, so that it counts failures of the cut read.
    CReadFailureCounter failures;
    auto back = Make();
    EXPECT_FALSE(Read(*back, stream));
    EXPECT_GE(failures.Calls(), 1u);
}

TEST_F(SystemConfigDisplayTest, ChunksAndMembersOfTheClass)
{
    auto display = Make();
    // Index 0 is the chunk of the parent class, and the 60 own chunks 00 to 3B follow from index
    // 1, which makes 61.
    EXPECT_EQ(display->GetChunkCount(), 61u);
    EXPECT_EQ(display->GetChunkId(0), 0x01001000u);
    EXPECT_EQ(display->GetChunkId(1), Base);
    EXPECT_EQ(display->GetChunkId(60), Base + 0x3B);
    // Three kinds of chunk are told apart: 2B is stepped over, 36 is both read and written, and 00
    // is retired and just read.
    EXPECT_EQ(display->GetChunkFlags(Base + 0x2B), 0x10u);
    EXPECT_EQ(display->GetChunkFlags(Base + 0x36), 0x13u);
    EXPECT_EQ(display->GetChunkFlags(Base + 0x00), 0x11u);
    EXPECT_TRUE(display->IsA(0x0B013000) && display->IsA(0x01001000));

    EXPECT_EQ(CSystemConfigDisplay::ClassInfo.MemberCount, 54u);
    const CMwMemberInfo* preset = CMwClassInfo_FindMemberByName(&CSystemConfigDisplay::ClassInfo, "Preset");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->MemberId, Base + 9);
    EXPECT_EQ(preset->Flags, 0x23u);
    EXPECT_EQ(preset->Attributes, 0x2F84u);
    EXPECT_STREQ(SystemConfig_GetEnumLabel(CSystemConfigDisplay::ClassInfo, "FilterAnisoQ", 2), "Anisotropic  2x");
    // An index without a label gives an empty string and not a null pointer, which would fail this
    // comparison.
    EXPECT_STREQ(SystemConfig_GetEnumLabel(CSystemConfigDisplay::ClassInfo, "FilterAnisoQ", 7), "");
    // Writes by path: a plain member changes, the three members served by
    // CMwNod::SetParam do not.
    const CFastString maxFps("MaxFps");
    const CFastString presetPath("Preset");
    const CFastString lodPath("GeomLodScaleZ");
    const CFastStringInt value = TestWide("2");
    // Starts at 1 so that a write of 2 would be noticed. The call returns 0 when the member was
    // set and another value when it was refused.
    display->Preset = 1;
    EXPECT_EQ(CMwNod_EvalParamPathText(display.get(), &maxFps, &value), 0u);
    EXPECT_EQ(display->MaxFps, 2u);
    EXPECT_NE(CMwNod_EvalParamPathText(display.get(), &presetPath, &value), 0u);
    EXPECT_EQ(display->Preset, 1u);
    EXPECT_NE(CMwNod_EvalParamPathText(display.get(), &lodPath, &value), 0u);
    EXPECT_FLOAT_EQ(display->GeomLodScaleZ, 1.0f);

    // Index 53 is the last of the 54 members, and its id ends in 0x35, which is 53 as well.
    const CMwMemberInfo* last = CSystemConfigDisplay::ClassInfo.Members[53];
    EXPECT_STREQ(last->Name, "MultiThreadCountMax");
    EXPECT_EQ(last->MemberId, Base + 0x35);
}

} // namespace
