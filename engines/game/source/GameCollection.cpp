/*
 * Keeps a fixed table of collections beside an array of their identifiers, with the row number
 * linking the two. A hook registered by a static object fills the identifiers when the identifier
 * table starts and unassigns them when it stops, so lookups by identifier are meaningful only in
 * between. Names and material folders are found by first turning an identifier back into its row.
 */
#include "GameCollection.h"

#include "FastString.h"
#include "FastStringInt.h"
#include "MwId.h"

#include <cstring>

namespace
{

struct SGameCollectionRow
{
    const char* Name;
    const char* IdName; // null: the identifier is the number
    u32 IdNumber;
};

// Rows 23 to 25 repeat the names of rows 20 to 22: a lookup by name finds the
// first ones, a lookup by identifier either.
const SGameCollectionRow GameCollection_Rows[GameCollection_Count] = {
    {"Vumbra", "Pellor", 0},     {"Ostrel", "Glaisk", 0},      {"Drovan", "Drovan", 0},
    {"Tolmir", "Tolmir", 0},     {"Wexa", "Wexa", 0},          {"Brimmel", "Brimmel", 0},
    {"Arenol", "Arenol", 0},     {"Dolmere", nullptr, 11},     {"Mesquar", nullptr, 12},
    {"Marsk", nullptr, 13},      {"Tiskar", nullptr, 14},      {"KvCommon", nullptr, 17},
    {"Vraln", nullptr, 202},     {"DqCommon", nullptr, 299},   {"Vehicles", "Vehicles", 10000},
    {"Naxen", nullptr, 10001},   {"Actors", nullptr, 10002},   {"Common", nullptr, 10003},
    {"Test8", nullptr, 15},      {"Test9", nullptr, 16},       {"Test1", nullptr, 103},
    {"Test2", nullptr, 104},     {"Test3", nullptr, 105},      {"Test1", nullptr, 205},
    {"Test2", nullptr, 206},     {"Test3", nullptr, 207},      {"_Unassigned", "Unassigned", 0xFFFFFFFFu},
};

// Rows whose materials are shared by everyone: they have no folder of their own.
bool GameCollection_HasMaterialFolder(u32 row)
{
    // These are row positions, not identifiers: KvCommon, DqCommon and Common. Inserting or moving
    // a row above them means changing these numbers too.
    return row != 11 && row != 13 && row != 17;
}

CMwId GameCollection_Ids[GameCollection_Count];

void GameCollection_Hook(s32 start)
{
    GameCollection_InitTable(start != 0);
}

// The identifiers follow the identifier table: registered before main runs.
struct SGameCollectionHookInstaller
{
    // Its address is handed to the hook registration, so it lives in a static object that lasts as
    // long as the program.
    SMwIdStaticInitHook Node;
    SGameCollectionHookInstaller() { CMwId_AddStaticInitHook(&Node, GameCollection_Hook); }
} GameCollection_HookInstaller;

} // namespace

void GameCollection_InitTable(bool start)
{
    for (u32 i = 0; i < GameCollection_Count; i++)
    {
        CMwId& id = GameCollection_Ids[i];
        id.Value = CMwId_Unassigned;
        if (!start)
            continue;
        const SGameCollectionRow& row = GameCollection_Rows[i];
        // A row with a name ignores its number, so the 10000 of Vehicles is not used here.
        if (row.IdName)
            id.SetFromName(row.IdName);
        else
            id.Value = row.IdNumber & CMwId_NumberMask;
    }
}

const CMwId* GameCollection_GetIdPtr(u32 index)
{
    return &GameCollection_Ids[index];
}

const CMwId* GameCollection_FindByName(const CFastString& name)
{
    // Lengths are compared first, so memcmp never reads past either text and a mere prefix does
    // not match. "Test1" stops at row 20, made from 103, and never reaches row 23.
    for (u32 i = 0; i < GameCollection_Count; i++)
        if (std::strlen(GameCollection_Rows[i].Name) == name.GetLength() &&
            std::memcmp(GameCollection_Rows[i].Name, name.GetText(), name.GetLength()) == 0)
            return &GameCollection_Ids[i];
    return CMwId_GetUnassigned();
}

s32 GameCollection_GetIndex(const CMwId* id)
{
    // Compares identifier values, so the identifier made from 205 gives row 23, although its name
    // is that of row 20.
    for (u32 i = 0; i < GameCollection_Count; i++)
        if (GameCollection_Ids[i].Value == id->Value)
            return s32(i);
    return -1;
}

const char* GameCollection_GetName(const CMwId* id)
{
    const s32 row = GameCollection_GetIndex(id);
    return row < 0 ? "Unknown Collection" : GameCollection_Rows[row].Name;
}

void GameCollection_GetMaterialFolder(const CMwId* id, CFastStringInt& out)
{
    out.Clear();
    const s32 row = GameCollection_GetIndex(id);
    if (row < 0 || !GameCollection_HasMaterialFolder(u32(row)))
        return;
    const char* name = GameCollection_Rows[row].Name;
    out.AppendAscii(name, u32(std::strlen(name)));
    out.AppendAscii("\\Media\\Material\\");
}
