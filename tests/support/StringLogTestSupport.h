#pragma once
// A log that keeps what it is given, for tests of the messages a reader or a
// tool writes to the log it is handed.

#include "IClassicLog.h"

#include <string>

class CStringLog : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override { Text.append(text, len); }
    std::string Text;
};
