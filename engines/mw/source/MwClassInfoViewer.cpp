#include "MwClassInfoViewer.h"

CMwClassInfoViewer::CMwClassInfoViewer()
{
}

CMwClassInfoViewer::~CMwClassInfoViewer()
{
}

MW_DEFINE_CLASS(CMwClassInfoViewer, 0x01022000, "CMwClassInfoViewer", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CMwClassInfoViewer);

u32 CMwClassInfoViewer::GetViewedClassId() const
{
    return ViewedClass ? ViewedClass->ClassId : MwClassId_None;
}
