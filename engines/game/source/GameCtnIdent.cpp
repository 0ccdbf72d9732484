/*
 * Keeps three shared identifiers in step with the identifier table and renames the old collection
 * after each archived triple.
 */
#include "GameCtnIdent.h"

namespace {

CMwId LegacyCollection;  // "Boats"
CMwId CurrentCollection; // "Vehicles"
CMwId DefaultAuthor;     // "Torvu"

void SetShared(CMwId& id, const char* name, s32 start)
{
    id.Value = CMwId_Unassigned;
    if (start)
        id.SetFromName(name);
}

void SharedIdsHook(s32 start)
{
    // Runs at both start and stop; a stop only leaves the three values unassigned.
    SetShared(LegacyCollection, "Boats", start);
    SetShared(CurrentCollection, "Vehicles", start);
    SetShared(DefaultAuthor, "Torvu", start);
}

// The identifiers follow the identifier table: registered before main runs.
struct SSharedIdsHookInstaller
{
    SMwIdStaticInitHook Node;
    SSharedIdsHookInstaller() { CMwId_AddStaticInitHook(&Node, SharedIdsHook); }
} SharedIdsHookInstaller;

} // namespace

void SGameCtnIdent::Archive(CClassicArchive* archive)
{
    Id.Archive(archive);
    Collection.Archive(archive);
    Author.Archive(archive);
    // An unassigned LegacyCollection means the table is not running, so no collection is compared
    // or changed.
    if (!LegacyCollection.IsUnassigned() && Collection == LegacyCollection)
        Collection = CurrentCollection;
}

const CMwId& GameCtnIdent_DefaultAuthor()
{
    return DefaultAuthor;
}
