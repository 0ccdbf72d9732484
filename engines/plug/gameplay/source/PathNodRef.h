#pragma once
// PathNodRef: a reference to a file's nod by path, or to a nod itself when the
// path is empty: the DataRef member record {counted nod; wide text}, with its
// archive form: the path (a wide string), then, only when the path is empty,
// the nod as a counted reference.

#include "MwParamNods.h"

class CClassicArchive;

struct PathNodRef : SMwParamDataRef
{
    void Archive(CClassicArchive* archive);
    // Nod released, path emptied.
    void Clear();
    bool IsEmpty() const { return !Nod && Text.GetLength() == 0; }
};
