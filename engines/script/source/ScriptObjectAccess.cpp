// Engine-object access of the execution context. Scripts never hold object
// pointers: an object value is a member path from the context object, and
// every use follows the path again through the object model's by-path
// operations, after CheckPath has made sure that it can be followed. Values
// cross into members only through the type-code table below.

#include "ScriptExecContext.h"

#include "FastString.h"
#include "MwId.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "ScriptProgram.h"

#include <cmath>
#include <cstring>

namespace {

// A temporary member value while writing: the words, an object, an identifier
// and an 8-bit text.
struct ScriptMemberScratch
{
    // Three words are enough for the widest kinds copied here: Vec3, Int3 and Nat3. A converted
    // pointer can lead into this struct, so it has to outlive the write.
    u32 Words[3] = {0, 0, 0};
    CMwNod* Object = nullptr;
    CMwId Id;
    CFastString Text;
};

void AppendAscii(CFastStringInt* out, const char* text)
{
    out->AppendAscii(text, u32(std::strlen(text)));
}

void PathText(const CMwParamPath* path, CFastString* out)
{
    if (path)
        path->GetText(out, false);
    else
        out->Set("<EmptyStack>");
}

// Copies the bits without converting the number: 0x3F800000 gives 1.0. Using memcpy avoids reading
// a u32 through a float pointer.
f32 WordToReal(u32 word)
{
    f32 real;
    std::memcpy(&real, &word, sizeof(real));
    return real;
}

u32 ReadWord(const void* location)
{
    u32 word = 0;
    if (location)
        std::memcpy(&word, location, sizeof(word));
    return word;
}

// Codes whose value is a single 32-bit word. Classes, both text kinds and the vectors are not
// among them.
bool IsWordCode(u32 code)
{
    return code == MwMemberType_Bool || code == MwMemberType_Enum || code == MwMemberType_Integer ||
           code == MwMemberType_IntegerRange || code == MwMemberType_MwId || code == MwMemberType_Natural ||
           code == MwMemberType_NaturalRange || code == MwMemberType_Real || code == MwMemberType_RealRange;
}

// A result of 0 means that the code cannot be copied as plain words, which ReadMember and
// FindArrayItemByValue use as their test for unsupported codes.
u32 WordCount(u32 code)
{
    switch (code)
    {
        case MwMemberType_Vec2:
        case MwMemberType_Int2: return 2;
        case MwMemberType_Vec3:
        case MwMemberType_Int3:
        case MwMemberType_Nat3: return 3;
        default: return IsWordCode(code) ? 1 : 0;
    }
}

} // namespace

// Converts a script value into what a member of code expects; null for codes
// without a conversion (the write then refuses).
static const void* ScriptValue_ToMember(CScriptExecContext* context, const CScriptValue* value, u32 code,
                                        ScriptMemberScratch* scratch)
{
    // Callers refuse a null result except for the Class code, where null is a legitimate value:
    // the null object.
    if (!value)
        return nullptr;
    switch (code)
    {
        case MwMemberType_Bool:
        case MwMemberType_Enum:
        case MwMemberType_Integer:
        case MwMemberType_Natural:
        case MwMemberType_Real:
        case MwMemberType_IntegerRange:
        case MwMemberType_NaturalRange:
        case MwMemberType_RealRange:
            // The word is passed on unchanged for the range kinds too; WriteMember compares it
            // with the limits.
            scratch->Words[0] = value->Payload[0];
            return scratch->Words;
        case MwMemberType_Class:
            // Follows the value's own path, which can report an error and use the access report.
            // Callers therefore clear that report after the conversion, not before it.
            scratch->Object = context->GetObject(value);
            return scratch->Object;
        case MwMemberType_MwId:
            scratch->Id = CMwId(value->Payload[0]);
            return &scratch->Id;
        case MwMemberType_String:
            // A value without text leaves the scratch text empty, so an empty string is written
            // and the write is not refused.
            if (value->Text)
                value->Text->GetUtf8(scratch->Text);
            return &scratch->Text;
        case MwMemberType_StringInt:
        {
            // Static because its address is returned and has to remain valid after this function
            // ends.
            static const CFastStringInt empty;
            return value->Text ? value->Text : &empty;
        }
        case MwMemberType_Vec2:
        case MwMemberType_Int2:
        case MwMemberType_Vec3:
        case MwMemberType_Int3:
        case MwMemberType_Nat3:
            std::memcpy(scratch->Words, value->Payload, sizeof(scratch->Words));
            return scratch->Words;
        default: return nullptr;
    }
}

// Result 8 is the one whose message lies in the access report. For other non-zero results no error
// is raised here, so the caller has to do it. The report must be cleared before the operation, or
// an earlier message would be shown again.
static void ReportAccess(CScriptExecContext* context, u32 result)
{
    SMwParamAccessReport& report = MwParam_GetAccessReport();
    if (report.Warning.GetLength() || report.Failed)
        context->WarningW(report.Warning.GetText(), report.Warning.GetLength());
    if (result == 8)
        context->ErrorW(report.Error.GetText(), report.Error.GetLength());
}

static void ErrorWithPath(CScriptExecContext* context, const char* message, const CMwParamPath* path)
{
    CFastString text(message);
    PathText(path, &text);
    context->Error(text.GetText(), text.GetLength());
}

// A non-zero first payload word marks a null object. With a zero word, an empty path means the
// context object itself, and a longer one is followed from there.
CMwNod* CScriptExecContext::GetObject(const CScriptValue* value)
{
    if (!value || value->Payload[0] != 0)
        return nullptr;
    if (!value->Path || value->Path->Count == 0)
        return ContextObject;
    return GetObjectByPath(value->Path);
}

// Same answer as GetObject but without messages: it calls the by-path operations directly, since
// GetParam would report a failure to the script.
CMwNod* CScriptExecContext::FindObjectQuietly(const CScriptValue* value)
{
    if (!value || value->Payload[0] != 0 || !ContextObject)
        return nullptr;
    CMwParamPath* path = value->Path;
    if (!path || path->Count == 0)
        return ContextObject;
    MwParam_ClearAccessReport();
    path->Position = 0;
    CMwParamValue out;
    bool found = ContextObject->CanEvalParamPath(path) == 0;
    if (found)
    {
        // The check above worked on the same path object, so the position goes back to the start
        // before the real access.
        path->Position = 0;
        found = CMwNod_GetParamByPath(ContextObject, path, &out) == 0;
    }
    // Removes what the two calls may have noted, so that a later ReportAccess does not show it.
    MwParam_ClearAccessReport();
    return found ? static_cast<CMwNod*>(const_cast<void*>(out.Value)) : nullptr;
}

CMwNod* CScriptExecContext::GetObjectByPath(CMwParamPath* path)
{
    CMwParamValue out;
    // GetParam returns 0 without filling out when the run has stopped, so a zero result alone does
    // not mean that there is an object.
    if (GetParam(path, &out) != 0 || State == ScriptRun_Stopped)
        return nullptr;
    return static_cast<CMwNod*>(const_cast<void*>(out.Value));
}

// Raises the error itself when it returns false, so callers just leave. An empty path fails here
// as well; those who accept the context object, such as GetParam, must handle it beforehand.
bool CScriptExecContext::CheckPath(CMwParamPath* path)
{
    MwParam_ClearAccessReport();
    if (path && path->Count > 0 && ContextObject)
    {
        path->Position = 0;
        const u32 result = ContextObject->CanEvalParamPath(path);
        if (result == 0)
        {
            // The path can be followed but something was noted on the way: passing 0 shows it as a
            // warning and raises no error.
            if (MwParam_GetAccessReport().Failed)
                ReportAccess(this, 0);
            return true;
        }
        if (result == 8)
        {
            ReportAccess(this, 8);
            return false;
        }
    }
    ErrorWithPath(this, "Invalid access to parameter (Null object or elem not found in array) : ", path);
    return false;
}

// Returns 0 on success, but also when the run has already stopped, in which case out is untouched;
// callers test State too. Any non-zero result has been reported by the time it is returned.
u32 CScriptExecContext::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    if (State == ScriptRun_Stopped)
        return 0;
    if (!path || path->Count == 0)
    {
        out->Value = ContextObject;
        return 0;
    }
    if (!CheckPath(path))
        return 2;
    // CheckPath has already shown what it noted, so the report is emptied to keep that from
    // appearing a second time.
    MwParam_ClearAccessReport();
    path->Position = 0;
    const u32 result = CMwNod_GetParamByPath(ContextObject, path, out);
    ReportAccess(this, result);
    // Result 8 had its own message in ReportAccess; the others get this general one.
    if (result != 0 && result != 8)
        Error("Error during access to parameter");
    return result;
}

// Here an empty path is an error from CheckPath, so the context object itself cannot be assigned.
// A null value is passed on, which is how a null object is stored.
void CScriptExecContext::SetParam(CMwParamPath* path, const void* value)
{
    if (State == ScriptRun_Stopped || !CheckPath(path))
        return;
    MwParam_ClearAccessReport();
    path->Position = 0;
    const u32 result = CMwNod_SetParamByPath(ContextObject, path, value);
    ReportAccess(this, result);
    if (result != 0 && result != 8)
        ErrorWithPath(this, "Invalid access to parameter (Object is read-only) : ", path);
}

// Copies a member's current value into the script value. The returns with false come before the
// first change to the handle, so a failed read leaves the old value. Objects are not read this
// way: the Class code has no word count and gives false.
bool CScriptExecContext::ReadMember(CScriptValue** handle, u32 code, CMwParamPath* path)
{
    CMwParamValue out;
    const u32 result = GetParam(path, &out);
    if (State == ScriptRun_Stopped || result != 0 || code == 0 || code > MwMemberType_Nat3 || !out.Value)
        return false;
    if (code == MwMemberType_String)
    {
        const CFastString* text = static_cast<const CFastString*>(out.Value);
        // Script text consists of 16-bit units, so 8-bit member text takes the UTF-8 route and
        // 16-bit text is set directly.
        Pool.SetTextUtf8(handle, text->GetText(), text->GetLength());
        return true;
    }
    if (code == MwMemberType_StringInt)
    {
        const CFastStringInt* text = static_cast<const CFastStringInt*>(out.Value);
        Pool.SetText(handle, text->GetText(), text->GetLength());
        return true;
    }
    const u32 count = WordCount(code);
    if (count == 0)
        return false;
    // Receives the handle and can put another value behind it, so the payload is reached through
    // the handle afterwards, not through an older pointer.
    Pool.MakeUnique(handle);
    std::memcpy((*handle)->Payload, out.Value, count * sizeof(u32));
    return true;
}

// Converts first, then tests the limits, then refuses codes without a conversion, and only then
// touches the member. Without member info the limits are not tested.
void CScriptExecContext::WriteMember(const CScriptValue* value, u32 code, CMwParamPath* path,
                                     const CMwMemberInfo* member)
{
    ScriptMemberScratch scratch;
    const void* converted = ScriptValue_ToMember(this, value, code, &scratch);
    const u32 word = value ? value->Payload[0] : 0;
    // Compared as signed numbers with both ends included: for 0 to 100, the value 100 passes while
    // 101 and -1 are refused.
    if (member && code == MwMemberType_IntegerRange &&
        (s32(word) < member->Tail.IntegerRange.Min || s32(word) > member->Tail.IntegerRange.Max))
        return ErrorWithPath(this, "Integer out of range for param : ", path);
    // Compared unsigned: a script's -1 arrives as 4294967295 and so lies above a maximum of 100.
    if (member && code == MwMemberType_NaturalRange &&
        (word < member->Tail.NaturalRange.Min || word > member->Tail.NaturalRange.Max))
        return ErrorWithPath(this, "Integer out of range for param (NaturalRange) : ", path);
    if (member && code == MwMemberType_RealRange)
    {
        // A NaN is outside every range.
        const f32 real = WordToReal(word);
        // The negated form matters: both comparisons are false for a NaN, so it is refused here,
        // while a test for "below Min or above Max" would let it through.
        if (!(real >= member->Tail.RealRange.Min && real <= member->Tail.RealRange.Max))
            return ErrorWithPath(this, "Real out of range for param : ", path);
    }
    // Without a conversion the member would get a null value to read from:
    // the write is refused like any other the member does not take.
    if (!converted && code != MwMemberType_Class)
        return ErrorWithPath(this, "Invalid access to parameter (Object is read-only) : ", path);
    SetParam(path, converted);
}

// Adds one step to the path: an index for an Integer key, an identifier for Text, Ident and Class
// keys. Other kinds add no step.
void CScriptExecContext::AppendKeyToPath(CScriptValue** handle, const CScriptValue* key, const CScriptType& keyType)
{
    switch (keyType.Kind)
    {
        case ScriptType_Integer: Pool.PathAppendIndex(handle, key ? key->Payload[0] : 0); break;
        case ScriptType_Text:
        {
            CFastString name;
            // The identifier is made from UTF-8 here, whereas KeyToId replaces units from 128 up:
            // "é" gives two bytes on this route and a single '_' on that one.
            if (key && key->Text)
                key->Text->GetUtf8(name);
            CMwId id(CMwId_Unassigned);
            id.SetFromChars(name.GetText(), name.GetLength());
            Pool.PathAppendId(handle, id);
            break;
        }
        case ScriptType_Ident:
        case ScriptType_Class:
        {
            CMwId id(CMwId_Unassigned);
            KeyToId(key, keyType, &id);
            Pool.PathAppendId(handle, id);
            break;
        }
        default: break;
    }
    // The value now names an object by path, and its first payload word must be zero or GetObject
    // would take it for null.
    Pool.MakeUnique(handle);
    (*handle)->Payload[0] = 0;
}

// The step stays in the path even when the check fails, so on false the value should not be used
// as an object any more.
bool CScriptExecContext::IndexPath(CScriptValue** handle, const CScriptValue* key, const CScriptType& keyType)
{
    AppendKeyToPath(handle, key, keyType);
    return CheckPath((*handle)->Path);
}

bool CScriptExecContext::MemberPath(CScriptValue** handle, const CMwMemberInfo* member)
{
    Pool.PathAppendMember(handle, member);
    (*handle)->Payload[0] = 0;
    return CheckPath((*handle)->Path);
}

// Finds the object through the old path and then asks for a path that leads to it now. On false
// the path may be empty, which elsewhere means the context object, so callers must heed the result
// and not just look at the path.
bool CScriptExecContext::RefreshObjectPath(CMwParamPath* path)
{
    if (!path || path->Count == 0)
        return true;
    CMwParamValue out;
    GetParam(path, &out);
    if (State == ScriptRun_Stopped)
        return false;
    if (RebuildPath(static_cast<CMwNod*>(const_cast<void*>(out.Value)), path))
        return true;
    path->Clear();
    return false;
}

// The caller looks the object up before this call, because the path is emptied here. A null object
// returns before that and leaves the path alone. The context object is described by the empty
// path, so nothing is added for it.
bool CScriptExecContext::RebuildPath(CMwNod* object, CMwParamPath* path)
{
    if (!object || !ContextObject)
        return false;
    path->Clear();
    if (object == ContextObject)
        return true;
    return ContextObject->QueryOptional(object, path) != nullptr;
}

// The count comes from the handler of the member that ends the path, applied to the value just
// read. A path ending in an index, or an empty one, gives 0.
u32 CScriptExecContext::GetArrayItemCount(const CScriptValue* array)
{
    if (!array || !array->Path || array->Path->Count == 0)
        return 0;
    CMwParamValue out;
    if (GetParam(array->Path, &out) != 0 || State == ScriptRun_Stopped)
        return 0;
    const SMwParamPathEntry* last = array->Path->GetEntry(array->Path->Count - 1);
    if (!last || last->Kind != MwParamPathKind_Member)
        return 0;
    // For a Member entry, Value holds the address of the member info; the kind test above makes
    // this cast valid.
    const CMwMemberInfo* member = reinterpret_cast<const CMwMemberInfo*>(last->Value);
    return member && member->Handler ? member->Handler->GetItemCount(&out) : 0;
}

static u32 ItemCode(const CMwMemberInfo* member)
{
    // Code 0 has no conversion, so adding to something that is not a container is refused and a
    // search in it finds nothing.
    return member && member->IsContainer() ? member->Tail.Container.ItemType : 0;
}

// Adds through the object model, with the same conversion and the same null rule as WriteMember. A
// failure other than 8 returns false without a message from here, unless the path check or the
// conversion raised one.
bool CScriptExecContext::AddArrayItem(const CScriptValue* array, const CMwMemberInfo* member, const CScriptValue* item)
{
    if (State == ScriptRun_Stopped || !array || !array->Path || !CheckPath(array->Path))
        return false;
    ScriptMemberScratch scratch;
    const u32 code = ItemCode(member);
    const void* converted = ScriptValue_ToMember(this, item, code, &scratch);
    if (!converted && code != MwMemberType_Class)
    {
        ErrorWithPath(this, "Invalid access to parameter (Object is read-only) : ", array->Path);
        return false;
    }
    // Comes after the conversion, which may have followed another path and left its own notes in
    // the report.
    MwParam_ClearAccessReport();
    array->Path->Position = 0;
    const u32 result = CMwNod_AddParamItemByPath(ContextObject, array->Path, converted);
    ReportAccess(this, result);
    return result == 0;
}

bool CScriptExecContext::RemoveArrayItem(const CScriptValue* array, u32 index)
{
    if (State == ScriptRun_Stopped || !array || !array->Path || !CheckPath(array->Path))
        return false;
    MwParam_ClearAccessReport();
    array->Path->Position = 0;
    // The by-path call takes an untyped pointer, so the index is handed over by address.
    const u32 result = CMwNod_RemoveParamItemByPath(ContextObject, array->Path, &index);
    ReportAccess(this, result);
    return result == 0;
}

void CScriptExecContext::ClearArrayItems(const CScriptValue* array)
{
    if (State == ScriptRun_Stopped)
        return;
    // A count above zero also proves that the array and its path exist, which the loop relies on.
    // It is read once, so removals that do not succeed cannot keep the loop running.
    const u32 count = GetArrayItemCount(array);
    for (u32 i = 0; i < count && State != ScriptRun_Stopped; i++)
    {
        MwParam_ClearAccessReport();
        array->Path->Position = 0;
        // Removes the first item each time, since the rest move down: three items take three
        // removals at index 0, while a rising index would skip some.
        const u32 first = 0;
        const u32 result = CMwNod_RemoveParamItemByPath(ContextObject, array->Path, &first);
        ReportAccess(this, result);
        if (result == 8)
            return;
    }
}

s32 CScriptExecContext::FindArrayItemByKey(const CScriptValue* array, const CScriptValue* key,
                                           const CScriptType& keyType)
{
    const u32 count = GetArrayItemCount(array);
    if (State == ScriptRun_Stopped)
        return -1;
    if (keyType.Kind == ScriptType_Integer)
    {
        // An Integer key is the position itself. A missing key becomes -1 and so is not found.
        const s32 index = key ? key->GetInteger() : -1;
        return index >= 0 && u32(index) < count ? index : -1;
    }
    CMwId id(CMwId_Unassigned);
    KeyToId(key, keyType, &id);
    CMwParamPath item;
    for (u32 i = 0; i < count; i++)
    {
        // PushIndex appends, so the item's path is copied afresh from the array's in each round;
        // otherwise the previous index would remain in front of the new one.
        item.CopyFrom(*array->Path, 1);
        item.PushIndex(i);
        CMwNod* object = GetObjectByPath(&item);
        if (State == ScriptRun_Stopped)
            return -1;
        const CMwId* itemId = object ? object->GetIdPtr() : nullptr;
        if (itemId && itemId->Value == id.Value)
            return s32(i);
    }
    return -1;
}

// Returns the first matching position, or -1 when there is none, when the item kind cannot be
// compared or when a read fails. Each item is read through its own path, so a search costs one
// path access per item.
s32 CScriptExecContext::FindArrayItemByValue(const CScriptValue* array, const CScriptValue* value,
                                             const CMwMemberInfo* member)
{
    const u32 code = ItemCode(member);
    if (code != MwMemberType_Class && code != MwMemberType_String && code != MwMemberType_StringInt &&
        WordCount(code) == 0)
        return -1;
    const u32 count = GetArrayItemCount(array);
    CMwParamPath item;
    for (u32 i = 0; i < count && State != ScriptRun_Stopped; i++)
    {
        item.CopyFrom(*array->Path, 1);
        item.PushIndex(i);
        CMwParamValue out;
        if (GetParam(&item, &out) != 0 || State == ScriptRun_Stopped)
            return -1;
        bool equal = false;
        // Objects are the same when their addresses are, so the value's path is resolved and
        // compared by pointer; a null value matches a null item.
        if (code == MwMemberType_Class)
            equal = out.Value == GetObject(value);
        else if (code == MwMemberType_StringInt)
        {
            // The lengths are compared first, so memcmp does not read past the shorter text. It
            // counts bytes, hence the factor for 16-bit units.
            const CFastStringInt* text = static_cast<const CFastStringInt*>(out.Value);
            equal = value->Text && text && text->GetLength() == value->Text->GetLength() &&
                    std::memcmp(text->GetText(), value->Text->GetText(), text->GetLength() * sizeof(u16)) == 0;
        }
        else if (code == MwMemberType_String)
        {
            CFastString utf8;
            if (value->Text)
                value->Text->GetUtf8(utf8);
            const CFastString* text = static_cast<const CFastString*>(out.Value);
            equal = text && text->GetLength() == utf8.GetLength() &&
                    std::memcmp(text->GetText(), utf8.GetText(), utf8.GetLength()) == 0;
        }
        else if (out.Value)
        {
            const u32 words = WordCount(code);
            equal = true;
            for (u32 w = 0; w < words && equal; w++)
            {
                const u32 a = value->Payload[w];
                const u32 b = ReadWord(static_cast<const u32*>(out.Value) + w);
                // Compared as numbers, not bits: 0.0 equals -0.0, and a NaN equals nothing, not
                // even itself.
                if (code == MwMemberType_Real || code == MwMemberType_RealRange)
                    equal = WordToReal(a) == WordToReal(b);
                else if (code == MwMemberType_Vec2 || code == MwMemberType_Vec3)
                    equal = ScriptValue_ComponentsEqual(WordToReal(a), WordToReal(b));
                else
                    equal = a == b;
            }
        }
        if (equal)
            return s32(i);
    }
    return -1;
}

// Searches an array held by the script, in one of three ways. With a key type, the keys are
// compared under the array's own type; without one, an Integer is the position, and a Class, Text
// or Ident key is matched against the identifiers of the element objects.
s32 CScriptExecContext::FindKey(const CScriptValue* array, const CScriptType& arrayType, const CScriptValue* key,
                                const CScriptType& keyType)
{
    if (!array || !array->Array)
        return -1;
    const ScriptArrayEntries& entries = *array->Array;
    const CScriptType* arrayKey = arrayType.GetKeyType();
    if (arrayKey && arrayKey->Kind != ScriptType_Void)
    {
        for (u32 i = 0; i < entries.Count; i++)
            if (ValuesEqual(entries.Items[i].Key, key, *arrayKey))
                return s32(i);
        return -1;
    }
    if (keyType.Kind == ScriptType_Integer)
    {
        const s32 index = key ? key->GetInteger() : -1;
        // The sign is tested before the cast to unsigned. With 3 entries, 2 is found while 3 and
        // -1 give -1.
        return index >= 0 && u32(index) < entries.Count ? index : -1;
    }
    // KeyToId writes nothing for other kinds, so going on would compare the elements with the
    // unassigned identifier.
    if (keyType.Kind != ScriptType_Class && keyType.Kind != ScriptType_Text && keyType.Kind != ScriptType_Ident)
        return -1;
    CMwId id(CMwId_Unassigned);
    KeyToId(key, keyType, &id);
    for (u32 i = 0; i < entries.Count && State != ScriptRun_Stopped; i++)
    {
        // Following an element's path can stop the run, which the loop condition tests before the
        // next one.
        CMwNod* object = GetObject(entries.Items[i].Value);
        const CMwId* itemId = object ? object->GetIdPtr() : nullptr;
        if (itemId && itemId->Value == id.Value)
            return s32(i);
    }
    return -1;
}

// Goes through the entries in order, so with duplicates the lowest position is returned.
s32 CScriptExecContext::FindValue(const CScriptValue* array, const CScriptValue* value,
                                  const CScriptType& elementType)
{
    if (!array || !array->Array)
        return -1;
    for (u32 i = 0; i < array->Array->Count; i++)
        if (ValuesEqual(array->Array->Items[i].Value, value, elementType))
            return s32(i);
    return -1;
}

// For a kind not handled here out keeps its value, which is why callers start it as unassigned.
void CScriptExecContext::KeyToId(const CScriptValue* key, const CScriptType& keyType, CMwId* out)
{
    switch (keyType.Kind)
    {
        case ScriptType_Text:
        {
            // Names are 8-bit: code units of 128 and above become '_'.
            CFastString name;
            if (key && key->Text)
                for (u32 i = 0; i < key->Text->GetLength(); i++)
                {
                    // Works unit by unit: "Aé" gives "A_", and a character stored as a surrogate
                    // pair gives two underscores.
                    const u16 unit = key->Text->GetText()[i];
                    const char c = unit < 128 ? char(unit) : '_';
                    name.Append(&c, 1);
                }
            out->SetFromChars(name.GetText(), name.GetLength());
            break;
        }
        case ScriptType_Ident: *out = CMwId(key ? key->Payload[0] : CMwId_Unassigned); break;
        case ScriptType_Class:
        {
            // An object stands for its own identifier. A null object, or one without an
            // identifier, gives the unassigned one.
            CMwNod* object = GetObject(key);
            const CMwId* id = object ? object->GetIdPtr() : nullptr;
            *out = CMwId(id ? id->Value : CMwId_Unassigned);
            break;
        }
        default: break;
    }
}

// Runs an action through the same by-path call as a write, with a null value. The error text of
// result 8 goes to failure instead of being raised, so the caller decides what to do with it; a
// path that cannot be followed is still reported by CheckPath.
bool CScriptExecContext::CallAction(CMwParamPath* path, CFastStringInt* failure)
{
    if (State == ScriptRun_Stopped || !CheckPath(path))
        return false;
    MwParam_ClearAccessReport();
    path->Position = 0;
    const u32 result = CMwNod_SetParamByPath(ContextObject, path, nullptr);
    SMwParamAccessReport& report = MwParam_GetAccessReport();
    // Warnings are passed on directly and not through ReportAccess, which would also raise result
    // 8 as an error.
    if (report.Warning.GetLength() || report.Failed)
        WarningW(report.Warning.GetText(), report.Warning.GetLength());
    if (result == 8 && failure)
        failure->Set(report.Error);
    else if (result != 0 && failure)
        AppendAscii(failure, "");
    return result == 0;
}
