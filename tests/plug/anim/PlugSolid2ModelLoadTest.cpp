// Solid models loaded from file identifiers into a counted pointer. The solid
// model is a class of the test's own with the solid model's id.
#include "PlugSolid2ModelLoad.h"

#include "../../system/SystemEngineFixture.h"
#include "MwNodRef.h"
#include "PlugAnimLocSimple.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

u32 Live = 0;

class CTestSolid : public CMwNod
{
    MW_DECLARE_CLASS(CTestSolid, CMwNod)
public:
    CTestSolid() { Live++; }
    ~CTestSolid() override { Live--; }
};
MW_DEFINE_CLASS(CTestSolid, 0x090BB000, "CTestSolid", MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestSolid);
MW_DEFINE_NO_MEMBERS(CTestSolid);

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestSolid::ClassInfo}));

constexpr u32 LoadFlags = 7;

class PlugSolid2ModelLoadTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }
    void TearDown() override
    {
        SystemEngineFixture::TearDown();
        EXPECT_EQ(Live, 0u);
    }

    // The nod saved at path; the fid keeps no nod afterwards.
    CSystemFid* Saved(const std::string& path, CMwNod* nod)
    {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, 0, false));
        Engine->DetachNodFromItsFid(nod);
        nod->Delete(1);
        return fid;
    }
};

} // namespace

TEST_F(PlugSolid2ModelLoadTest, ASolidModelIsKeptCounted)
{
    CSystemFid* fid = Saved(":user:\\Rock.Solid2.hvk", new CTestSolid());
    CMwNod* ref = nullptr;
    EXPECT_NE(CPlugSolid2Model_SetNodRefFromFid(&ref, fid, LoadFlags), 0u);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetClassId(), PlugClassId_Solid2Model);
    EXPECT_EQ(ref->RefCount, 1u);
    ref->Release();
}

TEST_F(PlugSolid2ModelLoadTest, ANodOfAnotherClassEmptiesThePointer)
{
    CSystemFid* fid = Saved(":user:\\Spin.AnimLocSimple.hvk", new CPlugAnimLocSimple());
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
