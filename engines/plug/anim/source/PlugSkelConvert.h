#pragma once
// The conversion of a humanoid or biped skeleton onto the canonical skeleton
// that the engine's characters share: the joints are matched by name, placed at
// the source joints' bind positions and oriented by fixed rules; a retarget
// record ties the new skeleton to its source, and it gets the canonical set-up.

#include "ClassicTypes.h"
#include "PlugSkelSetup.h"

class CPlugSkel;
class IClassicLog;

// The name column the conversion matches against: 1 biped, any other humanoid.
constexpr u32 PlugSkelNames_Biped = 1;
constexpr u32 PlugSkelNames_Humanoid = 2;

// A new skeleton, or null once every unknown joint and every joint whose
// canonical ancestor is missing has been reported to the log. The source is
// neither changed nor released.
CPlugSkel* Skel_ConvertToTorvuSkel(const CPlugSkel* skel, unsigned nameSet, IClassicLog* log);

// A skeleton of the present canonical joints, in canonical order, at the given
// positions and oriented by the canonical rules; its caches are not computed.
// newToCanonical receives each new joint's canonical index, canonicalToNew each
// canonical joint's new position (0xFFFF when absent). Null when none is present.
CPlugSkel* Skel_BuildCanonicalSkel(const bool present[PlugSkelSetup_CanonicalCount],
                                   const GmVec3 positions[PlugSkelSetup_CanonicalCount],
                                   u16 newToCanonical[PlugSkelSetup_CanonicalCount],
                                   u16 canonicalToNew[PlugSkelSetup_CanonicalCount]);

// Walking the canonical parents up from the joint's parent: the first ancestor
// that is not present, 0xFFFF when all are.
u16 Skel_FindAbsentAncestor(u16 canonical, const u16* parents, const bool* present);
