#pragma once
// ImportOutputSink: collects all text written to it in a wide string. The
// program's entry makes one, hands it to the command that runs and prints the
// string at the end of the run. The sink does not own the string.

#include "IClassicLog.h"

class ImportOutputSink : public IClassicLog
{
public:
    explicit ImportOutputSink(CFastStringInt* target) : Target(target) {}

    // Appends the text read as UTF-8 (names in the report keep their
    // letters): control characters but tab, line feed and carriage return,
    // and bytes that are not UTF-8, do not reach the target.
    void Write(const char* text, u32 len) override;

    CFastStringInt* Target;
};
