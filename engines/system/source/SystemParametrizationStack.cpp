#include "SystemParametrizationStack.h"

#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "FastBuffer.h"
#include "MwClassId.h"
#include "MwClassInfo.h"
#include "SystemFid.h"
#include "SystemParametrization.h"

namespace
{

// Function-local statics: the sets are used by fids made during static
// initialisation of other modules as well.
CSystemParametrization& BaseSet()
{
    static CSystemParametrization set(0);
    return set;
}

CSystemParametrization& DefaultSet()
{
    static CSystemParametrization set(1);
    return set;
}

CFastBuffer<CSystemParametrization*>& Stack()
{
    static CFastBuffer<CSystemParametrization*> stack;
    return stack;
}

CFastBuffer<u32>& NonParametrizedClasses()
{
    static CFastBuffer<u32> classes;
    return classes;
}

u32 VariantCounter = 0;
bool HooksInstalled = false;

bool IsMainThread()
{
    const CClassicThreadContext* context = ClassicThreadContext_Get();
    return context && context->Info && context->Info->IsMainThread;
}

bool IsListed(u32 classId)
{
    return NonParametrizedClasses().IndexOf(classId) != 0xFFFFFFFFu;
}

// The fids keep null for the default set and a set of their own otherwise.
bool IsDefaultForm(const CSystemParametrization& set)
{
    return set.KeepNeutral && set.GetEntryCount() == 0;
}

CSystemParametrization* FidCopyDefault()
{
    return nullptr;
}

void FidDestroy(CSystemParametrization* set)
{
    delete set;
}

CSystemParametrization* FidCopy(const CSystemParametrization* set)
{
    if (!set || IsDefaultForm(*set))
        return nullptr;
    return new CSystemParametrization(*set);
}

bool FidHasActiveEntries(const CSystemParametrization* set)
{
    return set && set->HasActiveEntries();
}

bool FidMatches(const CSystemParametrization* set, const CSystemParametrization* fidSet, u32 classId,
                bool allowExtra)
{
    return SystemParametrization_OrDefault(set).Matches(SystemParametrization_OrDefault(fidSet), classId,
                                                         allowExtra);
}

// The fids ask this module for their sets from the first use of a set on.
// Until then every fid holds null, the default set, which is what the hooks
// keep for it too.
void InstallFidHooks()
{
    if (HooksInstalled)
        return;
    HooksInstalled = true;
    SSystemFidParamHooks hooks;
    hooks.CopyDefault = FidCopyDefault;
    hooks.Destroy = FidDestroy;
    hooks.Copy = FidCopy;
    hooks.HasActiveEntries = FidHasActiveEntries;
    hooks.Matches = FidMatches;
    SystemFid_SetParamHooks(hooks);
}

// The new top of a push: base, then the entries of over added on top of it.
void PushCombined(const CSystemParametrization& base, const CSystemParametrization& over)
{
    CSystemParametrization* top = new CSystemParametrization(base);
    for (CSystemParametrizationEntry* entry : over.Entries)
        top->AddEntry(entry);
    top->KeepNeutral = 0;
    top->FilterForClass(MwClassId_None);
    Stack().Add(top);
}

const CSystemParametrization& TopOrBase()
{
    CSystemParametrization* const* top = Stack().GetLast();
    return top ? **top : BaseSet();
}

} // namespace

void SystemParametrization_StaticInit()
{
    InstallFidHooks();
    Stack().ReserveExact(SystemParametrization_StackReserve);
}

void SystemParametrization_StaticShutdown()
{
    for (CSystemParametrization* set : Stack())
        delete set;
    Stack().Free();
}

const CSystemParametrization* CSystemParametrization_GetCurrent()
{
    InstallFidHooks();
    if (!IsMainThread())
        return &BaseSet();
    return &TopOrBase();
}

void CSystemParametrization_PushCurrent(const CSystemParametrization* set, bool merge)
{
    if (!IsMainThread())
        return;
    InstallFidHooks();
    const CSystemParametrization& given = SystemParametrization_OrDefault(set);
    if (merge)
        PushCombined(TopOrBase(), given);
    else
        PushCombined(given, TopOrBase());
}

void CSystemParametrization_PushForClass(u32 classId)
{
    if (!IsMainThread() || Stack().Count == 0)
        return;
    CSystemParametrization* top = new CSystemParametrization(TopOrBase());
    top->FilterForClass(classId);
    Stack().Add(top);
}

void CSystemParametrization_PushDefault()
{
    if (!IsMainThread())
        return;
    InstallFidHooks();
    Stack().Add(new CSystemParametrization(BaseSet()));
}

void CSystemParametrization_PopCurrent()
{
    if (!IsMainThread() || Stack().Count == 0)
        return;
    delete *Stack().GetLast();
    Stack().Count--;
}

void CSystemParametrization_PopForClass()
{
    CSystemParametrization_PopCurrent();
}

u32 CSystemParametrization_GetStackDepth()
{
    return Stack().Count;
}

const CSystemParametrization& SystemParametrization_GetBaseSet()
{
    return BaseSet();
}

const CSystemParametrization& SystemParametrization_GetDefaultSet()
{
    return DefaultSet();
}

void SystemParametrization_SetFidSet(CSystemFid* fid, const CSystemParametrization* set)
{
    if (!fid)
        return;
    InstallFidHooks();
    CSystemParametrization* copy = FidCopy(set);
    delete fid->ParamSet;
    fid->ParamSet = copy;
}

// Classes without parametrization.

void SystemParametrization_AddNonParametrizedClass(u32 classId)
{
    if (classId == MwClassId_None || IsListed(classId))
        return;
    NonParametrizedClasses().Add(classId);
}

bool SystemParametrization_IsNonParametrizedClass(u32 classId)
{
    if (classId == MwClassId_None)
        return false;
    if (IsListed(classId))
        return true;
    // The list names base classes (all image files, all containers): their
    // subclasses are exempt too. Unregistered ids are judged by the list alone.
    const CMwClassInfo* info = MwEngineManager_Get().FindRegisteredClass(classId);
    for (const CMwClassInfo* ancestor = info ? info->Parent : nullptr; ancestor; ancestor = ancestor->Parent)
        if (IsListed(ancestor->ClassId))
            return true;
    return false;
}

u32 SystemParametrization_GetNonParametrizedClassCount()
{
    return NonParametrizedClasses().Count;
}

void SystemParametrization_ClearNonParametrizedClasses()
{
    NonParametrizedClasses().Free();
}

// Variants.

u32 SystemParametrization_TakeVariantNumber()
{
    return VariantCounter++;
}

u32 SystemParametrization_GetVariantCounter()
{
    return VariantCounter;
}
