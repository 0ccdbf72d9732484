#include "MwLegacyClassId.h"

#include <algorithm>
#include <iterator>

namespace {

// Every retired class identifier with its current one, sorted by the retired
// identifier so that a lookup is a binary search. Rows without a class name map
// to classes that are not part of this program: a lookup through them still
// fails, only the identifier in the "not available" message changes. The
// classes of engine 0x24 went back to the Game engine (0x03); their targets there
// are kept apart from every retired Game identifier (class index | 0x800), except
// the two that joined 0x0307B000 in 0x03078000.
constexpr SMwLegacyClassId LegacyClassIds[] = {
    {0x03004000, 0x2E008000},  // CGameActionModel
    {0x03015000, 0x090CD000},  // CPlugBulletModel
    {0x0301A000, 0x2E001000},  // CGameCtnCollector
    {0x0301C000, 0x2E002000},  // CGameItemModel
    {0x03031000, 0x090F4000},  // CPlugGameSkin
    {0x03074000, 0x2E005000},
    {0x0307B000, 0x03078000},
    {0x030FD000, 0x2E004000},
    {0x030FE000, 0x2E003000},
    {0x0313B000, 0x2E009000},  // CGameWaypointSpecialProperty
    {0x0313C000, 0x11001000},
    {0x06005000, 0x06004000},
    {0x0702B000, 0x09093000},  // CPlugIconIndex
    {0x0800D000, 0x090B4000},  // CPlugBeamEmitterModel
    {0x08010000, 0x090B5000},  // CPlugParticleSplashModel
    {0x08011000, 0x090B6000},  // CPlugParticleImpactModel
    {0x08012000, 0x090B7000},  // CPlugParticleMaterialImpactModel
    {0x08050000, 0x090E5000},  // CPlugFlockModel
    {0x0805A000, 0x090B2000},  // CPlugParticleEmitterSubModel
    {0x0805B000, 0x090B3000},  // CPlugParticleEmitterModel
    {0x0900D000, 0x0900F000},  // CPlugSurfaceGeomDeprecated
    {0x09012000, 0x09047000},  // CPlugBitmapAddress
    {0x09063000, 0x09026000},  // CPlugShaderApply
    {0x090E3000, 0x2E006000},  // CGameObjectPhyModel
    {0x090E4000, 0x2E007000},  // CGameObjectVisModel
    {0x0A010000, 0x090E6000},  // CPlugVehicleVisEmitterModel
    {0x0A015000, 0x090E9000},  // CPlugVehicleMaterialGroup
    {0x0A016000, 0x090C7000},  // CPlugCharVisModel
    {0x0A01F000, 0x090EF000},  // CPlugVehicleCameraRace3Model
    {0x0A024000, 0x090CA000},  // CPlugCharPhyMaterial
    {0x0A029000, 0x090ED000},
    {0x0A02D000, 0x090EA000},  // CPlugVehiclePhyModel
    {0x0A02E000, 0x090EB000},
    {0x0A030000, 0x090EC000},
    {0x0A031000, 0x090F1000},
    {0x0A039000, 0x090E8000},  // CPlugVehicleVisModelShared
    {0x0A04D000, 0x090E7000},  // CPlugVehicleVisModel
    {0x0A06A000, 0x090E5000},  // CPlugFlockModel
    {0x0A071000, 0x090F2000},  // CPlugCharPhySpecialProperty
    {0x0A07C000, 0x090C9000},  // CPlugCharPhyModel
    {0x24003000, 0x03803000},
    {0x24004000, 0x03804000},
    {0x24005000, 0x03805000},
    {0x24006000, 0x03806000},
    {0x24007000, 0x03807000},
    {0x24008000, 0x03808000},
    {0x24009000, 0x03809000},
    {0x2400A000, 0x2E001000},  // CGameCtnCollector
    {0x2400B000, 0x0380B000},
    {0x2400C000, 0x0380C000},
    {0x2400D000, 0x0380D000},
    {0x2400E000, 0x0380E000},
    {0x2400F000, 0x0380F000},
    {0x24011000, 0x03811000},
    {0x24012000, 0x03812000},
    {0x24019000, 0x03819000},
    {0x2401A000, 0x0381A000},
    {0x2401B000, 0x0381B000},
    {0x2401C000, 0x0381C000},
    {0x2401D000, 0x0381D000},
    {0x2401E000, 0x0381E000},
    {0x2401F000, 0x0381F000},
    {0x24020000, 0x03820000},
    {0x24021000, 0x03821000},
    {0x24022000, 0x03822000},
    {0x24023000, 0x03823000},
    {0x24024000, 0x03824000},
    {0x24025000, 0x03825000},
    {0x24027000, 0x03827000},
    {0x24028000, 0x03828000},
    {0x24029000, 0x03829000},
    {0x2402A000, 0x0382A000},
    {0x2402B000, 0x0382B000},
    {0x2402D000, 0x0382D000},
    {0x24033000, 0x03833000},
    {0x24034000, 0x03834000},
    {0x24038000, 0x03838000},
    {0x24039000, 0x03839000},
    {0x2403A000, 0x0383A000},
    {0x2403B000, 0x0383B000},
    {0x2403C000, 0x0383C000},
    {0x2403E000, 0x2E002000},  // CGameItemModel
    {0x2403F000, 0x0383F000},
    {0x24040000, 0x03840000},
    {0x24046000, 0x03846000},
    {0x24047000, 0x03847000},
    {0x24048000, 0x03848000},
    {0x24049000, 0x03849000},
    {0x2404A000, 0x0384A000},
    {0x2404D000, 0x0384D000},
    {0x2404E000, 0x0384E000},
    {0x2404F000, 0x0384F000},
    {0x24050000, 0x03850000},
    {0x24052000, 0x03852000},
    {0x24053000, 0x03853000},
    {0x24054000, 0x03854000},
    {0x24059000, 0x03859000},
    {0x2405A000, 0x0385A000},
    {0x2405D000, 0x0385D000},
    {0x2405E000, 0x0385E000},
    {0x2405F000, 0x0385F000},
    {0x24061000, 0x03078000},
    {0x24062000, 0x03078000},
    {0x24063000, 0x03863000},
    {0x24064000, 0x03864000},
    {0x24065000, 0x03865000},
    {0x24066000, 0x03866000},
    {0x24067000, 0x03867000},
    {0x24068000, 0x03868000},
    {0x24069000, 0x03869000},
    {0x2406A000, 0x0386A000},
    {0x2406B000, 0x0386B000},
    {0x2406C000, 0x0386C000},
    {0x2406D000, 0x0386D000},
    {0x2406F000, 0x0386F000},
    {0x24070000, 0x03870000},
    {0x24071000, 0x03871000},
    {0x24072000, 0x03872000},
    {0x24075000, 0x03875000},
    {0x24076000, 0x03876000},
    {0x24077000, 0x03877000},
    {0x2407A000, 0x0387A000},
    {0x2407B000, 0x0387B000},
    {0x2407C000, 0x0387C000},
    {0x2407D000, 0x0387D000},
    {0x24081000, 0x03881000},
    {0x24082000, 0x03882000},
    {0x24083000, 0x03883000},
    {0x24084000, 0x03884000},
    {0x24088000, 0x03888000},
    {0x24089000, 0x03889000},
    {0x2408A000, 0x0388A000},
    {0x2408B000, 0x0388B000},
    {0x24091000, 0x03891000},
    {0x24094000, 0x03894000},
    {0x24095000, 0x03895000},
    {0x24097000, 0x03897000},
    {0x24098000, 0x03898000},
    {0x24099000, 0x03899000},
    {0x2409A000, 0x0389A000},
    {0x2409B000, 0x0389B000},
    {0x240A0000, 0x038A0000},
    {0x240A1000, 0x038A1000},
    {0x240A2000, 0x038A2000},
    {0x240A3000, 0x038A3000},
    {0x240A4000, 0x038A4000},
    {0x240A5000, 0x038A5000},
    {0x240A6000, 0x038A6000},
    {0x240A8000, 0x038A8000},
    {0x240A9000, 0x038A9000},
    {0x240AB000, 0x038AB000},
    {0x240AC000, 0x038AC000},
    {0x240AD000, 0x038AD000},
    {0x240AE000, 0x038AE000},
    {0x240B2000, 0x038B2000},
    {0x240B5000, 0x038B5000},
    {0x240B8000, 0x038B8000},
    {0x240B9000, 0x038B9000},
    {0x240BA000, 0x038BA000},
    {0x240BC000, 0x038BC000},
    {0x240BD000, 0x038BD000},
    {0x240C0000, 0x038C0000},
    {0x240C1000, 0x038C1000},
    {0x240C2000, 0x038C2000},
    {0x240C3000, 0x038C3000},
    {0x240C5000, 0x038C5000},
    {0x240C7000, 0x038C7000},
    {0x240C8000, 0x038C8000},
    {0x240C9000, 0x038C9000},
    {0x240CA000, 0x038CA000},
    {0x240CB000, 0x038CB000},
    {0x240CC000, 0x038CC000},
    {0x240CD000, 0x038CD000},
    {0x240CE000, 0x038CE000},
    {0x240CF000, 0x038CF000},
    {0x240D4000, 0x038D4000},
};

constexpr u32 LegacyClassIdCount = u32(std::size(LegacyClassIds));

// The table's own rules, checked when it is compiled: strictly sorted (so keys are
// unique), whole class identifiers, and no target that is itself retired, so one
// application of the remap is enough.
constexpr bool IsRetired(u32 classId)
{
    for (const SMwLegacyClassId& row : LegacyClassIds)
        if (row.OldId == classId)
            return true;
    return false;
}

constexpr bool CheckTable()
{
    for (u32 i = 0; i < LegacyClassIdCount; i++)
    {
        const SMwLegacyClassId& row = LegacyClassIds[i];
        if ((row.OldId & 0xFFFu) != 0 || (row.CurrentId & 0xFFFu) != 0)
            return false;
        if (i > 0 && LegacyClassIds[i - 1].OldId >= row.OldId)
            return false;
        if (IsRetired(row.CurrentId))
            return false;
    }
    return true;
}

static_assert(LegacyClassIdCount == 176, "the legacy table has 176 rows");
static_assert(CheckTable(), "legacy rows must be sorted, whole class ids, and map to ids that are not retired");

} // namespace

u32 CMwClassId_RemapLegacy(u32 classId)
{
    const SMwLegacyClassId* end = LegacyClassIds + LegacyClassIdCount;
    const SMwLegacyClassId* row = std::lower_bound(
        LegacyClassIds, end, classId, [](const SMwLegacyClassId& r, u32 id) { return r.OldId < id; });
    return row != end && row->OldId == classId ? row->CurrentId : classId;
}

const SMwLegacyClassId* MwLegacyClassId_GetTable(u32* count)
{
    *count = LegacyClassIdCount;
    return LegacyClassIds;
}
