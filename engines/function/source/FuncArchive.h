#pragma once
// Archive pieces the Function classes share: vectors and colours one real at a
// time, and the check of a nod reference read from a file against the class
// its field holds.

#include "ClassicArchive.h"
#include "FastArray.h"
#include "GmVec.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

class CMwNod;

inline void FuncArchive_DoVec2(CClassicArchive* archive, GmVec2& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
}

inline void FuncArchive_DoVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

inline void FuncArchive_DoReals(CClassicArchive* archive, f32* values, u32 count)
{
    for (u32 i = 0; i < count; i++)
        archive->DoReal(&values[i]);
}

// True when nod is null or of classId. Otherwise the read is refused: a line
// names the owner, the field and the class met, and the archive's read-failure
// path runs (which aborts an object-file load by throwing). The nod must not
// be held when this is called.
bool FuncArchive_CheckNodClass(const CMwNod* owner, const char* field, const CMwNod* nod, u32 classId);

// A counted reference of a field that holds nods of classId, through
// DoNodRef; a nod of another class read is refused (above) and released.
void FuncArchive_DoNodRefOfClass(CClassicArchive* archive, const CMwNod* owner, const char* field, CMwNod*& ref,
                                 u32 classId);

// A list of counted references (count, then each through DoNodPtr). Reading
// releases the held nods first and keeps, with a reference each, the nods of
// classId that accept(nod) takes; the others are refused as above and their
// slots stay null. Whatever the failure path interrupts, the list holds
// counted nods only.
template <class TAccept>
void FuncArchive_DoCountedNodArray(CClassicArchive* archive, const CMwNod* owner, const char* field,
                                   CFastArray<CMwNod*>& nods, u32 classId, TAccept&& accept)
{
    if (archive->IsWriting)
    {
        MwNodArray_Archive(nods, archive);
        return;
    }
    MwNodArray_ReleaseAll(nods);
    CFastArray<CMwNod*> read; // the archive's pointers, not counted
    MwNodArray_Archive(read, archive);
    if (!nods.SetCount(read.Count))
        return;
    for (u32 i = 0; i < read.Count; i++)
    {
        CMwNod* nod = read[i];
        if (nod && FuncArchive_CheckNodClass(owner, field, nod, classId) && accept(nod))
        {
            nod->AddRef();
            nods[i] = nod;
        }
    }
}

inline void FuncArchive_DoCountedNodArray(CClassicArchive* archive, const CMwNod* owner, const char* field,
                                          CFastArray<CMwNod*>& nods, u32 classId)
{
    FuncArchive_DoCountedNodArray(archive, owner, field, nods, classId, [](CMwNod*) { return true; });
}
