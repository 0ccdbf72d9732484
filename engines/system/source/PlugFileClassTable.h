#pragma once
// The file-class table: which file class reads a media file, told by the end of
// its name (".tga" -> the TGA image class). The Plug file classes fill it at
// their start-up; the System engine asks it for fids whose class is not cached
// yet (folder searches by class, header reads of media files) and the pack
// manager asks it whether a pack file is a container.
//
// An entry is {suffix, class id, refine}. A lookup scans the table from its
// last entry backwards, so an entry registered later wins over an earlier one
// with a suffix that also ends the name. A refine function lets the class of
// an entry decide, from the whole name, on one of its subclasses.
//
// Suffixes are compared without regard to ASCII letter case and usually begin
// with their dot (".tga", ".Mesh.Gbx.xml" ...). The table keeps the suffix
// pointer: it must stay valid as long as the table (a string literal).
//
// Main thread: the table is filled at start-up and read afterwards; it takes
// no lock.
//
// It carries the Plug prefix because the Plug file classes fill it, but it
// lives in the System engine, which reads it and stands below Plug.

#include "ClassicTypes.h"

class CFastString;
class CFastStringIntView;
class CSystemFid;

// The answer for a name the table does not know.
constexpr u32 PlugFile_UnknownClassId = 0xFFFFFFFFu;

// The last "." of a name must lie within this many characters of its end.
constexpr u32 PlugFile_MaxExtensionLength = 12;

// The class id for name, given the class id of the entry that matched.
using PlugFileClassRefineFunction = u32 (*)(const CFastStringIntView& name, u32 classId);

struct SPlugFileClassEntry
{
    const char* Suffix;
    u32 ClassId;
    PlugFileClassRefineFunction Refine; // null: the entry's class id as it is
};

// Appends one entry. False (nothing added) for an empty or null suffix, or
// when the table cannot grow.
bool PlugFile_RegisterFileClass(const char* suffix, u32 classId, PlugFileClassRefineFunction refine = nullptr);
// Empties the table (shut-down, tests).
void PlugFile_ClearFileClasses();
u32 PlugFile_GetFileClassCount();

// The class id of the file class for the name's ending: the last "." of the
// name must lie within its last PlugFile_MaxExtensionLength characters;
// then the first entry, from the last one backwards, whose suffix ends the
// name (without case) gives the class (refined when the entry says so).
// PlugFile_UnknownClassId otherwise.
u32 PlugFile_ClassIdFromFileName(const CFastString& name);
u32 PlugFile_ClassIdFromFileName(const CFastStringIntView& name);
// The same for the file name of a disk-file fid; PlugFile_UnknownClassId for
// no fid and for fids that have no file name (memory files).
u32 PlugFile_ClassIdFromFid(const CSystemFid* fid);

// A file nod whose import failed may still stand for its file with content
// of its own making (CPlugFile::MakeFallbackContent). The Plug engine installs
// the function at its start-up; without it no file nod has a fallback.
class CMwNod;
using PlugFileFallbackFunction = bool (*)(CMwNod* fileNod);
void PlugFile_SetFallbackFunction(PlugFileFallbackFunction function);
// True when the file nod made its fallback content and is to be kept.
bool CPlugFile_MakeFallbackContent(CMwNod* fileNod);
