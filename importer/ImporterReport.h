#pragma once
// What the run tells the user. Each report line goes to the log file and to
// the output text; the output text is printed once, at the end of the run, to
// standard output.

#include "FastStringInt.h"

class IClassicLog;

// The log file's name, opened truncated in the log folder at every start.
inline constexpr char ImporterReport_LogFileName[] = "TorvuImporterLog.txt";

// The text to the log (as one line) and to output (followed by "\r\n"; output
// may be null).
void ImporterReport_Line(IClassicLog* output, const char* text);

// The log file "TorvuImporterLog.txt" in folder (an engine folder path):
// the folder is created when it is missing, and the file is truncated and
// receives everything logged so far. A file that cannot be created is reported
// on standard error (the lines then stay in memory); false.
bool ImporterReport_OpenLogFile(const CFastStringInt& folder);

// The output text, UTF-8, to standard output.
void ImporterReport_PrintOutput(const CFastStringInt& text);
