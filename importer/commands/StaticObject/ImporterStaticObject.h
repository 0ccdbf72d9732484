#pragma once
// The StaticObject command: TorvuImporter StaticObject <source mesh>.
//
// <source mesh> is a Collada, 3DS or FBX file below the work folder. It is
// imported as the Mesh command imports it (its parameter file, materials,
// textures and collision shapes), and a plain decoration item is made over it:
// an Ornament named after the source, "<name>.Item.hvk" beside the mesh's
// outputs in the user folder, whose visual model names "<name>.Mesh.hvk" and
// whose physics model names "<name>.Shape.hvk" as its move and hit shapes
// and "<name>Trigger.Shape.hvk" as its trigger shape, when those were made.
// Paths are relative to the item's folder.
//
// Every output is checked before one is written; a file whose bytes are
// unchanged is left alone; a write that fails takes back what the run wrote
// (the Mesh command's WriteOutputs). "Created <path>" per file written, or one
// line and exit code 1.

#include "ImporterCommandList.h"
