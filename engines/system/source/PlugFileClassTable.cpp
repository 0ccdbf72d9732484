// The file-class table (see the header).
#include "PlugFileClassTable.h"

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "SystemFid.h"
#include "SystemFidFile.h"

#include <cstring>

namespace
{

CFastBuffer<SPlugFileClassEntry>& Table()
{
    // Built at the first call, so a registration made during the static start-up of another source
    // finds a constructed table.
    static CFastBuffer<SPlugFileClassEntry> table;
    return table;
}

// 'T' (84) becomes 't' (116); units outside A to Z, accented letters included, must match exactly.
template <class Unit>
u32 FoldAscii(Unit c)
{
    const u32 unit = u32(c);
    return unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit;
}

// The suffix ends the name, ASCII letters compared without case.
template <class Unit>
bool EndsWithNoCase(const Unit* name, u32 length, const char* suffix)
{
    const u32 suffixLength = u32(std::strlen(suffix));
    if (suffixLength > length)
        return false;
    const Unit* tail = name + (length - suffixLength);
    // The suffix byte goes through unsigned char so that a value above 127 is not sign-extended.
    for (u32 i = 0; i < suffixLength; i++)
        if (FoldAscii(tail[i]) != FoldAscii(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// The entry that decides for the name, or null.
template <class Unit>
const SPlugFileClassEntry* FindEntry(const Unit* name, u32 length)
{
    // Only a name whose extension is short enough has one the table can know.
    u32 lastDot = length;
    // lastDot ends one past the dot: in "Car.Mesh.Gbx" it is 9, so the extension with its dot
    // counts 12 - 8 = 4 characters. Just this last part is limited; a registered suffix such as
    // ".Mesh.Gbx.xml" may be longer than the limit.
    while (lastDot > 0 && name[lastDot - 1] != Unit('.'))
        lastDot--;
    // With no dot lastDot reaches 0 and the name is unknown, even if a suffix without a dot would
    // end it.
    if (lastDot == 0 || length - (lastDot - 1) > PlugFile_MaxExtensionLength)
        return nullptr;

    const CFastBuffer<SPlugFileClassEntry>& table = Table();
    for (u32 i = table.GetCount(); i-- > 0;)
        if (EndsWithNoCase(name, length, table.Items[i].Suffix))
            return &table.Items[i];
    return nullptr;
}

} // namespace

bool PlugFile_RegisterFileClass(const char* suffix, u32 classId, PlugFileClassRefineFunction refine)
{
    if (!suffix || !*suffix)
        return false;
    // Just the pointer is stored, and a suffix registered twice gets two entries, of which the
    // later wins.
    return Table().Add(SPlugFileClassEntry{suffix, classId, refine});
}

void PlugFile_ClearFileClasses()
{
    Table().Free();
}

u32 PlugFile_GetFileClassCount()
{
    return Table().GetCount();
}

u32 PlugFile_ClassIdFromFileName(const CFastStringIntView& name)
{
    const SPlugFileClassEntry* entry = FindEntry(name.GetText(), name.GetLength());
    if (!entry)
        return PlugFile_UnknownClassId;
    return entry->Refine ? entry->Refine(name, entry->ClassId) : entry->ClassId;
}

u32 PlugFile_ClassIdFromFileName(const CFastString& name)
{
    const SPlugFileClassEntry* entry = FindEntry(name.GetText(), name.GetLength());
    if (!entry)
        return PlugFile_UnknownClassId;
    if (!entry->Refine)
        return entry->ClassId;
    // Refine functions read wide names, as fids have them.
    CFastStringInt wide;
    wide.SetUtf8(name.GetText(), name.GetLength());
    return entry->Refine(wide.GetView(), entry->ClassId);
}

u32 PlugFile_ClassIdFromFid(const CSystemFid* fid)
{
    // The class test must come before the cast, since FileName is read as a member of
    // CSystemFidFile.
    if (!fid || !fid->IsA(SystemClassId_FidFile))
        return PlugFile_UnknownClassId;
    return PlugFile_ClassIdFromFileName(static_cast<const CSystemFidFile*>(fid)->FileName.GetView());
}

namespace
{
PlugFileFallbackFunction FallbackFunction = nullptr;
} // namespace

void PlugFile_SetFallbackFunction(PlugFileFallbackFunction function)
{
    // Null takes the function out again, after which CPlugFile_MakeFallbackContent answers false.
    FallbackFunction = function;
}

bool CPlugFile_MakeFallbackContent(CMwNod* fileNod)
{
    return FallbackFunction && fileNod && FallbackFunction(fileNod);
}
