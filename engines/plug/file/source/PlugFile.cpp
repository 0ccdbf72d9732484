/*
 * Runs an import as open, read and close, then falls back to the class's substitute content when
 * any step yields nothing. The fid's loader lends the buffer, the virtual ImportFromBuffer
 * consumes it, and the same loader takes it back. The remaining virtual operations are neutral
 * defaults that report failure or zero.
 */
#include "PlugFile.h"

#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"
#include "PlugFileTextScript.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"

namespace
{

// The standard rows of the extension table, in registration order (a later
// row wins over an earlier one that also ends the name).
constexpr SPlugFileClassEntry StandardExtensions[] = {
    {".Script.txt", PlugClassId_FileTextScript, nullptr},
};

} // namespace

CPlugFile::CPlugFile()
{
}

CPlugFile::~CPlugFile()
{
}

MW_DEFINE_CLASS(CPlugFile, PlugClassId_File, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFile);

bool CPlugFile::ImportFromFid(CSystemFid* fid)
{
    CSystemFidLoader* loader = fid ? fid->Loader : nullptr;
    CClassicBuffer* buffer = loader ? loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
    bool imported = false;
    if (buffer)
    {
        imported = ImportFromBuffer(buffer);
        // Closed whether or not the import succeeded: a loader may count its open buffers, as the
        // zip loader does per head.
        loader->Close(fid, buffer);
    }
    if (imported)
        return true;
    // A null fid gets here too; the line then ends after the colon.
    CFastString line("[PlugFile] Error in file: ");
    if (fid)
    {
        CFastStringInt name;
        fid->GetFullName(name, false, false);
        CFastString utf8;
        name.GetUtf8(utf8);
        line.Append(utf8.GetText(), utf8.GetLength());
    }
    ClassicLog_LogLine(line.GetText());
    return MakeFallbackContent();
}

bool CPlugFile::MakeFallbackContent()
{
    return false;
}

bool CPlugFile::Import(CSystemFid*)
{
    return false;
}

bool CPlugFile::ImportFromBuffer(CClassicBuffer*)
{
    return false;
}

bool CPlugFile::ExportToBuffer(CClassicBuffer*)
{
    return false;
}

u32 CPlugFile::GetDataSize()
{
    return 0;
}

void PlugFile_InitExtensionTable()
{
    // Clearing drops the rows of other areas as well, so this must run before they register
    // theirs.
    PlugFile_ClearFileClasses();
    for (const SPlugFileClassEntry& row : StandardExtensions)
        PlugFile_RegisterFileClass(row.Suffix, row.ClassId, row.Refine);
}

MW_DEFINE_NO_MEMBERS(CPlugFile);
