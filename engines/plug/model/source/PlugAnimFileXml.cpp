/*
 * Builds an animation file's contents from an XML description. LoadFromXml has the text read, its
 * include directives expanded and the result parsed, then CXmlReader walks the root's sections in
 * document order and adds skeletons, groups, grids, clips and variants to the CPlugAnimFile. Items
 * find each other by name through the file being filled, so a section that looks a name up must
 * come after the one that defines it. A line map made during the expansion is carried along, so
 * that messages name the file and line the author wrote. A refused value writes its message and
 * returns false, which ends the whole read.
 */
#include "PlugAnimFileXml.h"

#include "ClassicBuffer.h"
#include "ClassicParse.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "IClassicLog.h"
#include "MwNodRef.h"
#include "PlugAnimChannelGroup.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphStack.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugAnimVariantGroup.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugSolid2ModelLoad.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemXml.h"
#include "windows/WinFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace fs = std::filesystem;

namespace
{

// Given as the lower and upper bound to the real reader, it leaves every finite value in range.
constexpr f32 RealMax = FLT_MAX;

// ---------------------------------------------------------------------------
// Include directives.

struct SIncludeScan
{
    fs::path Folder; // canonical
    IClassicLog* Log = nullptr;
    // Counted over the whole expansion, nested files included, because one scan is shared by all
    // the recursive calls. The depth limit alone would not stop a few files that each include many
    // others.
    u32 Expansions = 0;
    std::vector<fs::path> Open;             // the files being expanded, outermost first
    std::vector<std::string>* Files = nullptr; // the names of the lines' files, when they are followed
};

using SLineRuns = std::vector<SPlugAnimXmlLines::SRun>;

// Counts line breaks, not lines. The count from the start of a text up to a position is therefore
// also the zero-based index of the line at that position, which is how SpliceRuns and Where number
// lines.
u32 CountLines(const std::string& text, size_t from, size_t to)
{
    return u32(std::count(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(to), '\n'));
}

// The runs of a text after the directive on line at (its own lines
// directiveLines) became the inserted text of insertedLines lines and runs
// inserted: the inserted runs from that line on, then the rest of the outer
// file, from the line after the directive.
void SpliceRuns(SLineRuns& runs, u32 at, u32 directiveLines, const SLineRuns& inserted, u32 insertedLines)
{
    // The runs are in rising order of FirstLine and the first starts at 0, so the last one that
    // starts at or before the directive is the run holding it. It is copied because the loop below
    // may remove it.
    SPlugAnimXmlLines::SRun outer = runs.front();
    for (const SPlugAnimXmlLines::SRun& run : runs)
        if (run.FirstLine <= at)
            outer = run;
    const u32 resumeLine = outer.FileLine + (at + directiveLines - outer.FirstLine);
    // Only a run starting on the directive's own line can be here, as the scan moves forward. An
    // earlier directive on the same line leaves one, and its data is already in outer.
    while (!runs.empty() && runs.back().FirstLine >= at)
        runs.pop_back();
    for (const SPlugAnimXmlLines::SRun& run : inserted)
        runs.push_back({run.FirstLine + at, run.File, run.FileLine});
    // The inserted text's last line and the rest of the directive's line share one line of the
    // result. When the inserted text has no line break, its run starts on that same line and is
    // overwritten, so that no two runs have the same FirstLine and the line counts as the outer
    // file's.
    const SPlugAnimXmlLines::SRun resume{at + insertedLines, outer.File, resumeLine};
    if (!runs.empty() && runs.back().FirstLine == resume.FirstLine)
        runs.back() = resume;
    else
        runs.push_back(resume);
}

// Reads the file in binary mode, so that the bytes read match the size the file system reports; a
// text mode that changes line ends would come up short.
bool ReadWholeFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::error_code error;
    // The size is tested before the buffer is made, so an oversized file costs no memory. An empty
    // file is a success with an empty text.
    const auto size = fs::file_size(path, error);
    if (error || size > PlugAnimXml_MaxTextBytes)
        return false;
    out.assign(size_t(size), '\0');
    return bool(in.read(out.data(), std::streamsize(size))) || size == 0;
}

// Compares whole path parts, not characters: /data/anims2 is not inside /data/anims, although its
// text begins the same way. Both paths must be canonical, or a link or a dot part would make the
// comparison meaningless. The folder itself counts as inside.
bool IsInsideFolder(const fs::path& canonical, const fs::path& folder)
{
    auto f = folder.begin();
    auto c = canonical.begin();
    for (; f != folder.end(); ++f, ++c)
        if (c == canonical.end() || *f != *c)
            return false;
    return true;
}

// runs, when lines are followed, gets the runs of the expanded text, whose
// own file is the file at position file of scan.Files.
bool ExpandText(SIncludeScan& scan, const std::string& prefix, const std::string& suffix, std::string& text, u32 depth,
                u32 file = 0, SLineRuns* runs = nullptr)
{
    // The scan position. It only grows: past a directive left in place, or past the text that
    // replaced one.
    size_t at = 0;
    // How far the lines were counted: the scan only moves forward.
    size_t counted = 0;
    u32 countedLines = 0;
    if (runs)
        *runs = {{0, file, 1}};
    while (true)
    {
        // A prefix without a suffix after it is no directive and ends the scan as a success, since
        // no later prefix could find a suffix either.
        const size_t start = text.find(prefix, at);
        if (start == std::string::npos)
            return true;
        const size_t nameStart = start + prefix.size();
        const size_t end = text.find(suffix, nameStart);
        if (end == std::string::npos)
            return true;
        const std::string name = text.substr(nameStart, end - nameStart);
        const std::string directive = text.substr(start, end + suffix.size() - start);
        if (!PlugAnimXml_IsSafeName(name.c_str()))
        {
            IClassicLog::Printf(scan.Log, "Include refused (not a file of the description's folder): %s\r\n",
                                directive.c_str());
            return false;
        }
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const fs::path path = scan.Folder / relative;
        std::error_code error;
        if (!fs::is_regular_file(path, error))
        {
            // Left in place: the parser sees a comment, the scan goes on after it.
            IClassicLog::Printf(scan.Log, "Include file not found: %s\r\n", directive.c_str());
            // Only the scan position moves here. The lines skipped are counted later, from the
            // counted position, when a directive is really replaced.
            at = end + suffix.size();
            continue;
        }
        // The name was checked as text only. The canonical path also follows symbolic links, so a
        // link in the folder that points elsewhere is caught here.
        const fs::path canonical = fs::weakly_canonical(path, error);
        if (error || !IsInsideFolder(canonical, scan.Folder))
        {
            IClassicLog::Printf(scan.Log, "Include refused (outside the description's folder): %s\r\n",
                                directive.c_str());
            return false;
        }
        // The description itself is at depth 0, so the limit is the number of files that may be
        // open one inside the other.
        if (depth >= PlugAnimXml_MaxIncludeDepth)
        {
            IClassicLog::Printf(scan.Log, "Include nested deeper than %u: %s\r\n", PlugAnimXml_MaxIncludeDepth,
                                directive.c_str());
            return false;
        }
        // Only the files being expanded at this moment are compared. The same file may be included
        // twice one after the other, but not from within itself, directly or through another file.
        if (std::find(scan.Open.begin(), scan.Open.end(), canonical) != scan.Open.end())
        {
            IClassicLog::Printf(scan.Log, "Include of a file by itself: %s\r\n", directive.c_str());
            return false;
        }
        if (++scan.Expansions > PlugAnimXml_MaxExpansions)
        {
            IClassicLog::Printf(scan.Log, "More than %u includes: %s\r\n", PlugAnimXml_MaxExpansions,
                                directive.c_str());
            return false;
        }
        // The size is tested here with the file as read, before its own directives are expanded,
        // and again below once they are. The first test stops the work early, the second catches
        // growth through nested includes. The subtraction cannot wrap, as the directive is part of
        // text.
        std::string inserted;
        if (!ReadWholeFile(canonical, inserted) ||
            text.size() - directive.size() + inserted.size() > PlugAnimXml_MaxTextBytes)
        {
            IClassicLog::Printf(scan.Log, "Include makes the text too large or cannot be read: %s\r\n",
                                directive.c_str());
            return false;
        }
        // Each push is matched by the pop after the recursive call, on failure too, so Open holds
        // just the chain of files that leads to the current text.
        scan.Open.push_back(canonical);
        SLineRuns insertedRuns;
        u32 insertedFile = 0;
        if (runs && scan.Files)
        {
            // The position is taken before the recursive call, so this file comes before those it
            // includes and its runs can refer to it at once.
            insertedFile = u32(scan.Files->size());
            scan.Files->push_back(name);
        }
        const bool expanded =
            ExpandText(scan, prefix, suffix, inserted, depth + 1, insertedFile, runs ? &insertedRuns : nullptr);
        scan.Open.pop_back();
        if (!expanded)
            return false;
        if (text.size() - directive.size() + inserted.size() > PlugAnimXml_MaxTextBytes)
        {
            IClassicLog::Printf(scan.Log, "Include makes the text larger than 16 MiB: %s\r\n", directive.c_str());
            return false;
        }
        if (runs)
        {
            // Adds the line breaks between the last counted position and the directive, so each
            // stretch of text is counted once however many directives there are. This must come
            // before the replacement, while start still marks the directive.
            countedLines += CountLines(text, counted, start);
            const u32 insertedLines = CountLines(inserted, 0, inserted.size());
            SpliceRuns(*runs, countedLines, CountLines(directive, 0, directive.size()), insertedRuns, insertedLines);
            // Already a position in the text as it will be after the replacement below: the end of
            // the inserted part, whose line breaks are added to the count next.
            counted = start + inserted.size();
            countedLines += insertedLines;
        }
        text.replace(start, directive.size(), inserted);
        // The inserted text was expanded already: the scan goes on after it.
        at = start + inserted.size();
    }
}

// ---------------------------------------------------------------------------
// Paths.

bool ToNative(const CFastStringInt& enginePath, std::string& out)
{
    // Room for four bytes for each character of the longest path, and for the terminator. On
    // failure out keeps its old value.
    std::vector<char> native(4 * (WinPath_MaxLength + 1));
    if (!WinPath_ToNative(enginePath.GetText(), enginePath.GetLength(), native.data(), u32(native.size())))
        return false;
    out = native.data();
    return true;
}

// The file identifier of a disk file of the description's folder, or null when
// there is no such regular file. The folder's identifiers may not list a file
// written after they were read, so the disk is asked first and the identifier
// made when missing.
CSystemFid* FidOfFile(const CFastStringInt& path)
{
    CSystemEngine* engine = SystemEngine_Get();
    std::string native;
    std::error_code error;
    if (!engine || !ToNative(path, native) || !fs::is_regular_file(native, error))
        return nullptr;
    return engine->GetFidByPath(nullptr, path.GetView(), true);
}

// No separator is put between the two, so base must end with one, as the folder cut out by
// CPlugAnimFile_LoadXmlText does. With an empty base the result is the name alone.
void AppendName(const CFastStringInt& base, const char* name, CFastStringInt& out)
{
    out.Set(base);
    CFastStringInt wide;
    wide.SetUtf8(name, u32(std::strlen(name)));
    out.Append(wide);
}

// ---------------------------------------------------------------------------
// Numbers.

// "Clip \"Run\"": the element, with its name when it has one.
std::string ElementShown(const XMLElement* elem)
{
    std::string shown = elem->Name();
    if (const char* name = elem->Attribute("Name"))
        shown += std::string(" \"") + name + "\"";
    return shown;
}

// "inf", "-Infinity", "nan": a word the C library reads as a real that is
// not finite.
bool IsNonFiniteWord(const char* text)
{
    // Blanks and signs are dropped and the rest lowered, so " -Infinity" becomes "infinity" and
    // matches. The cast to unsigned char is needed because tolower is undefined for negative
    // values, which a plain char above 127 may give.
    std::string word;
    for (const char* c = text; *c; c++)
        if (!std::strchr(" \t\r\n+-", *c))
            word += char(std::tolower(static_cast<unsigned char>(*c)));
    return word == "inf" || word == "infinity" || word == "nan";
}

// Why the text is not a number of the kind, or null.
const char* WhyNotNumber(const char* text, EPlugAnimXmlNumber kind)
{
    // The texts returned are literals that end the caller's message, as in: WorldSpeed "fast" of
    // Clip "Run" is not a number. Nothing has to be freed.
    if (kind == EPlugAnimXmlNumber::Whole)
        return Text_IsWholeNumber(text) ? nullptr : "is not a whole number";
    // The words for infinity and nan pass the first test whatever Text_IsRealNumber says of them,
    // so that they are reported as not finite, or let through for the Written kind, which leaves
    // the decision to its caller.
    const bool word = IsNonFiniteWord(text);
    if (!word && !Text_IsRealNumber(text))
        return "is not a number";
    if (kind == EPlugAnimXmlNumber::Written)
        return nullptr;
    // Catches the words, and also digits that overflow: 1e99 is well written but does not fit an
    // f32, and scans as an infinity.
    f32 value = 0.0f;
    if (word || !Text_ScanReals1(text, &value) || !std::isfinite(value))
        return "is not a finite number";
    return nullptr;
}


// The attribute's number as written, or false when it is absent or no number.
// Unlike the attribute reader this keeps nan and the infinities (a value beyond
// the float range reads as one), so that they can be refused.
bool ScanWrittenReal(const XMLElement* elem, const char* name, f32* out)
{
    const char* text = elem->Attribute(name);
    return text && Text_ScanReals1(text, out);
}

// ---------------------------------------------------------------------------
// The reader of one description.

using SIdText = SPlugAnimXmlIdText;
// The temporary lives until the end of the full expression, so the text may be an argument of a
// FAIL call but must not be kept in a pointer. Methods that need a name in several messages hold
// an SPlugAnimXmlIdText of their own.
#define ID_TEXT(id) SPlugAnimXmlIdText(id).c_str()
// The readers' failure: the message to their log, then false (printf checked).
#define FAIL(...) PlugAnimXml_Fail(Log, __VA_ARGS__)

class CXmlReader
{
public:
    // File, Base, Given, Log and Lines are kept as references or pointers, not copied, so they
    // must outlive the reader.
    CXmlReader(CPlugAnimFile& file, const CFastStringInt& base, const CPlugSkel* given, IClassicLog* log,
               const SPlugAnimXmlLines* lines)
        : File(file), Base(base), Given(given), Log(log), Lines(lines)
    {
    }

    bool Read(const XMLDocument& doc);

private:
    bool ReadSkels(const XMLElement* section);
    bool ReadSkel(const XMLElement* elem);
    bool ReadSkelSetup(const XMLElement* elem, CPlugSkel& skel);
    bool ReadJointGroups(const XMLElement* section);
    bool ReadJointGroup(const XMLElement* elem);
    bool ReadChannelGroups(const XMLElement* section);
    bool ReadPoseGrids(const XMLElement* section);
    bool ReadPoseGrid(const XMLElement* elem);
    bool ReadPoseGroups(const XMLElement* section);
    bool ReadPoseGroup(const XMLElement* elem);
    bool ReadClips(const XMLElement* section);
    bool ReadClip(const XMLElement* elem, s32 defaultGroup, s32 defaultChannels);
    bool ReadVariantGroups(const XMLElement* section);
    bool ReadForceScale(const XMLElement* root);
    // A real attribute, kept when absent; false after its message for text
    // that is not a finite number.
    bool ReadReal(const XMLElement* elem, const char* name, f32* out);
    // Whether the attribute, when present, is a number of the kind (false
    // after its message).
    bool IsNumber(const XMLElement* elem, const char* name, EPlugAnimXmlNumber kind)
    {
        // Adds this reader's line map and log to the shared check. An absent attribute passes;
        // whether it is required is decided by the read that follows.
        return PlugAnimXml_CheckNumber(elem, name, kind, Lines, Log);
    }
    // The same for two blank-separated finite reals (a pose's coordinates).
    bool IsTwoNumbers(const XMLElement* elem, const char* name);
    // base + name in engine form; false after its message for a refused name:
    // one that could leave the description's folder, or (for a disk
    // description) one that does through a symbolic link, as includes are.
    bool PathOf(const char* name, CFastStringInt& out);
    bool LeadsOutOfBase(const CFastStringInt& path);
    bool NativePathOf(const char* name, std::string& out);
    // The skeleton of a skeleton file, or null; *refused when the name was
    // refused (its message written).
    CPlugSkel* LoadSkelFile(const char* name, bool* refused);
    // A new skeleton of the file named name, a copy of source otherwise.
    CPlugSkel* AddCopy(CMwId name, const CPlugSkel& source);

    // Filled directly as the elements are read. When a read fails, what was added before stays in
    // the file, as nothing here takes it back.
    CPlugAnimFile& File;
    const CFastStringInt& Base;
    fs::path RealBase; // the base folder's real path, once asked for
    // May be null. An element with UseGivenSource then makes no skeleton and is still read as a
    // success.
    const CPlugSkel* Given;
    IClassicLog* Log;
    // May be null. Messages then give the line of the expanded text, without a file name.
    const SPlugAnimXmlLines* Lines;
    // Set once by ReadForceScale before the sections are read, and passed to every FBX import. It
    // stays 1 when the root has no such attribute.
    f32 ForceScale = 1.0f;

    // One clip's request to be baked from a take of its own. FilePosition is an index into
    // BakeFiles and Clip an index into File.Clips. ReadClip records the requests and ReadClips
    // carries them out once all clips of the section exist.
    struct SBakeTake
    {
        u32 FilePosition;
        CMwId Take;
        u32 Clip;
    };
    // Each file name once, compared as written, so that clips sharing a file are baked in one
    // call.
    std::vector<std::string> BakeFiles;
    std::vector<SBakeTake> BakeTakes;
};

// Two checks: the name as text, then the real place of the path on disk. The second needs a folder
// to compare with, so it is skipped for a description without one.
bool CXmlReader::PathOf(const char* name, CFastStringInt& out)
{
    if (!PlugAnimXml_IsSafeName(name))
        return FAIL("file name refused (not a file of the description's folder) \"%s\" \r\n", name);
    AppendName(Base, name, out);
    if (Base.GetLength() && LeadsOutOfBase(out))
        return FAIL("file name refused (outside the description's folder) \"%s\" \r\n", name);
    return true;
}

// Compares real paths, with links followed. If the folder is /data/anims and its entry out is a
// link to /other, then out/run.fbx is really /other/run.fbx and the result is true.
bool CXmlReader::LeadsOutOfBase(const CFastStringInt& path)
{
    std::string native;
    std::error_code error;
    if (RealBase.empty() && ToNative(Base, native))
        RealBase = fs::weakly_canonical(native, error);
    // A name too long for the system is no file: the callers report it as not
    // found. A path whose real place cannot be told is not followed.
    if (!ToNative(path, native))
        return false;
    // The folder's real path is worked out on the first call and kept. If that fails there is
    // nothing to compare with, and the path counts as leading out.
    if (RealBase.empty() || error)
        return true;
    const fs::path real = fs::weakly_canonical(native, error);
    return error || !IsInsideFolder(real, RealBase);
}

bool CXmlReader::NativePathOf(const char* name, std::string& out)
{
    // PathOf is called even when there is no base folder, for its check of the name; the path it
    // builds is then not used.
    CFastStringInt path;
    if (!PathOf(name, path))
        return false;
    if (!Base.GetLength())
    {
        // A description read from memory has no folder: the name is taken as it
        // stands, still refused when it could leave the working folder.
        out = name;
        std::replace(out.begin(), out.end(), '\\', '/');
        return true;
    }
    // PathOf does not refuse a path that cannot be converted, so the conversion is tested here,
    // and the failure reported as a file not found.
    if (!ToNative(path, out))
        return FAIL("file not found \"%s\" \r\n", name);
    return true;
}

// Returns a skeleton with one reference that the caller must release. When the result is null,
// refused tells whether a message was already written (true) or the caller still has to write one
// (false).
CPlugSkel* CXmlReader::LoadSkelFile(const char* name, bool* refused)
{
    CFastStringInt path;
    *refused = !PathOf(name, path);
    CSystemFid* fid = *refused ? nullptr : FidOfFile(path);
    if (!fid)
        return nullptr;
    CMwNod* nod = nullptr;
    {
        CSystemArchiveNod archive;
        archive.Fid = fid;
        archive.LoadMode = 7;
        if (!archive.LoadFromFidIfNeeded(&nod))
            nod = nullptr;
    }
    // The reference is taken before the class of the node is known. A node of another class has it
    // given back below, and the result is null.
    if (nod)
        nod->AddRef();
    if (CPlugSkel* skel = MwNod_Cast<CPlugSkel>(nod))
        return skel;
    if (nod)
        nod->Release();
    return nullptr;
}

// Gives the file a skeleton of its own, so that the setup read afterwards changes the copy and not
// source. The caller makes sure that the name is still free, as ReadSkel does.
CPlugSkel* CXmlReader::AddCopy(CMwId name, const CPlugSkel& source)
{
    CPlugSkel* skel = File.Skels[u32(File.AddSkel(name))];
    skel->CopyFrom(source);
    // Set after the copy, so that the skeleton ends up with the name of its element whatever
    // CopyFrom wrote there. The joint caches come last, when the copied joints are in place.
    skel->Name = name;
    skel->ComputeJointCaches();
    return skel;
}

// Runs the sections as they stand in the document, without sorting them: a JointGroups section
// placed before its Skels fails with a skeleton not found. Elements with other names are passed
// over. A section may appear more than once.
bool CXmlReader::Read(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement();
    if (!root)
        return FAIL("No root element in xml anim file\r\n");
    // Comes before every section, wherever they stand, because the skeleton and clip imports use
    // the scale.
    if (!ReadForceScale(root))
        return false;
    for (const XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Name();
        bool ok = true;
        if (!std::strcmp(name, "Skels"))
            ok = ReadSkels(child);
        else if (!std::strcmp(name, "JointGroups"))
            ok = ReadJointGroups(child);
        else if (!std::strcmp(name, "ChannelGroups"))
            ok = ReadChannelGroups(child);
        else if (!std::strcmp(name, "PoseGrids"))
            ok = ReadPoseGrids(child);
        else if (!std::strcmp(name, "PoseGroups"))
            ok = ReadPoseGroups(child);
        else if (!std::strcmp(name, "Clips"))
            ok = ReadClips(child);
        else if (!std::strcmp(name, "VariantGroups"))
            ok = ReadVariantGroups(child);
        else if (!std::strcmp(name, "GraphStacks"))
        {
            // A second section replaces what the first one built.
            PlugAnimItem_ReleaseAll(File.GraphStacks);
            PlugAnimItem_ReleaseAll(File.Graphs);
            ok = PlugAnimXml_ReadGraphStacks(File, child, Log, Lines);
        }
        if (!ok)
            return false;
    }
    return true;
}

bool CXmlReader::ReadForceScale(const XMLElement* root)
{
    // Every translation of the FBX files is multiplied by it: an infinite
    // scale, or one of 0, leaves no skeleton and no clip worth saving.
    if (!IsNumber(root, "ForceScale", EPlugAnimXmlNumber::Written))
        return false;
    // The Written kind lets infinities and nan through the check above, so that they get this
    // message about the scale. Negative values are accepted.
    f32 written = 0.0f;
    if (ScanWrittenReal(root, "ForceScale", &written) && (!std::isfinite(written) || written == 0.0f))
        return FAIL("ForceScale \"%s\" refused: the scale must be a finite number other than 0\r\n",
                    root->Attribute("ForceScale"));
    // Reads the attribute again, this time into the member. An absent attribute leaves the default
    // of 1.
    SystemXml_ReadRealAttribute(root, "ForceScale", &ForceScale, nullptr, -RealMax, RealMax);
    return true;
}

// ---------------------------------------------------------------------------
// Skels.

bool CXmlReader::ReadSkels(const XMLElement* section)
{
    for (const XMLElement* elem = section->FirstChildElement("Skel"); elem; elem = elem->NextSiblingElement("Skel"))
        if (!ReadSkel(elem))
            return false;
    return true;
}

// An element makes at most one skeleton, from a model, an FBX file, the given skeleton or a
// skeleton file. Whichever branch ran leaves it in skel, and the FootIK and LookIK children are
// then applied to it. An element with no source adds nothing and is no error.
bool CXmlReader::ReadSkel(const XMLElement* elem)
{
    CMwId name;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("No name attribute for Skel\r\n");
    if (File.FindSkel(name) >= 0)
        return FAIL("Skel \"%s\" already defined \r\n", ID_TEXT(name));
    // One skeleton per element: a second source would make a second skeleton
    // of the same name, which no lookup could reach.
    u32 sources = 0;
    // The attributes are counted by presence, before any file is opened, so a refused element
    // leaves nothing behind in the file.
    for (const char* source : {"Solid2", "FbxFileName", "UseGivenSource", "Skel"})
        sources += elem->Attribute(source) ? 1u : 0u;
    if (sources > 1)
        return FAIL("Skel \"%s\" already defined \r\n", ID_TEXT(name));

    CPlugSkel* skel = nullptr;
    if (const char* solid = elem->Attribute("Solid2"))
    {
        CFastStringInt path;
        if (!PathOf(solid, path))
            return false;
        CSystemFid* fid = FidOfFile(path);
        if (!fid)
            return FAIL("file not found \"%s\" \r\n", solid);
        CMwNod* model = nullptr;
        CPlugSolid2Model_SetNodRefFromFid(&model, fid, 7);
        CPlugSolid2Model* solid2 = MwNod_Cast<CPlugSolid2Model>(model);
        CPlugSkel* source = solid2 ? MwNod_Cast<CPlugSkel>(solid2->Skel) : nullptr;
        if (source)
        {
            skel = AddCopy(name, *source);
        }
        // The skeleton belongs to the model, so the copy has to be made before this reference
        // goes. From here on source is only tested for null, never read.
        MwNod_SetRef(model, nullptr);
        if (!source)
            return FAIL("No skel in Solid2 \"%s\"\r\n", solid);
    }
    if (const char* fbx = elem->Attribute("FbxFileName"))
    {
        CMwId initPose;
        if (!SystemXml_ReadIdAttribute(elem, "FbxInitPose", &initPose, nullptr))
            return FAIL("no FbxInitPose defined for fbx import\r\n");
        // The position in this table is the value passed to the import. Without the attribute it
        // stays 0, Humanoid.
        static const char* const Types[] = {"Humanoid", "Generic"};
        u32 type = 0;
        SystemXml_ReadEnumAttribute(nullptr, elem, "Type", &type, Types, 2, nullptr);
        std::string path;
        if (!NativePathOf(fbx, path) ||
            !File.ImportFbxSkel(path.c_str(), initPose, name, elem->Attribute("RootNodeName"), type, ForceScale, Log))
            return false;
        // The import adds the skeleton to the file itself and does not hand it back, so it is
        // looked up by the name it was given.
        const s32 at = File.FindSkel(name);
        skel = at >= 0 ? File.Skels[u32(at)] : nullptr;
    }
    // Only the presence of the attribute counts; its value is not read.
    if (elem->Attribute("UseGivenSource") && Given)
    {
        skel = AddCopy(name, *Given);
    }
    if (const char* skelFile = elem->Attribute("Skel"))
    {
        bool refused = false;
        CPlugSkel* loaded = LoadSkelFile(skelFile, &refused);
        // A refused name has had its message from PathOf, so a second one is written only for a
        // file that was not found or holds no skeleton.
        if (!loaded)
            return refused ? false : FAIL("file not found \"%s\" \r\n", skelFile);
        skel = AddCopy(name, *loaded);
        // Gives back the reference taken by LoadSkelFile; the file's copy does not depend on it.
        loaded->Release();
    }
    if (skel && skel->Setup && !ReadSkelSetup(elem, *skel))
        return false;
    return true;
}

// Applies the foot and look settings to a skeleton that has a setup. The joints are named in the
// description and must exist on this skeleton, which is why this runs after the skeleton is
// complete.
bool CXmlReader::ReadSkelSetup(const XMLElement* elem, CPlugSkel& skel)
{
    CPlugSkelSetup& setup = *skel.Setup;
    for (const XMLElement* foot = elem->FirstChildElement("FootIK"); foot; foot = foot->NextSiblingElement("FootIK"))
    {
        // Each FootIK element starts again from the reset parameters, so an attribute left out of
        // a second element does not take the value written in the first.
        setup.ResetFootIKParams();
        setup.FootIKOn = 1;
        for (const XMLElement* c = foot->FirstChildElement(); c; c = c->NextSiblingElement())
        {
            if (!std::strcmp(c->Name(), "FootIKConfig"))
            {
                SPlugSkelFootIKParams& p = setup.FootIK;
                // The strings are the attribute names looked up in the description, RayStartOffetY
                // included, so changing one here would leave that attribute unread in existing
                // files.
                const std::pair<const char*, f32*> reals[] = {
                    {"RayStartOffetY", &p.RayStartOffetY},
                    {"RayRadius", &p.RayRadius},
                    {"RayLen", &p.RayLen},
                    {"SlopeMaxDeg", &p.SlopeMaxDeg},
                    {"TargetConvSpeed", &p.TargetConvSpeed},
                    {"CenteringHipsElevation", &p.CenteringHipsElevation},
                    {"CenteringCoefMax", &p.CenteringCoefMax},
                    {"CenteringCoefConvSpeed", &p.CenteringCoefConvSpeed},
                };
                for (const auto& [name, field] : reals)
                    if (!ReadReal(c, name, field))
                        return false;
                // The result of the read below is not looked at, so text that is no whole number
                // has to be refused here or it would pass without a message.
                if (!IsNumber(c, "cCastPerFoot", EPlugAnimXmlNumber::Whole))
                    return false;
                SystemXml_ReadNatAttribute(c, "cCastPerFoot", &p.cCastPerFoot, nullptr, 0, 0xFFFFFFFFu);
            }
            else if (!std::strcmp(c->Name(), "Foot"))
            {
                CMwId joint;
                if (!SystemXml_ReadIdAttribute(c, "JointName", &joint, nullptr))
                    return FAIL("No JointName attribute for foot \r\n");
                // Also false when the four feet are taken.
                if (!setup.AddFoot(skel, joint))
                    return FAIL("failed to add foot %s\r\n", ID_TEXT(joint));
            }
        }
    }
    for (const XMLElement* look = elem->FirstChildElement("LookIK"); look; look = look->NextSiblingElement("LookIK"))
    {
        // The list starts over with each LookIK element, so the joints of the last one are those
        // that remain.
        setup.LookIKJointCount = 0;
        for (const XMLElement* c = look->FirstChildElement("LookIKJoint"); c; c = c->NextSiblingElement("LookIKJoint"))
        {
            CMwId joint;
            if (!SystemXml_ReadIdAttribute(c, "JointName", &joint, nullptr))
                return FAIL("No JointName attribute for LookIKJoint \r\n");
            const u16 index = skel.FindJoint(joint);
            if (index == PlugSkel_NoJoint)
                return FAIL("Joint not found on Look IK : %s \r\n", ID_TEXT(joint));
            // The starting values for a joint. ReadReal leaves a field alone when its attribute is
            // absent, so a bare LookIKJoint with just a JointName is complete.
            SPlugSkelLookIKJoint record{index, 0.0f, 45.0f, 1.0f, 0.0f, 30.0f, 1.0f};
            const std::pair<const char*, f32*> reals[] = {
                {"YawDistMinDeg", &record.YawDistMinDeg},     {"YawDistMaxDeg", &record.YawDistMaxDeg},
                {"YawCoef", &record.YawCoef},                 {"PitchDistMinDeg", &record.PitchDistMinDeg},
                {"PitchDistMaxDeg", &record.PitchDistMaxDeg}, {"PitchCoef", &record.PitchCoef},
            };
            for (const auto& [name, field] : reals)
                if (!ReadReal(c, name, field))
                    return false;
            if (!setup.AddLookIKJoint(record))
                return FAIL("Too many LookIKJoint (at most %u) : %s \r\n", PlugSkelSetup_MaxLookIKJoints,
                            ID_TEXT(joint));
        }
    }
    // AddCopy computed the caches before the feet and look joints were set, so they are computed
    // again now that the setup has changed.
    skel.ComputeJointCaches();
    return true;
}

// ---------------------------------------------------------------------------
// Joint and channel groups.

bool CXmlReader::ReadJointGroups(const XMLElement* section)
{
    for (const XMLElement* e = section->FirstChildElement("JointGroup"); e; e = e->NextSiblingElement("JointGroup"))
        if (!ReadJointGroup(e))
            return false;
    return true;
}

// A group takes its joints in one of three ways: the whole subtree of RootJoint, the listed Joint
// children with their weights, or, with neither, the full skeleton. RootJoint wins, and Joint
// children beside it are not read.
bool CXmlReader::ReadJointGroup(const XMLElement* elem)
{
    CMwId name, skelName;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("No name attribute for joint group\r\n");
    if (File.FindJointGroup(name) >= 0)
        return FAIL("Jount group \"%s\" already defined \r\n", ID_TEXT(name));
    if (!SystemXml_ReadIdAttribute(elem, "Skel", &skelName, nullptr))
        return FAIL("No skel attribute for joint group \"%s\"\r\n", ID_TEXT(name));
    const s32 skelAt = File.FindSkel(skelName);
    if (skelAt < 0)
        return FAIL("Skel \"%s\" not found for joint group \"%s\"\r\n", ID_TEXT(skelName), ID_TEXT(name));
    // The group refers to its skeleton by position in File.Skels, not by pointer.
    CPlugAnimJointGroup* group = File.JointGroups[u32(File.AddJointGroup(name, skelAt))];
    const CPlugSkel& skel = *File.Skels[u32(skelAt)];
    CMwId root;
    if (SystemXml_ReadIdAttribute(elem, "RootJoint", &root, nullptr))
    {
        if (!group->AddSubTree(root))
            return FAIL("rootjoint \"%s\" not found on skel \"%s\"for joint group \"%s\"\r\n", ID_TEXT(root),
                        ID_TEXT(skelName), ID_TEXT(name));
        return true;
    }
    for (const XMLElement* j = elem->FirstChildElement("Joint"); j; j = j->NextSiblingElement("Joint"))
    {
        CMwId joint;
        if (!SystemXml_ReadIdAttribute(j, "Name", &joint, nullptr))
            return FAIL("No name attribute for joint in joint group \"%s\"\r\n", ID_TEXT(name));
        const u16 index = skel.FindJoint(joint);
        if (index == PlugSkel_NoJoint)
            return FAIL("joint \"%s\" not found on skel \"%s\"for joint group \"%s\"\r\n", ID_TEXT(joint),
                        ID_TEXT(skelName), ID_TEXT(name));
        f32 weight = 1.0f;
        if (!ReadReal(j, "Weight", &weight))
            return false;
        // Joints and Weights run in parallel: entry i of one belongs to entry i of the other, so
        // the two are always added to together. The weight is read first, so that a bad one adds
        // to neither.
        group->Joints.Add(index);
        group->Weights.Add(weight);
    }
    if (!group->Joints.Count)
        group->SetFull();
    return true;
}

bool CXmlReader::ReadChannelGroups(const XMLElement* section)
{
    for (const XMLElement* e = section->FirstChildElement("ChannelGroup"); e;
         e = e->NextSiblingElement("ChannelGroup"))
    {
        CMwId name;
        if (!SystemXml_ReadIdAttribute(e, "Name", &name, nullptr))
            return FAIL("No name attribute for channel group\r\n");
        CPlugAnimChannelGroup* group = new CPlugAnimChannelGroup();
        group->Name = name;
        // The group is put into the file before its channels are read, so an early return on a bad
        // channel does not leave it held by a local pointer alone.
        File.ChannelGroups.Add(group);
        for (const XMLElement* c = e->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel"))
        {
            SPlugAnimChannel channel;
            if (!SystemXml_ReadIdAttribute(c, "Name", &channel.Channel, nullptr))
                return FAIL("No name attribute for channel\r\n");
            if (!SystemXml_ReadIdAttribute(c, "FbxCurveName", &channel.FbxCurve, nullptr))
                return FAIL("No FbxCurveName attribute for channel\r\n");
            group->Channels.Add(channel);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pose grids and groups.

bool CXmlReader::ReadPoseGrids(const XMLElement* section)
{
    for (const XMLElement* e = section->FirstChildElement("PoseGrid"); e; e = e->NextSiblingElement("PoseGrid"))
        if (!ReadPoseGrid(e))
            return false;
    return true;
}

// Reads everything into local buffers and adds the grid only at the end, so a description that
// fails here leaves no half-filled grid in the file.
bool CXmlReader::ReadPoseGrid(const XMLElement* elem)
{
    CMwId name, groupName, refPose;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("No name attribute for pose grid\r\n");
    const char* n = nullptr;
    SIdText nameText(name);
    n = nameText.c_str();
    if (File.FindPoseGrid(name) >= 0)
        return FAIL("pose grid \"%s\" already defined\r\n", n);
    if (!SystemXml_ReadIdAttribute(elem, "JointGroup", &groupName, nullptr))
        return FAIL("No jointgroup attribute for pose grid \"%s\"\r\n", n);
    const s32 groupAt = File.FindJointGroup(groupName);
    if (groupAt < 0)
        return FAIL("Jointgroup \"%s\" not found for pose grid \"%s\"\r\n", ID_TEXT(groupName), n);
    if (!SystemXml_ReadIdAttribute(elem, "RefPose", &refPose, nullptr))
        return FAIL("No RefPose attribute for pose grid \"%s\"\r\n", n);
    CFastBuffer<f32> xs, ys;
    // Run before the lists are read, so that a bad item is reported by its text and line. A
    // missing list passes this check and is refused by the reads below.
    if (!PlugAnimXml_CheckRealList(elem->FirstChildElement("Xs"), Lines, Log) ||
        !PlugAnimXml_CheckRealList(elem->FirstChildElement("Ys"), Lines, Log))
        return false;
    // A list holding no real gives no grid at all.
    if (!SystemXml_ReadRealList(elem->FirstChildElement("Xs"), xs) || !xs.Count)
        return FAIL("Failed to read Xs for pose grid \"%s\"\r\n", n);
    if (!SystemXml_ReadRealList(elem->FirstChildElement("Ys"), ys) || !ys.Count)
        return FAIL("Failed to read Ys for pose grid \"%s\"\r\n", n);
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass.
    // Once it is within the limit, the 32-bit product below is exact.
    if (u64(xs.Count) * ys.Count > PlugAnimXml_MaxPoseGridCells)
        return FAIL("Too many poses (%u x %u, at most %u) in pose grid \"%s\"\r\n", xs.Count, ys.Count,
                    PlugAnimXml_MaxPoseGridCells, n);
    CFastBuffer<CMwId> names;
    names.SetCount(xs.Count * ys.Count);
    // Every cell starts unassigned, which is how the last loop finds the cells that no Pose
    // element named.
    for (u32 i = 0; i < names.Count; i++)
        names[i] = CMwId();
    for (const XMLElement* p = elem->FirstChildElement("Pose"); p; p = p->NextSiblingElement("Pose"))
    {
        CMwId poseName;
        if (!SystemXml_ReadIdAttribute(p, "Name", &poseName, nullptr))
            return FAIL("No name attribute for pose in pose grid \"%s\"", n);
        u32 ix = 0, iy = 0;
        if (!IsNumber(p, "iX", EPlugAnimXmlNumber::Whole) || !IsNumber(p, "iY", EPlugAnimXmlNumber::Whole))
            return false;
        // iX and iY count from 1 in the description. The range given here, 1 to the list's count,
        // is what keeps the index below inside names.
        if (!SystemXml_ReadNatAttribute(p, "iX", &ix, nullptr, 1, xs.Count))
            return FAIL("No iX attribute for pose \"%s\" in pose grid \"%s\"", ID_TEXT(poseName), n);
        if (!SystemXml_ReadNatAttribute(p, "iY", &iy, nullptr, 1, ys.Count))
            return FAIL("No iYX attribute for pose \"%s\" in pose grid \"%s\"", ID_TEXT(poseName), n);
        // Cells are stored row by row, with X running fastest. With three Xs, iX 2 and iY 3 give
        // (3 - 1) * 3 + (2 - 1) = 7. When two elements name the same cell, the later one stays.
        names[(iy - 1) * xs.Count + (ix - 1)] = poseName;
    }
    for (u32 i = 0; i < names.Count; i++)
        if (names[i].IsUnassigned())
            return FAIL("Not All poses assigned in pose grid \"%s\"", n);
    CPlugAnimPoseGrid* grid = File.PoseGrids[u32(File.AddPoseGrid(name, groupAt))];
    grid->Xs.CopyFrom(xs);
    grid->Ys.CopyFrom(ys);
    grid->RefPose = refPose;
    grid->PoseNames.CopyFrom(names);
    return true;
}

bool CXmlReader::ReadPoseGroups(const XMLElement* section)
{
    for (const XMLElement* e = section->FirstChildElement("PoseGroup"); e; e = e->NextSiblingElement("PoseGroup"))
        if (!ReadPoseGroup(e))
            return false;
    return true;
}

// Like the grid, the group is added only after every pose was read. The poses of several Poses
// elements are joined into one list, in document order.
bool CXmlReader::ReadPoseGroup(const XMLElement* elem)
{
    CMwId name, groupName, difference;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("No name attribute for pose group\r\n");
    SIdText nameText(name);
    const char* n = nameText.c_str();
    if (File.FindPoseGroup(name) >= 0)
        return FAIL("pose group \"%s\" already defined\r\n", n);
    // Optional. The name is kept as an id and not looked up here, so the clip may be defined
    // further on in the description.
    const bool hasDifference = SystemXml_ReadIdAttribute(elem, "DifferenceFromClip", &difference, nullptr);
    if (!SystemXml_ReadIdAttribute(elem, "JointGroup", &groupName, nullptr))
        return FAIL("No jointgroup attribute for pose group \"%s\"\r\n", n);
    const s32 groupAt = File.FindJointGroup(groupName);
    if (groupAt < 0)
        return FAIL("Jointgroup \"%s\" not found for pose group \"%s\"\r\n", ID_TEXT(groupName), n);
    CFastBuffer<GmVec2> coords;
    CFastBuffer<CMwId> names;
    for (const XMLElement* poses = elem->FirstChildElement("Poses"); poses;
         poses = poses->NextSiblingElement("Poses"))
        for (const XMLElement* p = poses->FirstChildElement("Pose"); p; p = p->NextSiblingElement("Pose"))
        {
            CMwId poseName;
            if (!SystemXml_ReadIdAttribute(p, "Name", &poseName, nullptr))
                return FAIL("No name attribute for pose in pose group \"%s\"", n);
            GmVec2 coord{};
            // An absent Coord passes this check and is refused by the read that follows, with a
            // message naming the pose.
            if (!IsTwoNumbers(p, "Coord"))
                return false;
            if (!SystemXml_ReadVec2Attribute(p, "Coord", &coord) || !std::isfinite(coord.x) ||
                !std::isfinite(coord.y))
                return FAIL("failed to read coord attribute for pose group pose %s\r\n", ID_TEXT(poseName));
            coords.Add(coord);
            names.Add(poseName);
        }
    CPlugAnimPoseGroup* group = File.PoseGroups[u32(File.AddPoseGroup(name, groupAt, names.Count))];
    group->Coordinates.CopyFrom(coords);
    group->PoseNames.CopyFrom(names);
    group->HasDifferenceFromClip = hasDifference ? 1u : 0u;
    group->DifferenceFromClip = hasDifference ? difference : CMwId();
    return true;
}

// ---------------------------------------------------------------------------
// Clips and variant groups.

s32 FindChannelGroup(const CPlugAnimFile& file, CMwId name)
{
    // The first group of the name is taken. The -1 for none is also what a clip holds when it has
    // no default channel group.
    for (u32 i = 0; i < file.ChannelGroups.Count; i++)
        if (file.ChannelGroups[i]->Name == name)
            return s32(i);
    return -1;
}

// Works in three steps: all clips of the section are created, then the section's own FBX file is
// baked, then each file named by clips with a take. The bakes come last because they refer to
// clips by position in File.Clips.
bool CXmlReader::ReadClips(const XMLElement* section)
{
    s32 defaultGroup = -1, defaultChannels = -1;
    CMwId id;
    // The assignment happens only when the attribute is present, so an absent one keeps -1, while
    // one that names no group is an error.
    if (SystemXml_ReadIdAttribute(section, "DefaultJointGroup", &id, nullptr) &&
        (defaultGroup = File.FindJointGroup(id)) < 0)
        return FAIL("Default Joint group not found \"%s\"\r\n", ID_TEXT(id));
    if (SystemXml_ReadIdAttribute(section, "DefaultChannelGroup", &id, nullptr) &&
        (defaultChannels = FindChannelGroup(File, id)) < 0)
        return FAIL("Default channel group not found \"%s\"\r\n", ID_TEXT(id));
    // The reader is the same for every Clips section, so without this a second section would bake
    // the takes of the first again.
    BakeFiles.clear();
    BakeTakes.clear();
    for (const XMLElement* e = section->FirstChildElement("Clip"); e; e = e->NextSiblingElement("Clip"))
        if (!ReadClip(e, defaultGroup, defaultChannels))
            return false;
    if (const char* fbx = section->Attribute("FbxFileName"))
    {
        // The import needs a skeleton, and takes it from the default joint group.
        if (defaultGroup < 0)
            return FAIL("You must specify a default joint group for fbx import\r\n");
        CMwId initPose;
        if (!SystemXml_ReadIdAttribute(section, "FbxInitPose", &initPose, nullptr))
            return FAIL("no FbxInitPose defined for fbx import\r\n");
        u32 allTakes = 0;
        SystemXml_ReadBoolAttribute(section, "FbxImportAllTakes", &allTakes, nullptr);
        // Clips with a take of their own are baked from it below: this file
        // need not hold a take of their name.
        std::vector<u32> ownTakeClips;
        for (const SBakeTake& take : BakeTakes)
            ownTakeClips.push_back(take.Clip);
        std::string path;
        if (!NativePathOf(fbx, path) ||
            !File.BakeFbxFile(path.c_str(), File.JointGroups[u32(defaultGroup)]->Skel, initPose, allTakes != 0,
                              ForceScale, Log, ownTakeClips.data(), u32(ownTakeClips.size())))
            return false;
    }
    for (u32 f = 0; f < BakeFiles.size(); f++)
    {
        // Collects the clips of one file as two parallel lists. With takes {file 0, A, clip 3},
        // {file 1, B, clip 4} and {file 0, C, clip 5}, the first round bakes clips 3 and 5 from
        // takes A and C.
        std::vector<u32> clips;
        std::vector<CMwId> takes;
        for (const SBakeTake& take : BakeTakes)
            if (take.FilePosition == f)
            {
                clips.push_back(take.Clip);
                takes.push_back(take.Take);
            }
        std::string path;
        if (!NativePathOf(BakeFiles[f].c_str(), path) ||
            !File.BakeFbxTakes(path.c_str(), clips.data(), u32(clips.size()), takes.data(), u32(takes.size()),
                               ForceScale, Log))
            return false;
    }
    return true;
}

// Changes the bit only when the attribute could be read: true sets it, false clears it, and an
// absent attribute leaves the clip's default as it is.
void ReadFlag(const XMLElement* elem, const char* name, u32 bit, u32& flags)
{
    u32 value = 0;
    if (SystemXml_ReadBoolAttribute(elem, name, &value, nullptr))
        flags = value ? (flags | bit) : (flags & ~bit);
}

// Adds the clip and its parameters but bakes nothing. The clip is in the file before its
// attributes are read, because its position is needed for the take request at the end.
bool CXmlReader::ReadClip(const XMLElement* elem, s32 defaultGroup, s32 defaultChannels)
{
    CMwId name, groupName;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("No name for clip.\r\n");
    SIdText nameText(name);
    const char* n = nameText.c_str();
    if (File.FindClip(name) >= 0)
        return FAIL("Clip \"%sd\" already defined\r\n", n);
    // The clip's own JointGroup replaces the section's default. One that names no group is an
    // error and does not fall back to the default.
    s32 groupAt = defaultGroup;
    if (SystemXml_ReadIdAttribute(elem, "JointGroup", &groupName, nullptr) &&
        (groupAt = File.FindJointGroup(groupName)) < 0)
        return FAIL("Joint group not found \"%s\"\r\n", ID_TEXT(groupName));
    if (groupAt < 0)
        return FAIL("no valid Joint group defined for clip \"%s\"\r\n", n);
    const s32 clipAt = File.AddClip(name, -1, -1);
    CPlugAnimClip* clip = File.Clips[u32(clipAt)];
    clip->JointGroupPosition = groupAt;
    clip->DefaultChannelGroupPosition = defaultChannels;
    SPlugAnimClipParams& params = clip->Params;
    if (!ReadReal(elem, "WorldSpeed", &params.WorldSpeed) || !ReadReal(elem, "MinPlaySpeed", &params.MinPlaySpeed) ||
        !ReadReal(elem, "MaxPlaySpeed", &params.MaxPlaySpeed) || !ReadReal(elem, "PlaySpeed", &params.PlaySpeed))
        return false;
    ReadFlag(elem, "Looping", PlugAnimClip_Looping, params.Flags);
    ReadFlag(elem, "RootRotation", PlugAnimClip_RootRotation, params.Flags);
    ReadFlag(elem, "FootCasting", PlugAnimClip_FootCasting, params.Flags);
    ReadFlag(elem, "FootCentering", PlugAnimClip_FootCentering, params.Flags);
    // The position in this table is stored directly as the clip's AlignOffset, so the order must
    // match the PlugAnimAlignOffset values.
    static const char* const AlignOffsets[] = {"None", "Cling", "Water"};
    // Passed in so that a word outside the table can be told from an absent attribute: the first
    // is refused with its text, the second leaves None.
    SystemXmlEnumResult align;
    u32 alignIndex = PlugAnimAlignOffset_None;
    SystemXml_ReadEnumAttribute(&align, elem, "AlignOffset", &alignIndex, AlignOffsets, 3, nullptr);
    if (align.status == SystemXmlEnum_NotInTable)
        return FAIL("Invalid alignOffsetType (%s) while reading AlignOffset on clip\"%s\"\r\n", align.value, n);
    params.AlignOffset = alignIndex;
    CMwId difference;
    if (SystemXml_ReadIdAttribute(elem, "DifferenceFromClip", &difference, nullptr))
    {
        // Kept as a name and not looked up here, as is the variant group below, so either may be
        // defined later in the description.
        params.DifferenceFromClip = difference;
        params.Flags |= PlugAnimClip_DifferenceFromClip;
    }
    else
        params.Flags &= ~PlugAnimClip_DifferenceFromClip;
    CMwId variant;
    params.VariantGroup = SystemXml_ReadIdAttribute(elem, "VariantGroup", &variant, nullptr) ? variant : CMwId();
    const char* fbx = elem->Attribute("FbxFileName");
    CMwId take;
    const char* takeText = elem->Attribute("FbxTake");
    // Both attributes are needed for a bake of the clip's own. With only one of them no request is
    // recorded.
    if (fbx && takeText)
    {
        take.SetFromText(takeText, u32(std::strlen(takeText)));
        // Finds the file's position among those already named, or adds it. Names are compared
        // exactly as written, so two spellings of one path make two entries and two bakes.
        u32 f = 0;
        while (f < BakeFiles.size() && BakeFiles[f] != fbx)
            f++;
        if (f == BakeFiles.size())
            BakeFiles.push_back(fbx);
        BakeTakes.push_back({f, take, u32(clipAt)});
    }
    return true;
}

bool CXmlReader::IsTwoNumbers(const XMLElement* elem, const char* name)
{
    // An absent attribute passes, as in the other checks. For text, "0.5 -1" is accepted, while
    // "0.5", "0.5 1 2" and "0.5 x" are refused.
    const char* text = elem->Attribute(name);
    if (!text)
        return true;
    std::istringstream items{std::string(text)};
    u32 count = 0;
    bool numbers = true;
    for (std::string item; items >> item; count++)
    {
        f32 value = 0.0f;
        // Once an item fails, numbers stays false and the rest are only counted.
        numbers = numbers && Text_IsRealNumber(item.c_str()) && Text_ScanReals1(item.c_str(), &value) &&
                  std::isfinite(value);
    }
    if (numbers && count == 2)
        return true;
    return FAIL("%s: %s \"%s\" of %s is not two numbers\r\n", PlugAnimXml_Where(elem, Lines).c_str(), name, text,
                ElementShown(elem).c_str());
}

bool CXmlReader::ReadReal(const XMLElement* elem, const char* name, f32* out)
{
    // The check has to come first: the result of the read is not looked at, so bad text would
    // otherwise keep the old value without a message.
    if (!IsNumber(elem, name, EPlugAnimXmlNumber::Real))
        return false;
    SystemXml_ReadRealAttribute(elem, name, out, nullptr, -RealMax, RealMax);
    return true;
}

// The clip names are stored without a lookup, so this section may stand before the Clips it speaks
// of. Two groups of the same name are refused.
bool CXmlReader::ReadVariantGroups(const XMLElement* section)
{
    for (const XMLElement* e = section->FirstChildElement("VariantGroup"); e;
         e = e->NextSiblingElement("VariantGroup"))
    {
        CMwId name;
        if (!SystemXml_ReadIdAttribute(e, "Name", &name, nullptr))
            return FAIL("No name for variant group.\r\n");
        if (File.FindVariantGroup(name) >= 0)
            return FAIL("Variant group \"%sd\" already defined\r\n", ID_TEXT(name));
        CPlugAnimVariantGroup* group = File.VariantGroups[u32(File.AddVariantGroup(name))];
        for (const XMLElement* c = e->FirstChildElement("Clip"); c; c = c->NextSiblingElement("Clip"))
        {
            CMwId clip;
            if (!SystemXml_ReadIdAttribute(c, "Name", &clip, nullptr))
                return FAIL("No name for variant group clip.\r\n");
            group->ClipNames.Add(clip);
        }
    }
    return true;
}

} // namespace

// Always returns false, so that a caller can report and leave in one statement. Without a log it
// does nothing else.
bool PlugAnimXml_Fail(IClassicLog* log, const char* format, ...)
{
    if (!log)
        return false;
    va_list args;
    va_start(args, format);
    // The text is formatted twice, first to learn its length, then to write it. The first
    // vsnprintf uses up its argument list, so it gets a copy and args stays fresh for the second.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0)
    {
        // One byte more than the length, for the terminator that vsnprintf writes; the log gets
        // the n characters without it.
        std::string text(size_t(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        log->Write(text.data(), u32(n));
    }
    va_end(args);
    return false;
}


bool PlugAnimXml_CheckNumber(const XMLElement* elem, const char* name, EPlugAnimXmlNumber kind,
                             const SPlugAnimXmlLines* lines, IClassicLog* log)
{
    const char* text = elem->Attribute(name);
    const char* why = text ? WhyNotNumber(text, kind) : nullptr;
    if (!why)
        return true;
    return PlugAnimXml_Fail(log, "%s: %s \"%s\" of %s %s\r\n", PlugAnimXml_Where(elem, lines).c_str(), name, text,
                            ElementShown(elem).c_str(), why);
}

bool PlugAnimXml_CheckRealList(const XMLElement* elem, const SPlugAnimXmlLines* lines, IClassicLog* log)
{
    // A missing element or one without text passes, and it is left to the caller to refuse an
    // empty list.
    const char* text = elem ? elem->GetText() : nullptr;
    if (!text)
        return true;
    const std::string all = text;
    const char* const blanks = " \t\r\n";
    for (size_t at = all.find_first_not_of(blanks); at != std::string::npos; at = all.find_first_not_of(blanks, at))
    {
        // The last item has no blank after it, so the search gives npos, the largest size_t, and
        // the minimum turns that into the end of the text.
        const size_t end = std::min(all.find_first_of(blanks, at), all.size());
        const std::string item = all.substr(at, end - at);
        if (const char* why = WhyNotNumber(item.c_str(), EPlugAnimXmlNumber::Real))
        {
            const XMLElement* owner = elem->Parent() ? elem->Parent()->ToElement() : nullptr;
            return PlugAnimXml_Fail(log, "%s: \"%s\" in %s of %s %s\r\n", PlugAnimXml_Where(elem, lines).c_str(),
                                    item.c_str(), elem->Name(), owner ? ElementShown(owner).c_str() : "", why);
        }
        // Either a blank, which the next search skips, or the end of the text, where that search
        // finds nothing and the loop ends.
        at = end;
    }
    return true;
}

// Judges the text alone, without touching the disk: a relative name with no colon and no part that
// climbs to the parent folder. Links are not seen here; LeadsOutOfBase and ExpandText follow them.
bool PlugAnimXml_IsSafeName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':'))
        return false;
    // ".." as a whole part of the path, between separators.
    const char* part = name;
    // The terminator is treated as a separator, so the last part is tested too: "sub/.." is
    // refused, while "a..b/c" passes because no whole part is "..".
    for (const char* c = name;; c++)
        if (*c == '/' || *c == '\\' || *c == '\0')
        {
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*c == '\0')
                return true;
            part = c + 1;
        }
}

// The pattern holds %1 where the file name stands, and the text on either side of it becomes the
// prefix and suffix to search for. False means that a directive was refused or could not be
// inserted, and text may by then be partly expanded.
bool CPlugAnimFile_ExpandIncludes(const std::string& nativeFolder, const char* pattern, std::string& text,
                                  IClassicLog* log, SPlugAnimXmlLines* lines)
{
    if (lines)
    {
        if (lines->Files.empty())
            lines->Files.emplace_back();
        // Keeps the first name, which the caller may have set for the description itself, and
        // drops the names of files included by an earlier use of the same object.
        lines->Files.resize(1);
        lines->Runs = {{0, 0, 1}};
    }
    const std::string full = pattern ? pattern : "";
    const size_t mark = full.find("%1");
    if (mark == std::string::npos)
        return true;
    const std::string prefix = full.substr(0, mark), suffix = full.substr(mark + 2);
    // An empty prefix would match at every position and an empty suffix would make every name
    // empty, so such a pattern expands nothing.
    if (prefix.empty() || suffix.empty())
        return true;
    SIncludeScan scan;
    scan.Log = log;
    std::error_code error;
    // Made canonical once here, because ExpandText compares the canonical path of each included
    // file with it, part by part.
    scan.Folder = fs::weakly_canonical(nativeFolder.empty() ? fs::path(".") : fs::path(nativeFolder), error);
    if (error)
        return true;
    scan.Files = lines ? &lines->Files : nullptr;
    return ExpandText(scan, prefix, suffix, text, 0, 0, lines ? &lines->Runs : nullptr);
}

bool CPlugAnimFile_LoadXmlText(CSystemFid* fid, XMLDocument& doc, CFastStringInt& baseFolder, IClassicLog* log,
                               SPlugAnimXmlLines* lines)
{
    // Empty until the text has been parsed. It stays empty for a description that is not a disk
    // file, which the reader takes to mean that there is no folder to check against.
    baseFolder.Set(nullptr, 0);
    if (lines)
    {
        lines->Files = {std::string()};
        lines->Runs = {{0, 0, 1}};
    }
    CClassicBuffer* buffer = fid && fid->Loader ? fid->Loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
    if (!buffer)
    {
        IClassicLog::Printf(log, "Failed to open xml Anim file\r\n");
        return false;
    }
    // The size is tested before the text is allocated. Each path out of here closes the buffer
    // through the loader that opened it.
    const u32 size = buffer->GetSize();
    if (size > PlugAnimXml_MaxTextBytes)
    {
        fid->Loader->Close(fid, buffer);
        IClassicLog::Printf(log, "Xml anim file larger than 16 MiB: refused\r\n");
        return false;
    }
    std::string text(size, '\0');
    const bool read = buffer->Read(text.data(), size) == size;
    // Closed before the result of the read is tested, so success and failure share the one call.
    fid->Loader->Close(fid, buffer);
    if (!read)
    {
        IClassicLog::Printf(log, "Failed to open xml Anim file\r\n");
        return false;
    }
    CFastStringInt fullName;
    fid->GetFullName(fullName, false, false);
    CFastString fullName8;
    fullName8.AppendStringInt(fullName);
    // Only a disk file has a folder to take includes from. In other descriptions the directives
    // are left in the text, where the parser sees them as comments.
    const bool isDisk = MwNod_Cast<CSystemFidFile>(fid) != nullptr;
    CFastStringInt folder;
    if (isDisk)
    {
        u32 cut = fullName.GetLength();
        while (cut && fullName.GetText()[cut - 1] != '\\' && fullName.GetText()[cut - 1] != '/')
            cut--;
        folder.Set(fullName.GetText(), cut);
        if (lines)
        {
            // The messages name the description as its folder holds it.
            CFastString name;
            name.AppendStringInt(CFastStringInt(fullName.GetText() + cut, fullName.GetLength() - cut));
            // Has to be set before the expansion, which keeps this first name and adds those of
            // the included files after it.
            lines->Files = {name.GetText()};
        }
        std::string native;
        if (!ToNative(folder, native) ||
            !CPlugAnimFile_ExpandIncludes(native, "<!--#include=\"%1\"!-->", text, log, lines))
            return false;
    }
    // The parser sees the expanded text, so its line numbers count the inserted lines as well; the
    // line map turns them back into a file and its own line.
    doc.Parse(text.data(), text.size());
    if (doc.Error())
    {
        CFastString why;
        SystemXml_GetErrorText(doc, why);
        if (log)
            log->Write(fullName8.GetText(), fullName8.GetLength());
        IClassicLog::Printf(log, "\r\nFailed to parse xml anim file: %s.\r\n", why.GetText());
        return false;
    }
    if (isDisk)
        baseFolder.Set(folder);
    return true;
}

bool PlugAnimXml_ReadDocument(CPlugAnimFile& file, const XMLDocument& doc, const CFastStringInt& baseFolder,
                              const CPlugSkel* givenSkel, IClassicLog* log, const SPlugAnimXmlLines* lines)
{
    // Runs over the whole document before anything is read, and does not stop the read. Its
    // warnings are therefore written even when the reader then fails early.
    PlugAnimXml_WarnUnknownNames(doc, lines, log);
    return CXmlReader(file, baseFolder, givenSkel, log, lines).Read(doc);
}

bool CPlugAnimFile::LoadFromXml(CSystemFid* fid, const CPlugSkel* givenSkel, IClassicLog* log)
{
    // The reader refers to the document, the folder and the line map without copying them, so all
    // three live here until the read is over.
    XMLDocument doc;
    CFastStringInt base;
    SPlugAnimXmlLines lines;
    if (!CPlugAnimFile_LoadXmlText(fid, doc, base, log, &lines))
        return false;
    return PlugAnimXml_ReadDocument(*this, doc, base, givenSkel, log, &lines);
}

std::string SPlugAnimXmlLines::Where(int line) const
{
    // Parser lines count from 1 and runs from 0. A line of 0 or less is taken as the first.
    const u32 index = line > 0 ? u32(line - 1) : 0;
    const SRun* found = nullptr;
    // The last run starting at or before the line is the one that holds it, which relies on the
    // rising order kept by SpliceRuns.
    for (const SRun& run : Runs)
        if (run.FirstLine <= index)
            found = &run;
    if (!found || found->File >= Files.size())
        return "line " + std::to_string(line);
    const std::string& name = Files[found->File];
    const std::string number = std::to_string(found->FileLine + (index - found->FirstLine));
    return name.empty() ? "line " + number : name + " line " + number;
}

std::string PlugAnimXml_Where(const XMLElement* elem, const SPlugAnimXmlLines* lines)
{
    // The element's line in the text that was parsed, after includes were expanded. Without a line
    // map that number is shown as it is.
    const int line = elem->GetLineNum();
    return lines ? lines->Where(line) : "line " + std::to_string(line);
}
