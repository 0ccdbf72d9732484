/*
 * Starts a record empty, copies it, and reads or writes it through one routine whose order of
 * calls is the stored layout.
 */
#include "PlugSolidGenInfo.h"

#include "ClassicArchive.h"

#include <cfloat>

CPlugSolidGenInfo::CPlugSolidGenInfo()
{
    for (f32* range : Ranges)
    {
        // Min above max means empty: a min/max with a first point gives that point, where zeros
        // would stretch the range to the origin.
        range[0] = range[1] = FLT_MAX;
        range[2] = range[3] = -FLT_MAX;
    }
}

void CPlugSolidGenInfo::CopyFrom(const CPlugSolidGenInfo& source)
{
    if (&source == this)
        return;
    MetersPerUv = source.MetersPerUv;
    for (u32 r = 0; r < 2; r++)
        for (u32 i = 0; i < 4; i++)
            Ranges[r][i] = source.Ranges[r][i];
    GridColumns = source.GridColumns;
    GridRows = source.GridRows;
    Cells = source.Cells;
    Charts = source.Charts;
    FlagWord = source.FlagWord & 0x1FFu;
}

void CPlugSolidGenInfo::Archive(CClassicArchive* archive)
{
    u32 version = 1;
    archive->DoNat32(&version);
    u32 mode = FlagWord & 0xFF;
    archive->DoNat32(&mode);
    archive->DoReal(&MetersPerUv);
    u32 flag = (FlagWord >> 8) & 1;
    archive->DoBool(&flag);
    for (f32* range : Ranges)
        for (u32 i = 0; i < 4; i++)
            archive->DoReal(&range[i]);
    archive->DoNat32(&GridColumns);
    archive->DoNat32(&GridRows);
    Cells.Archive(archive);
    // Mode 3 with the flag set gives 0x103; bits 9 and up keep their values, while CopyFrom clears
    // them.
    if (!archive->IsWriting)
        FlagWord = (FlagWord & ~0x1FFu) | (mode & 0xFF) | ((flag ? 1u : 0u) << 8);
    // Writing always stores version 1, hence charts; reading version 0 leaves Charts as it was.
    if (version >= 1)
        Charts.Archive(archive);
}
