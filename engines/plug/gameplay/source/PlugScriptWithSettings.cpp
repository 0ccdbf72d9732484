/*
 * Keeps a script and a list of setting nods in step with what the script declares. A chunk read, a
 * set of the script member and the update action all end in UpdateSettings, which asks the seam
 * for the declarations and hands them to ApplyDeclarations, where a new list takes over matching
 * old values. The setting nods are opaque here: they are created through the seam, and their
 * fields are reached through the pointers it gives out. The script and the list entries are
 * counted references, given back by the destructor.
 */
#include "PlugScriptWithSettings.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "IClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugFileTextScript.h"
#include "PlugGameplayArchive.h"
#include "PlugScriptSettingsSeam.h"
#include "SystemFid.h"
#include "SystemFidFile.h"

#include <cstring>

namespace
{

constexpr u32 ChunkId_Settings = 0x09083000;
constexpr u32 Member_Script = 0;

// Gathers the compiler's report, for the one log line that names the script.
class CReportCollector final : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override
    {
        if (len)
            Text.Append(text, len);
    }

    CFastString Text;
};

// Name and type first (8 bytes at least) for every setting of a stream.
constexpr u32 SettingMinBytes = 8;

// The type must already be in place when this runs, since it picks the one value that is streamed.
// With type 2 only the real is read or written, and the other values keep what they had.
void ArchiveValue(CClassicArchive* archive, const SPlugScriptSettingFields& fields)
{
    switch (*fields.Type)
    {
        case 0: archive->DoBool(fields.Boolean); break;
        case 1: archive->DoInteger(fields.Integer); break;
        case 2: archive->DoReal(fields.Real); break;
        case 3: archive->DoStringInt(fields.Text); break;
        default: break; // stored with its name and type only
    }
}

// The first setting of that name decides: of another type it is no match.
CMwNod* FindMatch(const CFastBuffer<CMwNod*>& settings, const SPlugScriptSettingDecl& declaration)
{
    for (u32 i = 0; i < settings.Count; i++)
    {
        SPlugScriptSettingFields fields;
        if (!settings[i] || !PlugScriptSettingsSeam_Get().GetFields(settings[i], &fields))
            continue;
        // The lengths are compared first, so memcmp stays inside both names. The match is by byte,
        // so case counts.
        if (fields.Name->GetLength() != declaration.Name.GetLength() ||
            std::memcmp(fields.Name->GetText(), declaration.Name.GetText(), declaration.Name.GetLength()) != 0)
            continue;
        // An old "Speed" of type 1 against a declared "Speed" of type 2 gives null, even if a
        // later entry has type 2, and the declared default then stands.
        return *fields.Type == declaration.Type ? settings[i] : nullptr;
    }
    return nullptr;
}

// Copies every value slot whatever the type is; the name and type of the target are left alone, so
// both sides should already agree on them.
void CopyValue(const SPlugScriptSettingFields& from, const SPlugScriptSettingFields& to)
{
    *to.Boolean = *from.Boolean;
    *to.Integer = *from.Integer;
    *to.Real = *from.Real;
    to.Text->Set(*from.Text);
}

} // namespace

CPlugScriptWithSettings::CPlugScriptWithSettings() {}

CPlugScriptWithSettings::~CPlugScriptWithSettings()
{
    MwNodBuffer_ReleaseAll(Settings);
    MwNod_SetRef(Script, nullptr);
}

MW_DEFINE_CLASS(CPlugScriptWithSettings, 0x09083000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CPlugScriptWithSettings, {ChunkId_Settings, MwChunk_ReadWrite});

void CPlugScriptWithSettings::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != ChunkId_Settings)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A script of another class cannot be compiled: the load fails.
    PlugGameplay_DoClassRef(archive, Script, PlugClassId_FileTextScript, chunkId);
    ArchiveSettings(archive);
    // The stored values must be in Settings before this runs, because the update matches them
    // against the declarations. A write changes nothing in the list.
    if (!archive->IsWriting)
        UpdateSettings();
}

void CPlugScriptWithSettings::ArchiveSettings(CClassicArchive* archive)
{
    u32 count = Settings.Count;
    archive->DoNat32(&count);
    u32 unused = 0;
    if (!archive->IsWriting)
    {
        MwNodBuffer_ReleaseAll(Settings);
        // The count comes from the stream, so it is checked before the list is sized by it: 100
        // settings call for at least 800 bytes.
        if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, SettingMinBytes))
            return;
        // Setting nods can be made only through the seam, so a stored list that is not empty fails
        // the read without it. A count of 0 still loads.
        if (count && !PlugScriptSettingsSeam_IsInstalled())
        {
            ClassicLog_LogLinef("[Plug] ChunkId: %08X holds %u script settings, which need the script engine",
                                ChunkId_Settings, count);
            ClassicArchive_OnReadFailure();
            return;
        }
        if (!Settings.SetCount(count))
            return;
        // MwNod_SetRef replaces what a slot holds, so each slot needs to be a defined null before
        // the loop below.
        for (u32 i = 0; i < count; i++)
            Settings[i] = nullptr;
    }
    archive->DoNat32(&unused);
    for (u32 i = 0; i < count; i++)
    {
        // On a read the slot gets a new nod first, and the stream then fills it through the field
        // pointers.
        if (!archive->IsWriting)
            MwNod_SetRef(Settings[i], PlugScriptSettingsSeam_Get().CreateSetting());
        SPlugScriptSettingFields fields;
        if (!Settings[i] || !PlugScriptSettingsSeam_Get().GetFields(Settings[i], &fields))
            continue;
        archive->DoString(fields.Name);
        archive->DoNat32(fields.Type);
        ArchiveValue(archive, fields);
    }
}

void CPlugScriptWithSettings::SetScript(CMwNod* script)
{
    MwNod_SetRef(Script, script);
}

void CPlugScriptWithSettings::SetDefaultContent()
{
    // The local reference keeps the new script alive until Script holds its own.
    CMwNodRef script(new CPlugFileTextScript());
    SetScript(script.Get());
}

void CPlugScriptWithSettings::UpdateSettings()
{
    // A null script and a nod of another class both end up here as null, and both empty the list.
    CPlugFileTextScript* script = MwNod_Cast<CPlugFileTextScript>(Script);
    if (!script)
    {
        MwNodBuffer_ReleaseAll(Settings);
        Settings.SetCount(0);
        return;
    }
    // Tested after the missing script: without the seam a missing script still clears the list,
    // while a present one leaves it untouched.
    if (!PlugScriptSettingsSeam_IsInstalled())
        return;
    // Stays empty for a script that has no file; the name serves the compiler's messages and the
    // log line.
    CFastStringInt fileName;
    if (const CFastStringInt* name = script->Fid ? CSystemFid_GetFileName(script->Fid) : nullptr)
        fileName.Set(*name);
    CFastBuffer<SPlugScriptSettingDecl> declarations;
    CReportCollector report;
    if (!PlugScriptSettingsSeam_Get().ListDeclarations(script->GetText(), fileName.GetView(), &declarations, &report))
    {
        CFastString utf8;
        fileName.GetUtf8(utf8);
        ClassicLog_LogLinef("[Plug] script \"%s\" does not compile, its settings are kept: %s", utf8.GetText(),
                            report.Text.GetText());
        return;
    }
    ApplyDeclarations(declarations);
}

void CPlugScriptWithSettings::ApplyDeclarations(const CFastBuffer<SPlugScriptSettingDecl>& declarations)
{
    // The new list is built to the side, because FindMatch still searches the old Settings for
    // each declaration.
    CFastBuffer<CMwNod*> fresh;
    for (u32 i = 0; i < declarations.Count; i++)
    {
        const SPlugScriptSettingDecl& declaration = declarations[i];
        CMwNodRef setting(PlugScriptSettingsSeam_Get().CreateSetting());
        SPlugScriptSettingFields fields;
        // A setting that the seam cannot make or open is left out, so the list can be shorter than
        // the declarations.
        if (!setting.Get() || !PlugScriptSettingsSeam_Get().GetFields(setting.Get(), &fields))
            continue;
        // The declared defaults go in first, and a matching old setting then overwrites them. With
        // a default integer of 10 and an old value of 25 under the same name and type, the new nod
        // ends with 25; with no match it keeps 10. An old setting whose name is no longer declared
        // is not carried over.
        fields.Name->Set(declaration.Name);
        *fields.Type = declaration.Type;
        *fields.Boolean = declaration.Boolean;
        *fields.Integer = declaration.Integer;
        *fields.Real = declaration.Real;
        fields.Text->Set(declaration.Text);
        SPlugScriptSettingFields matched;
        if (CMwNod* match = FindMatch(Settings, declaration);
            match && PlugScriptSettingsSeam_Get().GetFields(match, &matched))
            CopyValue(matched, fields);
        MwNodBuffer_AddNod(fresh, setting.Get());
    }
    MwNodBuffer_ReleaseAll(Settings);
    Settings.SetCount(0);
    // Settings takes its own reference to each nod before fresh gives up the one it holds, so the
    // nods live through the handover.
    for (u32 i = 0; i < fresh.Count; i++)
        MwNodBuffer_AddNod(Settings, fresh[i]);
    MwNodBuffer_ReleaseAll(fresh);
}

u32 CPlugScriptWithSettings::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, Member_Script))
        return Super::SetParam(path, value);
    path->PopMember();
    // A path that ends here replaces the script itself; a longer one sets something inside the
    // script.
    if (!path->HasMore())
    {
        // Only a script file can be compiled.
        CMwNod* nod = const_cast<CMwNod*>(static_cast<const CMwNod*>(value));
        // Null passes this test: it clears the script, and the update then empties the list.
        if (nod && !nod->IsA(PlugClassId_FileTextScript))
            return MwParam_BadPath;
        SetScript(nod);
        UpdateSettings();
        return MwParam_Ok;
    }
    const u32 result = CMwParamNodRef_SetByPath(&Script, path, value);
    // A set inside the script can change its declarations, so the list is rebuilt here too,
    // whatever the result was.
    UpdateSettings();
    return result;
}

MW_BEGIN_MEMBERS(CPlugScriptWithSettings)
MW_MEMBER_NODREF(0, "Script", Script, MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet,
                 CPlugFileTextScript),
    MW_MEMBER_NODREF_ARRAY(1, FastBuffer, "Settings", Settings, MwMemberFlags_ReadOnly, "Setting", CMwNod),
    MW_MEMBER_ACTION(2, "UpdateSettingsFromScript", UpdateSettings), MW_END_MEMBERS(CPlugScriptWithSettings);
