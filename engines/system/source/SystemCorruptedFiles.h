#pragma once
// The report of a file found corrupted. A load that finds damaged content calls
// CSystemFid_ReportCorrupted: the damage is logged, and when the file lies
// where the user may write (the ":user:\" tree, or the ":shared:\" tree outside
// its "PacksCache\" folder), the root folder of that tree gets the file
// "CorruptedFiles.txt" naming it, so that the program can offer to replace the
// file later. Files of the read-only trees are only logged.
//
// Main thread only (the folder tree).

class CSystemFid;

// The file written into the user's folder.
inline constexpr char SystemCorruptedFiles_FileName[] = "CorruptedFiles.txt";
// The logged line for a file the user cannot replace.
inline constexpr char SystemCorruptedFiles_ReadOnlyLine[] =
    "This file is located in a read-only folder => file can't be corrupted !!";
// The sub-folder of the ":shared:\" tree whose files are never recorded.
inline constexpr char SystemCorruptedFiles_PacksCacheFolder[] = "PacksCache\\";

// Nothing for a null fid. The disk file that holds the fid (the container's
// file for an installed fid) is reported; nothing when it has no folder. The
// line message + " \"" + its full name + "\"" is logged; then, for a file of a
// writable tree whose root folder exists on disk, "CorruptedFiles.txt" in that
// folder is replaced by the UTF-8 full name (no line end); otherwise the
// read-only line is logged. False when the report file could not be written
// (or nothing was to be written).
bool CSystemFid_ReportCorrupted(CSystemFid* fid, const char* message);
