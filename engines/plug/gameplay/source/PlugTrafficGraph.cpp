/*
 * Owns two arrays of counted nods, splines and flow descriptors, and archives both in one chunk,
 * splines first. The destructor gives back the references that the arrays hold.
 */
#include "PlugTrafficGraph.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugSpline3D.h"
#include "PlugTrafficFlowDescriptor.h"
#include "PlugWorldArchive.h"

CPlugTrafficGraph::CPlugTrafficGraph()
{
}

CPlugTrafficGraph::~CPlugTrafficGraph()
{
    // The buffers hold plain pointers, which release nothing by themselves, so each reference has
    // to be given back here.
    MwNodBuffer_ReleaseAll(Splines);
    MwNodBuffer_ReleaseAll(FlowDescriptors);
}

MW_DEFINE_CLASS(CPlugTrafficGraph, PlugClassId_TrafficGraph, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTrafficGraph,
    {0x090DF000, MwChunk_ReadWrite});

void CPlugTrafficGraph::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090DF000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The flows follow the splines in the chunk, so they are archived only once the spline array
    // has returned true.
    if (PlugWorld_ArchiveNodArray(archive, Splines, PlugClassId_Spline3D, chunkId))
        PlugWorld_ArchiveNodArray(archive, FlowDescriptors, PlugClassId_TrafficFlowDescriptor, chunkId);
}

MW_BEGIN_MEMBERS(CPlugTrafficGraph)
    MW_MEMBER_NODREF_ARRAY(0x0, FastBuffer, "Splines", Splines, MwMemberFlags_Array, "Spline", CPlugSpline3D),
    MW_MEMBER_NODREF_ARRAY(0x1, FastBuffer, "FlowDescriptors", FlowDescriptors, MwMemberFlags_Array,
                           "FlowDescriptor", CPlugTrafficFlowDescriptor),
MW_END_MEMBERS(CPlugTrafficGraph);
