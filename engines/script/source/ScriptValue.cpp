/*
 * Hands out reference-counted script values from a pool and recycles them with their path, text
 * and array records. Callers hold a value through a handle, and the pool functions that change a
 * value's content call MakeUnique first, so a write to a shared value lands in a private copy.
 * Releasing the last reference puts the value and its records on the free lists, which the Take
 * functions use before they allocate. The remaining functions compare values, convert them to and
 * from their stored form and print them as text.
 */
#include "ScriptValue.h"

#include "ClassicPrintf.h"
#include "MwId.h"
#include "ScriptStoredValue.h"
#include "ScriptType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

f32 CScriptValue::GetReal() const
{
    // The payload words are integers, so the float's bits are copied rather than converted: 1.0f
    // is held as 0x3F800000. Reading through a cast pointer would break the aliasing rules.
    f32 value;
    std::memcpy(&value, &Payload[0], sizeof(value));
    return value;
}

void CScriptValue::SetReal(f32 value)
{
    std::memcpy(&Payload[0], &value, sizeof(value));
}

namespace {

// The all-list owns each record for its whole life, and the free list only points at those not in
// use. The record given back last is taken first, and it comes as its last user left it, apart
// from what the give-back cleared.
template <class T>
T* TakeRecord(CFastBuffer<T*>& freeList, CFastBuffer<T*>& allList)
{
    if (freeList.Count)
        return freeList.Items[--freeList.Count];
    T* record = new T();
    allList.Add(record);
    return record;
}

template <class T>
void DeleteAll(CFastBuffer<T*>& list)
{
    for (T* record : list)
        delete record;
    list.Free();
}

// Removes the free records from the all-list and deletes them.
template <class T>
void DeleteFree(CFastBuffer<T*>& freeList, CFastBuffer<T*>& allList)
{
    // Compacts the all-list in place: kept never runs ahead of i, so no unread entry is
    // overwritten. With records A, B, C and B free, B is deleted, C moves to index 1 and Count
    // becomes 2. Each record costs a search of the free list. The free list is emptied last, since
    // it still points at deleted records until then.
    u32 kept = 0;
    for (u32 i = 0; i < allList.Count; i++)
    {
        T* record = allList.Items[i];
        if (freeList.IndexOf(record) < freeList.Count)
            delete record;
        else
            allList.Items[kept++] = record;
    }
    allList.Count = kept;
    freeList.Free();
}

// "12 345 678": digits grouped by three with spaces.
void AppendGrouped(CFastStringInt* out, u32 value)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof(digits), "%u", value);
    for (int i = 0; i < length; i++)
    {
        // A space goes before each digit that has a multiple of three digits left, itself
        // included. For 12345678 the length is 8, so spaces fall at i = 2 (6 left) and i = 5 (3
        // left). A u32 has at most 10 digits, so the buffer is large enough.
        if (i > 0 && (length - i) % 3 == 0)
            out->AppendAscii(" ");
        out->AppendAscii(&digits[i], 1);
    }
}

void AppendAscii(CFastStringInt* out, const char* text)
{
    out->AppendAscii(text, u32(std::strlen(text)));
}

} // namespace

ValuePool::~ValuePool()
{
    // Values still held by someone are deleted all the same: the context has
    // released its handles, so whatever remains is unreachable.
    DeleteAll(AllValues);
    DeleteAll(AllPaths);
    DeleteAll(AllTexts);
    DeleteAll(AllArrays);
    // These lists point at records that were just deleted through the all-lists, so only the lists
    // themselves are freed.
    FreeValues.Free();
    FreePaths.Free();
    FreeTexts.Free();
    FreeArrays.Free();
}

CScriptValue* ValuePool::TakeValue()
{
    // The caller gets the one reference. A recycled value has no path, text or array, but its
    // payload still holds the old words, so the caller must write those it needs.
    CScriptValue* value = TakeRecord(FreeValues, AllValues);
    value->RefCount = 1;
    return value;
}

CFastStringInt* ValuePool::TakeText()
{
    return TakeRecord(FreeTexts, AllTexts);
}

CMwParamPath* ValuePool::TakePath()
{
    return TakeRecord(FreePaths, AllPaths);
}

ScriptArrayEntries* ValuePool::TakeArray()
{
    return TakeRecord(FreeArrays, AllArrays);
}

void ValuePool::GiveBackText(CFastStringInt* text)
{
    text->Clear();
    FreeTexts.Add(text);
}

void ValuePool::GiveBackPath(CMwParamPath* path)
{
    path->Clear();
    FreePaths.Add(path);
}

void ValuePool::GiveBackArray(ScriptArrayEntries* array)
{
    // Each entry holds one reference to its key and one to its element. Dropping them may free
    // nested arrays and come back here, one level deeper for each level of nesting.
    for (ScriptArrayEntry& entry : *array)
    {
        Release(&entry.Key);
        Release(&entry.Value);
    }
    array->Clear();
    FreeArrays.Add(array);
}

// Makes *handle the sole owner of its value, creating one when the handle is null. Other holders
// keep the old value unchanged: with a count of 3, the old value ends at 2 and the copy starts at
// 1. The handle may point elsewhere afterwards, so callers must read *handle again after the call.
void ValuePool::MakeUnique(CScriptValue** handle)
{
    CScriptValue* shared = *handle;
    if (shared && shared->RefCount == 1)
        return;
    CScriptValue* value = TakeValue();
    if (shared)
    {
        std::memcpy(value->Payload, shared->Payload, sizeof(value->Payload));
        if (shared->Path)
        {
            value->Path = TakePath();
            value->Path->CopyFrom(*shared->Path, 0);
        }
        if (shared->Text)
        {
            value->Text = TakeText();
            value->Text->Set(*shared->Text);
        }
        if (shared->Array)
        {
            // Only the entry list is duplicated: the elements stay shared.
            value->Array = TakeArray();
            value->Array->Reserve(shared->Array->Count);
            for (const ScriptArrayEntry& entry : *shared->Array)
            {
                // The element now sits in two entry lists and needs a reference for each. Changing
                // it later through either entry's handle must go through MakeUnique as well, or
                // the other array would change too.
                if (entry.Key)
                    entry.Key->RefCount++;
                if (entry.Value)
                    entry.Value->RefCount++;
                value->Array->Add(entry);
            }
        }
        shared->RefCount--;
    }
    *handle = value;
}

// Drops the handle's reference and sets the handle to null, so a second Release of the same handle
// does nothing.
void ValuePool::Release(CScriptValue** handle)
{
    CScriptValue* value = *handle;
    if (!value)
        return;
    *handle = nullptr;
    if (value->RefCount == 1)
        Free(value);
    else
        value->RefCount--;
}

void ValuePool::Free(CScriptValue* value)
{
    value->RefCount = 0;
    if (value->Path)
        GiveBackPath(value->Path);
    if (value->Text)
        GiveBackText(value->Text);
    ScriptArrayEntries* array = value->Array;
    value->Path = nullptr;
    value->Text = nullptr;
    value->Array = nullptr;
    // The entries are released after the value is off the hook, so that an
    // element freed on the way never sees a half-freed owner.
    if (array)
        GiveBackArray(array);
    FreeValues.Add(value);
}

void ValuePool::Assign(CScriptValue** target, CScriptValue* source)
{
    // The source is counted before the target is released. If both are the same value with a count
    // of 1, or the source lives only inside the target's array, releasing first would free it
    // before it is stored.
    if (source)
        source->RefCount++;
    Release(target);
    *target = source;
}

void ValuePool::SetDefault(CScriptValue** handle, u32 kind)
{
    MakeUnique(handle);
    CScriptValue* value = *handle;
    // Clears what a recycled or copied value brought along; the cases below then set what must not
    // be zero. Only the record that the kind uses is created or emptied.
    std::memset(value->Payload, 0, sizeof(value->Payload));
    switch (kind)
    {
        case ScriptType_Class:
            if (!value->Path)
                value->Path = TakePath();
            value->Path->Clear();
            value->Payload[0] = 1;
            break;
        case ScriptType_MemberArray:
            if (!value->Path)
                value->Path = TakePath();
            value->Path->Clear();
            break;
        case ScriptType_Text:
            if (!value->Text)
                value->Text = TakeText();
            value->Text->Clear();
            break;
        case ScriptType_Array:
            // The value is already unique here, so the MakeUnique inside ArrayClear leaves the
            // handle where it is.
            ArrayClear(handle);
            break;
        case ScriptType_Iso4:
        {
            // Words 0, 4 and 8 are the diagonal of a 3x3 matrix held in the first nine words,
            // which makes it the identity. The other words stay zero.
            const f32 one = 1.0f;
            std::memcpy(&value->Payload[0], &one, 4);
            std::memcpy(&value->Payload[4], &one, 4);
            std::memcpy(&value->Payload[8], &one, 4);
            break;
        }
        case ScriptType_Ident:
            value->Payload[0] = CMwId_Unassigned;
            break;
        default:
            break;
    }
}

void ValuePool::ArrayAppend(CScriptValue** handle, CScriptValue* element)
{
    // An entry of a plain array has a null key.
    ArrayAppendKeyed(handle, nullptr, element);
}

void ValuePool::ArrayAppendKeyed(CScriptValue** handle, CScriptValue* key, CScriptValue* element)
{
    MakeUnique(handle);
    CScriptValue* value = *handle;
    if (!value->Array)
        value->Array = TakeArray();
    // The array takes references of its own, so the caller keeps its handles and must still
    // release them. Null keys and elements are stored as they are.
    if (key)
        key->RefCount++;
    if (element)
        element->RefCount++;
    value->Array->Add({key, element});
}

void ValuePool::ArrayClear(CScriptValue** handle)
{
    // A shared value is first copied with its entry list, which raises the count of each element,
    // and the loop below lowers them again. The other holders keep their full array.
    MakeUnique(handle);
    CScriptValue* value = *handle;
    if (!value->Array)
        value->Array = TakeArray();
    // Fresh values only: their arrays hold no entries to release, but a used
    // one is emptied properly all the same.
    for (ScriptArrayEntry& entry : *value->Array)
    {
        Release(&entry.Key);
        Release(&entry.Value);
    }
    value->Array->Clear();
}

void ValuePool::SetPath(CScriptValue** handle, const CMwParamPath& path)
{
    MakeUnique(handle);
    CScriptValue* value = *handle;
    if (!value->Path)
        value->Path = TakePath();
    value->Path->CopyFrom(path, 0);
}

void ValuePool::PathAppendIndex(CScriptValue** handle, u32 index)
{
    // When the value is shared, only this handle's path grows; the other holders keep the shorter
    // one.
    MakeUnique(handle);
    if (!(*handle)->Path)
        (*handle)->Path = TakePath();
    (*handle)->Path->PushIndex(index);
}

void ValuePool::PathAppendMember(CScriptValue** handle, const CMwMemberInfo* member)
{
    MakeUnique(handle);
    if (!(*handle)->Path)
        (*handle)->Path = TakePath();
    (*handle)->Path->PushMember(member);
}

void ValuePool::PathAppendId(CScriptValue** handle, CMwId id)
{
    MakeUnique(handle);
    if (!(*handle)->Path)
        (*handle)->Path = TakePath();
    (*handle)->Path->PushId(id);
}

void ValuePool::SetWords2(CScriptValue** handle, u32 w0, u32 w1)
{
    MakeUnique(handle);
    (*handle)->Payload[0] = w0;
    (*handle)->Payload[1] = w1;
}

void ValuePool::SetWords3(CScriptValue** handle, u32 w0, u32 w1, u32 w2)
{
    // SetWords2 has already made the value unique, so the third word can be written directly.
    SetWords2(handle, w0, w1);
    (*handle)->Payload[2] = w2;
}

void ValuePool::SetText(CScriptValue** handle, const u16* text, u32 length)
{
    MakeUnique(handle);
    if (!(*handle)->Text)
        (*handle)->Text = TakeText();
    (*handle)->Text->Set(text, length);
}

void ValuePool::SetTextUtf8(CScriptValue** handle, const char* text, u32 length)
{
    MakeUnique(handle);
    if (!(*handle)->Text)
        (*handle)->Text = TakeText();
    (*handle)->Text->SetUtf8(text, length);
}

// Returns the total in bytes, free records included, since the all-lists are counted. Without a
// report only the sum is made; otherwise the report's old content is replaced.
u32 ValuePool::Statistics(CFastStringInt* report)
{
    const u32 valueBytes = 64u * AllValues.Count;
    u32 pathBytes = 0;
    for (const CMwParamPath* path : AllPaths)
        pathBytes += path->GetAllocSize();
    u32 textAllocated = 0, textUsed = 0;
    for (const CFastStringInt* text : AllTexts)
    {
        textAllocated += 2u * text->GetCapacity();
        textUsed += 2u * text->GetLength();
    }
    u32 arrayAllocated = 0, arrayUsed = 0;
    for (const ScriptArrayEntries* array : AllArrays)
    {
        arrayAllocated += 8u * array->GetCapacity();
        arrayUsed += 8u * array->GetCount();
    }
    const u32 total = valueBytes + pathBytes + textAllocated + arrayAllocated;
    if (!report)
        return total;

    report->Clear();
    report->Reserve(256);
    FastStringInt_AppendFormat(*report, "ValuePool@0x%p: ", static_cast<const void*>(this));
    // Sizes are cut down to whole units of 1024 bytes, so 1023 bytes print as 0.
    AppendGrouped(report, total / 1024);
    AppendAscii(report, "Ko.\n    values : ");
    AppendGrouped(report, AllValues.Count);
    AppendAscii(report, " (");
    AppendGrouped(report, valueBytes / 1024);
    AppendAscii(report, "Ko.)\n    stacks : ");
    AppendGrouped(report, AllPaths.Count);
    AppendAscii(report, " (");
    AppendGrouped(report, pathBytes / 1024);
    AppendAscii(report, "Ko.)\n");
    const auto usageLine = [report](const char* label, u32 count, u32 allocated, u32 used) {
        AppendAscii(report, label);
        AppendGrouped(report, count);
        AppendAscii(report, " (");
        AppendGrouped(report, allocated / 1024);
        AppendAscii(report, "Ko.)   live usage: ");
        // The product is taken in 64 bits because used * 100 would overflow 32 bits from about 43
        // million bytes on. 300 bytes used of 400 give 75, and nothing allocated counts as 100,
        // which avoids a division by zero.
        AppendGrouped(report, allocated ? u32(u64(used) * 100u / allocated) : 100u);
        AppendAscii(report, "%\n");
    };
    usageLine("    strings: ", AllTexts.Count, textAllocated, textUsed);
    usageLine("    arrays : ", AllArrays.Count, arrayAllocated, arrayUsed);
    return total;
}

// Deletes the records nobody uses and trims the rest. The free records go first, so no time is
// spent on shrinking them.
void ValuePool::Purge()
{
    DeleteFree(FreeValues, AllValues);
    DeleteFree(FreePaths, AllPaths);
    DeleteFree(FreeTexts, AllTexts);
    DeleteFree(FreeArrays, AllArrays);
    for (CFastStringInt* text : AllTexts)
        text->Compact();
    for (ScriptArrayEntries* array : AllArrays)
    {
        ScriptArrayEntries exact;
        // When the exact reservation fails, the array keeps its present buffer. The entries are
        // copied as plain pointers without touching the counts, because the new list takes the
        // place of the old one.
        if (exact.ReserveExact(array->Count))
        {
            for (const ScriptArrayEntry& entry : *array)
                exact.Add(entry);
            array->MoveFrom(exact);
        }
    }
}

// Takes a new[] array of handles, releases each one and deletes the array. Pointer and count are
// reset, so a second call does nothing.
void ValuePool::ReleaseHandles(CScriptValue*** handles, u32* count)
{
    if (*handles)
    {
        for (u32 i = 0; i < *count; i++)
            Release(&(*handles)[i]);
        delete[] *handles;
    }
    *handles = nullptr;
    *count = 0;
}

bool ScriptValue_ComponentsEqual(f32 a, f32 b)
{
    // The tolerance is absolute up to magnitude 1 and relative above it. 1000 and 1000.005 are
    // equal, as the difference of 0.005 is within 1000 * 1e-5 = 0.01, while 0 and 0.005 are not. A
    // NaN equals nothing.
    const f32 scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= scale * 1e-5f;
}

static f32 WordReal(const CScriptValue* value, u32 word)
{
    f32 real;
    std::memcpy(&real, &value->Payload[word], sizeof(real));
    return real;
}

// Compares by the given type alone, which must be the type of both values. Neither may be null,
// except for Void and Unset, where they are not read.
bool CScriptValue_Equal(const CScriptValue* a, const CScriptValue* b, const CScriptType& type)
{
    switch (type.Kind)
    {
        case ScriptType_Void:
        case ScriptType_Unset:
            return true;
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Enum:
        case ScriptType_Ident:
            return a->Payload[0] == b->Payload[0];
        case ScriptType_Real:
            // Compared as floats and without tolerance, unlike the vector components: 0 equals -0,
            // and a NaN differs from itself.
            return WordReal(a, 0) == WordReal(b, 0);
        case ScriptType_Text:
        {
            // A missing text counts as empty. When both lengths are 0 the comparison stops there,
            // so a null Text is not followed. Lengths count 16-bit units, hence the factor 2 for
            // bytes.
            const u32 lengthA = a->Text ? a->Text->GetLength() : 0;
            const u32 lengthB = b->Text ? b->Text->GetLength() : 0;
            return lengthA == lengthB &&
                   (lengthA == 0 || std::memcmp(a->Text->GetText(), b->Text->GetText(), lengthA * 2u) == 0);
        }
        case ScriptType_Vec2:
        case ScriptType_Vec3:
        {
            const u32 n = type.Kind == ScriptType_Vec2 ? 2 : 3;
            for (u32 i = 0; i < n; i++)
                if (!ScriptValue_ComponentsEqual(WordReal(a, i), WordReal(b, i)))
                    return false;
            return true;
        }
        case ScriptType_Int2:
            return a->Payload[0] == b->Payload[0] && a->Payload[1] == b->Payload[1];
        case ScriptType_Int3:
            return a->Payload[0] == b->Payload[0] && a->Payload[1] == b->Payload[1] && a->Payload[2] == b->Payload[2];
        default:
            // Class, Array, MemberArray and Iso4 end up here, so even a value compared with itself
            // gives false.
            return false;
    }
}

void CScriptValue_ToStored(ValuePool* pool, const CScriptValue* value, const CScriptType& type,
                           CScriptStoredValue* stored)
{
    // The default comes first, so a null value, a missing record or a kind not copied below still
    // leaves a well-formed stored value of this type.
    stored->SetDefault(type);
    if (!value)
        return;
    switch (type.Kind)
    {
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Real:
        case ScriptType_Enum:
        case ScriptType_Ident:
            stored->Payload[0] = value->Payload[0];
            break;
        case ScriptType_Class:
            stored->Payload[0] = value->Payload[0];
            if (value->Path)
                stored->ObjectPath.CopyFrom(*value->Path, 0);
            break;
        case ScriptType_Text:
            if (value->Text)
                stored->TextValue.Set(*value->Text);
            break;
        case ScriptType_Vec2:
        case ScriptType_Int2:
            std::memcpy(stored->Payload, value->Payload, 8);
            break;
        case ScriptType_Vec3:
        case ScriptType_Int3:
            std::memcpy(stored->Payload, value->Payload, 12);
            break;
        case ScriptType_Array:
        {
            if (!value->Array)
                break;
            const CScriptType* keyType = type.GetKeyType();
            const CScriptType* elementType = type.GetElementType();
            for (const ScriptArrayEntry& entry : *value->Array)
            {
                SScriptStoredPair* pair = stored->AddElement();
                // This ends the loop over the entries: the stored array keeps the elements added
                // so far.
                if (!pair)
                    break;
                // Plain arrays have a Void key type, so no key is converted for them.
                if (pair->Key && keyType && keyType->Kind != ScriptType_Void)
                    CScriptValue_ToStored(pool, entry.Key, *keyType, pair->Key);
                if (pair->Value && elementType)
                    CScriptValue_ToStored(pool, entry.Value, *elementType, pair->Value);
            }
            break;
        }
        default:
            break; // Iso4 and engine member arrays keep the default
    }
}

void CScriptValue_FromStored(const CScriptStoredValue& stored, ValuePool* pool, CScriptValue** handle)
{
    switch (stored.Type.Kind)
    {
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Real:
        case ScriptType_Enum:
        case ScriptType_Ident:
            pool->MakeUnique(handle);
            (*handle)->Payload[0] = stored.Payload[0];
            break;
        case ScriptType_Class:
            // SetPath comes first because it may replace the value behind the handle; the payload
            // word must go into the new one.
            pool->SetPath(handle, stored.ObjectPath);
            (*handle)->Payload[0] = stored.Payload[0];
            break;
        case ScriptType_Text:
            pool->SetText(handle, stored.TextValue.GetText(), stored.TextValue.GetLength());
            break;
        case ScriptType_Vec2:
        case ScriptType_Int2:
            pool->SetWords2(handle, stored.Payload[0], stored.Payload[1]);
            break;
        case ScriptType_Vec3:
        case ScriptType_Int3:
            pool->SetWords3(handle, stored.Payload[0], stored.Payload[1], stored.Payload[2]);
            break;
        case ScriptType_Array:
            pool->ArrayClear(handle);
            for (const SScriptStoredPair& pair : stored.Elements)
            {
                // Null handles make the nested calls take new values. A kind that is not converted
                // leaves its handle null, and the entry then holds null.
                CScriptValue* key = nullptr;
                CScriptValue* element = nullptr;
                if (pair.Key)
                    CScriptValue_FromStored(*pair.Key, pool, &key);
                if (pair.Value)
                    CScriptValue_FromStored(*pair.Value, pool, &element);
                pool->ArrayAppendKeyed(handle, key, element);
                // A new element has a count of 1, and 2 once appended. Releasing the local handle
                // brings it back to 1, with the array as the sole owner.
                pool->Release(&key);
                pool->Release(&element);
            }
            break;
        default:
            // Void, Unset, Iso4 and MemberArray leave the handle as it was.
            break;
    }
}

void ScriptText_AppendBoolean(CFastStringInt* out, bool value)
{
    AppendAscii(out, value ? "True" : "False");
}

void ScriptText_AppendInteger(CFastStringInt* out, s32 value)
{
    FastStringInt_AppendFormat(*out, "%d", value);
}

void ScriptText_AppendReal(CFastStringInt* out, f32 value)
{
    // Only the text appended from here on is searched, so a point already in out does not count. 5
    // prints as "5" and becomes "5.", which tells it from an integer; 0.5 and 1e+20 stay as they
    // are. %g keeps six significant digits.
    const u32 start = out->GetLength();
    FastStringInt_AppendFormat(*out, "%g", double(value));
    const CFastStringIntView number(out->GetText() + start, out->GetLength() - start);
    for (u32 i = 0; i < number.Length; i++)
        if (number.Text[i] == '.' || number.Text[i] == 'e' || number.Text[i] == 'E')
            return;
    out->AppendAscii(".");
}

void ScriptText_AppendIdent(CFastStringInt* out, u32 idValue)
{
    const CMwId id(idValue);
    if (id.IsUnassigned())
    {
        AppendAscii(out, "NullId");
        return;
    }
    CFastString text;
    id.AppendText(&text, false);
    out->AppendAscii(text.GetText(), text.GetLength());
}
