/*
 * Appends an unset entry; being the last, its name is at count - 1.
 */
#include "ScriptAttributeValues.h"

CFastString* CScriptAttributeValues::AddName(const char* name, u32 length)
{
    CScriptStoredValue value;
    if (!Values.Add(name, length, value))
        return nullptr;
    return &Values.GetEntry(Values.GetCount() - 1).Name;
}
