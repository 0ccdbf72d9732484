#pragma once
// CPlugTreeGizmo: the tree node that old files name by the retired class id
// 0x09007000. Its constructor builds a small gizmo display below it: first a
// gizmo sub-tree (a quads visual and a lines visual), then a child drawing
// the node's own lines visual, which takes its colours from its vertices.
//
// The node has no class of its own: it answers CPlugTree's class id and saves
// as a plain tree, so a file that held one reads back as a tree with those two
// children. Only the retired id's class record creates it.
//
// The gizmo's visuals are drawn with the engine's default colour shaders;
// this program installs no default shader provider, so they get none.

#include "PlugTree.h"

class CPlugVisualLines;

constexpr u32 PlugClassId_TreeGizmo = 0x09007000u;

class CPlugTreeGizmo : public CPlugTree
{
public:
    CPlugTreeGizmo();
    ~CPlugTreeGizmo() override;

    // The gizmo sub-tree while it is still one of the node's children (a
    // child list read or edited later may have deleted it), else null.
    CPlugTree* GetGizmoTree() const { return GetChildIndex(GizmoTree) >= 0 ? GizmoTree : nullptr; }

    // Fields after those of the tree.
    CPlugVisualLines* Lines = nullptr; // counted

private:
    CPlugTree* GizmoTree = nullptr; // the first child; owned as a child, never read through here
};

// The class record of the retired id, for the Plug engine's registration
// list: creates a CPlugTreeGizmo.
extern CMwClassInfo PlugTreeGizmo_ClassInfo;
