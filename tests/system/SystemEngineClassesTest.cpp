// The System engine's class table against the registry: every class of the
// registration list has its row (name, parent, creation by id, member table,
// default file name), and the ancestry runs as the table says.

#include "SystemEngineClassTable.h"

#include "MwClassInfo.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "SystemEngineClasses.h"
#include "SystemEngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment);

} // namespace

TEST(SystemEngineClassesTest, EveryRegisteredSystemClassMatchesItsRow)
{
    u32 registered = 0;
    for (const CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
    {
        // The registry also holds classes of other engines. The top byte of a class id names its
        // engine, as in 0x0B00C000.
        if (MwClassId_GetEngineByte(info->ClassId) != 0x0B)
            continue;
        registered++;
        const SSystemEngineClassRow* row = SystemEngineClassTable_Find(info->ClassId);
        // The row is read right below, so a missing one has to end the test here.
        ASSERT_NE(row, nullptr) << info->Name << " is no class of the System engine's table";
        EXPECT_STREQ(info->Name, row->Name);
        ASSERT_NE(info->Parent, nullptr);
        EXPECT_EQ(info->Parent->ClassId, row->ParentId) << row->Name;
        EXPECT_EQ(!info->IsAbstract(), row->Creatable != 0) << row->Name;
        // A class without a member table is accepted whatever count its row gives. Where there is
        // a table, the counts must agree.
        if (info->Members)
        {
            EXPECT_EQ(info->MemberCount, row->MemberCount) << row->Name;
        }
        if (row->DefaultFileName)
        {
            // A missing suffix is compared as an empty string, because the macro would not match
            // null with one.
            EXPECT_STREQ(info->FileSuffix ? info->FileSuffix : "", row->DefaultFileName) << row->Name;
        }
    }
    // With an empty registry the loop would check nothing and still pass.
    EXPECT_GT(registered, 0u);
}

TEST(SystemEngineClassesTest, CreationByIdFollowsTheTable)
{
    // This test goes the other way, from the table to the registry, so a row without a registered
    // class is skipped here.
    u32 count = 0;
    const SSystemEngineClassRow* rows = SystemEngineClassTable_GetRows(&count);
    for (u32 i = 0; i < count; i++)
    {
        const SSystemEngineClassRow& row = rows[i];
        if (!MwEngineManager_Get().FindRegisteredClass(row.ClassId))
            continue; // a class that is still to come
        CMwNod* nod = CMwNod_CreateByClassId(row.ClassId);
        if (!row.Creatable)
        {
            EXPECT_EQ(nod, nullptr) << row.Name << " cannot be created by id";
            continue;
        }
        ASSERT_NE(nod, nullptr) << row.Name;
        EXPECT_EQ(nod->GetClassId(), row.ClassId);
        EXPECT_TRUE(nod->IsA(row.ParentId)) << row.Name;
        // Nothing else holds a reference to the new nod, so the test deletes it itself.
        nod->Delete(1);
    }
}

TEST(SystemEngineClassesTest, AFidDriveIsAFidFolder)
{
    const CMwClassInfo* drive = MwEngineManager_Get().FindRegisteredClass(0x0B00C000);
    ASSERT_NE(drive, nullptr);
    // The ancestry runs from 0x0B00C000 over 0x0B00B000 to 0x0B009000. IsA has to climb both
    // steps, not just look at the direct parent.
    EXPECT_TRUE(drive->IsA(0x0B00B000));
    EXPECT_TRUE(drive->IsA(0x0B009000)) << "through CSystemFidsFolder";
    const CMwClassInfo* file = MwEngineManager_Get().FindRegisteredClass(0x0B00A000);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsA(0x0B008000));
}
