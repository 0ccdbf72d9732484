/*
 * Looks a name up in the game's collection table and, when that fails, builds a message that lists
 * the known names in table order.
 */
#include "ImporterCollections.h"

#include "FastString.h"
#include "GameCollection.h"
#include "ImporterFiles.h"

#include <algorithm>
#include <vector>

const CMwId* ImporterCollections_Find(const std::string& name, std::string* why)
{
    CFastString name8;
    name8.Set(name.c_str(), u32(name.size()));
    const CMwId* id = GameCollection_FindByName(name8);
    // The index is tested before the name is fetched, so an identifier outside the table goes no
    // further. The comparison then demands the table's exact spelling, whatever the lookup
    // accepts.
    if (GameCollection_GetIndex(id) >= 0 && name == GameCollection_GetName(id))
        return id;
    // Some names stand in two rows (families of two ages): each is listed once.
    std::vector<std::string> names;
    for (u32 i = 0; i < GameCollection_Count; i++)
    {
        const std::string known = GameCollection_GetName(GameCollection_GetIdPtr(i));
        if (std::find(names.begin(), names.end(), known) == names.end())
            names.push_back(known);
    }
    *why = "unknown collection \"" + ImporterFiles_Printable(name) + "\"; the collections are";
    for (size_t i = 0; i < names.size(); i++)
        *why += (i ? ", " : " ") + names[i];
    return nullptr;
}
