#pragma once
// CMwCmdBuffer: a set of commands run together, split over one or more lists;
// a run executes one list (MwCmdBufferCore.h runs the buffers).
//
// Ownership: each command in the buffer holds one counted reference, taken when
// it is added and given back when it is removed; the buffer's destructor
// uninstalls and releases every command left.
//
// Removal during a run: a command uninstalled while its list runs is removed at
// once when it still lies ahead of the running position (and is then not
// executed); otherwise it is marked, keeps running where it is until the pass
// ends, and is removed at the start of the next run.

#include "FastMultiList.h"
#include "MwNod.h"

class CMwCmd;

// The lists of one command buffer: plain command pointers (counting references
// is the buffer's business).
using CMwCmdMultiList = CFastMultiList<CMwCmd*>;

class CMwCmdBuffer : public CMwNod
{
    MW_DECLARE_CLASS(CMwCmdBuffer, CMwNod)
public:
    // One list, no command.
    CMwCmdBuffer();
    ~CMwCmdBuffer() override;

    // Adds cmd (counted) to the list with the fewest commands, the lowest list
    // number among equals. Nothing for a command whose removal is pending: it
    // is still here and stays.
    void AddCommand(CMwCmd* cmd);
    // Takes cmd out: at once when it lies ahead in the running list, else at
    // the next run.
    void RemoveCommand(CMwCmd* cmd);
    // Runs list: pending removals first, then every command of the list in
    // order. Answers the number of commands run (0 for a list the buffer has not).
    u32 Run(u32 list);
    // The number of lists (new lists are empty; the commands of dropped lists
    // join the new last list). 0 is refused.
    void SetListCount(u32 count);

    // The number of commands of all lists (member "CmdCount").
    u32 GetCmdCount() const { return Lists.GetTotalCount(); }
    // Member "CmdCount": GetCmdCount.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // Fields after those of CMwNod.
    s32 Position = -1;    // position inside the list being run
    s32 CurrentList = -1; // the list being (or last) run
    u32 ToRun = 0;        // commands the current pass runs
    CMwCmdMultiList Lists;
    u32 RemovalPending = 0;

private:
    void RemovePendingCommands();
};
