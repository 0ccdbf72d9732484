// Fuzz target of relative file names, as description files name other files:
// each line of the input is resolved against two data roots, from a
// describing file two folders down the first root, with and without creating
// what is missing. Nothing may crash, and every fid a name resolves to lies
// inside one of the roots (a "./" name may climb from the describing file's
// folder, never above its root).
#include "FuzzSupport.h"
#include "RelFileName.h"

#include "ClassicMainThread.h"
#include "FastStringInt.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemPath.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

CSystemEngine* Engine = nullptr;
CSystemFids* Roots[2] = {nullptr, nullptr};
CSystemFids* Reference = nullptr;

CFastStringInt Wide(const char* text)
{
    CFastStringInt out;
    out.SetUtf8(text, u32(std::char_traits<char>::length(text)));
    return out;
}

void Start()
{
    ClassicMainThread_Begin(1);
    CMwId::StaticInit();
    SystemEngine_RegisterClasses();
    FuzzCheck(CMwNod::MwNod_StaticInit());
    MwMembers_StaticInit();
    CMwEngineMain* main = new CMwEngineMain();
    main->AddRef();
    Engine = new CSystemEngine();
    FuzzCheck(main->AddEngine(MwEngineId_System, Engine));
    Roots[0] = Engine->CreateFolderByPath(nullptr, Wide(":temp:\\A\\").GetView());
    Roots[1] = Engine->CreateFolderByPath(nullptr, Wide(":temp:\\B\\").GetView());
    FuzzCheck(Roots[0] && Roots[1]);
    Reference = Roots[0]->CreateFolderByPath(Wide("Ref\\Sub\\").GetView(), nullptr, false);
    FuzzCheck(Reference != nullptr);
}

bool InsideARoot(const CSystemFid* fid)
{
    for (CSystemFids* root : Roots)
        if (fid->Parent && root->IsSameOrParentOf(fid->Parent))
            return true;
    return false;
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
        CFastStringInt name;
        name.SetUtf8(text + begin, u32(end - begin));
        // The rule alone (no folder): it must answer, whatever the name.
        (void)RelFileName_IsContained(name.GetView());
        for (bool create : {false, true})
        {
            CFastStringInt errors;
            CSystemFid* fid = RelFileName_Resolve(Roots, 2, &Reference, 1, name.GetView(), 0, false, &errors, create);
            FuzzCheck(!fid || InsideARoot(fid));
            FuzzCheck(errors.GetText()[errors.GetLength()] == 0);
        }
        CFastStringInt fixed = name;
        if (SystemPath_FixRelativeName(fixed))
            if (CSystemFid* fid = RelFileName_Resolve(Roots, 2, &Reference, 1, fixed.GetView(), 0, true, nullptr, true))
                FuzzCheck(InsideARoot(fid));
        begin = end + 1;
    }
    // Everything the names made goes; the describing file's folder is made again.
    for (CSystemFids* root : Roots)
        root->DeleteContents();
    Reference = Roots[0]->CreateFolderByPath(Wide("Ref\\Sub\\").GetView(), nullptr, false);
    FuzzCheck(Reference != nullptr);
    return 0;
}
