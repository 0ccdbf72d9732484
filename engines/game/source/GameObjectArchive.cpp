/*
 * Reads and writes the small pieces that the physics and visual models have in common, with one
 * function for both directions, told apart by IsWriting. On reading, a list is emptied, its stored
 * count is checked against the stream, and only then is it refilled, so a count that cannot fit
 * leaves it empty and returns false. Callers must stop on false, because the stream then no longer
 * stands at the next field.
 */
#include "GameObjectArchive.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "PlugFileImg.h"
#include "PlugGameplayArchive.h"
#include "PlugTriggerAction.h"

#include <cstring>

void GameObject_DoRefNod(CClassicArchive* archive, PathNodRef& ref, u32 classId, u32 chunkId)
{
    // The local pointer holds its own count across the call, which may put another nod in it when
    // reading. SetNod then gives ref its hold, and the Release at the end gives back whichever nod
    // the local has by then.
    CMwNod* nod = ref.Nod;
    if (nod)
        nod->AddRef();
    PlugGameplay_DoClassRef(archive, nod, classId, chunkId);
    if (!archive->IsWriting)
        ref.SetNod(nod);
    if (nod)
        nod->Release();
}

void GameObject_DoPathThenNod(CClassicArchive* archive, PathNodRef& ref, u32 classId, u32 chunkId)
{
    // The text passes first because its length decides whether a nod follows. A path read from the
    // stream clears the nod, so an earlier one cannot stay beside the new path.
    archive->DoStringInt(&ref.Text);
    if (ref.Text.GetLength() == 0)
        GameObject_DoRefNod(archive, ref, classId, chunkId);
    else if (!archive->IsWriting)
        ref.SetNod(nullptr);
}

bool GameObject_ArchiveLights(CClassicArchive* archive, SGameLightBall& light, u32& count)
{
    u32 stored = count;
    archive->DoNat32(&stored);
    // A record is 32 bytes: one u32 and seven floats, 4 + 7 * 4.
    if (!archive->IsWriting && !archive->CheckCountRead(stored, 32))
        return false;
    if (!archive->IsWriting && stored > 1)
        ClassicLog_LogLinef("[GameObject] %u lights stored where one fits: the first is kept", stored);
    for (u32 i = 0; i < stored; i++)
    {
        // Extra records go to scratch so that their bytes are still consumed: with a count of 3,
        // record 0 fills light and records 1 and 2 only move the stream on.
        SGameLightBall scratch;
        SGameLightBall& record = i == 0 ? light : scratch;
        u32 dropped = 0;
        archive->DoNat32(&dropped);
        archive->DoReal(&record.Pos.x);
        archive->DoReal(&record.Pos.y);
        archive->DoReal(&record.Pos.z);
        archive->DoReal(&record.Radius);
        archive->DoReal(&record.Color.x);
        archive->DoReal(&record.Color.y);
        archive->DoReal(&record.Color.z);
    }
    if (!archive->IsWriting)
        count = stored > 0 ? 1 : 0;
    return true;
}

void GameObject_ArchiveParticleAlive(CClassicArchive* archive, CFastStringInt& path, CMwNod* nod, GmVec3& pos,
                                     bool withPos)
{
    if (archive->IsWriting && nod && nod->Fid)
        PlugGameplay_NameOfFid(nod->Fid, path);
    archive->DoStringInt(&path);
    if (path.GetLength() > 0 && withPos)
    {
        archive->DoReal(&pos.x);
        archive->DoReal(&pos.y);
        archive->DoReal(&pos.z);
    }
}

void GameObject_ArchiveSmashParticle(CClassicArchive* archive, CFastStringInt& ref)
{
    archive->DoStringInt(&ref);
    if (ref.GetLength() > 0)
    {
        CMwId dropped;
        dropped.Archive(archive);
    }
}

bool GameObject_ArchiveSprites(CClassicArchive* archive, CFastBuffer<PathNodRef>& sprites, u32 chunkId)
{
    u32 count = sprites.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        sprites.SetCount(0);
        // Each sprite takes at least its path's length word.
        if (!archive->CheckCountRead(count, 4))
            return false;
        sprites.SetCount(count);
    }
    for (u32 i = 0; i < count; i++)
        GameObject_DoPathThenNod(archive, sprites[i], PlugClassId_FileImg, chunkId);
    return true;
}

bool GameObject_StartsWithNoCase(const CFastStringInt& text, const char* prefix)
{
    CFastStringInt head;
    head.SetAscii(prefix, u32(std::strlen(prefix)));
    // The length test comes first so that the comparison never covers more characters than text
    // has.
    return text.GetLength() >= head.GetLength() &&
           text.CompareNoCase(head.GetText(), head.GetLength(), head.GetLength()) == 0;
}

bool GameObject_ArchiveTriggers(CClassicArchive* archive, CFastBuffer<CMwNod*>& triggers, s32 triggerVersion)
{
    u32 count = triggers.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        MwNodBuffer_ReleaseAll(triggers);
        // A trigger action takes at least one word.
        if (!archive->CheckCountRead(count, 4))
            return false;
        // Each entry exists and carries the list's count before the shared loop below fills it
        // from the stream.
        for (u32 i = 0; i < count; i++)
        {
            CMwNod* trigger = PlugGameplay_CreateByClassId(PlugClassId_TriggerAction);
            trigger->AddRef();
            triggers.Add(trigger);
        }
    }
    for (u32 i = 0; i < count; i++)
        if (CPlugTriggerAction* trigger = MwNod_Cast<CPlugTriggerAction>(triggers[i]))
            trigger->Archive(archive, triggerVersion);
    return true;
}
