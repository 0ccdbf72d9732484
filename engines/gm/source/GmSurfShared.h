#pragma once
// Small archive steps and record initialisers that the collision code shares
// with the gameplay models and the physics model.

#include "GmVec.h"

class CClassicArchive;

// x, y, z as three f32 through CClassicArchive::DoReal.
void GmVec3_Archive(GmVec3& v, CClassicArchive* archive);
// Six consecutive f32 through CClassicArchive::DoReal.
void GmReal6_Archive(f32 values[6], CClassicArchive* archive);
// (1, 0, 10): the default record the physics model's defaults copy.
GmVec3& GmVec3_SetOneZeroTen(GmVec3& v);
// A record set so at static initialisation.
extern const GmVec3 GmVec3_OneZeroTen;
void GmReal6_SetZero(f32 values[6]);
