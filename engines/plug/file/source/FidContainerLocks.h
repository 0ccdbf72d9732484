#pragma once
// The two locks of the container disk read heads: one per read head, so that a
// container's entries are read by one thread at a time per head. Made when the
// Plug engine is constructed, deleted when it is destroyed.

#include <mutex>

void FidContainer_InitDiskHeadLocks();
void FidContainer_DeleteDiskHeadLocks();
// The lock of read head 0 or 1; null outside the engine's lifetime or for
// another head.
std::recursive_mutex* FidContainer_GetDiskHeadLock(unsigned head);
