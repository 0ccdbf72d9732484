/*
 * Rebuilds the current option word from seven older layouts by moving bit fields to new places.
 * PlugShaderOptions_Convert picks the map; each map starts from the kept bits of the previous
 * word, or from zero, and ORs its fields in. Nothing is cleared on the way, so kept bits and
 * filled fields must not overlap.
 */
#include "PlugShaderOptionFormats.h"

namespace
{

// count must stay below 32, as a shift by the full width is undefined. Bits(0x7C, 2, 5) gives 31.
u32 Bits(u32 word, u32 from, u32 count)
{
    return (word >> from) & ((1u << count) - 1u);
}

// One field of the new word taken from count bits of an old word.
void Move(u32& out, u32 to, u32 word, u32 from, u32 count)
{
    out |= Bits(word, from, count) << to;
}

// The five-bit field at bits 2-6: each old layout had its own range.
u32 RuleA(u32 v)
{
    // Above 15, the value 30 becomes 17 and the others 15.
    return v <= 15 ? v : (v == 30 ? 17 : 15);
}
u32 RuleB(u32 v)
{
    return v <= 15 ? v : 15;
}
u32 RuleC(u32 v)
{
    // The source field is eight bits wide: 255 becomes 15, and 11 to 254 become 10, so the result
    // fits five bits.
    return v <= 10 ? v : (v == 255 ? 15 : 10);
}
u32 RuleD(u32 v)
{
    return v <= 10 ? v : 10;
}

constexpr u32 Bit(u32 n)
{
    return 1u << n;
}

// Formats 1, 5 and 6 share one map; keep says which bits stay.
u32 Format1(u32 old, u32 previous, u32 keep)
{
    u32 out = previous & keep;
    Move(out, 0, old, 0, 2);
    out |= RuleA(Bits(old, 2, 5)) << 2;
    Move(out, 8, old, 7, 1);
    Move(out, 10, old, 11, 1);
    out |= Bit(11);
    Move(out, 12, old, 13, 1);
    Move(out, 13, old, 28, 2);
    Move(out, 15, old, 14, 10);
    Move(out, 26, old, 24, 4);
    out |= Bit(31);
    return out;
}

u32 Format2(u32 old, u32 old2, u32 previous)
{
    // Only the low 18 bits of old2 are used; old itself gives just bits 0 and 1.
    old2 &= 0x3FFFFu;
    u32 out = previous & (Bit(7) | 0x7FFC0000u); // bit 7 and bits 18-30
    Move(out, 0, old, 0, 2);
    out |= RuleB(Bits(old2, 0, 8)) << 2;
    const u32 b8 = Bits(old2, 8, 1);
    out |= b8 << 8;
    Move(out, 10, old2, 12, 1);
    out |= Bit(11);
    Move(out, 12, old2, 14, 1);
    if (!b8)
        out |= Bit(13) | Bit(14);
    Move(out, 15, old2, 15, 3);
    out |= Bit(31);
    return out;
}

u32 Format3(u32 old, u32 previous)
{
    old &= 0x3FFFFFFFu;
    u32 out = previous & (Bit(7) | Bit(28) | Bit(29) | Bit(30));
    Move(out, 0, old, 0, 2);
    out |= RuleC(Bits(old, 2, 8)) << 2;
    const u32 b10 = Bits(old, 10, 1);
    out |= b10 << 8;
    Move(out, 10, old, 14, 1);
    out |= Bit(11);
    Move(out, 12, old, 16, 1);
    if (!b10)
        out |= Bit(13) | Bit(14);
    Move(out, 15, old, 17, 3);
    // This flag changes sense: a clear old bit 20 gives a set bit 18.
    if (!Bits(old, 20, 1))
        out |= Bit(18);
    Move(out, 19, old, 21, 7);
    Move(out, 26, old, 29, 1);
    out |= Bit(31);
    return out;
}

u32 Format4(u32 old, u32 previous)
{
    old &= 0x1FFFFFFFu;
    u32 out = previous & (Bit(7) | Bit(28) | Bit(29) | Bit(30));
    Move(out, 0, old, 0, 2);
    out |= RuleD(Bits(old, 2, 5)) << 2;
    Move(out, 8, old, 7, 1);
    Move(out, 10, old, 11, 1);
    out |= Bit(11);
    Move(out, 12, old, 13, 1);
    Move(out, 13, old, 27, 2);
    Move(out, 15, old, 14, 3);
    if (!Bits(old, 17, 1))
        out |= Bit(18);
    Move(out, 19, old, 18, 7);
    Move(out, 26, old, 26, 1);
    out |= Bit(31);
    return out;
}

u32 Format7(u32 old, u32 old2)
{
    // Nothing of the previous word is kept, and bit 11 comes from old2 instead of being forced on.
    u32 out = 0;
    Move(out, 0, old, 0, 2);
    out |= RuleA(Bits(old, 2, 5)) << 2;
    Move(out, 7, old, 7, 4);
    Move(out, 11, old2, 4, 1);
    Move(out, 12, old, 12, 3);
    Move(out, 15, old, 16, 10);
    Move(out, 26, old, 26, 6);
    return out;
}

} // namespace

void PlugShaderOptions_Convert(u32 format, u32 old, u32 old2, u32& word0, u32& word1)
{
    switch (format)
    {
        case 1:
            word0 = Format1(old, word0, Bit(7) | Bit(30));
            break;
        case 2:
            word0 = Format2(old, old2, word0);
            break;
        case 3:
            word0 = Format3(old, word0);
            break;
        case 4:
            word0 = Format4(old, word0);
            break;
        case 5:
            // Bit 7 is left out of the kept mask here because old2 fills it.
            word0 = Format1(old, word0, Bit(30)) | Bits(old2, 17, 1) << 7 | Bits(old, 31, 1) << 9;
            break;
        case 6:
            // With old2 = 0x8E, bits 7 and 30 of word0 are set and the low four bits of word1
            // become 3.
            word0 = Format1(old, 0, 0) | Bits(old2, 1, 1) << 7 | Bits(old, 31, 1) << 9 | Bits(old2, 7, 1) << 30;
            word1 = (word1 & ~0xFu) | Bits(old2, 2, 4);
            break;
        case 7:
            word0 = Format7(old, old2);
            word1 = (word1 & ~0xFu) | Bits(old2, 0, 4);
            break;
        default:
            break;
    }
}
