// The program folder, the ini file and the game folders (see the header).
#include "SystemGameFolders.h"

#include "SystemFile.h"
#include "SystemPath.h"

#include "windows/WinFileSystem.h"

#include <cstring>

// The normalisation of the located folders: folder form, sub-folders, a drive
// and a share prefix kept.
static constexpr u32 SystemGameFolders_NormalizeFlags = SystemPathFlag_FolderForm | SystemPathFlag_SubFolders |
                                                        SystemPathFlag_Rooted | SystemPathFlag_SharePrefix; // 39

// The folder a value without a drive is appended to.
enum ESystemFolderBase
{
    SystemFolderBase_Documents,
    SystemFolderBase_CommonData,
    SystemFolderBase_Program,
    SystemFolderBase_Profile,
};

struct SSystemFolderPlaceholder
{
    const char* Text;
    ESystemFolderBase Base;
};

// In the order they are looked for; the first found wins.
static const SSystemFolderPlaceholder SystemGameFolders_UserPlaceholders[] = {
    {SystemGameFolders_UserDocsPlaceholder, SystemFolderBase_Documents},
    {SystemGameFolders_ExePlaceholder, SystemFolderBase_Program},
};
static const SSystemFolderPlaceholder SystemGameFolders_CommonPlaceholders[] = {
    {SystemGameFolders_CommonDataPlaceholder, SystemFolderBase_CommonData},
    {SystemGameFolders_ExePlaceholder, SystemFolderBase_Program},
};

SSystemGameSettings& SystemGameSettings_Get()
{
    static SSystemGameSettings settings{CFastString(), CFastString(SystemGameFolders_DefaultWindowTitle),
                                        CFastString(), false};
    return settings;
}

static void SystemGameFolders_GetBase(ESystemFolderBase base, const CFastStringInt& program, CFastStringInt& out)
{
    switch (base)
    {
    case SystemFolderBase_Documents:
        CSystemFile::GetDocumentsFolder(out);
        break;
    case SystemFolderBase_CommonData:
        CSystemFile::GetCommonAppDataFolder(out);
        break;
    case SystemFolderBase_Program:
        out.Set(program);
        break;
    case SystemFolderBase_Profile:
        CSystemFile::GetUserProfileFolder(out);
        break;
    }
}

// An absolute Linux path as an engine path; empty when it cannot be one.
static void SystemGameFolders_FromNative(const CFastString& native, CFastStringInt& out)
{
    u16 buffer[WinPath_MaxLength + 1];
    out.Set(buffer, WinPath_FromNative(native.GetText(), buffer, WinPath_MaxLength + 1));
}

// One folder value of the ini file, before its normalisation.
static void SystemGameFolders_ResolveValue(const CFastString& value, const SSystemFolderPlaceholder* placeholders,
                                           u32 placeholderCount, ESystemFolderBase fallback,
                                           const CFastStringInt& program, CFastStringInt& out)
{
    if (value.FindChar(':') != FastString_NotFound)
    {
        out.SetUtf8(value.GetText(), value.GetLength());
        return;
    }
    // The Linux form of a path with a drive.
    if (value.GetText()[0] == '/')
    {
        SystemGameFolders_FromNative(value, out);
        return;
    }
    CFastString rest(value);
    ESystemFolderBase base = fallback;
    for (u32 i = 0; i < placeholderCount; i++)
    {
        const u32 length = u32(std::strlen(placeholders[i].Text));
        const u32 at = rest.Find(placeholders[i].Text, length);
        if (at != FastString_NotFound)
        {
            rest.RemoveRange(at, length);
            base = placeholders[i].Base;
            break;
        }
    }
    SystemGameFolders_GetBase(base, program, out);
    CFastStringInt restWide;
    restWide.SetUtf8(rest.GetText(), rest.GetLength());
    SystemPath_AppendFolder(out, restWide.GetView());
}

static void SystemGameFolders_SetFolder(CFastStringInt& out, const CFastStringInt& base, const char* folder8)
{
    out.Set(base);
    out.AppendAscii(folder8, u32(std::strlen(folder8)));
}

static bool SystemGameFolders_IsEmptyText(const char* text)
{
    return !text || !text[0];
}

bool CSystemEngine_LocateGameFolders(const char* section, const char* iniName, const char* userMode,
                                     SSystemGameFolders& out)
{
    const char* sectionName = section ? section : "";
    CSystemFile::GetProgramFolder(out.Program);
    SystemGameFolders_SetFolder(out.Resource, out.Program, "Resource\\");
    out.User.Clear();
    out.Common.Clear();

    // The ini file beside the program; every ini read goes to it from now on.
    CFastStringInt iniPath(out.Program);
    CFastStringInt name;
    const char* iniName8 = SystemGameFolders_IsEmptyText(iniName) ? SystemGameFolders_DefaultIniName : iniName;
    name.SetUtf8(iniName8, u32(std::strlen(iniName8)));
    iniPath.Append(name);
    CFastString iniPath8;
    CSystemFile::GetPathForCRuntime(iniPath.GetView(), iniPath8, true, 0);
    const CFastString previousSection(SystemIni_GetSection());
    SystemIni_SetFile(iniPath8, previousSection);
    if (!CSystemFile::FileExists(iniPath.GetView()))
        return false;

    SystemIni_SetFile(iniPath8, CFastString(sectionName));
    CFastString userValue;
    SystemIni_ReadString("UserDir", userValue, sectionName);
    CFastString commonValue;
    SystemIni_ReadString("CommonDir", commonValue, "");
    if (commonValue.IsEmpty())
    {
        commonValue.Set(SystemGameFolders_CommonDataPlaceholder);
        commonValue.Append(sectionName);
    }

    SystemGameFolders_ResolveValue(userValue, SystemGameFolders_UserPlaceholders,
                                   u32(sizeof(SystemGameFolders_UserPlaceholders) / sizeof(SSystemFolderPlaceholder)),
                                   SystemFolderBase_Profile, out.Program, out.User);
    SystemGameFolders_ResolveValue(
        commonValue, SystemGameFolders_CommonPlaceholders,
        u32(sizeof(SystemGameFolders_CommonPlaceholders) / sizeof(SSystemFolderPlaceholder)),
        SystemFolderBase_CommonData, out.Program, out.Common);
    // A folder that cannot be normalised is emptied, never cut into another.
    SystemPath_Normalize(out.User, SystemGameFolders_NormalizeFlags);
    SystemPath_Normalize(out.Common, SystemGameFolders_NormalizeFlags);

    if (SystemGameFolders_IsEmptyText(userMode))
        return true;
    const CFastString mode(userMode);
    if (mode.IsEqualNoCase("userdocs"))
        return true;
    if (mode.IsEqualNoCase("exe"))
    {
        SystemGameFolders_SetFolder(out.User, out.Program, "UserData\\");
        SystemGameFolders_SetFolder(out.Common, out.Program, "CommonData\\");
        return true;
    }
    out.User.SetUtf8(mode.GetText(), mode.GetLength());
    SystemPath_Normalize(out.User, SystemGameFolders_NormalizeFlags);
    return true;
}

bool SystemGameSettings_IsTrueText(const CFastString& text)
{
    if (text.IsEqual("1"))
        return true;
    static const char* const TrueWords[] = {"true", "yes", "t", "y"};
    for (const char* word : TrueWords)
        if (text.IsEqualNoCase(word, u32(std::strlen(word))))
            return true;
    return false;
}

void SystemGameSettings_Read(const char* dataDir)
{
    SSystemGameSettings& settings = SystemGameSettings_Get();
    // The current values are the defaults: copied first, since the read
    // replaces the very string they live in.
    const CFastString distro(settings.Distro);
    SystemIni_ReadString("Distro", settings.Distro, distro.GetText());
    const CFastString title(settings.WindowTitle);
    SystemIni_ReadString("WindowTitle", settings.WindowTitle, title.GetText());
    SystemIni_ReadString("DataDir", settings.DataDirName, dataDir);
    if (settings.WindowTitle.IsEmpty())
        settings.WindowTitle.Set(SystemGameFolders_DefaultWindowTitle);
    CFastString autoOpen;
    SystemIni_ReadString("UGCLogAutoOpen", autoOpen, "0");
    settings.UGCLogAutoOpen = SystemGameSettings_IsTrueText(autoOpen);
}

const CFastString& CSystemEngine_GetLanguage()
{
    static CFastString language;
    language.Reserve(10);
    SystemIni_ReadString("Language", language, CSystemFile::GetUserLocaleName());
    return language;
}
