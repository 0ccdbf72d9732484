#pragma once
// Relative file names: how description files and engine data name other
// files, and how a fid is named back in a description.
//
//   "./Textures/Wood.dds"    next to the describing file (also "../", ".\")
//   "\Skins\Models\Car.zip"  anchored at a data root (also "/")
//   "Media\Images\Logo.png"  searched under the data roots, then under the
//                            describing file's own place below its root
//
// The search folders (folders, count) are data roots (SystemDataRoots.h); the
// reference folders are the folders of the describing file. A name resolves
// only inside them: a name that names a drive (any ':' or a leading "\\") is
// refused with "Data root not found for '%1'", and a name whose ".."
// components climb above the folder it is read against (the data root, or
// for a "./" name the data root that holds the describing file) is refused
// with "Cannot go up above folder '%1'". Such names never reach the folder
// tree, so no file outside the roots is looked up, and none is created.
//
// Messages ("File not found: '%1'\r\n", "Wrong file type: '%1'\r\n", "Data
// root not found for '%1'\r\n", "Cannot go up above folder '%1'\r\n") are
// appended to errOut when one is given; every failure is a null answer. A
// wanted class that the found file does not have is reported even by quiet
// searches, and so are the refusals; quiet only silences "File not found".
//
// wantedClass 0 or MwClassId_None asks for no class. create makes missing
// fids (and their folders) in the tree instead of looking the disk up.
//
// Main thread only, as the folder tree.

#include "FastStringInt.h"

class CSystemFid;
class CSystemFids;
struct RelFileNameRef;

// The fid at path below folder (looked up on disk as well), kept only when its
// file exists; null for a null folder.
CSystemFid* RelFileName_FindFidInFolder(CSystemFids* folder, const CFastStringIntView& path);
// The first fid found at path in the non-null folders, in order (created with
// create). None: null with "File not found" unless quiet. A found fid whose
// content class does not derive from wantedClass: null with "Wrong file type".
CSystemFid* RelFileName_FindInFolders(CSystemFids* const* folders, u32 count, const CFastStringIntView& path,
                                      u32 wantedClass, bool quiet, CFastStringInt* errOut, bool create);
// The fid a relative name stands for (see the top).
CSystemFid* RelFileName_Resolve(CSystemFids* const* folders, u32 count, CSystemFids* const* refFolders, u32 refCount,
                                const CFastStringIntView& name, u32 wantedClass, bool quiet, CFastStringInt* errOut,
                                bool create);
// Resolve over ref's search list with ref's folder as the reference folder.
CSystemFid* RelFileName_ResolveFid(const RelFileNameRef& ref, const CFastStringIntView& name, u32 wantedClass,
                                   bool quiet, CFastStringInt* errOut, bool create);
// Resolve with one reference folder, or several; with count 0 and an active
// table, the search list of mask 15 stands for folders.
CSystemFid* RelFileName_FindFid(CSystemFids* const* folders, u32 count, CSystemFids* refFolder,
                                const CFastStringIntView& name, u32 wantedClass, bool quiet, CFastStringInt* errOut,
                                bool create);
CSystemFid* RelFileName_FindFidIn(CSystemFids* const* folders, u32 count, CSystemFids* const* refFolders,
                                  u32 refCount, const CFastStringIntView& name, u32 wantedClass, bool quiet,
                                  CFastStringInt* errOut, bool create);
// The name under which fid (alias resolved) is written into a description:
// "./" and its path when it lies in refFid's folder or below; else its path
// below the first of folders holding it (when count is not 0 or no table is
// active); else "\" and its path below the first default root holding it, in
// the order 2, 1, 3, 0. Empty when none applies or for a null fid.
void RelFileName_MakeName(CSystemFids* const* folders, u32 count, const CSystemFid* fid, const CSystemFid* refFid,
                          CFastStringInt& out);

// The name holds no drive (no ':' and no leading pair of separators) and its
// ".." components never climb above the folder it is read against.
bool RelFileName_IsContained(const CFastStringIntView& name);
