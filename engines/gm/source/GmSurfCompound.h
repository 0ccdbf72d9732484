#pragma once
// Compound shape: child shapes, each at its own location in the compound's
// frame, with an optional u16 id per child (the joint that moves it). The
// compound holds one reference on every child and never a null child.
//
// Payload: u32 child count; per child a nested shape pointer (GmSurf_ArchivePtr
// with the compound's version); per child its location as 12 f32 (rotation row
// by row, then translation); from version 1 on, ChildIds as a u32 count and the
// u16 ids.
//
// Use and materials are forwarded to every child in order.

#include "FastBuffer.h"
#include "GmSurf.h"

// Compounds nest at most this deep in a stored shape: a deeper one fails the
// read.
constexpr u32 GmSurfCompound_MaxReadDepth = 32;

class GmSurfCompound : public GmSurf
{
public:
    GmSurfCompound();
    // Releases every child.
    ~GmSurfCompound() override;

    void BeginUse() override;
    void EndUse() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    bool UpdateMaterialIds(const u8* idByIndex, u32 count) override;
    void SetMaterialId(u8 id) override;

    // Adds a reference to the child and appends it with its location.
    void AddChild(GmSurf* child, const GmIso4& location);
    // The same, with the child's id.
    void AddChild(GmSurf* child, const GmIso4& location, u16 id);
    // Releases every child and empties the lists.
    void RemoveAllChildren();
    // Children that cannot be copied are shared with the copy.
    GmSurfCompound* CloneCompound() const;

    CFastBuffer<GmIso4> ChildLocations;
    CFastBuffer<GmSurf*> Children;
    CFastBuffer<u16> ChildIds;

private:
    // False when the read failed (already reported).
    bool ReadChildren(CClassicArchive* archive, u32 version);
};

// The union of the children's boxes, each child placed at location o its own
// location; the empty box without children. Shared with the instances, which
// keep their own copy of the locations.
void GmSurfCompound_GetChildrenBox(const CFastBuffer<GmSurf*>& children, const CFastBuffer<GmIso4>& locations,
                                   const GmIso4* location, GmBox& box);
