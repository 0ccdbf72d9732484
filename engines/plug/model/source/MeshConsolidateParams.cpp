/*
 * Builds one constant set of defaults on first use, then shares it.
 */
#include "MeshConsolidateParams.h"

const SMeshConsolidateParams& MeshConsolidateParams_GetDefault()
{
    static const SMeshConsolidateParams Default;
    return Default;
}
