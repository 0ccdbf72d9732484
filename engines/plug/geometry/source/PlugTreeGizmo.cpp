#include "PlugTreeGizmo.h"

#include "MwNodRef.h"
#include "PlugVisualLines.h"
#include "PlugVisualQuads.h"

namespace
{

// The gizmo sub-tree: one child per visual, with no shader of its own.
CPlugTree* NewGizmoTree()
{
    CPlugTree* tree = new CPlugTree();
    tree->AddNewChild(new CPlugVisualQuads(), nullptr);
    tree->AddNewChild(new CPlugVisualLines(), nullptr);
    return tree;
}

CMwNod* CreateGizmo()
{
    return new CPlugTreeGizmo();
}

constinit const SMwChunkTable GizmoChunks = {nullptr, 0};

} // namespace

CPlugTreeGizmo::CPlugTreeGizmo()
{
    CPlugVisualLines* lines = new CPlugVisualLines();
    lines->SetUseVertexColor(true);
    CMwNod* slot = nullptr;
    MwNod_SetRef(slot, lines);
    Lines = lines;
    GizmoTree = NewGizmoTree();
    AddChild(GizmoTree);
    AddNewChild(Lines, nullptr);
}

CPlugTreeGizmo::~CPlugTreeGizmo()
{
    // The children go with the tree; only the lines reference is the gizmo's.
    CMwNod* slot = Lines;
    Lines = nullptr;
    MwNod_SetRef(slot, nullptr);
}

// Not MW_DEFINE_CLASS: the nods this record creates answer CPlugTree's class.
constinit CMwClassInfo PlugTreeGizmo_ClassInfo(PlugClassId_TreeGizmo, &CPlugTree::ClassInfo, "CPlugTreeGizmo",
                                               &CreateGizmo, &GizmoChunks);
