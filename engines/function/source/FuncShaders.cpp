/*
 * Applies a list of shader functions to one target in list order, each with its own slot in a
 * state list that runs parallel to the children. The time, phase and init calls take the walk
 * guard, bring the state list to the current child count through PrepareState, then forward to the
 * children that are not null. Children are counted references, and a child that would make the
 * list contain itself is refused on loading, setting and adding. A separate search removes a layer
 * function by name from nested lists.
 */
#include "FuncShaders.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FuncArchive.h"
#include "FuncKeys.h"
#include "FuncMembers.h"
#include "FuncShaderLayerUV.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"

#include <cstring>

CFuncShadersState::~CFuncShadersState()
{
    Resize(0);
}

// Owns the child states: shrinking from 5 to 3 deletes slots 4 and 3, where a bare vector resize
// would only drop the pointers. Growth adds null slots, meaning a state not created yet.
void CFuncShadersState::Resize(u32 count)
{
    while (Children.size() > count)
    {
        delete Children.back();
        Children.pop_back();
    }
    Children.resize(count, nullptr);
}

CFuncShaders::CFuncShaders()
{
}

CFuncShaders::~CFuncShaders()
{
    ReleaseChildren();
}

MW_DEFINE_CLASS(CFuncShaders, 0x05014000, MwClass_Creatable, "FuncShader.Hvk");

MW_DEFINE_CHUNKS(CFuncShaders,
    {0x05014000, MwChunk_ReadWrite});

void CFuncShaders::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05014000:
            // The callback tests each child before it is accepted, because WouldCycle's own
            // recursion relies on the lists being acyclic. A refused child also raises a read
            // failure.
            FuncArchive_DoCountedNodArray(archive, this, "FuncShaders", FuncShaders, CFuncShader::ClassInfo.ClassId,
                                          [this](CMwNod* child) {
                                              if (!WouldCycle(child))
                                                  return true;
                                              ClassicLog_LogLinef("[Func] CFuncShaders: a list that holds itself "
                                                                  "is refused");
                                              ClassicArchive_OnReadFailure();
                                              return false;
                                          });
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncShaders::ReleaseChildren()
{
    MwNodArray_ReleaseAll(FuncShaders);
}

// Searches depth first from func for this list. Adding B to A is refused when B is A, or when B
// already holds A at some level. A null func gives false.
bool CFuncShaders::WouldCycle(const CMwNod* func) const
{
    // Lists are never cyclic (every insertion checks), so the walk ends; the
    // depth bound guards a tree built by other means.
    struct SWalk
    {
        static bool Holds(const CMwNod* list, const CMwNod* target, u32 depth)
        {
            if (list == target)
                return true;
            // Only nodes whose class id is exactly this class's are entered; other functions are
            // leaves.
            if (depth > 256 || !list || list->GetClassId() != CFuncShaders::ClassInfo.ClassId)
                return false;
            for (const CMwNod* child : static_cast<const CFuncShaders*>(list)->FuncShaders)
                if (Holds(child, target, depth + 1))
                    return true;
            return false;
        }
    };
    return SWalk::Holds(func, this, 0);
}

// Null, a cycle and a function already in the list are ignored without notice. The reference is
// taken only once the array has accepted the pointer, so a failed Add leaves the count balanced.
void CFuncShaders::AddShaderFunc(CFuncShader* func)
{
    if (!func || WouldCycle(func))
        return;
    for (CMwNod* child : FuncShaders)
        if (child == func)
            return;
    if (FuncShaders.Add(func))
        func->AddRef();
}

void CFuncShaders::RemoveChild(u32 index)
{
    if (index >= FuncShaders.Count)
        return;
    // The pointer leaves the array before its reference is released, since the release may destroy
    // the child.
    CMwNod* old = FuncShaders[index];
    FuncShaders.RemoveRange(index, 1);
    if (old)
        old->Release();
}

CFuncShaderState* CFuncShaders::CreateState(CMwNod*)
{
    CFuncShadersState* state = new CFuncShadersState();
    state->Resize(FuncShaders.Count);
    return state;
}

// Gives one slot per child, so callers index Children and FuncShaders with the same i. The resize
// must come before the walk: children receive the address of their slot, and a later resize could
// move the vector's storage.
CFuncShadersState* CFuncShaders::PrepareState(CMwNod* target, CFuncShaderState** state)
{
    EnsureState(target, state);
    CFuncShadersState* list = static_cast<CFuncShadersState*>(*state);
    if (list->Children.size() != FuncShaders.Count)
        list->Resize(FuncShaders.Count);
    return list;
}

u32 CFuncShaders::ApplyAtTime(u32 timeMs, CMwNod* target, CFuncShaderState** state)
{
    // Taken before the state is touched, so a refused walk creates and resizes nothing.
    CWalkGuard guard(*this);
    if (!guard.Entered)
        return 0;
    // Without a caller's state the whole state tree is temporary: deleting local also deletes the
    // child states through the list state's destructor. With a caller's state local stays null and
    // the delete does nothing.
    CFuncShaderState* local = nullptr;
    if (!state)
        state = &local;
    CFuncShadersState* list = PrepareState(target, state);
    for (u32 i = 0; i < FuncShaders.Count; i++)
        if (FuncShaders[i])
            static_cast<CFuncShader*>(FuncShaders[i])->ApplyAtTime(timeMs, target, &list->Children[i]);
    delete local;
    return 0;
}

u32 CFuncShaders::ApplyPhase(f32 phase, CMwNod* target, CFuncShaderState** state)
{
    CWalkGuard guard(*this);
    if (!guard.Entered)
        return 0;
    CFuncShaderState* local = nullptr;
    if (!state)
        state = &local;
    CFuncShadersState* list = PrepareState(target, state);
    for (u32 i = 0; i < FuncShaders.Count; i++)
    {
        CFuncShader* child = static_cast<CFuncShader*>(FuncShaders[i]);
        if (!child)
            continue;
        // The slot may still be null after a resize, so the child's state is made before its phase
        // is applied.
        child->EnsureState(target, &list->Children[i]);
        child->ApplyPhase(phase, target, &list->Children[i]);
    }
    delete local;
    return 0;
}

void CFuncShaders::InitState(CMwNod* target, CFuncShaderState** state)
{
    CWalkGuard guard(*this);
    if (!guard.Entered)
        return;
    // No temporary state is made here, unlike in the apply calls, since it would be thrown away as
    // soon as it was initialised.
    if (!state)
        return;
    CFuncShadersState* list = PrepareState(target, state);
    for (u32 i = 0; i < FuncShaders.Count; i++)
        if (FuncShaders[i])
            static_cast<CFuncShader*>(FuncShaders[i])->InitState(target, &list->Children[i]);
}

// Returns 1 if something was removed. A null *slot afterwards means the function itself matched;
// its reference is not released here, that is left to the slot's holder. For a list {A, {B, C}}
// and B's name, the nested call drops B and returns 1 with its slot intact, so the outer walk goes
// on and returns 1 too.
u32 CFuncShader_RemoveLayerFunc(CFuncShader** slot, CMwId layerName)
{
    if (!slot || !*slot)
        return 0;
    CFuncShader* func = *slot;
    if (func->GetClassId() == CFuncShaders::ClassInfo.ClassId)
    {
        CFuncShaders* list = static_cast<CFuncShaders*>(func);
        CFuncShaders::CWalkGuard guard(*list);
        if (!guard.Entered)
            return 0;
        // A nested list that drops one of its own children does not end the
        // walk, but it did remove something.
        u32 removed = 0;
        for (u32 i = 0; i < list->FuncShaders.Count; i++)
        {
            // The call works on a copy of the pointer, so a match clears only the copy and the
            // array still holds the pointer RemoveChild has to release.
            CFuncShader* copy = static_cast<CFuncShader*>(list->FuncShaders[i]);
            removed |= CFuncShader_RemoveLayerFunc(&copy, layerName);
            if (!copy && list->FuncShaders[i])
            {
                // The removal shifts the later children down, and the walk ends here, so at most
                // one direct child goes per call.
                list->RemoveChild(i);
                return 1;
            }
        }
        return removed;
    }
    // An unassigned name matches nothing; otherwise the whole text must be equal, case included.
    if (func->IsA(CFuncShaderLayerUV::ClassInfo.ClassId) && !layerName.IsUnassigned())
    {
        const char* name = layerName.GetName();
        if (name && std::strcmp(static_cast<CFuncShaderLayerUV*>(func)->LayerName.GetText(), name) == 0)
        {
            *slot = nullptr;
            return 1;
        }
    }
    return 0;
}

// Members

namespace {

enum : u32
{
    // Must stay equal to the index in the member table at the end, as the accessors compare the
    // path against it.
    MemberFuncShaders = 0,
};

} // namespace

// A path that goes on past the index is forwarded to that child; one that ends there replaces the
// reference. Without an index nothing changes and the answer is still MwParam_Ok.
u32 CFuncShaders::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberFuncShaders))
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        u32 index = 0;
        if (!FuncKeys_PopIndex(path, &index))
            return MwParam_Ok;
        // An index past the children names no slot.
        if (index >= FuncShaders.Count)
            return MwParam_UnknownMember;
        if (path->HasMore())
            return CMwNod_SetParamByPath(FuncShaders[index], path, value);
        CMwNod* nod = FuncMember_Nod(value);
        // A null node is allowed and empties the slot, which is why the walks skip null children.
        if (nod && (!nod->IsA(CFuncShader::ClassInfo.ClassId) || WouldCycle(nod)))
            return MwParam_UnknownMember;
        MwNod_SetRef(FuncShaders[index], nod);
        return MwParam_Ok;
    });
}

u32 CFuncShaders::AddParamItem(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberFuncShaders))
        return MwParam_UnknownMember;
    return FuncMember_Serve(path, [&]() -> u32 {
        u32 index = 0;
        if (FuncKeys_PopIndex(path, &index))
        {
            if (index >= FuncShaders.Count)
                return MwParam_UnknownMember;
            if (!path->HasMore())
                return MwParam_Ok;
            return CMwParamNodRef_AddByPath(&FuncShaders[index], path, value);
        }
        // The answer is MwParam_Ok whether or not the node was added.
        CMwNod* nod = FuncMember_Nod(value);
        // Lists are not nested through members.
        if (nod && nod->IsA(CFuncShader::ClassInfo.ClassId) && !nod->IsA(ClassInfo.ClassId))
            AddShaderFunc(static_cast<CFuncShader*>(nod));
        return MwParam_Ok;
    });
}

u32 CFuncShaders::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberFuncShaders))
        return MwParam_UnknownMember;
    return FuncMember_Serve(path, [&]() -> u32 {
        if (!path->HasMore())
        {
            if (!value)
                return MwParam_BadPath;
            // When the path ends at the member, value points to the index of the child to remove,
            // not to a node.
            const u32 index = *static_cast<const u32*>(value);
            if (index >= FuncShaders.Count)
                return MwParam_UnknownMember;
            if (FuncShaders[index] != this)
                RemoveChild(index);
            return MwParam_Ok;
        }
        // A longer path names a child by index, and the rest of it selects what to remove inside
        // that child.
        u32 index = 0;
        if (!FuncKeys_PopIndex(path, &index) || index >= FuncShaders.Count)
            return MwParam_UnknownMember;
        return CMwParamNodRef_RemoveByPath(&FuncShaders[index], path, value);
    });
}

MW_BEGIN_MEMBERS(CFuncShaders)
    MW_MEMBER_NODREF_ARRAY(0, FastArray, "FuncShaders", FuncShaders,
                           MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_Add | MwMemberFlag_Remove |
                               MwMemberFlag_ClassSet | MwMemberFlag_ClassAdd | MwMemberFlag_ClassRemove,
                           "FuncShader", CFuncShader),
MW_END_MEMBERS(CFuncShaders);
