#pragma once
// CScriptStoredValue: a script value that stands on its own, outside the
// interpreter's value pool: constants, results of constant evaluation and the
// entries of named value lists. It owns its text, its object path and its
// array elements (key and value of each pair; the key is null for an array
// without a key type).
//
// Payload words by kind: Boolean, Integer, Real, Enum, Ident and the Null flag
// of a Class use word 0; Vec2 and Int2 words 0 and 1; Vec3 and Int3 words 0 to
// 2; Iso4 all 12 (a GmIso4).

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwParamPath.h"
#include "ScriptType.h"

class CScriptStoredValue;

struct SScriptStoredPair
{
    CScriptStoredValue* Key;   // owned; null for an unkeyed array
    CScriptStoredValue* Value; // owned
};

class CScriptStoredValue
{
public:
    CScriptStoredValue() = default;
    ~CScriptStoredValue() { Empty(); }
    CScriptStoredValue(const CScriptStoredValue& other) { CopyFrom(other); }
    CScriptStoredValue& operator=(const CScriptStoredValue& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    // Moves hand the text, the path and the elements over (lists that grow
    // move their entries).
    CScriptStoredValue(CScriptStoredValue&& other) noexcept { MoveFrom(other); }
    CScriptStoredValue& operator=(CScriptStoredValue&& other) noexcept
    {
        MoveFrom(other);
        return *this;
    }

    // Frees the elements, the text and the path; the type becomes unset and the
    // payload zero.
    void Empty();
    // Type, payload, path and text copied, every element pair into new values.
    void CopyFrom(const CScriptStoredValue& other);
    // Takes over the other's type, payload, path, text and elements; the other
    // is left empty.
    void MoveFrom(CScriptStoredValue& other);
    // MoveFrom, keeping this value's class operand (a Class-typed slot being
    // overwritten stays of its declared class).
    void MoveFromKeepClass(CScriptStoredValue& other);
    // Empties the value and sets it to the default of type.
    void SetDefault(const CScriptType& type);

    // Appends a pair of new values of the array's key and element types, set to
    // their defaults (the key null for an unkeyed array); null when the value is
    // no array.
    SScriptStoredPair* AddElement();

    u32 Payload[12] = {};
    CFastStringInt TextValue;
    CMwParamPath ObjectPath;
    CFastBuffer<SScriptStoredPair> Elements;
    CScriptType Type;
};
