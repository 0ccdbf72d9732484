// Light user models: the stored body (golden bytes), the oldest version and
// the refused newer one.
#include "PlugLightUserModel.h"

#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

constexpr u32 ChunkId = 0x090F9000u;

// Builds the expected body field by field. The eleven reals are the same in each version;
// nightOnly is dropped for version 0, whose body ends after them.
Bytes Body(u32 version, u32 type, u32 nightOnly)
{
    Bytes bytes;
    Word(bytes, version);
    Word(bytes, type);
    // Values differ from one another, so two swapped fields would show. The second is green, the
    // fourth the intensity, the fifth the distance and the last SpotEmissionSizeY.
    for (f32 f : {0.5f, 0.25f, 1.f, 2.f, 30.f, 0.1f, 0.2f, 35.f, 50.f, 1.5f, 2.5f})
        Real(bytes, f);
    if (version >= 1)
        Word(bytes, nightOnly);
    return bytes;
}

TEST(PlugLightUserModel, NewLightHasItsDefaults)
{
    CPlugLightUserModel light;
    EXPECT_EQ(light.Type, u32(EPlugLightUserModelType_Point));
    EXPECT_EQ(light.Color.y, 1.f);
    EXPECT_EQ(light.Intensity, 1.f);
    EXPECT_EQ(light.Distance, 20.f);
    EXPECT_EQ(light.SpotInnerAngle, 40.f);
    EXPECT_EQ(light.SpotOuterAngle, 60.f);
    EXPECT_EQ(light.NightOnly, 0u);
}

TEST(PlugLightUserModel, BodyRoundTripsAtVersion1)
{
    CPlugLightUserModel light;
    // Type 1 and night flag 1 both differ from a new light's values, so a field left unread is
    // noticed.
    CTestRefArchive in(false, Body(1, 1, 1));
    light.ArchiveChunk(&in, ChunkId);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(light.Type, u32(EPlugLightUserModelType_Spot));
    EXPECT_EQ(light.Color.y, 0.25f);
    EXPECT_EQ(light.Distance, 30.f);
    EXPECT_EQ(light.SpotEmissionSizeY, 2.5f);
    EXPECT_EQ(light.NightOnly, 1u);

    CTestRefArchive out(true);
    light.ArchiveChunk(&out, ChunkId);
    EXPECT_EQ(out.Content(), Body(1, 1, 1));
}

TEST(PlugLightUserModel, Version0HasNoNightFlagAndVersion2IsRefused)
{
    CPlugLightUserModel light;
    // Set beforehand so that the 0 found after loading proves that version 0 resets the flag.
    light.NightOnly = 1;
    CTestRefArchive old(false, Body(0, 0, 0));
    light.ArchiveChunk(&old, ChunkId);
    EXPECT_TRUE(old.AtEnd());
    EXPECT_EQ(light.NightOnly, 0u);
    EXPECT_EQ(light.Intensity, 2.f);

    CPlugLightUserModel fresh;
    // The body says type 1, a spot; staying a point shows that the type of a refused version is
    // not taken over.
    CTestRefArchive newer(false, Body(2, 1, 1));
    fresh.ArchiveChunk(&newer, ChunkId);
    EXPECT_EQ(fresh.Type, u32(EPlugLightUserModelType_Point));
}

} // namespace
