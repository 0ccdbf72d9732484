#pragma once
// CMwNodFidRef: how a nod points at another file. It holds the file's fid and,
// once it was loaded, the nod loaded from it (counted). In the object file only
// the fid travels (CSystemArchiveNod::DoFid, a use-file reference); the nod is
// loaded again on demand (SystemFid_LoadNod).
//
// Ownership: the fid belongs to the folder tree (not counted); the nod is
// counted by the holder and released when it changes or the holder goes.
//
// It carries the object model's prefix but lives in the System engine: what it
// holds is a fid, and loading the nod goes through the System engine's
// loader, both of which stand above the object model.

#include "ClassicTypes.h"

class CClassicArchive;
class CMwNod;
class CMwParamPath;
class CSystemFid;

class CMwNodFidRef
{
public:
    CMwNodFidRef() = default;
    // Releases the nod.
    ~CMwNodFidRef();

    CMwNodFidRef(const CMwNodFidRef&) = delete;
    CMwNodFidRef& operator=(const CMwNodFidRef&) = delete;

    // The fid becomes the nod's own (null when it has none); the new nod is
    // counted and the old one released.
    void SetNod(CMwNod* nod);
    // The held nod is released when it does not belong to the new fid.
    void SetFid(CSystemFid* fid);
    // The fid through the archive's DoFid; when reading, a held nod that does
    // not belong to the fid read is released.
    void Archive(CClassicArchive* archive);
    // Member access: a path that goes on past this member goes on into the
    // nod of the fid (the fid's "Nod" member); otherwise *value (a CMwNod*) is
    // the new nod. Answers as the by-path operations do (0 done, 2 bad path).
    u32 SetParam(CMwParamPath* path, const void* value);

    CSystemFid* Fid = nullptr;
    CMwNod* Nod = nullptr; // counted
};

// The fid's nod: loaded (LoadMode 7) when the holder has none or one of
// another fid, kept (counted, the old one released) and returned. Null when
// the holder has no fid or the load failed.
CMwNod* SystemFid_LoadNod(CMwNodFidRef& ref);
