#pragma once
// Two nod classes of the tests' own for object files: CTestLeafNod (one chunk
// holding a number) and CTestTreeNod (counted children, a counted link that may
// be a nod of another file, a reference to a file, and a folder the tree depends
// on).
//
// The header defines the classes: include it in one source file of a program
// and register both class infos with the engine.

#include "ClassicArchive.h"
#include "FastBuffer.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "SystemFids.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr u32 LeafClassId = 0x2D071000;
constexpr u32 LeafChunkId = 0x2D071001;
constexpr u32 TreeClassId = 0x2D072000;
constexpr u32 TreeChunkId = 0x2D072001;

// Live counts the nods of both classes, so that a failed load can be seen to
// leave none behind; LiveNods lists them.
s32 Live = 0;

std::vector<CMwNod*>& LiveNods()
{
    static std::vector<CMwNod*> nods;
    return nods;
}

void AddLive(CMwNod* nod)
{
    Live++;
    LiveNods().push_back(nod);
}

void RemoveLive(CMwNod* nod)
{
    Live--;
    std::vector<CMwNod*>& nods = LiveNods();
    nods.erase(std::find(nods.begin(), nods.end(), nod));
}

class CTestLeafNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestLeafNod, CMwNod)
public:
    CTestLeafNod() { AddLive(this); }
    ~CTestLeafNod() override { RemoveLive(this); }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        if (chunkId == LeafChunkId)
            archive->DoNat32(&Value);
        else
            Super::ArchiveChunk(archive, chunkId);
    }
    u32 Value = 0;
};

// Children (counted), a counted link that may be a nod of another file, a
// reference to a file, and a folder the tree depends on.
class CTestTreeNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestTreeNod, CMwNod)
public:
    CTestTreeNod() { AddLive(this); }
    ~CTestTreeNod() override
    {
        MwNodBuffer_ReleaseAll(Children);
        Children.Free();
        MwNod_SetRef(Link, nullptr);
        RemoveLive(this);
    }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        if (chunkId != TreeChunkId)
        {
            Super::ArchiveChunk(archive, chunkId);
            return;
        }
        archive->DoNat32(&Value);
        MwNodBuffer_ArchiveNods(Children, archive);
        archive->DoNodRef(Link);
        File.Archive(archive);
        archive->DoFolderByPath(&Folder, 1, 0, 0);
    }
    u32 Value = 0;
    CFastBuffer<CMwNod*> Children;
    CMwNod* Link = nullptr;
    CMwNodFidRef File;
    CSystemFids* Folder = nullptr;
};

} // namespace

MW_DEFINE_CLASS(CTestLeafNod, LeafClassId, MwClass_Creatable);
MW_DEFINE_CHUNKS(CTestLeafNod, {LeafChunkId, MwChunk_ReadWrite});
MW_DEFINE_CLASS(CTestTreeNod, TreeClassId, MwClass_Creatable);
MW_DEFINE_CHUNKS(CTestTreeNod, {TreeChunkId, MwChunk_ReadWrite});
