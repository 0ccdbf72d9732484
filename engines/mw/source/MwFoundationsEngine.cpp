// The Foundations engine (engine byte 0x01): the object model's own classes.
#include "MwEngine.h"
#include "MwNod.h"

// The registration list of the engine's classes, called by
// CMwNod::MwNod_StaticInit. Every class of the engine has one line here: the
// list is what keeps the classes' object files in the link.
void MwFoundationsEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CMwNod::ClassInfo,
        &CMwEngine::ClassInfo,
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
}
