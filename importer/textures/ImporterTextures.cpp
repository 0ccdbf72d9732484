/*
 * Works out which DDS files a mesh's materials need, finds a source image for each, converts it
 * and hands the result to the run's output set. ImporterTextures_Import first gathers the names of
 * all materials through AddNames, then takes each distinct name through ImportOne, which searches,
 * converts and saves in that order. A broken image does not stop the loop, so one run reports as
 * many problems as it can. The job structure carries the folders, the report, the options and the
 * output set through every step and is not changed by them.
 */
#include "ImporterTextures.h"

#include "FastString.h"
#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterMaterialLib.h"
#include "ImporterOutputSet.h"
#include "MwNodRef.h"
#include "PlugImageFormats.h"
#include "PlugLibMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugShared.h"

#include "windows/WinFileSystem.h"

#include <limits.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <span>
#include <string>

namespace
{

namespace fs = std::filesystem;

constexpr const char* TextureSubFolder = "Texture";

// One texture a material names.
struct STextureName
{
    std::string Name; // relative to the mesh's folder, "/" between folders, ending ".dds"
    // The layer picks the name's suffix, tells a normal map from a colour image and names the
    // layer in the report of a missing image.
    u32 Layer = 0;
    bool Mandatory = false;
    std::string Material;
};

// The engine's wide text becomes UTF-8 because the paths and messages here are built from plain
// std::string.
std::string Utf8(const CFastStringInt& text)
{
    CFastString utf8;
    text.GetUtf8(utf8);
    return utf8.GetText();
}

// The names of one material, by the rules of the game's lookup.
void AddNames(const CPlugMaterialUserInst& material, const SPlugLibMaterial& entry, std::vector<STextureName>& out)
{
    const std::string materialName = material.Name.GetText().GetText();
    for (u32 i = 0; i < entry.TextureLayerCount; i++)
    {
        const u32 layer = entry.TextureLayers[i];
        // The layer indexes the suffix and layer name tables, so a number beyond them must be
        // dropped here.
        if (layer >= PlugTextureLayer_Count)
            continue;
        std::string name;
        // Once a material has textures of its own, BaseTexture is not consulted, not even for a
        // layer they leave out.
        if (material.TextureCount)
        {
            // The loop ends at the first texture of this layer that has a name; later ones for the
            // same layer are ignored.
            for (u32 t = 0; t < material.TextureCount && name.empty(); t++)
                if (material.Textures[t].Layer == layer && material.Textures[t].Name.GetLength())
                    name = Utf8(material.Textures[t].Name) + ".dds";
        }
        else if (material.BaseTexture.GetLength())
            name = Utf8(material.BaseTexture) + PlugTextureLayer_Suffixes[layer] + ".dds";
        // Mandatory runs parallel to TextureLayers by position i, not by layer number, and may be
        // shorter: with a MandatoryCount of 1, the second and later layers are optional.
        if (!name.empty())
            out.push_back({name, layer, i < entry.MandatoryCount && entry.Mandatory[i] != 0, materialName});
    }
}

// The file of folder whose name is name without regard to case, or empty. The
// names come from those the file layer keeps of the folder: the many lookups
// of a run over a folder of many sources read it once, not once per lookup.
fs::path FindCaseless(const fs::path& folder, const std::string& name)
{
    char found[NAME_MAX + 1];
    if (!WinFolder_FindFileNoCase(folder.c_str(), name.c_str(), found, sizeof(found)))
        return {};
    // The result carries the spelling found in the folder, not the one asked for, so it also opens
    // where file names are case-sensitive.
    return folder / found;
}

// The source image of a texture name, or empty.
fs::path FindSource(const SImporterTextures& job, const std::string& name)
{
    // For "Sub/Crate_D.dds" this is "Sub" and the stem "Crate_D", looked for in the source's
    // folder under "Sub" and then in "Texture/Sub".
    const fs::path relative = fs::path(name).parent_path();
    const std::string stem = fs::path(name).stem().string();
    // The folder is the outer loop, so any image beside the source wins over one in the Texture
    // folder, whatever their endings.
    for (const fs::path& folder : {job.Frame->GetWorkFolder() / job.Folder / relative,
                                   job.Frame->GetWorkFolder() / job.Folder / TextureSubFolder / relative})
        for (const char* ending : PlugImageFormats_SearchEndings())
        {
            const fs::path found = FindCaseless(folder, stem + ending);
            if (!found.empty())
                return found;
        }
    return {};
}

// What FindSource looked for, for a texture it did not find: "no image
// Crate_D.dds, Crate_D.tga, ... or Crate_D.hdr in Work\Props or Work\Props\Texture".
std::string DescribeSearch(const SImporterTextures& job, const std::string& name)
{
    const fs::path relative = fs::path(name).parent_path();
    const std::string stem = fs::path(name).stem().string();
    const std::span<const char* const> endings = PlugImageFormats_SearchEndings();
    const size_t count = endings.size();
    std::string images;
    // The separator depends on the position: none before the first name, " or " before the last, a
    // comma before the others.
    for (size_t i = 0; i < count; i++)
        images += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + stem + endings[i];
    const auto shown = [](const fs::path& folder) {
        std::string text = ImporterFiles_EnginePath(folder.lexically_normal());
        // Joining an empty sub-folder leaves a separator at the end of the path, which would show
        // as "Work\Props\".
        while (text.size() > 1 && text.back() == '\\')
            text.pop_back();
        return text;
    };
    const fs::path work = fs::path(ImporterFrame_WorkFolderName) / job.Folder;
    return "no image " + images + " in " + shown(work / relative) + " or " + shown(work / TextureSubFolder / relative);
}

// The DDS of one source image; false after its line.
bool ConvertSource(const SImporterTextures& job, const STextureName& texture, const fs::path& source,
                   CFastBuffer<u8>& dds)
{
    return ImporterTextures_ConvertImage(job, source, texture.Layer == PlugTextureLayer_Normal, dds);
}

// Writes the DDS below the user folder when its bytes changed.
bool SaveTexture(const SImporterTextures& job, const fs::path& relative, const CFastBuffer<u8>& dds, bool* writeFailed)
{
    // An existing output of another letter case is the same file to the game.
    fs::path target = job.Frame->GetUserFolder() / relative;
    // Taking over the existing spelling keeps "crate_d.dds" and "Crate_D.dds" from lying side by
    // side where the disk tells them apart.
    const fs::path existing = FindCaseless(target.parent_path(), target.filename().string());
    if (!existing.empty())
        target = existing;
    if (!job.Outputs || !job.Frame->WriteBytes(*job.Outputs, target.lexically_relative(job.Frame->GetUserFolder()),
                                               dds.Items, dds.Count, relative))
    {
        *writeFailed = true;
        return job.Outputs || job.Frame->Fail("cannot write " + ImporterFiles_EnginePath(relative));
    }
    return true;
}

bool ImportOne(const SImporterTextures& job, const STextureName& texture, bool* writeFailed)
{
    // This path serves both as the output's place below the user folder and as the name shown in
    // reports.
    const fs::path relative = job.Folder / texture.Name;
    const fs::path source = FindSource(job, texture.Name);
    // A missing image is not a failure: a mandatory layer gets a note, an optional one passes
    // silently, and the import goes on.
    if (source.empty())
    {
        if (texture.Mandatory)
            job.Frame->Note("missing texture " + ImporterFiles_EnginePath(relative) + " (the " +
                            PlugTextureLayer_Names[texture.Layer] + " layer of \"" + texture.Material +
                            "\" needs an image): " + DescribeSearch(job, texture.Name));
        return true;
    }
    CFastBuffer<u8> dds;
    return ConvertSource(job, texture, source, dds) && SaveTexture(job, relative, dds, writeFailed);
}

} // namespace

// Only the name is looked at, so the file need not exist; a path without an extension matches
// nothing.
bool ImporterTextures_IsImage(const fs::path& path)
{
    const std::string ending = ImporterFiles_Lower(path.extension().string());
    for (const char* image : PlugImageFormats_SearchEndings())
        if (ending == image)
            return true;
    return false;
}

bool ImporterTextures_ConvertImage(const SImporterTextures& job, const fs::path& source, bool normal,
                                   CFastBuffer<u8>& dds)
{
    const std::string shown = ImporterFiles_EnginePath(source.lexically_relative(job.Frame->GetWorkFolder()));
    EPlugImageFileKind kind;
    std::string bytes;
    // The format follows from the file name's ending alone, and an unknown one is refused before
    // the file is read.
    if (!PlugTexture_KindFromFileName(source.filename().string().c_str(), &kind))
        return job.Frame->Fail("cannot read " + shown + ": not an image file");
    if (!job.Frame->ReadInput(source, shown, &bytes))
        return false;
    // The options are copied because Kind changes from image to image while the job is shared by
    // all of them.
    SPlugTextureOptions options = job.Options;
    options.Kind = normal ? EPlugTextureKind::Normal : EPlugTextureKind::Colour;
    // This text is what the report shows if the converter fails without giving a reason of its
    // own.
    std::string reason = "unreadable image";
    SPlugTextureInfo made;
    if (!PlugTexture_Convert(kind, reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), options, dds, &reason,
                             &made))
        return job.Frame->Fail(shown + ": " + reason);
    if (!made.Warning.empty())
        job.Frame->Note(shown + ": read past a flaw (" + made.Warning + ")");
    return true;
}

bool ImporterTextures_Import(const SImporterTextures& job, const std::vector<CMwNodRef>& materials, bool* writeFailed)
{
    bool failedWrite = false;
    // Pointing at a local flag spares the steps below a null test.
    if (!writeFailed)
        writeFailed = &failedWrite;
    *writeFailed = false;
    std::vector<STextureName> names;
    for (const CMwNodRef& ref : materials)
    {
        const CPlugMaterialUserInst* material = static_cast<const CPlugMaterialUserInst*>(ref.Get());
        // Link comes first and Model stands in when it is unassigned; a material with neither, or
        // with one the library does not know, adds no textures and no message.
        const CMwId& link = material->Link.IsUnassigned() ? material->Model : material->Link;
        const SPlugLibMaterial* entry = link.IsUnassigned() ? nullptr : job.Library->Find(link, nullptr);
        if (entry)
            AddNames(*material, *entry, names);
    }
    bool ok = true;
    std::set<std::string> done;
    for (const STextureName& texture : names)
    {
        // The name is checked before any path is built from it. A refused name fails the import,
        // but the loop goes on to the next one.
        if (const char* why = PlugName_WhyNotPlainFileName(texture.Name.c_str(), u32(texture.Name.size())))
        {
            CFastString message;
            PlugName_FormatRefusedName(message, "texture name", texture.Name.c_str(), why);
            ok = job.Frame->Fail(std::string(message.GetText()) + " (material \"" + texture.Material + "\")");
            continue;
        }
        // Backslashes become "/" so that the path splits into folders on systems that separate
        // them that way.
        std::string key = texture.Name;
        std::replace(key.begin(), key.end(), '\\', '/');
        // Names that differ only in letter case or slash direction are one file, so "Crate_D.dds"
        // and "crate_d.dds" are made once, with the layer and material of the first. ImportOne
        // stands left of ok so that it still runs after an earlier failure.
        if (done.insert(ImporterFiles_Lower(key)).second)
            ok = ImportOne(job, {key, texture.Layer, texture.Mandatory, texture.Material}, writeFailed) && ok;
    }
    return ok;
}
