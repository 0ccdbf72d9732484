#pragma once
// The XML animation description of a character skin ("Player.Anim.xml") read
// into a CPlugAnimFile: the loader with its include directives, and the
// readers of every section (PlugAnimFileXml.cpp, graph stacks in
// PlugAnimFileXmlGraphs.cpp). Messages go to the caller's log.
//
// Include directives and file names come from outside: a name with "..", a
// drive, a leading separator or one that resolves outside the description's
// folder is refused, as are nesting deeper than 8, a file including itself,
// more than 256 expansions and a text above 16 MiB.

#include "ClassicTypes.h"
#include "FastString.h"
#include "MwId.h"

#include <string>
#include <tinyxml2.h>
#include <vector>

class CFastStringInt;
class CPlugAnimFile;
class CSystemFid;
class IClassicLog;

constexpr u32 PlugAnimXml_MaxIncludeDepth = 8;
constexpr u32 PlugAnimXml_MaxExpansions = 256;
constexpr u32 PlugAnimXml_MaxTextBytes = 16u * 1024u * 1024u;
// The largest pose grid the description may ask for.
constexpr u32 PlugAnimXml_MaxPoseGridCells = 65536;

// Where the lines of a description come from once its includes are
// expanded: the description and each file an include directive named, by the
// name it was given there, so that a message can name the file a person
// edits and its own line.
struct SPlugAnimXmlLines
{
    // From line FirstLine (counted from 0 in the expanded text) on, the
    // lines are those of Files[File] from FileLine (counted from 1) on.
    struct SRun
    {
        u32 FirstLine;
        u32 File;
        u32 FileLine;
    };
    std::vector<std::string> Files; // Files[0]: the description ("" when read from memory)
    std::vector<SRun> Runs;         // in the order of their first lines

    // "Graphs.xml line 5" for line 12 of the expanded text (tinyxml2's line,
    // counted from 1), "line 12" without a file name.
    std::string Where(int line) const;
};

// Replaces each directive (pattern with "%1" for the file name) naming an
// existing file of nativeFolder by the file's bytes, directives inside
// included files expanded too. A missing file leaves its directive in place
// (one log line). False, with a message naming the directive, for a refused
// name or a broken limit. lines, when given, receives the origin of every
// line of the expanded text (its Files[0], when set, names the text itself).
bool CPlugAnimFile_ExpandIncludes(const std::string& nativeFolder, const char* pattern, std::string& text,
                                  IClassicLog* log, SPlugAnimXmlLines* lines = nullptr);

// Reads and parses the description of fid; a disk file gets its includes
// expanded and baseFolder (engine form, ending with its separator) set to its
// folder, any other file an empty base folder. lines, when given, receives
// where the lines of the parsed text come from.
bool CPlugAnimFile_LoadXmlText(CSystemFid* fid, tinyxml2::XMLDocument& doc, CFastStringInt& baseFolder,
                               IClassicLog* log, SPlugAnimXmlLines* lines = nullptr);

// True when a file name of the description may be appended to its folder:
// not empty, no "..", no drive, no leading separator.
bool PlugAnimXml_IsSafeName(const char* name);

// The sections after the loader, over a parsed document (used by
// CPlugAnimFile::LoadFromXml and by tests reading from memory). The names no
// reader knows are warned about first (PlugAnimXml_WarnUnknownNames); lines,
// when given, places the messages in their files.
bool PlugAnimXml_ReadDocument(CPlugAnimFile& file, const tinyxml2::XMLDocument& doc, const CFastStringInt& baseFolder,
                              const class CPlugSkel* givenSkel, IClassicLog* log,
                              const SPlugAnimXmlLines* lines = nullptr);

// One element of the description as the readers take it: its name, the
// attributes they read and the elements they read inside it (keys of other
// rules, blank-separated). Key tells apart elements of one name in different
// places ("ClipNode" is the "Clip" of a graph state). ReaderNamesOthers: an
// element of another name inside it is refused by its reader, with a message
// of its own. The table is the one list of what a description may hold
// (PlugAnimFileXmlSchema.cpp); the first rule is the root's, whose name is
// free.
struct SPlugAnimXmlRule
{
    const char* Key;
    const char* Name;
    const char* Attributes;
    const char* Children;
    bool ReaderNamesOthers;
};
extern const SPlugAnimXmlRule PlugAnimXml_Rules[];
extern const u32 PlugAnimXml_RuleCount;

// One warning line for each attribute and element of the document that no
// reader takes, each place once (an include expanded twice warns once):
//     warning: Player.Anim.xml line 12: unknown attribute "WorldSped" of Clip (ignored)
//     warning: Graphs.xml line 3: unknown element "Stat" in States (ignored)
void PlugAnimXml_WarnUnknownNames(const tinyxml2::XMLDocument& doc, const SPlugAnimXmlLines* lines, IClassicLog* log);

// The kinds of number a description holds.
enum class EPlugAnimXmlNumber
{
    Real,      // a finite real
    Written,   // a real as written, whatever its value (checked by its reader)
    Whole,     // a whole number
};

// Whether the attribute, when present, holds a number of the kind; false
// after its line, naming the attribute, its text and the element:
//     Player.Anim.xml line 7: WorldSpeed "fast" of Clip "Run" is not a number
bool PlugAnimXml_CheckNumber(const tinyxml2::XMLElement* elem, const char* name, EPlugAnimXmlNumber kind,
                             const SPlugAnimXmlLines* lines, IClassicLog* log);
// The same for each blank-separated item of the element's text (a list of
// reals such as a pose grid's Xs).
bool PlugAnimXml_CheckRealList(const tinyxml2::XMLElement* elem, const SPlugAnimXmlLines* lines, IClassicLog* log);
// "Player.Anim.xml line 7" for the element, or "line 7".
std::string PlugAnimXml_Where(const tinyxml2::XMLElement* elem, const SPlugAnimXmlLines* lines);

// Shared by the readers: writes the message to the log (nothing without one)
// and answers false, so that a reader fails with "return PlugAnimXml_Fail(...)".
bool PlugAnimXml_Fail(IClassicLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// An identifier's text for a message, alive until the end of the statement:
// PlugAnimXml_Fail(log, "\"%s\"", SPlugAnimXmlIdText(id).c_str()).
struct SPlugAnimXmlIdText
{
    explicit SPlugAnimXmlIdText(CMwId id) : Text(id.GetText()) {}
    const char* c_str() const { return Text.GetText(); }
    CFastString Text;
};

// The "GraphStacks" section (PlugAnimFileXmlGraphs.cpp).
bool PlugAnimXml_ReadGraphStacks(CPlugAnimFile& file, const tinyxml2::XMLElement* section, IClassicLog* log,
                                 const SPlugAnimXmlLines* lines = nullptr);
