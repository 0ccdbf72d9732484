// Fuzz target of the names that pack descriptions and redirects hand to the
// pack manager: each line of the input is resolved as a file and as a folder
// reference inside an installed pack (a container whose entries lie in a
// folder of their own), inside a pack that is not there (its name taken from
// the line as well), and under the roots without a pack. Nothing may crash;
// whatever a name holds, a reference inside the installed pack gives a fid or
// folder of the pack's own folder (or the pack's own file for "." and "*"
// names), a pack that is not there gives nothing, and nothing is created.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugFileClassTable.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemPackDesc.h"
#include "SystemPackManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// Stand-ins for the container file classes: the base, and a pack file whose
// entries are the folder it is installed to.
class CFuzzFidContainer : public CMwNod
{
    MW_DECLARE_CLASS(CFuzzFidContainer, CMwNod)
};
class CFuzzPackFile : public CFuzzFidContainer
{
    MW_DECLARE_CLASS(CFuzzPackFile, CFuzzFidContainer)
public:
    bool ImportFromFid(CSystemFid*) override { return true; }
    CSystemFids* InstallRoot = nullptr;
};

} // namespace

MW_DEFINE_CLASS(CFuzzFidContainer, PlugClassId_FileFidContainer, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CFuzzFidContainer);
MW_DEFINE_NO_MEMBERS(CFuzzFidContainer);
MW_DEFINE_CLASS(CFuzzPackFile, 0x2D0E1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CFuzzPackFile);
MW_DEFINE_NO_MEMBERS(CFuzzPackFile);

namespace
{

CSystemEngine* Engine = nullptr;
CSystemPackManager* Manager = nullptr;
CSystemFids* Installed = nullptr;
CSystemPackDesc* Pack = nullptr;
CSystemPackDesc* Absent = nullptr;
u32 FolderCount = 0;
u32 FidCount = 0;

CFastStringInt Wide(const char* text)
{
    CFastStringInt out;
    out.SetUtf8(text, u32(std::char_traits<char>::length(text)));
    return out;
}

void CountTree(const CSystemFids* folder, u32& folders, u32& fids)
{
    folders++;
    fids += folder->Leaves.Count;
    for (const CSystemFids* sub : folder->Trees)
        CountTree(sub, folders, fids);
}

void Start()
{
    ClassicMainThread_Begin(1);
    CMwId::StaticInit();
    SystemEngine_RegisterClasses();
    CMwClassInfo_Register(&CFuzzFidContainer::ClassInfo);
    CMwClassInfo_Register(&CFuzzPackFile::ClassInfo);
    FuzzCheck(CMwNod::MwNod_StaticInit());
    MwMembers_StaticInit();
    CMwEngineMain* main = new CMwEngineMain();
    main->AddRef();
    Engine = new CSystemEngine();
    FuzzCheck(main->AddEngine(MwEngineId_System, Engine));
    Engine->SetGameDataFolder(Engine->CreateFolderByPath(nullptr, Wide(":temp:\\GameData\\").GetView()));
    Manager = SystemEngine_GetPackManager();
    FuzzCheck(Manager != nullptr);
    PlugFile_RegisterFileClass(".Pack.Fuzz", CFuzzPackFile::ClassInfo.ClassId);

    // The pack's entries: a few files and folders of their own.
    Installed = Engine->CreateFolderByPath(nullptr, Wide(":temp:\\Installed\\").GetView());
    FuzzCheck(Installed != nullptr);
    for (const char* name : {"Rock.tga", "Media\\Wood.dds", "Media\\Deep\\Car.Mesh.hvk", "a b.txt"})
        FuzzCheck(Installed->CreateFidByPath(Wide(name).GetView(), nullptr, false) != nullptr);
    Engine->CreateFidByPath(nullptr, Wide(":temp:\\Outside\\Secret.txt").GetView());
    static CSystemFids* const installTo = Installed;
    SSystemPackContainerHooks hooks;
    hooks.GetInstallRoot = [](CMwNod* container) { return static_cast<CFuzzPackFile*>(container)->InstallRoot; };
    hooks.InstallFids = [](CMwNod* container, CSystemFids*, u32, u32) {
        static_cast<CFuzzPackFile*>(container)->InstallRoot = installTo;
    };
    hooks.UninstallFids = [](CMwNod* container, CFastBuffer<CSystemFid*>*) {
        static_cast<CFuzzPackFile*>(container)->InstallRoot = nullptr;
    };
    SystemPackDesc_SetContainerHooks(hooks);

    Pack = new CSystemPackDesc();
    Pack->Name = Wide("Skins.Pack.Fuzz");
    Pack->Checksum[0] = 7;
    Pack->SetFid(Engine->CreateFidByPath(nullptr, Wide(":temp:\\Packs\\Skins.Pack.Fuzz").GetView()));
    FuzzCheck(Pack->Fid != nullptr && Manager->AddPack(Pack));
    Absent = new CSystemPackDesc();
    Absent->Checksum[0] = 7;
    FuzzCheck(Manager->AddPack(Absent));
    // Installed once, on first use (the install makes its folder then).
    CSystemFids* folder = nullptr;
    CSystemFid* fid = nullptr;
    Pack->GetLocation(&folder, &fid);
    FuzzCheck(folder == Installed);
    CountTree(Engine->GetRoot(SystemFidRoot_Temp), FolderCount, FidCount);
}

bool InPack(const CSystemFid* fid)
{
    return fid == Pack->Fid || (fid->Parent && Installed->IsSameOrParentOf(fid->Parent));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Start();
        return true;
    }();
    (void)started;
    if (size > 0x4000)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    for (std::size_t begin = 0; begin <= size;)
    {
        std::size_t end = begin;
        while (end < size && text[end] != '\n')
            end++;
        CFastString name;
        name.Set(text + begin, u32(end - begin));
        Absent->Name.SetUtf8(text + begin, u32(end - begin));
        for (const u32 classId : {MwClassId_None, CFuzzPackFile::ClassInfo.ClassId})
            for (const bool strict : {true, false})
            {
                bool notFound = false;
                if (CSystemFid* fid = Manager->ResolveFidName(Pack, name, classId, &notFound, strict))
                    FuzzCheck(InPack(fid));
                FuzzCheck(Manager->ResolveFidName(Absent, name, classId, &notFound, strict) == nullptr);
                // Without a pack only what the tree holds is found.
                Manager->ResolveFidName(nullptr, name, classId, &notFound, strict);
            }
        if (CSystemFid* fid = Manager->ResolveFid(Pack, name, MwClassId_None, nullptr, nullptr))
            FuzzCheck(InPack(fid));
        if (CSystemFids* folder = Manager->ResolveFolder(Pack, name, nullptr))
            FuzzCheck(Installed->IsSameOrParentOf(folder));
        FuzzCheck(Manager->ResolveFolder(Absent, name, nullptr) == nullptr);
        begin = end + 1;
    }
    u32 folders = 0;
    u32 fids = 0;
    CountTree(Engine->GetRoot(SystemFidRoot_Temp), folders, fids);
    FuzzCheck(folders == FolderCount && fids == FidCount);
    return 0;
}
