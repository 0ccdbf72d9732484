#pragma once
// CMwCmd: a command, the small nod that sits in a command buffer and runs
// whenever its buffer runs (MwCmdBuffer.h).
//
// Ownership: the buffer a command is installed in holds one counted reference
// on it; CmdBuffer itself is not counted. Whoever keeps a command beyond its
// buffer's life (to uninstall it later) holds a reference of its own, or the
// command goes with its buffer.

#include "MwNod.h"

class CMwCmdBuffer;

// CmdFlags.
constexpr u32 MwCmdFlag_Installed = 0x1;
constexpr u32 MwCmdFlag_RemovalPending = 0x2;

class CMwCmd : public CMwNod
{
    MW_DECLARE_CLASS(CMwCmd, CMwNod)
public:
    CMwCmd();
    ~CMwCmd() override;

    // Virtual operations after those of CMwNod, in slot order.
    // The command's work. Empty here.
    virtual void Execute();
    // Into CmdBuffer when not installed yet (nothing without a buffer).
    virtual void Install();
    // Out of CmdBuffer when installed: at once, or at the buffer's next run.
    virtual void Uninstall();

    bool IsInstalled() const { return (CmdFlags & MwCmdFlag_Installed) != 0; }

    // Fields after those of CMwNod.
    CMwCmdBuffer* CmdBuffer = nullptr; // set before installing; not counted
    u32 CmdFlags = 0;
};
