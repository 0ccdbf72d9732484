#pragma once
// PathNodRef: a reference to a file's nod by path, or to a nod itself when the
// path is empty: the DataRef member record {counted nod; wide text}, with its
// archive form: the path (a wide string), then, only when the path is empty,
// the nod as a counted reference.
//
// A reference by path stores only its path, even when its nod is loaded, and
// reads back with a null nod until its owner resolves it.

#include "MwClassId.h"
#include "MwParamNods.h"

class CClassicArchive;

struct PathNodRef : SMwParamDataRef
{
    // classId: the class a held nod must be of (MwClassId_None: any); a nod
    // of another class read from a file is dropped and fails the load. chunkId
    // names the chunk in that log line.
    void Archive(CClassicArchive* archive, u32 classId = MwClassId_None, u32 chunkId = 0);
    // The nod held directly: the path is emptied first (a held nod and a path
    // never stand together).
    void SetNod(CMwNod* nod);
    // Nod released, path emptied.
    void Clear();
    bool IsEmpty() const { return !Nod && Text.GetLength() == 0; }
    // Whether the path may be looked up below a data folder: a path from a file
    // with a ".." part, a leading separator, a root or a drive is not (the
    // owner logs it and leaves the nod null).
    bool HasSafePath() const;
};
