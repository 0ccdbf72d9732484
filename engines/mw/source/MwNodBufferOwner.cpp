/*
 * Drops the counted references a list still holds at scope end.
 */
#include "MwNodBufferOwner.h"

#include "MwNodRef.h"

CMwNodBufferOwner::~CMwNodBufferOwner()
{
    // Must happen here: Nods itself is destroyed right after this body.
    MwNodBuffer_ReleaseAll(Nods);
}
