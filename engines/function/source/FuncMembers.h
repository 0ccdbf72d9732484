#pragma once
// How the Function classes serve the members they handle themselves: the
// member entry is consumed, the class's handler runs on the rest of the path,
// and a refusal puts the path back where it stood, so that the caller sees
// the path as it gave it.

#include "MwNodFidRef.h"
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

// A member held as a file reference: a path that goes on continues in the
// nod of the file; at its end the written nod (a member write hands over the
// nod itself) becomes the reference, with its file.
inline u32 FuncMember_SetFidRef(CMwNodFidRef& ref, CMwParamPath* path, const void* value)
{
    if (path->HasMore())
        return ref.SetParam(path, value);
    ref.SetNod(FuncMember_Nod(value));
    return MwParam_Ok;
}
