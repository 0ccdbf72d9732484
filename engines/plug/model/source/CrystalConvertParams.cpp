/*
 * Takes the consolidation settings from their defaults; member initializers set the rest.
 */
#include "CrystalConvertParams.h"

CrystalConvertParams::CrystalConvertParams() : Consolidate(MeshConsolidateParams_GetDefault())
{
}
