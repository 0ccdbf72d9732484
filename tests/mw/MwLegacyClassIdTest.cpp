// Retired class identifiers: rows of each kind, identifiers that are not retired,
// and the table's own rules (176 rows, unique keys, no target that is retired).
#include "MwLegacyClassId.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct SRemapCase
{
    u32 ClassId;
    u32 Expected;
};

TEST(MwLegacyClassId, RetiredIdentifiersMapToTheirCurrentClass)
{
    const SRemapCase cases[] = {
        {0x0900D000, 0x0900F000}, // CPlugSurfaceGeomDeprecated
        {0x0702B000, 0x09093000}, // CPlugIconIndex
        {0x03031000, 0x090F4000}, // CPlugGameSkin
        {0x0A02D000, 0x090EA000},
        {0x090E3000, 0x2E006000}, // CGameObjectPhyModel
        {0x0313B000, 0x2E009000}, // CGameWaypointSpecialProperty
        {0x06005000, 0x06004000}, // a current class this program lacks
        {0x0313C000, 0x11001000},
        // Several retired identifiers share one current class.
        {0x08050000, 0x090E5000}, // CPlugFlockModel
        {0x0A06A000, 0x090E5000},
        {0x0301A000, 0x2E001000}, // CGameCtnCollector
        {0x2400A000, 0x2E001000},
        {0x0301C000, 0x2E002000}, // CGameItemModel
        {0x2403E000, 0x2E002000},
        {0x0307B000, 0x03078000},
        {0x24061000, 0x03078000},
        {0x24062000, 0x03078000},
    };
    for (const SRemapCase& c : cases)
        EXPECT_EQ(CMwClassId_RemapLegacy(c.ClassId), c.Expected) << std::hex << c.ClassId;
}

TEST(MwLegacyClassId, OtherIdentifiersComeBackUnchanged)
{
    for (const u32 id : {0x090E5000u, 0x2E002000u, 0x01001000u, 0x09026000u, 0x00000000u, 0xFFFFFFFFu,
                         0x24000000u, 0x24001000u, 0x240D5000u, 0x0301C001u, 0x0A06A004u})
        EXPECT_EQ(CMwClassId_RemapLegacy(id), id) << std::hex << id;
}

TEST(MwLegacyClassId, TableRules)
{
    u32 count = 0;
    const SMwLegacyClassId* rows = MwLegacyClassId_GetTable(&count);
    ASSERT_EQ(count, 176u);
    std::set<u32> keys;
    for (u32 i = 0; i < count; i++)
        keys.insert(rows[i].OldId);
    EXPECT_EQ(keys.size(), size_t(count));

    u32 engine24 = 0;
    for (u32 i = 0; i < count; i++)
    {
        const SMwLegacyClassId& row = rows[i];
        // Every key is found, and one application is enough.
        EXPECT_EQ(CMwClassId_RemapLegacy(row.OldId), row.CurrentId) << std::hex << row.OldId;
        EXPECT_EQ(keys.count(row.CurrentId), 0u) << std::hex << row.CurrentId;
        EXPECT_EQ(CMwClassId_RemapLegacy(row.CurrentId), row.CurrentId);
        if (row.OldId >> 24 == 0x24 && row.CurrentId >> 24 != 0x2E)
        {
            engine24++;
            EXPECT_EQ(row.CurrentId >> 24, 0x03u) << std::hex << row.OldId;
        }
    }
    EXPECT_EQ(engine24, 134u);
}

} // namespace
