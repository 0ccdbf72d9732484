#pragma once
// The conversion of a humanoid or biped skeleton onto the engine's reference
// skeleton. The reference skeleton and its joint-name table are not in this
// program yet: the conversion refuses every skeleton with a message, so that an
// import that needs it fails cleanly instead of saving a skeleton the engine
// cannot animate.

class CPlugSkel;
class IClassicLog;

// A new skeleton, or null with a message.
CPlugSkel* Skel_ConvertToTorvuSkel(const CPlugSkel* skel, unsigned mode, IClassicLog* log);
