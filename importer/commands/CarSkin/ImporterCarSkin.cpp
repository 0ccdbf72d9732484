#include "ImporterCarSkin.h"

#include "ClassicBufferMemory.h"
#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterMeshRoad.h"
#include "ImporterTextures.h"
#include "PlugFileZip.h"
#include "PlugLibMaterial.h"
#include "PlugSolid2Model.h"
#include "PlugTextureConvert.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFidContainer.h"
#include "SystemObjectFileFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The entries read out of the zip a run replaces inflate to at most this many
// times the zip's size all together: records may share their data, and a small
// zip would otherwise inflate to any size.
constexpr u64 ImporterCarSkin_MaxInflatedPerZipByte = 64;

// The zip a run replaces, an input like any other: a regular file (not a
// symbolic link) inside the user folder. Only its directory is read when it
// is opened, an entry's bytes only when a mesh of the run asks for them.
class COldZip
{
public:
    ~COldZip()
    {
        if (Zip)
            Zip->Release();
    }

    // The table of the zip at relative (below the user folder); nothing when
    // there is none, or it is no zip. False after the line when it may not be
    // read.
    bool Open(const CImporterFrame& frame, const fs::path& relative)
    {
        const fs::path path = frame.GetUserFolder() / relative;
        Shown = ImporterFiles_EnginePath(relative);
        std::string why;
        const int fd = OpenRegular(path, frame.GetRealUserFolder(), why);
        if (fd < 0)
            return why.empty() || frame.Fail("cannot read " + Shown + ": " + why);
        struct stat info;
        if (fstat(fd, &info) != 0)
        {
            close(fd);
            return frame.Fail("cannot read " + Shown + ": " + std::strerror(errno));
        }
        Budget = u64(info.st_size) * ImporterCarSkin_MaxInflatedPerZipByte;
        Zip = new CPlugFileZip();
        Zip->AddRef();
        if (!Zip->ReadArchiveFile(fd, u64(info.st_size), nullptr))
            return true;
        for (u32 i = 0; i < Zip->Container->Entries.Count; i++)
            IndexByName[ImporterFiles_Lower(Zip->GetEntryPath(i))] = i;
        return true;
    }

    // The bytes of the entry named name (ignoring case); false when there is
    // none, it does not read, or it would take the reads past the budget (then
    // with a line on output).
    bool Read(const std::string& name, CClassicBufferMemory& out, const CImporterFrame& frame)
    {
        if (!Zip)
            return false;
        const auto found = IndexByName.find(ImporterFiles_Lower(name));
        if (found == IndexByName.end())
            return false;
        const u64 size = Zip->Container->Entries[found->second].Size;
        if (size > Budget)
        {
            frame.Note(Shown + ": " + ImporterFiles_Quoted(name) +
                       " not read: the entries read would inflate past 64 times the zip's size");
            return false;
        }
        Budget -= size;
        return Zip->ReadEntry(0, found->second, out, nullptr);
    }

private:
    // The file at path opened for reading without following a symbolic link
    // in its last part, and only when it is a regular file whose real path
    // (that of the opened file: nothing can be swapped in between) lies in
    // realRoot; else -1, with why empty when there is no file at all.
    static int OpenRegular(const fs::path& path, const fs::path& realRoot, std::string& why)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
        {
            if (errno == ENOENT)
                why.clear();
            else
                why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
            return -1;
        }
        struct stat info = {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        else if (!ImporterFiles_IsInside("/proc/self/fd/" + std::to_string(fd), realRoot))
            why = "it lies outside the user folder (through a symbolic link)";
        else
            return fd;
        close(fd);
        return -1;
    }

    CPlugFileZip* Zip = nullptr;
    std::map<std::string, u32> IndexByName; // by lower-case path
    u64 Budget = 0;                         // bytes the reads may still inflate
    std::string Shown;                      // the zip's path in lines
};

struct SCarSkin
{
    const CImporterFrame* Frame = nullptr;
    CImporterMeshRoad* Road = nullptr;
    fs::path Relative; // the folder, below the work folder
    std::vector<SPlugZipWriteEntry> Entries;
    COldZip OldZip; // the zip the run replaces
};

// The images and the mesh sources of the folder, sorted; other files are
// left alone (parameter files, notes).
bool ListInputs(const SCarSkin& skin, std::vector<fs::path>& images, std::vector<fs::path>& meshes)
{
    std::error_code error;
    const fs::path folder = skin.Frame->GetWorkFolder() / skin.Relative;
    bool ok = true;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code entryError;
        const fs::path name = it->path().filename();
        const bool image = ImporterTextures_IsImage(name), mesh = CImporterMeshRoad::IsSource(name);
        if (!it->is_regular_file(entryError) || (!image && !mesh))
            continue;
        if (const char* why = ImporterFiles_WhyNotEngineName(name.string()))
        {
            ok = skin.Frame->Fail("the file \"" + ImporterFiles_Printable((skin.Relative / name).generic_string()) +
                           "\" is refused: " + why);
            continue;
        }
        (image ? images : meshes).push_back(name);
    }
    if (error)
        return skin.Frame->Fail("cannot list " + ImporterFiles_EnginePath(skin.Relative) + ": " + error.message());
    std::sort(images.begin(), images.end());
    std::sort(meshes.begin(), meshes.end());
    if (ok && images.empty() && meshes.empty())
        return skin.Frame->Fail("no image or mesh in " + ImporterFiles_EnginePath(skin.Relative));
    return ok;
}

bool AddEntry(SCarSkin& skin, const std::string& name, std::string bytes)
{
    for (const SPlugZipWriteEntry& entry : skin.Entries)
        if (ImporterFiles_Lower(entry.Name) == ImporterFiles_Lower(name))
            return skin.Frame->Fail("two inputs of " + ImporterFiles_EnginePath(skin.Relative) + " give " + name);
    skin.Entries.push_back({name, std::move(bytes)});
    return true;
}

bool AddImage(SCarSkin& skin, const fs::path& name)
{
    const SImporterTextures job{skin.Frame, skin.Relative, &skin.Road->GetLibrary(), skin.Road->GetTextureOptions()};
    const std::string stem = name.stem().string();
    CFastBuffer<u8> dds;
    if (!ImporterTextures_ConvertImage(job, skin.Frame->GetWorkFolder() / skin.Relative / name,
                                       ImporterFiles_EndsWithNoCase(stem, PlugTextureLayer_Suffixes[PlugTextureLayer_Normal]), dds))
        return false;
    return AddEntry(skin, stem + ".dds", std::string(reinterpret_cast<const char*>(dds.Items), dds.Count));
}

// A solid model made again takes the time of the one in the zip it replaces,
// so that an unchanged folder gives the same bytes.
void KeepCreationTime(SCarSkin& skin, const std::string& name, CMwNod* nod)
{
    CPlugSolid2Model* solid = MwNod_Cast<CPlugSolid2Model>(nod);
    CClassicBufferMemory memory;
    if (!solid || !skin.OldZip.Read(name, memory, *skin.Frame))
        return;
    CMwNod* previous = nullptr;
    if (SystemArchiveNod_LoadFromMemory(memory, &previous, true) && previous)
    {
        previous->AddRef();
        if (const CPlugSolid2Model* oldSolid = MwNod_Cast<CPlugSolid2Model>(previous))
            solid->CreationTime = oldSolid->CreationTime;
        SystemEngine_Get()->DetachNodFromItsFid(previous);
        previous->Release();
    }
}

bool AddMesh(SCarSkin& skin, const fs::path& name)
{
    std::vector<SImporterMeshFile> files;
    if (!skin.Road->Build(skin.Relative / name, files))
        return false;
    bool ok = true;
    for (const SImporterMeshFile& file : files)
    {
        KeepCreationTime(skin, file.Name, file.Nod.Get());
        std::string bytes;
        if (!ImporterFrame_SaveToBytes(file.Nod.Get(), bytes))
            ok = skin.Frame->Fail("cannot save " + ImporterFiles_EnginePath(skin.Relative / file.Name));
        else
            ok = AddEntry(skin, file.Name, std::move(bytes)) && ok;
    }
    return ok;
}

} // namespace

bool ImporterCarSkin_Run(const CImporterFrame& frame, const SImporterArgs& args)
{
    CImporterMeshRoad road(frame);
    SCarSkin skin;
    skin.Frame = &frame;
    skin.Road = &road;
    std::vector<fs::path> images, meshes;
    if (!road.Start(true) || !frame.ArgumentFolder(args, "CarSkin: no folder given (TorvuImporter CarSkin <folder below the work folder>)",
                              "skin folder", skin.Relative) || !ListInputs(skin, images, meshes))
        return false;

    // The zip is checked before any work: as the output it becomes, and as the
    // input its meshes' times are read from.
    const fs::path zipRelative = skin.Relative / (skin.Relative.filename().string() + ".zip");
    if (!frame.CanReplace(zipRelative) || !skin.OldZip.Open(frame, zipRelative))
        return false;
    bool ok = true;
    for (const fs::path& image : images)
        ok = AddImage(skin, image) && ok;
    for (const fs::path& mesh : meshes)
        ok = AddMesh(skin, mesh) && ok;
    if (!ok)
        return skin.Frame->Fail("no zip written for " + ImporterFiles_EnginePath(skin.Relative));
    std::string bytes, why;
    if (!PlugZip_Write(std::move(skin.Entries), bytes, &why))
        return skin.Frame->Fail("cannot pack " + ImporterFiles_EnginePath(zipRelative) + ": " + why);
    if (!frame.CanReplace(zipRelative))
        return false;
    CImporterOutputSet outputs(frame.GetUserFolder());
    return frame.Finish(outputs, frame.WriteBytes(outputs, zipRelative, bytes));
}
