#pragma once
// CPlugFileSvg: the SVG drawing of a decal. Its import reads the document
// into the filled shapes of the drawing (PlugSvgReader.h); the geometry area
// turns them into the decal's visual (FileSvg.h).

#include "PlugFile.h"
#include "PlugSvgReader.h"

constexpr u32 PlugClassId_FileSvg = 0x09037000u;

class CPlugFileSvg : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileSvg, CPlugFile)
public:
    CPlugFileSvg();
    ~CPlugFileSvg() override;

    // The whole document; a document that is no SVG drawing fails the import
    // with a log line saying why, and leaves the drawing empty.
    bool ImportFromBuffer(CClassicBuffer* buffer) override;

    SPlugSvgDrawing Drawing;
};

// The extension table's row of the drawings: ".svg".
void PlugFileSvg_RegisterExtensions();
