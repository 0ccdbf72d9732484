/*
 * Stores and changes a reference held by path or by nod, where a path that is not empty takes
 * precedence.
 */
#include "PathNodRef.h"

#include "ClassicArchive.h"
#include "PlugGameplayArchive.h"

void PathNodRef::Archive(CClassicArchive* archive, u32 classId, u32 chunkId)
{
    archive->DoStringInt(&Text);
    if (Text.GetLength() != 0)
    {
        // A nod loaded from the path is its owner's to resolve again.
        if (!archive->IsWriting)
            SMwParamDataRef::SetNod(nullptr);
        return;
    }
    PlugGameplay_DoClassRef(archive, Nod, classId, chunkId);
}

void PathNodRef::SetNod(CMwNod* nod)
{
    if (Text.GetLength() != 0)
        Text.Clear();
    SMwParamDataRef::SetNod(nod);
}

void PathNodRef::Clear()
{
    // A null nod still empties the path, which SetNod does first.
    SetNod(nullptr);
}

bool PathNodRef::HasSafePath() const
{
    return PlugGameplay_IsSafeRelativeName(Text);
}
