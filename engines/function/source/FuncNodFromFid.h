#pragma once
// Loading the nod a file identifier stands for, through a short-lived
// object-file reader: any nod, or a material kept in a counted reference.

#include "ClassicTypes.h"

class CMwNod;
class CSystemFid;

// The class id of the materials CFunc_SetNodRefFromFid accepts.
constexpr u32 FuncClassId_PlugMaterial = 0x09079000u;

// Loads fid's nod into *out with the load mode flags (or gives the nod already
// loaded from it). The load's answer: 0 for a failure (a null or missing fid
// included).
u32 SystemArchiveNod_LoadNodFromFid(CMwNod** out, CSystemFid* fid, u32 flags);

// Loads fid's nod and keeps it in *ref (counted: the new nod gains a
// reference, the old one loses its) only when it is a material. A nod of
// another class is dropped (deleted when nothing else holds it) and the answer
// is 0; a failed load empties *ref as well.
u32 CFunc_SetNodRefFromFid(CMwNod** ref, CSystemFid* fid, u32 flags);
