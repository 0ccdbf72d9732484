#pragma once
// UTF-8 and UTF-16 coding of single code points, and the text helpers built on
// them. These are the engine's own rules (they differ from strict Unicode on
// purpose: invalid input loses bytes, never whole texts; old five- and six-byte
// UTF-8 forms decode; surrogate values encode like any other value).
//
// Decoders take a cursor and the end of the input and never read at or past the
// end; they never write to their input.

#include "ClassicTypes.h"

class CFastString;

// Longest UTF-8 form Utf8_EncodeCodePoint writes (the old six-byte form).
constexpr u32 Utf8_MaxBytes = 6;

// One code point from [cursor, end), advancing cursor past what was used. Returns
// 0 at the end or at a zero byte (the cursor then stays on the zero). Stray and
// malformed bytes are skipped as the rules in ClassicUtf.cpp say; U+FEFF is
// skipped.
u32 Utf8_DecodeNext(const u8*& cursor, const u8* end);

// Whether the len bytes of text are UTF-8 as Unicode has it (RFC 3629): no
// stray or missing continuation byte, no overlong form, no surrogate, nothing
// above U+10FFFF and no zero byte: what the decoder would otherwise mend by
// dropping bytes (text from outside is checked with it before it is decoded).
bool Utf8_IsWellFormed(const char* text, u64 len);

// Writes the UTF-8 form of cp (RFC 2279 layout, up to six bytes) to out and
// returns the number of bytes; 0 writes nothing.
u32 Utf8_EncodeCodePoint(u32 cp, u8* out);

// One code point from [cursor, end): a high surrogate followed by any further unit
// of the text is combined with it; a high surrogate that is the last unit comes
// back by itself. Returns 0 at the end (a zero unit inside the text is returned as
// 0 as well, after advancing past it).
u32 Utf16_DecodeNext(const u16*& cursor, const u16* end);

// True for the code points the control filter drops: 1-8, 11, 12, 14-31 and 127
// (0 is handled by each caller: it ends the input or is dropped).
inline bool Text_IsDroppedControl(u32 c)
{
    return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31) || c == 127;
}

// Below 128 the "C" locale toupper; above 0xFFFF unchanged; otherwise the simple
// single-character upper-case mapping of the Basic Multilingual Plane.
u32 Text_ToUpperCodePoint(u32 cp);

// The wide text is set into the thread's wide scratch (Set with dropControls), then
// converted with GetUtf8 into out.
void Text_Utf16ToUtf8(const u16* text, u32 len, bool dropControls, CFastString& out, bool withBom);
