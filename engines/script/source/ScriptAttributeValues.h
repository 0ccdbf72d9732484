#pragma once
// The holders of named values that scripts keep on engine objects: the
// attribute values declared on one object (CScriptAttributeValues), and the
// metadata traits of a game object (CScriptTraitsHolder, ScriptTraitsMetadata.h).
// Both derive from one base; only the attribute values delete themselves on
// release, the traits holder lives inside its nod.

#include "ScriptNamedValues.h"

class IScriptTraitsHolder
{
public:
    virtual ~IScriptTraitsHolder() = default;
    virtual void OnTraitsChanged() {}
    virtual void Release() {}
};

class CScriptAttributeValues : public IScriptTraitsHolder
{
public:
    void Release() override { delete this; }

    CScriptStoredValue* Find(const char* name, u32 length) { return Values.Find(name, length); }
    // Appends an entry of this name with a new, unset value (only the name
    // counts against the budget); the entry's name, or null when refused.
    CFastString* AddName(const char* name, u32 length);

    CScriptNamedValues Values;
    u32 Header = 0; // raised by the attribute code of the interpreter
};
