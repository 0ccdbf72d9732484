#pragma once
// Prime sizes of the engine's open-addressing hash tables. Tables are sized so
// they stay at most three quarters full and their size is prime, which keeps
// double-hashing probe sequences visiting every slot.

#include "ClassicTypes.h"

// Slot count for a table meant to hold n keys: 11 when the low 30 bits of n are
// below 9, otherwise the smallest prime at or above (4 x n / 3) | 1, with 4 x n
// computed in 32 bits (which is why only the low 30 bits of n matter).
u32 FastHashTable_ComputeSize(u32 n);

// True when the odd number n is a prime above 10. Even numbers and n <= 10 give
// false.
bool Classic_IsPrimeSizeCandidate(u32 n);
