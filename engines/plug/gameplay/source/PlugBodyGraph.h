#pragma once
// CPlugBodyGraph: a graph of nods with node and link records, stored as they
// stand; nothing here reads the records.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_BodyGraph = 0x09100000u;

// Records start as the graph grows them: a node's first word -1 and sixth 0,
// a link's first two words -1.
struct SPlugBodyGraphNode
{
    u32 Words[6] = {0xFFFFFFFFu, 0, 0, 0, 0, 0};
};

struct SPlugBodyGraphLink
{
    u32 Words[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};
};

class CPlugBodyGraph : public CMwNod
{
    MW_DECLARE_CLASS(CPlugBodyGraph, CMwNod)
public:
    CPlugBodyGraph();
    // Releases the bodies.
    ~CPlugBodyGraph() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CFastBuffer<CMwNod*> Bodies;
    CFastBuffer<SPlugBodyGraphNode> Nodes;
    CFastBuffer<SPlugBodyGraphLink> Links;
};
