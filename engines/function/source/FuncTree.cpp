/*
 * Registers the abstract tree-function family and answers, by default, that a tree's location
 * moves.
 */
#include "FuncTree.h"

#include "MwMemberTable.h"

CFuncTree::CFuncTree()
{
}

CFuncTree::~CFuncTree()
{
}

MW_DEFINE_CLASS(CFuncTree, 0x0501C000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CFuncTree);

bool CFuncTree::ChangesLocation()
{
    return true;
}

MW_DEFINE_NO_MEMBERS(CFuncTree);
