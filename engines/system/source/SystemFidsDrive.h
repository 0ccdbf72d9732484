#pragma once
// CSystemFidsDrive: the top of a folder tree, its own Owner. DirName is an
// absolute disk path without the trailing separator (for example a game data
// folder, "Z:\home\u\Data"). The System engine's five root folders
// (":resource:\", ":shared:\", ":user:\", ":data:\", ":temp:\") are drives.

#include "SystemFidsFolder.h"

class CSystemFidsDrive : public CSystemFidsFolder
{
    MW_DECLARE_CLASS(CSystemFidsDrive, CSystemFidsFolder)
public:
    // Owner = this.
    CSystemFidsDrive();
    ~CSystemFidsDrive() override;

    // Virtual operations of CSystemFids.
    CSystemFids* CreateSameClass() const override;
    bool AcceptFid(CSystemFid* fid) override;
    // useVirtual and an engine: the root name (":user:\", ":???:\" for none of
    // the roots); otherwise DirName and "\".
    void GetFullName(CFastStringInt& out, bool useVirtual) const override;
    // True only when ancestor is the drive itself.
    bool GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const override;
    void GetImageIndices(u32* out1, u32* out2) const override;
};
