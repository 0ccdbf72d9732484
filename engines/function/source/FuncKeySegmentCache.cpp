/*
 * Supplies the record that carries a segment search's position from one call to the next.
 */
#include "FuncKeySegmentCache.h"

SFuncKeySegmentCache* FuncKeys_GetSegmentCache(SFuncKeySegmentCache** cache)
{
    static SFuncKeySegmentCache shared;
    if (!cache)
    {
        shared = SFuncKeySegmentCache();
        return &shared;
    }
    if (!*cache)
        *cache = new SFuncKeySegmentCache();
    return *cache;
}
