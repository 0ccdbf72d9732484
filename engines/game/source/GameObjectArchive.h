#pragma once
// Archive pieces the item's visual model and its entity edition store alike:
// the path references, the one light, the "Alive" particle slot, the smash
// particle, the sprites and the visual records.

#include "FastBuffer.h"
#include "FastString.h"
#include "GmVec.h"
#include "PathNodRef.h"
#include "PlugCharVisModelCustom.h"

class CClassicArchive;
class CMwNod;

// The item's one light.
struct SGameLightBall
{
    GmVec3 Pos = {0.f, 0.f, 0.f};
    f32 Radius = 1.f;
    GmVec3 Color = {1.f, 1.f, 1.f};
};

// Five values per record, kept as they are.
// A visual parameter record, stored as the character visual customisation stores its entries.
using SGameVisParam = SCharVisCustomEntry;

// The nod half of a path reference alone, as a counted reference of classId.
void GameObject_DoRefNod(CClassicArchive* archive, PathNodRef& ref, u32 classId, u32 chunkId);
// The path, then the nod only when the path is empty.
void GameObject_DoPathThenNod(CClassicArchive* archive, PathNodRef& ref, u32 classId, u32 chunkId);
// u32 count, then per light a u32 (0, dropped) and its seven floats. The room
// is for one light: a stored count above 1 keeps the first record, reads the
// others into a scratch one and logs it. False when the count runs past the
// stream.
bool GameObject_ArchiveLights(CClassicArchive* archive, SGameLightBall& light, u32& count);
// The slot's path (renamed after the nod's file before writing, when the nod
// has one); its position only when the path is not empty and withPos.
void GameObject_ArchiveParticleAlive(CClassicArchive* archive, CFastStringInt& path, CMwNod* nod, GmVec3& pos,
                                     bool withPos);
// The wide text, then, when it is not empty, an identifier (written
// unassigned, read and dropped).
void GameObject_ArchiveSmashParticle(CClassicArchive* archive, CFastStringInt& ref);
// u32 count (reading re-creates the list), then each path reference.
bool GameObject_ArchiveSprites(CClassicArchive* archive, CFastBuffer<PathNodRef>& sprites, u32 chunkId);
// Whether a path starts with prefix, letters in any case.
bool GameObject_StartsWithNoCase(const CFastStringInt& text, const char* prefix);

// The trigger actions of a physics model or an entity edition: a count, then
// each action at triggerVersion. False when the count is more than the stream
// holds.
bool GameObject_ArchiveTriggers(CClassicArchive* archive, CFastBuffer<CMwNod*>& triggers, s32 triggerVersion);
