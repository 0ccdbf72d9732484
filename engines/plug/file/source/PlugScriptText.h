#pragma once
// PlugScript_LoadText: the text of a script file found in the data roots, for
// the includes and extends of scripts compiled without a resolver.
//
// The script files and data roots of the Plug engine's file classes are not
// part of this program yet: the lookup answers "not found" for every name.

#include "ClassicTypes.h"

class CFastString;
class CFastStringIntView;
class CSystemFid;

// False with an empty text and no fid: when rootIndex is -1 or rootKinds is
// empty (no lookup asked), and otherwise while no file class can load it.
bool PlugScript_LoadText(u32 rootKinds, s32 rootIndex, const CFastStringIntView& fileName, const u32* context,
                         CFastString* outText, CSystemFid** outFid);
