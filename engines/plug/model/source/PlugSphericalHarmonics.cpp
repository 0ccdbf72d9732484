/*
 * Keeps a set of spherical-harmonic coefficients as an archivable nod and evaluates the real basis
 * for a direction. The basis writer, the band lookup and the cosine-lobe table share the index l²
 * + l + m, so a change of that numbering has to be made in all of them. The helpers are free
 * functions and never touch the nod's stored fields.
 */
#include "PlugSphericalHarmonics.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwId.h"

#include <cmath>

CPlugSphericalHarmonics::CPlugSphericalHarmonics()
{
}

CPlugSphericalHarmonics::~CPlugSphericalHarmonics()
{
}

MW_DEFINE_CLASS(CPlugSphericalHarmonics, PlugClassId_SphericalHarmonics, MwClass_Creatable, "SphericalHarmonics.Hvk");

MW_DEFINE_CHUNKS(CPlugSphericalHarmonics,
    {0x090AA000, MwChunk_ReadWrite});

void CPlugSphericalHarmonics::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090AA000:
            archive->DoNat32(&Layout);
            Coefficients.Archive(archive);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}
namespace
{

constexpr u32 BasisBandMax = 6;
constexpr f64 Pi = 3.14159265358979323846;

// (l - m)! / (l + m)!
f64 FactorialRatio(u32 l, u32 m)
{
    f64 r = 1.0;
    // For m = 0 the loop is empty and the ratio is 1; l = 2, m = 1 divides by 2 and 3, giving 1/6.
    for (u32 k = l - m + 1; k <= l + m; k++)
        r /= f64(k);
    return r;
}

} // namespace

// Each band from the associated Legendre recurrence in z (with the
// Condon-Shortley phase) times Re / Im of (x + iy)^m, which are the
// polynomial forms of the real harmonics for a unit direction.
void SphericalHarmonics_EvalBasis(u32 bandCount, f32* out, u32 count, const GmVec3& dir)
{
    for (u32 i = 0; i < count; i++)
        out[i] = 0.f;
    const u32 bands = bandCount < BasisBandMax ? bandCount : BasisBandMax;
    const f64 x = dir.x, y = dir.y, z = dir.z;
    f64 re = 1.0, im = 0.0; // (x + iy)^m
    f64 qmm = 1.0;          // Q_m^m = (-1)^m (2m - 1)!!
    for (u32 m = 0; m < bands; m++)
    {
        f64 q2 = 0.0, q1 = qmm; // Q_{l-2}^m, Q_{l-1}^m while l walks up from m
        for (u32 l = m; l < bands; l++)
        {
            f64 q = qmm;
            if (l == m + 1)
                q = z * f64(2 * m + 1) * qmm;
            else if (l > m + 1)
                q = (f64(2 * l - 1) * z * q1 - f64(l + m - 1) * q2) / f64(l - m);
            if (l > m)
            {
                q2 = q1;
                q1 = q;
            }
            const f64 k = std::sqrt(f64(2 * l + 1) / (4.0 * Pi) * FactorialRatio(l, m));
            const u32 centre = l * l + l;
            // A pair whose upper index does not fit is skipped whole, after q1 and q2 have moved
            // on, so the recurrence stays right. With count 3, band 1 writes out[2] but neither
            // out[3] nor out[1].
            if (centre + m >= count)
                continue;
            if (m == 0)
                out[centre] = f32(k * q);
            else
            {
                out[centre + m] = f32(std::sqrt(2.0) * k * q * re);
                out[centre - m] = f32(std::sqrt(2.0) * k * q * im);
            }
        }
        // im still needs the old re, hence the temporary.
        const f64 nextRe = re * x - im * y;
        im = re * y + im * x;
        re = nextRe;
        qmm *= -f64(2 * m + 1);
    }
}

u32 SphericalHarmonics_BandOfCoefficient(u32 i)
{
    u32 n = u32(std::sqrt(f64(i)));
    // The two loops correct a rounded root; the products are 64-bit because 65536² does not fit in
    // u32.
    while (u64(n) * n > i)
        n--;
    while (u64(n + 1) * (n + 1) <= i)
        n++;
    return n;
}

f32 SphericalHarmonics_CosineLobeFactor(u32 i)
{
    static const f32 Factors[] = {1.f, 2.f / 3.f, 1.f / 4.f, 0.f, -1.f / 24.f, 0.f, 1.f / 64.f, 0.f};
    // Coefficient 5 is in band 2 and gets 1/4; coefficient 64 is in band 8, past the table, and
    // gets 0.
    const u32 band = SphericalHarmonics_BandOfCoefficient(i);
    return band < sizeof(Factors) / sizeof(Factors[0]) ? Factors[band] : 0.f;
}

MW_DEFINE_NO_MEMBERS(CPlugSphericalHarmonics);
