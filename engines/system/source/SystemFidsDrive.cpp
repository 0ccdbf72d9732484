/*
 * Ends the upward walks that folders make through their Parent links: GetFullName starts the text
 * here, and GetRelativeName answers without looking any higher. AcceptFid cuts the drive's own
 * path off a file name, leaving the relative name whose first part a folder's AcceptFid compares.
 */
#include "SystemFidsDrive.h"

#include "MwMemberTable.h"
#include "SystemFidFile.h"
#include "SystemPath.h"

namespace
{

constexpr u32 ImageDrive = 16;

} // namespace

CSystemFidsDrive::CSystemFidsDrive()
{
    Owner = this;
}

CSystemFidsDrive::~CSystemFidsDrive()
{
}

MW_DEFINE_CLASS(CSystemFidsDrive, SystemClassId_FidsDrive, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemFidsDrive);
MW_DEFINE_NO_MEMBERS(CSystemFidsDrive);

CSystemFids* CSystemFidsDrive::CreateSameClass() const
{
    return new CSystemFidsDrive();
}

// With DirName "C:\Data" (7 characters), "C:\Data\Maps\a.x" becomes "Maps\a.x": the cut takes
// index 7, the separator, as well. A refused fid keeps its name and Parent.
bool CSystemFidsDrive::AcceptFid(CSystemFid* fid)
{
    if (!fid->IsA(SystemClassId_FidFile))
        return false;
    CFastStringInt& name = static_cast<CSystemFidFile*>(fid)->FileName;
    if (!SystemFids_StartsWithNoCase(name.GetView(), DirName.GetView()))
        return false;
    // The drive's name and the separator after it.
    name.RemoveUpTo(DirName.GetLength());
    fid->Parent = this;
    return true;
}

void CSystemFidsDrive::GetFullName(CFastStringInt& out, bool useVirtual) const
{
    const SSystemFidsEngineHooks& hooks = SystemFids_GetEngineHooks();
    if (useVirtual && hooks.GetRootName)
    {
        hooks.GetRootName(hooks.Owner, this, out);
        return;
    }
    out = DirName;
    SystemPath_AppendFolder(out, CFastStringIntView());
}

bool CSystemFidsDrive::GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const
{
    if (ancestor != this)
        return false;
    out.Clear();
    return true;
}

void CSystemFidsDrive::GetImageIndices(u32* out1, u32* out2) const
{
    *out1 = ImageDrive;
    *out2 = ImageDrive;
}
