#pragma once
// What the sources of CSystemArchiveNod (SystemArchiveNod.cpp, the load half
// SystemArchiveNodLoad.cpp and the save half SystemArchiveNodSave.cpp) share.
// Not for other callers: use SystemArchiveNod.h.

#include "ClassicArchive.h"
#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "FastStringInt.h"

class CClassicBufferMemory;
class CFastString;
class CMwNod;
class CSystemFid;
class CSystemFids;
struct SSystemArchiveNodXmlHooks;

// The System engine's game data folder, or null (no engine, or none set).
CSystemFids* SystemArchiveNod_GetGameDataFolder();

// The two-way link of a nod and a fid, kept whole: the nod leaves its old fid
// and the fid's old nod leaves the fid, so that no side points at the other
// alone. Nothing when either is null.
void SystemArchiveNod_AttachNod(CMwNod* nod, CSystemFid* fid);
// The nod leaves its fid (nothing without one).
void SystemArchiveNod_DetachNod(CMwNod* nod);
// Through the System engine when there is one.
void SystemArchiveNod_DeleteFidIfUnused(CSystemFid* fid);

// The file name of the fid's alias target (empty for a fid with no file name).
CFastStringIntView SystemArchiveNod_GetFileName(const CSystemFid* fid);
void SystemArchiveNod_AppendFileName(CFastString& line, const CSystemFid* fid);

// A relative path read from a file: every component is a safe name
// (SystemPath_IsSafeName); only the last may be followed by a separator.
bool SystemArchiveNod_IsSafeRelativePath(CFastStringIntView path);

const SSystemArchiveNodXmlHooks& SystemArchiveNod_GetXmlHooks();
using SystemArchiveNodDependencyCollector = void (*)(CMwNod* root, CFastBuffer<CSystemFid*>& fids);
SystemArchiveNodDependencyCollector SystemArchiveNod_GetDependencyCollector();

// A path given to the load and save entry points: relative to folder
// (normalised here), or under a root when folder is null (the System engine
// normalises what follows the root). False for an empty or unusable path.
bool SystemArchiveNod_NormalizePath(const CFastStringIntView& path, const CSystemFids* folder, CFastStringInt& out);

// The fid of such a path: the one the engine (or folder, without an engine)
// already has, else a new one (*created then true). Null for an unusable path
// or a fid that could not be made.
CSystemFid* SystemArchiveNod_FindOrCreateFid(const CFastStringIntView& path, CSystemFids* folder, bool* created);

// The archive reads from or writes into another buffer for one scope (also
// when a read unwinds through the read-failure hook).
class CArchiveBufferScope
{
public:
    CArchiveBufferScope(CClassicArchive* archive, CClassicBuffer* buffer)
        : Archive(archive), Own(archive->DetachBuffer(false))
    {
        archive->AttachBuffer(buffer);
    }
    ~CArchiveBufferScope()
    {
        Archive->DetachBuffer(false);
        Archive->AttachBuffer(Own);
    }
    CArchiveBufferScope(const CArchiveBufferScope&) = delete;
    CArchiveBufferScope& operator=(const CArchiveBufferScope&) = delete;

private:
    CClassicArchive* Archive;
    CClassicBuffer* Own;
};

// The memory buffers of saves, kept per thread from one save to the next: a
// buffer taken is empty (its room that of an earlier save); given back, it is
// kept for the next save or freed.
CClassicBufferMemory* SystemArchiveNod_TakeSaveBuffer();
void SystemArchiveNod_GiveBackSaveBuffer(CClassicBufferMemory* buffer);

class CSaveBufferScope
{
public:
    CSaveBufferScope() : Buffer(SystemArchiveNod_TakeSaveBuffer()) {}
    ~CSaveBufferScope() { SystemArchiveNod_GiveBackSaveBuffer(Buffer); }
    CSaveBufferScope(const CSaveBufferScope&) = delete;
    CSaveBufferScope& operator=(const CSaveBufferScope&) = delete;

    CClassicBufferMemory* Buffer;
};
