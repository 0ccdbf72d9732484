#pragma once
// Skeletons from the flat joint lists of the scene importers: joints ordered
// parent first (siblings by name), end joints and excluded joints dropped,
// socket joints turned into sockets, each kept joint linked to its nearest kept
// ancestor.

#include "FastBuffer.h"
#include "GmIso4.h"

class CPlugSkel;
class IClassicLog;

// The joints reachable from the roots, each after its parent, the children of
// one joint by name (A to Z taken as a to z). Deep chains are walked with a
// stack of our own, never with the call stack.
void CPlugSkel_SortJointsParentFirst(const char* const* names, const u16* parents, u32 count, CFastBuffer<u16>& order);

// A new skeleton (no reference taken) or null with a message.
CPlugSkel* CPlugSkel_CreateFromJointList(const char* const* names, u32 count, const u16* parents, u32 parentCount,
                                         const GmIso4* matrices, u32 matrixCount, const char* socketPrefix,
                                         const char* exclusion, bool singleJoint, IClassicLog* log);
