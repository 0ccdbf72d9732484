/*
 * Builds folder names by walking up the Parent links, spreads a file name's folder parts over the
 * tree, and totals sizes. AcceptFid and PlaceFid use the fid's FileName as working text: each
 * folder part they consume is cut from its front, while fid->Parent records the folder reached, so
 * PlaceFid can go on where an accepted fid stopped. ByteSize is only as fresh as the last Refresh;
 * the computed size members merely convert it.
 */
#include "SystemFidsFolder.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "SystemFid.h"
#include "SystemFidFactory.h"
#include "SystemFidFile.h"
#include "SystemFile.h"
#include "SystemPath.h"

namespace
{

// Explorer picture indices.
constexpr u32 ImageFolder = 21;
constexpr u32 ImageFolderWithForeignFids = 277;

// The display unit setting of "ByteSizeEd" (1: KiB).
constexpr u32 DisplayUnitIndex = 1;
constexpr u64 DisplayUnits[] = {1, 1024, 1048576, 1073741824, u64(1) << 40};

} // namespace

CSystemFidsFolder::CSystemFidsFolder()
{
}

CSystemFidsFolder::~CSystemFidsFolder()
{
}

MW_DEFINE_CLASS(CSystemFidsFolder, SystemClassId_FidsFolder, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemFidsFolder);

bool CSystemFidsFolder::IsFolder() const
{
    // The casts to CSystemFidsFolder in this code rest on this answer, so a class that returns
    // true must derive from CSystemFidsFolder.
    return true;
}

CSystemFids* CSystemFidsFolder::CreateSameClass() const
{
    return new CSystemFidsFolder();
}

bool CSystemFidsFolder::Matches(const CSystemFids* other) const
{
    if (!other || !other->IsFolder())
        return false;
    const CFastStringInt& name = static_cast<const CSystemFidsFolder*>(other)->DirName;
    return DirName.GetLength() == name.GetLength() && DirName.IsEqualNoCase(name) && Super::Matches(other);
}

// Takes over the name alone; the listed fids, sub-folders and ByteSize stay as they are. Null or a
// node that is no folder changes nothing.
void CSystemFidsFolder::CopyFrom(const CSystemFids* other)
{
    if (!other || !other->IsFolder())
        return;
    DirName = static_cast<const CSystemFidsFolder*>(other)->DirName;
    OnFolderChanged();
}

bool CSystemFidsFolder::ArchiveTree(CClassicArchive* archive, CSystemFidFactory* factory)
{
    if (archive->IsWriting)
        archive->WriteStringInt(DirName);
    else
    {
        CFastStringInt name;
        if (!archive->ReadStringInt(&name))
            return false;
        // A record named "..", "." or with a separator or drive would make the
        // folders read from a file lead outside the tree they are merged into.
        if (!SystemPath_IsSafeName(name.GetView()))
        {
            ClassicArchive_OnReadFailure();
            return false;
        }
        // Reached only once the name has passed the check, so a refused record leaves the old
        // DirName in place.
        DirName.MoveFrom(name);
        OnFolderChanged();
    }
    return Super::ArchiveTree(archive, factory);
}

// Example: "Maps\Day\a.x" placed in a folder creates "Maps", then "Day" inside it, and leaves
// "a.x" as the file name. Each step makes a new folder without looking for a listed one of that
// name. If a creation fails midway, the folders already added stay in the tree and the fid keeps
// the shortened name and the Parent reached.
bool CSystemFidsFolder::PlaceFid(CSystemFid* fid, bool addAsFid)
{
    CSystemFidsFolder* folder = this;
    // One folder component per step; a fid name is short, so the walk is too.
    for (;;)
    {
        // A Parent already set wins over this folder, so the walk continues below the folder that
        // accepted the fid.
        CSystemFids* parent = fid->Parent ? fid->Parent : folder;
        CFastStringInt* name = fid->IsA(SystemClassId_FidFile) ? &static_cast<CSystemFidFile*>(fid)->FileName : nullptr;
        CFastStringInt component;
        u32 position = 0;
        if (!name || !SystemPath_NextComponent(name->GetView(), component, position))
        {
            // No folder part is left. Without addAsFid the fid still points at its folder through
            // Parent whenever a folder was made, but is not listed there.
            if (addAsFid)
                parent->AddFidIfAbsent(fid);
            return true;
        }
        SystemPath_TrimTrailingSeparators(component);
        name->RemoveUpTo(position - 1);
        // A part made of separators alone names no folder; it has been cut off already, so the
        // loop moves on.
        if (component.IsEmpty())
            continue;
        CSystemFids* created = SystemFidFactory_CreateFolder(nullptr);
        if (!created)
            return false;
        if (created->IsFolder())
            static_cast<CSystemFidsFolder*>(created)->SetDirName(component.GetView());
        parent->AddFolder(created);
        fid->Parent = created;
        if (!created->IsFolder())
            return created->PlaceFid(fid, addAsFid);
        folder = static_cast<CSystemFidsFolder*>(created);
    }
}

bool CSystemFidsFolder::AcceptFid(CSystemFid* fid)
{
    if (!fid->IsA(SystemClassId_FidFile))
        return false;
    CFastStringInt& name = static_cast<CSystemFidFile*>(fid)->FileName;
    CFastStringInt component;
    u32 position = 0;
    if (!SystemPath_NextComponent(name.GetView(), component, position))
        return false;
    // The component still carries its separator, hence the + 1. For DirName "Maps", "Maps\a.x"
    // yields "Maps\" with length 5 = 4 + 1 and is accepted, leaving "a.x"; "Maps2\" has length 6
    // and is refused.
    if (component.GetLength() != DirName.GetLength() + 1 ||
        !SystemFids_StartsWithNoCase(component.GetView(), DirName.GetView()))
        return false;
    name.RemoveUpTo(position - 1);
    fid->Parent = this;
    return true;
}

void CSystemFidsFolder::GetFullName(CFastStringInt& out, bool useVirtual) const
{
    if (Parent)
        Parent->GetFullName(out, useVirtual);
    else
        out.Clear();
    SystemPath_AppendFolder(out, DirName.GetView());
}

// Recurses up to ancestor, which clears out, then adds one name per level on the way back. When
// ancestor is not on the Parent chain the result is false and nothing is appended.
bool CSystemFidsFolder::GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const
{
    if (ancestor == this)
    {
        out.Clear();
        return true;
    }
    if (!Parent || !Parent->GetRelativeName(out, ancestor))
        return false;
    SystemPath_AppendFolder(out, DirName.GetView());
    return true;
}

void CSystemFidsFolder::NotifyChanged()
{
    Super::NotifyChanged();
    OnFolderChanged();
}

void CSystemFidsFolder::Refresh(bool fidsDone, bool recursive)
{
    Super::Refresh(fidsDone, recursive);
    u64 size = 0;
    for (const CSystemFid* fid : Leaves)
        if (fid->IsA(SystemClassId_FidFile))
            size += static_cast<const CSystemFidFile*>(fid)->ByteSize;
    // A sub-folder adds the total stored by its own last Refresh, not a fresh count, which is why
    // the base Refresh has to run before this sum.
    for (const CSystemFids* folder : Trees)
        if (folder->IsFolder())
            size += static_cast<const CSystemFidsFolder*>(folder)->ByteSize;
    ByteSize = size;
}

void CSystemFidsFolder::GetImageIndices(u32* out1, u32* out2) const
{
    const u32 image = HasForeignFids() ? ImageFolderWithForeignFids : ImageFolder;
    *out1 = image;
    *out2 = image;
}

// Hook for derived classes, called after DirName is set, copied or read, and at the end of
// NotifyChanged.
void CSystemFidsFolder::OnFolderChanged()
{
}

void CSystemFidsFolder::SetDirName(const CFastStringIntView& text)
{
    DirName.Set(text.Text, text.Length);
    // AcceptFid's length test counts on a DirName without a separator at its end.
    SystemPath_TrimTrailingSeparators(DirName);
    OnFolderChanged();
}

bool CSystemFidsFolder::ExistsOnDisk(const CFastStringInt* path) const
{
    if (path)
        return CSystemFile::FolderExists(path->GetView());
    CFastStringInt fullName;
    GetFullName(fullName, false);
    return CSystemFile::FolderExists(fullName.GetView());
}

bool CSystemFidsFolder::CreateOnDisk(bool touch)
{
    CFastStringInt fullName;
    GetFullName(fullName, false);
    // A folder that is there already (every save after the first into it) is
    // answered by one look instead of a creation attempt per path component.
    if (!CSystemFile::FolderExists(fullName.GetView()) && CSystemFile::CreateDirectory(fullName.GetView()) == 2)
        return false;
    // Also applies to a folder that existed before the call; the outcome of setting the time does
    // not affect the result.
    if (touch)
        CSystemFile::SetWriteTime(fullName.GetView(), WinTime_GetSystemTimeAsFileTime());
    return true;
}

u32 CSystemFidsFolder::GetByteSizeEd() const
{
    // Rounds down: with the unit 1024, 3000000 bytes give 2929.
    return u32(ByteSize / SystemFids_GetDisplayUnit());
}

const CFastStringInt& CSystemFidsFolder::GetFullDirName() const
{
    // Each call overwrites the string, for whichever folder it is made, so copy the result before
    // asking for another name.
    static CFastStringInt shared;
    GetFullName(shared, false);
    return shared;
}

// Members.

namespace
{

// The offsets must agree with the indices in the member table below. Offset 2, "DirName", has no
// constant because GetParam leaves it to the base class.
constexpr u32 MemberByteSize = SystemClassId_FidsFolder + 0;
constexpr u32 MemberByteSizeEd = SystemClassId_FidsFolder + 1;
constexpr u32 MemberFullDirName = SystemClassId_FidsFolder + 3;

} // namespace

u32 CSystemFidsFolder::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return Super::GetParam(path, out);
    switch (member->MemberId)
    {
        case MemberByteSize:
            out->SetScratch<u32>(GetByteSizeKiB());
            break;
        case MemberByteSizeEd:
            out->SetScratch<u32>(GetByteSizeEd());
            break;
        case MemberFullDirName:
            out->Value = &GetFullDirName();
            break;
        default:
            // Position has not been advanced yet, so the base class sees the same member.
            return Super::GetParam(path, out);
    }
    path->Position++;
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CSystemFidsFolder)
    MW_MEMBER_VIRTUAL(0, Natural, "ByteSize", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(1, Natural, "ByteSizeEd", MwMemberFlags_ClassReadOnly),
    MW_MEMBER(2, StringInt, "DirName", DirName, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(3, StringInt, "FullDirName", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CSystemFidsFolder);

u64 SystemFids_GetDisplayUnit()
{
    return DisplayUnitIndex < sizeof(DisplayUnits) / sizeof(DisplayUnits[0]) ? DisplayUnits[DisplayUnitIndex] : 1;
}
