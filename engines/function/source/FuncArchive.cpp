/*
 * Archives nod references whose class must match their field. Writing passes the reference
 * straight through; reading tests the nod first and stores null in place of a misfit.
 */
#include "FuncArchive.h"

#include "ClassicLog.h"
#include "MwNod.h"
#include "MwNodRef.h"

bool FuncArchive_CheckNodClass(const CMwNod* owner, const char* field, const CMwNod* nod, u32 classId)
{
    if (!nod || nod->IsA(classId))
        return true;
    // Logged before the failure path runs, since that may throw and the line would be lost.
    ClassicLog_LogLinef("[Func] %s: %s holds a %s where a nod of class %08X belongs", owner->GetClassInfo()->Name,
                        field, nod->GetClassInfo()->Name, classId);
    ClassicArchive_OnReadFailure();
    return false;
}

void FuncArchive_DoNodRefOfClass(CClassicArchive* archive, const CMwNod* owner, const char* field, CMwNod*& ref,
                                 u32 classId)
{
    if (archive->IsWriting)
    {
        archive->DoNodRef(ref);
        return;
    }
    CMwNod* nod = ref;
    archive->DoNodPtr(&nod);
    const bool accepted = !nod || nod->IsA(classId);
    // Dropped before the refusal: the failure path may not return.
    MwNod_SetRef(ref, accepted ? nod : nullptr);
    if (!accepted)
        FuncArchive_CheckNodClass(owner, field, nod, classId);
}
