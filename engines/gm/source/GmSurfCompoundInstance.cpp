/*
 * Lets one compound stand in several places by pairing its shared children with locations of the
 * instance's own. Init attaches the compound; until then use calls do nothing and both boxes are
 * empty.
 */
#include "GmSurfCompoundInstance.h"

#include "GmSurfCompound.h"

GmSurfCompoundInstance::GmSurfCompoundInstance() : GmSurf(GmSurfType_CompoundInstance) {}

GmSurfCompoundInstance::~GmSurfCompoundInstance()
{
    if (Compound)
        Compound->Release();
}

void GmSurfCompoundInstance::BeginUse()
{
    if (Compound)
        Compound->BeginUse();
}

void GmSurfCompoundInstance::EndUse()
{
    if (Compound)
        Compound->EndUse();
}

void GmSurfCompoundInstance::Archive(CClassicArchive*, u32) {}

void GmSurfCompoundInstance::SetDefault() {}

void GmSurfCompoundInstance::GetLocalBox(GmBox& box) const
{
    if (!Compound)
    {
        box.SetEmpty();
        return;
    }
    GmSurfCompound_GetChildrenBox(Compound->Children, ChildLocations, nullptr, box);
}

void GmSurfCompoundInstance::GetBox(const GmIso4& location, GmBox& box) const
{
    if (!Compound)
    {
        box.SetEmpty();
        return;
    }
    GmSurfCompound_GetChildrenBox(Compound->Children, ChildLocations, &location, box);
}

// The materials belong to the shared compound, so nothing changes here and nothing is reported
// missing.
bool GmSurfCompoundInstance::UpdateMaterialIds(const u8*, u32)
{
    return true;
}

void GmSurfCompoundInstance::SetMaterialId(u8) {}

void GmSurfCompoundInstance::Init(GmSurfCompound* compound)
{
    // Taken before the old reference is released, so that calling Init again with the same
    // compound cannot destroy it in between.
    if (compound)
        compound->AddRef();
    if (Compound)
        Compound->Release();
    Compound = compound;
    ChildLocations.Clear();
    ChildTags.Clear();
    if (!compound)
        return;
    // A snapshot: later changes to the compound's locations show only after another Init.
    ChildLocations.Copy(compound->ChildLocations);
    ChildTags.SetCount(compound->Children.Count);
    ChildTags.Fill(0xFFFFFFFFu);
}
