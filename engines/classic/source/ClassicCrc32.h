#pragma once
// CRC-32 checksums (the zlib / zip polynomial) of byte ranges.

#include "ClassicTypes.h"

// The CRC-32 of length bytes, starting from 0. A null range gives 0.
u32 ClassicCrc32_Compute(const void* data, u32 length);
