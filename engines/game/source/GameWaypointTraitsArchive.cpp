/*
 * Wraps a nod's chunk stream in a memory block inside an outer archive. When reading, the
 * constructor takes in the whole block and ReadInto parses it from Memory; when writing, nods are
 * archived into Memory and the destructor sends it out. DoNodPtr recurses through nested nods, and
 * Depth and Broken are shared by the levels.
 */
#include "GameWaypointTraitsArchive.h"

#include "ClassicLog.h"
#include "MwClassId.h"
#include "MwClassInfo.h"
#include "MwNod.h"
#include "MwNodRef.h"

CGameWaypointTraitsArchive::CGameWaypointTraitsArchive(CClassicArchive* outer) : Outer(outer)
{
    IsWriting = outer->IsWriting;
    IsText = 0;
    FilterR = outer->FilterR;
    if (!IsWriting)
    {
        u32 unused = 0;
        outer->DoNat32(&unused);
        // The whole block leaves the outer stream here, so a later failure inside it cannot shift
        // what follows.
        Memory.Archive(*outer);
        Memory.Rewind();
    }
    AttachBuffer(&Memory);
}

CGameWaypointTraitsArchive::~CGameWaypointTraitsArchive()
{
    DetachBuffer(true);
    if (IsWriting)
    {
        u32 zero = 0;
        Outer->DoNat32(&zero);
        Memory.Archive(*Outer);
    }
    else
    {
        MwNodBuffer_ReleaseAll(Nods);
    }
}

bool CGameWaypointTraitsArchive::CanCreate(u32 classId) const
{
    if ((classId & MwClassId_EngineMask) == MwEngineId_System)
        return false;
    const CMwClassInfo* info = CMwEngineManager_FindClassInfo(classId);
    return info && info->Create;
}

void CGameWaypointTraitsArchive::DoNodPtr(CMwNod** nod)
{
    if (IsWriting)
    {
        CMwNod* written = *nod;
        WriteNat32(written ? written->GetClassId() : 0xFFFFFFFFu);
        if (!written)
            return;
        Nods.Add(written);
        written->Archive(this);
        return;
    }
    *nod = nullptr;
    u32 classId = 0xFFFFFFFFu;
    if (Broken || !ReadNat32(&classId) || classId == 0xFFFFFFFFu)
        return;
    // Depth is 0 for the outermost reference, so nods are created at depths 0 to 15 and one inside
    // the sixteenth is refused.
    if (Depth >= GameWaypointTraits_MaxDepth || !CanCreate(classId))
    {
        // What follows is a chunk stream without a size: nothing after it can
        // be found, so the block stops here.
        Broken = true;
        ClassicArchive_OnReadFailure();
        return;
    }
    CMwNod* created = CMwNod_CreateByClassId(classId);
    // Nods takes its reference before the nod's own stream is read, so the destructor also
    // releases a nod whose read failed.
    MwNodBuffer_AddNod(Nods, created);
    Depth++;
    if (created->Archive(this) != 0)
        Broken = true;
    Depth--;
    *nod = created;
}

bool CGameWaypointTraitsArchive::ReadInto(CMwNod* nod)
{
    CClassicArchiveContainedReads contained;
    const u32 result = nod->Archive(this);
    return result == 0 && !Broken && !contained.Failed();
}
