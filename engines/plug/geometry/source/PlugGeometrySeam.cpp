/*
 * Generates, through the shared macro, the accessors the seam's header declares.
 */
#include "PlugGeometrySeam.h"

#include "ClassicSeam.h"

CLASSIC_DEFINE_SEAM(IPlugGeometrySeam, PlugGeometrySeam);
