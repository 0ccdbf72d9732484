#pragma once
// The attribute record an engine object hands to scripts through
// CMwNod::GetCloudAttributes (null: the object keeps no attributes). It leads
// to the cloud state, to the plain attributes (made on demand) and to one
// holder per storage mode: persistent, network read, network write, metadata,
// cloud stored. A mode without a holder is not ready for declarations.

#include "ScriptAttributeValues.h"
#include "ScriptTraitsMetadata.h"

struct SScriptCloudState
{
    u32 Ready = 0;
    u32 SaveRequest = 0;
};

constexpr u32 ScriptAttribute_ModeCount = 5;

struct SScriptAttributeRecord
{
    SScriptCloudState* Cloud = nullptr;
    // Owned by the record's object, which releases it (CScriptAttributeValues::Release).
    CScriptAttributeValues* Plain = nullptr;
    // Indexed by storage mode - 1.
    CScriptTraitsHolder* Holders[ScriptAttribute_ModeCount] = {};
};
