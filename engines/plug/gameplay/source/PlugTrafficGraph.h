#pragma once
// CPlugTrafficGraph: ties the splines of a world to their traffic flows.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_TrafficGraph = 0x090DF000u;

class CPlugTrafficGraph : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficGraph, CMwNod)
public:
    CPlugTrafficGraph();
    // Releases the splines and the flows.
    ~CPlugTrafficGraph() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CFastBuffer<CMwNod*> Splines;         // counted CPlugSpline3D
    CFastBuffer<CMwNod*> FlowDescriptors; // counted CPlugTrafficFlowDescriptor
};
