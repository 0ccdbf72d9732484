#pragma once
// The engine's text rules for file paths: splitting into drive, folder, name,
// extension and object kind; joining; the one normaliser every stored or
// searched path goes through; suffix and prefix tests; and the walk over a path
// component by component. They work on wide text and never touch the disk.
//
// Shared conventions: the separator is the backslash, and a forward slash counts
// as one where an operation says so; a folder path ends with a backslash; letter
// case is folded for ASCII letters only (other characters compare exactly); an
// extension begins at a dot and includes it.
//
// Inputs are views: the text belongs to the caller. An output may be the string
// an input view was taken from; every operation reads its input completely
// before it writes an output.
//
// Unlike the rest of the engine's scratch users, these operations keep no
// process-wide state and may run on any thread.

#include "FastStringInt.h"

// Flags of SystemPath_Normalize.
constexpr u32 SystemPathFlag_FolderForm = 0x01;     // a trailing backslash is kept and added when missing
constexpr u32 SystemPathFlag_SubFolders = 0x02;     // inner backslashes are kept (else each becomes "_")
constexpr u32 SystemPathFlag_Rooted = 0x04;         // a drive with its colon and leading backslashes are kept
constexpr u32 SystemPathFlag_KeepLeadingUp = 0x08;  // ".." that climbs above the start is kept as "..\"
constexpr u32 SystemPathFlag_Wildcards = 0x10;      // "*" and "?" are kept (else "_")
constexpr u32 SystemPathFlag_SharePrefix = 0x20;    // the doubled backslash of a share path is kept
constexpr u32 SystemPathFlag_FormEncode = 0x40;     // the path first becomes its form-encoded UTF-8 text
constexpr u32 SystemPathFlag_NoLengthLimit = 0x80;  // else a path of SystemPath_MaxLength + 1 units or more fails
constexpr u32 SystemPathFlag_NoDotPrefix = 0x100;   // no ".\" is put back in front of a path that began relative

// The flag sets in use.
constexpr u32 SystemPathFlags_Relative = SystemPathFlag_SubFolders | SystemPathFlag_Rooted; // 6
constexpr u32 SystemPathFlags_DotRelative = SystemPathFlag_SubFolders | SystemPathFlag_KeepLeadingUp; // 10
constexpr u32 SystemPathFlags_Folder =
    SystemPathFlag_SubFolders | SystemPathFlag_Rooted | SystemPathFlag_Wildcards; // 22
constexpr u32 SystemPathFlags_IniFolder =
    SystemPathFlag_FolderForm | SystemPathFlag_SubFolders | SystemPathFlag_Rooted | SystemPathFlag_SharePrefix; // 39

// Longest result of SystemPath_Normalize without SystemPathFlag_NoLengthLimit.
constexpr u32 SystemPath_MaxLength = 258;

// ---------------------------------------------------------------------------
// Splitting. Every output is optional and receives text in which "/" became "\".
// drive: up to and including the first ":"; folder: the rest up to and
// including its last "\" (else up to a ":" of the rest); name: up to the first
// "." after the folder; extension: from that dot on ("a.Mesh.Hvk" -> "a" and
// ".Mesh.Hvk"); kind: "Mesh" for "a.Mesh.Hvk", "Hvk" for "a.Hvk" (as written),
// else empty.

void SystemPath_Split(CFastStringIntView path, CFastStringInt* outDrive, CFastStringInt* outFolder,
                      CFastStringInt* outName, CFastStringInt* outExtension, CFastStringInt* outKind);
void SystemPath_GetDrive(CFastStringIntView path, CFastStringInt& out);
// Drive and folder: "C:\x\y\" for "C:\x\y\a.b".
void SystemPath_GetFolder(CFastStringIntView path, CFastStringInt& out);
// The name without folder and extension.
void SystemPath_GetFileName(CFastStringIntView path, CFastStringInt& out);
void SystemPath_GetFileNameWithExt(CFastStringIntView path, CFastStringInt& out);
// Drive, folder and name: every extension from the first dot of the name on goes.
void SystemPath_RemoveExtension(CFastStringIntView path, CFastStringInt& out);
// Cut at the last "." unless a "\" follows it.
void SystemPath_RemoveLastExtension(CFastStringIntView path, CFastStringInt& out);
// Null extensions8: SystemPath_RemoveExtension. Otherwise the dotted parts of
// extensions8 (".Mesh.Hvk") are removed from the end of the path, last part
// first, while the path ends with them.
void SystemPath_RemoveExtensions(CFastStringIntView path, CFastStringInt& out, const char* extensions8);

// ---------------------------------------------------------------------------
// Joining and components.

// A folder ending with "\" is appended as it is; anything else (also an empty
// folder) is appended followed by "\".
void SystemPath_AppendFolder(CFastStringInt& path, CFastStringIntView folder);
void SystemPath_AppendExtensionIfMissing(CFastStringInt& path, const char* extension8);
// From inOutPosition (0 at the start; there a leading "\\" belongs to the first
// component): when a "\" follows, outComponent is the text up to and including
// it, the position moves past it and any further backslashes, and the answer is
// true. Otherwise outComponent is the rest, the position stays, and the answer
// is false.
bool SystemPath_NextComponent(CFastStringIntView path, CFastStringInt& outComponent, u32& inOutPosition);
// The first component with all the backslashes after it goes to outFirst (a
// leading "\\" belongs to it; a single leading "\" is a component of its own);
// the path loses the component and one backslash. False, with outFirst empty
// and the path unchanged, when the path holds no backslash.
bool SystemPath_PopFirstComponent(CFastStringInt& inOutPath, CFastStringInt& outFirst);
// The last component (with one trailing "\" when the path had one) goes to
// outLastName; the path keeps what comes before it, up to and including the
// separator. A path with no other backslash moves whole into outLastName.
void SystemPath_GetParentFolder(CFastStringInt& inOutPath, CFastStringInt& outLastName);
// Removes every trailing "\" and "/".
void SystemPath_TrimTrailingSeparators(CFastStringInt& path);
// With one leading "\" dropped from each: when base is a prefix of path
// (without case), out is the rest normalised with SystemPathFlags_Folder and
// the answer true. Otherwise out is empty and the answer false. An empty base
// only matches an empty path.
bool SystemPath_GetRelativePath(CFastStringIntView path, CFastStringIntView base, CFastStringInt& out);

// ---------------------------------------------------------------------------
// Tests.

// The suffix is strictly shorter than the path and ends it (without case; a
// path character of 128 or more never matches).
bool SystemPath_EndsWith(CFastStringIntView path, const char* suffix8);
// Longer than 4 characters, ends ".hvk" and not ".pack.hvk" (any case).
bool SystemPath_IsHvkFile(CFastStringIntView path);
// Empty, or at least two characters ending with "\" and holding no "/".
bool SystemPath_IsFolderPath(CFastStringIntView path);
// None of " * / : < > ? \ | (an empty name passes).
bool SystemPath_IsValidFileName(CFastStringIntView name);
// A single file or folder name taken from outside input (an object file's
// reference table, a folder record, a description) that may be joined to a
// folder: not empty, not "." or "..", and holding no "\", "/", ":" (a drive)
// or zero unit. Anything else could name a file outside the folder.
bool SystemPath_IsSafeName(CFastStringIntView name);
bool SystemPath_StartsWithSeparator(CFastStringIntView path);
// "./" or ".\" (2 or more characters), "../" or "..\" (3 or more), exactly.
bool SystemPath_StartsWithDotPrefix(CFastStringIntView path);
// True when the shorter text starts the longer (without case; two empty texts
// are equal, an empty one against another is false). Then *outAIsPrefix is
// (length of b >= length of a) and *outBIsPrefix (length of a >= length of b);
// on false both are 0. Either output may be null.
bool SystemPath_ComparePrefix(CFastStringIntView a, CFastStringIntView b, u32* outAIsPrefix, u32* outBIsPrefix);

// ---------------------------------------------------------------------------
// Normalisation.

// Rewrites the path by the flags: controls dropped, characters no file name may
// hold replaced by "_", separators unified and collapsed, "." and ".."
// components resolved (never above a drive or root), a relative start kept as
// ".\". False when the result would be longer than SystemPath_MaxLength and
// SystemPathFlag_NoLengthLimit is not set: the path is then emptied rather than
// cut into the name of another file.
bool SystemPath_Normalize(CFastStringInt& path, u32 flags);
// SystemPath_Normalize with SystemPathFlags_Folder, plus the folder form when asked.
bool SystemPath_NormalizeFolder(CFastStringInt& path, bool folderForm);
// The form of relative file names read from description files: names starting
// with "Skins", "Dastrel" or "Items" are anchored at a data root ("/" in front);
// anchored names keep their root, names starting with a dot prefix keep their
// leading "..", all others are plain sub-paths. False when normalisation failed
// (the name is then empty).
bool SystemPath_FixRelativeName(CFastStringInt& name);
