#include "ClassicPrime.h"

namespace
{
constexpr u32 SmallestTableSize = 11;
}

bool Classic_IsPrimeSizeCandidate(u32 n)
{
    if (n <= 10 || (n & 1) == 0)
        return false;
    // A divisor equal to the square root must be tried too, or squares of primes
    // (25, 49, ...) would pass. The square is taken in 64 bits: near 2^32 the
    // divisor's square no longer fits in 32.
    for (u32 divisor = 3; u64(divisor) * divisor <= n; divisor += 2)
    {
        if (n % divisor == 0)
            return false;
    }
    return true;
}

u32 FastHashTable_ComputeSize(u32 n)
{
    if ((n & 0x3FFFFFFF) < 9)
        return SmallestTableSize;
    // 4 x n wraps in 32 bits on purpose: the sizes of existing tables follow it.
    u32 candidate = (u32(4 * n) / 3) | 1;
    while (!Classic_IsPrimeSizeCandidate(candidate))
        candidate += 2;
    return candidate;
}
