#include "SystemFidsLeafTable.h"

#include "SystemFid.h"
#include "SystemFidFile.h"

namespace
{

// Renames of listed fids so far (main thread only).
u32 LeafRenames = 0;

// A key equal for every two names the folders' rule calls equal: the length,
// then the units up to the first zero one (the comparison stops there), ASCII
// letters folded. FNV-1a; the lookup compares the names themselves.
u64 NameKey(const CFastStringIntView& name)
{
    u64 key = 0xCBF29CE484222325ull ^ name.Length;
    for (u32 i = 0; i < name.Length; i++)
    {
        u32 unit = name.Text[i];
        if (unit >= 'A' && unit <= 'Z')
            unit += 'a' - 'A';
        key = (key ^ unit) * 0x100000001B3ull;
        if (unit == 0)
            break;
    }
    return key;
}

// The folders' rule: the same length, and the same text ignoring case.
bool SameName(const CFastStringIntView& a, const CFastStringIntView& b)
{
    return a.Length == b.Length && a.IsEqualNoCase(b.Text, b.Length);
}

const CSystemFidFile* AsFile(const CSystemFid* fid)
{
    return fid && fid->IsA(SystemClassId_FidFile) ? static_cast<const CSystemFidFile*>(fid) : nullptr;
}

} // namespace

void CSystemFidsLeafTable_OnRename(const CSystemFidFile* fid, const CFastStringIntView& newName)
{
    if (fid->Parent && !SameName(fid->FileName.GetView(), newName))
        LeafRenames++;
}

CSystemFid* CSystemFidsLeafTable::FindDiskLeaf(const CFastBuffer<CSystemFid*>& leaves, const CFastStringIntView& name)
{
    MakeCurrent(leaves);
    const auto found = LeavesByName.find(NameKey(name));
    if (found == LeavesByName.end())
        return nullptr;
    for (CSystemFid* fid : found->second)
    {
        if (fid->IsDiskFile() && SameName(static_cast<const CSystemFidFile*>(fid)->FileName.GetView(), name))
            return fid;
    }
    return nullptr;
}

// A file fid is the same as another only when their names are equal by the
// folders' rule, so it stands in the probe's name list.
bool CSystemFidsLeafTable::FindSameLeaf(const CFastBuffer<CSystemFid*>& leaves, const CSystemFid* probe,
                                        const CFastStringIntView& name, CSystemFid*& out)
{
    MakeCurrent(leaves);
    out = nullptr;
    if (OtherLeaves)
        return false;
    const auto found = LeavesByName.find(NameKey(name));
    if (found == LeavesByName.end())
        return true;
    for (CSystemFid* fid : found->second)
        if (fid->IsSameAs(probe))
        {
            out = fid;
            break;
        }
    return true;
}

void CSystemFidsLeafTable::OnAdded(CSystemFid* fid)
{
    if (Current)
        Enter(fid);
}

void CSystemFidsLeafTable::Forget()
{
    Current = false;
    LeavesByName.clear();
    OtherLeaves = 0;
}

void CSystemFidsLeafTable::MakeCurrent(const CFastBuffer<CSystemFid*>& leaves)
{
    if (!Current || RenameCount != LeafRenames)
        Build(leaves);
}

void CSystemFidsLeafTable::Build(const CFastBuffer<CSystemFid*>& leaves)
{
    Forget();
    LeavesByName.reserve(leaves.Count);
    for (CSystemFid* fid : leaves)
        Enter(fid);
    Current = true;
    RenameCount = LeafRenames;
}

void CSystemFidsLeafTable::Enter(CSystemFid* fid)
{
    if (const CSystemFidFile* file = AsFile(fid))
        LeavesByName[NameKey(file->FileName.GetView())].push_back(fid);
    else
        OtherLeaves++;
}
