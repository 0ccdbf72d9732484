// CSystemFidFile: the fid of a disk file, and the disk operations of fids (see
// the header).
#include "SystemFidFile.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicStringScratch.h"
#include "MwMemberTable.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "SystemFids.h"
#include "SystemFidsFolder.h"
#include "SystemFidsLeafTable.h"
#include "SystemFile.h"
#include "SystemPath.h"
#include "SystemTimeStamp.h"

#include <bit>

namespace
{

// While its GetRoot is null, SystemFidFile_GetRoot finds no root and each folder's root index is
// SystemFidRoot_None.
SSystemFidFileEngineHooks EngineHooks;

// The calling thread's scratch wide string, for member values.
CFastStringInt& ScratchWide()
{
    // The string is shared by the thread, so a result of GetFullFileName or GetShortFileName lasts
    // only until the next user of the scratch; callers that keep it must copy it.
    if (CClassicStringScratch* scratch = ClassicStringScratch_Get())
        return scratch->Wide;
    thread_local CFastStringInt own;
    return own;
}

// The full name of a fid as the disk knows it: no root names, and "<virtual>"
// in front only for a fid whose content is no file of its own.
void GetRealFullName(const CSystemFid* fid, CFastStringInt& out)
{
    fid->GetFullName(out, false, true);
}

// The folder of a disk fid as a folder that exists on disk, or null.
CSystemFidsFolder* GetDiskFolder(const CSystemFid* fid)
{
    if (!fid->Parent || !fid->Parent->IsFolder())
        return nullptr;
    return static_cast<CSystemFidsFolder*>(fid->Parent);
}

} // namespace

CSystemFidFile::CSystemFidFile()
{
    Kind |= SystemFidKind_File;
    // A new fid counts as read-only until the disk has been asked.
    Flags |= SystemFid_GetPendingMask() | SystemFidFlag_ReadOnly;
}

CSystemFidFile::~CSystemFidFile()
{
}

MW_DEFINE_CLASS(CSystemFidFile, SystemClassId_FidFile, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemFidFile);

bool CSystemFidFile::DescribeForDebug(CFastString& text)
{
    if (!Super::DescribeForDebug(text))
        return false;
    CFastStringInt name;
    GetRealFullName(this, name);
    text.Append(" FullName=\"");
    text.AppendStringInt(name);
    text.Append("\"");
    return true;
}

bool CSystemFidFile::IsSameAs(const CSystemFid* other) const
{
    // A fid that is no disk file has no file name and so never matches. Lengths are compared
    // first, which rejects most differing names without the caseless comparison.
    const CFastStringInt* otherName = CSystemFid_GetFileName(other);
    return otherName && otherName->GetLength() == FileName.GetLength() && FileName.IsEqualNoCase(*otherName) &&
           Super::IsSameAs(other);
}

void CSystemFidFile::CopyFrom(CSystemFid* other)
{
    Super::CopyFrom(other);
    if (const CFastStringInt* otherName = CSystemFid_GetFileName(other))
    {
        // The leaf table is told the new name while FileName still holds the old one; SetFileName
        // keeps the same order.
        CSystemFidsLeafTable_OnRename(this, otherName->GetView());
        FileName.Set(*otherName);
    }
    OnFileNameChanged();
}

void CSystemFidFile::ArchiveName(CClassicArchive* archive)
{
    // A fid with the resource bit is stored by number alone, so Kind must be settled before this
    // call: it decides which field is read or written.
    if (Kind & SystemFidKind_Resource)
    {
        archive->DoNat32(&ResourceIndex);
        return;
    }
    archive->DoStringInt(&FileName);
    // Writing is not checked, and an empty name is accepted on reading.
    if (archive->IsWriting || FileName.IsEmpty() || SystemPath_IsSafeName(FileName.GetView()))
        return;
    // A name from a file must not lead out of the folder it is listed in.
    CFastString line("[Sys] Refused file name in a reference table: \"");
    line.AppendStringInt(FileName);
    line.Append("\"");
    ClassicLog_LogLine(line.GetText());
    // The refused name is cleared before the failure is reported, so the fid ends up nameless
    // rather than pointing outside its folder.
    FileName.Clear();
    ClassicArchive_OnReadFailure();
}

void CSystemFidFile::NotifyParent()
{
    Super::NotifyParent();
    OnFileNameChanged();
}

bool CSystemFidFile::PrepareForWrite()
{
    CSystemFid* resolved = ResolveAlias();
    // A target without the file loader has no file of its own to prepare, which counts as success.
    if (!resolved->HasFileLoader())
        return true;
    // The work runs on the alias target, so that the target's own folder and name are used below.
    if (resolved != this)
        return resolved->PrepareForWrite();

    CSystemFidsFolder* folder = GetDiskFolder(this);
    // The folder has to exist before a file can be written into it; a fid outside any disk folder
    // fails here.
    if (!folder || !folder->CreateOnDisk(true))
        return false;

    CFastStringInt fullName;
    GetRealFullName(this, fullName);
    // isFile tells an existing read-only file from a path with no file. A file yet to be created
    // leaves it 0 and returns true without reaching the root check.
    u32 isFile = 0;
    if (!CSystemFile::IsReadOnly(fullName.GetView(), &isFile) || !isFile)
        return true;
    // Only the user's own trees may have their files made writable.
    const s32 root = SystemFidFile_GetRootIndex(Parent);
    // The data tree counts as the user's only when neither a user nor a shared root exists. With a
    // user root present, a read-only file under the data root gives false and its attribute is
    // left alone.
    const bool userMayWrite =
        root == s32(SystemFidRoot_User) || root == s32(SystemFidRoot_Shared) ||
        (root == s32(SystemFidRoot_Data) && !SystemFidFile_GetRoot(SystemFidRoot_User) &&
         !SystemFidFile_GetRoot(SystemFidRoot_Shared));
    return userMayWrite && CSystemFile::MakeWritable(fullName.GetView());
}

void CSystemFidFile::GetStatus(u32* out1, u32* out2)
{
    // The loader test comes before the read-only test, so a loaded fid that is read-only but has
    // no file loader reports VirtualLoaded, not ReadOnlyLoaded. Both outputs receive the same
    // value.
    const bool loaded = IsNodLoadedAnywhere();
    u32 status;
    if (!ResolveAlias()->HasFileLoader())
        status = loaded ? SystemFidStatus_VirtualLoaded : SystemFidStatus_Virtual;
    else if (IsReadOnly())
        status = loaded ? SystemFidStatus_ReadOnlyLoaded : SystemFidStatus_ReadOnly;
    else
        status = loaded ? SystemFidStatus_WritableLoaded : SystemFidStatus_Writable;
    *out1 = status;
    *out2 = status;
}

// Nothing to do at this level. CopyFrom and SetFileName call it once the new name is in place, and
// NotifyParent calls it after the base class.
void CSystemFidFile::OnFileNameChanged()
{
}

void CSystemFidFile::RefreshFromDisk(const CFastStringInt& fullName)
{
    // The disk is asked once per pending mark; later calls return here until something sets the
    // mark again, as DeleteOnDisk and UpdateAfterWrite do through the pending mask.
    if ((Flags & SystemFidFlag_PendingRefresh) == 0)
        return;
    // Seeded with the present state, so that a query which leaves the variable alone changes
    // nothing.
    u32 readOnly = IsReadOnly() ? 1 : 0;
    CSystemFile::GetFileSizeAndReadOnly(fullName.GetView(), ByteSize, readOnly);
    SetReadOnly(readOnly != 0);
    Flags &= ~SystemFidFlag_PendingRefresh;
}

void CSystemFidFile::ReservedOperation()
{
}

void CSystemFidFile::CopyToFileRelative()
{
}

bool CSystemFidFile::SetFileName(const CFastStringIntView& text)
{
    // Normalising works on a copy, so a refused text alters neither FileName nor the leaf table.
    CFastStringInt name;
    name.Set(text.GetText(), text.GetLength());
    // A name the normaliser refuses (too long) would leave the fid nameless.
    if (!SystemPath_Normalize(name, 0) || name.IsEmpty())
        return false;
    // This must come before MoveFrom, which takes the text out of the local string that the view
    // points into.
    CSystemFidsLeafTable_OnRename(this, name.GetView());
    FileName.MoveFrom(name);
    OnFileNameChanged();
    return true;
}

bool CSystemFidFile::ExistsOnDisk()
{
    // The alias target is what gets tested. Anything under the temporary root is reported as
    // absent without asking the disk.
    const CSystemFid* resolved = ResolveAlias();
    if (!resolved->HasFileLoader() || SystemFidFile_GetRootIndex(resolved->Parent) == s32(SystemFidRoot_Temp))
        return false;
    CFastStringInt fullName;
    GetRealFullName(resolved, fullName);
    return CSystemFile::FileExists(fullName.GetView());
}

bool CSystemFidFile::DeleteOnDisk(bool clearReadOnly)
{
    // Aliases are not followed here, unlike in ExistsOnDisk: only the fid's own file is ever
    // deleted.
    if (!HasFileLoader())
        return false;
    CFastStringInt fullName;
    GetRealFullName(this, fullName);
    // A file that is already gone counts as deleted.
    if (!CSystemFile::FileExists(fullName.GetView()))
        return true;
    if (!CSystemFile::DeleteFile(fullName.GetView(), clearReadOnly))
        return false;
    // The cached header and size described the deleted file. The pending bits make the next
    // refresh ask the disk again, in case a new file has taken the name.
    Flags |= SystemFid_GetPendingMask();
    DropHeader();
    ByteSize = 0;
    return true;
}

bool CSystemFidFile::UpdateReadOnly()
{
    // Fids without the file loader and everything under the data root stay read-only whatever the
    // disk says. Elsewhere the attribute decides, and a missing file counts as writable: isFile is
    // 0, so the result is false.
    bool readOnly = true;
    if (HasFileLoader() && SystemFidFile_GetRootIndex(Parent) != s32(SystemFidRoot_Data))
    {
        CFastStringInt fullName;
        GetRealFullName(this, fullName);
        u32 isFile = 0;
        const bool attribute = CSystemFile::IsReadOnly(fullName.GetView(), &isFile);
        readOnly = isFile && attribute;
    }
    SetReadOnly(readOnly);
    return readOnly;
}

bool CSystemFidFile::GetWriteTime(u64* out)
{
    // The time belongs to the disk file that GetContainerFidFile gives, which need not be this
    // fid; without one the result is false and out is not written.
    const CSystemFidFile* disk = GetContainerFidFile();
    if (!disk)
        return false;
    CFastStringInt fullName;
    GetRealFullName(disk, fullName);
    return CSystemFile::GetWriteTime(fullName.GetView(), out);
}

u32 CSystemFidFile::GetByteSizeEd() const
{
    // The division is done on the 64-bit size before narrowing, and it rounds down: with a unit of
    // 1,024, a size of 1,536 bytes gives 1.
    return u32(ByteSize / SystemFids_GetDisplayUnit());
}

const CFastStringInt& CSystemFidFile::GetFullFileName() const
{
    CFastStringInt& out = ScratchWide();
    // A fid whose target has no file loader shows the bare prefix, with no path behind it.
    if (ResolveAlias()->HasFileLoader())
        GetRealFullName(this, out);
    else
        out.SetAscii(SystemFid_VirtualPrefix, sizeof(SystemFid_VirtualPrefix) - 1);
    return out;
}

const CFastStringInt& CSystemFidFile::GetShortFileName() const
{
    CFastStringInt& out = ScratchWide();
    SystemPath_GetFileName(FileName.GetView(), out);
    return out;
}

// ---------------------------------------------------------------------------
// Members.

namespace
{

// Each id is the class id plus the member's index in the table below, so FullFileName, entry 4, is
// + 4. Reordering the table means changing these too.
constexpr u32 MemberByteSizeEd = SystemClassId_FidFile + 1;
constexpr u32 MemberIsReadOnly = SystemClassId_FidFile + 2;
constexpr u32 MemberFullFileName = SystemClassId_FidFile + 4;
constexpr u32 MemberShortFileName = SystemClassId_FidFile + 5;
constexpr u32 MemberContainer = SystemClassId_FidFile + 6;

// "ByteSize" reads the low 32 bits of the 64-bit field where they lie.
static_assert(std::endian::native == std::endian::little, "the low word of ByteSize comes first");

} // namespace

u32 CSystemFidFile::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // A handled member moves Position on by one; the base class receives the path unmoved, since
    // it has to peek at the same member.
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return Super::GetParam(path, out);
    switch (member->MemberId)
    {
        case MemberByteSizeEd:
            out->SetScratch<u32>(GetByteSizeEd());
            break;
        case MemberIsReadOnly:
            out->SetScratch<u32>(GetIsReadOnly());
            break;
        case MemberFullFileName:
            out->Value = &GetFullFileName();
            break;
        case MemberShortFileName:
            out->Value = &GetShortFileName();
            break;
        case MemberContainer:
        {
            // The step comes first so that HasMore looks past this member, which is why this case
            // returns directly instead of reaching the shared step below. With no container, a
            // path that ends here yields a null value and Ok, while a longer one is a bad path.
            path->Position++;
            CSystemFidFile* container = GetContainer();
            // A path may go on into the container's own members.
            if (path->HasMore())
                return container ? CMwNod_GetParamByPath(container, path, out) : MwParam_BadPath;
            out->Value = container;
            return MwParam_Ok;
        }
        default:
            return Super::GetParam(path, out);
    }
    path->Position++;
    return MwParam_Ok;
}

u32 CSystemFidFile::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // Writing IsReadOnly succeeds but the value is dropped. The path is still stepped, as for any
    // handled member.
    if (member && member->MemberId == MemberIsReadOnly)
    {
        path->Position++;
        return MwParam_Ok;
    }
    return Super::SetParam(path, value);
}

MW_BEGIN_MEMBERS(CSystemFidFile)
    MW_MEMBER(0, Natural, "ByteSize", ByteSize, MwMemberFlags_ReadOnly),
    MW_MEMBER_VIRTUAL(1, Natural, "ByteSizeEd", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(2, Bool, "IsReadOnly", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(3, StringInt, "FileName", FileName, MwMemberFlags_ReadOnly),
    MW_MEMBER_VIRTUAL(4, StringInt, "FullFileName", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(5, StringInt, "ShortFileName", MwMemberFlags_ClassReadOnly),
    MwMember_Nod(6, 0, "Container", MwMemberFlags_ClassReadOnly, &CSystemFidFile::ClassInfo, false),
    MW_MEMBER_ACTION(7, "CopyToFileRelative", CopyToFileRelative),
MW_END_MEMBERS(CSystemFidFile);

// ---------------------------------------------------------------------------
// Operations of every fid that belong with the disk files.

void CSystemFid::GetFullName(CFastStringInt& out, bool useVirtual, bool keepVirtual) const
{
    // The name is built in a local string and moved out last, so out is untouched while the
    // parents and the file name are read. No separator is added, so the parent's name must end in
    // one.
    CFastStringInt name;
    if (Parent)
        Parent->GetFullName(name, useVirtual);
    if (const CFastStringInt* fileName = CSystemFid_GetFileName(this))
        name.Append(*fileName);
    // The prefix is left off only when both flags are true. GetRealFullName passes false and true,
    // so a fid without a file loader comes out prefixed there.
    if (!ResolveAlias()->HasFileLoader() && !(useVirtual && keepVirtual))
        name.PrependAscii(SystemFid_VirtualPrefix, sizeof(SystemFid_VirtualPrefix) - 1);
    out.MoveFrom(name);
}

bool CSystemFid::GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const
{
    // Cleared first, so a fid without a parent gives an empty name along with false.
    out.Clear();
    if (!Parent || !Parent->GetRelativeName(out, ancestor))
        return false;
    if (const CFastStringInt* fileName = CSystemFid_GetFileName(this))
        out.Append(*fileName);
    return true;
}

void CSystemFid::UpdateAfterWrite()
{
    // The pending bits must be set before RefreshIfPending, which would otherwise find nothing to
    // do. Unlike DeleteOnDisk, the refresh happens at once.
    DropHeader();
    Flags |= SystemFid_GetPendingMask();
    RefreshIfPending();
}

const CFastStringInt* CSystemFid_GetFileName(const CSystemFid* fid)
{
    // Null and fids of other classes give null, which callers take as having no file name; the
    // class test also makes the cast valid.
    if (!fid || !fid->IsA(SystemClassId_FidFile))
        return nullptr;
    return &static_cast<const CSystemFidFile*>(fid)->FileName;
}

namespace
{

bool GetDiskWriteTime(CSystemFid* fid, u64* out)
{
    CSystemFidFile* disk = fid->GetContainerFidFile();
    return disk && disk->GetWriteTime(out);
}

} // namespace

CSystemFid* CSystemFid_GetNewer(CSystemFid* a, CSystemFid* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    u64 timeA = 0;
    u64 timeB = 0;
    // When a has no write time, b is returned even if b has none either. Otherwise b must be
    // strictly newer: times 100 and 200 give b, while equal times give a.
    if (!GetDiskWriteTime(a, &timeA))
        return b;
    if (GetDiskWriteTime(b, &timeB) && CSystemFile::CompareFileTimes(timeA, timeB) < 0)
        return b;
    return a;
}

void CSystemFid_Describe(CFastString& out8, const CSystemFid* fid)
{
    if (!fid || !fid->IsDiskFile())
    {
        out8.Append("Fid?");
        return;
    }
    // These flags keep the root names in the text and still mark a fid without a file loader with
    // the prefix.
    CFastStringInt name;
    fid->GetFullName(name, true, false);
    out8.AppendStringInt(name);
}

bool SystemFile_ExistsInFolder(const CFastStringIntView& name, const CSystemFids* folder)
{
    if (!folder)
        return false;
    CFastStringInt path;
    // The name is appended directly, relying on the folder's full name to end in a separator.
    folder->GetFullName(path, false);
    path.Append(name.GetText(), name.GetLength());
    return CSystemFile::FileExists(path.GetView());
}

// ---------------------------------------------------------------------------
// Root trees.

void SystemFidFile_SetEngineHooks(const SSystemFidFileEngineHooks& hooks)
{
    // The hooks are copied, but Owner is handed to GetRoot on each lookup and so must stay valid
    // while they are set.
    EngineHooks = hooks;
}

CSystemFids* SystemFidFile_GetRoot(u32 index)
{
    if (!EngineHooks.GetRoot || index >= SystemFidRoot_Count)
        return nullptr;
    return EngineHooks.GetRoot(EngineHooks.Owner, index);
}

s32 SystemFidFile_GetRootIndex(const CSystemFids* folder)
{
    if (!folder)
        return SystemFidRoot_None;
    // Only the topmost folder is compared with the roots, so a root placed under another folder
    // would never match. Roots that are null cannot match either, as top is not null.
    const CSystemFids* top = folder;
    while (top->Parent)
        top = top->Parent;
    for (u32 i = 0; i < SystemFidRoot_Count; i++)
        if (top == SystemFidFile_GetRoot(i))
            return s32(i);
    return SystemFidRoot_None;
}
