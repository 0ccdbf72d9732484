#pragma once
// CMwCmdFastCall: a command that calls one method of one object.
//
// The method is kept as a plain function taking the object (a thunk), so that
// a command stays pointer-sized whatever the method's class:
//
//     CMwCmdFastCall* call = CMwCmdFastCall_Create(
//         monitor, &MwCmdFastCall_Thunk<CSystemMemoryMonitor, &CSystemMemoryMonitor::DoCheckpoint>, 1);
//     call->Install();
//
// Registered without a create function: fast calls are made only by
// CMwCmdFastCall_Create, never by class id.

#include "MwCmd.h"

using MwCmdFastCallMethod = void (*)(void* target);

// Buffer indexes from 128 on name the special buffers (index - 128).
constexpr u32 MwCmdFastCall_FirstSpecialIndex = 128;

// The thunk of a method of T that takes no argument.
template <class T, void (T::*Method)()>
void MwCmdFastCall_Thunk(void* target)
{
    (static_cast<T*>(target)->*Method)();
}

class CMwCmdFastCall : public CMwCmd
{
    MW_DECLARE_CLASS(CMwCmdFastCall, CMwCmd)
public:
    CMwCmdFastCall();
    ~CMwCmdFastCall() override;

    // Calls Method on Target when both are set.
    void Execute() override;

    // CmdBuffer by index in the global command-buffer core: below 128 a level
    // buffer, from 128 on the special buffer index - 128. An index the core has
    // no buffer for (or a core without buffers) leaves the command without one.
    void SetBufferByIndex(u32 bufferIndex);

    // Fields after those of CMwCmd.
    MwCmdFastCallMethod Method = nullptr;
    void* Target = nullptr; // not owned
};

// A new fast call (reference count 0) bound to its buffer by SetBufferByIndex.
// The caller installs it.
CMwCmdFastCall* CMwCmdFastCall_Create(void* target, MwCmdFastCallMethod method, u32 bufferIndex);
