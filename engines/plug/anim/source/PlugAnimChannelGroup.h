#pragma once
// CPlugAnimChannelGroup: channel names and the FBX curves they come from,
// used while a description is read; a plain record of the file, never saved.

#include "FastBuffer.h"
#include "MwId.h"

struct SPlugAnimChannel
{
    CMwId Channel;
    CMwId FbxCurve;
};

class CPlugAnimChannelGroup
{
public:
    CMwId Name;
    CFastBuffer<SPlugAnimChannel> Channels;
};
