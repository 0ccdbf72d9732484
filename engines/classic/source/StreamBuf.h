#pragma once
// CStreamBuf: the buffer of the log's in-memory stream. It has no put area, so
// every character goes through overflow: characters gather in Pending until a
// line feed, then the whole line moves to Text. (A write that brings a whole
// line while nothing is pending goes to Text in one step, with the same result.) The collected text can be read
// out once, through underflow (the log's SetFile copies it into the new file).
// Used only under the log's lock.

#include "FastBuffer.h"
#include "FastString.h"

#include <streambuf>

class CStreamBuf : public std::streambuf
{
public:
    CStreamBuf();

    // Every complete line received so far.
    const CFastString& GetText() const { return Text; }
    // The characters of the current, unfinished line.
    const CFastBuffer<char>& GetPending() const { return Pending; }
    // Reads out what the text offers through underflow: the first call gives the
    // whole text collected so far (and it is consumed), every later call 0.
    u32 ReadOut(const char** text);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int_type underflow() override;

private:
    void AppendLine(const char* line, u32 len);

    CFastBuffer<char> Pending;
    CFastString Text;
    bool GetAreaSet; // the text has been offered for reading once
};
