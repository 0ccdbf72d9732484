// Fuzz target of whole object files as the program reads them back: an old
// output the Mesh command reads for its creation time, the meshes of an old
// car-skin zip, what an item refers to. The input is an object file of any
// class the program's registry creates, in binary or text form (its header
// says which), loaded from memory through the object-file reader with every
// engine of the program started. Nothing may crash, read outside the input or
// take memory the input could not fill; a load that fails frees everything it
// made, nods that hold one another included. A nod that loads is saved in
// both forms, and what a save writes must load again.
//
// The game data folder lies in the in-memory ":temp:\" drive, so that every
// fid a reference table names stays in memory and no nested load reaches the
// disk; it is emptied after each input.
//
// A file that loads may make its nods hold one another in cycles, which
// counting cannot free once the root is let go: what a successful load
// chain leaves is not reported (the leak checker is off around it), while a
// failed load runs with it on.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "ImporterEngines.h"
#include "MwEngineMain.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "SystemObjectFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef TORVU_FUZZ_LEAK_CHECKS
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

namespace
{

// The engines live for the whole run.
CMwEngineMain* EngineMain = nullptr;
CSystemEngine* Engine = nullptr;
CSystemFids* GameData = nullptr;

// The leak checker off while it lives (no-op without one).
class CLeaksNotReported
{
public:
    CLeaksNotReported()
    {
#ifdef TORVU_FUZZ_LEAK_CHECKS
        __lsan_disable();
#endif
    }
    ~CLeaksNotReported()
    {
#ifdef TORVU_FUZZ_LEAK_CHECKS
        __lsan_enable();
#endif
    }
    CLeaksNotReported(const CLeaksNotReported&) = delete;
    CLeaksNotReported& operator=(const CLeaksNotReported&) = delete;
};

// The engines are never stopped: what they make at their start is not reported.
void Start()
{
    const CLeaksNotReported quiet;
    ClassicMainThread_Begin(1);
    CMwId::StaticInit();
    FuzzCheck(ImporterEngines_StaticInit());
    EngineMain = new CMwEngineMain();
    EngineMain->AddRef();
    FuzzCheck(ImporterEngines_Register(EngineMain));
    Engine = SystemEngine_Get();
    FuzzCheck(Engine != nullptr);
    const u16 path[] = {':', 't', 'e', 'm', 'p', ':', '\\', 'G', 'a', 'm', 'e', 'D', 'a', 't', 'a', '\\'};
    GameData = Engine->CreateFolderByPath(nullptr, CFastStringIntView(path, u32(sizeof(path) / sizeof(path[0]))));
    FuzzCheck(GameData != nullptr);
    Engine->SetGameDataFolder(GameData);
}


// The image loaded into a new nod held once by the caller (detached from
// every fid), or null.
CMwNod* Read(const std::vector<u8>& image)
{
    std::vector<u8> copy = image;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    CMwNod* nod = nullptr;
    if (!SystemArchiveNod_LoadFromMemory(memory, &nod, true))
        return nullptr;
    FuzzCheck(nod && nod->Fid == nullptr);
    nod->AddRef();
    return nod;
}

// The nod saved into memory in the form of saveMode; empty when the save
// refused it (a nod may hold what it cannot store).
std::vector<u8> Write(CMwNod* nod, u32 saveMode)
{
    CClassicBufferMemory memory;
    CSystemArchiveNod writer;
    const bool saved = writer.SaveToMemory(memory, nod, saveMode);
    Engine->ReleaseMemoryFid(&memory);
    if (!saved)
        return {};
    FuzzCheck(memory.Size > 0);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

// What loaded is saved as the importer saves (binary, compressed) and in the
// text form; each image loads again.
void CheckSavesLoadBack(CMwNod* nod)
{
    for (u32 saveMode : {SystemSaveMode_Importer, SystemSaveMode_Text | SystemSaveMode_FilterR})
    {
        const std::vector<u8> image = Write(nod, saveMode);
        if (image.empty())
            continue;
        CMwNod* back = Read(image);
        FuzzCheck(back != nullptr);
        back->Release();
    }
}

void ForgetFids()
{
    // No memory fid outlives a load; the fids and folders that reference
    // tables named go with the game data folder's contents.
    FuzzCheck(Engine->GetMemoryFolder()->Leaves.Count == 0);
    GameData->DeleteContents();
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
    const std::vector<u8> input(data, data + size);
    // A first load tells which road the input takes without reporting what a
    // successful one leaves; a failed one is loaded again with the leak
    // checker on.
    bool loaded = false;
    {
        const CLeaksNotReported quiet;
        if (CMwNod* nod = Read(input))
        {
            loaded = true;
            CheckSavesLoadBack(nod);
            nod->Release();
        }
        ForgetFids();
    }
    if (!loaded)
    {
        FuzzCheck(Read(input) == nullptr);
        ForgetFids();
    }
    return 0;
}
