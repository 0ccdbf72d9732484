// Fuzz target of the zip container: the input is a zip archive. Its table is
// read, the entries are installed under a folder and each installed entry is
// read through its fid; then everything is uninstalled. Nothing may crash or
// read outside the archive; an entry that reads gives exactly its declared
// size, and after the uninstall no fid keeps the zip's loader. The same bytes
// read from a file (only where the directory and the entries lie) give the
// same table and the same entries.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "FastStringInt.h"
#include "MwEngineMain.h"
#include "PlugFileZip.h"
#include "SystemEngine.h"
#include "SystemFidContainer.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The archive read again from a file holding the same bytes: the same
// entries, each read the same way.
void CheckFileSource(const std::uint8_t* data, std::size_t size, CPlugFileZip& memory, bool memoryRead)
{
    const int fd = memfd_create("zip", MFD_CLOEXEC);
    FuzzCheck(fd >= 0);
    for (std::size_t done = 0; done < size;)
    {
        const ssize_t wrote = write(fd, data + done, size - done);
        FuzzCheck(wrote > 0);
        done += std::size_t(wrote);
    }
    CPlugFileZip* file = new CPlugFileZip();
    file->AddRef();
    const bool fileRead = file->ReadArchiveFile(fd, size, nullptr);
    FuzzCheck(fileRead == memoryRead);
    if (fileRead)
    {
        FuzzCheck(file->Container->Entries.Count == memory.Container->Entries.Count);
        for (u32 i = 0; i < file->Container->Entries.Count; i++)
        {
            FuzzCheck(file->GetEntryPath(i) == memory.GetEntryPath(i));
            CClassicBufferMemory fromFile, fromMemory;
            std::string whyFile, whyMemory;
            const bool readFile = file->ReadEntry(0, i, fromFile, &whyFile);
            FuzzCheck(readFile == memory.ReadEntry(0, i, fromMemory, &whyMemory));
            FuzzCheck(whyFile == whyMemory);
            FuzzCheck(!readFile || (fromFile.Size == fromMemory.Size &&
                                    std::memcmp(fromFile.Data, fromMemory.Data, fromFile.Size) == 0));
        }
    }
    file->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x100000)
        return 0;
    Start();
    CPlugFileZip* zip = new CPlugFileZip();
    zip->AddRef();
    const bool read = zip->ReadArchive(std::string(reinterpret_cast<const char*>(data), size), nullptr);
    CheckFileSource(data, size, *zip, read);
    if (read)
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
