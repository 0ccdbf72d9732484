#include "PlugFile.h"

#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"
#include "PlugFileGPU.h"
#include "PlugFileTextScript.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"

namespace
{

// A ".hlsl" source names its stage at the end of its base name ("Sky_VS.hlsl"):
// vertex and pixel programs get their own classes, a name without a stage is
// read as plain text, and the other stages stay generic programs.
u32 RefineHlslByStage(const CFastStringIntView& name, u32 classId)
{
    switch (PlugFileGPU_StageFromFileName(name))
    {
    case PlugGpuStage_Vertex:
        return PlugClassId_FileVHlsl;
    case PlugGpuStage_Pixel:
        return PlugClassId_FilePHlsl;
    case PlugGpuStage_Unknown:
        return PlugClassId_FileText;
    default:
        return classId;
    }
}

// The standard rows of the extension table, in registration order (a later
// row wins over an earlier one that also ends the name).
constexpr SPlugFileClassEntry StandardExtensions[] = {
    {".vhlsl.txt", PlugClassId_FileVHlsl, nullptr},
    {".vhlsl.cry", PlugClassId_FileVHlsl, nullptr},
    {".phlsl.txt", PlugClassId_FilePHlsl, nullptr},
    {".phlsl.cry", PlugClassId_FilePHlsl, nullptr},
    {".hlsl", PlugClassId_FileGPU, &RefineHlslByStage},
    {".Script.txt", PlugClassId_FileTextScript, nullptr},
};

} // namespace

CPlugFile::CPlugFile()
{
}

CPlugFile::~CPlugFile()
{
}

MW_DEFINE_CLASS(CPlugFile, 0x09020000, "CPlugFile", MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFile);

bool CPlugFile::ImportFromFid(CSystemFid* fid)
{
    CSystemFidLoader* loader = fid ? fid->Loader : nullptr;
    CClassicBuffer* buffer = loader ? loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
    bool imported = false;
    if (buffer)
    {
        imported = ImportFromBuffer(buffer);
        loader->Close(fid, buffer);
    }
    if (imported)
        return true;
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
    PlugFile_ClearFileClasses();
    for (const SPlugFileClassEntry& row : StandardExtensions)
        PlugFile_RegisterFileClass(row.Suffix, row.ClassId, row.Refine);
}

MW_DEFINE_NO_MEMBERS(CPlugFile);
