/*
 * Takes apart, joins and tests paths held as 16-bit text. Most part getters go through one
 * splitter, which works on a copy with every "/" turned into "\", so their results use backslashes
 * even where the input did not. Several other functions look for "\" alone and expect a path
 * already in that form. Letter case is folded for ASCII only in the comparisons made here.
 * Functions that build a result do so in a local string and move it out last, so the output may be
 * the string the input view came from.
 */
#include "SystemPath.h"

#include <cstring>

namespace
{

u16 FoldAscii(u16 c)
{
    return (c >= 'a' && c <= 'z') ? u16(c - 32) : c;
}

bool IsSlashOrBackslash(u16 c)
{
    return c == '\\' || c == '/';
}

// Units [from, to) of a text into an optional output.
void SetPart(CFastStringInt* out, const CFastStringInt& text, u32 from, u32 to)
{
    // A null output means the caller does not want that part.
    if (out)
        out->Set(text.GetText() + from, to - from);
}

// The text of ".hvk" (any case) at units [at, at + 4).
bool IsHvkPart(const u16* text, u32 at, u32 length)
{
    static const char hvk[] = ".HVK";
    // The part must reach exactly to the end of the text, so ".hvk2" fails. The caller passes an
    // at below length, which keeps the subtraction from wrapping.
    if (length - at != 4)
        return false;
    for (u32 i = 0; i < 4; i++)
        if (FoldAscii(text[at + i]) != u16(hvk[i]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Splitting

void SystemPath_Split(CFastStringIntView path, CFastStringInt* outDrive, CFastStringInt* outFolder,
                      CFastStringInt* outName, CFastStringInt* outExtension, CFastStringInt* outKind)
{
    // A copy in which every "/" is a "\"; it also lets an output be the string
    // the view was taken from.
    CFastStringInt copy(path.Text, path.Length);
    u16* text = copy.GetBuffer(copy.GetLength());
    const u32 length = copy.GetLength();
    for (u32 i = 0; i < length; i++)
        if (text[i] == '/')
            text[i] = '\\';

    // The drive runs through the first colon. For "C:\Data\a.Mesh.hvk" restStart is 2, folderEnd 8
    // and dot 9, which gives drive "C:", folder "\Data\", name "a", extension ".Mesh.hvk" and kind
    // "Mesh".
    const u32 colon = copy.Find(':');
    const u32 restStart = colon == FastString_NotFound ? 0 : colon + 1;
    u32 folderEnd = restStart;
    const u32 lastSeparator = copy.ReverseFind('\\');
    if (lastSeparator != FastString_NotFound && lastSeparator >= restStart)
        folderEnd = lastSeparator + 1;
    else
    {
        // With no separator after the drive, a further colon ends the folder instead: "x:y:z"
        // splits into "x:", "y:" and "z".
        const u32 restColon = copy.ReverseFind(':');
        if (restColon != FastString_NotFound && restColon >= restStart)
            folderEnd = restColon + 1;
    }
    // Searching from folderEnd keeps dots in folder names out of the extension. The extension
    // starts at the first dot of the file name, not the last; without a dot it is empty.
    u32 dot = copy.Find('.', folderEnd);
    if (dot == FastString_NotFound)
        dot = length;

    // The kind: the dotted part before a final ".hvk", or the "hvk" itself when
    // it is the only part.
    u32 kindStart = 0;
    u32 kindEnd = 0;
    const u32 lastDot = copy.ReverseFind('.');
    if (dot < length && lastDot != FastString_NotFound && IsHvkPart(text, lastDot, length))
    {
        if (lastDot == dot)
        {
            kindStart = lastDot + 1;
            kindEnd = length;
        }
        else
        {
            // Here lastDot lies beyond dot, so an earlier dot exists and the search cannot fail:
            // "a.b.Mesh.hvk" gives "Mesh".
            kindStart = copy.ReverseFind('.', lastDot - 1) + 1;
            kindEnd = lastDot;
        }
    }

    SetPart(outDrive, copy, 0, restStart);
    SetPart(outFolder, copy, restStart, folderEnd);
    SetPart(outName, copy, folderEnd, dot);
    SetPart(outExtension, copy, dot, length);
    SetPart(outKind, copy, kindStart, kindEnd);
}

void SystemPath_GetDrive(CFastStringIntView path, CFastStringInt& out)
{
    SystemPath_Split(path, &out, nullptr, nullptr, nullptr, nullptr);
}

void SystemPath_GetFolder(CFastStringIntView path, CFastStringInt& out)
{
    CFastStringInt drive;
    CFastStringInt folder;
    SystemPath_Split(path, &drive, &folder, nullptr, nullptr, nullptr);
    drive.Append(folder);
    out.MoveFrom(drive);
}

void SystemPath_GetFileName(CFastStringIntView path, CFastStringInt& out)
{
    SystemPath_Split(path, nullptr, nullptr, &out, nullptr, nullptr);
}

void SystemPath_GetFileNameWithExt(CFastStringIntView path, CFastStringInt& out)
{
    CFastStringInt name;
    CFastStringInt extension;
    SystemPath_Split(path, nullptr, nullptr, &name, &extension, nullptr);
    name.Append(extension);
    out.MoveFrom(name);
}

// Drops everything from the first dot of the file name, so "a.Mesh.hvk" becomes "a", where
// SystemPath_RemoveLastExtension leaves "a.Mesh".
void SystemPath_RemoveExtension(CFastStringIntView path, CFastStringInt& out)
{
    CFastStringInt drive;
    CFastStringInt folder;
    CFastStringInt name;
    SystemPath_Split(path, &drive, &folder, &name, nullptr, nullptr);
    drive.Append(folder);
    drive.Append(name);
    out.MoveFrom(drive);
}

void SystemPath_RemoveLastExtension(CFastStringIntView path, CFastStringInt& out)
{
    CFastStringInt result(path.Text, path.Length);
    const u32 dot = result.ReverseFind('.');
    // A "\" after the last dot means the dot belongs to a folder, as in "d.x\file", and the path
    // is left as it is.
    if (dot != FastString_NotFound && result.Find('\\', dot) == FastString_NotFound)
        result.Truncate(dot);
    out.MoveFrom(result);
}

void SystemPath_RemoveExtensions(CFastStringIntView path, CFastStringInt& out, const char* extensions8)
{
    if (!extensions8)
    {
        SystemPath_RemoveExtension(path, out);
        return;
    }
    CFastStringInt result(path.Text, path.Length);
    CFastString list(extensions8);
    // Takes the listed extensions from last to first and stops at the first that does not match.
    // With ".Mesh.hvk", "a.Mesh.hvk" loses ".hvk", then ".Mesh", and ends as "a", while
    // "a.Tree.hvk" ends as "a.Tree". The list gets shorter on each pass, so the loop ends.
    while (!list.IsEmpty())
    {
        u32 partStart = list.ReverseFindChar('.');
        if (partStart == FastString_NotFound)
            partStart = 0;
        const CFastString part(list.GetText() + partStart, list.GetLength() - partStart);
        if (!SystemPath_EndsWith(result.GetView(), part.GetText()))
            break;
        SystemPath_RemoveLastExtension(result.GetView(), result);
        list.Truncate(partStart);
    }
    out.MoveFrom(result);
}

// ---------------------------------------------------------------------------
// Joining and components

void SystemPath_AppendFolder(CFastStringInt& path, CFastStringIntView folder)
{
    static const u16 separator = '\\';
    // Read before the append, because growing path may invalidate a view into it.
    const bool endsWithSeparator = folder.EndsWithChar('\\');
    // The folder may be a view of path itself: append from a copy.
    CFastStringInt copy(folder.Text, folder.Length);
    path.Append(copy);
    if (!endsWithSeparator)
        path.Append(&separator, 1);
}

void SystemPath_AppendExtensionIfMissing(CFastStringInt& path, const char* extension8)
{
    if (!extension8 || SystemPath_EndsWith(path.GetView(), extension8))
        return;
    path.AppendAscii(extension8, u32(std::strlen(extension8)));
}

// Gives the component at the position, with one closing "\", and moves the position past the whole
// run of separators. False marks the last component, which is still delivered and may be empty, so
// a caller must use it before stopping. The position then stays where it was.
bool SystemPath_NextComponent(CFastStringIntView path, CFastStringInt& outComponent, u32& inOutPosition)
{
    const u32 position = inOutPosition < path.Length ? inOutPosition : path.Length;
    u32 searchFrom = position;
    // The two leading separators of a network path belong to its first component: "\\server\x"
    // starts with "\\server\".
    if (position == 0 && path.Length >= 2 && path.Text[0] == '\\' && path.Text[1] == '\\')
        searchFrom = 2;
    const u32 separator = path.Find('\\', searchFrom);
    if (separator == FastString_NotFound)
    {
        outComponent.Set(path.Text + position, path.Length - position);
        return false;
    }
    outComponent.Set(path.Text + position, separator + 1 - position);
    u32 next = separator + 1;
    while (next < path.Length && path.Text[next] == '\\')
        next++;
    inOutPosition = next;
    return true;
}

// Unlike SystemPath_NextComponent, a path without a separator to cut at gives an empty outFirst
// and false, and stays whole in inOutPath. A single leading "\" is a component of its own.
bool SystemPath_PopFirstComponent(CFastStringInt& inOutPath, CFastStringInt& outFirst)
{
    const u16* text = inOutPath.GetText();
    const u32 length = inOutPath.GetLength();
    u32 separator = FastString_NotFound;
    if (length >= 2 && text[0] == '\\' && text[1] == '\\')
        separator = inOutPath.Find('\\', 2);
    else if (length >= 1 && text[0] == '\\')
        separator = 0;
    else
        separator = inOutPath.Find('\\');
    if (separator == FastString_NotFound)
    {
        outFirst.Clear();
        return false;
    }
    u32 end = separator + 1;
    while (end < length && text[end] == '\\')
        end++;
    // text points into inOutPath, so the component has to be copied out before the path is cut.
    outFirst.Set(text, end);
    inOutPath.RemoveUpTo(separator);
    return true;
}

// Moves the last component to outLastName and leaves the parent with its closing "\": "a\b\"
// becomes "a\" and "b\". A run of trailing separators shrinks to one in the name. With no parent
// left, the whole path moves to outLastName.
void SystemPath_GetParentFolder(CFastStringInt& inOutPath, CFastStringInt& outLastName)
{
    const u16* text = inOutPath.GetText();
    u32 end = inOutPath.GetLength();
    while (end > 0 && text[end - 1] == '\\')
        end--;
    const bool hadTrailing = end < inOutPath.GetLength();
    // The test for 0 covers an empty path or one made of separators alone, where end - 1 would
    // wrap.
    const u32 separator = end == 0 ? FastString_NotFound : inOutPath.ReverseFind('\\', end - 1);
    if (separator == FastString_NotFound)
    {
        outLastName.MoveFrom(inOutPath);
        inOutPath.Clear();
        return;
    }
    static const u16 backslash = '\\';
    outLastName.Set(text + separator + 1, end - separator - 1);
    if (hadTrailing)
        outLastName.Append(&backslash, 1);
    inOutPath.Truncate(separator + 1);
}

void SystemPath_TrimTrailingSeparators(CFastStringInt& path)
{
    u32 length = path.GetLength();
    while (length > 0 && IsSlashOrBackslash(path.GetText()[length - 1]))
        length--;
    path.Truncate(length);
}

bool SystemPath_GetRelativePath(CFastStringIntView path, CFastStringIntView base, CFastStringInt& out)
{
    if (path.StartsWithChar('\\'))
        path = CFastStringIntView(path.Text + 1, path.Length - 1);
    if (base.StartsWithChar('\\'))
        base = CFastStringIntView(base.Text + 1, base.Length - 1);
    // An empty base matches only an empty path. Otherwise the length test comes first, which also
    // keeps the subtraction for the rest from wrapping.
    const bool matches = base.IsEmpty() ? path.IsEmpty()
                                        : base.Length <= path.Length &&
                                              path.CompareNoCase(base.Text, base.Length, base.Length) == 0;
    if (!matches)
    {
        out.Clear();
        return false;
    }
    CFastStringInt rest(path.Text + base.Length, path.Length - base.Length);
    const bool normalised = SystemPath_Normalize(rest, SystemPathFlags_Folder);
    out.MoveFrom(rest);
    // False has two meanings: with out cleared, path does not start with base; otherwise the rest
    // was refused by the normaliser.
    return normalised;
}

// ---------------------------------------------------------------------------
// Tests

bool SystemPath_EndsWith(CFastStringIntView path, const char* suffix8)
{
    if (!suffix8)
        return false;
    const u32 suffixLength = u32(std::strlen(suffix8));
    // The path must be longer than the suffix, so ".hvk" alone does not end with ".hvk". An empty
    // suffix matches every non-empty path.
    if (suffixLength >= path.Length)
        return false;
    const u16* tail = path.Text + path.Length - suffixLength;
    for (u32 i = 0; i < suffixLength; i++)
    {
        const u8 c = u8(suffix8[i]);
        // A unit of 128 or more on either side fails the match, so suffixes have to be plain
        // ASCII.
        if (tail[i] >= 128 || c >= 128 || FoldAscii(tail[i]) != FoldAscii(c))
            return false;
    }
    return true;
}

bool SystemPath_IsHvkFile(CFastStringIntView path)
{
    if (path.Length <= 4 || !SystemPath_EndsWith(path, ".hvk"))
        return false;
    // Pack files are excluded, but only when something precedes the 9 units of ".pack.hvk":
    // "a.pack.hvk" gives false, ".pack.hvk" gives true.
    return !(path.Length > 9 && SystemPath_EndsWith(path, ".pack.hvk"));
}

bool SystemPath_IsFolderPath(CFastStringIntView path)
{
    if (path.IsEmpty())
        return true;
    // The empty path counts as a folder, a lone "\" does not, and one "/" anywhere rules the path
    // out.
    return path.Length >= 2 && path.EndsWithChar('\\') && path.Find('/') == FastString_NotFound;
}

bool SystemPath_IsValidFileName(CFastStringIntView name)
{
    static const char forbidden[] = "\"*/:<>?\\|";
    // The test below 128 comes before the narrowing to char; without it 0x013A would become 0x3A,
    // a colon. Zero is skipped because strchr would find the string's own terminator. An empty
    // name passes.
    for (u32 i = 0; i < name.Length; i++)
        if (name.Text[i] < 128 && name.Text[i] != 0 && std::strchr(forbidden, char(name.Text[i])))
            return false;
    return true;
}

bool SystemPath_IsSafeName(CFastStringIntView name)
{
    if (name.IsEmpty())
        return false;
    // Refuses exactly "." and ".."; longer names that start with dots go on to the loop.
    if (name.Length <= 2 && name.Text[0] == '.' && (name.Length == 1 || name.Text[1] == '.'))
        return false;
    for (u32 i = 0; i < name.Length; i++)
    {
        const u16 c = name.Text[i];
        // Control characters are dropped by the normaliser: a name holding
        // one would become another name (".<TAB>." becomes "..").
        if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':')
            return false;
    }
    return true;
}

bool SystemPath_StartsWithSeparator(CFastStringIntView path)
{
    return path.Length != 0 && IsSlashOrBackslash(path.Text[0]);
}

bool SystemPath_StartsWithDotPrefix(CFastStringIntView path)
{
    if (path.Length >= 2 && path.Text[0] == '.' && IsSlashOrBackslash(path.Text[1]))
        return true;
    // A bare "." or ".." is not a prefix here; a separator has to follow the dots.
    return path.Length >= 3 && path.Text[0] == '.' && path.Text[1] == '.' && IsSlashOrBackslash(path.Text[2]);
}

// Compares over the shorter length, ignoring ASCII case. "Data" against "data\a" returns true with
// outAIsPrefix 1 and outBIsPrefix 0; equal lengths that match set both. It works on units, not
// components, so "Dat" is a prefix of "Data" too.
bool SystemPath_ComparePrefix(CFastStringIntView a, CFastStringIntView b, u32* outAIsPrefix, u32* outBIsPrefix)
{
    const u32 shorter = a.Length < b.Length ? a.Length : b.Length;
    // An empty text matches only another empty one and is not taken as a prefix of everything.
    bool equal = a.Length == b.Length || shorter != 0;
    for (u32 i = 0; equal && i < shorter; i++)
        equal = FoldAscii(a.Text[i]) == FoldAscii(b.Text[i]);
    if (outAIsPrefix)
        *outAIsPrefix = equal && b.Length >= a.Length ? 1 : 0;
    if (outBIsPrefix)
        *outBIsPrefix = equal && a.Length >= b.Length ? 1 : 0;
    return equal;
}
