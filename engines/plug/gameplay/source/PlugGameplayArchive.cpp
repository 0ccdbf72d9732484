/*
 * Shared load and save steps for gameplay data: references checked by class, lists with a count in
 * front, and file names relative to the data root. Each archive helper serves both directions and
 * branches on IsWriting where reading needs checks. A nod of the wrong class is dropped and
 * reported through the archive's read-failure path, and the list reader notices this by comparing
 * failure counts. The name helpers turn a file into a stored name and back.
 */
#include "PlugGameplayArchive.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "MwClassId.h"
#include "MwClassInfo.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "SystemEngine.h"
#include "SystemFid.h"

namespace
{

const char* ClassName(const CMwNod* nod)
{
    // Classes may register an empty name, so the first character is tested as well as the pointer.
    const CMwClassInfo* info = nod->GetClassInfo();
    return info && info->Name[0] ? info->Name : "nameless class";
}

// The read nod is not a classId nod: dropped, and the load fails.
void RefuseClass(CMwNod*& ref, u32 classId, u32 chunkId)
{
    // Logged before the reference is dropped, because the message takes the class name and id from
    // the nod.
    ClassicLog_LogLinef("[CrashInfo] ChunkId: %08X holds a %s (%08X) where a %08X is expected", chunkId,
                        ClassName(ref), ref->GetClassId(), classId);
    MwNod_SetRef(ref, nullptr);
    ClassicArchive_OnReadFailure();
}

bool IsOfClass(const CMwNod* nod, u32 classId)
{
    // Null passes for every class: an empty reference is valid data, not a mismatch.
    return !nod || classId == MwClassId_None || nod->IsA(classId);
}

bool IsSeparator(u16 c)
{
    return c == '\\' || c == '/';
}

CSystemFids* DataRoot()
{
    CSystemEngine* system = SystemEngine_Get();
    return system ? system->GetRoot(SystemFidRoot_Data) : nullptr;
}

} // namespace

void PlugGameplay_DoClassRef(CClassicArchive* archive, CMwNod*& ref, u32 classId, u32 chunkId)
{
    archive->DoNodRef(ref);
    if (!archive->IsWriting && !IsOfClass(ref, classId))
        RefuseClass(ref, classId, chunkId);
}

void PlugGameplay_DoDroppedRef(CClassicArchive* archive)
{
    CMwNod* dropped = nullptr;
    archive->DoNodRef(dropped);
    MwNod_SetRef(dropped, nullptr);
}

bool PlugGameplay_ArchiveClassRefs(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods, u32 classId,
                                   u32 chunkId)
{
    if (archive->IsWriting)
    {
        u32 count = nods.GetCount();
        archive->DoNat32(&count);
        for (u32 i = 0; i < count; i++)
            archive->DoNodRef(nods[i]);
        return true;
    }
    MwNodBuffer_ReleaseAll(nods);
    u32 count = 0;
    // Each reference takes at least one word.
    if (!archive->ReadNat32(&count) || !archive->CheckCountRead(count, archive->GetNodRefBytes()))
        return false;
    // PlugGameplay_DoClassRef returns nothing, so a failure shows only as a change in this count.
    // It is taken just before the loop, so that earlier failures do not stop this list.
    const u32 failures = ClassicArchive_GetReadFailureCount();
    for (u32 i = 0; i < count; i++)
    {
        CMwNod* nod = nullptr;
        PlugGameplay_DoClassRef(archive, nod, classId, chunkId);
        if (ClassicArchive_GetReadFailureCount() != failures)
        {
            MwNod_SetRef(nod, nullptr);
            return false;
        }
        // The list counts its nods itself, so the local reference is given up whether or not the
        // add succeeded; otherwise the nod would keep one count too many.
        const bool added = MwNodBuffer_AddNod(nods, nod);
        MwNod_SetRef(nod, nullptr);
        if (!added)
            return false;
    }
    return true;
}

bool PlugGameplay_ArchiveNaturals(CClassicArchive* archive, CFastBuffer<u32>& values)
{
    u32 count = values.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // Cleared before the count is checked, so a refused count leaves an empty list and not the
        // old values.
        values.Clear();
        if (!archive->CheckCountRead(count, 4) || !values.SetCount(count))
            return false;
    }
    for (u32 i = 0; i < count; i++)
        archive->DoNat32(&values[i]);
    return true;
}

bool PlugGameplay_IsSafeRelativeName(const CFastStringInt& name)
{
    const u16* text = name.GetText();
    const u32 length = name.GetLength();
    if (length == 0 || IsSeparator(text[0]))
        return false;
    u32 partStart = 0;
    // The loop runs one step past the last character so that the final part is tested too. For
    // "a\..\b", the separator at 4 ends the part that began at 2; its length is 2 and both
    // characters are dots, so the name is refused. "a\..b" passes, as that part is 3 long.
    for (u32 i = 0; i <= length; i++)
    {
        if (i < length && text[i] == ':')
            return false; // a drive or a root name
        if (i < length && !IsSeparator(text[i]))
            continue;
        if (i - partStart == 2 && text[partStart] == '.' && text[partStart + 1] == '.')
            return false;
        partStart = i + 1;
    }
    return true;
}

void PlugGameplay_NameOfFid(const CSystemFid* fid, CFastStringInt& out)
{
    out.Clear();
    CSystemFids* root = DataRoot();
    // Cleared again on failure, so that no partly built name is left for the caller.
    if (!fid || !root || !fid->GetRelativeName(out, root))
        out.Clear();
}

CSystemFid* PlugGameplay_FidOfName(const CFastStringInt& name)
{
    CSystemEngine* system = SystemEngine_Get();
    CSystemFids* root = DataRoot();
    // Null also means that the engine or its data root is not there, so it does not prove that the
    // file is missing.
    if (!system || !root)
        return nullptr;
    return system->GetFidByPath(root, name.GetView(), false);
}
