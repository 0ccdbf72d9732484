/*
 * Keeps one GmBox and answers both box queries from it, unchanged in the shape's frame or
 * transformed by the location; the payload ignores the version.
 */
#include "GmSurfBox.h"

#include "ClassicArchive.h"

GmSurfBox::GmSurfBox() : GmSurfPrimitive(GmSurfType_Box) {}

GmSurfBox::~GmSurfBox() {}

void GmSurfBox::Archive(CClassicArchive* archive, u32)
{
    Box.ArchiveMinMax(archive);
    ArchiveMaterialIndex(archive);
}

void GmSurfBox::SetDefault()
{
    Box = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}};
}

void GmSurfBox::GetLocalBox(GmBox& box) const
{
    box = Box;
}

void GmSurfBox::GetBox(const GmIso4& location, GmBox& box) const
{
    box.SetTransformed(Box, location);
}
