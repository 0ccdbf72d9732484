#pragma once
// Texts enciphered with the crypto library's Blowfish (OpenSSL's libcrypto) in
// CBC mode, written as upper-case hexadecimal. The configuration enciphers its
// parental-lock text this way.
//
// A key schedule is made once per use and destroyed afterwards; it is not
// shared between threads.

#include "ClassicTypes.h"

class CFastString;

constexpr u32 ClassicBlowfishText_KeyBytes = 16;

// The library's key schedule (opaque here).
struct ClassicBlowfishKey;

// A key schedule set up with the 16 bytes of key; null when memory is short or
// the crypto library cannot be opened.
ClassicBlowfishKey* ClassicBlowfishKey_Create(const u8 key[ClassicBlowfishText_KeyBytes]);
// Wipes and frees the schedule (null: nothing).
void ClassicBlowfishKey_Destroy(ClassicBlowfishKey* key);

// Enciphers a copy of text padded with zero bytes to a multiple of 8. The
// initialisation vector is the 8 bytes of iv, most significant first; an iv of
// 0 is replaced by 8 bytes from the operating system's random source, returned
// in iv. hexOut becomes the vector's 8 bytes (with prefixIv) followed by the
// enciphered bytes, two upper-case hexadecimal digits per byte. The plain copy
// is wiped. An empty text gives no enciphered bytes. False (hexOut empty) for a
// null key or when memory is short.
bool ClassicBlowfish_EncipherText(const ClassicBlowfishKey* key, const CFastString& text, CFastString& hexOut,
                                  u64& iv, bool prefixIv);
