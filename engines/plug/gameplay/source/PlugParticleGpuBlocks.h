#pragma once
// The settings blocks of GPU particles: the spawn block (where and how
// particles are spawned) and the model block (how they move and look). Most of
// their words have no name in this program: they are stored and converted,
// never interpreted. A word is kept as its 32 bits; a real word holds an f32's
// bits. The two references of the model block are named fields, not words:
// their word numbers give only their place in the archive order.

#include "ClassicTypes.h"
#include "GmBox.h"

#include <bit>

class CClassicArchive;
class CMwNod;

// The bound of the two ratio words of the model block.
constexpr f32 PlugParticleGpu_RatioMax = 0.95f;

template <u32 N>
struct SPlugGpuWords
{
    u32 Bits[N] = {};

    f32 Real(u32 i) const { return std::bit_cast<f32>(Bits[i]); }
    void SetReal(u32 i, f32 value) { Bits[i] = std::bit_cast<u32>(value); }
    void DoReal(CClassicArchive* archive, u32 i);
    void DoNat(CClassicArchive* archive, u32 i);
    void DoBool(CClassicArchive* archive, u32 i);
    // Reals at the given word numbers, in that order.
    template <class... Index>
    void DoReals(CClassicArchive* archive, Index... i)
    {
        (DoReal(archive, u32(i)), ...);
    }
};

// Spawn block words with a role.
constexpr u32 PlugGpuSpawn_Shape = 9;
constexpr u32 PlugGpuSpawn_SphereRadius = 11; // shape 1
constexpr u32 PlugGpuSpawn_DiscRadius = 15;   // shape 2
constexpr u32 PlugGpuSpawn_BoxFirst = 26;     // shape 3: centre, then half size
constexpr u32 PlugGpuSpawn_WordCount = 46;
constexpr u32 PlugGpuSpawn_BlockVersion = 4;

struct SPlugParticleGpuSpawnBlock
{
    SPlugParticleGpuSpawnBlock();

    // The block with its own version first (current 4). A stored version above
    // 4 is refused as a chunk version is (the read fails); chunkId names the
    // chunk in that refusal.
    void Archive(CClassicArchive* archive, u32 chunkId);
    // The box of the spawn shape: a sphere (1) or a disc (2) as a cube of
    // their radius around the origin, the stored box (3), else the empty box.
    GmBox GetShapeBox() const;

    SPlugGpuWords<PlugGpuSpawn_WordCount> Words;
};

// Model block words with a role.
constexpr u32 PlugGpuModel_TextureByName = 38;
constexpr u32 PlugGpuModel_WordCount = 49;

struct SPlugParticleGpuModelBlock
{
    SPlugParticleGpuModelBlock();
    ~SPlugParticleGpuModelBlock();
    SPlugParticleGpuModelBlock(const SPlugParticleGpuModelBlock&) = delete;
    SPlugParticleGpuModelBlock& operator=(const SPlugParticleGpuModelBlock&) = delete;

    // Every word and both references (counted) of other.
    void CopyFrom(const SPlugParticleGpuModelBlock& other);
    // Words 6 and 1 into [0, RatioMax]; a negative value or not a number gives 0.
    void ClampRatios();
    // Two reals (x, y) into words (s, r) by the pair rule.
    void ArchivePair(CClassicArchive* archive, u32 s, u32 r);
    // Step 4 of the look chunk before version 3: words 23 to 25 from one real.
    void SetFadeFromOldReal(f32 x);
    // Word 20 scaled the way the oldest forms stored it.
    void ScaleOldSize();

    SPlugGpuWords<PlugGpuModel_WordCount> Words; // words 16 and 17 unused
    CMwNod* Texture = nullptr;                   // word 16: counted CPlugBitmap
    CMwNod* Nod17 = nullptr;                     // word 17: counted, any class
};

// The pair rule: y below 0 counts as 0; s = x + y; r = (s - max(x - y, 0.01)) /
// max(s, 0.001), clamped into [0, RatioMax].
void PlugParticleGpu_PairRule(f32 x, f32 y, f32* s, f32* r);
// value clamped into [0, RatioMax]; not a number gives 0.
f32 PlugParticleGpu_ClampRatio(f32 value);
