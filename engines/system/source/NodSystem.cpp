/*
 * Defines CNodSystem as a creatable class with no chunks of its own.
 */
#include "NodSystem.h"

CNodSystem::CNodSystem()
{
}

CNodSystem::~CNodSystem()
{
}

MW_DEFINE_CLASS(CNodSystem, 0x0B007000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CNodSystem);
