#pragma once
// How the Function classes serve the members they handle themselves: the
// member entry is consumed, the class's handler runs on the rest of the path,
// and a refusal puts the path back where it stood, so that the caller sees
// the path as it gave it.

#include "MwParam.h"
#include "MwParamPath.h"

template <class TServe>
u32 FuncMember_Serve(CMwParamPath* path, TServe&& serve)
{
    const u8 position = path->Position;
    path->PopMember();
    const u32 result = serve();
    if (result != MwParam_Ok)
        path->Position = position;
    return result;
}

// The nod a member write hands over.
inline CMwNod* FuncMember_Nod(const void* value)
{
    return static_cast<CMwNod*>(const_cast<void*>(value));
}
