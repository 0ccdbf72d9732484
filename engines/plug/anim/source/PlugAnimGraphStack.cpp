/*
 * Finds graphs by name and archives a stack, whose graphs are stored as positions in the file's
 * graph list, so that list must be filled before a stack is read.
 */
#include "PlugAnimGraphStack.h"

#include "ClassicArchive.h"
#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"

CPlugAnimGraph* CPlugAnimGraphStack::FindGraph(CMwId name) const
{
    for (CPlugAnimGraph* graph : Graphs)
        if (graph && graph->Name == name)
            return graph;
    return nullptr;
}

void CPlugAnimGraphStack::Archive(CClassicArchive* archive, u32 version, CPlugAnimFile& file)
{
    Name.Archive(archive);
    const u32 count = PlugAnim_ArchiveCount(archive, Graphs.Count, 4);
    if (!archive->IsWriting)
    {
        // Each slot is null until its position is resolved, and FindGraph skips null slots.
        Graphs.Free();
        Graphs.SetCount(count);
        Graphs.Fill(nullptr);
    }
    for (u32 i = 0; i < count; i++)
        PlugAnim_ArchivePosition(archive, file.Graphs, Graphs[i], "graph stack graph");
    // Older layouts end here, and InputDelays keeps what it held.
    if (version < 12)
        return;
    PlugAnim_ArchiveRecords(archive, InputDelays, 12, [&](SPlugAnimInputDelay& delay) {
        archive->DoNat32(&delay.Delay);
        archive->DoNat32(&delay.Slot);
        delay.Name.Archive(archive);
    });
}
