#pragma once
// The Item command: TorvuImporter Item <description below the work folder,
// ending ".Item.xml">. The description (ImporterItemModel.h) is read whole
// and checked before anything is built; its Mesh File, a source beside it, is
// imported as the Mesh command imports it, and "<mesh name>.Item.hvk" is
// written beside the mesh's outputs, all taken back together on failure.

#include "ImporterCommandList.h"
