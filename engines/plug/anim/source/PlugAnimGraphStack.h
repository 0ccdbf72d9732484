#pragma once
// CPlugAnimGraphStack: the graphs of the animation file that run together,
// with delays on their inputs. The file's graph list holds the graphs; the
// stack only points at them.

#include "PlugAnimGraph.h"

class CPlugAnimFile;

struct SPlugAnimInputDelay
{
    u32 Slot = 0; // 0 for "1", 1 for "2"
    CMwId Name;
    u32 Delay = 0;
};

class CPlugAnimGraphStack : public CPlugAnimFileItem
{
public:
    CPlugAnimGraph* FindGraph(CMwId name) const;

    void Archive(CClassicArchive* archive, u32 version, CPlugAnimFile& file);

    CMwId Name;
    CFastBuffer<CPlugAnimGraph*> Graphs; // held by the file's graph list
    CFastBuffer<SPlugAnimInputDelay> InputDelays;
};
