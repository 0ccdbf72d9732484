#pragma once
// CMwCmdBlockMain: the retired main script block ("Script.Hvk"), kept so that
// old files that contain one still load: its name, a number and, in full
// streams, its script text are read. Nothing of it is written.

#include "FastString.h"
#include "MwCmdBlock.h"
#include "MwId.h"

class CMwCmdBlockMain : public CMwCmdBlock
{
    MW_DECLARE_CLASS(CMwCmdBlockMain, CMwCmdBlock)
public:
    CMwCmdBlockMain();
    // Releases ThisClassNod.
    ~CMwCmdBlockMain() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &Name; }

    // Fields after those of CMwNod.
    CMwId Name;
    CFastString ScriptText;        // member "ScriptText"
    CMwNod* ThisClassNod = nullptr; // member "ThisClass", counted
    u32 Number = 0;                // the number read with the name
};
