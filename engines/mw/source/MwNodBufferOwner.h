#pragma once
// CMwNodBufferOwner: a local list of counted nods that lets them go however the
// scope ends. A read that drops the nods it reads, or holds them only until it
// has used them, fills such a list; when the read fails by throwing, the
// references it had taken are released all the same.

#include "FastBuffer.h"

class CMwNod;

class CMwNodBufferOwner
{
public:
    CMwNodBufferOwner() = default;
    ~CMwNodBufferOwner();
    CMwNodBufferOwner(const CMwNodBufferOwner&) = delete;
    CMwNodBufferOwner& operator=(const CMwNodBufferOwner&) = delete;

    // One reference per non-null item (the rule of MwNodRef.h).
    CFastBuffer<CMwNod*> Nods;
};
