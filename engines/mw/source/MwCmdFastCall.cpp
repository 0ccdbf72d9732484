/*
 * Makes commands that call one function on one target and binds them to a buffer of the global
 * core. The buffer is looked up at creation, so the core's buffers must exist by then; a later
 * Install puts the command there.
 */
#include "MwCmdFastCall.h"

#include "MwCmdBuffer.h"
#include "MwCmdBufferCore.h"
#include "MwMemberTable.h"

CMwCmdFastCall::CMwCmdFastCall()
{
}

CMwCmdFastCall::~CMwCmdFastCall()
{
}

MW_DEFINE_CLASS(CMwCmdFastCall, 0x01012000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmdFastCall);
MW_DEFINE_NO_MEMBERS(CMwCmdFastCall);

void CMwCmdFastCall::Execute()
{
    if (Method && Target)
        Method(Target);
}

void CMwCmdFastCall::SetBufferByIndex(u32 bufferIndex)
{
    const CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    const bool special = bufferIndex >= MwCmdFastCall_FirstSpecialIndex;
    const CFastArray<CMwCmdBuffer*>& buffers = special ? core->SpecialBuffers : core->LevelBuffers;
    const u32 index = special ? bufferIndex - MwCmdFastCall_FirstSpecialIndex : bufferIndex;
    // Index 130 gives special buffer 2. With 37 level buffers, 37 to 127 give null, and Install
    // then does nothing.
    CmdBuffer = index < buffers.Count ? buffers.Items[index] : nullptr;
}

CMwCmdFastCall* CMwCmdFastCall_Create(void* target, MwCmdFastCallMethod method, u32 bufferIndex)
{
    CMwCmdFastCall* call = new CMwCmdFastCall();
    call->Target = target;
    call->Method = method;
    call->SetBufferByIndex(bufferIndex);
    return call;
}
