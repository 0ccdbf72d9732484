/*
 * Defines, through one macro, the get and install functions of PlugVisualSeam.
 */
#include "PlugVisualSeam.h"

#include "ClassicSeam.h"

CLASSIC_DEFINE_SEAM(IPlugVisualSeam, PlugVisualSeam);
