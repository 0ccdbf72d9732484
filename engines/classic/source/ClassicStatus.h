#pragma once
// The process-wide status text: a one-line description of what a long operation
// is doing ("CMwCmdBufferCore Paused"). Whoever changes it calls
// ClassicStatus_Notify so that a host application, if it registered a hook,
// can show it. This program registers none. The text and the hook belong to
// the main thread.

#include "ClassicTypes.h"

class CFastString;

using ClassicStatusHook = void (*)(void* handle, const CFastString& statusText);

// The status text (empty at first).
CFastString& ClassicStatus_GetText();
// Registers the hook and the handle handed back to it; a null hook removes it.
void ClassicStatus_SetHook(ClassicStatusHook hook, void* handle);
// Calls the registered hook with its handle and the status text; nothing
// without a hook.
void ClassicStatus_Notify();
