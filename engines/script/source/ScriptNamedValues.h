#pragma once
// CScriptNamedValues: a list of named stored values under a budget of
// accounted bytes, with its serialized form.
//
// The accounted size of an entry is the length of its name plus the sizes of
// its type and of its value (ScriptType_AccountedSize,
// ScriptStoredValue_AccountedSize). MaxSize 0 means no budget. Only storable
// types (ScriptType_IsStorable) have a value in the stream.
//
// Stream (every word through the archive):
//   u32 count, then per entry: the name (DoString), the type, the value.
//   type:  u32 kind; an Array follows with its key type, then its element type.
//   value: Boolean DoBool, Integer DoInteger, Real DoReal, Text DoStringInt,
//          Vec2/Vec3 DoReal per component, Int2/Int3 DoInteger per component,
//          Array u32 count then per element the key (when keyed) and the value;
//          nothing for the other kinds.

#include "FastBuffer.h"
#include "FastString.h"
#include "ScriptStoredValue.h"

class CClassicArchive;

struct SScriptNamedValue
{
    CFastString Name;
    CScriptStoredValue Value;
};

// Array types nested deeper than this in a stream fail the read: each level
// recurses, and no script declares anything near it.
constexpr u32 ScriptType_MaxArchivedDepth = 32;

class CScriptNamedValues
{
public:
    // The first entry of that name (exact bytes), or null.
    CScriptStoredValue* Find(const char* name, u32 length);
    // Appends an entry with value moved in; false (nothing changed) when the
    // budget would be passed. Names are not compared with existing entries.
    bool Add(const char* name, u32 length, CScriptStoredValue& value);
    // Replaces the value of the first entry of that name; false when there is
    // none or when the budget would be passed (nothing changed then).
    bool Set(const char* name, u32 length, CScriptStoredValue& value, bool keepClass);
    // No entry and UsedSize 0; the entries stay allocated for reuse.
    void Clear();
    // Reads or writes the list. A read that fails (a corrupt count, a type
    // nested too deeply, an array of values without stream form) goes through
    // the archive's read-failure hook and leaves the entries read so far.
    void Archive(CClassicArchive* archive);

    // The entries in use are [0, Count); the buffer's spare slots are kept.
    u32 GetCount() const { return Count; }
    SScriptNamedValue& GetEntry(u32 index) { return Entries.Items[index]; }

    CFastBuffer<SScriptNamedValue> Entries;
    u32 Count = 0;
    u32 MaxSize = 0;
    u32 UsedSize = 0;
};

bool ScriptType_IsStorable(const CScriptType& type);
u32 ScriptType_AccountedSize(const CScriptType& type);
u32 ScriptStoredValue_AccountedSize(const CScriptStoredValue& value);

// The type in the stream form above. Reading takes the storable kinds, makes an
// Array's two types in new pool slots and leaves the type as it was for any
// other kind; false when the read failed (the failure hook has run).
bool ScriptType_Archive(CClassicArchive* archive, CScriptType& type);
// The value of its own type in the stream form above; false when the read failed.
bool ScriptStoredValue_Archive(CClassicArchive* archive, CScriptStoredValue& value);
