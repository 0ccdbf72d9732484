/*
 * Registers a class that adds no chunks and no members to those of GxLight.
 */
#include "GxLightNotAmbient.h"

#include "MwMemberTable.h"

GxLightNotAmbient::GxLightNotAmbient()
{
}

GxLightNotAmbient::~GxLightNotAmbient()
{
}

MW_DEFINE_CLASS(GxLightNotAmbient, 0x04006000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(GxLightNotAmbient);

MW_DEFINE_NO_MEMBERS(GxLightNotAmbient);
