// Solid models loaded from file identifiers into a counted pointer.
#include "PlugSolid2ModelLoad.h"

#include "../../system/SystemEngineFixture.h"
#include "MwNodRef.h"
#include "PlugAnimLocSimple.h"
#include "PlugSolid2Model.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

constexpr u32 LoadFlags = 7;

// Both tests store their files under ":user:", so the disk roots are set for each test, after the
// base fixture's own set-up.
class PlugSolid2ModelLoadTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }

};

} // namespace

// The count of 1 shows that the pointer holds the sole reference to the loaded nod: loading leaves
// no extra count behind.
TEST_F(PlugSolid2ModelLoadTest, ASolidModelIsKeptCounted)
{
    CSystemFid* fid = SavedNod(":user:\\Rock.Solid2.hvk", new CPlugSolid2Model());
    CMwNod* ref = nullptr;
    EXPECT_NE(CPlugSolid2Model_SetNodRefFromFid(&ref, fid, LoadFlags), 0u);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetClassId(), PlugClassId_Solid2Model);
    EXPECT_EQ(ref->RefCount, 1u);
    // ref is a raw pointer, so its count has to be given back by hand.
    ref->Release();
}

TEST_F(PlugSolid2ModelLoadTest, ANodOfAnotherClassEmptiesThePointer)
{
    CSystemFid* fid = SavedNod(":user:\\Spin.AnimLocSimple.hvk", new CPlugAnimLocSimple());
    // This second holder keeps the old nod alive once ref lets go of it, so its count can still be
    // read: back to 1 after the failed load.
    CMwNodRef keep(new CPlugAnimLocSimple());
    CMwNod* ref = nullptr;
    MwNod_SetRef(ref, keep.Get());
    EXPECT_EQ(CPlugSolid2Model_SetNodRefFromFid(&ref, fid, LoadFlags), 0u);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(keep.Get()->RefCount, 1u);
    // No file at all fails the same way.
    EXPECT_EQ(CPlugSolid2Model_SetNodRefFromFid(&ref, nullptr, LoadFlags), 0u);
    EXPECT_EQ(ref, nullptr);
}
