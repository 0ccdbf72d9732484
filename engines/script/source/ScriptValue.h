#pragma once
// CScriptValue: one run-time value of a script, reference-counted and handed
// out by the ValuePool of an execution context. A handle is a pointer to a
// value (or null); holding one means owning one count. A value shared by more
// than one handle is never changed in place: MakeUnique gives the holder that
// is about to change it a copy first (copy on write).
//
// The value does not know its kind: whoever holds the handle knows the static
// type. Payload words by kind: Boolean, Integer, Real, Enum, Ident and the Null
// flag of Class and engine member arrays use word 0; Vec2 and Int2 words 0-1;
// Vec3 and Int3 words 0-2; Iso4 all 12 (rotation row by row, then the
// translation). Object references hold a member path from the context object,
// never a pointer: an empty path without the Null flag is the context object.
//
// The text, the path and the array are taken from the pool when first needed
// and go back to it with their value.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwParamPath.h"

class CMwMemberInfo;
class CMwId;
class CScriptStoredValue;
class CScriptType;
class CScriptValue;

struct ScriptArrayEntry
{
    CScriptValue* Key;   // null when the array's type has no key type
    CScriptValue* Value;
};

using ScriptArrayEntries = CFastBuffer<ScriptArrayEntry>;

class CScriptValue
{
public:
    u32 RefCount = 0; // 0 while on the pool's free list
    u32 Payload[12] = {};
    CFastStringInt* Text = nullptr;
    CMwParamPath* Path = nullptr;
    ScriptArrayEntries* Array = nullptr;

    s32 GetInteger() const { return s32(Payload[0]); }
    f32 GetReal() const;
    void SetReal(f32 value);
};

// The pool of one execution context: free lists for reuse, and lists of every
// record ever made for the statistics, the purge and the final deletion.
class ValuePool
{
public:
    ValuePool() = default;
    // Deletes every record; the context has released its handles before.
    ~ValuePool();
    ValuePool(const ValuePool&) = delete;
    ValuePool& operator=(const ValuePool&) = delete;

    // Gives the handle a value of its own (count 1), copying a shared one.
    void MakeUnique(CScriptValue** handle);
    // One count less; the last one frees the value. The handle becomes null.
    void Release(CScriptValue** handle);
    // target takes a count of source's value, dropping its old one.
    void Assign(CScriptValue** target, CScriptValue* source);
    // The last holder is gone: the value and its parts go to the free lists.
    void Free(CScriptValue* value);
    // The default of the kind (MakeUnique first).
    void SetDefault(CScriptValue** handle, u32 kind);

    void ArrayAppend(CScriptValue** handle, CScriptValue* element);
    void ArrayAppendKeyed(CScriptValue** handle, CScriptValue* key, CScriptValue* element);
    void ArrayClear(CScriptValue** handle);

    void SetPath(CScriptValue** handle, const CMwParamPath& path);
    void PathAppendIndex(CScriptValue** handle, u32 index);
    void PathAppendMember(CScriptValue** handle, const CMwMemberInfo* member);
    void PathAppendId(CScriptValue** handle, CMwId id);

    void SetWords2(CScriptValue** handle, u32 w0, u32 w1);
    void SetWords3(CScriptValue** handle, u32 w0, u32 w1, u32 w2);
    void SetText(CScriptValue** handle, const u16* text, u32 length);
    void SetTextUtf8(CScriptValue** handle, const char* text, u32 length);

    // Total bytes; with report, the five-line report is written into it.
    u32 Statistics(CFastStringInt* report);
    // Deletes the free records and shrinks the parts still in use.
    void Purge();
    // Releases every handle of an array of handles, frees it, zeroes its count.
    void ReleaseHandles(CScriptValue*** handles, u32* count);

    // Parts for a value (the last free one, else a new one).
    CFastStringInt* TakeText();
    CMwParamPath* TakePath();
    ScriptArrayEntries* TakeArray();

    u32 GetValueCount() const { return AllValues.Count; }
    u32 GetFreeValueCount() const { return FreeValues.Count; }

private:
    CScriptValue* TakeValue();
    void GiveBackText(CFastStringInt* text);
    void GiveBackPath(CMwParamPath* path);
    void GiveBackArray(ScriptArrayEntries* array);

    CFastBuffer<CScriptValue*> FreeValues;
    CFastBuffer<CMwParamPath*> FreePaths;
    CFastBuffer<CFastStringInt*> FreeTexts;
    CFastBuffer<ScriptArrayEntries*> FreeArrays;
    CFastBuffer<CScriptValue*> AllValues;
    CFastBuffer<CMwParamPath*> AllPaths;
    CFastBuffer<CFastStringInt*> AllTexts;
    CFastBuffer<ScriptArrayEntries*> AllArrays;
};

// Equality of the kinds that need no object resolution; Class, arrays and
// Iso4 are never equal here.
bool CScriptValue_Equal(const CScriptValue* a, const CScriptValue* b, const CScriptType& type);
// Vec2 and Vec3 components: equal within max(1, |a|, |b|) * 1e-5.
bool ScriptValue_ComponentsEqual(f32 a, f32 b);

// Conversions to and from the self-contained stored form. Iso4 and engine
// member arrays are not carried: the stored value keeps its type's default,
// and the handle stays unchanged.
void CScriptValue_ToStored(ValuePool* pool, const CScriptValue* value, const CScriptType& type,
                           CScriptStoredValue* stored);
void CScriptValue_FromStored(const CScriptStoredValue& stored, ValuePool* pool, CScriptValue** handle);

// Pieces of the text forms.
void ScriptText_AppendBoolean(CFastStringInt* out, bool value);
void ScriptText_AppendInteger(CFastStringInt* out, s32 value);
// "%g", with a '.' added when the number shows neither '.' nor an exponent.
void ScriptText_AppendReal(CFastStringInt* out, f32 value);
void ScriptText_AppendIdent(CFastStringInt* out, u32 idValue);
