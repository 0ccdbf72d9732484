#pragma once
// Axis-aligned box in the shape's frame. Payload: the box as its two corners
// (GmBox::ArchiveMinMax), u16 material index.

#include "GmSurf.h"

class GmSurfBox : public GmSurfPrimitive
{
public:
    GmSurfBox();
    ~GmSurfBox() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;

    GmBox Box;
};
