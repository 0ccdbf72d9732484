#pragma once
// What the run tells the user. Each report line goes to the log file and to
// the output text; the output text is printed once, at the end of the run, to
// standard output.

#include "FastStringInt.h"

class IClassicLog;

// The log file's name in the log folder, replaced by each run's log at its end.
inline constexpr char ImporterReport_LogFileName[] = "TorvuImporterLog.txt";

// The text to the log (as one line) and to output (followed by "\r\n"; output
// may be null).
void ImporterReport_Line(IClassicLog* output, const char* text);

// The log file "TorvuImporterLog.txt" in folder (an engine folder path): the
// folder is created when it is missing, and the run's log, beginning with
// everything logged so far, goes to a file of the run's own beside it, which
// replaces "TorvuImporterLog.txt" when the log closes at the end of the run. A
// log that cannot be made or replaced is reported on standard error (the lines
// then stay in memory); false.
bool ImporterReport_OpenLogFile(const CFastStringInt& folder);

// The output text, UTF-8, to standard output.
void ImporterReport_PrintOutput(const CFastStringInt& text);
