#include "ImporterFont.h"

#include "FastString.h"
#include "FastStringInt.h"
#include "FontFace.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterOutputSet.h"
#include "ImporterReport.h"
#include "ImporterUserFolder.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugDdsWriter.h"
#include "PlugFileImg.h"
#include "PlugFontBitmap.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "SystemXml.h"
#include "windows/WinFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

constexpr char WorkFolderName[] = "Work";
constexpr char DescriptionSuffix[] = ".Font.xml";
constexpr u32 MinSize = 4, MaxSize = 256;
constexpr u32 MaxPadding = 32;
constexpr u32 MinTextureSize = 64, MaxTextureSize = 4096;
constexpr const char* Attributes[] = {"File", "Size", "Characters", "Padding", "TextureSize"};

// What a description asks for.
struct SFontDescription
{
    fs::path File; // relative to the work folder
    u32 Size = 0;
    std::vector<u32> Codes;
    SPlugFontPagesOptions Pages;
};

// One run: where things are, where lines go.
struct SFontCommand
{
    IClassicLog* Output = nullptr;
    fs::path UserFolder; // native
    fs::path RealUserFolder; // symbolic links resolved: nothing is read or written outside it
    fs::path WorkFolder;
    fs::path Description; // relative to the work folder
    std::string Shown;    // the description as reports name it

    bool Fail(const std::string& line) const
    {
        ImporterReport_Line(Output, line.c_str());
        return false;
    }
    bool FailHere(const std::string& what) const { return Fail(Shown + ": " + what); }
};


bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// A path read from outside stays below its folder: relative, no "..".
bool StaysBelow(const std::string& text, fs::path& out)
{
    std::string path = text;
    std::replace(path.begin(), path.end(), '\\', '/');
    out = fs::path(path).lexically_normal();
    if (path.empty() || out.is_absolute() || out.has_root_name() || path.find(':') != std::string::npos)
        return false;
    return std::none_of(out.begin(), out.end(), [](const fs::path& part) { return part == ".."; });
}

// A whole number in decimal or "0x" hexadecimal; false for anything else
// (signs, spaces inside, trailing text, more than 32 bits).
bool ParseNumber(std::string text, u32* out)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.erase(0, 1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    u32 base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.erase(0, 2);
    }
    if (text.empty() || text.size() > 10)
        return false;
    u64 value = 0;
    for (char c : text)
    {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0)
            return false;
        value = value * base + u32(digit);
    }
    if (value > 0xFFFFFFFFull)
        return false;
    *out = u32(value);
    return true;
}

// "32-126,160-255,0x2026": every code of every item, surrogates passed over.
bool ParseCharacters(const std::string& text, std::vector<u32>& codes, std::string* error)
{
    size_t start = 0;
    for (;;)
    {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        const size_t dash = item.find('-');
        u32 first = 0, last = 0;
        if (!ParseNumber(item.substr(0, dash), &first) ||
            (dash != std::string::npos && !ParseNumber(item.substr(dash + 1), &last)))
        {
            *error = "Characters: \"" + item + "\" is not a code or a range of codes";
            return false;
        }
        if (dash == std::string::npos)
            last = first;
        if (first > last)
        {
            *error = "Characters: the range \"" + item + "\" is reversed";
            return false;
        }
        if (last > PlugFontBitmap_MaxCode)
        {
            *error = "Characters: \"" + item + "\" goes beyond U+10FFFF";
            return false;
        }
        for (u32 c = first; c <= last; c++)
            if (c < 0xD800 || c > 0xDFFF)
                codes.push_back(c);
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

// A whole-number attribute in [low, high]; absent leaves *out as it is.
bool ReadNumberAttribute(const XMLElement* root, const char* name, u32 low, u32 high, u32* out, std::string* error)
{
    const char* text = root->Attribute(name);
    if (!text)
        return true;
    u32 value = 0;
    if (!ParseNumber(text, &value) || value < low || value > high)
    {
        *error = std::string(name) + " \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high);
        return false;
    }
    *out = value;
    return true;
}

bool CheckNames(const XMLElement* root, std::string* error)
{
    for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a; a = a->Next())
        if (std::none_of(std::begin(Attributes), std::end(Attributes),
                         [&](const char* known) { return std::strcmp(known, a->Name()) == 0; }))
        {
            *error = std::string("unknown attribute \"") + a->Name() + "\" of Font";
            return false;
        }
    if (const XMLElement* child = root->FirstChildElement())
    {
        *error = "unknown element \"" + std::string(child->Name()) + "\" in Font (line " +
                 std::to_string(child->GetLineNum()) + ")";
        return false;
    }
    return true;
}

bool ReadFile(const SFontCommand& command, const XMLElement* root, SFontDescription& out, std::string* error)
{
    const char* file = root->Attribute("File");
    if (!file)
    {
        *error = "Font has no File";
        return false;
    }
    fs::path relative;
    if (!StaysBelow(file, relative))
    {
        *error = std::string("File \"") + file + "\" is not a path below the description's folder";
        return false;
    }
    if (!EndsWithNoCase(file, ".ttf") && !EndsWithNoCase(file, ".otf"))
    {
        *error = std::string("File \"") + file + "\" is not a \".ttf\" or \".otf\" file";
        return false;
    }
    out.File = command.Description.parent_path() / relative;
    return true;
}

// The whole of a file the command reads: a regular file inside the user folder.
bool ReadInput(const SFontCommand& command, const fs::path& path, const std::string& shown,
               const std::string& missingLine, std::string& out)
{
    std::string why;
    const EImporterFileKind kind = ImporterFiles_Kind(path, &why);
    if (kind == EImporterFileKind::Missing)
        return command.Fail(missingLine);
    if (!ImporterFiles_IsInside(path, command.RealUserFolder))
        return command.Fail("cannot read " + shown + ": it lies outside the user folder (through a symbolic link)");
    if (!ImporterFiles_ReadRegular(path, out, &why))
        return command.Fail("cannot read " + shown + ": " + why);
    return true;
}

// Whether an output may be written where it goes: inside the user folder and
// not a file its owner made read-only to keep it.
bool CanReplace(const SFontCommand& command, const fs::path& relative)
{
    const std::string why = ImporterFiles_WhyNotReplaceable(command.UserFolder / relative, command.RealUserFolder);
    return why.empty() || command.Fail("cannot write " + ImporterFiles_EnginePath(relative) + ": " + why);
}

bool ReadDescription(const SFontCommand& command, SFontDescription& out)
{
    std::string text, error;
    const fs::path path = command.WorkFolder / command.Description;
    if (!ReadInput(command, path, command.Shown, "missing font description " + command.Shown, text))
        return false;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return command.FailHere(std::string("not an XML document (") + document.ErrorStr() + ")");
    const XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "Font") != 0)
        return command.FailHere("the root element is \"" + std::string(root ? root->Name() : "") +
                                "\", not \"Font\"");
    const char* characters = root->Attribute("Characters");
    if (!CheckNames(root, &error) || !ReadFile(command, root, out, &error) ||
        !ReadNumberAttribute(root, "Padding", 0, MaxPadding, &out.Pages.Padding, &error) ||
        !ReadNumberAttribute(root, "TextureSize", MinTextureSize, MaxTextureSize, &out.Pages.MaxSide, &error) ||
        !ParseCharacters(characters ? characters : "32-126", out.Codes, &error))
        return command.FailHere(error);
    if (!root->Attribute("Size"))
        return command.FailHere("Font has no Size");
    if (!ReadNumberAttribute(root, "Size", MinSize, MaxSize, &out.Size, &error))
        return command.FailHere(error);
    if (out.Pages.MaxSide & (out.Pages.MaxSide - 1))
        return command.FailHere("TextureSize " + std::to_string(out.Pages.MaxSide) + " is not a power of two");
    return true;
}

// What the description becomes before anything is written.
struct SBuiltFont
{
    CMwNodRef Font; // CPlugFontBitmap
    std::vector<CFastBuffer<u8>> PageFiles; // DDS
};

bool BuildFont(const SFontCommand& command, const SFontDescription& description, SBuiltFont& out)
{
    std::string bytes;
    const std::string shownFile = ImporterFiles_EnginePath(description.File);
    if (!ReadInput(command, command.WorkFolder / description.File, shownFile,
                   command.Shown + ": missing font file " + shownFile, bytes))
        return false;
    CFontFace face;
    if (!face.Load(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), description.Size))
        return command.Fail(shownFile + " is not a font");
    CPlugFontBitmap* font = new CPlugFontBitmap();
    out.Font.Set(font);
    std::vector<SPlugFontPage> pages;
    const char* reason = "";
    if (!font->BuildWithPages(face, description.Codes, description.Pages, pages, &reason))
        return command.FailHere(std::string(reason) + " (at most " + std::to_string(description.Pages.MaxPages) +
                                " pages of " + std::to_string(description.Pages.MaxSide) + " pixels)");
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
    if (!CanReplace(command, relative))
        return false;
    CSystemFid* fid = ImporterUserFolder_Fid(relative);
    fs::path target;
    std::string why;
    bool written = false;
    if (!ImporterUserFolder_FidNative(fid, target) || !outputs.Keep(target, &why) ||
        !CSystemArchiveNod_SaveNodToFid(fid, nod, SystemSaveMode_Importer, true, &written))
        return command.Fail("cannot write " + ImporterFiles_EnginePath(relative) + (why.empty() ? "" : ": " + why));
    if (written)
        outputs.Report("Created " + ImporterFiles_EnginePath(relative));
    return true;
}

// One page: its DDS, then the texture over the image read back from it.
bool SavePage(const SFontCommand& command, const fs::path& stem, u32 index, const CFastBuffer<u8>& dds,
              CMwNodRef& texture, CImporterOutputSet& outputs)
{
    const fs::path image = stem.string() + "_Page" + std::to_string(index) + ".dds";
    bool written = false;
    std::string why;
    if (!outputs.Keep(command.UserFolder / image, &why) ||
        !ImporterFiles_WriteOutput(command.UserFolder / image, command.RealUserFolder, dds.Items, dds.Count, &written,
                                   &why))
        return command.Fail("cannot write " + ImporterFiles_EnginePath(image) + ": " + why);
    if (written)
        outputs.Report("Created " + ImporterFiles_EnginePath(image));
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
    CImporterOutputSet outputs;
    std::string why;
    if (!outputs.MakeFolder(command.UserFolder / stem.parent_path(), &why) ||
        ImporterFiles_Kind(command.UserFolder / stem.parent_path(), nullptr) != EImporterFileKind::Folder)
    {
        outputs.Rollback();
        return command.Fail("cannot create the output folder " + ImporterFiles_EnginePath(stem.parent_path()));
    }
    CPlugFontBitmap* font = static_cast<CPlugFontBitmap*>(built.Font.Get());
    font->Pages.assign(built.PageFiles.size(), CMwNodRef());
    bool saved = true;
    for (u32 i = 0; i < built.PageFiles.size() && saved; i++)
        saved = SavePage(command, stem, i, built.PageFiles[i], font->Pages[i], outputs);
    saved = saved && SaveNod(command, stem.string() + ".Font.hvk", font, outputs);
    for (const std::string& line : saved ? outputs.Commit() : outputs.Rollback())
        ImporterReport_Line(command.Output, line.c_str());
    return saved;
}

// The description the command line names, below the work folder.
bool FindDescription(const SImporterArgs& args, SFontCommand& command)
{
    const CFastStringInt* argument = args.GetCommandArgument();
    if (!argument)
        return command.Fail("Font: no description given (TorvuImporter Font <file ending \".Font.xml\" below the "
                            "work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    const std::string text = argument8.GetText();
    if (!StaysBelow(text, command.Description))
        return command.Fail("the description \"" + text + "\" is not below the work folder");
    if (!EndsWithNoCase(command.Description.filename().string(), DescriptionSuffix) ||
        command.Description.filename().string().size() == std::strlen(DescriptionSuffix))
        return command.Fail("the description \"" + text + "\" does not end with \"" + DescriptionSuffix + "\"");
    command.Shown = ImporterFiles_EnginePath(command.Description);
    return true;
}

} // namespace

bool ImporterFont_Run(const SImporterArgs& args, IClassicLog* output)
{
    SFontCommand command;
    command.Output = output;
    if (!ImporterUserFolder_Native(command.UserFolder))
        return command.Fail("the user folder is not known");
    std::string why;
    if (!ImporterFiles_RealPath(command.UserFolder, command.RealUserFolder, &why))
        return command.Fail("the user folder is not usable: " + why);
    command.WorkFolder = command.UserFolder / WorkFolderName;
    SFontDescription description;
    SBuiltFont built;
    return FindDescription(args, command) && ReadDescription(command, description) &&
           BuildFont(command, description, built) && SaveFont(command, built);
}
