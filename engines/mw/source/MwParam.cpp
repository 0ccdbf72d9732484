/*
 * Supplies the answers a handler gives for operations its own class leaves alone, and the index
 * reader that handlers share. By default a handler describes a plain value: no container, no
 * components, no items, no text form. The default Get, Set, Add and Sub answer success and touch
 * neither the member nor the path, so a subclass has to override each operation that its type
 * really supports.
 */
#include "MwParam.h"

// CMwParam

MW_DEFINE_PARAM_CLASS(CMwParam, 0x01006000);

bool CMwParam::IsFastArray() const
{
    return false;
}

bool CMwParam::IsFastBuffer() const
{
    return false;
}

bool CMwParam::IsFastBufferCat() const
{
    return false;
}

bool CMwParam::IsStridedArray() const
{
    return false;
}

u32 CMwParam::GetItemCount(const CMwParamValue*) const
{
    return 0;
}

bool CMwParam::HasComponents() const
{
    return false;
}

u32 CMwParam::GetComponentCount(const CMwParamValue*) const
{
    return 0;
}

u32 CMwParam::Get(void*, CMwParamPath*, CMwParamValue*)
{
    return MwParam_Ok;
}

u32 CMwParam::Set(void*, CMwParamPath*, const void*)
{
    return MwParam_Ok;
}

u32 CMwParam::Add(void*, CMwParamPath*, const void*)
{
    return MwParam_Ok;
}

u32 CMwParam::Sub(void*, CMwParamPath*, const void*)
{
    return MwParam_Ok;
}

u32 CMwParam::GetSubNod(CMwNod*, CMwParamPath*, CMwNod** out)
{
    *out = nullptr;
    // Success with a null nod means that the path stays in the owner's own value. CheckPath relies
    // on this: it then checks the entries after the member instead of moving to another nod.
    return MwParam_Ok;
}

bool CMwParam::IsValueType() const
{
    return false;
}

bool CMwParam::IsValueTypeToo() const
{
    return false;
}

bool CMwParam::FromText(CMwParamValue*, const CFastStringInt*, const CMwMemberInfo*)
{
    return false;
}

void CMwParam::ToText(CFastStringInt*, const void*, const CMwMemberInfo*) {}

void CMwParam::GetValueKind(u32*, u32*) const {}

void CMwParam::ForEachItem(CMwNod*, CMwParamPath*, CMwParamPath*, uintptr_t, MwParamForEachCallback, uintptr_t, u32)
{
}

// CMwParamStruct

MW_DEFINE_PARAM_CLASS(CMwParamStruct, 0x01008000);

bool CMwParamStruct::HasComponents() const
{
    return true;
}

// Helpers

bool MwParam_TakeIndex(CMwParamPath* path, u32* index)
{
    if (!path || !path->HasMore() || path->PeekKind(0) != MwParamPathKind_Index)
        return false;
    *index = u32(path->PopEntry());
    return true;
}
