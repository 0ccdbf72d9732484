#include "FuncArchive.h"

#include "ClassicLog.h"
#include "MwNod.h"
#include "MwNodRef.h"

bool FuncArchive_CheckNodClass(const CMwNod* owner, const char* field, const CMwNod* nod, u32 classId)
{
    if (!nod || nod->IsA(classId))
        return true;
    ClassicLog_LogLinef("[Func] %s: %s holds a %s where a nod of class %08X belongs", owner->GetClassInfo()->Name,
                        field, nod->GetClassInfo()->Name, classId);
    ClassicArchive_OnReadFailure();
    return false;
}

void FuncArchive_DoNodRefOfClass(CClassicArchive* archive, const CMwNod* owner, const char* field, CMwNod*& ref,
                                 u32 classId)
{
    archive->DoNodRef(ref);
    if (!archive->IsWriting && !FuncArchive_CheckNodClass(owner, field, ref, classId))
        MwNod_SetRef(ref, nullptr);
}
