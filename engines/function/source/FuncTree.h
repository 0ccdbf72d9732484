#pragma once
// CFuncTree: the family of time functions that move a scene tree.

#include "FuncPlug.h"

class CFuncTree : public CFuncPlug
{
    MW_DECLARE_CLASS(CFuncTree, CFuncPlug)
public:
    CFuncTree();
    ~CFuncTree() override;

    // Virtual operations after those of CFuncPlug, in slot order.
    // True when the function moves the tree's location (every tree function).
    virtual bool ChangesLocation();
    virtual void ApplyToTree(f32 phase, CMwNod* tree, void* state) = 0;
};
