#pragma once
// CPlugTreeIterator: a depth-first walk of a scene sub-tree, kept wholly in
// the walker so that walks nest and run anywhere. The index stack grows with
// the tree (u32 indices, no depth limit): deep generated trees walk whole.

#include "FastBuffer.h"

class CMwNod;
class CPlugMaterial;
class CPlugTree;
class CPlugVisual;

enum : u32
{
    PlugTreeWalk_All = 0,        // the start node, then everything below it
    PlugTreeWalk_Below = 1,      // everything below the start node
    PlugTreeWalk_SkipRoots = 2,  // as All, without the nodes that are roots (their children still come)
};

class CPlugTreeIterator
{
public:
    void Start(CPlugTree* root, u32 mode, u32 which);
    // The current node, then one step on; null at the end.
    CPlugTree* Next();

    void StartOnVisual(CPlugTree* root, u32 mode, u32 which);
    void StartOnShader(CPlugTree* root, u32 mode);
    void StartOnMaterial(CPlugTree* root, u32 mode);
    CPlugVisual* NextVisual(CPlugTree** node = nullptr);
    CMwNod* NextShader(CPlugTree** node = nullptr);
    CPlugMaterial* NextMaterial(CPlugTree** node = nullptr);

    CFastBuffer<u32> IndexStack;
    CPlugTree* Current = nullptr;
    u32 Mode = PlugTreeWalk_All;
    u32 Which = 0;

private:
    CPlugTree* Step();
    template <class Has>
    void SkipWhile(Has has);
};
