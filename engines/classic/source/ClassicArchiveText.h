#pragma once
// The text form of CClassicArchive (internal to the archive).
//
// Every number or bool is one line: the value printed under the "C" locale,
// then CR LF, written with one Write. Reading takes one token: bytes up to a
// CR LF (the CR dropped); '|' takes the next byte as it is, except that "|"
// followed by CR LF ends the token as a continued one. Strings are written with
// a '|' before every '|' and before every CR that is followed by LF, then CR LF,
// so that a string keeps its line breaks; raw data is not touched.
//
// Tokens go through the calling thread's text line of
// ClassicArchive_TextLineBytes bytes (a number token keeps at most 4095 bytes;
// a string is collected in pieces and has no such limit).

#include "ClassicTypes.h"

class CClassicBuffer;
class CFastString;

// Shared with the binary form: logs "[CrashInfo] ReadAll failed, still have to
// read <missing> bytes (out of <requested> bytes requested.)" and calls the
// read-failure hook; returns the hook's result (0 without one).
u32 ClassicArchive_ReportShortRead(u64 missing, u64 requested);

// Prints one value line: the format's text, then CR LF.
void ClassicArchiveText_WriteLine(CClassicBuffer* buffer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Reads one token into the thread's text line and returns it, zero-terminated
// (length in *length). Null when the buffer ended first: that short read has
// been reported (and the read-failure hook called).
const char* ClassicArchiveText_ReadToken(CClassicBuffer* buffer, u32* length);

// The string with its escapes, then CR LF.
void ClassicArchiveText_WriteString(CClassicBuffer* buffer, const char* text, u32 length);
// Reads tokens until one that is not continued, joining them with CR LF. False
// (out unchanged) when the buffer ended first, as for ClassicArchiveText_ReadToken.
bool ClassicArchiveText_ReadString(CClassicBuffer* buffer, CFastString* out);

// Token parsers. Integers: leading blanks, an optional sign, then digits (hex:
// an optional "0x"), accumulated modulo 2^64 and negated modulo 2^64 for '-',
// as a 32-bit scanf would wrap; the caller keeps the low bits of its width.
// False (value 0) when no digit follows.
bool ClassicArchiveText_ParseNatural(const char* token, bool hex, u64* value);
// The strict form: blanks, an optional sign ('-' only when isSigned), digits
// (hex: an optional "0x"), blanks, and nothing else; the value must lie in
// [-(max + 1), max] when signed, [0, max] otherwise. False (value 0) for any
// other token.
bool ClassicArchiveText_ParseWholeNumber(const char* token, bool hex, bool isSigned, u64 max, u64* value);
// The C library's string-to-double conversion under the "C" locale, narrowed to
// float (values beyond the float range become infinities). False (0) when the
// token does not start with a number.
bool ClassicArchiveText_ParseReal(const char* token, f32* value);
