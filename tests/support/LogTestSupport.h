#pragma once
// Reading what the engine logs, for tests of failure reports.

#include "ClassicLog.h"
#include "FastString.h"
#include "StreamBuf.h"

#include <string>

// The lines logged while it lives (the log collects them in memory: no file is set).
class CLogCapture
{
public:
    CLogCapture() : Start(ClassicLog_GetMemoryBuffer().GetText().GetLength()) {}
    std::string Get() const
    {
        const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
        return std::string(text.GetText() + Start, text.GetLength() - Start);
    }

private:
    u32 Start;
};
