/*
 * Builds one handler object per member type in static storage and hands the objects out by type
 * code, container kind or member descriptor. A compile-time table pairs a construct function with
 * each type code. Build walks the table to fill the slots and the two pointer arrays, and Destroy
 * walks back and nulls them. The lookups just read those arrays, so they give null outside the
 * span between the two.
 */
#include "MwParamPrototypeSet.h"

#include "MwArrayContainer.h"

#include <cstdlib>
#include <new>

CMwParam* MwParam_HandlerTable[MwMemberType_Count] = {};

namespace {

using FConstruct = CMwParam* (*)(void* slot);

struct SPrototype
{
    FConstruct Construct;
    u32 TypeCode;
};

template <class T>
CMwParam* ConstructIn(void* slot)
{
    // Each slot has the size and alignment of the base class, so a handler that gained a field
    // would overrun it; this stops the build instead.
    static_assert(sizeof(T) == sizeof(CMwParam) && alignof(T) == alignof(CMwParam), "handlers have no fields");
    return new (slot) T();
}

template <class T>
constexpr SPrototype Prototype()
{
    return {&ConstructIn<T>, T::TypeCode};
}

// The order of the five entries matters twice: it sets the type codes (Bool takes 1 to 5, Class 6
// to 10) and the positions in CountedHandlers.
#define WITH_CONTAINERS(T)                                                                                 \
    Prototype<T>(), Prototype<CMwParamFastArray<T>>(), Prototype<CMwParamFastBuffer<T>>(),                 \
        Prototype<CMwParamFastBufferCat<T>>(), Prototype<CMwParamStridedArray<T>>()

// Entry k is the handler of type code k.
constexpr SPrototype TablePrototypes[] = {
    Prototype<CMwParamAction>(),
    WITH_CONTAINERS(CMwParamBool),
    WITH_CONTAINERS(CMwParamClass),
    WITH_CONTAINERS(CMwParamColor),
    WITH_CONTAINERS(CMwParamEnum),
    WITH_CONTAINERS(CMwParamInteger),
    Prototype<CMwParamIntegerRange>(),
    WITH_CONTAINERS(CMwParamIso4),
    WITH_CONTAINERS(CMwParamIso3),
    WITH_CONTAINERS(CMwParamMwId),
    WITH_CONTAINERS(CMwParamNatural),
    Prototype<CMwParamNaturalRange>(),
    WITH_CONTAINERS(CMwParamReal),
    Prototype<CMwParamRealRange>(),
    WITH_CONTAINERS(CMwParamString),
    WITH_CONTAINERS(CMwParamStringInt),
    WITH_CONTAINERS(CMwParamVec2),
    WITH_CONTAINERS(CMwParamVec3),
    WITH_CONTAINERS(CMwParamVec4),
    WITH_CONTAINERS(CMwParamInt2),
    WITH_CONTAINERS(CMwParamInt3),
    WITH_CONTAINERS(CMwParamNat3),
    WITH_CONTAINERS(CMwParamQuat),
    Prototype<CMwParamProc>(),
    WITH_CONTAINERS(CMwParamDataRef),
    Prototype<CMwParamPtr>(),
};
static_assert(std::size(TablePrototypes) == MwMemberType_Count, "one handler per type code");

// Catches swapped rows, which the size check cannot see. For example, Action and five groups of
// five come before the Integer range handler, so it must sit at 1 + 5 * 5 = 26.
constexpr bool TableIsInCodeOrder()
{
    for (u32 k = 0; k < MwMemberType_Count; k++)
        if (TablePrototypes[k].TypeCode != k)
            return false;
    return true;
}
static_assert(TableIsInCodeOrder(), "entry k is the handler of type code k");

// The counting handlers: the nod reference, then its containers in shape order.
constexpr SPrototype CountedPrototypes[] = {WITH_CONTAINERS(CMwParamNodRef)};

#undef WITH_CONTAINERS

constexpr u32 CountedCount = u32(std::size(CountedPrototypes));
// The type-code handlers take the first 106 slots and the five counting handlers follow, 111 in
// all.
constexpr u32 SlotCount = MwMemberType_Count + CountedCount;

struct alignas(CMwParam) SSlot
{
    // Raw bytes, so no handler constructor runs during static initialisation; the objects begin to
    // exist in Build.
    u8 Bytes[sizeof(CMwParam)];
};
SSlot Slots[SlotCount];
CMwParam* CountedHandlers[CountedCount] = {};
bool IsBuilt = false;
// Stays true after Destroy, because an exit hook cannot be withdrawn: a later Build must not
// register a second one. If the set is already gone at exit, the IsBuilt test makes the hook do
// nothing.
bool DestroyAtExit = false;

void DestroyAtExitHook()
{
    CMwParamPrototypeSet_Destroy();
}

} // namespace

bool CMwParamPrototypeSet_Build()
{
    if (IsBuilt)
        return true;
    for (u32 k = 0; k < MwMemberType_Count; k++)
        MwParam_HandlerTable[k] = TablePrototypes[k].Construct(&Slots[k]);
    for (u32 k = 0; k < CountedCount; k++)
        CountedHandlers[k] = CountedPrototypes[k].Construct(&Slots[MwMemberType_Count + k]);
    IsBuilt = true;
    if (!DestroyAtExit)
    {
        DestroyAtExit = true;
        std::atexit(DestroyAtExitHook);
    }
    return true;
}

void CMwParamPrototypeSet_Destroy()
{
    if (!IsBuilt)
        return;
    // Reverse order of construction; the slots are not the handlers' to free.
    for (u32 k = CountedCount; k-- > 0;)
    {
        CountedHandlers[k]->Delete(0);
        CountedHandlers[k] = nullptr;
    }
    for (u32 k = MwMemberType_Count; k-- > 0;)
    {
        MwParam_HandlerTable[k]->Delete(0);
        MwParam_HandlerTable[k] = nullptr;
    }
    IsBuilt = false;
}

CMwParam* MwParam_GetCountedNodRefHandler()
{
    return CountedHandlers[0];
}

CMwParam* MwParam_GetCountedNodArrayHandler(EMwContainerKind kind)
{
    // The kind is used directly as the index, so the container kinds must be numbered in the
    // macro's order, with entry 0 left to the plain reference. Other kinds give null.
    return kind >= MwContainer_FastArray && kind <= MwContainer_StridedArray ? CountedHandlers[kind] : nullptr;
}

CMwParam* MwParam_GetHandlerFor(const CMwMemberInfo& member)
{
    // Must come before the lookup by type: counted nods share their type codes with uncounted
    // ones, so the table alone would return the handler that does not count.
    if (member.IsCountedNods())
        return member.Type == MwMemberType_Class ? MwParam_GetCountedNodRefHandler()
                                                 : MwParam_GetCountedNodArrayHandler(MwMemberType_GetContainerKind(member.Type));
    return MwParam_GetHandler(member.Type);
}

// Uses only the addresses of the class infos, so it does not need the set to be built. The list is
// not in type-code order and must not be indexed by code.
void MwParam_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CMwParam::ClassInfo,           &CMwParamClass::ClassInfo,       &CMwParamStruct::ClassInfo,
        &CMwParamAction::ClassInfo,     &CMwParamBool::ClassInfo,        &CMwParamEnum::ClassInfo,
        &CMwParamInteger::ClassInfo,    &CMwParamIntegerRange::ClassInfo, &CMwParamNatural::ClassInfo,
        &CMwParamNaturalRange::ClassInfo, &CMwParamReal::ClassInfo,      &CMwParamRealRange::ClassInfo,
        &CMwParamString::ClassInfo,     &CMwParamVec3::ClassInfo,        &CMwParamIso3::ClassInfo,
        &CMwParamColor::ClassInfo,      &CMwParamVec2::ClassInfo,        &CMwParamIso4::ClassInfo,
        &CMwParamVec4::ClassInfo,       &CMwParamDataRef::ClassInfo,     &CMwParamProc::ClassInfo,
        &CMwParamPtr::ClassInfo,        &CMwParamStringInt::ClassInfo,   &CMwParamQuat::ClassInfo,
        &CMwParamInt3::ClassInfo,       &CMwParamNat3::ClassInfo,        &CMwParamMwId::ClassInfo,
        &CMwParamInt2::ClassInfo,
    };
    CMwClassInfo_RegisterList(Classes, u32(std::size(Classes)));
}
