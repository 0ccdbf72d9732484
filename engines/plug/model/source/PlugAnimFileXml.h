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

class CFastStringInt;
class CPlugAnimFile;
class CSystemFid;
class IClassicLog;

constexpr u32 PlugAnimXml_MaxIncludeDepth = 8;
constexpr u32 PlugAnimXml_MaxExpansions = 256;
constexpr u32 PlugAnimXml_MaxTextBytes = 16u * 1024u * 1024u;
// The largest pose grid the description may ask for.
constexpr u32 PlugAnimXml_MaxPoseGridCells = 65536;

// Replaces each directive (pattern with "%1" for the file name) naming an
// existing file of nativeFolder by the file's bytes, directives inside
// included files expanded too. A missing file leaves its directive in place
// (one log line). False, with a message naming the directive, for a refused
// name or a broken limit.
bool CPlugAnimFile_ExpandIncludes(const std::string& nativeFolder, const char* pattern, std::string& text,
                                  IClassicLog* log);

// Reads and parses the description of fid; a disk file gets its includes
// expanded and baseFolder (engine form, ending with its separator) set to its
// folder, any other file an empty base folder.
bool CPlugAnimFile_LoadXmlText(CSystemFid* fid, tinyxml2::XMLDocument& doc, CFastStringInt& baseFolder,
                               IClassicLog* log);

// True when a file name of the description may be appended to its folder:
// not empty, no "..", no drive, no leading separator.
bool PlugAnimXml_IsSafeName(const char* name);

// The sections after the loader, over a parsed document (used by
// CPlugAnimFile::LoadFromXml and by tests reading from memory).
bool PlugAnimXml_ReadDocument(CPlugAnimFile& file, const tinyxml2::XMLDocument& doc, const CFastStringInt& baseFolder,
                              const class CPlugSkel* givenSkel, IClassicLog* log);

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
bool PlugAnimXml_ReadGraphStacks(CPlugAnimFile& file, const tinyxml2::XMLElement* section, IClassicLog* log);
