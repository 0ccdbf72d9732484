/*
 * Fails the build if u16, u32 or u64 changes width.
 */
#include "ClassicTypes.h"

static_assert(sizeof(u32) == 4 && sizeof(u16) == 2 && sizeof(u64) == 8, "fixed widths");
