#pragma once
// CScriptTraitsMetadata: the metadata traits of a game object, named and typed
// values that scripts declare with the metadata storage mode and that are saved
// with the object. One named value list under a budget of 131072 accounted
// bytes; the member "MetadataTraitsCount" counts its entries and the action
// "ClearMetadata" empties it.
//
// Chunk 0x11002000 (written, version 2): the list. 0x11001000 and 0x0313C000
// are older identifiers of the same chunk, still read. Versions read:
//   2  the list;
//   1  u32 count, then count times a dropped name and a list (the last stays);
//   0  u32 count, then count times two dropped names, a type and a value of it,
//      all dropped.

#include "FastString.h"
#include "MwNod.h"
#include "ScriptAttributeValues.h"
#include "ScriptNamedValues.h"

constexpr u32 ScriptTraitsMetadata_MaxSize = 0x20000;

class CScriptTraitsHolder : public IScriptTraitsHolder
{
public:
    CScriptTraitsHolder() { List.MaxSize = ScriptTraitsMetadata_MaxSize; }

    u32 ChangeCount = 0; // raised each time a script adds or changes a value
    CScriptNamedValues List;
    CFastString Name;
};

class CScriptTraitsMetadata : public CMwNod
{
    MW_DECLARE_CLASS(CScriptTraitsMetadata, CMwNod)
public:
    CScriptTraitsMetadata();
    ~CScriptTraitsMetadata() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Empties the list (its entries stay allocated for reuse).
    void Clear();
    bool IsEmpty() const { return Traits.List.GetCount() == 0; }

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // Fields after those of CMwNod.
    CScriptTraitsHolder Traits;

private:
    void ArchiveTraits(CClassicArchive* archive, u32 chunkId);
};
