#include "ImporterUserFolder.h"

#include "FastStringInt.h"
#include "ImporterFiles.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "windows/WinFileSystem.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

bool ImporterUserFolder_Native(fs::path& out)
{
    CSystemFids* user = SystemEngine_Get() ? SystemEngine_Get()->GetUserFids() : nullptr;
    if (!user)
        return false;
    CFastStringInt name;
    user->GetFullName(name, false);
    char native[4 * (WinPath_MaxLength + 1)];
    if (!WinPath_ToNative(name.GetText(), name.GetLength(), native, sizeof(native)))
        return false;
    out = native;
    return true;
}

CSystemFid* ImporterUserFolder_Fid(const fs::path& relative)
{
    const std::string path = ":user:\\" + ImporterFiles_EnginePath(relative);
    CFastStringInt wide;
    wide.SetUtf8(path.c_str(), u32(path.size()));
    return SystemEngine_Get()->CreateFidByPath(nullptr, wide.GetView());
}

bool ImporterUserFolder_WriteIfChanged(const fs::path& target, const u8* bytes, size_t size, bool* written,
                                       std::string* why)
{
    *written = false;
    std::string old;
    const EImporterFileKind kind = ImporterFiles_Kind(target, why);
    if (kind != EImporterFileKind::Regular && kind != EImporterFileKind::Missing)
    {
        if (why && kind != EImporterFileKind::Unknown)
            *why = kind == EImporterFileKind::Folder ? "a folder has its name" : "it is not a regular file";
        return false;
    }
    if (kind == EImporterFileKind::Regular && ImporterFiles_ReadRegular(target, old, nullptr) && old.size() == size &&
        std::equal(old.begin(), old.end(), reinterpret_cast<const char*>(bytes)))
        return true;
    std::error_code error;
    const fs::path temporary = target.string() + ".tmp";
    // A leftover of that name (a symbolic link above all) is never written through.
    fs::remove(temporary, error);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size)) || !file.flush())
        {
            file.close();
            fs::remove(temporary, error);
            if (why)
                *why = "the file could not be written whole";
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error)
    {
        fs::remove(temporary, error);
        if (why)
            *why = error.message();
        return false;
    }
    *written = true;
    return true;
}
