#pragma once
// The engine's 64-bit block cipher of the Blowfish family: Blowfish's round
// function and key schedule over the published initial tables, in two sizes
// (16 rounds with 18 subkeys, or a reduced 8 rounds with the first 10), with the
// 16-byte key folded in byte by byte (as Blowfish does) or as four 32-bit words.
//
// Deciphering reuses the enciphering block function: a state set up for
// deciphering keeps its subkeys in reverse order.
//
// A state is plain data (about 4 KiB): it may live on the stack or inside a
// buffer object. Threads: a state is used by one thread at a time; the initial
// tables are constant.

#include "ClassicTypes.h"

constexpr u32 ClassicBlowfish_SubkeyCount = 18;
constexpr u32 ClassicBlowfish_ReducedSubkeyCount = 10;
constexpr u32 ClassicBlowfish_KeyBytes = 16;

// Values of ClassicBlowfish_Init's mode.
constexpr u32 ClassicBlowfishMode_Decipher = 1;
constexpr u32 ClassicBlowfishMode_Encipher = 2;

// Bits of ClassicBlowfish_Init's variant.
// The key as four little-endian 32-bit words, cycled over the subkeys (else
// byte by byte, most significant byte of each subkey first, as Blowfish).
constexpr u32 ClassicBlowfishVariant_KeyWords = 0x1;
// 8 rounds and 10 subkeys (else 16 rounds and 18 subkeys).
constexpr u32 ClassicBlowfishVariant_Reduced = 0x2;

// The published tables: the fractional hexadecimal digits of pi.
extern const u32 ClassicBlowfish_InitialSubkeys[ClassicBlowfish_SubkeyCount];
extern const u32 ClassicBlowfish_InitialBoxes[4][256];

struct ClassicBlowfish
{
    u32 Boxes[4][256] = {};
    u32 Subkeys[ClassicBlowfish_SubkeyCount] = {};
    u32 Mode = 0; // ClassicBlowfishMode_*, 0 before set-up
};

// Loads the tables, folds key into the subkeys, then replaces the subkeys and
// the boxes, pair by pair, with successive encipherments of a zero block (the
// Blowfish key schedule). For ClassicBlowfishMode_Decipher the subkeys in use
// are then reversed. Profiling scope "InitBlowfish".
void ClassicBlowfish_Init(ClassicBlowfish& state, u32 mode, const u8 key[ClassicBlowfish_KeyBytes], u32 variant);

// One block (left the high half): 16 rounds, or 8 with reduced. The result
// holds the left half in its high 32 bits.
u64 ClassicBlowfish_EncipherBlock(const ClassicBlowfish& state, u32 left, u32 right, bool reduced);
