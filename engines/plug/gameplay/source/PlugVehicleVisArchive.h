#pragma once
// Archive helpers of the vehicle visual and camera classes: vectors, runs of
// reals and of untyped references, and the old chunk forms that stored a nod
// only for the file it came from.

#include "ClassicTypes.h"
#include "GmVec.h"

class CClassicArchive;
class CMwNod;
class CSystemFid;

void PlugVehicleVis_DoVec3(CClassicArchive* archive, GmVec3& v);
void PlugVehicleVis_DoReals(CClassicArchive* archive, f32* reals, u32 count);
// Counted references of any class; this program only stores and counts them.
void PlugVehicleVis_DoRefs(CClassicArchive* archive, CMwNod** refs, u32 count);
// A nod read only for the file it was loaded from: the nod is released at
// once, the answer is its file when that file holds it loaded, else null.
CSystemFid* PlugVehicleVis_ReadFidOfNod(CClassicArchive* archive);
// Reals read and dropped (older layouts); writing writes zeros.
void PlugVehicleVis_DropReals(CClassicArchive* archive, u32 count);
void PlugVehicleVis_DropNaturals(CClassicArchive* archive, u32 count);

// Chunks of a retired class id past the last one it had (lastOldChunk) are
// read by no class: answered as such (skippable, not read), so that the chunk
// loop does not take them for the current chunk of the same number and,
// without a skip marker, fails the load on an unknown chunk. True and *flags
// set for such an id; false for every other.
bool PlugVehicleVis_IsUnreadOldChunk(u32 chunkId, u32 lastOldChunk, u32* flags);
