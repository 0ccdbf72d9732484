#pragma once
// Loading a solid model from a file identifier into a counted pointer.

#include "ClassicTypes.h"

class CMwNod;
class CSystemFid;

// The solid model's class; the class itself lives with the models.
constexpr u32 PlugClassId_Solid2Model = 0x090BB000u;

// Loads fid's nod with the load flags and keeps it in *ref (the new nod gains a
// reference, the old one loses its) when it is a solid model. A nod of another
// class is released (deleted when nothing else holds it), *ref becomes null
// and the answer 0; otherwise the answer is the load's (0 for a failure, which
// empties *ref as well).
u32 CPlugSolid2Model_SetNodRefFromFid(CMwNod** ref, CSystemFid* fid, u32 loadFlags);
