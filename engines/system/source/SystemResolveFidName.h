#pragma once
// Reference resolution around the pack manager: the rules for names that come
// from files, the copy of one fid's content onto another, the dependency
// check of object files, and the save of a nod into its own fid. The
// resolution itself is CSystemPackManager's (SystemPackManager.h; its bodies
// live in SystemResolveFidName.cpp).
//
// Main thread only, as the folder tree.

#include "FastBuffer.h"
#include "FastStringInt.h"

class CMwNod;
class CSystemFid;

// Names read from files (pack descriptions, redirects, ".hvk.xml" documents)
// must stay inside the folder or root they are looked up in.
//
// A path relative to a folder: every component (split at "\" and "/") passes
// SystemPath_IsSafeName, so no "." or ".." component, no empty one, no drive.
// With folderForm the path may end with one separator.
bool SystemPackName_IsSafeRelativePath(CFastStringIntView path, bool folderForm);
// A path that begins with a root name (":user:\") or a drive ("C:\"), the
// rest of it as SystemPackName_IsSafeRelativePath (empty only in folder form).
bool SystemPackName_IsSafeRootedPath(CFastStringIntView path, bool folderForm);

// The content of source written onto target. False when either is null; true
// at once when they are the same fid (or the same file), touching nothing.
// Two disk files with the disk loader: the file is copied (target prepared for
// writing first, its read-only attribute cleared afterwards). Otherwise the
// bytes are streamed through the loaders; a copy that breaks off never
// replaces a disk target. On success the target takes the source's cached
// class id.
bool CSystemFid_CopyContent(CSystemFid* source, CSystemFid* target);

// The dependency check of an object file: from fid (alias resolved), every
// object file reached through reference tables is visited (header and
// references only, no nod made); a referenced file that does not exist adds
// its virtual full name to outNames (once), every other reference is visited
// in turn. outFids (may be null) receives the visited fids, the first one
// first. True when nothing is missing.
bool SystemFid_CollectMissingDependencies(CSystemFid* fid, CFastBuffer<CFastStringInt>& outNames,
                                          CFastBuffer<CSystemFid*>* outFids);
// The same for the fid at path (looked up through the System engine, made when
// absent and the file exists); false when there is no such fid.
bool SystemArchiveNod_GetMissingDependencies(CFastStringIntView path, CFastBuffer<CFastStringInt>& outNames);

// A fresh CSystemArchiveNod saves nod into its own fid (DoSave with load mode
// 7) and is destroyed; its answer. False for null.
bool SystemArchiveNod_SaveNod(CMwNod* nod, u32 saveMode, bool onlyIfChanged);
