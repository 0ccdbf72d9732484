/*
 * Holds what entries of every kind share: the class test that decides whether an entry counts for
 * a given class, and the reference count that lets several sets hold one entry. A class passes
 * through its own id or through an ancestor's.
 */
#include "SystemParametrizationEntry.h"

#include "MwClassId.h"
#include "MwClassInfo.h"
#include "MwLegacyClassId.h"

CSystemParametrizationEntry::CSystemParametrizationEntry(u8 kind) : EntryKind(kind)
{
}

CSystemParametrizationEntry::~CSystemParametrizationEntry()
{
}

void CSystemParametrizationEntry::CopyFrom(const CSystemParametrizationEntry& other)
{
    // RefCount and EntryKind stay untouched, since the count belongs to this object's own holders.
    // ClassIds is copied as a pointer, so both entries then share one list.
    Key = other.Key;
    ClassIds = other.ClassIds;
}

namespace
{

bool IsListed(const u32* classIds, u32 classId)
{
    for (const u32* id = classIds; *id != MwClassId_None; id++)
        if (*id == classId)
            return true;
    return false;
}

} // namespace

bool CSystemParametrizationEntry::AppliesToClass(u32 classId) const
{
    if (classId == MwClassId_None || !ClassIds)
        return true;
    const u32 current = CMwClassId_RemapLegacy(classId);
    if (IsListed(ClassIds, current))
        return true;
    // Unregistered classes are judged by their own id alone.
    const CMwClassInfo* info = MwEngineManager_Get().FindRegisteredClass(current);
    // Starts at the parent because the class's own id was tested above.
    for (const CMwClassInfo* ancestor = info ? info->Parent : nullptr; ancestor; ancestor = ancestor->Parent)
        if (IsListed(ClassIds, ancestor->ClassId))
            return true;
    return false;
}

bool CSystemParametrizationEntry::AppliesToAnyClass(const u32* classIds, u32 count) const
{
    if (!classIds || count == 0)
        return true;
    for (u32 i = 0; i < count; i++)
        if (AppliesToClass(classIds[i]))
            return true;
    return false;
}

void CSystemParametrizationEntry::AddRef()
{
    if (RefCount < SystemParamEntry_RefCountLimit)
        RefCount++;
}

void CSystemParametrizationEntry::Release()
{
    // At the limit the true number of holders is no longer known, so the count is never lowered
    // again. At 0 the maker owns the entry, and a decrement would wrap.
    if (RefCount == 0 || RefCount == SystemParamEntry_RefCountLimit)
        return;
    if (--RefCount == 0)
        delete this;
}
