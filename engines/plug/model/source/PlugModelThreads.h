#pragma once
// The threads the mesh tools and the export of a large mesh share their long
// walks among (Plug_ThreadCount): 0, the default, leaves the choice to the
// machine. Every tool gives the same values for every count; tests set it to
// compare them.

#include "ClassicTypes.h"
#include "PlugParallelFor.h"

void PlugModelTools_SetThreadCount(u32 count);
u32 PlugModelTools_GetThreadCount();
