/*
 * Defines the process-wide identifier tables for vehicle parts and binds each entry to a fixed
 * text. PlugVehicleVis_NameParts is the one way in: it walks the tables and passes its start
 * argument unchanged to Plug_NameId or Plug_NameIds, so the same walk both names the identifiers
 * and sets them back. Entries are matched to texts purely by position, so a text array and its
 * identifier array must keep the same order and length. Until that call has run with a non-zero
 * start, the identifiers are just default-constructed.
 */
#include "PlugVehicleVisPartNames.h"

#include "Plug.h"

#include <string>

CMwId PlugVehicleVis_DoorNames[PlugVehicleVis_DoorCount];
CMwId PlugVehicleVis_SuspensionNames[4];
CMwId PlugVehicleVis_PartNames[PlugVehicleVis_PartNameCount];
CMwId PlugVehicleVis_ExhaustNames[8];
CMwId PlugVehicleVis_GlassNames[5];
CMwId PlugVehicleVis_QualityNames[3];
CMwId PlugVehicleVis_WheelMin;
SVehicleVisLightNames PlugVehicleVis_LightNames;
SVehicleVisIdPair PlugVehicleVis_PartRenames[PlugVehicleVis_PartRenameCount];

namespace
{

// Order matters here: entry i names PlugVehicleVis_DoorNames[i], so LDoor is 0 and Trunk is 3.
const char* const DoorTexts[] = {"LDoor", "RDoor", "Hood", "Trunk"};
const char* const SuspensionTexts[] = {"FLSusp", "FRSusp", "RLSusp", "RRSusp"};
const char* const ExhaustTexts[] = {"Exhaust1", "Exhaust2", "Exhaust3", "Exhaust4",
                                    "Exhaust5", "Exhaust6", "Exhaust7", "Exhaust8"};
const char* const GlassTexts[] = {"LDoorGlass", "RDoorGlass", "FWShieldGlass", "RWShieldGlass", "TrunkGlass"};
const char* const QualityTexts[] = {"Low", "Medium", "High"};

// Old name, new name; the empty new name does not intern (unassigned).
const char* const RenameTexts[PlugVehicleVis_PartRenameCount][2] = {
    {"WheelRRs", "sRRWheel"},  {"WheelRRd", "dRRWheel"}, {"WheelRLs", "sRLWheel"}, {"WheelRLd", "dRLWheel"},
    {"WheelFRs", "sFRWheel"},  {"WheelFRd", "dFRWheel"}, {"WheelFLs", "sFLWheel"}, {"WheelFLd", "dFLWheel"},
    {"Skin", "sBody"},         {"Details", "dBody"},     {"Glass", "gBody"},       {"LightRR", "RRLight"},
    {"LightRL", "RLLight"},    {"LightFR1", "FRLight1"}, {"LightFR2", "FRLight2"}, {"LightFR3", "FRLight3"},
    {"LightFL1", "FLLight1"},  {"LightFL2", "FLLight2"}, {"LightFL3", "FLLight3"}, {"LightFProj", "LightFProj"},
    {"ShadowCast", ""},
};

// The part names: the body, wheels, doors and glasses, the exhaust, seven
// names per wheel corner, then the pilot heads.
void NamePartNames(s32 start)
{
    // The lists must add up to PlugVehicleVis_PartNameCount, 47: 15 here, 4 corners times 7 parts,
    // and 4 trailing names. A name added without raising that constant would be written past the
    // table. The wheels run RR, RL, FR, FL, the reverse of Corners below, so a corner index does
    // not carry over.
    static const char* const Leading[] = {"Body",       "RRWheel",       "RLWheel",       "FRWheel",
                                          "FLWheel",    "LDoor",         "RDoor",         "Hood",
                                          "Trunk",      "LDoorGlass",    "RDoorGlass",    "FWShieldGlass",
                                          "RWShieldGlass", "TrunkGlass", "Exhaust"};
    static const char* const Corners[] = {"FL", "FR", "RL", "RR"};
    static const char* const CornerParts[] = {"ArmBot", "ArmTop", "ArmDir", "Susp", "Hub", "Cardan", "Guard"};
    static const char* const Trailing[] = {"PilHead", "PilHead2", "PilHead3", "PilHead4"};
    u32 next = 0;
    for (const char* name : Leading)
        Plug_NameId(PlugVehicleVis_PartNames[next++], name, start);
    // The corner is the outer loop, so corner c and part p land at 15 + 7c + p: FRHub is 15 + 7 +
    // 4 = 26. The joined string lives only until the end of its statement.
    for (const char* corner : Corners)
        for (const char* part : CornerParts)
            Plug_NameId(PlugVehicleVis_PartNames[next++], (std::string(corner) + part).c_str(), start);
    for (const char* name : Trailing)
        Plug_NameId(PlugVehicleVis_PartNames[next++], name, start);
}

void NameLightNames(s32 start)
{
    SVehicleVisLightNames& lights = PlugVehicleVis_LightNames;
    Plug_NameIds(lights.Front, {"FRLight", "FLLight", "FRLight1", "FLLight1"}, start);
    Plug_NameIds(lights.Front2, {"FRLight2", "FLLight2", "FRLight3", "FLLight3"}, start);
    // Left comes first here, unlike the front lists and FakeShads, which start with the right
    // side.
    Plug_NameIds(lights.Rear, {"RLLight", "RRLight"}, start);
    Plug_NameId(lights.FrontProj, "LightFProj", start);
    Plug_NameId(lights.ProjShad, "ProjShad", start);
    Plug_NameId(lights.FakeShad, "FakeShad", start);
    Plug_NameIds(lights.FakeShads, {"FRFakeShad", "FLFakeShad", "RRFakeShad", "RLFakeShad"}, start);
}

} // namespace

void PlugVehicleVis_NameParts(s32 start)
{
    Plug_NameIds(PlugVehicleVis_DoorNames, DoorTexts, start);
    Plug_NameIds(PlugVehicleVis_SuspensionNames, SuspensionTexts, start);
    NamePartNames(start);
    Plug_NameIds(PlugVehicleVis_ExhaustNames, ExhaustTexts, start);
    Plug_NameIds(PlugVehicleVis_GlassNames, GlassTexts, start);
    Plug_NameIds(PlugVehicleVis_QualityNames, QualityTexts, start);
    Plug_NameId(PlugVehicleVis_WheelMin, "WheelMin", start);
    NameLightNames(start);
    for (u32 i = 0; i < PlugVehicleVis_PartRenameCount; i++)
    {
        Plug_NameId(PlugVehicleVis_PartRenames[i].Old, RenameTexts[i][0], start);
        Plug_NameId(PlugVehicleVis_PartRenames[i].New, RenameTexts[i][1], start);
    }
}
