// The Foundations engine (engine byte 0x01): the object model's own classes.
#include "MwFoundationsEngine.h"

#include "MwClassInfoViewer.h"
#include "MwCmd.h"
#include "MwCmdBlock.h"
#include "MwCmdBlockMain.h"
#include "MwCmdBuffer.h"
#include "MwCmdBufferCore.h"
#include "MwCmdFastCall.h"
#include "MwCmdFastCallStatic.h"
#include "MwCmdFastCallStaticParam.h"
#include "MwCmdFastCallUser.h"
#include "MwCmdFiber.h"
#include "MwEngine.h"
#include "MwNod.h"
#include "MwParamPrototypeSet.h"
#include "MwRefBuffer.h"
#include "MwRefBufferSelect.h"

// The registration list of the engine's classes, called by
// CMwNod::MwNod_StaticInit. Every class of the engine has one line here: the
// list is what keeps the classes' object files in the link.
void MwFoundationsEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CMwNod::ClassInfo,
        &CMwEngine::ClassInfo,
        &CMwCmd::ClassInfo,
        &CMwCmdFastCall::ClassInfo,
        &CMwCmdBuffer::ClassInfo,
        &CMwCmdFiber::ClassInfo,
        &CMwCmdBufferCore::ClassInfo,
        &CMwClassInfoViewer::ClassInfo,
        &CMwRefBuffer::ClassInfo,
        &CMwCmdBlock::ClassInfo,
        &CMwCmdBlockMain::ClassInfo,
        &CMwCmdFastCallUser::ClassInfo,
        &CMwRefBufferSelect::ClassInfo,
        &CMwCmdFastCallStatic::ClassInfo,
        &CMwCmdFastCallStaticParam::ClassInfo,
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
    // The member type handlers (CMwParam and its subclasses), listed with their
    // prototype set.
    MwParam_RegisterClasses();
}
