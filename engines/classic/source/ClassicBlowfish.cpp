/*
 * Builds the key schedule of a Blowfish cipher and enciphers single 64-bit blocks with it. Setup
 * loads the initial tables, mixes the key into the subkeys, then runs the cipher over its own
 * state to replace the subkeys and after them the four boxes. Deciphering uses the same block
 * function with the subkeys in reverse order.
 */
#include "ClassicBlowfish.h"

#include "ClassicProfiler.h"

#include <cstring>

namespace
{

// Each byte of the half, highest first, picks a word from its own box; the sums wrap modulo 2^32.
u32 RoundFunction(const ClassicBlowfish& state, u32 half)
{
    const u32 a = state.Boxes[0][half >> 24];
    const u32 b = state.Boxes[1][(half >> 16) & 0xFF];
    const u32 c = state.Boxes[2][(half >> 8) & 0xFF];
    const u32 d = state.Boxes[3][half & 0xFF];
    return ((a + b) ^ c) + d;
}

// Key bytes are packed with the first one highest, so 01 02 03 04 gives 0x01020304, and the key
// starts over when it runs out.
void FoldKeyBytes(ClassicBlowfish& state, const u8* key, u32 subkeyCount)
{
    u32 at = 0;
    for (u32 i = 0; i < subkeyCount; i++)
    {
        u32 word = 0;
        for (u32 k = 0; k < 4; k++)
        {
            word = (word << 8) | key[at];
            at = (at + 1) % ClassicBlowfish_KeyBytes;
        }
        state.Subkeys[i] ^= word;
    }
}

// Here the first byte is lowest, so 01 02 03 04 gives 0x04030201; the first sixteen key bytes
// repeat every four subkeys.
void FoldKeyWords(ClassicBlowfish& state, const u8* key, u32 subkeyCount)
{
    for (u32 i = 0; i < subkeyCount; i++)
    {
        const u8* w = key + 4 * (i % 4);
        state.Subkeys[i] ^= u32(w[0]) | (u32(w[1]) << 8) | (u32(w[2]) << 16) | (u32(w[3]) << 24);
    }
}

// Replaces count words from table with successive encipherments, each block
// starting from the previous one (the first from the running block).
void FillByEnciphering(const ClassicBlowfish& state, u32* table, u32 count, bool reduced, u64& block)
{
    // The table is part of state, so each pair written already affects the next encipherment.
    // Words are stored in pairs, so count must be even.
    for (u32 i = 0; i < count; i += 2)
    {
        block = ClassicBlowfish_EncipherBlock(state, u32(block >> 32), u32(block), reduced);
        table[i] = u32(block >> 32);
        table[i + 1] = u32(block);
    }
}

} // namespace

void ClassicBlowfish_Init(ClassicBlowfish& state, u32 mode, const u8 key[ClassicBlowfish_KeyBytes], u32 variant)
{
    CClassicProfilerScope scope("InitBlowfish");
    const bool reduced = (variant & ClassicBlowfishVariant_Reduced) != 0;
    const u32 subkeyCount = reduced ? ClassicBlowfish_ReducedSubkeyCount : ClassicBlowfish_SubkeyCount;

    std::memcpy(state.Boxes, ClassicBlowfish_InitialBoxes, sizeof(state.Boxes));
    std::memcpy(state.Subkeys, ClassicBlowfish_InitialSubkeys, sizeof(state.Subkeys));
    if (variant & ClassicBlowfishVariant_KeyWords)
        FoldKeyWords(state, key, subkeyCount);
    else
        FoldKeyBytes(state, key, subkeyCount);

    // This block runs on from the subkeys through all four boxes; restarting it or changing the
    // order would give a different schedule.
    u64 block = 0;
    FillByEnciphering(state, state.Subkeys, subkeyCount, reduced, block);
    for (u32 box = 0; box < 4; box++)
        FillByEnciphering(state, state.Boxes[box], 256, reduced, block);

    state.Mode = mode;
    // Reversal has to wait until the tables are filled, because filling them needs the forward
    // order.
    if (mode == ClassicBlowfishMode_Decipher)
        for (u32 i = 0, j = subkeyCount - 1; i < j; i++, j--)
        {
            const u32 keep = state.Subkeys[i];
            state.Subkeys[i] = state.Subkeys[j];
            state.Subkeys[j] = keep;
        }
}

// The left half is the high word of the result. The reduced flag must match the variant given to
// ClassicBlowfish_Init, since it selects which subkeys are used.
u64 ClassicBlowfish_EncipherBlock(const ClassicBlowfish& state, u32 left, u32 right, bool reduced)
{
    // Two subkeys are held back from the rounds for the final step.
    const u32 rounds = reduced ? ClassicBlowfish_ReducedSubkeyCount - 2 : ClassicBlowfish_SubkeyCount - 2;
    for (u32 i = 0; i < rounds; i++)
    {
        left ^= state.Subkeys[i];
        right ^= RoundFunction(state, left);
        const u32 keep = left;
        left = right;
        right = keep;
    }
    // The last round does not swap.
    const u32 keep = left;
    // The loop swapped after its last round as well, so crossing the halves here undoes that.
    left = right ^ state.Subkeys[rounds + 1];
    right = keep ^ state.Subkeys[rounds];
    return (u64(left) << 32) | right;
}
