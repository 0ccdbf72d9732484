#include "MwCmdBuffer.h"

#include "MwArrayContainer.h"
#include "MwCmd.h"
#include "MwMemberTable.h"

// Room made for lists and commands before any is added.
constexpr u32 MwCmdBuffer_ListRoom = 10;
constexpr u32 MwCmdBuffer_ItemRoom = 10;

CMwCmdBuffer::CMwCmdBuffer() : Lists(MwCmdBuffer_ListRoom, MwCmdBuffer_ItemRoom)
{
    Lists.SetListCount(1);
}

CMwCmdBuffer::~CMwCmdBuffer()
{
    // The commands are taken out of the lists first, so that their Uninstall
    // finds nothing left to remove here and marks nothing for a later run.
    CFastBuffer<CMwCmd*> commands;
    commands.Copy(Lists.Items);
    Lists.Clear();
    for (CMwCmd* cmd : commands)
    {
        cmd->Uninstall();
        if (cmd->CmdBuffer == this)
            cmd->CmdBuffer = nullptr;
        cmd->Release();
    }
}

MW_DEFINE_CLASS(CMwCmdBuffer, 0x0101C000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CMwCmdBuffer);

void CMwCmdBuffer::AddCommand(CMwCmd* cmd)
{
    if (cmd->CmdFlags & MwCmdFlag_RemovalPending)
        return;
    u32 list = 0;
    for (u32 l = 1; l < Lists.GetListCount(); l++)
        if (Lists.GetCount(l) < Lists.GetCount(list))
            list = l;
    if (!Lists.AddValue(cmd, list))
        return;
    cmd->AddRef();
    if (s32(list) == CurrentList)
        ToRun++;
}

void CMwCmdBuffer::RemoveCommand(CMwCmd* cmd)
{
    u32 list = 0;
    u32 position = 0;
    if (!Lists.FindValue(cmd, &list, &position))
    {
        // Not here (any more): there is nothing to remove later either.
        cmd->CmdFlags &= ~MwCmdFlag_RemovalPending;
        return;
    }
    if (s32(list) == CurrentList && s32(position) > Position && position < ToRun)
    {
        ToRun--;
        cmd->CmdFlags &= ~MwCmdFlag_RemovalPending;
        Lists.RemoveItem(position, list);
        cmd->Release();
        return;
    }
    RemovalPending = 1;
}

void CMwCmdBuffer::RemovePendingCommands()
{
    for (u32 list = 0; list < Lists.GetListCount(); list++)
    {
        u32 position = 0;
        while (position < Lists.GetCount(list))
        {
            CMwCmd* cmd = Lists.Get(list, position);
            if (!(cmd->CmdFlags & MwCmdFlag_RemovalPending))
            {
                position++;
                continue;
            }
            // The list's last command takes this position: it is looked at next.
            cmd->CmdFlags &= ~MwCmdFlag_RemovalPending;
            Lists.RemoveItem(position, list);
            cmd->Release();
        }
    }
    RemovalPending = 0;
}

u32 CMwCmdBuffer::Run(u32 list)
{
    if (RemovalPending)
        RemovePendingCommands();
    if (list >= Lists.GetListCount())
        return 0;
    CurrentList = s32(list);
    ToRun = Lists.GetCount(list);
    Position = 0;
    while (u32(Position) < ToRun)
    {
        Lists.Get(list, u32(Position))->Execute();
        Position++;
    }
    return u32(Position);
}

void CMwCmdBuffer::SetListCount(u32 count)
{
    // A buffer keeps at least one list: without one, the references of the
    // commands it holds would have nowhere to be given back from.
    if (count == 0)
        return;
    Lists.SetListCount(count);
}

// Members: "Cmds" views the multi-list as one array of commands in list order.
static_assert(offsetof(CMwCmdMultiList, Lists) == offsetof(SMwMultiListLayout<CMwCmd*>, Lists) &&
                  offsetof(CMwCmdMultiList, Items) == offsetof(SMwMultiListLayout<CMwCmd*>, Items) &&
                  sizeof(SFastMultiListRange) == sizeof(SMwMultiListSpan),
              "the command lists have the layout of a concatenated buffer");

u32 CMwCmdBuffer::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 1))
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<u32>(GetCmdCount());
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CMwCmdBuffer)
    MW_MEMBER_NODREF_ARRAY(0, FastBufferCat, "Cmds", Lists, MwMemberFlags_ReadOnly, "Cmd", CMwCmd),
    MW_MEMBER_VIRTUAL(1, Natural, "CmdCount", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CMwCmdBuffer);
