// Fur, fence and wind parameters: their chunk streams written by hand (the
// bend angle in right angles, the negated plane flag of older files), the
// bitmap-only map members, and copies through object files.
#include "PlugFurWind.h"
#include "PlugModelFences.h"
#include "PlugModelFur.h"

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "ModelTestSupport.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugBitmap.h"
#include "PlugFileImg.h"
#include "PlugMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Serves both as the input of the read and as the expected output of the write, so ids, order and
// values must stay exactly as the current writer spells them. Changing one entry here changes both
// sides of the round trip.
Bytes FurChunks(f32 storedBend)
{
    Bytes b;
    Word(b, 0x0909D000);
    // Eleven reals in stream order: the fifth is DirAlphaVarDeg, the tenth LengthVar and the last
    // the bend angle as a fraction of 90 degrees.
    for (f32 v : {0.f, 0.f, 0.f, 0.f, 2.f, 3.f, 0.25f, 0.5f, 0.75f, 0.125f, storedBend})
        Real(b, v);
    Word(b, 1); // Debug; the five nods are not in a stream without a nod table
    Word(b, 0x0909D001);
    Word(b, 77);
    Word(b, 0x0909D002);
    Word(b, 0);
    // This chunk has no payload: its id is followed directly by the end marker.
    Word(b, 0x0909D003);
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    return b;
}

TEST(PlugModelFur, BendAngleIsStoredInRightAngles)
{
    CPlugModelFur fur;
    // Set before the read, so that the zero expected below can come only from reading the stream.
    fur.NormalBendAngleY = 7.f;
    ASSERT_EQ(ReadChunkStream(fur, FurChunks(0.5f)), 0u);
    // 0.5 of a right angle: 0.5 * 90 = 45 degrees.
    EXPECT_EQ(fur.NormalBendAngleX, 45.f);
    EXPECT_EQ(fur.NormalBendAngleY, 0.f);
    EXPECT_EQ(fur.DirAlphaVarDeg, 2.f);
    EXPECT_EQ(fur.LengthVar, 0.125f);
    EXPECT_EQ(fur.Debug, 1u);
    EXPECT_EQ(fur.RandSeed, 77u);
    EXPECT_EQ(fur.DoubleLayer, 0u);
    // Written back, the angle is divided again, so that the round trip keeps it.
    EXPECT_EQ(WriteChunkStream(fur), FurChunks(0.5f));
}

TEST(PlugModelFur, Defaults)
{
    CPlugModelFur fur;
    EXPECT_EQ(fur.Enabled, 1u);
    EXPECT_EQ(fur.Width, 0.1f);
    EXPECT_EQ(fur.DensitySampling, 0xFFFFFFFFu);
    EXPECT_EQ(fur.DynaAlphaMin, -90.f);
    EXPECT_EQ(fur.ChunkVertCount, 2u);
    CPlugFurWind wind;
    EXPECT_EQ(wind.WorldDir.y, 1.f);
    CPlugModelFences fences;
    EXPECT_EQ(fences.BlockFenceCountXZ, 16u);
    EXPECT_EQ(fences.FenceRangeY.y, 0.5f);
    // The older fence stream further down carries no LodMaxDist, so this default is the zero that
    // its rewrite stores.
    EXPECT_EQ(fences.LodMaxDist, 0.f);
    EXPECT_EQ(fences.OnlyOnePlaneY, 1u);
}

class PlugModelFurNodTest : public ModelEngineTest
{
};

// Finds the member by its exact name in the nod's class info and sets it through a path of one
// step. The result is that of the set call, 0 on success; an unknown name gives 0xFFFFFFFF, so a
// misspelt name fails the callers' assertions.
u32 SetMember(CMwNod* nod, const char* name, CMwNod* value)
{
    const CMwClassInfo& info = *nod->GetClassInfo();
    for (u32 i = 0; i < info.MemberCount; i++)
        if (std::strcmp(info.Members[i]->Name, name) == 0)
        {
            CMwParamPath path;
            path.PushMember(info.Members[i]);
            return CMwNod_SetParamByPath(nod, &path, value);
        }
    return 0xFFFFFFFFu;
}

TEST_F(PlugModelFurNodTest, MapMembersTakeBitmapsOnly)
{
    auto* fur = Own(new CPlugModelFur());
    auto* image = Own(new CPlugFileImg());
    ASSERT_EQ(SetMember(fur, "DiffuseMap", image), 0u);
    // The image itself is not stored: the slot holds a bitmap made for it, with the fur's
    // reference as its only one.
    CMwNod* map = fur->Maps[PlugFurMap_Diffuse];
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsA(PlugClassId_Bitmap));
    EXPECT_EQ(map->RefCount, 1u);

    auto* bitmap = Own(new CPlugBitmap());
    ASSERT_EQ(SetMember(fur, "CurvatureMap", bitmap), 0u);
    EXPECT_EQ(fur->Maps[PlugFurMap_Curvature], bitmap);

    auto* material = Own(new CPlugMaterial());
    // The call still answers 0 for a nod of the wrong class, but the slot is emptied and the
    // earlier bitmap is gone. The result alone does not tell that the value was taken.
    ASSERT_EQ(SetMember(fur, "DiffuseMap", material), 0u);
    EXPECT_EQ(fur->Maps[PlugFurMap_Diffuse], nullptr);
    // Other nod members keep their own classes.
    ASSERT_EQ(SetMember(fur, "Material", material), 0u);
    EXPECT_EQ(fur->Material, material);
}

TEST_F(PlugModelFurNodTest, CopiesThroughObjectFiles)
{
    auto* fur = Own(new CPlugModelFur());
    fur->NormalBendAngleX = 30.f;
    fur->Material = new CPlugMaterial();
    // Assigning the field directly takes no reference, so it is added by hand.
    fur->Material->AddRef();
    auto* furCopy = static_cast<CPlugModelFur*>(CopyThroughFile(fur));
    ASSERT_NE(furCopy, nullptr);
    // 30 degrees is stored as 30 / 90, which has no exact float form, so the comparison allows for
    // rounding; 45 degrees above is exact.
    EXPECT_FLOAT_EQ(furCopy->NormalBendAngleX, 30.f);
    ASSERT_NE(furCopy->Material, nullptr);
    EXPECT_TRUE(furCopy->Material->IsA(0x09079000));

    auto* fences = Own(new CPlugModelFences());
    fences->LodMaxDist = 120.f;
    fences->OnlyOnePlaneY = 0;
    fences->UseSkinShader = 1;
    auto* fencesCopy = static_cast<CPlugModelFences*>(CopyThroughFile(fences));
    ASSERT_NE(fencesCopy, nullptr);
    EXPECT_EQ(fencesCopy->LodMaxDist, 120.f);
    EXPECT_EQ(fencesCopy->OnlyOnePlaneY, 0u);
    EXPECT_EQ(fencesCopy->UseSkinShader, 1u);
}

TEST(PlugModelFences, OlderChunks)
{
    Bytes b;
    Word(b, 0x090A4007);
    // Stored negated: 1 here gives OnlyOnePlaneY 0, which also differs from the default of 1.
    Word(b, 1);
    Word(b, 0x090A4003);
    for (f32 v : {2.f})
        Real(b, v);
    Word(b, 8);
    Real(b, -1.f);
    Real(b, 3.f);
    Word(b, 5); // RandSeed
    Word(b, 1); // Debug
    Word(b, 0); // IsOrthos
    Word(b, 1); // IsDiags
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    CPlugModelFences fences;
    ASSERT_EQ(ReadChunkStream(fences, b), 0u);
    EXPECT_EQ(fences.OnlyOnePlaneY, 0u);
    EXPECT_EQ(fences.BlockSizeXZ, 2.f);
    EXPECT_EQ(fences.BlockFenceCountXZ, 8u);
    EXPECT_EQ(fences.FenceRangeY.x, -1.f);
    EXPECT_EQ(fences.RandSeed, 5u);
    EXPECT_EQ(fences.IsOrthos, 0u);

    // Only the two current chunks are written.
    Bytes current;
    Word(current, 0x090A4006);
    Real(current, 2.f);
    Word(current, 8);
    Real(current, -1.f);
    Real(current, 3.f);
    // The order differs from the older chunk, where Debug came before the two direction flags.
    // LodMaxDist is a real, but 0.0 has the same bytes as the word 0.
    for (u32 w : {5u, 0u, 0u, 1u, 1u, 0u})
        Word(current, w); // RandSeed, LodMaxDist 0, IsOrthos, IsDiags, Debug, DebugRand
    Word(current, 0x090A4008);
    // The plane flag is now stored as it is: the old 1 became OnlyOnePlaneY 0, and 0 is written.
    Word(current, 0);
    Word(current, 0);
    current.insert(current.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteChunkStream(fences), current);
}

} // namespace
