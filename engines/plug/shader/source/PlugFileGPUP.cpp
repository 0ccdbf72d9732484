/*
 * Base for pixel-stage programs: the constructor sets the stage, and CheckCompiled resets its two
 * flag words when compiled code exists, then runs the inherited check either way.
 */
#include "PlugFileGPUP.h"

#include "MwMemberTable.h"

CPlugFileGPUP::CPlugFileGPUP()
{
    Stage = PlugGpuStage_Pixel;
}

CPlugFileGPUP::~CPlugFileGPUP()
{
}

MW_DEFINE_CLASS(CPlugFileGPUP, PlugClassId_FileGPUP, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileGPUP);

void CPlugFileGPUP::CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg)
{
    if (Compiled && !Compiled->Code.empty())
    {
        FlagWord0 = 0;
        FlagWord1 = 0;
    }
    Super::CheckCompiled(platform, version, context, arg);
}

MW_DEFINE_NO_MEMBERS(CPlugFileGPUP);
