#include "ClassicArchiveText.h"

#include "ClassicArchive.h"
#include "ClassicBuffer.h"
#include "ClassicPrintf.h"
#include "FastString.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The text line through which every token passes. Per thread, so that text
// archives on different threads never share it.
struct CTextLine
{
    char Bytes[ClassicArchive_TextLineBytes];
    u32 Length;
};
thread_local CTextLine TextLine;

// A token keeps at most this many bytes in the line (one is left for the
// terminator).
constexpr u32 TokenMaxBytes = ClassicArchive_TextLineBytes - 1;

// Reads one byte; the end of the buffer is a short read, reported here.
bool ReadByte(CClassicBuffer* buffer, u8* c)
{
    if (buffer && buffer->Read(c, 1) == 1)
        return true;
    ClassicArchive_ReportShortRead(1, 1);
    return false;
}

enum class ETokenEnd
{
    Failed,    // the buffer ended first
    Line,      // CR LF
    Continued, // "|" CR LF: the string goes on in the next token
};

// Reads the bytes of one token and hands each to sink.Add; sink.DropLast takes
// back the CR of the closing CR LF.
template <class Sink>
ETokenEnd ReadTokenBytes(CClassicBuffer* buffer, Sink& sink)
{
    bool afterCr = false;
    for (;;)
    {
        u8 c = 0;
        if (!ReadByte(buffer, &c))
            return ETokenEnd::Failed;
        if (c == '|')
        {
            u8 escaped = 0;
            if (!ReadByte(buffer, &escaped))
                return ETokenEnd::Failed;
            if (escaped == '\r')
            {
                u8 lineFeed = 0;
                return ReadByte(buffer, &lineFeed) ? ETokenEnd::Continued : ETokenEnd::Failed;
            }
            sink.Add(escaped);
            afterCr = false;
            continue;
        }
        if (c == '\n' && afterCr)
        {
            sink.DropLast();
            return ETokenEnd::Line;
        }
        sink.Add(c);
        afterCr = c == '\r';
    }
}

// Number tokens: the line itself, bytes beyond its room dropped.
struct CLineSink
{
    CTextLine& Line;
    bool LastKept = false;

    void Add(u8 c)
    {
        LastKept = Line.Length < TokenMaxBytes;
        if (LastKept)
            Line.Bytes[Line.Length++] = char(c);
    }
    void DropLast()
    {
        if (LastKept && Line.Length > 0)
            Line.Length--;
    }
};

// String tokens: collected through the line and moved into a string whenever
// the line is full, so that a string has no length limit.
struct CStringSink
{
    CTextLine& Line;
    CFastString& Out;

    void Add(u8 c)
    {
        if (Line.Length == TokenMaxBytes)
            Flush();
        Line.Bytes[Line.Length++] = char(c);
    }
    // The last byte added is always still in the line (Add flushes before it
    // stores, never after).
    void DropLast()
    {
        if (Line.Length > 0)
            Line.Length--;
    }
    void Flush()
    {
        Append(Line.Bytes, Line.Length);
        Line.Length = 0;
    }
    void Append(const char* text, u32 length)
    {
        // Strings grow exactly; reserve ahead so that long texts are not
        // copied once per piece.
        const u32 need = Out.GetLength() + length;
        if (need > Out.GetCapacity())
            Out.Reserve(std::max(need, Out.GetCapacity() * 2));
        Out.Append(text, length);
    }
};

bool DigitValue(char c, u32 base, u32* value)
{
    u32 v;
    if (c >= '0' && c <= '9')
        v = u32(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
        v = u32(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
        v = u32(c - 'A' + 10);
    else
        return false;
    *value = v;
    return true;
}

bool IsScanfBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

void ClassicArchiveText_WriteLine(CClassicBuffer* buffer, const char* format, ...)
{
    if (!buffer)
        return;
    CTextLine& line = TextLine;
    va_list args;
    va_start(args, format);
    const locale_t previous = uselocale(ClassicLocale_C());
    const int printed = std::vsnprintf(line.Bytes, ClassicArchive_TextLineBytes - 2, format, args);
    uselocale(previous);
    va_end(args);
    // Values print in far less than a line; a cut one keeps what fits.
    line.Length = printed < 0 ? 0 : std::min(u32(printed), ClassicArchive_TextLineBytes - 3);
    line.Bytes[line.Length++] = '\r';
    line.Bytes[line.Length++] = '\n';
    buffer->Write(line.Bytes, line.Length);
}

const char* ClassicArchiveText_ReadToken(CClassicBuffer* buffer, u32* length)
{
    CTextLine& line = TextLine;
    line.Length = 0;
    CLineSink sink{line};
    // A continued token ends a number's token just the same.
    if (ReadTokenBytes(buffer, sink) == ETokenEnd::Failed)
        return nullptr;
    line.Bytes[line.Length] = 0;
    *length = line.Length;
    return line.Bytes;
}

void ClassicArchiveText_WriteString(CClassicBuffer* buffer, const char* text, u32 length)
{
    if (!buffer)
        return;
    CTextLine& line = TextLine;
    line.Length = 0;
    // Escaped bytes take two places and the line end two more: write out the
    // line whenever fewer than four are left.
    for (u32 i = 0; i < length; i++)
    {
        if (line.Length + 4 > ClassicArchive_TextLineBytes)
        {
            buffer->Write(line.Bytes, line.Length);
            line.Length = 0;
        }
        const char c = text[i];
        if (c == '|' || (c == '\r' && i + 1 < length && text[i + 1] == '\n'))
            line.Bytes[line.Length++] = '|';
        line.Bytes[line.Length++] = c;
    }
    line.Bytes[line.Length++] = '\r';
    line.Bytes[line.Length++] = '\n';
    buffer->Write(line.Bytes, line.Length);
}

bool ClassicArchiveText_ReadString(CClassicBuffer* buffer, CFastString* out)
{
    CTextLine& line = TextLine;
    CFastString text;
    CStringSink sink{line, text};
    for (;;)
    {
        line.Length = 0;
        const ETokenEnd end = ReadTokenBytes(buffer, sink);
        if (end == ETokenEnd::Failed)
            return false;
        sink.Flush();
        if (end == ETokenEnd::Line)
            break;
        sink.Append("\r\n", 2);
    }
    out->MoveFrom(text);
    return true;
}

bool ClassicArchiveText_ParseNatural(const char* token, bool hex, u64* value)
{
    const u32 base = hex ? 16 : 10;
    const char* p = token;
    while (IsScanfBlank(*p))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    u32 digit = 0;
    if (hex && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2], base, &digit))
        p += 2;

    u64 result = 0;
    bool any = false;
    for (; DigitValue(*p, base, &digit); p++)
    {
        result = result * base + digit; // wraps modulo 2^64, as intended
        any = true;
    }
    *value = !any ? 0 : negative ? 0 - result : result;
    return any;
}

bool ClassicArchiveText_ParseWholeNumber(const char* token, bool hex, bool isSigned, u64 max, u64* value)
{
    *value = 0;
    const u32 base = hex ? 16 : 10;
    const char* p = token;
    while (IsScanfBlank(*p))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (negative && !isSigned)
        return false;
    u32 digit = 0;
    if (hex && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2], base, &digit))
        p += 2;
    // The magnitude may reach max + 1 for a negative signed value.
    const u64 limit = negative ? max + 1 : max;
    u64 magnitude = 0;
    bool any = false;
    for (; DigitValue(*p, base, &digit); p++)
    {
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
        any = true;
    }
    while (IsScanfBlank(*p))
        p++;
    if (!any || *p != 0)
        return false;
    *value = negative ? 0 - magnitude : magnitude;
    return true;
}

bool ClassicArchiveText_ParseReal(const char* token, f32* value)
{
    char* end = nullptr;
    const double parsed = strtod_l(token, &end, ClassicLocale_C());
    if (end == token)
    {
        *value = 0;
        return false;
    }
    // Narrowing a double beyond the float range is undefined in C++: give the
    // infinity that IEEE rounding would give (the limit is FLT_MAX plus half
    // an ulp, from where round-to-nearest goes to infinity).
    constexpr double limit = double(std::numeric_limits<f32>::max()) + 0x1p103;
    if (std::fabs(parsed) >= limit)
        *value = std::signbit(parsed) ? -std::numeric_limits<f32>::infinity() : std::numeric_limits<f32>::infinity();
    else
        *value = f32(parsed);
    return true;
}
