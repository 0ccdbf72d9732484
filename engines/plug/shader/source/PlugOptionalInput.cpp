/*
 * Translates between use flags and skip keys by walking one fixed table of name pairs. Both
 * directions look up one identifier of a pair in a set and add an entry under the other to an
 * output set. The identifiers are filled by a hook, so PlugOptionalInput_InstallIds must have been
 * called, and the hook run, before either direction is used.
 */
#include "PlugOptionalInput.h"

#include "ParametrizationItemFlag.h"
#include "Plug.h"
#include "PlugFileGPU.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

namespace
{

// Skip name first, use name second. Both are spelled out because one does not always follow from
// the other: "Skip_LightIndex" goes with "LM_LIndex".
const char* const Names[PlugOptionalInput_Count][2] = {
    {"Skip_PreLightGen", "PreLightGen"},   {"Skip_PreLightGenTyTz", "PreLightGenTyTz"},
    {"Skip_LightIndex", "LM_LIndex"},      {"Skip_LightFromMap", "LightFromMap"},
    {"Skip_DirtMarks", "DirtMarks"},       {"Skip_CarDamage", "CarDamage"},
    {"Skip_SkelIndex", "SkelIndex"}};

SPlugOptionalInput Inputs[PlugOptionalInput_Count];
SMwIdStaticInitHook IdsHook;

void NameIds(s32 start)
{
    for (u32 i = 0; i < PlugOptionalInput_Count; i++)
    {
        if (start)
        {
            Inputs[i].Skip.SetFromName(Names[i][0]);
            Inputs[i].Use.SetFromName(Names[i][1]);
        }
        else
            Inputs[i] = SPlugOptionalInput();
    }
}

CParametrizationItemFlag UseFlag(u32 index, bool asFlag, u32 value)
{
    return CParametrizationItemFlag(asFlag, Inputs[index].Use, value,
                                    asFlag ? PlugGpu_ProgramClassList : PlugGpu_ShaderClassList);
}

} // namespace

void PlugOptionalInput_AddSkipsFromUses(const CSystemParametrization& setA, CSystemParametrization& out,
                                        const CSystemParametrization& setB, bool asFlag)
{
    for (u32 i = 0; i < PlugOptionalInput_Count; i++)
    {
        CParametrizationItemFlag inB = UseFlag(i, asFlag, 0);
        if (setB.FindEntry(inB))
            continue;
        CParametrizationItemFlag inA = UseFlag(i, asFlag, 0);
        if (!setA.FindEntry(inA))
            continue;
        // The lookup has filled inA with the value that setA holds.
        CSystemParamSwitch skip(Inputs[i].Skip.Value, inA.Value);
        out.AddEntry(&skip);
    }
}

void PlugOptionalInput_AddUsesFromSkips(const CSystemParametrization& set, CSystemParametrization& out, bool asFlag)
{
    for (u32 i = 0; i < PlugOptionalInput_Count; i++)
    {
        // The probe starts at 0 and the result of the lookup is not tested: a missing entry and
        // one stored as 0 both leave 0 and are passed over.
        CSystemParamSwitch skip(Inputs[i].Skip.Value, 0);
        set.FindEntry(skip);
        if (skip.Value == 0)
            continue;
        CParametrizationItemFlag use = UseFlag(i, asFlag, 1);
        out.AddEntry(&use);
    }
}

void PlugOptionalInput_InstallIds()
{
    Plug_InstallIdHook(IdsHook, &NameIds);
}
