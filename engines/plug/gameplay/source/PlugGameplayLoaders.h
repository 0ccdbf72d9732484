#pragma once
// Loaders by class of the files gameplay models name: each loads the fid's
// nod through an object-file reader with the given load mode and keeps it
// only when it is of its class; otherwise the nod is released and the load
// fails. In every case the reference is re-pointed, to the kept nod or to
// null. True for a kept nod.

#include "ClassicTypes.h"

class CMwNod;
class CSystemFid;

bool CPlugBulletModel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
bool CPlugSkel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
bool CPlugSurface_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
bool CPlugVisEntFxModel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
bool CPlugParticleEmitterModel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
bool CPlugSound_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
bool PlugFileSnd_LoadRef(CMwNod*& ref, CSystemFid* fid, u32 loadMode);
