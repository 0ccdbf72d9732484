#include "IClassicLog.h"

#include "ClassicPrintf.h"
#include "ClassicStringScratch.h"
#include "FastStringInt.h"

IClassicLog::~IClassicLog() = default;

static void IClassicLog_WriteFormatted(void* sink, const char* text, u32 length)
{
    static_cast<IClassicLog*>(sink)->Write(text, length);
}

void IClassicLog::Printf(IClassicLog* sink, const char* format, ...)
{
    if (!sink)
        return;
    va_list args;
    va_start(args, format);
    // The formatter's own buffers (the thread's printf buffer, a heap buffer
    // for long or nested texts) hold the text while the sink takes it, so the
    // text is always complete, however long.
    ClassicPrintf_FormatTo(IClassicLog_WriteFormatted, sink, format, args);
    va_end(args);
}

void IClassicLog::WriteNewLine()
{
    Write("\r\n", 2);
}

void IClassicLog::PrintStringInt(const CFastStringInt& text)
{
    CClassicScratchBorrow<CFastString> utf8(&text, text.GetText());
    text.GetUtf8(utf8.Get());
    Write(utf8.Get().GetText(), utf8.Get().GetLength());
}
