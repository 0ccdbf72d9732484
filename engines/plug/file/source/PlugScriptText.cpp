/*
 * Answers each script lookup with failure, first resetting whichever outputs the caller supplied,
 * so no stale text or fid survives the call.
 */
#include "PlugScriptText.h"

#include "FastString.h"
#include "FastStringView.h"

bool PlugScript_LoadText(u32 rootKinds, s32 rootIndex, const CFastStringIntView& fileName, const u32* context,
                         CFastString* outText, CSystemFid** outFid)
{
    (void)rootKinds;
    (void)rootIndex;
    (void)fileName;
    (void)context;
    if (outText)
        outText->Clear();
    if (outFid)
        *outFid = nullptr;
    return false;
}
