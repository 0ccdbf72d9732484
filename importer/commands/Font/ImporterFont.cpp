#include "ImporterFont.h"

#include "FastString.h"
#include "FastStringInt.h"
#include "FontFace.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterFontDescription.h"
#include "ImporterOutputSet.h"
#include "ImporterFrame.h"
#include "ImporterUserFolder.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugDdsWriter.h"
#include "PlugFileImg.h"
#include "PlugFontBitmap.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFids.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr char DescriptionSuffix[] = ".Font.xml";

// One run: where things are, where lines go.
struct SFontCommand
{
    const CImporterFrame* Frame = nullptr;
    fs::path Description; // relative to the work folder
    std::string Shown;    // the description as reports name it

    bool Fail(const std::string& line) const { return Frame->Fail(line); }
    bool FailHere(const std::string& what) const { return Fail(Shown + ": " + what); }
};

// The whole of a file the command reads: a regular file inside the user folder.
bool ReadInput(const SFontCommand& command, const fs::path& path, const std::string& shown,
               const std::string& missingLine, std::string& out)
{
    if (ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Missing)
        return command.Fail(missingLine);
    return command.Frame->ReadInput(path, shown, &out);
}

bool ReadDescription(const SFontCommand& command, SImporterFontDescription& out)
{
    std::string text, why;
    const fs::path path = command.Frame->GetWorkFolder() / command.Description;
    if (!ReadInput(command, path, command.Shown, "missing font description " + command.Shown, text))
        return false;
    if (!ImporterFontDescription_Read(text.data(), text.size(), out, &why))
        return command.FailHere(why);
    // The face is named from the description's folder; the command reads it from the work folder.
    out.File = command.Description.parent_path() / out.File;
    return true;
}

// What the description becomes before anything is written.
struct SBuiltFont
{
    CMwNodRef Font; // CPlugFontBitmap
    std::vector<CFastBuffer<u8>> PageFiles; // DDS
};

bool BuildFont(const SFontCommand& command, const SImporterFontDescription& description, SBuiltFont& out)
{
    std::string bytes, why;
    const std::string shownFile = ImporterFiles_EnginePath(description.File);
    if (!ReadInput(command, command.Frame->GetWorkFolder() / description.File, shownFile,
                   command.Shown + ": missing font file " + shownFile, bytes))
        return false;
    CFontFace face;
    if (!face.Load(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), description.Size, &why))
        return command.Fail(shownFile + " " + why);
    CPlugFontBitmap* font = new CPlugFontBitmap();
    out.Font.Set(font);
    std::vector<SPlugFontPage> pages;
    bool faceFault = false;
    u32 unkerned = 0;
    if (!font->BuildWithPages(face, description.Codes, description.Pages, pages, &why, &faceFault, &unkerned))
        return faceFault ? command.Fail(shownFile + ": " + why) : command.FailHere(why);
    if (unkerned)
        command.Frame->Note(command.Shown + ": " + std::to_string(unkerned) +
                            " glyphs left unkerned: the face's positioning table kerns more of the characters' glyphs"
                            " than the " + std::to_string(FontFace_MaxShapedGlyphs) + " whose pairs are measured");
    for (const SPlugFontPage& page : pages)
    {
        out.PageFiles.emplace_back();
        if (!PlugDds_Write(EPlugDdsFormat::A8, page.Side, page.Side, 1, page.Coverage.data(), page.Coverage.size(),
                           out.PageFiles.back()))
            return command.FailHere("the texture pages do not fit in memory");
    }
    return true;
}

bool SaveNod(const SFontCommand& command, const fs::path& relative, CMwNod* nod, CImporterOutputSet& outputs)
{
    return command.Frame->CanReplace(relative) && command.Frame->SaveNod(outputs, relative, nod);
}

// One page: its DDS, then the texture over the image read back from it.
bool SavePage(const SFontCommand& command, const fs::path& stem, u32 index, const CFastBuffer<u8>& dds,
              CMwNodRef& texture, CImporterOutputSet& outputs)
{
    const fs::path image = stem.string() + "_Page" + std::to_string(index) + ".dds";
    if (!command.Frame->WriteBytes(outputs, image, dds.Items, dds.Count))
        return false;
    CSystemArchiveNod archive;
    archive.LoadMode = 7;
    archive.Fid = ImporterUserFolder_Fid(image);
    CMwNod* nod = nullptr;
    if (!archive.Fid || !archive.LoadFromFidIfNeeded(&nod) || !nod || !nod->IsA(PlugClassId_FileImg))
        return command.Fail("cannot read back " + ImporterFiles_EnginePath(image));
    CPlugBitmap* bitmap = new CPlugBitmap();
    texture.Set(bitmap);
    bitmap->SetImage(nod);
    bitmap->SetTexAddress(PlugTexAddress_Clamp, PlugTexAddress_Clamp, PlugTexAddress_Clamp);
    return SaveNod(command, stem.string() + "_Page" + std::to_string(index) + ".Texture.Hvk", bitmap, outputs);
}

// The pages, their textures, then the font: the font names the pages, so it
// comes last. Either every file is as this run made it, or a write that fails
// takes back the ones written before it (a font never names pages of another
// run), and no "Created" line is shown for them.
bool SaveFont(const SFontCommand& command, SBuiltFont& built)
{
    const std::string file = command.Description.filename().string();
    const fs::path stem =
        command.Description.parent_path() / file.substr(0, file.size() - std::strlen(DescriptionSuffix));
    CImporterOutputSet outputs(command.Frame->GetUserFolder());
    std::string why;
    if (!outputs.MakeFolder(stem.parent_path(), &why))
    {
        outputs.Rollback();
        return command.Fail("cannot create the output folder " + ImporterFiles_EnginePath(stem.parent_path()) + ": " +
                            why);
    }
    CPlugFontBitmap* font = static_cast<CPlugFontBitmap*>(built.Font.Get());
    font->Pages.assign(built.PageFiles.size(), CMwNodRef());
    bool saved = true;
    for (u32 i = 0; i < built.PageFiles.size() && saved; i++)
        saved = SavePage(command, stem, i, built.PageFiles[i], font->Pages[i], outputs);
    saved = saved && SaveNod(command, stem.string() + ".Font.hvk", font, outputs);
    return command.Frame->Finish(outputs, saved);
}

// The description the command line names, below the work folder.
bool FindDescription(const SImporterArgs& args, SFontCommand& command)
{
    std::string shown;
    if (!command.Frame->ArgumentPath(
            args, "Font: no description given (TorvuImporter Font <file ending \".Font.xml\" below the work folder>)",
            command.Description, &shown))
        return false;
    if (!ImporterFiles_EndsWithNoCase(command.Description.filename().string(), DescriptionSuffix) ||
        command.Description.filename().string().size() == std::strlen(DescriptionSuffix))
        return command.Fail("the description \"" + shown + "\" does not end with \"" + DescriptionSuffix + "\"");
    command.Shown = ImporterFiles_EnginePath(command.Description);
    return true;
}

} // namespace

bool ImporterFont_Run(const CImporterFrame& frame, const SImporterArgs& args)
{
    SFontCommand command;
    command.Frame = &frame;
    SImporterFontDescription description;
    SBuiltFont built;
    return FindDescription(args, command) && ReadDescription(command, description) &&
           BuildFont(command, description, built) && SaveFont(command, built);
}
