#pragma once
// The engine's one string hash. Identifier tables, the translation dictionary,
// script tables and the mesh tools all hash their keys with it, always with
// ClassicHash_Seed, so that a key hashes the same wherever it is looked up.

#include "ClassicTypes.h"

// The seed every table of the engine passes.
constexpr u32 ClassicHash_Seed = 0x57489862;

// MurmurHash2 (multiplier 0x5BD1E995, shift 24) of length bytes, read as
// little-endian words whatever the host. An empty input hashes to 0 whatever the
// seed, so that an empty key never depends on the table's seed.
u32 Classic_MurmurHash2(const void* data, u32 length, u32 seed);
