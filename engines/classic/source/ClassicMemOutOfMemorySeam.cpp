// Out-of-memory report of the allocation functions. Crash handling replaces the
// body with its own report (memory state, crash log); the allocation then fails
// as before.

#include "ClassicMem.h"

#include <cstdio>

void ClassicMem_ReportOutOfMemory(u32 size)
{
    std::fprintf(stderr, "[Mem] Out of memory: %u bytes requested\n", unsigned(size));
}
