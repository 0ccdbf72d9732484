#pragma once
// Numbers read out of text, under the "C" locale. These are the parse operations
// of CFastString, written as free functions taking the text
// (FastString_ParseInteger is CFastString::ParseInteger); the text itself is
// never changed.
//
// Integers and reals: every blank, tab, carriage return and line feed is removed
// wherever it stands ("4 2" reads 42), trailing characters are ignored ("12abc"
// reads 12), and a zero value counts as read only when the text is a written zero
// ("0", "000", "0.0", "-0e5"; not "abc", not "-0" for integers).
//
// 32-bit integers behave as a 32-bit C library's strtol and strtoul: signed values
// beyond the range clamp to -2147483648 / 2147483647; an unsigned magnitude beyond
// 32 bits clamps to 4294967295, and a negative one wraps ("-1" reads 4294967295).

#include "ClassicTypes.h"

class CFastString;
class CFastStringView;

// Base 10. from > 0 skips the first from characters (all of them when it is at or
// beyond the length). An empty text gives 0 and false.
bool FastString_ParseInteger(const CFastStringView& text, s32* out, u32 from = 0);
bool FastString_ParseInteger(const CFastString& text, s32* out, u32 from = 0);
// Base 16 when hex (a leading "0x" is accepted), else base 10.
bool FastString_ParseNatural(const CFastStringView& text, u32* out, bool hex, u32 from = 0);
bool FastString_ParseNatural(const CFastString& text, u32* out, bool hex, u32 from = 0);
// Single precision; a value too small for a float (1e-50) reads 0 and false.
bool FastString_ParseReal(const CFastStringView& text, float* out);
bool FastString_ParseReal(const CFastString& text, float* out);

// count (1 to 4) blank-separated reals into *outs[0..count-1]. True when count
// values were read; with more numbers than count, true once the count-th is
// complete, whatever follows. Plain decimal numbers are read directly (in single
// precision); any other form (exponent, tab...) goes through sscanf.
bool Text_ScanReals(const char* text, float** outs, u32 count);
bool Text_ScanReals1(const char* text, float* a);
bool Text_ScanReals2(const char* text, float* a, float* b);
bool Text_ScanReals3(const char* text, float* a, float* b, float* c);
bool Text_ScanReals4(const char* text, float* a, float* b, float* c, float* d);

// Whether the whole text is one number as a person writes it, blanks, tabs,
// carriage returns and line feeds around it allowed: for a real, a sign, decimal
// digits with at most one point and an optional exponent ("2", "-0.5", ".5",
// "1e-3"); for a whole number, a sign and decimal digits. Text after the number
// ("12abc", "1.0f"), a second number ("1 2"), words ("fast", "nan", "inf") and
// hexadecimal forms are no number: the readers above would take a part of them,
// or nothing, without a word.
bool Text_IsRealNumber(const char* text);
bool Text_IsWholeNumber(const char* text);
