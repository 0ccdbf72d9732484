#include "SystemParametrizationSeam.h"

#include "FastBuffer.h"
#include "MwClassId.h"
#include "MwClassInfo.h"

namespace
{

CFastBuffer<u32> NonParametrizedClasses;

bool IsListed(u32 classId)
{
    return NonParametrizedClasses.IndexOf(classId) != 0xFFFFFFFFu;
}

} // namespace

const CSystemParametrization* CSystemParametrization_GetCurrent()
{
    return nullptr;
}

void SystemParametrization_AddNonParametrizedClass(u32 classId)
{
    if (classId == MwClassId_None || IsListed(classId))
        return;
    NonParametrizedClasses.Add(classId);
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
    return NonParametrizedClasses.Count;
}

void SystemParametrization_ClearNonParametrizedClasses()
{
    NonParametrizedClasses.Free();
}
