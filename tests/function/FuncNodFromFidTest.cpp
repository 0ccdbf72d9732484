// Nods loaded from file identifiers: any nod, or a material kept in a counted
// reference while a nod of another class is dropped. The material and the
// bitmap are classes of the test's own with the Plug ids.
#include "FuncNodFromFid.h"
#include "FuncNoise.h"
#include "FunctionTestSupport.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"

#include "../system/SystemEngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

u32 Live = 0;

} // namespace

// The doubles stand outside the unnamed namespace: the class info's weak
// reference to its member table must have external linkage.
class CTestMaterial : public CMwNod
{
    MW_DECLARE_CLASS(CTestMaterial, CMwNod)
public:
    CTestMaterial() { Live++; }
    ~CTestMaterial() override { Live--; }
};
MW_DEFINE_CLASS(CTestMaterial, FuncClassId_PlugMaterial, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestMaterial);
MW_DEFINE_NO_MEMBERS(CTestMaterial);

class CTestBitmap : public CMwNod
{
    MW_DECLARE_CLASS(CTestBitmap, CMwNod)
public:
    CTestBitmap() { Live++; }
    ~CTestBitmap() override { Live--; }
};
MW_DEFINE_CLASS(CTestBitmap, 0x09011000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestBitmap);
MW_DEFINE_NO_MEMBERS(CTestBitmap);

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CFunctionTestEnvironment({&CTestMaterial::ClassInfo, &CTestBitmap::ClassInfo}));

class FuncNodFromFidTest : public SystemEngineFixture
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

    // The file at path holds a new nod of the class; the nod itself is gone
    // again, so that a load reads the file.
    CSystemFid* Saved(const std::string& path, CMwNod* nod)
    {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, 0, false));
        delete nod;
        return fid;
    }
};

TEST_F(FuncNodFromFidTest, AMaterialIsKeptWithOneMoreReference)
{
    CSystemFid* fid = Saved(":user:\\Stone.Material.hvk", new CTestMaterial());
    CMwNod* ref = nullptr;
    EXPECT_NE(CFunc_SetNodRefFromFid(&ref, fid, 7), 0u);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetClassId(), 0x09079000u);
    EXPECT_EQ(ref->RefCount, 1u);
    // Loaded already: the same nod, counted once more.
    CMwNod* second = nullptr;
    EXPECT_NE(CFunc_SetNodRefFromFid(&second, fid, 7), 0u);
    EXPECT_EQ(second, ref);
    EXPECT_EQ(ref->RefCount, 2u);
    second->Release();
    ref->Release();
}

TEST_F(FuncNodFromFidTest, ANodOfAnotherClassIsDroppedAndEmptiesTheReference)
{
    CSystemFid* fid = Saved(":user:\\Stone.Bitmap.hvk", new CTestBitmap());
    CMwNodRef keep(new CFuncNoise());
    CMwNod* ref = nullptr;
    MwNod_SetRef(ref, keep.Get());
    EXPECT_EQ(CFunc_SetNodRefFromFid(&ref, fid, 7), 0u);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(keep.Get()->RefCount, 1u);
    // The plain loader takes any nod.
    CMwNod* any = nullptr;
    EXPECT_NE(SystemArchiveNod_LoadNodFromFid(&any, fid, 7), 0u);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->GetClassId(), 0x09011000u);
    any->AddRef();
    any->Release();
}

TEST_F(FuncNodFromFidTest, NullAndMissingFilesFailAndEmptyTheReference)
{
    CMwNodRef keep(new CFuncNoise());
    CMwNod* ref = nullptr;
    MwNod_SetRef(ref, keep.Get());
    EXPECT_EQ(CFunc_SetNodRefFromFid(&ref, nullptr, 7), 0u);
    EXPECT_EQ(ref, nullptr);
    CSystemFid* missing = Engine->CreateFidByPath(nullptr, TestWide(":user:\\None.Material.hvk").GetView());
    MwNod_SetRef(ref, keep.Get());
    EXPECT_EQ(CFunc_SetNodRefFromFid(&ref, missing, 7), 0u);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(keep.Get()->RefCount, 1u);
    CMwNod* any = nullptr;
    EXPECT_EQ(SystemArchiveNod_LoadNodFromFid(&any, nullptr, 7), 0u);
    EXPECT_EQ(any, nullptr);
}

} // namespace
