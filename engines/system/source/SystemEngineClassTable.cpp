// The System engine's class table (see the header).
#include "SystemEngineClassTable.h"

#include "MwClassId.h"

namespace
{

// Holds a constant table of the System engine's classes and hands it out whole or one row at a
// time. The ids below fill the third cell of the rows, the base class, so a chain can be followed
// by passing that cell back to the lookup: 0x0B00C000 leads to 0x0B00B000, then 0x0B009000.
constexpr u32 Engine = 0x01003000;      // CMwEngine
constexpr u32 Nod = MwClassId_Nod;      // CMwNod
constexpr u32 NodSystem = 0x0B007000;   // CNodSystem
constexpr u32 Fid = 0x0B008000;         // CSystemFid
constexpr u32 Fids = 0x0B009000;        // CSystemFids
constexpr u32 FidsFolder = 0x0B00B000;  // CSystemFidsFolder

// Rows ascend by class id, with gaps, so a class can precede its base: 0x0B001000 comes before its
// base 0x0B007000.
constexpr SSystemEngineClassRow Rows[] = {
    {0x0B000000, "CSystemEngine", Engine, 1, 1, nullptr},
    {0x0B001000, "CSystemMouse", NodSystem, 1, 0, nullptr},
    {0x0B002000, "CSystemKeyboard", NodSystem, 1, 0, nullptr},
    {0x0B003000, "CSystemWindow", NodSystem, 1, 8, nullptr},
    {0x0B005000, "CSystemConfig", Nod, 1, 90, "SystemConfig.Hvk"},
    {0x0B006000, "CSystemMemoryMonitor", Nod, 1, 0, nullptr},
    {0x0B007000, "CNodSystem", Nod, 1, 0, nullptr},
    {0x0B008000, "CSystemFid", Nod, 1, 3, nullptr},
    {0x0B009000, "CSystemFids", Nod, 0, 2, nullptr},
    {0x0B00A000, "CSystemFidFile", Fid, 1, 8, nullptr},
    {0x0B00B000, "CSystemFidsFolder", Fids, 1, 4, nullptr},
    {0x0B00C000, "CSystemFidsDrive", FidsFolder, 1, 0, nullptr},
    {0x0B00E000, "CSystemFidMemory", Fid, 1, 0, nullptr},
    {0x0B013000, "CSystemConfigDisplay", Nod, 1, 54, nullptr},
    {0x0B014000, "CSystemPackManager", Nod, 0, 0, nullptr},
    {0x0B015000, "CSystemPackDesc", Nod, 0, 7, nullptr},
    {0x0B017000, "CSystemNodWrapper", Nod, 1, 0, nullptr},
    {0x0B018000, "CSystemData", Nod, 0, 3, nullptr},
    {0x0B01A000, "CSystemFidContainer", Nod, 0, 0, nullptr},
};
// Adding or removing a row stops the build until this count is changed too.
static_assert(sizeof(Rows) / sizeof(Rows[0]) == 19, "the System engine registers nineteen classes");

} // namespace

// outCount must not be null. The rows have static storage, so the caller never frees them.
const SSystemEngineClassRow* SystemEngineClassTable_GetRows(u32* outCount)
{
    *outCount = u32(sizeof(Rows) / sizeof(Rows[0]));
    return Rows;
}

const SSystemEngineClassRow* SystemEngineClassTable_Find(u32 classId)
{
    // Ids must match exactly: 0x0B008000 finds CSystemFid, 0x0B008001 nothing.
    for (const SSystemEngineClassRow& row : Rows)
        if (row.ClassId == classId)
            return &row;
    // Also reached for a base outside the table, such as 0x01003000.
    return nullptr;
}
