/*
 * Keeps the GPU particle settings as arrays of 32-bit words, fills them with defaults and passes
 * them to and from an archive. A constructor copies its default table first; reading then
 * overwrites the words the stored version holds, and the others keep what they had. The word
 * numbers in the archive calls follow the stream order, so moving a call breaks existing files.
 * The model block also owns two counted references and converts values of older layouts into its
 * present words.
 */
#include "PlugParticleGpuBlocks.h"

#include "ClassicArchive.h"
#include "MwNod.h"
#include "MwNodRef.h"

#include <algorithm>
#include <cmath>

namespace
{

// Lets reals and plain integers share one u32 table at compile time: R(1.0f) is 0x3F800000, while
// a bare 1 stays the integer 1.
constexpr u32 R(f32 value)
{
    return std::bit_cast<u32>(value);
}

// Defaults, word by word; reals as their bits.
constexpr u32 SpawnDefaults[PlugGpuSpawn_WordCount] = {
    0, R(100.0f), R(30.0f), R(300.0f), 0, 0, 10, R(10.0f), R(1.0f), 0,             // 0-9
    R(0.0f), R(1.0f), R(0.0f), R(90.0f),                                           // 10-13: shape 1
    R(0.0f), R(1.0f), R(0.0f), R(0.1f), R(0.0f), R(360.0f), R(0.0f), R(0.0f),      // 14-21: shape 2
    R(-4.0f), R(-3.0f), R(0.0f), R(0.0f),                                          // 22-25: shape 4
    R(0.0f), R(0.0f), R(0.0f), R(1.0f), R(1.0f), R(1.0f),                          // 26-31: shape 3
    0, 0, 0, 0, 0, 0,                                                              // 32-37: not stored
    R(1.0f), R(7.0f), R(0.0f), R(0.0f), R(90.0f),                                  // 38-42
    0, 0, 0,                                                                       // 43-45: not stored
};

constexpr u32 ModelDefaults[PlugGpuModel_WordCount] = {
    R(0.2f), R(0.4f), R(1.0f), R(0.0f), R(0.0f), R(1.0f), R(0.0f),                 // 0-6
    0, 1, R(-5.0f), R(1.0f), 0, 0, 0, R(0.75f), R(1.0f),                           // 7-15
    0, 0,                                                                          // 16, 17: the references
    1, 1,                                                                          // 18, 19
    R(0.1f), R(1.0f), R(0.0f), R(0.01f), R(0.75f), R(1.0f), R(1.0f), R(0.5f), R(0.45f), // 20-28
    R(0.003f), R(0.1f), R(0.015f), 0,                                              // 29-32: not stored
    0, 0, 0, 1, R(0.0f), 0,                                                        // 33-38
    0, 0, 0, 0, 0, 0,                                                              // 39-44
    R(0.2f), R(0.5f), R(0.0f), 0,                                                  // 45-48
};

template <u32 N>
void SetDefaults(SPlugGpuWords<N>& words, const u32 (&defaults)[N])
{
    std::copy(defaults, defaults + N, words.Bits);
}

} // namespace

// Goes through a local f32 because the word is a u32: an f32 pointer into Bits would break the
// aliasing rules.
template <u32 N>
void SPlugGpuWords<N>::DoReal(CClassicArchive* archive, u32 i)
{
    f32 value = Real(i);
    archive->DoReal(&value);
    SetReal(i, value);
}

template <u32 N>
void SPlugGpuWords<N>::DoNat(CClassicArchive* archive, u32 i)
{
    archive->DoNat32(&Bits[i]);
}

template <u32 N>
void SPlugGpuWords<N>::DoBool(CClassicArchive* archive, u32 i)
{
    archive->DoBool(&Bits[i]);
}

// The bodies above are visible in this file alone, so another word count needs its own line here
// before its archive methods can link.
template struct SPlugGpuWords<PlugGpuSpawn_WordCount>;
template struct SPlugGpuWords<PlugGpuModel_WordCount>;

SPlugParticleGpuSpawnBlock::SPlugParticleGpuSpawnBlock()
{
    SetDefaults(Words, SpawnDefaults);
}

void SPlugParticleGpuSpawnBlock::Archive(CClassicArchive* archive, u32 chunkId)
{
    u32 version = PlugGpuSpawn_BlockVersion;
    if (!CMwNod::ArchiveChunkVersion(archive, chunkId, &version))
        return;
    Words.DoNat(archive, 0);
    // In version 1, word 6 follows word 0 directly, and word 5 keeps its default 0 in a new block.
    if (version >= 2)
        Words.DoNat(archive, 5);
    Words.DoNat(archive, 6);
    Words.DoReal(archive, 7);
    if (version >= 3)
        Words.DoReal(archive, 8);
    if (version >= 4)
    {
        Words.DoBool(archive, 4);
        Words.DoReals(archive, 1, 3, 2);
    }
    Words.DoReals(archive, 38, 39, 40, 42, 41);
    // The shape must come before the switch, because it decides which reals follow. The words of
    // the other shapes are not stored, and an unlisted shape adds none.
    Words.DoNat(archive, PlugGpuSpawn_Shape);
    switch (Words.Bits[PlugGpuSpawn_Shape])
    {
        case 1: Words.DoReals(archive, 10, 11, 13, 12); break;
        case 2:
            Words.DoReals(archive, 14, 15, 16, 17);
            // A version 0 disc ends after word 17, so a new block keeps 0, 360, 0, 0 in words 18
            // to 21.
            if (version >= 1)
                Words.DoReals(archive, 18, 19, 20, 21);
            break;
        case 3: Words.DoReals(archive, 26, 27, 28, 29, 30, 31); break;
        case 4: Words.DoReals(archive, 22, 23, 24, 25); break;
        default: break;
    }
}

GmBox SPlugParticleGpuSpawnBlock::GetShapeBox() const
{
    GmBox box;
    switch (Words.Bits[PlugGpuSpawn_Shape])
    {
        case 1:
        case 2:
        {
            const f32 r = Words.Real(Words.Bits[PlugGpuSpawn_Shape] == 1 ? PlugGpuSpawn_SphereRadius
                                                                          : PlugGpuSpawn_DiscRadius);
            box.Center = {0.0f, 0.0f, 0.0f};
            box.HalfSize = {r, r, r};
            break;
        }
        case 3:
        {
            const u32 b = PlugGpuSpawn_BoxFirst;
            box.Center = {Words.Real(b), Words.Real(b + 1), Words.Real(b + 2)};
            box.HalfSize = {Words.Real(b + 3), Words.Real(b + 4), Words.Real(b + 5)};
            break;
        }
        default: break;
    }
    return box;
}

SPlugParticleGpuModelBlock::SPlugParticleGpuModelBlock()
{
    SetDefaults(Words, ModelDefaults);
}

SPlugParticleGpuModelBlock::~SPlugParticleGpuModelBlock()
{
    MwNod_SetRef(Texture, nullptr);
    MwNod_SetRef(Nod17, nullptr);
}

// The pointers go through MwNod_SetRef so that this block holds references of its own, which its
// destructor gives back independently of other's.
void SPlugParticleGpuModelBlock::CopyFrom(const SPlugParticleGpuModelBlock& other)
{
    Words = other.Words;
    MwNod_SetRef(Texture, other.Texture);
    MwNod_SetRef(Nod17, other.Nod17);
}

void SPlugParticleGpuModelBlock::ClampRatios()
{
    Words.SetReal(6, PlugParticleGpu_ClampRatio(Words.Real(6)));
    Words.SetReal(1, PlugParticleGpu_ClampRatio(Words.Real(1)));
}

void SPlugParticleGpuModelBlock::ArchivePair(CClassicArchive* archive, u32 s, u32 r)
{
    // Only older forms hold pairs, and they are only read.
    f32 x = 0.0f;
    f32 y = 0.0f;
    archive->DoReal(&x);
    archive->DoReal(&y);
    f32 sum = 0.0f;
    f32 ratio = 0.0f;
    PlugParticleGpu_PairRule(x, y, &sum, &ratio);
    Words.SetReal(s, sum);
    Words.SetReal(r, ratio);
}

// A stored 4 gives words 24 and 25 the values 0.75 and 1; 0.5 gives 0.01 and 2; 0.1 would give 10
// in word 25 and is cut to 6.
void SPlugParticleGpuModelBlock::SetFadeFromOldReal(f32 x)
{
    Words.SetReal(23, 0.01f);
    if (x > 1.0f)
    {
        Words.SetReal(24, std::max(1.0f - 1.0f / x, 0.01f));
        Words.SetReal(25, 1.0f);
    }
    else
    {
        Words.SetReal(24, 0.01f);
        Words.SetReal(25, std::min(1.0f / x, 6.0f));
    }
}

// Multiplies in place using words 0 and 1, so those must be read first and the call made once per
// read. With 0.2, 0.4 and a stored 0.1 the result is 0.8 * 0.2 * 0.1 = 0.016.
void SPlugParticleGpuModelBlock::ScaleOldSize()
{
    Words.SetReal(20, (1.0f - Words.Real(1) * 0.5f) * Words.Real(0) * Words.Real(20));
}

// s is the upper end x + y, and r the share to take off it to reach x - y: (3, 1) gives 4 and 0.5.
// For (1, 2) the lower end is raised to 0.01 and 2.99 / 3 is cut to 0.95; for (0, 0) the quotient
// is -10 and becomes 0.
void PlugParticleGpu_PairRule(f32 x, f32 y, f32* s, f32* r)
{
    if (y < 0.0f)
        y = 0.0f;
    *s = x + y;
    *r = PlugParticleGpu_ClampRatio((*s - std::max(x - y, 0.01f)) / std::max(*s, 0.001f));
}

f32 PlugParticleGpu_ClampRatio(f32 value)
{
    if (!(value > 0.0f)) // negative, zero or not a number
        return 0.0f;
    return std::min(value, PlugParticleGpu_RatioMax);
}
