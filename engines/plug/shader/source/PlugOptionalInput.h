#pragma once
// The optional shader inputs: maps a material may lack. Each is a pair of
// identifiers, the input's name and the same name behind "Skip_"; a set that
// uses an input makes its skip key, and a skip key makes the use flag of the
// programs.

#include "MwId.h"

class CSystemParametrization;

constexpr u32 PlugOptionalInput_Count = 7;

struct SPlugOptionalInput
{
    CMwId Skip;
    CMwId Use;
};

// For each pair whose use flag setB does not hold but setA does: a kind-2
// entry of the skip name with setA's value goes into out.
void PlugOptionalInput_AddSkipsFromUses(const CSystemParametrization& setA, CSystemParametrization& out,
                                        const CSystemParametrization& setB, bool asFlag);
// For each pair whose skip name has a non-zero value in set: the use flag
// (value 1) goes into out.
void PlugOptionalInput_AddUsesFromSkips(const CSystemParametrization& set, CSystemParametrization& out, bool asFlag);

void PlugOptionalInput_InstallIds();
