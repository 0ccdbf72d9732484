/*
 * Keeps named script values in a flat list with a running byte count, and moves that list through
 * an archive. One set of functions serves both directions: the archive's IsWriting flag picks the
 * branch. In an entry the type goes before the value, because the value carries no tag of its own
 * and is read by the kind already set on it. Leaf reads return no status, so the reading loops
 * compare the global read-failure counter with a copy taken before they started. The accounted
 * sizes are computed from types and values and are not stream sizes.
 */
#include "ScriptNamedValues.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"

#include <algorithm>
#include <cstring>

namespace
{
// Array and Void are left out on purpose: callers treat an array by its two inner types, and Void
// is valid just as the key type of an array without keys.
bool IsStorableKind(u32 kind)
{
    switch (kind)
    {
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Real:
        case ScriptType_Text:
        case ScriptType_Vec2:
        case ScriptType_Vec3:
        case ScriptType_Int3:
        case ScriptType_Int2:
            return true;
        default:
            return false;
    }
}

// An Integer named "Score" costs 5 for the name, 4 for the type and 4 for the value, 13 in total.
u32 EntryCost(u32 nameLength, const CScriptStoredValue& value)
{
    return nameLength + ScriptType_AccountedSize(value.Type) + ScriptStoredValue_AccountedSize(value);
}

// The result is false in every case, so that a reader can log, run the failure hook and leave in
// one return statement.
bool Fail(const char* reason)
{
    ClassicLog_LogLinef("[Script] Corrupt value list: %s.", reason);
    ClassicArchive_OnReadFailure();
    return false;
}

// The depth is the number of arrays around this type, 0 at the outside. An unkeyed array of
// Integer is written as three words: the kinds Array, Void and Integer.
bool ArchiveType(CClassicArchive* archive, CScriptType& type, u32 depth)
{
    if (archive->IsWriting)
    {
        u32 kind = type.Kind;
        archive->DoNat32(&kind);
        if (type.Kind == ScriptType_Array)
        {
            const u32 nextDepth = depth + 1;
            return ArchiveType(archive, *type.GetKeyType(), nextDepth) &&
                   ArchiveType(archive, *type.GetElementType(), nextDepth);
        }
        return true;
    }
    u32 kind = ScriptType_Unset;
    if (!archive->ReadNat32(&kind))
        return false;
    // Void has to pass here because it stands for "no key" in an array. As an element type it is
    // refused further down.
    if (kind == ScriptType_Void || IsStorableKind(kind))
    {
        type.Init(kind);
        return true;
    }
    if (kind != ScriptType_Array)
        return true; // no stream form: the type stays as it was
    // The outermost array has depth 0, so 32 arrays inside one another pass and the 33rd, at depth
    // 32, fails. The test comes before Init and the recursion, which bounds the stack use.
    if (depth >= ScriptType_MaxArchivedDepth)
        return Fail("array types nested too deeply");
    // Init has to come first: the key and element types read next are reached through the pointers
    // of an Array type.
    type.Init(ScriptType_Array);
    if (!ArchiveType(archive, *type.GetKeyType(), depth + 1) ||
        !ArchiveType(archive, *type.GetElementType(), depth + 1))
        return false;
    // Elements without a stream form would read no byte each, so that any
    // count would allocate from nothing.
    const CScriptType& key = *type.GetKeyType();
    if (!ScriptType_IsStorable(*type.GetElementType()) || (key.Kind != ScriptType_Void && !ScriptType_IsStorable(key)))
        return Fail("array of values without stream form");
    return true;
}

// Reals are kept as their bits in u32 words, hence the casts. The result is true even when a read
// failed; callers learn of that from the failure counter.
bool ArchiveWords(CClassicArchive* archive, u32* words, u32 count, bool real)
{
    for (u32 i = 0; i < count; i++)
    {
        if (real)
            archive->DoReal(reinterpret_cast<f32*>(&words[i]));
        else
            archive->DoInteger(reinterpret_cast<s32*>(&words[i]));
    }
    return true;
}

// Declared early because ArchiveElements and ArchiveValue call each other for nested arrays.
bool ArchiveValue(CClassicArchive* archive, CScriptStoredValue& value);

// When reading, value.Type must already be the full array type. Whether a key is read for an
// element follows from the Key pointer of the pair that AddElement returns.
bool ArchiveElements(CClassicArchive* archive, CScriptStoredValue& value)
{
    u32 count = value.Elements.Count;
    if (archive->IsWriting)
    {
        archive->DoNat32(&count);
        for (SScriptStoredPair& pair : value.Elements)
        {
            if (pair.Key)
                ArchiveValue(archive, *pair.Key);
            ArchiveValue(archive, *pair.Value);
        }
        return true;
    }
    // Taken before the first read, so that a failure in an element shows as a changed count
    // although ArchiveValue returned true.
    const u32 readFailures = ClassicArchive_GetReadFailureCount();
    if (!archive->ReadNat32(&count) || !FastArray_CheckArchivedCount(count))
        return false;
    // Every storable value takes at least 4 bytes of a binary stream.
    if (!archive->CheckCountRead(count, 4))
        return false;
    value.Elements.Reserve(count);
    for (u32 i = 0; i < count; i++)
    {
        SScriptStoredPair* pair = value.AddElement();
        if (!pair)
            return Fail("no memory for the elements");
        if ((pair->Key && !ArchiveValue(archive, *pair->Key)) || !ArchiveValue(archive, *pair->Value))
            return false;
        // Tested after each element: without it a stream that ends early would go on adding
        // elements up to the announced count.
        if (ClassicArchive_GetReadFailureCount() != readFailures)
            return false;
    }
    return true;
}

bool ArchiveValue(CClassicArchive* archive, CScriptStoredValue& value)
{
    switch (value.Type.Kind)
    {
        case ScriptType_Boolean: archive->DoBool(&value.Payload[0]); return true;
        case ScriptType_Integer: return ArchiveWords(archive, value.Payload, 1, false);
        case ScriptType_Real: return ArchiveWords(archive, value.Payload, 1, true);
        case ScriptType_Text: archive->DoStringInt(&value.TextValue); return true;
        case ScriptType_Vec2: return ArchiveWords(archive, value.Payload, 2, true);
        case ScriptType_Vec3: return ArchiveWords(archive, value.Payload, 3, true);
        case ScriptType_Int2: return ArchiveWords(archive, value.Payload, 2, false);
        case ScriptType_Int3: return ArchiveWords(archive, value.Payload, 3, false);
        case ScriptType_Array: return ArchiveElements(archive, value);
        default: return true; // no stream form
    }
}
} // namespace

// Recurses through nested arrays. An array of Text keyed by Integer is storable; an array with
// Void elements is not, while a Void key is accepted.
bool ScriptType_IsStorable(const CScriptType& type)
{
    if (IsStorableKind(type.Kind))
        return true;
    if (type.Kind != ScriptType_Array)
        return false;
    const CScriptType* element = type.GetElementType();
    const CScriptType* key = type.GetKeyType();
    return element && key && ScriptType_IsStorable(*element) &&
           (key->Kind == ScriptType_Void || ScriptType_IsStorable(*key));
}

// An array adds nothing for itself, just the sizes of its two types. Unkeyed Text gives 4 + 4 = 8,
// as Void counts too, and an Integer-keyed array of those gives 4 + 8 = 12.
u32 ScriptType_AccountedSize(const CScriptType& type)
{
    switch (type.Kind)
    {
        case ScriptType_Void:
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Real:
        case ScriptType_Text:
        case ScriptType_Vec2:
        case ScriptType_Int2:
        case ScriptType_Vec3:
        case ScriptType_Int3:
            return 4;
        case ScriptType_Array:
        {
            const CScriptType* element = type.GetElementType();
            const CScriptType* key = type.GetKeyType();
            return (key ? ScriptType_AccountedSize(*key) : 0) + (element ? ScriptType_AccountedSize(*element) : 0);
        }
        default:
            return 0;
    }
}

// The element count is not accounted, so an empty array costs 0. Two Integers under the Text keys
// "ab" and "c" cost (2 + 4 + 4) + (1 + 4 + 4) = 19.
u32 ScriptStoredValue_AccountedSize(const CScriptStoredValue& value)
{
    switch (value.Type.Kind)
    {
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Real:
            return 4;
        case ScriptType_Text:
            return value.TextValue.GetLength() + 4;
        case ScriptType_Vec2:
        case ScriptType_Int2:
            return 8;
        case ScriptType_Vec3:
        case ScriptType_Int3:
            return 12;
        case ScriptType_Array:
        {
            u32 size = 0;
            for (const SScriptStoredPair& pair : value.Elements)
                size += (pair.Key ? ScriptStoredValue_AccountedSize(*pair.Key) : 0) +
                        ScriptStoredValue_AccountedSize(*pair.Value);
            return size;
        }
        default:
            return 0;
    }
}

bool ScriptType_Archive(CClassicArchive* archive, CScriptType& type)
{
    return ArchiveType(archive, type, 0);
}

bool ScriptStoredValue_Archive(CClassicArchive* archive, CScriptStoredValue& value)
{
    return ArchiveValue(archive, value);
}

// Searches in order and stops at Count, so entries left over from Clear are not found. The pointer
// leads into the entry buffer: do not keep it across Add, which can grow that buffer.
CScriptStoredValue* CScriptNamedValues::Find(const char* name, u32 length)
{
    for (u32 i = 0; i < Count; i++)
        if (Entries.Items[i].Name.IsEqual(name, length))
            return &Entries.Items[i].Value;
    return nullptr;
}

bool CScriptNamedValues::Add(const char* name, u32 length, CScriptStoredValue& value)
{
    // The 64-bit cost makes the sum below 64-bit as well, so it cannot wrap past the budget. With
    // MaxSize 20 and 10 in use, a cost of 10 fits and 13 is refused.
    const u64 cost = EntryCost(length, value);
    if (MaxSize != 0 && UsedSize + cost > MaxSize)
        return false;
    // A spare slot left by Clear is reused; otherwise the buffer grows.
    if (Count == Entries.Count && !Entries.AddSlot())
        return false;
    SScriptNamedValue& entry = Entries.Items[Count++];
    entry.Name.Set(name, length);
    entry.Value.MoveFrom(value);
    UsedSize += u32(cost);
    return true;
}

bool CScriptNamedValues::Set(const char* name, u32 length, CScriptStoredValue& value, bool keepClass)
{
    CScriptStoredValue* old = Find(name, length);
    if (!old)
        return false;
    // Both sizes are needed before the move replaces the old value. The name does not change and
    // is not counted again. Replacing an Integer with a Vec3 adds 12 - 4 = 8, and the type sizes,
    // 4 and 4, cancel out.
    s64 used = s64(UsedSize) - ScriptStoredValue_AccountedSize(*old) + ScriptStoredValue_AccountedSize(value);
    if (!old->Type.Equals(value.Type))
        used += s64(ScriptType_AccountedSize(value.Type)) - ScriptType_AccountedSize(old->Type);
    if (MaxSize != 0 && used > s64(MaxSize))
        return false;
    if (keepClass)
        old->MoveFromKeepClass(value);
    else
        old->MoveFrom(value);
    // Find and GetEntry hand out changeable entries, so a value can grow without UsedSize
    // following. The signed sum can then fall below zero and is held at 0 instead of wrapping.
    UsedSize = u32(std::max<s64>(used, 0));
    return true;
}

void CScriptNamedValues::Clear()
{
    Count = 0;
    UsedSize = 0;
}

// UsedSize is counted afresh in both directions. Reading does not compare it with MaxSize.
void CScriptNamedValues::Archive(CClassicArchive* archive)
{
    UsedSize = 0;
    u32 count = Count;
    if (archive->IsWriting)
    {
        archive->DoNat32(&count);
        for (u32 i = 0; i < Count; i++)
        {
            SScriptNamedValue& entry = Entries.Items[i];
            archive->DoString(&entry.Name);
            ArchiveType(archive, entry.Value.Type, 0);
            ArchiveValue(archive, entry.Value);
            UsedSize += EntryCost(entry.Name.GetLength(), entry.Value);
        }
        return;
    }
    // The old entries go before the count is read, so a bad count leaves an empty list.
    Entries.Free();
    Count = 0;
    if (!archive->ReadNat32(&count) || !FastArray_CheckArchivedCount(count))
        return;
    // A name and a kind take at least 8 bytes of a binary stream.
    if (!archive->CheckCountRead(count, 8))
        return;
    // Creates the slots at once, while Count grows with each complete entry. After a break the
    // slots beyond Count are spare ones that Add fills later.
    if (!Entries.SetCount(count))
        return;
    const u32 readFailures = ClassicArchive_GetReadFailureCount();
    for (u32 i = 0; i < count; i++)
    {
        SScriptNamedValue& entry = Entries.Items[i];
        // A new type for each entry, since ArchiveType leaves its argument alone for kinds without
        // a stream form; a shared one would pass the previous entry's type on.
        CScriptType type;
        archive->DoString(&entry.Name);
        if (!ArchiveType(archive, type, 0))
            break;
        // Gives the value its type, by which ArchiveValue then chooses what to read.
        entry.Value.SetDefault(type);
        // DoString reports nothing itself, so a failed name is noticed here too, through the
        // counter.
        if (!ArchiveValue(archive, entry.Value) || ClassicArchive_GetReadFailureCount() != readFailures)
            break;
        UsedSize += EntryCost(entry.Name.GetLength(), entry.Value);
        Count = i + 1;
    }
}
