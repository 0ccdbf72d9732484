#pragma once
// MD5 digests through the crypto library: fingerprints of names and bytes (the
// hashed entry names of containers, the last-resort random bytes). Not for
// anything that must resist an attacker.

#include "ClassicTypes.h"

constexpr u32 ClassicMd5_DigestSize = 16;

// An incremental digest in progress; made by ClassicMd5_Begin, freed by
// ClassicMd5_End. Its owner is the caller that began it.
struct SClassicMd5Context;

// The digest of length bytes. False (out cleared) when the library fails.
bool ClassicMd5_Compute(const void* data, u32 length, u8 out[ClassicMd5_DigestSize]);

// Allocates and starts a digest; *context is null when that fails.
bool ClassicMd5_Begin(SClassicMd5Context** context);
bool ClassicMd5_Update(SClassicMd5Context* context, const void* data, u32 length);
// Writes the digest, frees the context and nulls the caller's pointer. False
// (out cleared) for a null context or a library failure; the context is freed
// either way.
bool ClassicMd5_End(u8 out[ClassicMd5_DigestSize], SClassicMd5Context** context);
