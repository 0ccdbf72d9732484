#include "ImporterCarSkin.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterMesh.h"
#include "ImporterReport.h"
#include "ImporterTextures.h"
#include "PlugFileZip.h"
#include "PlugLibMaterial.h"
#include "PlugSolid2Model.h"
#include "PlugTextureConvert.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFidContainer.h"
#include "SystemObjectFileFormat.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr const char* ImageEndings[] = {".dds", ".tga", ".png", ".jpg", ".jpeg", ".hdr"};

// The entries read out of the zip a run replaces inflate to at most this many
// times the zip's size all together: records may share their data, and a small
// zip would otherwise inflate to any size.
constexpr u64 ImporterCarSkin_MaxInflatedPerZipByte = 64;

// The zip a run replaces: its table is read whole, an entry's bytes only when
// a mesh of the run asks for them.
class COldZip
{
public:
    ~COldZip()
    {
        if (Zip)
            Zip->Release();
    }

    // The table of the zip at target (nothing when it is absent or does not read).
    void Open(const fs::path& target, const fs::path& shown)
    {
        std::string bytes;
        if (ImporterFiles_Kind(target, nullptr) != EImporterFileKind::Regular ||
            !ImporterFiles_ReadRegular(target, bytes, nullptr))
            return;
        Shown = ImporterFiles_EnginePath(shown);
        Budget = u64(bytes.size()) * ImporterCarSkin_MaxInflatedPerZipByte;
        Zip = new CPlugFileZip();
        Zip->AddRef();
        if (!Zip->ReadArchive(std::move(bytes), nullptr))
            return;
        for (u32 i = 0; i < Zip->Container->Entries.Count; i++)
            IndexByName[ImporterFiles_Lower(Zip->GetEntryPath(i))] = i;
    }

    // The bytes of the entry named name (ignoring case); false when there is
    // none, it does not read, or it would take the reads past the budget (then
    // with a line on output).
    bool Read(const std::string& name, CClassicBufferMemory& out, IClassicLog* output)
    {
        const auto found = IndexByName.find(ImporterFiles_Lower(name));
        if (found == IndexByName.end())
            return false;
        const u64 size = Zip->Container->Entries[found->second].Size;
        if (size > Budget)
        {
            ImporterReport_Line(output, (Shown + ": \"" + ImporterFiles_Printable(name) +
                                         "\" not read: the entries read would inflate past 64 times the zip's size")
                                            .c_str());
            return false;
        }
        Budget -= size;
        return Zip->ReadEntry(0, found->second, out, nullptr);
    }

private:
    CPlugFileZip* Zip = nullptr;
    std::map<std::string, u32> IndexByName; // by lower-case path
    u64 Budget = 0;                         // bytes the reads may still inflate
    std::string Shown;                      // the zip's path in lines
};

struct SCarSkin
{
    IClassicLog* Output = nullptr;
    CImporterMeshRoad* Road = nullptr;
    fs::path Relative; // the folder, below the work folder
    std::vector<SPlugZipWriteEntry> Entries;
    COldZip OldZip; // the zip the run replaces

    bool Fail(const std::string& line) const
    {
        ImporterReport_Line(Output, line.c_str());
        return false;
    }
};

bool IsImage(const fs::path& path)
{
    const std::string ending = ImporterFiles_Lower(path.extension().string());
    return std::find(std::begin(ImageEndings), std::end(ImageEndings), ending) != std::end(ImageEndings);
}

bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && ImporterFiles_Lower(text.substr(text.size() - end.size())) ==
                                            ImporterFiles_Lower(end);
}

// The folder the argument names, below the work folder; false after its line.
bool FolderOf(const SCarSkin& skin, const std::string& argument, fs::path& out)
{
    std::string text = argument;
    std::replace(text.begin(), text.end(), '\\', '/');
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    out = fs::path(text).lexically_normal();
    if (text.empty() || out.is_absolute() || out.has_root_name() || *out.begin() == ".." || out == ".")
        return skin.Fail("the skin folder \"" + ImporterFiles_Printable(argument) + "\" is not below the work folder");
    for (const fs::path& part : out)
        if (const char* why = ImporterFiles_WhyNotEngineName(part.string()))
            return skin.Fail("the skin folder \"" + ImporterFiles_Printable(argument) + "\" is refused: " + why);
    const fs::path folder = skin.Road->GetWorkFolder() / out;
    if (!ImporterFiles_IsInside(folder, skin.Road->GetRealUserFolder()))
        return skin.Fail("the skin folder \"" + ImporterFiles_Printable(argument) +
                         "\" lies outside the user folder (through a symbolic link): not used");
    if (ImporterFiles_Kind(folder, nullptr) != EImporterFileKind::Folder)
        return skin.Fail("no skin folder " + ImporterFiles_EnginePath(out) + " in the work folder");
    return true;
}

// The images and the mesh sources of the folder, sorted; other files are
// left alone (parameter files, notes).
bool ListInputs(const SCarSkin& skin, std::vector<fs::path>& images, std::vector<fs::path>& meshes)
{
    std::error_code error;
    const fs::path folder = skin.Road->GetWorkFolder() / skin.Relative;
    bool ok = true;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code entryError;
        const fs::path name = it->path().filename();
        const bool image = IsImage(name), mesh = CImporterMeshRoad::IsSource(name);
        if (!it->is_regular_file(entryError) || (!image && !mesh))
            continue;
        if (const char* why = ImporterFiles_WhyNotEngineName(name.string()))
        {
            ok = skin.Fail("the file \"" + ImporterFiles_Printable((skin.Relative / name).generic_string()) +
                           "\" is refused: " + why);
            continue;
        }
        (image ? images : meshes).push_back(name);
    }
    if (error)
        return skin.Fail("cannot list " + ImporterFiles_EnginePath(skin.Relative) + ": " + error.message());
    std::sort(images.begin(), images.end());
    std::sort(meshes.begin(), meshes.end());
    if (ok && images.empty() && meshes.empty())
        return skin.Fail("no image or mesh in " + ImporterFiles_EnginePath(skin.Relative));
    return ok;
}

bool AddEntry(SCarSkin& skin, const std::string& name, std::string bytes)
{
    for (const SPlugZipWriteEntry& entry : skin.Entries)
        if (ImporterFiles_Lower(entry.Name) == ImporterFiles_Lower(name))
            return skin.Fail("two inputs of " + ImporterFiles_EnginePath(skin.Relative) + " give " + name);
    skin.Entries.push_back({name, std::move(bytes)});
    return true;
}

bool AddImage(SCarSkin& skin, const fs::path& name)
{
    const SImporterTextures job{skin.Output,
                                skin.Road->GetWorkFolder(),
                                skin.Road->GetUserFolder(),
                                skin.Road->GetRealUserFolder(),
                                skin.Relative,
                                &skin.Road->GetLibrary(),
                                skin.Road->GetTextureOptions()};
    const std::string stem = name.stem().string();
    CFastBuffer<u8> dds;
    if (!ImporterTextures_ConvertImage(job, skin.Road->GetWorkFolder() / skin.Relative / name,
                                       EndsWithNoCase(stem, PlugTextureLayer_Suffixes[PlugTextureLayer_Normal]), dds))
        return false;
    return AddEntry(skin, stem + ".dds", std::string(reinterpret_cast<const char*>(dds.Items), dds.Count));
}

// A solid model made again takes the time of the one in the zip it replaces,
// so that an unchanged folder gives the same bytes.
void KeepCreationTime(SCarSkin& skin, const std::string& name, CMwNod* nod)
{
    CPlugSolid2Model* solid = MwNod_Cast<CPlugSolid2Model>(nod);
    CClassicBufferMemory memory;
    if (!solid || !skin.OldZip.Read(name, memory, skin.Output))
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

// The object file of a nod, in memory.
bool SaveToBytes(CMwNod* nod, std::string& out)
{
    CClassicBufferMemory memory;
    bool saved = false;
    {
        CSystemArchiveNod archive;
        saved = archive.SaveToMemory(memory, nod, SystemSaveMode_Importer);
    }
    CSystemEngine* engine = SystemEngine_Get();
    engine->DetachNodFromItsFid(nod);
    engine->ReleaseMemoryFid(&memory);
    if (saved)
        out.assign(reinterpret_cast<const char*>(memory.Data), memory.Size);
    return saved;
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
        if (!SaveToBytes(file.Nod.Get(), bytes))
            ok = skin.Fail("cannot save " + ImporterFiles_EnginePath(skin.Relative / file.Name));
        else
            ok = AddEntry(skin, file.Name, std::move(bytes)) && ok;
    }
    return ok;
}

// Writes the zip when its bytes changed; false after its line.
bool WriteZip(const SCarSkin& skin, const fs::path& relative, const std::string& bytes)
{
    const fs::path target = skin.Road->GetUserFolder() / relative;
    const std::string shown = ImporterFiles_EnginePath(relative);
    bool written = false;
    std::string why;
    if (!ImporterFiles_WriteOutput(target, skin.Road->GetRealUserFolder(), bytes.data(), bytes.size(), &written, &why))
        return skin.Fail("cannot write " + shown + ": " + why);
    if (written)
        ImporterReport_Line(skin.Output, ("Created " + shown).c_str());
    return true;
}

} // namespace

bool ImporterCarSkin_Run(const SImporterArgs& args, IClassicLog* output)
{
    CImporterMeshRoad road(output);
    SCarSkin skin;
    skin.Output = output;
    skin.Road = &road;
    if (!road.Start(args, true))
        return false;
    const CFastStringInt* argument = args.GetCommandArgument();
    if (!argument)
        return skin.Fail("CarSkin: no folder given (TorvuImporter CarSkin <folder below the work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::vector<fs::path> images, meshes;
    if (!FolderOf(skin, argument8.GetText(), skin.Relative) || !ListInputs(skin, images, meshes))
        return false;

    const fs::path zipRelative = skin.Relative / (skin.Relative.filename().string() + ".zip");
    skin.OldZip.Open(road.GetUserFolder() / zipRelative, zipRelative);
    bool ok = true;
    for (const fs::path& image : images)
        ok = AddImage(skin, image) && ok;
    for (const fs::path& mesh : meshes)
        ok = AddMesh(skin, mesh) && ok;
    if (!ok)
        return skin.Fail("no zip written for " + ImporterFiles_EnginePath(skin.Relative));
    std::string bytes, why;
    if (!PlugZip_Write(std::move(skin.Entries), bytes, &why))
        return skin.Fail("cannot pack " + ImporterFiles_EnginePath(zipRelative) + ": " + why);
    return WriteZip(skin, zipRelative, bytes);
}
