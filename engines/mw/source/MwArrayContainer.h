#pragma once
// Array-container members: the four container handlers over every item type.
//
//   handler                      storage at the member's field          items
//   CMwParamFastArray<T>         CFastArray<item>  {items; count}      exact reallocation
//   CMwParamFastBuffer<T>        CFastBuffer<item> {items; count; cap} growth rule
//   CMwParamFastBufferCat<T>     SMwMultiListLayout<item>: the per-list  the flat array,
//                                array, then the flat item array        lists in order
//   CMwParamStridedArray<T>      SMwStridedArray {base; stride; count}  base + i x stride,
//                                                                       not owned
//
// T is the item's handler (CMwParamReal, CMwParamVec3, CMwParamClass...); its Item
// type is the item's storage. CMwParamNodRef as T makes a container of counted
// nods: one reference per non-null item, taken when an item is stored or
// appended and given back when it is replaced or removed (member tables choose it
// with MW_MEMBER_NODREF_ARRAY).
//
// A container is a CMwParam without fields and without a registry record: it
// answers its class as CMwParam. With the path ending at the container, Get gives
// the storage itself, Set does nothing (a strided array answers 1), Add appends
// the value and Sub removes the item whose index the value is (FastArray and
// FastBuffer only; FastBufferCat does nothing, a strided array answers 1). With an
// entry after the container, the entry selects an item (an index, or for nod
// items an identifier: the first non-null nod whose GetIdPtr equals it), which is
// checked against the item count (2 when outside), and the item's own handler
// applies the operation with the rest of the path (a component of a struct item,
// the rest of the path inside a nod item).

#include "FastArray.h"
#include "FastBuffer.h"
#include "MwParamByPath.h"
#include "MwParamNods.h"
#include "MwParamPrototypeSet.h"
#include "MwParamStructs.h"
#include "MwParamValues.h"

#include <type_traits>
#include <utility>

// A view of count records stride bytes apart; the records belong to the nod.
struct SMwStridedArray
{
    u8* Base = nullptr;
    u32 Stride = 0;
    u32 Count = 0;
};

// One list of a multi-list: its first item in the flat array and its count.
struct SMwMultiListSpan
{
    u32 First = 0;
    u32 Count = 0;
};

// The layout a FastBufferCat member has: the per-list array, then every list's
// items in one flat array, list after list. The multi-list type of the engine
// begins with these two fields.
template <class T>
struct SMwMultiListLayout
{
    CFastBuffer<SMwMultiListSpan> Lists;
    CFastBuffer<T> Items;
};

// The storage shapes.

template <class S>
struct SMwContainerFastArray
{
    using Storage = CFastArray<S>;
    static constexpr EMwContainerKind Kind = MwContainer_FastArray;
    static constexpr bool CanResize = true;
    static u32 GetCount(const void* m) { return static_cast<const Storage*>(m)->Count; }
    static S* GetItem(void* m, u32 i) { return static_cast<Storage*>(m)->Items + i; }
    static bool Append(void* m, const S& v) { return static_cast<Storage*>(m)->Add(v); }
    static bool RemoveAt(void* m, u32 i) { return static_cast<Storage*>(m)->RemoveRange(i, 1); }
};

template <class S>
struct SMwContainerFastBuffer
{
    using Storage = CFastBuffer<S>;
    static constexpr EMwContainerKind Kind = MwContainer_FastBuffer;
    static constexpr bool CanResize = true;
    static u32 GetCount(const void* m) { return static_cast<const Storage*>(m)->Count; }
    static S* GetItem(void* m, u32 i) { return static_cast<Storage*>(m)->Items + i; }
    static bool Append(void* m, const S& v) { return static_cast<Storage*>(m)->Add(v); }
    // The later items move down by one; the capacity stays, and the freed last
    // slot is reset so that it holds nothing (no text, no nod).
    static bool RemoveAt(void* m, u32 i)
    {
        Storage* buffer = static_cast<Storage*>(m);
        for (u32 k = i; k + 1 < buffer->Count; k++)
            buffer->Items[k] = std::move(buffer->Items[k + 1]);
        buffer->Items[buffer->Count - 1] = S();
        buffer->Count--;
        return true;
    }
};

template <class S>
struct SMwContainerFastBufferCat
{
    using Storage = SMwMultiListLayout<S>;
    static constexpr EMwContainerKind Kind = MwContainer_FastBufferCat;
    static constexpr bool CanResize = false;
    static u32 GetCount(const void* m) { return static_cast<const Storage*>(m)->Items.Count; }
    static S* GetItem(void* m, u32 i) { return static_cast<Storage*>(m)->Items.Items + i; }
    static bool Append(void*, const S&) { return false; }
    static bool RemoveAt(void*, u32) { return false; }
};

template <class S>
struct SMwContainerStridedArray
{
    using Storage = SMwStridedArray;
    static constexpr EMwContainerKind Kind = MwContainer_StridedArray;
    static constexpr bool CanResize = false;
    static u32 GetCount(const void* m) { return static_cast<const Storage*>(m)->Count; }
    static S* GetItem(void* m, u32 i)
    {
        const Storage* view = static_cast<const Storage*>(m);
        return reinterpret_cast<S*>(view->Base + u64(i) * view->Stride);
    }
    static bool Append(void*, const S&) { return false; }
    static bool RemoveAt(void*, u32) { return false; }
};

template <class TItemHandler, template <class> class TShape>
class TMwParamContainer : public CMwParam
{
public:
    using Item = typename TItemHandler::Item;
    using Shape = TShape<Item>;
    static constexpr u32 ItemType = TItemHandler::TypeCode;
    static constexpr u32 TypeCode = ItemType + Shape::Kind;
    static constexpr bool HasNodItems = ItemType == MwMemberType_Class;
    static constexpr bool IsCounted = std::is_same_v<TItemHandler, CMwParamNodRef>;
    static_assert(MwMemberType_HasContainers(ItemType), "items of a type that has containers");

    bool IsFastArray() const override { return Shape::Kind == MwContainer_FastArray; }
    bool IsFastBuffer() const override { return Shape::Kind == MwContainer_FastBuffer; }
    bool IsFastBufferCat() const override { return Shape::Kind == MwContainer_FastBufferCat; }
    bool IsStridedArray() const override { return Shape::Kind == MwContainer_StridedArray; }
    u32 GetItemCount(const CMwParamValue* value) const override
    {
        return value && value->Value ? Shape::GetCount(value->Value) : 0;
    }

    u32 Get(void* member, CMwParamPath* path, CMwParamValue* out) override
    {
        if (!path || !path->HasMore())
        {
            out->Value = member;
            return MwParam_Ok;
        }
        Item* item = nullptr;
        if (const u32 result = LocateItem(member, path, &item))
            return result;
        CMwParam* handler = GetItemHandler();
        return handler ? handler->Get(item, path, out) : MwParam_BadPath;
    }

    u32 Set(void* member, CMwParamPath* path, const void* value) override
    {
        if (!path || !path->HasMore())
            return Shape::Kind == MwContainer_StridedArray ? MwParam_UnknownMember : MwParam_Ok;
        return ApplyToItem(member, path, value, &CMwParam::Set);
    }

    u32 Add(void* member, CMwParamPath* path, const void* value) override
    {
        if (path && path->HasMore())
            return ApplyToItem(member, path, value, &CMwParam::Add);
        if constexpr (Shape::Kind == MwContainer_StridedArray)
            return MwParam_UnknownMember;
        else if constexpr (!Shape::CanResize)
            return MwParam_Ok;
        else
            return Append(member, value);
    }

    u32 Sub(void* member, CMwParamPath* path, const void* value) override
    {
        if (path && path->HasMore())
            return ApplyToItem(member, path, value, &CMwParam::Sub);
        if constexpr (Shape::Kind == MwContainer_StridedArray)
            return MwParam_UnknownMember;
        else if constexpr (!Shape::CanResize)
            return MwParam_Ok;
        else
            return Remove(member, value);
    }

    // The item nod a path continues in: needs the member entry and an item
    // selector after it; null and 0 for containers of other items.
    u32 GetSubNod(CMwNod* owner, CMwParamPath* path, CMwNod** out) override
    {
        *out = nullptr;
        if constexpr (!HasNodItems)
            return MwParam_Ok;
        else
        {
            if (path->GetRemaining() < 2)
                return MwParam_Ok;
            const CMwMemberInfo* member = path->PeekMember();
            if (!member)
                return MwParam_BadPath;
            CMwParamPath one;
            one.PushMember(member);
            CMwParamValue container;
            if (const u32 result = CMwNod_GetParamByPath(owner, &one, &container))
                return result;
            if (!container.Value)
                return MwParam_BadPath;
            path->Position++;
            Item* item = nullptr;
            if (const u32 result = LocateItem(const_cast<void*>(container.Value), path, &item))
                return result;
            *out = *item;
            return !*out && path->HasMore() ? MwParam_BadPath : MwParam_Ok;
        }
    }

    void GetValueKind(u32* a, u32* b) const override
    {
        *a = 1;
        *b = 2;
    }

    void ForEachItem(CMwNod* owner, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                     MwParamForEachCallback callback, uintptr_t userData, u32 first) override
    {
        CMwParamValue container;
        if (CMwNod_GetParamFromStart(owner, path, &container) != MwParam_Ok || !container.Value)
            return;
        MwParam_ForEachPart(path, work, context, callback, userData, first, Shape::GetCount(container.Value),
                            MwParamPathKind_Index, [](u32 part) { return uintptr_t(part); });
    }

private:
    static CMwParam* GetItemHandler()
    {
        if constexpr (IsCounted)
            return MwParam_GetCountedNodRefHandler();
        else
            return MwParam_GetHandler(ItemType);
    }

    // Consumes the item selector at the path's position.
    static u32 LocateItem(void* member, CMwParamPath* path, Item** out)
    {
        const u32 count = Shape::GetCount(member);
        const u32 kind = path->PeekKind(0);
        if (kind == MwParamPathKind_Index)
        {
            const u32 index = u32(path->PopEntry());
            if (index >= count)
                return MwParam_BadPath;
            *out = Shape::GetItem(member, index);
            return MwParam_Ok;
        }
        if constexpr (HasNodItems)
        {
            if (kind == MwParamPathKind_Id)
            {
                const CMwId id(u32(path->PopEntry()));
                for (u32 i = 0; i < count; i++)
                {
                    // Strided items lie apart: each is looked at on its own.
                    if (CMwNod_FindInArrayById(Shape::GetItem(member, i), 1, id) == 0)
                    {
                        *out = Shape::GetItem(member, i);
                        return MwParam_Ok;
                    }
                }
            }
        }
        return MwParam_BadPath;
    }

    static u32 ApplyToItem(void* member, CMwParamPath* path, const void* value,
                           u32 (CMwParam::*operation)(void*, CMwParamPath*, const void*))
    {
        Item* item = nullptr;
        if (const u32 result = LocateItem(member, path, &item))
            return result;
        CMwParam* handler = GetItemHandler();
        return handler ? (handler->*operation)(item, path, value) : MwParam_BadPath;
    }

    static u32 Append(void* member, const void* value)
    {
        if constexpr (HasNodItems)
        {
            CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
            if (!Shape::Append(member, nod))
                return MwParam_BadPath;
            if (IsCounted && nod)
                nod->AddRef();
        }
        else
        {
            if (!value || !Shape::Append(member, *static_cast<const Item*>(value)))
                return MwParam_BadPath;
        }
        return MwParam_Ok;
    }

    // Removes the item whose index the value is; an index at or beyond the
    // count changes nothing and answers 2.
    static u32 Remove(void* member, const void* value)
    {
        if (!value)
            return MwParam_BadPath;
        const u32 index = *static_cast<const u32*>(value);
        if (index >= Shape::GetCount(member))
            return MwParam_BadPath;
        CMwNod* released = nullptr;
        if constexpr (IsCounted)
            std::swap(released, *Shape::GetItem(member, index));
        const bool removed = Shape::RemoveAt(member, index);
        if constexpr (IsCounted)
        {
            if (!removed)
                std::swap(released, *Shape::GetItem(member, index));
            // Released once the array no longer holds it.
            if (released)
                released->Release();
        }
        return removed ? MwParam_Ok : MwParam_BadPath;
    }
};

// Removes n items at index by moving the last n items (or as many as lie after
// the gap) into it: the order is not kept. A range reaching past the count is
// cut at the count; the freed slots are reset.
template <class T>
void MwFastBuffer_RemoveAtUnordered(CFastBuffer<T>& buffer, u32 index, u32 n)
{
    if (index >= buffer.Count || n == 0)
        return;
    if (n > buffer.Count - index)
        n = buffer.Count - index;
    const u32 after = buffer.Count - index - n;
    const u32 moved = after < n ? after : n;
    for (u32 k = 0; k < moved; k++)
        buffer.Items[index + k] = std::move(buffer.Items[buffer.Count - moved + k]);
    for (u32 k = buffer.Count - n; k < buffer.Count; k++)
        buffer.Items[k] = T();
    buffer.Count -= n;
}

template <class T>
class CMwParamFastArray : public TMwParamContainer<T, SMwContainerFastArray>
{
};
template <class T>
class CMwParamFastBuffer : public TMwParamContainer<T, SMwContainerFastBuffer>
{
};
template <class T>
class CMwParamFastBufferCat : public TMwParamContainer<T, SMwContainerFastBufferCat>
{
};
template <class T>
class CMwParamStridedArray : public TMwParamContainer<T, SMwContainerStridedArray>
{
};
