#pragma once
// The prototype set: the one handler instance of every member type.
//
// MwParam_HandlerTable[code] is the handler of type code code (0 to 105), in
// type-code order: entry 0 the Action handler, 105 the Ptr handler, entries 26,
// 47 and 53 the range handlers. Beside the table the set holds the counting
// handlers that member tables choose for counted nod fields and arrays of counted
// nods (CMwParamNodRef and the containers over it); they have no type code of
// their own and answer as type 6 and its containers.
//
// Lifetime: CMwParamPrototypeSet_Build constructs the instances in place, in
// type-code order, at explicit start-up (MwMembers_StaticInit, from
// CMwNod::MwNod_StaticInit), so that no order of static initialisation matters; CMwParamPrototypeSet_Destroy (at the
// end of the run, or at exit) destroys them in reverse order. Until Build and
// after Destroy every entry is null. The handlers keep no state, so the set is
// read-only between the two.

#include "MwMemberInfo.h"

class CMwParam;

extern CMwParam* MwParam_HandlerTable[MwMemberType_Count];

// The handler of a type code, or null (no such code, or no set).
inline CMwParam* MwParam_GetHandler(u32 code)
{
    return code < MwMemberType_Count ? MwParam_HandlerTable[code] : nullptr;
}
// The counting nod-reference handler, and the counting containers of nods.
CMwParam* MwParam_GetCountedNodRefHandler();
CMwParam* MwParam_GetCountedNodArrayHandler(EMwContainerKind kind);
// The handler a descriptor is served by: the counting ones for counted nods,
// else the table's entry for its type.
CMwParam* MwParam_GetHandlerFor(const CMwMemberInfo& member);

// True once built. Building twice does nothing; the first build registers
// CMwParamPrototypeSet_Destroy to run at exit.
bool CMwParamPrototypeSet_Build();
void CMwParamPrototypeSet_Destroy();

// The handler classes' lines of the Foundations engine's registration list
// (CMwParam, CMwParamClass ... CMwParamInt2; the containers and CMwParamNodRef
// are not registered): called by the engine's registration list
// (MwFoundationsEngine_RegisterClasses, from CMwNod::MwNod_StaticInit), which
// then builds the set through MwMembers_StaticInit.
void MwParam_RegisterClasses();
