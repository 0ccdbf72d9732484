/*
 * Loads nods from files into typed references and reads checked counts from archives. The typed
 * loaders pass their class id down to KeepTyped, which turns a nod of another class into a null
 * reference and a false result. The count readers leave 0 behind when they refuse a count.
 */
#include "Plug.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastBuffer.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"
#include "SystemParametrizationLoad.h"

namespace
{

// The classes the typed loaders keep.
constexpr u32 ClassId_Resource = 0x090BE000u;
constexpr u32 ClassId_Bitmap = 0x09011000u;
constexpr u32 ClassId_FilePHlsl = 0x09077000u;
constexpr u32 ClassId_ShaderApply = 0x09026000u;

} // namespace

CPlug::CPlug()
{
}

CPlug::~CPlug()
{
}

MW_DEFINE_CLASS(CPlug, PlugClassId_Plug, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlug);

void CPlug::SaveInContainer(const CFastStringInt&)
{
}

// Typed loaders.

namespace
{

// Keeps the loaded nod only when it is of the class; the holder rule stores it.
bool KeepTyped(CMwNodRef& out, CMwNod* nod, bool loaded, u32 classId)
{
    if (loaded && nod && !nod->IsA(classId))
    {
        // One reference and its release: the stray nod goes unless someone
        // else holds it.
        nod->AddRef();
        nod->Release();
        nod = nullptr;
    }
    // Success without a nod counts as failure, so true means that out holds a nod of the class.
    if (!nod)
        loaded = false;
    out.Set(nod);
    return loaded;
}

} // namespace

bool ArchiveNod_LoadTypedFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags, u32 classId)
{
    CMwNod* nod = nullptr;
    bool loaded;
    {
        // The inner scope destroys the archive before KeepTyped can release a nod of the wrong
        // class.
        CSystemArchiveNod archive;
        archive.LoadMode = loadFlags;
        archive.Fid = fid;
        loaded = archive.LoadFromFidIfNeeded(&nod);
    }
    return KeepTyped(out, nod, loaded, classId);
}

bool ArchiveNod_LoadShaderApplyParametrized(CMwNodRef& out, CSystemFid* fid, u32 loadFlags)
{
    CMwNod* nod = nullptr;
    // A null fid skips the load and ends as a null reference and false.
    const bool loaded = fid && CSystemArchiveNod_LoadNodFromFidParametrized(&nod, fid, loadFlags);
    return KeepTyped(out, nod, loaded, ClassId_ShaderApply);
}

// Unlike the typed loaders, this accepts a nod of any class.
bool NodRef_LoadFromFid(CMwNodRef& out, CSystemFid* fid, u32 option)
{
    CMwNod* nod = nullptr;
    const bool loaded = fid && CSystemArchiveNod_LoadFromFidWithParams(&nod, fid, option);
    out.Set(loaded ? nod : nullptr);
    return loaded && nod;
}

bool ArchiveNod_LoadResourceFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags)
{
    return ArchiveNod_LoadTypedFromFid(out, fid, loadFlags, ClassId_Resource);
}

u32 Plug_NoVisualFlag = 0;

bool ArchiveNod_LoadBitmapFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags)
{
    return ArchiveNod_LoadTypedFromFid(out, fid, loadFlags, ClassId_Bitmap);
}

bool ArchiveNod_LoadPixelProgramFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags)
{
    return ArchiveNod_LoadTypedFromFid(out, fid, loadFlags, ClassId_FilePHlsl);
}

bool ArchiveNod_LoadShaderApplyFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags)
{
    return ArchiveNod_LoadTypedFromFid(out, fid, loadFlags, ClassId_ShaderApply);
}

void Plug_InstallIdHook(SMwIdStaticInitHook& node, MwIdStaticInitCallback callback)
{
    // A node whose Callback is already set is not added again, but the callback still runs with 1
    // on every call.
    if (!node.Callback)
        CMwId_AddStaticInitHook(&node, callback);
    callback(1);
}

bool PlugArchive_ReadCount(CClassicArchive* archive, u32* count, u32 minItemBytes)
{
    *count = 0;
    u32 read = 0;
    archive->ReadNat32(&read);
    // The count is handed out only after both checks, so a caller that sizes an array or loops by
    // it never sees a refused number.
    if (!FastArray_CheckArchivedCount(read) || !FastArray_CheckArchivedBytes(archive, read, minItemBytes))
        return false;
    *count = read;
    return true;
}

bool PlugArchive_ReadFixedCount(CClassicArchive* archive, u32* count, u32 minItemBytes, u32 capacity,
                                const char* what)
{
    if (!PlugArchive_ReadCount(archive, count, minItemBytes))
        return false;
    // A count equal to capacity passes: with room for 8, 8 is accepted and 9 refused.
    if (*count <= capacity)
        return true;
    // Logged before the count is zeroed, since the message prints it.
    ClassicLog_LogLinef("[Plug] The file holds %u %s, more than the %u there is room for.", *count, what, capacity);
    *count = 0;
    ClassicArchive_OnReadFailure();
    return false;
}

MW_DEFINE_NO_MEMBERS(CPlug);
