#include "ClassicStatus.h"

#include "FastString.h"

static ClassicStatusHook ClassicStatus_Hook = nullptr;
static void* ClassicStatus_HookHandle = nullptr;

CFastString& ClassicStatus_GetText()
{
    // Made on first use, so that no other static depends on the order of
    // static initialisation.
    static CFastString text;
    return text;
}

void ClassicStatus_SetHook(ClassicStatusHook hook, void* handle)
{
    ClassicStatus_Hook = hook;
    ClassicStatus_HookHandle = hook ? handle : nullptr;
}

void ClassicStatus_Notify()
{
    if (ClassicStatus_Hook)
        ClassicStatus_Hook(ClassicStatus_HookHandle, ClassicStatus_GetText());
}
