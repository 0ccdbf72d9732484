#pragma once
// The vocabulary of vehicle part names: process-wide identifiers named when
// the identifier table starts and set back to no name when it shuts down. Of
// these, this program reads the door names (a new shared visual part's doors)
// and the suspension names (after loading); the rest are only named, for the
// vehicle runtime, which this program does not hold.

#include "MwId.h"

constexpr u32 PlugVehicleVis_DoorCount = 4;
constexpr u32 PlugVehicleVis_PartNameCount = 47;
constexpr u32 PlugVehicleVis_PartRenameCount = 21;

struct SVehicleVisLightNames
{
    CMwId Front[4];  // "FRLight", "FLLight", "FRLight1", "FLLight1"
    CMwId Front2[4]; // "FRLight2", "FLLight2", "FRLight3", "FLLight3"
    CMwId Rear[2];   // "RLLight", "RRLight"
    CMwId FrontProj; // "LightFProj"
    CMwId ProjShad;
    // A fourth list stood here, always empty.
    CMwId FakeShad;
    CMwId FakeShads[4]; // "FRFakeShad", "FLFakeShad", "RRFakeShad", "RLFakeShad"
};

// An old part name and the name it became (unassigned: the part is dropped).
struct SVehicleVisIdPair
{
    CMwId Old;
    CMwId New;
};

extern CMwId PlugVehicleVis_DoorNames[PlugVehicleVis_DoorCount];    // "LDoor", "RDoor", "Hood", "Trunk"
extern CMwId PlugVehicleVis_SuspensionNames[4];                     // "FLSusp" to "RRSusp"
extern CMwId PlugVehicleVis_PartNames[PlugVehicleVis_PartNameCount]; // "Body" to "PilHead4"
extern CMwId PlugVehicleVis_ExhaustNames[8];
extern CMwId PlugVehicleVis_GlassNames[5];
extern CMwId PlugVehicleVis_QualityNames[3];
extern CMwId PlugVehicleVis_WheelMin;
extern SVehicleVisLightNames PlugVehicleVis_LightNames;
extern SVehicleVisIdPair PlugVehicleVis_PartRenames[PlugVehicleVis_PartRenameCount];

// The identifier hook's work (start != 0: name them, 0: set them back).
void PlugVehicleVis_NameParts(s32 start);
