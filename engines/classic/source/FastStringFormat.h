#pragma once
// Numbers as text: the fixed number formats of CFastString, written as free
// functions taking the string (FastString_AppendNatural is
// CFastString::AppendNatural, and so on). All of them run under the "C" locale.
//
// Digit groups are separated by blanks: AppendNatural(16384) appends "16 384",
// the form every log line uses for counts and sizes. The Append forms format into
// the thread's number scratch (ClassicFormatScratch.h) and append from it; the Set
// forms replace the string.

#include "ClassicTypes.h"

class CFastString;

// Decimal with groups of three: 1234567 -> "1 234 567", -1234 -> "-1 234".
void FastString_AppendInteger(CFastString& s, s32 value);
void FastString_AppendNatural(CFastString& s, u32 value);
void FastString_AppendNatural16(CFastString& s, u16 value);
// Three significant digits ("%.3g"): 3.14159 -> "3.14".
void FastString_AppendReal(CFastString& s, float value);
// The value with that many decimals ("%.2f" for 2): 2.5 -> "2.50".
void FastString_AppendFixed(CFastString& s, float value, u32 decimals);
// "0x" and at least eight upper-case hexadecimal digits (addresses of a 64-bit
// process take up to sixteen): 0x1000 -> "0x00001000".
void FastString_AppendPointer(CFastString& s, const void* pointer);

// "%d" (or "%" flag "d" with flag one of '+', ' ', '-', '#', '0'; any other flag
// is ignored), then, when grouped, a blank before every further group of three
// digits, the sign staying in front of the first digit; blanks fill the left up to
// minWidth.
void FastString_SetIntegerFormatted(CFastString& s, s32 value, bool grouped, u32 minWidth, char flag);
// Decimal "%u", or hexadecimal "%X" / "0x%X" (prefix0x is ignored for decimal).
// In hexadecimal, minDigits > 0 is also the least number of digits ("%.8X").
// Groups are of three decimal or four hexadecimal digits (never split from the
// "0x" prefix). The left is filled up to minDigits with '0' when zeroFill, else
// with blanks: 0x1234ABCD grouped hex with prefix -> "0x1234 ABCD"; 255 with 8
// hex digits -> "000000FF"; 5 with 3 digits, zero fill -> "005".
void FastString_SetNaturalFormatted(CFastString& s, u32 value, bool grouped, u32 minDigits, bool zeroFill, bool hex,
                                    bool prefix0x);
// The value with that many significant digits ("%.3g" for 3).
void FastString_SetReal(CFastString& s, float value, u32 significantDigits);
// Upper-case hexadecimal, two digits per byte in byte order, after "0x" when asked
// (digests).
void FastString_SetHex16(CFastString& s, const u8 bytes[16], bool prefix0x);
void FastString_SetHex(CFastString& s, const u8* bytes, u32 count, bool prefix0x);
