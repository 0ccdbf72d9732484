#pragma once
// Archive helpers of the world data classes (traffic, body graphs, trains).

#include "ClassicTypes.h"
#include "FastBuffer.h"

class CClassicArchive;
class CMwNod;

// A list of counted references as the world data stores it: u32 10 (written
// as 10, not looked at when read), then the count and each reference, which
// must be of classId (MwClassId_None: any). False when the read failed.
bool PlugWorld_ArchiveNodArray(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods, u32 classId, u32 chunkId);
