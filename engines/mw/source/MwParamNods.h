#pragma once
// The handlers of members that are not plain values: nod references (Class and
// the counting CMwParamNodRef), data references, raw pointers, actions and procs.
//
// Nod references. The member holds a CMwNod*. When the path continues after the
// member, every operation goes on inside the referenced nod by path (Get, Set,
// Add and Sub become CMwNod_GetParamByPath, _SetParamByPath, _AddParamItemByPath
// and _RemoveParamItemByPath there); a null nod with a path that continues is a
// bad path (2). When the path ends at the member, Get gives the nod pointer, Set
// stores the given one, Add and Sub do nothing. CMwParamClass stores without
// counting; CMwParamNodRef, which member tables choose for counted fields
// (MW_MEMBER_NODREF), adds a reference to the new nod and releases the old one,
// so the field always holds exactly one reference to its nod.
//
// Data references (SMwParamDataRef): {nod; text}, the nod counted as in a
// CMwNodRef. Get goes on in the record's nod when the path continues, else gives
// the record; Set copies the nod (counting it) and the text, and refuses a path
// that continues; Add and Sub do nothing.
//
// Ptr: Get gives the stored pointer, Set stores the given one, when the path ends
// at the member; nothing otherwise.
//
// Texts: nod references, pointers, actions and procs have no text form; their
// ToText gives the shared text buffer as it stands and FromText refuses
// (MwParamText.h). Data references write nothing and refuse.
//
// Action and Proc: their calls are made by CMwNod_SetParamByPath, not here. The
// handlers' own operations do nothing, except that a Proc read whose path ends at
// an argument index gives that argument's default value in the scratch.

#include "FastStringInt.h"
#include "MwNodRef.h"
#include "MwParam.h"

class CMwParamClass : public CMwParam
{
    MW_DECLARE_CLASS(CMwParamClass, CMwParam)
public:
    using Item = CMwNod*;
    static constexpr u32 TypeCode = MwMemberType_Class;

    u32 Get(void* member, CMwParamPath* path, CMwParamValue* out) override;
    u32 Set(void* member, CMwParamPath* path, const void* value) override;
    u32 Add(void* member, CMwParamPath* path, const void* value) override;
    u32 Sub(void* member, CMwParamPath* path, const void* value) override;
    u32 GetSubNod(CMwNod* owner, CMwParamPath* path, CMwNod** out) override;
    void GetValueKind(u32* a, u32* b) const override;
    void ForEachItem(CMwNod* owner, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                     MwParamForEachCallback callback, uintptr_t userData, u32 first) override;
    bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member) override;
    void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo* member) override;

protected:
    // Stores nod where the path ends at the member.
    virtual void StoreNod(CMwNod** slot, CMwNod* nod);
};

// Not a registered class: it answers its class as CMwParamClass.
class CMwParamNodRef : public CMwParamClass
{
protected:
    void StoreNod(CMwNod** slot, CMwNod* nod) override;
};

// The record of a DataRef member: a nod (counted) and a text, for a value that
// is either a file path or, when the path is empty, the nod itself. Copies count
// the nod; the destructor releases it.
struct SMwParamDataRef
{
    SMwParamDataRef() = default;
    ~SMwParamDataRef() { SetNod(nullptr); }
    SMwParamDataRef(const SMwParamDataRef& other) : Text(other.Text) { SetNod(other.Nod); }
    SMwParamDataRef& operator=(const SMwParamDataRef& other)
    {
        if (this != &other)
        {
            SetNod(other.Nod);
            Text.Set(other.Text);
        }
        return *this;
    }
    void SetNod(CMwNod* nod) { MwNod_SetRef(Nod, nod); }

    CMwNod* Nod = nullptr;
    CFastStringInt Text;
};

class CMwParamDataRef : public CMwParam
{
    MW_DECLARE_CLASS(CMwParamDataRef, CMwParam)
public:
    using Item = SMwParamDataRef;
    static constexpr u32 TypeCode = MwMemberType_DataRef;

    u32 Get(void* member, CMwParamPath* path, CMwParamValue* out) override;
    u32 Set(void* member, CMwParamPath* path, const void* value) override;
};

class CMwParamPtr : public CMwParam
{
    MW_DECLARE_CLASS(CMwParamPtr, CMwParam)
public:
    using Item = void*;
    static constexpr u32 TypeCode = MwMemberType_Ptr;

    u32 Get(void* member, CMwParamPath* path, CMwParamValue* out) override;
    u32 Set(void* member, CMwParamPath* path, const void* value) override;
    bool IsValueType() const override;
    bool IsValueTypeToo() const override;
    void GetValueKind(u32* a, u32* b) const override;
    bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member) override;
    void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo* member) override;
};

class CMwParamAction : public CMwParam
{
    MW_DECLARE_CLASS(CMwParamAction, CMwParam)
public:
    static constexpr u32 TypeCode = MwMemberType_Action;
    bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member) override;
    void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo* member) override;
};

class CMwParamProc : public CMwParam
{
    MW_DECLARE_CLASS(CMwParamProc, CMwParam)
public:
    static constexpr u32 TypeCode = MwMemberType_Proc;

    u32 Get(void* member, CMwParamPath* path, CMwParamValue* out) override;
    void ForEachItem(CMwNod* owner, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                     MwParamForEachCallback callback, uintptr_t userData, u32 first) override;
    bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member) override;
    void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo* member) override;
};

// The shared empty strings that stand for default string arguments.
const CFastString& MwParam_GetEmptyString();
const CFastStringInt& MwParam_GetEmptyStringInt();
