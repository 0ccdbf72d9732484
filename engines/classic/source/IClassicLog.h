#pragma once
// IClassicLog: the small interface of anything that accepts text. The global log
// (CClassicLog) implements it, and so do the plain sinks: the importer's output
// collector (ImportOutputSink), the ring of recent texts (ClassicLogRingSink) and
// the console sink. Texts are 8-bit; lines end in "\r\n" by convention, the
// interface itself adds nothing.
//
// Sinks are created and destroyed by their users; the interface owns nothing.

#include "ClassicTypes.h"

class CFastStringInt;

class IClassicLog
{
public:
    virtual ~IClassicLog();
    // Takes len bytes of text; the text need not be zero-terminated.
    virtual void Write(const char* text, u32 len) = 0;

    // Formats printf-style ("C" locale) and passes the result to sink->Write.
    // A null sink drops the text, so callers may pass the log they were given.
    static void Printf(IClassicLog* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Write("\r\n", 2).
    void WriteNewLine();
    // Writes the UTF-8 form (no byte-order mark) of a wide string.
    void PrintStringInt(const CFastStringInt& text);
};
