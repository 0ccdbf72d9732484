#pragma once
// CSystemFidsFolder: a folder of fids that stands for a disk folder (its name
// inside the parent, DirName, and the total size of what it lists). See
// SystemFids.h for the tree and its ownership rules.

#include "SystemFids.h"

class CSystemFidsFolder : public CSystemFids
{
    MW_DECLARE_CLASS(CSystemFidsFolder, CSystemFids)
public:
    CSystemFidsFolder();
    ~CSystemFidsFolder() override;

    // Members: "ByteSize" (KiB), "ByteSizeEd" and "FullDirName" are computed.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // Virtual operations of CSystemFids.
    bool IsFolder() const override;
    CSystemFids* CreateSameClass() const override;
    bool Matches(const CSystemFids* other) const override;
    void CopyFrom(const CSystemFids* other) override;
    bool ArchiveTree(CClassicArchive* archive, CSystemFidFactory* factory) override;
    bool PlaceFid(CSystemFid* fid, bool addAsFid) override;
    bool AcceptFid(CSystemFid* fid) override;
    void GetFullName(CFastStringInt& out, bool useVirtual) const override;
    bool GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const override;
    void NotifyChanged() override;
    void Refresh(bool fidsDone, bool recursive) override;
    void GetImageIndices(u32* out1, u32* out2) const override;
    void OnFolderChanged() override;

    // Copies text without its trailing separators ("\" and "/"), then
    // OnFolderChanged.
    void SetDirName(const CFastStringIntView& text);
    // Whether the disk folder exists: path, or (null) the real full name.
    bool ExistsOnDisk(const CFastStringInt* path) const;
    // Creates every missing disk folder of the real full name; with touch, the
    // folder's last-write time then becomes now. False when a folder could not
    // be made.
    bool CreateOnDisk(bool touch);

    // Computed members.
    // ByteSize in KiB.
    u32 GetByteSizeKiB() const { return u32(ByteSize >> 10); }
    // ByteSize divided by the display unit (KiB).
    u32 GetByteSizeEd() const;
    // The real full name, in one shared string (main thread only).
    const CFastStringInt& GetFullDirName() const;

    // Fields after those of CSystemFids, in order.
    u64 ByteSize = 0; // the fids' sizes and the sub-folders' ByteSize (Refresh)
    CFastStringInt DirName;
};

// The divisor of "ByteSizeEd" members: {1, 1024, 1 MiB, 1 GiB, 1 TiB} by the
// display-unit setting (1, KiB); an index above 4 gives 1.
u64 SystemFids_GetDisplayUnit();
