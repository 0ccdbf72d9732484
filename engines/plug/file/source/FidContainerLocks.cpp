/*
 * Owns one recursive mutex per read head, made and deleted by explicit calls. Callers get raw
 * pointers, which the delete call leaves dangling.
 */
#include "FidContainerLocks.h"

#include <memory>

namespace
{

std::unique_ptr<std::recursive_mutex> DiskHeadLocks[2];

} // namespace

void FidContainer_InitDiskHeadLocks()
{
    // Existing locks are kept, so a repeated call does not invalidate pointers already handed out.
    for (std::unique_ptr<std::recursive_mutex>& lock : DiskHeadLocks)
        if (!lock)
            lock = std::make_unique<std::recursive_mutex>();
}

void FidContainer_DeleteDiskHeadLocks()
{
    for (std::unique_ptr<std::recursive_mutex>& lock : DiskHeadLocks)
        lock.reset();
}

std::recursive_mutex* FidContainer_GetDiskHeadLock(unsigned head)
{
    return head < 2 ? DiskHeadLocks[head].get() : nullptr;
}
