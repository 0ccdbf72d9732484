#pragma once
// CPlugFile: the base of the Plug classes whose nod is a file of an outside
// format (images, sounds, GPU program sources, text ...): such a nod has no
// chunk stream, it imports its file's bytes. When the import fails the class
// may still offer fallback content, which then counts as loaded.
//
// The file-extension table (PlugFileClassTable.h) tells which of these classes
// reads a file; PlugFile_InitExtensionTable clears it and fills the rows of
// the file classes here, and the classes of the areas above (GPU programs,
// images, containers) add theirs when the engine starts.

#include "Plug.h"

class CClassicBuffer;

constexpr u32 PlugClassId_File = 0x09020000u;
constexpr u32 PlugClassId_FileGPU = 0x09040000u;
constexpr u32 PlugClassId_FileVHlsl = 0x09074000u;
constexpr u32 PlugClassId_FilePHlsl = 0x09077000u;
constexpr u32 PlugClassId_FileText = 0x09041000u;

// The rows the extension table is given room for.
constexpr u32 PlugFile_ExtensionTableReserve = 100;

class CPlugFile : public CPlug
{
    MW_DECLARE_CLASS(CPlugFile, CPlug)
public:
    CPlugFile();
    ~CPlugFile() override;

    // CMwNod: opens the fid's content and imports it (ImportFromBuffer). On
    // failure logs "[PlugFile] Error in file: " with the fid's full name and
    // answers MakeFallbackContent.
    bool ImportFromFid(CSystemFid* fid) override;

    // Virtual operations after those of CPlug, in slot order.
    // Called when the import failed; true: the fallback counts as loaded.
    // Here: false.
    virtual bool MakeFallbackContent();
    // Imports the file behind fid (the fid is already open as buffer when the
    // caller has one). Here: false.
    virtual bool Import(CSystemFid* fid);
    // Reads the content from the buffer. Here: false.
    virtual bool ImportFromBuffer(CClassicBuffer* buffer);
    // Writes the content into the buffer. Here: false.
    virtual bool ExportToBuffer(CClassicBuffer* buffer);
    // The size of the content in memory, in bytes. Here: 0.
    virtual u32 GetDataSize();
};

// Clears the extension table and fills the rows of this area's file classes.
void PlugFile_InitExtensionTable();
