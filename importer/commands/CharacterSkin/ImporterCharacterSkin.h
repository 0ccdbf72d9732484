#pragma once
// The CharacterSkin command: TorvuImporter CharacterSkin <folder below the
// work folder>.
//
// The folder's "Player.Anim.xml" describes the character's animations:
// skeletons, joint and channel groups, pose grids and groups, clips baked
// from FBX takes, variant groups and the animation graphs. They are read into
// one animation file, saved as "Player.Anim.hvk" in the folder's mirror below
// the user folder (":user:\Skins\Hero\Player.Anim.hvk" for
// ":user:\Work\Skins\Hero") and reported "Created <path>" when its bytes
// changed. A description that does not load is reported line by line, the
// command fails (exit code 1) and nothing is written, so an older file stays
// as it was.

#include "ImporterCommandList.h"
