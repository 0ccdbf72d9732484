#pragma once
// ClassicLogConsoleSink: writes every text it is given to the console (standard
// output, or the stream given at construction) as one line. A text that already
// ends its line ("\r\n" or "\n") is written as it is; any other text gets a line
// feed, as the C library's puts would add. The text ends at len or at its first
// zero byte. No lock: the sink belongs to the thread that uses it. It does not own
// the stream.

#include "IClassicLog.h"

#include <cstdio>

class ClassicLogConsoleSink : public IClassicLog
{
public:
    explicit ClassicLogConsoleSink(FILE* out = stdout) : Out(out) {}

    void Write(const char* text, u32 len) override;

    FILE* Out;
};
