#pragma once
// Archive pieces the Function classes share: vectors and colours one real at a
// time, and the check of a nod reference read from a file against the class
// its field holds.

#include "ClassicArchive.h"
#include "GmVec.h"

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
// path runs (which aborts an object-file load). The caller then drops the nod.
bool FuncArchive_CheckNodClass(const CMwNod* owner, const char* field, const CMwNod* nod, u32 classId);

// A counted reference of a field that holds nods of classId, through
// DoNodRef; a nod of another class read is refused (above) and released.
void FuncArchive_DoNodRefOfClass(CClassicArchive* archive, const CMwNod* owner, const char* field, CMwNod*& ref,
                                 u32 classId);
