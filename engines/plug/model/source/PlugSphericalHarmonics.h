#pragma once
// CPlugSphericalHarmonics: a stored set of spherical-harmonic coefficients
// (index l² + l + m for band l, m from -l to l), and the basis helpers of the
// procedural images.

#include "FastBuffer.h"
#include "GmVec.h"
#include "Plug.h"

constexpr u32 PlugClassId_SphericalHarmonics = 0x090AA000u;

class CPlugSphericalHarmonics : public CPlug
{
    MW_DECLARE_CLASS(CPlugSphericalHarmonics, CPlug)
public:
    CPlugSphericalHarmonics();
    ~CPlugSphericalHarmonics() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CPlug; their meaning belongs to whoever made them.
    u32 Layout = 0;
    CFastBuffer<f32> Coefficients;
};

class CMwId;

// Sets out[0 .. count) to 0, then writes the real, orthonormal basis (with
// the Condon-Shortley phase) of bands 0 to min(bandCount, 6) - 1 for the unit
// direction dir. out needs min(bandCount, 6)² entries at least.
void SphericalHarmonics_EvalBasis(u32 bandCount, f32* out, u32 count, const GmVec3& dir);
// The band of coefficient i: the largest n with n² <= i.
u32 SphericalHarmonics_BandOfCoefficient(u32 i);
// The clamped-cosine convolution factor (over pi) of coefficient i's band:
// radiance to irradiance. 0 past the bands it is known for.
f32 SphericalHarmonics_CosineLobeFactor(u32 i);
