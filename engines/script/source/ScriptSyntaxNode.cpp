/*
 * Hands out zeroed syntax nodes from fixed pages and keeps section bodies, all freed together by
 * the destructor. Pages never move, so node pointers stay valid as long as the pool.
 */
#include "ScriptSyntaxNode.h"

#include <cstring>
#include <new>

CScriptSyntaxNodePool::~CScriptSyntaxNodePool()
{
    for (ScriptSyntaxNode* page : Pages)
        delete[] page;
    for (CFastString* body : Bodies)
        delete body;
}

ScriptSyntaxNode* CScriptSyntaxNodePool::NewNode()
{
    // LastPageCount starts at PageSize, so the first call adds a page too. It is reset only after
    // the page is stored, so a failed call can be retried.
    if (LastPageCount == PageSize)
    {
        ScriptSyntaxNode* page = new (std::nothrow) ScriptSyntaxNode[PageSize];
        if (!page || !Pages.Add(page))
        {
            delete[] page;
            return nullptr;
        }
        LastPageCount = 0;
    }
    ScriptSyntaxNode* node = &Pages.Items[Pages.Count - 1][LastPageCount];
    std::memset(node, 0, sizeof(*node));
    node->PoolIndex = (Pages.Count - 1) * PageSize + LastPageCount++;
    return node;
}

const CFastString* CScriptSyntaxNodePool::KeepBody(const char* text, u32 length)
{
    CFastString* body = new CFastString(text, length);
    if (!Bodies.Add(body))
    {
        delete body;
        return nullptr;
    }
    return body;
}

u32 CScriptSyntaxNodePool::GetNodeCount() const
{
    return Pages.Count == 0 ? 0 : (Pages.Count - 1) * PageSize + LastPageCount;
}
