#pragma once
// Printf-style text for the engine. Every conversion runs under the "C" locale
// (a locale object of our own, never the process locale), so texts never depend
// on the user's regional settings: the decimal separator is always '.'.
//
// Buffer scheme: each thread owns a 4000-byte printf buffer (created on its first
// use and freed when the thread's context ends). A formatting call nested inside
// another one on the same thread takes a heap buffer instead; a text that does
// not fit is formatted again into a heap buffer of exactly its size. Formatting
// never fails: the text produced is complete, whatever its length.
//
// These are the printf operations of CFastString / CFastStringInt, written as
// free functions taking the string (FastString_AppendFormat is
// CFastString::AppendFormat, and so on).
//
// 64-bit numbers: "%I64u" does not exist here; use "%" PRIu64 from <cinttypes>.

#include "ClassicTypes.h"

#include <cstdarg>
#include <locale.h>

class CFastString;
class CFastStringInt;
class CFastLinearAllocatorScope;

#define CLASSIC_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))

// Size of the per-thread printf buffer; texts up to this size with their
// terminator are formatted without allocating.
constexpr u32 ClassicPrintf_BufferSize = 4000;

// The process-wide "C" locale object used by every number/text conversion of the
// engine. Made on first use, valid until the process ends.
locale_t ClassicLocale_C();

// The core of the buffer scheme: formats under the "C" locale and hands the
// complete text (zero-terminated, length without the terminator) to sink. The
// text is only valid during the call. The sink may itself format (nesting).
using ClassicPrintf_Sink = void (*)(void* context, const char* text, u32 length);
void ClassicPrintf_FormatTo(ClassicPrintf_Sink sink, void* context, const char* format, va_list args);

// CFastString::AppendFormat / Format / FormatV.
void FastString_AppendFormat(CFastString& s, const char* format, ...) CLASSIC_PRINTF_FORMAT(2, 3);
void FastString_AppendFormatV(CFastString& s, const char* format, va_list args);
void FastString_Format(CFastString& s, const char* format, ...) CLASSIC_PRINTF_FORMAT(2, 3);
void FastString_FormatV(CFastString& s, const char* format, va_list args);

// CFastStringInt::AppendFormat: formats 8-bit text, then appends it as by
// AppendAscii (only tab, line feed, carriage return and 32-126 survive).
void FastStringInt_AppendFormat(CFastStringInt& s, const char* format, ...) CLASSIC_PRINTF_FORMAT(2, 3);
void FastStringInt_AppendFormatV(CFastStringInt& s, const char* format, va_list args);

// Formats into the thread's text scratch and copies the text with its terminator
// into length + 1 bytes taken from the allocator scope. The text stays valid
// until the scope ends. outText/outLength become {text, length}, or {null, 0}
// when the text is empty or the allocator cannot serve.
void Text_FormatToAllocator(const char** outText, u32* outLength, CFastLinearAllocatorScope& scope,
                            const char* format, va_list args);
