#pragma once
// The template of PlugAnimFileItem.h that needs the archive, for the sources
// of the items.

#include "ClassicArchive.h"
#include "PlugAnimFileItem.h"

template <class T>
void PlugAnim_ArchivePosition(CClassicArchive* archive, const CFastBuffer<T*>& list, T*& target, const char* what)
{
    u32 position = 0xFFFFFFFFu;
    if (archive->IsWriting)
    {
        if (target)
            position = list.IndexOf(target);
        archive->DoNat32(&position);
        return;
    }
    archive->DoNat32(&position);
    if (position == 0xFFFFFFFFu)
    {
        target = nullptr;
        return;
    }
    if (position >= list.Count)
        PlugAnim_Refuse("%s position %u beyond the %u of its list", what, position, list.Count);
    target = list[position];
}
