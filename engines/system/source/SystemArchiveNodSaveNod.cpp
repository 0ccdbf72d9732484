// SystemArchiveNod_SaveNod: the save of a nod into its own fid, for callers
// that hold no archive of their own.
#include "SystemArchiveNod.h"
#include "SystemResolveFidName.h"

bool SystemArchiveNod_SaveNod(CMwNod* nod, u32 saveMode, bool onlyIfChanged)
{
    if (!nod)
        return false;
    CSystemArchiveNod archive;
    return archive.DoSave(nod, saveMode, SystemLoadMode_Full, onlyIfChanged);
}
