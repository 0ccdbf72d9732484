/*
 * The Format functions pass a message and their argument limit to FormatMessage, which hands it to
 * the installed deferred formatter or to FastStringInt_FormatArgs. The latter first copies any
 * format or argument text that lies in the destination, since clearing or growing the string would
 * destroy it. It then walks the format once and sends literal units and arguments through
 * CMessageWriter. That writer batches single units, so they must be flushed before anything is
 * appended directly.
 */
#include "FastMsgArgs.h"

#include "ClassicFormatScratch.h"
#include "FastStringBlock.h"

#include <atomic>
#include <cstring>

// A null format becomes an empty one, so Format8 is null only for wide formats, which is how
// FormatMessage tells the two apart. FormatLength reads Format8, so Format8 must stay declared
// before it.
CFastMsgArgs::CFastMsgArgs(const char* format, const SFastMsgText& a1, u32 mode)
    : Format8(format ? format : ""), FormatLength(u32(strlen(Format8))), Args{a1}, ArgCount(1), Mode(mode)
{
}

CFastMsgArgs::CFastMsgArgs(const char* format, const SFastMsgText& a1, const SFastMsgText& a2, u32 mode)
    : Format8(format ? format : ""), FormatLength(u32(strlen(Format8))), Args{a1, a2}, ArgCount(2), Mode(mode)
{
}

CFastMsgArgs::CFastMsgArgs(const char* format, const SFastMsgText& a1, const SFastMsgText& a2,
                           const SFastMsgText& a3, u32 mode)
    : Format8(format ? format : ""), FormatLength(u32(strlen(Format8))), Args{a1, a2, a3}, ArgCount(3), Mode(mode)
{
}

CFastMsgArgs::CFastMsgArgs(const char* format, const SFastMsgText& a1, const SFastMsgText& a2,
                           const SFastMsgText& a3, const SFastMsgText& a4, u32 mode)
    : Format8(format ? format : ""), FormatLength(u32(strlen(Format8))), Args{a1, a2, a3, a4}, ArgCount(4),
      Mode(mode)
{
}

CFastMsgArgs::CFastMsgArgs(const SFastMsgText& wideFormat, const SFastMsgText& a1, u32 mode)
    : Format8(nullptr), FormatWide(wideFormat), FormatLength(wideFormat.Length), Args{a1}, ArgCount(1), Mode(mode)
{
}

CFastMsgArgs::CFastMsgArgs(const SFastMsgText& wideFormat, const SFastMsgText& a1, const SFastMsgText& a2,
                           u32 mode)
    : Format8(nullptr), FormatWide(wideFormat), FormatLength(wideFormat.Length), Args{a1, a2}, ArgCount(2),
      Mode(mode)
{
}

namespace
{

constexpr u32 MaxNumberedArgs = 9;
const char MissingArgument[] = "<XXX>";

std::atomic<FastMsgArgs_DeferredFormatter> DeferredFormatter{nullptr};

bool IsDroppedControl(u32 c)
{
    return (c < 32 && c != '\t' && c != '\n' && c != '\r') || c == 127;
}

// Collects format units and flushes them to the string in runs.
class CMessageWriter
{
public:
    explicit CMessageWriter(CFastStringInt& s) : S(s) {}
    // The last run reaches the string here, also when the format loop stops early at a zero unit
    // or a trailing '%'.
    ~CMessageWriter() { Flush(); }

    void Unit(u16 c)
    {
        if (Count == sizeof(Pending) / sizeof(Pending[0]))
            Flush();
        Pending[Count++] = c;
    }
    void Ascii(const char* text, u32 length)
    {
        // Pending units come earlier in the message, so they must go out first.
        Flush();
        S.AppendAscii(text, length);
    }
    // Up to length units or the first zero unit, controls dropped.
    void Argument(const SFastMsgText& argument, bool wrap)
    {
        Flush();
        if (wrap)
            S.AppendAscii("$<");
        S.Append(argument.Text, argument.Length, true);
        if (wrap)
            S.AppendAscii("$>");
    }
    void Reserve(u64 extra)
    {
        Flush();
        S.Reserve(FastStringBlock_Clamp(S.GetLength() + extra));
    }

private:
    void Flush()
    {
        if (Count)
            S.Append(Pending, Count, false);
        Count = 0;
    }

    CFastStringInt& S;
    u16 Pending[128];
    u32 Count = 0;
};

struct SFormatReader
{
    const u16* Wide;
    const char* Narrow;
    u32 Length;

    // The cast through u8 stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    u16 At(u32 i) const { return Wide ? Wide[i] : u16(u8(Narrow[i])); }
    // "%1" somewhere at or after from.
    bool HasArg1From(u32 from) const
    {
        for (u32 i = from; i + 1 < Length && At(i) != 0; i++)
        {
            if (At(i) != '%')
                continue;
            if (At(i + 1) == '1')
                return true;
            i++; // "%%" and other pairs are read as one
        }
        return false;
    }
};

// Whether p lies in s's block (the shared empty text included).
bool PointsInto(const u16* p, const CFastStringInt& s)
{
    return p >= s.GetText() && p <= s.GetText() + s.GetCapacity();
}

// How many of the length units at p, a text inside s's block, are s's current text.
u32 UnitsLeft(const u16* p, u32 length, const CFastStringInt& s)
{
    // In a text of 10 units, a piece at offset 4 with a stated length of 20 has 6 left; one
    // starting at or past the end has 0.
    const u32 offset = u32(p - s.GetText());
    const u32 left = offset < s.GetLength() ? s.GetLength() - offset : 0;
    return length < left ? length : left;
}

void FormatMessage(CFastStringInt& s, const CFastMsgArgs& message, u32 maxArgs)
{
    // Arguments beyond the limit count as missing: Format1 given two arguments shows "<XXX>" for
    // "%2".
    const u32 count = message.ArgCount < maxArgs ? message.ArgCount : maxArgs;
    const SFastMsgText* pointers[FastMsgArgs_MaxArgs];
    for (u32 i = 0; i < count; i++)
        pointers[i] = &message.Args[i];
    const u16* wideFormat = message.Format8 ? nullptr : message.FormatWide.Text;
    if (message.Mode == FastMsgMode_Deferred)
    {
        // The pointer is loaded once, so the one tested is the one called even if another thread
        // replaces it in between.
        if (const FastMsgArgs_DeferredFormatter deferred = DeferredFormatter.load())
        {
            deferred(s, message.FormatLength, wideFormat, message.Format8, pointers, count);
            return;
        }
    }
    FastStringInt_FormatArgs(s, message.FormatLength, message.Mode == FastMsgMode_WrapArgs, wideFormat,
                             message.Format8, pointers, count);
}

} // namespace

void FastStringInt_FormatArgs(CFastStringInt& s, u32 formatLength, bool wrapArgs, const u16* wideFormat,
                              const char* format8, const SFastMsgText* const* args, u32 argCount)
{
    if (argCount > MaxNumberedArgs)
        argCount = MaxNumberedArgs;
    if (!wideFormat && !format8)
        formatLength = 0;
    // A null entry in args keeps the default empty text, so it prints nothing rather than "<XXX>".
    SFastMsgText arguments[MaxNumberedArgs];
    for (u32 i = 0; i < argCount; i++)
        if (args[i])
            arguments[i] = *args[i];

    // Texts that live in the destination are read after it has been cleared or
    // grown: they are copied first (the thread's copy, or one of our own).
    SClassicFormatScratch* scratch = ClassicFormatScratch_Get();
    CFastStringInt localSelf;
    // The thread's copy may itself be the destination, and then it cannot hold the saved text; the
    // local string does.
    CFastStringInt& selfCopy = (scratch && &scratch->MessageSelf != &s) ? scratch->MessageSelf : localSelf;
    CFastStringInt formatCopy;
    if (wideFormat && PointsInto(wideFormat, s))
    {
        formatCopy.Set(wideFormat, UnitsLeft(wideFormat, formatLength, s));
        wideFormat = formatCopy.GetText();
        formatLength = formatCopy.GetLength();
    }
    const SFormatReader format{wideFormat, format8, formatLength};

    const u16* self = s.GetText();
    const bool appendToSelf = argCount >= 1 && arguments[0].Text == self && formatLength >= 2 && format.At(0) == '%' &&
                              format.At(1) == '1';
    bool copySelf = false;
    // The first argument needs no copy when its text simply stays in place. A format such as "%1,
    // %1" reads it again after the string has grown, so there it is copied.
    for (u32 i = 0; i < argCount; i++)
        if (PointsInto(arguments[i].Text, s) && (i != 0 || !appendToSelf || format.HasArg1From(2)))
            copySelf = true;
    if (copySelf)
    {
        selfCopy.Set(self, s.GetLength());
        for (u32 i = 0; i < argCount; i++)
        {
            if (!PointsInto(arguments[i].Text, s))
                continue;
            const u32 length = UnitsLeft(arguments[i].Text, arguments[i].Length, s);
            // The argument keeps its offset, now within the copy: one that began 4 units into the
            // destination begins 4 units into selfCopy. One with nothing left points at the start
            // with length 0.
            arguments[i].Text = selfCopy.GetText() + (length ? arguments[i].Text - self : 0);
            arguments[i].Length = length;
        }
    }

    u32 start = 0;
    // The leading "%1" is already served by the text left in place, so reading starts behind it.
    if (appendToSelf)
        start = 2;
    else
        s.Clear();

    CMessageWriter writer(s);
    // This counts each argument once, with at least 4 units. "Created %1\r\n" has 12 units and an
    // 8-unit name adds 10, so 22 are reserved. The sum is 64 bits wide so that long texts cannot
    // wrap it.
    u64 expected = formatLength;
    for (u32 i = 0; i < argCount; i++)
        expected += arguments[i].Length < 2 ? 4 : u64(arguments[i].Length) + 2;
    writer.Reserve(expected);

    bool used[MaxNumberedArgs] = {};
    for (u32 i = start; i < formatLength; i++)
    {
        const u16 c = format.At(i);
        if (c == 0)
            break;
        if (c != '%')
        {
            if (!IsDroppedControl(c))
                writer.Unit(c);
            continue;
        }
        // A '%' that ends the format is dropped: "100%" gives "100".
        if (++i >= formatLength)
            break;
        const u16 code = format.At(i);
        if (code == 0)
            break;
        if (code == '%')
            writer.Unit('%');
        else if (code >= '1' && code <= '9')
        {
            // '1' maps to index 0. "%0" does not come here and is dropped like other unknown
            // pairs.
            const u32 index = code - '1';
            if (index >= argCount)
            {
                writer.Ascii(MissingArgument, sizeof(MissingArgument) - 1);
                continue;
            }
            // The first estimate covered one use, so a repeat asks for its own room, with 4 units
            // for "$<" and "$>".
            if (used[index])
                writer.Reserve(u64(arguments[index].Length) + 4);
            used[index] = true;
            writer.Argument(arguments[index], wrapArgs);
        }
        // any other character: both dropped
    }
}

void FastStringInt_Format1(CFastStringInt& s, const CFastMsgArgs& message)
{
    FormatMessage(s, message, 1);
}

void FastStringInt_Format2(CFastStringInt& s, const CFastMsgArgs& message)
{
    FormatMessage(s, message, 2);
}

void FastStringInt_Format4(CFastStringInt& s, const CFastMsgArgs& message)
{
    FormatMessage(s, message, 4);
}

// This runs the same path as Format1: the message itself, not the function called, decides whether
// the format is wide.
void FastStringInt_Format1W(CFastStringInt& s, const CFastMsgArgs& message)
{
    FormatMessage(s, message, 1);
}

void FastStringInt_Format2W(CFastStringInt& s, const CFastMsgArgs& message)
{
    FormatMessage(s, message, 2);
}

void FastMsgArgs_SetDeferredFormatter(FastMsgArgs_DeferredFormatter formatter)
{
    // A call that has already loaded the previous formatter still finishes with it, so that
    // function must remain callable for a while after being replaced.
    DeferredFormatter.store(formatter);
}
