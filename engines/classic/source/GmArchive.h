#pragma once
// Archive forms of the math types: one float at a time through
// CClassicArchive::DoReal (so the text form gets one line per float), no header.
// The member forms (GmMat3::Archive, GmIso4::Archive, GmQuat::Archive) are
// declared with their types and defined in GmArchive.cpp.
//
//   GmVec2    x, y
//   GmVec4    x, y, z, w
//   GmMat3    the 9 floats row by row
//   GmIso4    the 9 rotation floats, then the translation x, y, z
//   GmQuat    x, y, z, then w (held w first in memory)
//   u32 pair  first, second, each through DoNat32

#include "GmIso4.h"
#include "GmQuat.h"
#include "GmVec.h"

class CClassicArchive;

void GmVec2_Archive(GmVec2& v, CClassicArchive& archive);
void GmVec4_Archive(GmVec4& v, CClassicArchive& archive);
void ClassicArchive_DoNat32x2(CClassicArchive& archive, u32 pair[2]);
