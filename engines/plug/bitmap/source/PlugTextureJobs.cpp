/*
 * Keeps small levels on one thread: 65535 pixels give 1, 65536 give threadCount.
 */
#include "PlugTextureJobs.h"

u32 PlugTexture_ThreadsForPixels(u64 pixels, u32 threadCount)
{
    return pixels < PlugTexture_MinThreadedPixels ? 1 : threadCount;
}
