#pragma once
// The 3D Studio reader: a ".3ds" file becomes a new CPlugModel. The triangle
// meshes of the editor section are placed by the object nodes of the
// keyframer section (each node holds its own copy of the mesh of its name, at
// the node's last position, rotation and scale keys), everything turned from
// the file's Z-up axes to the engine's Y-up ones: (x, y, z) becomes
// (x, z, -y). A file without keyframer nodes gets one node per mesh, at the
// mesh's own matrix.
//
// The file is a tree of chunks {u16 id, u32 length counting the 6 header
// bytes}, little-endian. Every length is held to its parent's end and the
// file's, every list to its chunk, every index to its list; a keyframer
// hierarchy that loops is cut at the root. The copies the nodes would make
// are counted against ModelTree_ImportBudget and the hierarchy's depth
// against ModelTree_MaxDepth before anything is built: past either the read
// fails with a line in the log.

#include "ClassicTypes.h"
#include "FastStringInt.h"

class CClassicBuffer;
class CPlugModel;
class IClassicLog;

struct S3dsReadOptions
{
    // Meshes get one material slot per material group.
    u32 UseMaterials = 0;
    // With UseMaterials: slots take the material of a material text file
    // named after the group instead of the group's name.
    u32 UseMaterialFiles = 0;
    CFastStringInt MaterialSourceFolder;
    CFastStringInt MaterialTargetFolder;
};

// Reads from the buffer's position to its end. A new model (reference count 0)
// or null when the file does not start with a 3DS main or project chunk or is
// too large or too deep (with a line in log, which may be null). A mesh that
// does not fit together is dropped with a line in log.
CPlugModel* CPlugFileModel3ds_CreateModel(CClassicBuffer& source, const S3dsReadOptions& options, IClassicLog* log);

// The GmIso4 of a file frame {X, Y, Z axes, origin} in engine axes.
struct GmIso4;
void File3ds_ConvertFrame(GmIso4& out, const f32* frame12);
