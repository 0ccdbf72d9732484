/*
 * Fills the 32 words of a vortex nod with defaults at construction. No chunk is declared for them,
 * so a newly loaded nod starts from the same values.
 */
#include "PlugParticleGpuVortex.h"

#include "MwMemberTable.h"

#include <algorithm>

namespace
{

constexpr u32 R(f32 value)
{
    return std::bit_cast<u32>(value);
}

// Words 6, 21 and 31 are plain integers among the reals, so reading them through Real would give a
// meaningless number.
constexpr u32 VortexDefaults[PlugGpuVortex_WordCount] = {
    R(7.0f), R(0.6f), R(0.2f), R(0.25f), R(5.0f), R(0.1f), 1, R(8.0f), R(5.0f), R(200.0f), R(40.0f),
    R(1.0f), R(3.0f), R(-1.0f), R(400.0f), R(2.7f), R(600.0f), R(0.0f), R(50.0f), R(2.0f), R(3.0f), 2000,
    R(0.0f), R(0.0f), R(0.0f), R(0.0f), R(-1.0f), R(-1.0f), R(-1.0f), R(-1.0f), R(1.0f), 512,
};

} // namespace

CPlugParticleGpuVortex::CPlugParticleGpuVortex()
{
    std::copy(VortexDefaults, VortexDefaults + PlugGpuVortex_WordCount, Vortex.Bits);
}

CPlugParticleGpuVortex::~CPlugParticleGpuVortex()
{
}

MW_DEFINE_CLASS(CPlugParticleGpuVortex, PlugClassId_ParticleGpuVortex, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugParticleGpuVortex);

MW_DEFINE_NO_MEMBERS(CPlugParticleGpuVortex);
