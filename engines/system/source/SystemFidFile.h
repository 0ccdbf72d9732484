#pragma once
// CSystemFidFile: the fid of a disk file, the leaves of the folder tree. Its
// bytes are reached through the disk-file loader (LoaderFile), which opens a
// CClassicBufferFile on the fid's full name: the parent folder's full name
// followed by FileName.
//
// Also here: the operations of disk fids that the loaders, the object-file
// reader and writer and the System engine call (full and relative names are
// CSystemFid's, defined with the disk files), and the packed time stamp's
// archive form.
//
// Trees: a fid's tree is told by the root folder its folder chain ends in,
// compared with the System engine's five roots (SystemFidFile_SetEngineHooks).
// Without an engine no fid lies in a root tree: files are then never made
// writable by PrepareForWrite, and nothing is recorded by
// CSystemFid_ReportCorrupted.
//
// Ownership as for every fid (SystemFid.h): the folder that lists it owns it.
// Main thread only, as the whole tree.

#include "FastString.h"
#include "FastStringInt.h"
#include "SystemFid.h"

class CClassicArchive;
class CMwParamPath;
class CMwParamValue;
class CSystemFids;
class CSystemTimeStamp;

constexpr u32 SystemClassId_FidFile = 0x0B00A000u;

// The pending-change bits that RefreshFromDisk answers to.
constexpr u32 SystemFidFlag_PendingRefresh = 0x00000003u;

// Explorer picture indices of CSystemFidFile::GetStatus.
constexpr u32 SystemFidStatus_ReadOnly = 24;
constexpr u32 SystemFidStatus_ReadOnlyLoaded = 25;
constexpr u32 SystemFidStatus_Writable = 26;
constexpr u32 SystemFidStatus_WritableLoaded = 27;
constexpr u32 SystemFidStatus_Virtual = 274;
constexpr u32 SystemFidStatus_VirtualLoaded = 275;

// Put in front of the full name of a fid whose content is not a file of its own.
inline constexpr char SystemFid_VirtualPrefix[] = "<virtual>";

class CSystemFidFile : public CSystemFid
{
    MW_DECLARE_CLASS(CSystemFidFile, CSystemFid)
public:
    // Kind bit 0 (disk file), the pending mask in the low byte of Flags, the
    // read-only flag set, an empty name and size 0.
    CSystemFidFile();
    ~CSystemFidFile() override;

    // CMwNod: the common description, then " FullName=\"", the full name and "\"".
    bool DescribeForDebug(CFastString& text) override;
    // The computed members (see the member table); a write of "IsReadOnly" is
    // accepted and ignored (the disk decides).
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Virtual operations of CSystemFid.
    // The same file name (ignoring case) and the base test.
    bool IsSameAs(const CSystemFid* other) const override;
    // The base copy, then the file name, then OnFileNameChanged.
    void CopyFrom(CSystemFid* other) override;
    // The u32 ResourceIndex for a resource named by a number (kind bit 2),
    // else FileName as a wide string. A name read that could reach outside its
    // folder (see SystemPath_IsSafeName) is refused: it is logged, emptied and
    // the archive's read-failure path is taken.
    void ArchiveName(CClassicArchive* archive) override;
    // The parent folder's NotifyChanged, then OnFileNameChanged.
    void NotifyParent() override;
    // Before the fid is written: creates its folder on disk (touched) and makes
    // an existing read-only file writable where the user may write (the
    // ":user:\" and ":shared:\" trees, and ":data:\" when the engine has
    // neither). False when the folder cannot be made or the file stays
    // read-only. True at once for a fid whose content is not a disk file.
    bool PrepareForWrite() override;

    // Virtual operations of its own, in slot order.
    // Explorer picture indices (SystemFidStatus_*), both outputs the same.
    virtual void GetStatus(u32* out1, u32* out2);
    // No effect.
    virtual void OnFileNameChanged();
    // When a pending bit (SystemFidFlag_PendingRefresh) is set: the size and
    // read-only attribute of the file at fullName are read into ByteSize and the
    // read-only flag (left alone for a missing file); then the bits are cleared.
    virtual void RefreshFromDisk(const CFastStringInt& fullName);
    // No effect.
    virtual void ReservedOperation();

    // Copies text, normalises it (no sub-folders, no drive), then
    // OnFileNameChanged. False, with the old name kept, when the text is empty,
    // cannot be normalised (too long) or normalises to nothing.
    bool SetFileName(const CFastStringIntView& text);
    // A file (not a folder) exists at the full name. False without the disk-file
    // loader and for every fid of the ":temp:\" tree.
    bool ExistsOnDisk();
    // Deletes the file at the full name when there is one (clearing its
    // read-only attribute first when asked). True when there was none or it was
    // deleted; then the pending bits are set, the header dropped and ByteSize 0.
    // False without the disk-file loader or when the deletion failed.
    bool DeleteOnDisk(bool clearReadOnly);
    // The read-only state, also stored in the read-only flag: true without the
    // disk-file loader and in the ":data:\" tree (the disk is not asked), else
    // the existing file's attribute, false when there is no file.
    bool UpdateReadOnly();
    // The last-write time (FILETIME) of the disk file that holds the fid (the
    // container's file for an installed fid); false when there is none.
    bool GetWriteTime(u64* out);

    // Computed members.
    // "ByteSize": the low 32 bits.
    u32 GetByteSizeLow() const { return u32(ByteSize); }
    // "ByteSizeEd": ByteSize by the display unit of the folders (KiB).
    u32 GetByteSizeEd() const;
    // "IsReadOnly": 0 or 1.
    u32 GetIsReadOnly() const { return IsReadOnly() ? 1 : 0; }
    // "FullFileName": the real full name with the disk-file loader, else
    // "<virtual>"; in the calling thread's scratch wide string.
    const CFastStringInt& GetFullFileName() const;
    // "ShortFileName": the name without folder and extensions (up to the first
    // dot); in the calling thread's scratch wide string.
    const CFastStringInt& GetShortFileName() const;
    // "Container": the disk fid that holds this one (itself for a plain file).
    CSystemFidFile* GetContainer() { return GetContainerFidFile(); }
    // "CopyToFileRelative": a method member that nothing in this program acts on.
    void CopyToFileRelative();

    // Fields after those of CSystemFid, in order.
    // The name inside the folder. Folder components are allowed only while a
    // fid is being placed (CSystemFid::InsertIntoTree).
    CFastStringInt FileName;
    u32 ResourceIndex = 0; // names the fid instead of FileName with kind bit 2
    u64 ByteSize = 0;
};

// The file name of a disk-file fid (FileName), or null for a fid of another class.
const CFastStringInt* CSystemFid_GetFileName(const CSystemFid* fid);

// The fid whose disk file was written later: b when a is null or its time
// cannot be read, a when b is null; b when both are known and a's is earlier;
// otherwise a.
CSystemFid* CSystemFid_GetNewer(CSystemFid* a, CSystemFid* b);
// Appends "Fid?" for a fid that is no disk file, else its full name in the
// virtual form (UTF-8).
void CSystemFid_Describe(CFastString& out8, const CSystemFid* fid);
// A file exists at the folder's real full name followed by name.
bool SystemFile_ExistsInFolder(const CFastStringIntView& name, const CSystemFids* folder);

// The System engine's root folders, as the disk files need them.
constexpr u32 SystemFidRoot_Resource = 0; // ":resource:\"
constexpr u32 SystemFidRoot_Shared = 1;   // ":shared:\"
constexpr u32 SystemFidRoot_User = 2;     // ":user:\"
constexpr u32 SystemFidRoot_Data = 3;     // ":data:\"
constexpr u32 SystemFidRoot_Temp = 4;     // ":temp:\" (an in-memory drive)
constexpr u32 SystemFidRoot_Count = 5;
constexpr s32 SystemFidRoot_None = -1;

// Installed by the System engine.
struct SSystemFidFileEngineHooks
{
    void* Owner = nullptr;
    // The root folder of that index, or null when it is not set.
    CSystemFids* (*GetRoot)(void* owner, u32 index) = nullptr;
};
void SystemFidFile_SetEngineHooks(const SSystemFidFileEngineHooks& hooks);
// The root folder of that index, or null (also without an engine).
CSystemFids* SystemFidFile_GetRoot(u32 index);
// The index (SystemFidRoot_*) of the root tree the folder lies in;
// SystemFidRoot_None when its top is none of the roots.
s32 SystemFidFile_GetRootIndex(const CSystemFids* folder);

