/*
 * Walks a tree one node ahead: Step returns the node held in Current after moving Current on, so
 * the tree must keep its shape between calls. Next adds the passing over of roots, and the typed
 * calls keep Current parked on a node that has the wanted member. A typed Next relies on the
 * matching StartOn call having parked it first.
 */
#include "PlugTreeIterator.h"

#include "PlugTree.h"

void CPlugTreeIterator::Start(CPlugTree* root, u32 mode, u32 which)
{
    Current = root;
    IndexStack.Clear();
    Mode = mode;
    Which = which;
    if (mode == PlugTreeWalk_Below)
        Step();
}

CPlugTree* CPlugTreeIterator::Step()
{
    CPlugTree* node = Current;
    Current = nullptr;
    if (!node)
        return nullptr;
    // IndexStack holds one child index per depth below the start node. With children A (one child
    // A1) and B it runs empty, [0], [0,0], then [1] at B. An empty stack stops the climb, so
    // siblings of the start node are not reached.
    if (node->GetChildCount(Which))
    {
        IndexStack.Add(0);
        Current = node->GetChild(0, Which);
    }
    else
        for (CPlugTree* up = node->Parent; up && IndexStack.Count; up = up->Parent)
        {
            u32& top = IndexStack[IndexStack.Count - 1];
            if (top + 1 < up->GetChildCount(Which))
            {
                top++;
                Current = up->GetChild(top, Which);
                break;
            }
            IndexStack.Count--;
        }
    return node;
}

CPlugTree* CPlugTreeIterator::Next()
{
    CPlugTree* node = Step();
    // Roots are stepped over, their children still come.
    while (Mode == PlugTreeWalk_SkipRoots && Current && Current->IsRoot() && IndexStack.Count)
        Step();
    return node;
}

template <class Has>
void CPlugTreeIterator::SkipWhile(Has has)
{
    // Steps on while has is false, despite the method's name; Current ends on a match or null.
    while (Current && !has(Current))
        Next();
}

void CPlugTreeIterator::StartOnVisual(CPlugTree* root, u32 mode, u32 which)
{
    Start(root, mode, which);
    SkipWhile([](CPlugTree* n) { return n->Visual != nullptr; });
}

void CPlugTreeIterator::StartOnShader(CPlugTree* root, u32 mode)
{
    Start(root, mode, 0);
    SkipWhile([](CPlugTree* n) { return n->Shader != nullptr; });
}

void CPlugTreeIterator::StartOnMaterial(CPlugTree* root, u32 mode)
{
    Start(root, mode, 0);
    SkipWhile([](CPlugTree* n) { return n->Material != nullptr; });
}

CPlugVisual* CPlugTreeIterator::NextVisual(CPlugTree** out)
{
    CPlugTree* node = Next();
    SkipWhile([](CPlugTree* n) { return n->Visual != nullptr; });
    if (out)
        *out = node;
    return node ? node->Visual : nullptr;
}

CMwNod* CPlugTreeIterator::NextShader(CPlugTree** out)
{
    CPlugTree* node = Next();
    SkipWhile([](CPlugTree* n) { return n->Shader != nullptr; });
    if (out)
        *out = node;
    return node ? node->Shader : nullptr;
}

CPlugMaterial* CPlugTreeIterator::NextMaterial(CPlugTree** out)
{
    CPlugTree* node = Next();
    SkipWhile([](CPlugTree* n) { return n->Material != nullptr; });
    if (out)
        *out = node;
    return node ? node->Material : nullptr;
}
