/*
 * Leads from the engine's user folder and its file identifiers to native paths, and from a
 * relative path to an identifier. Both native lookups ask the engine for a full name and pass it
 * through one shared conversion, whose failure they return as false.
 */
#include "ImporterUserFolder.h"

#include "FastStringInt.h"
#include "ImporterFiles.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "windows/WinFileSystem.h"


namespace fs = std::filesystem;

namespace
{

bool ToNative(const CFastStringInt& name, fs::path& out)
{
    char native[4 * (WinPath_MaxLength + 1)];
    if (!WinPath_ToNative(name.GetText(), name.GetLength(), native, sizeof(native)))
        return false;
    out = native;
    return true;
}

} // namespace

bool ImporterUserFolder_Native(fs::path& out)
{
    CSystemFids* user = SystemEngine_Get() ? SystemEngine_Get()->GetUserFids() : nullptr;
    if (!user)
        return false;
    CFastStringInt name;
    user->GetFullName(name, false);
    return ToNative(name, out);
}

CSystemFid* ImporterUserFolder_Fid(const fs::path& relative)
{
    const std::string path = ":user:\\" + ImporterFiles_EnginePath(relative);
    CFastStringInt wide;
    wide.SetUtf8(path.c_str(), u32(path.size()));
    // Needs a running System engine: the pointer is used directly here.
    return SystemEngine_Get()->CreateFidByPath(nullptr, wide.GetView());
}

bool ImporterUserFolder_FidNative(const CSystemFid* fid, fs::path& out)
{
    // An alias is resolved first, so that the disk test and the name both concern its target.
    if (fid)
        fid = fid->ResolveAlias();
    if (!fid || !fid->IsDiskFile())
        return false;
    CFastStringInt name;
    fid->GetFullName(name, false, true);
    return ToNative(name, out);
}
