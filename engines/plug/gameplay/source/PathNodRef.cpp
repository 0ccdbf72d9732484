#include "PathNodRef.h"

#include "ClassicArchive.h"

void PathNodRef::Archive(CClassicArchive* archive)
{
    archive->DoStringInt(&Text);
    if (Text.GetLength() == 0)
        archive->DoNodRef(Nod);
}

void PathNodRef::Clear()
{
    SetNod(nullptr);
    Text.Clear();
}
