#pragma once
// A scene as a flat run of bytes, so that a scene read in a child process can
// cross a pipe to its parent whole: every node, mesh, layer element, skin,
// blend shape and light, as the scene holds them, then the takes with their
// tracks and curve nodes. Numbers are in the
// machine's own order (both ends are one program); strings and lists carry
// their lengths. Reading checks every length against the bytes left.

#include "FbxLayer.h"

#include <string>

namespace torvufbx
{

void WriteSceneWire(const Scene& scene, std::string& out);
// False when the bytes are not a whole scene.
bool ReadSceneWire(const std::string& bytes, Scene& scene);

} // namespace torvufbx
