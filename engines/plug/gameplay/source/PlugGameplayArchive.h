#pragma once
// Archive helpers the gameplay data classes share: references that must be of
// a given class, counted reference lists, and the texture names read from
// files.

#include "ClassicTypes.h"
#include "FastBuffer.h"

class CClassicArchive;
class CFastStringInt;
class CMwNod;
class CSystemFid;

// A counted reference (CClassicArchive::DoNodRef) that is used as a classId
// nod. Reading a nod of another class logs the chunk, drops the nod and goes
// through the archive's read-failure path: the load fails and nothing takes the
// nod for what it is not. MwClassId_None accepts any class.
void PlugGameplay_DoClassRef(CClassicArchive* archive, CMwNod*& ref, u32 classId, u32 chunkId);

// A reference read only to be released (older forms stored nods nothing reads
// any more). Writing writes a null reference.
void PlugGameplay_DoDroppedRef(CClassicArchive* archive);

// A list of counted references of classId: u32 count, then each reference.
// Reading replaces the list (old items released); a count beyond the stream or
// a nod of another class fails the read (false, the list then holds what came
// before the fault).
bool PlugGameplay_ArchiveClassRefs(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods, u32 classId,
                                   u32 chunkId);

// A list of plain u32 values: u32 count, then the values. Reading replaces the
// list; a count beyond the stream fails the read (false, the list empty).
bool PlugGameplay_ArchiveNaturals(CClassicArchive* archive, CFastBuffer<u32>& values);

// Whether a file name from a file may be looked up below a data folder: no
// ".." part, no leading separator, no root and no drive. The empty name is
// refused too (it names nothing).
bool PlugGameplay_IsSafeRelativeName(const CFastStringInt& name);

// The name a file is stored under in gameplay files: relative to the data root
// (empty when the file is not below it, or for no file).
void PlugGameplay_NameOfFid(const CSystemFid* fid, CFastStringInt& out);
// The file a stored name names below the data root, or null.
CSystemFid* PlugGameplay_FidOfName(const CFastStringInt& name);
