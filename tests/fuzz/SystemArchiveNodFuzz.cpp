// Fuzz target of the object-file reader: the input is loaded as an object file
// from a memory fid (header, reference table, stored or compressed body) into
// the tests' object-file nods (a leaf, and a tree with counted children, a link,
// a file reference and a folder reference). Nothing may crash, read outside
// the input or climb out of the game data folder; a load that succeeds must
// write and read back, and its bytes must then stay the same. (Nods that a file makes
// hold counted references to one another in a cycle are not freed once a
// load that succeeded is let go: counting cannot free cycles. A failed load
// frees them itself. The leak checker is told of exactly those.)
//
// The game data folder lies in the in-memory ":temp:\" drive, so that every
// fid a reference table names stays in memory and no nested load reaches the
// disk. It is emptied after each input.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemFids.h"
#include "SystemTestObjectNods.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

CSystemEngine* Engine = nullptr;
CSystemFids* GameData = nullptr;

void Start()
{
    ClassicMainThread_Begin(1);
    CMwId::StaticInit();
    SystemEngine_RegisterClasses();
    CMwClassInfo_Register(&CTestLeafNod::ClassInfo);
    CMwClassInfo_Register(&CTestTreeNod::ClassInfo);
    FuzzCheck(CMwNod::MwNod_StaticInit());
    MwMembers_StaticInit();
    CMwEngineMain* main = new CMwEngineMain();
    main->AddRef();
    Engine = new CSystemEngine();
    FuzzCheck(main->AddEngine(MwEngineId_System, Engine));
    const u16 path[] = {':', 't', 'e', 'm', 'p', ':', '\\', 'G', 'a', 'm', 'e', 'D', 'a', 't', 'a', '\\'};
    GameData = Engine->CreateFolderByPath(nullptr, CFastStringIntView(path, u32(sizeof(path) / sizeof(path[0]))));
    FuzzCheck(GameData != nullptr);
    Engine->SetGameDataFolder(GameData);
}

// The nod written into memory as an object file (binary, compressed).
std::vector<u8> Write(CMwNod* nod)
{
    CClassicBufferMemory memory;
    CSystemArchiveNod writer;
    const bool saved = writer.SaveToMemory(memory, nod, SystemSaveMode_Compressed);
    Engine->ReleaseMemoryFid(&memory);
    FuzzCheck(saved);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

// A file may make nods hold counted references back to the root (even to
// itself): held once more, the root is destroyed by this call alone.
void DeleteRoot(CMwNod* nod)
{
    nod->AddRef();
    nod->Delete(1);
}

// The image loaded into a new nod (detached from every fid), or null.
CMwNod* Read(std::vector<u8>& image)
{
    CClassicBufferMemory memory;
    memory.AttachData(image.empty() ? nullptr : image.data(), u32(image.size()));
    CMwNod* nod = nullptr;
    if (!SystemArchiveNod_LoadFromMemory(memory, &nod, true))
        return nullptr;
    FuzzCheck(nod && nod->Fid == nullptr);
    return nod;
}

// What an input left alive once everything of it is let go: when each nod is
// held exactly as often as the others left hold it, they hold one another in
// cycles (and what those reach), as counting must leave them. Those, and only
// those, are told to the leak checker as expected; anything held from
// elsewhere stays a leak.
void ExpectCycles()
{
    std::vector<CMwNod*>& left = LiveNods();
    std::vector<u32> held(left.size(), 0);
    auto holdOf = [&](CMwNod* nod) {
        const auto at = std::find(left.begin(), left.end(), nod);
        if (at != left.end())
            held[size_t(at - left.begin())]++;
    };
    for (CMwNod* nod : left)
        if (CTestTreeNod* tree = MwNod_Cast<CTestTreeNod>(nod))
        {
            for (CMwNod* child : tree->Children)
                holdOf(child);
            holdOf(tree->Link);
        }
    for (size_t i = 0; i < left.size(); i++)
        if (held[i] != u32(left[i]->RefCount))
            return;
    for (CMwNod* nod : left)
        Fuzz_ExpectLeak(nod);
    left.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Start();
        return true;
    }();
    (void)started;
    if (size > 0x100000)
        return 0;
    std::vector<u8> input(data, data + size);
    if (CMwNod* nod = Read(input))
    {
        // The first image may still differ from the second: a folder path of
        // the input is normalised as it is looked up, and what it becomes need
        // not look up to itself again (a path grown past the length limit
        // reads as no folder). From the second image on the bytes stay.
        std::vector<u8> first = Write(nod);
        DeleteRoot(nod);
        CMwNod* back = Read(first);
        FuzzCheck(back != nullptr);
        std::vector<u8> second = Write(back);
        DeleteRoot(back);
        back = Read(second);
        FuzzCheck(back != nullptr);
        FuzzCheck(Write(back) == second);
        DeleteRoot(back);
    }
    // No memory fid outlives a load; the fids and folders that reference
    // tables named go with the game data folder's contents.
    FuzzCheck(Engine->GetMemoryFolder()->Leaves.Count == 0);
    GameData->DeleteContents();
    ExpectCycles();
    return 0;
}
