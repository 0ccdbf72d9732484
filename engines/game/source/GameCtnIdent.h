#pragma once
// SGameCtnIdent: the identifier triple {Id, Collection, Author} of collectors
// and block references, and the three shared identifiers that go with it.
//
// The archive form is the three identifiers in order. The collection "Boats"
// is an old name of "Vehicles": after the three, a triple whose collection is
// "Boats" is changed to "Vehicles" in memory, in both directions (a triple being
// written is stored unchanged and changed afterwards).

#include "MwId.h"

class CClassicArchive;

struct SGameCtnIdent
{
    CMwId Id;
    CMwId Collection;
    CMwId Author;

    void Archive(CClassicArchive* archive);
};

// The shared author: the name "Torvu" while the identifier table runs,
// unassigned before it starts and after it stops.
const CMwId& GameCtnIdent_DefaultAuthor();
