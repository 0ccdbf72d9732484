#pragma once
// CCorruptedLoadFromFidException: what a short or corrupt read throws while an
// object file is being loaded. The loader (CSystemArchiveNod::DoLoadFromFid)
// installs the archive layer's read-failure hook for the duration of the load
// (SystemArchiveNod_ReadFailureHook); every read failure of the archive, the
// chunk loop and the arrays goes through that hook, so the first failure
// unwinds straight back to the loader, which fails the load, closes the stream
// and deletes what it built.
//
// Nothing outside the object-file loader catches it. Code that reads through
// an archive keeps what it allocates in holders, since a read may unwind. The
// animation file's records throw one other exception of their own,
// SPlugAnimRefused (PlugAnimFileItem.h), which the animation file's body
// reader catches before it leaves the class; the nod pool throws
// std::bad_alloc as operator new does.

#include "ClassicTypes.h"

class CCorruptedLoadFromFidException
{
public:
    CCorruptedLoadFromFidException() = default;
};

// The read-failure hook of loads: throws CCorruptedLoadFromFidException.
u32 SystemArchiveNod_ReadFailureHook();
