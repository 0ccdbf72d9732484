#pragma once
// A placed copy of a compound: it shares the compound's children and keeps its
// own child locations and one tag per child. It has no payload: a stored
// instance reads back without a compound, which every operation accepts.

#include "FastBuffer.h"
#include "GmSurf.h"

class GmSurfCompound;

class GmSurfCompoundInstance : public GmSurf
{
public:
    GmSurfCompoundInstance();
    // Releases the compound.
    ~GmSurfCompoundInstance() override;

    // Forwarded to the compound; the instance's own use count stays.
    void BeginUse() override;
    void EndUse() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    bool UpdateMaterialIds(const u8* idByIndex, u32 count) override;
    void SetMaterialId(u8 id) override;

    // Takes a reference to the compound, a copy of its child locations and one
    // tag 0xFFFFFFFF per child.
    void Init(GmSurfCompound* compound);

    GmSurfCompound* Compound = nullptr;
    CFastBuffer<GmIso4> ChildLocations;
    CFastBuffer<u32> ChildTags;
};
