// Fuzz target of the zip container: the input is a zip archive. Its table is
// read, the entries are installed under a folder and each installed entry is
// read through its fid; then everything is uninstalled. Nothing may crash or
// read outside the archive; an entry that reads gives exactly its declared
// size, and after the uninstall no fid keeps the zip's loader.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "FastStringInt.h"
#include "MwEngineMain.h"
#include "PlugFileZip.h"
#include "SystemEngine.h"
#include "SystemFidContainer.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

CSystemEngine* Engine = nullptr;
CSystemFids* Folder = nullptr;

void Start()
{
    static const bool started = [] {
        Fuzz_StartEnginesAndRegistry();
        CMwEngineMain* main = new CMwEngineMain();
        main->AddRef();
        Engine = new CSystemEngine();
        FuzzCheck(main->AddEngine(MwEngineId_System, Engine));
        CFastStringInt path;
        path.SetUtf8(":temp:\\Zip\\", 11);
        Folder = Engine->CreateFolderByPath(nullptr, path.GetView());
        FuzzCheck(Folder != nullptr);
        return true;
    }();
    (void)started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x100000)
        return 0;
    Start();
    CPlugFileZip* zip = new CPlugFileZip();
    zip->AddRef();
    if (zip->ReadArchive(std::string(reinterpret_cast<const char*>(data), size), nullptr))
    {
        zip->InstallFids(Folder, 1, 0);
        CSystemFidContainer& container = *zip->Container;
        for (u32 i = 0; i < container.Entries.Count; i++)
        {
            CSystemFid* fid = container.Entries[i].Fid;
            if (!fid)
                continue;
            FuzzCheck(fid->Loader == &zip->Loader);
            CClassicBuffer* buffer = zip->Loader.Open(fid, SystemFidOpen_Read, 0);
            if (buffer)
                FuzzCheck(buffer->GetSize() == container.Entries[i].Size);
            zip->Loader.Close(fid, buffer);
        }
        CFastBuffer<CSystemFid*> fids;
        Folder->CollectFids(fids, false);
        zip->UninstallFids(nullptr);
        for (u32 i = 0; i < fids.Count; i++)
            FuzzCheck(fids[i]->Loader != &zip->Loader);
    }
    zip->Release();
    return 0;
}
