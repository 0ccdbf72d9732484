/*
 * Keeps a table from wrapper class to wrapped class, which tells what class a wrapper's file
 * stands for. SystemNodWrapper_SetWrappedClass fills it, and the lookup climbs the class chain
 * from the class asked about to find the nearest record.
 */
#include "SystemNodWrapper.h"

#include "FastBuffer.h"
#include "MwClassInfo.h"

namespace
{

struct SWrappedClass
{
    u32 WrapperClassId;
    u32 WrappedClassId;
};

CFastBuffer<SWrappedClass> WrappedClasses;

const SWrappedClass* FindRecord(u32 wrapperClassId)
{
    for (const SWrappedClass& record : WrappedClasses)
        if (record.WrapperClassId == wrapperClassId)
            return &record;
    return nullptr;
}

} // namespace

CSystemNodWrapper::CSystemNodWrapper()
{
}

CSystemNodWrapper::~CSystemNodWrapper()
{
}

MW_DEFINE_CLASS(CSystemNodWrapper, SystemClassId_NodWrapper, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemNodWrapper);

CMwNod* CSystemNodWrapper::GetWrappedNod()
{
    return nullptr;
}

CMwNod* CSystemNodWrapper::TakeWrappedNod()
{
    return nullptr;
}

void SystemNodWrapper_SetWrappedClass(u32 wrapperClassId, u32 wrappedClassId)
{
    if (SWrappedClass* record = const_cast<SWrappedClass*>(FindRecord(wrapperClassId)))
    {
        // Replacing in place keeps one record per wrapper, so the linear search cannot meet an
        // outdated one.
        record->WrappedClassId = wrappedClassId;
        return;
    }
    WrappedClasses.Add(SWrappedClass{wrapperClassId, wrappedClassId});
}

u32 SystemNodWrapper_GetWrappedClassId(u32 classId)
{
    const CMwClassInfo* info = MwEngineManager_Get().FindRegisteredClass(classId);
    if (!info || !info->IsA(SystemClassId_NodWrapper))
        return classId;
    // The nearest class is tried first, so a derived wrapper's own record wins over its parent's;
    // the climb ends at the wrapper base, after trying that too.
    for (const CMwClassInfo* c = info; c; c = c->Parent)
    {
        if (const SWrappedClass* record = FindRecord(c->ClassId))
            return record->WrappedClassId;
        if (c->ClassId == SystemClassId_NodWrapper)
            break;
    }
    return classId;
}

void SystemNodWrapper_ClearWrappedClasses()
{
    WrappedClasses.Free();
}
