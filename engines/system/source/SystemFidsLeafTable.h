#pragma once
// CSystemFidsLeafTable: a folder's file fids by name, so that a lookup in a
// large folder does not walk every leaf. Installing a container makes one fid
// per entry, each looked up first: without the table the install costs the
// square of the entries of a folder. Every load also asks its file's folder
// for the listed fid that is the same file (FindSameLeaf).
//
// The table answers exactly as a walk of the folder's Leaves would: names
// compare by length and text with ASCII letters folded (the folders' rule), and
// of several leaves of one name the first listed wins. It keeps, per name, the
// leaves in list order and looks at each one's kind and name at every lookup,
// so that a table made before a fid changed kind still answers rightly.
//
// Folders below CSystemFidsLeafTable_MinLeaves leaves keep no table. The folder
// tells the table of each fid it appends (OnAdded); any other change of the
// list (a removal, a sort, a clear) forgets it (Forget), since a fid leaves
// its folder from its base destructor, where its name is gone already; and a
// rename of any listed fid (CSystemFidsLeafTable_OnRename, called by
// CSystemFidFile::SetFileName and CopyFrom) makes every table stale. The next
// lookup makes a forgotten or stale table anew.
// A name written into FileName directly must be set before the fid is listed.
//
// Owned by its folder. Main thread only, like the tree.

#include "FastBuffer.h"
#include "FastStringInt.h"

#include <unordered_map>
#include <vector>

class CSystemFid;
class CSystemFidFile;

constexpr u32 CSystemFidsLeafTable_MinLeaves = 16;

class CSystemFidsLeafTable
{
public:
    // The first disk-file fid of leaves named name, or null. leaves is the
    // folder's list, from which the table is made when it is not current.
    CSystemFid* FindDiskLeaf(const CFastBuffer<CSystemFid*>& leaves, const CFastStringIntView& name);
    // Into out, the first of leaves that IsSameAs probe, whose file name is
    // name. False when the table cannot tell: a leaf that is no file fid may
    // be the same as any probe, and the caller walks the list.
    bool FindSameLeaf(const CFastBuffer<CSystemFid*>& leaves, const CSystemFid* probe, const CFastStringIntView& name,
                      CSystemFid*& out);
    // fid was appended to the folder's list.
    void OnAdded(CSystemFid* fid);
    // The list changed otherwise: made again at the next lookup.
    void Forget();

private:
    void MakeCurrent(const CFastBuffer<CSystemFid*>& leaves);
    void Build(const CFastBuffer<CSystemFid*>& leaves);
    void Enter(CSystemFid* fid);

    std::unordered_map<u64, std::vector<CSystemFid*>> LeavesByName; // by NameKey, in list order
    u32 OtherLeaves = 0; // listed leaves that are no file fids
    bool Current = false;
    u32 RenameCount = 0; // the count of renames when made
};

// Before fid's FileName becomes newName: when the fid is in a folder and the
// name changes other than in letter case, every table is made again at its
// next lookup (which folder lists a fid is not told by its Parent alone).
void CSystemFidsLeafTable_OnRename(const CSystemFidFile* fid, const CFastStringIntView& newName);
