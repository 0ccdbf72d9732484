// Fuzz target of path normalisation as the command line feeds it: the input is
// split into arguments (one a line), given to the command-line options, and
// every switch value is normalised under every family of flags and resolved
// under a root of the folder tree. Nothing may crash; whatever the input, a
// normalised path holds no ".." component that climbs (past the leading run
// that SystemPathFlag_KeepLeadingUp keeps), no control character, and a name
// resolved under a folder yields a fid or folder that lies inside it.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "FastStringInt.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "SystemCmdLine.h"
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
CSystemFids* Root = nullptr;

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
    const u16 path[] = {':', 't', 'e', 'm', 'p', ':', '\\', 'R', 'o', 'o', 't', '\\'};
    Root = Engine->CreateFolderByPath(nullptr, CFastStringIntView(path, u32(sizeof(path) / sizeof(path[0]))));
    FuzzCheck(Root != nullptr);
}

// The flag families the engine uses, and each with the options that change
// how dots and separators are treated.
const u32 FlagSets[] = {
    0,
    SystemPathFlag_SubFolders,
    SystemPathFlags_Relative,
    SystemPathFlags_DotRelative,
    SystemPathFlags_Folder,
    SystemPathFlag_FolderForm | SystemPathFlags_Relative,
    SystemPathFlags_Relative | SystemPathFlag_SharePrefix | SystemPathFlag_Wildcards,
    SystemPathFlag_SubFolders | SystemPathFlag_NoDotPrefix | SystemPathFlag_NoLengthLimit,
    SystemPathFlags_DotRelative | SystemPathFlag_Rooted | SystemPathFlag_FolderForm,
    SystemPathFlag_FormEncode | SystemPathFlag_SubFolders,
};

void CheckNormalized(const CFastStringInt& path, u32 flags)
{
    const u16* text = path.GetText();
    const u32 length = path.GetLength();
    u32 at = 0;
    if (flags & SystemPathFlag_KeepLeadingUp)
        while (at + 2 < length && text[at] == '.' && text[at + 1] == '.' && text[at + 2] == '\\')
            at += 3;
    for (u32 i = 0; i < length; i++)
        FuzzCheck(text[i] >= 32 && text[i] != 127);
    u32 start = at;
    for (u32 i = at; i < length; i++)
    {
        if (text[i] != '\\')
            continue;
        FuzzCheck(!(i - start == 2 && text[start] == '.' && text[start + 1] == '.'));
        start = i + 1;
    }
}

// The fid lookups take "..\\" as the parent folder, as the engine's own paths
// use it: a name from outside is normalised before it is looked up.
void CheckResolvedInside(const CFastStringInt& value)
{
    if (CSystemFids* folder = Root->CreateFolderByPath(value.GetView(), nullptr, false))
        FuzzCheck(Root->IsSameOrParentOf(folder));
    CFastStringInt normalized = value;
    if (SystemPath_Normalize(normalized, SystemPathFlag_SubFolders))
        if (CSystemFid* fid = Root->CreateFidByPath(normalized.GetView(), nullptr, false))
            FuzzCheck(fid->Parent && Root->IsSameOrParentOf(fid->Parent));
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
    CSystemCmdLine options;
    const char* text = reinterpret_cast<const char*>(data);
    for (std::size_t begin = 0; begin <= size;)
    {
        std::size_t end = begin;
        while (end < size && text[end] != '\n')
            end++;
        CFastStringInt arg;
        arg.SetUtf8(text + begin, u32(end - begin));
        // A bare value is normalised too: the options keep switches only.
        options.AddArg(arg);
        for (u32 flags : FlagSets)
        {
            CFastStringInt path = arg;
            if (SystemPath_Normalize(path, flags))
                CheckNormalized(path, flags);
        }
        CheckResolvedInside(arg);
        begin = end + 1;
    }
    // The switches' values, as the commands take them.
    CFastStringInt all;
    options.ToString(all);
    for (const char* name : {"/in", "/out", "/data", "/user"})
    {
        const CFastStringInt& value = options.GetString(name, u32(std::char_traits<char>::length(name)));
        for (u32 flags : FlagSets)
        {
            CFastStringInt path = value;
            if (SystemPath_Normalize(path, flags))
                CheckNormalized(path, flags);
        }
        CheckResolvedInside(value);
    }
    Root->DeleteContents();
    return 0;
}
