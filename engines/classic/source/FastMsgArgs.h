#pragma once
// Numbered-argument messages: "%1" to "%9" in a format are replaced by the
// arguments of that number, "%%" by one '%'. A missing argument shows "<XXX>";
// '%' followed by any other character drops both. Arguments and the format lose
// their control characters (tab, line feed and carriage return are kept).
//
//     FastStringInt_Format1(out, CFastMsgArgs("Created %1\r\n", fileName));
//
// CFastMsgArgs carries the format and one to four arguments by pointer: the texts
// must outlive the call. These are CFastStringInt::Format1 to Format4,
// Format1W, Format2W and FormatArgs, written as free functions taking the string.
//
// Modes: 0 formats plainly; 1 wraps every argument in the style codes "$<" and
// "$>" (TextFormat.h), so that an argument's own codes cannot restyle the text
// around it; 2 builds the deferred, translatable form through the formatter that
// the translation dictionary installs (FastMsgArgs_SetDeferredFormatter), and
// formats plainly while none is installed.
//
// Appending: when the first argument is the destination itself and the format
// begins with "%1", the destination's text stays in place and the rest of the
// format is appended behind it.

#include "FastStringInt.h"

// One argument (or a wide format): {text, length, dropControls}. dropControls is
// only read by the deferred form; formatting always drops control characters.
struct SFastMsgText
{
    SFastMsgText() : Text(FastStringInt_GetEmptyText()), Length(0), DropControls(1) {}
    SFastMsgText(const u16* text, u32 length, u32 dropControls = 1)
        : Text(text), Length(length), DropControls(dropControls)
    {
    }
    SFastMsgText(const CFastStringInt& text) // NOLINT: implicit, so strings pass as arguments
        : Text(text.GetText()), Length(text.GetLength()), DropControls(1)
    {
    }

    const u16* Text;
    u32 Length;
    u32 DropControls;
};

constexpr u32 FastMsgArgs_MaxArgs = 4;

enum : u32
{
    FastMsgMode_Plain = 0,
    FastMsgMode_WrapArgs = 1,
    FastMsgMode_Deferred = 2,
};

class CFastMsgArgs
{
public:
    // An 8-bit format (zero-terminated) and one to four arguments.
    CFastMsgArgs(const char* format, const SFastMsgText& a1, u32 mode = FastMsgMode_Plain);
    CFastMsgArgs(const char* format, const SFastMsgText& a1, const SFastMsgText& a2, u32 mode = FastMsgMode_Plain);
    CFastMsgArgs(const char* format, const SFastMsgText& a1, const SFastMsgText& a2, const SFastMsgText& a3,
                 u32 mode = FastMsgMode_Plain);
    CFastMsgArgs(const char* format, const SFastMsgText& a1, const SFastMsgText& a2, const SFastMsgText& a3,
                 const SFastMsgText& a4, u32 mode = FastMsgMode_Plain);
    // A wide format and one or two arguments.
    CFastMsgArgs(const SFastMsgText& wideFormat, const SFastMsgText& a1, u32 mode = FastMsgMode_Plain);
    CFastMsgArgs(const SFastMsgText& wideFormat, const SFastMsgText& a1, const SFastMsgText& a2,
                 u32 mode = FastMsgMode_Plain);

    const char* Format8;   // null for a wide format
    SFastMsgText FormatWide; // used when Format8 is null
    u32 FormatLength;
    SFastMsgText Args[FastMsgArgs_MaxArgs];
    u32 ArgCount;
    u32 Mode;
};

// CFastStringInt::FormatArgs: builds the message into s from the first
// formatLength units of the wide format (or, when it is null, of format8),
// with argCount (at most 9) arguments.
void FastStringInt_FormatArgs(CFastStringInt& s, u32 formatLength, bool wrapArgs, const u16* wideFormat,
                              const char* format8, const SFastMsgText* const* args, u32 argCount);

void FastStringInt_Format1(CFastStringInt& s, const CFastMsgArgs& message);
void FastStringInt_Format2(CFastStringInt& s, const CFastMsgArgs& message);
void FastStringInt_Format4(CFastStringInt& s, const CFastMsgArgs& message);
void FastStringInt_Format1W(CFastStringInt& s, const CFastMsgArgs& message);
void FastStringInt_Format2W(CFastStringInt& s, const CFastMsgArgs& message);

// The deferred form of mode 2, installed by the translation dictionary. Same
// parameters as FastStringInt_FormatArgs without wrapArgs. Null uninstalls it.
using FastMsgArgs_DeferredFormatter = void (*)(CFastStringInt& out, u32 formatLength, const u16* wideFormat,
                                               const char* format8, const SFastMsgText* const* args,
                                               u32 argCount);
void FastMsgArgs_SetDeferredFormatter(FastMsgArgs_DeferredFormatter formatter);
