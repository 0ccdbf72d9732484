/*
 * Manages the lifetime of free-standing script values: emptying, deep copying, moving, setting
 * defaults and appending array elements. Copying, moving and SetDefault all begin with Empty, so
 * the old elements and type slots are gone before new ones arrive. Elements are values themselves,
 * so copying and deleting recurse through nested arrays.
 */
#include "ScriptStoredValue.h"

#include "GmIso4.h"
#include "MwId.h"

#include <cstring>

void CScriptStoredValue::Empty()
{
    for (SScriptStoredPair& pair : Elements)
    {
        delete pair.Key;
        delete pair.Value;
    }
    Elements.Free();
    TextValue.Free();
    ObjectPath.Clear();
    Type.Release();
    std::memset(Payload, 0, sizeof(Payload));
}

void CScriptStoredValue::CopyFrom(const CScriptStoredValue& other)
{
    // Must come first: Type.Copy overwrites the operands without giving back the slots of an old
    // array type. It also means that other must not be this value, which operator= checks.
    Empty();
    Type.Copy(other.Type);
    std::memcpy(Payload, other.Payload, sizeof(Payload));
    ObjectPath.CopyFrom(other.ObjectPath, 0);
    TextValue.Set(other.TextValue);
    Elements.Reserve(other.Elements.Count);
    for (const SScriptStoredPair& pair : other.Elements)
    {
        SScriptStoredPair copy = {pair.Key ? new CScriptStoredValue(*pair.Key) : nullptr,
                                  new CScriptStoredValue(*pair.Value)};
        Elements.Add(copy);
    }
}

void CScriptStoredValue::MoveFrom(CScriptStoredValue& other)
{
    if (this == &other)
        return;
    Empty();
    Type.Move(other.Type);
    // Move leaves the source type Void; the release turns it into Unset, the state that Empty
    // gives.
    other.Type.Release();
    std::memcpy(Payload, other.Payload, sizeof(Payload));
    std::memset(other.Payload, 0, sizeof(other.Payload));
    ObjectPath.MoveFrom(other.ObjectPath);
    TextValue.MoveFrom(other.TextValue);
    Elements.MoveFrom(other.Elements);
}

void CScriptStoredValue::MoveFromKeepClass(CScriptStoredValue& other)
{
    // Read before MoveFrom, which empties this value. A slot of class 0x11002000 that receives a
    // value with class operand 0 stays 0x11002000.
    const bool keep = Type.Kind == ScriptType_Class;
    const u32 classId = Type.Operand1;
    MoveFrom(other);
    if (keep && Type.Kind == ScriptType_Class)
        Type.Operand1 = classId;
}

// The type must not be this value's own Type, since Empty releases that before the copy.
void CScriptStoredValue::SetDefault(const CScriptType& type)
{
    Empty();
    Type.Copy(type);
    switch (Type.Kind)
    {
        case ScriptType_Class:
            Payload[0] = 1; // Null
            break;
        case ScriptType_Iso4:
        {
            GmIso4 identity;
            identity.SetIdentity();
            static_assert(sizeof(GmIso4) == sizeof(Payload));
            std::memcpy(Payload, &identity, sizeof(Payload));
            break;
        }
        case ScriptType_Ident:
            Payload[0] = CMwId_Unassigned;
            break;
        default:
            // Numbers, enums, vectors and texts are zero; arrays have no
            // element; member paths are empty.
            break;
    }
}

SScriptStoredPair* CScriptStoredValue::AddElement()
{
    const CScriptType* element = Type.GetElementType();
    const CScriptType* key = Type.GetKeyType();
    if (!element || !key)
        return nullptr;
    SScriptStoredPair pair = {nullptr, new CScriptStoredValue()};
    pair.Value->SetDefault(*element);
    if (key->Kind != ScriptType_Void)
    {
        pair.Key = new CScriptStoredValue();
        pair.Key->SetDefault(*key);
    }
    // The pair is not yet in the list when Add fails, so Empty would never reach it and it is
    // deleted here.
    if (!Elements.Add(pair))
    {
        delete pair.Key;
        delete pair.Value;
        return nullptr;
    }
    return Elements.GetLast();
}
