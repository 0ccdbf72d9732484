#include "MwCmdFastCall.h"

#include "MwCmdBuffer.h"
#include "MwCmdBufferCore.h"

CMwCmdFastCall::CMwCmdFastCall()
{
}

CMwCmdFastCall::~CMwCmdFastCall()
{
}

MW_DEFINE_CLASS(CMwCmdFastCall, 0x01012000, "CMwCmdFastCall", MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmdFastCall);

void CMwCmdFastCall::Execute()
{
    if (Method && Target)
        Method(Target);
}

// Index 128 and up name the special buffers.
constexpr u32 MwCmdBuffer_FirstSpecialIndex = 128;

void CMwCmdFastCall::SetBufferByIndex(u32 bufferIndex)
{
    const CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    const CFastArray<CMwCmdBuffer*>& buffers =
        bufferIndex < MwCmdBuffer_FirstSpecialIndex ? core->LevelBuffers : core->SpecialBuffers;
    const u32 index = bufferIndex < MwCmdBuffer_FirstSpecialIndex ? bufferIndex : bufferIndex - MwCmdBuffer_FirstSpecialIndex;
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
