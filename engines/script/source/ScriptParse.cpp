#include "ScriptParse.h"

#include "ClassicMem.h"
#include "FastStringInt.h"
#include "ScriptStringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

void ScriptParse_Report(ScriptParseState* state, const char* text, s32 kind)
{
    ScriptParseMessage* message = state->Messages->AddSlot();
    if (!message)
        return;
    message->Line = state->Line;
    message->Column = state->Column;
    message->Text.Set(text);
    message->Kind = kind;
}

void ReportSyntaxError(ScriptParseState* state, const char* message)
{
    ScriptParse_Report(state, message, ScriptMessage_Error);
}

ScriptSyntaxNode* ScriptParse_NewNode(ScriptParseState* state, u32 kind)
{
    ScriptSyntaxNode* node = state->NodePool->NewNode();
    if (!node)
        return nullptr;
    node->Kind = kind;
    node->FileIndex = state->FileIndex;
    node->Line = u32(state->Line);
    node->Column = u32(state->Column);
    node->Depth = 1;
    return node;
}

void ScriptParse_UpdateDepth(ScriptParseState* state, ScriptSyntaxNode* node)
{
    u32 depth = 1;
    for (u32 i = 0; i < ScriptSyntax_ChildCount; i++)
    {
        const ScriptSyntaxNode* child = node->Child[i];
        // A list's next and last links are walked, not nested.
        if (!child || (node->Kind == ScriptSyntax_List && i != 1))
            continue;
        depth = std::max(depth, child->Depth + 1);
    }
    if (node->Kind == ScriptSyntax_List && node->Child[0])
        depth = std::max(depth, node->Child[0]->Depth);
    node->Depth = depth;
    if (depth > ScriptParse_MaxNodeDepth)
        ScriptParse_ReportDepth(state);
}

void ScriptParse_ReportDepth(ScriptParseState* state)
{
    if (state->DepthReported)
        return;
    state->DepthReported = true;
    ScriptParse_Report(state, ScriptParse_DepthMessage, ScriptMessage_Error);
}

ScriptSyntaxNode* ScriptParse_MakeNode(ScriptParseState* state, u32 kind, bool atFirstChild, ScriptSyntaxNode* c0,
                                       ScriptSyntaxNode* c1, ScriptSyntaxNode* c2, ScriptSyntaxNode* c3,
                                       ScriptSyntaxNode* c4, ScriptSyntaxNode* c5)
{
    ScriptSyntaxNode* node = ScriptParse_NewNode(state, kind);
    if (!node)
    {
        ReportSyntaxError(state, "memory exhausted");
        return nullptr;
    }
    ScriptSyntaxNode* const children[ScriptSyntax_ChildCount] = {c0, c1, c2, c3, c4, c5};
    std::memcpy(node->Child, children, sizeof(children));
    if (atFirstChild)
        for (ScriptSyntaxNode* child : children)
            if (child)
            {
                node->Line = child->Line;
                node->Column = child->Column;
                break;
            }
    ScriptParse_UpdateDepth(state, node);
    return node;
}

ScriptSyntaxNode* ScriptParse_ListStart(ScriptParseState* state, ScriptSyntaxNode* item)
{
    ScriptSyntaxNode* link = ScriptParse_MakeNode(state, ScriptSyntax_List, true, nullptr, item);
    if (link)
        link->Child[2] = link;
    return link;
}

ScriptSyntaxNode* ScriptParse_ListAppend(ScriptParseState* state, ScriptSyntaxNode* first, ScriptSyntaxNode* item)
{
    if (!first)
        return ScriptParse_ListStart(state, item);
    ScriptSyntaxNode* link = ScriptParse_MakeNode(state, ScriptSyntax_List, true, nullptr, item);
    if (!link)
        return first;
    ScriptSyntaxNode* last = first->Child[2];
    last->Child[0] = link;
    first->Child[2] = link;
    // The list is as deep as its deepest item; only the first link carries it.
    first->Depth = std::max(first->Depth, link->Depth);
    return first;
}

namespace
{
bool IsTextLiteral(const ScriptSyntaxNode* node)
{
    return node && node->Kind == ScriptSyntax_Text;
}

// Folds every chain of "^" whose leaves are all text literals into one text
// literal, each chain once into its final text: folding pair by pair would
// store every intermediate text of a long chain. Nodes are visited in the
// order they were made, children before parents, so that no walk recurses.
void ScriptParse_FoldTexts(CScriptSyntaxNodePool* pool, CScriptStringTable* strings)
{
    const u32 count = pool->GetNodeCount();
    if (count == 0)
        return;
    // Pass 1: which "^" nodes are constant, and which of them are operands of
    // another constant "^" (inner links of a chain).
    CFastBuffer<u8> marks; // bit 0 constant, bit 1 inner
    if (!marks.SetCount(count))
        return;
    std::memset(marks.Items, 0, count);
    auto indexOf = [](const ScriptSyntaxNode* node) { return node->PoolIndex; };
    auto isConstant = [&](const ScriptSyntaxNode* node) {
        if (IsTextLiteral(node))
            return true;
        if (!node || node->Kind != ScriptSyntax_Concat)
            return false;
        const u32 index = indexOf(node);
        return index < count && (marks.Items[index] & 1);
    };
    bool any = false;
    for (u32 i = 0; i < count; i++)
    {
        ScriptSyntaxNode* node = pool->GetNode(i);
        if (node->Kind != ScriptSyntax_Concat || !isConstant(node->Child[0]) || !isConstant(node->Child[1]))
            continue;
        marks.Items[i] |= 1;
        any = true;
        for (u32 side = 0; side < 2; side++)
            if (node->Child[side]->Kind == ScriptSyntax_Concat)
                marks.Items[indexOf(node->Child[side])] |= 2;
    }
    if (!any)
        return;
    // Pass 2: each chain's top node becomes the literal of its leaves, in order.
    CFastBuffer<ScriptSyntaxNode*> stack;
    CFastBuffer<u16> text;
    for (u32 i = 0; i < count; i++)
    {
        if ((marks.Items[i] & 3) != 1)
            continue;
        ScriptSyntaxNode* top = pool->GetNode(i);
        stack.Clear();
        text.Clear();
        u32 pieces = 0;
        u32 lastEntry = 0;
        stack.Add(top);
        while (stack.Count)
        {
            ScriptSyntaxNode* node = stack.Items[--stack.Count];
            if (node->Kind == ScriptSyntax_Concat)
            {
                // Right first, so that the left comes off the stack first.
                stack.Add(node->Child[1]);
                stack.Add(node->Child[0]);
                continue;
            }
            const CFastStringIntView piece = strings->GetText(node->Word[0]);
            if (piece.Length == 0)
                continue;
            pieces++;
            lastEntry = node->Word[0];
            const u32 at = text.Count;
            if (!text.SetCount(at + piece.Length))
                break;
            std::memcpy(text.Items + at, piece.Text, piece.Length * sizeof(u16));
        }
        // One non-empty piece keeps its entry; several make one new text.
        const u32 entry = pieces <= 1 ? lastEntry : strings->AppendText(text.Items, text.Count);
        std::memset(top->Child, 0, sizeof(top->Child));
        top->Kind = ScriptSyntax_Text;
        top->Word[0] = entry;
        top->Word[1] = 0; // a folded text is not marked for translation
        top->Depth = 1;
    }
}
} // namespace

ScriptSyntaxNode* ParseScriptText(const char* text, u32 length, u32 fileIndex, CScriptClassCatalog* classes,
                                  CScriptStringTable* strings, CScriptSyntaxNodePool* pool,
                                  ScriptParseMessages* messages)
{
    const u32 quarter = length / 4;
    strings->Reserve(quarter, u32(std::sqrt(double(quarter))) + 200);

    ScriptParseState state;
    state.FileIndex = fileIndex;
    state.Messages = messages;
    state.NodePool = pool;
    state.Strings = strings;
    state.Classes = classes;

    if (length >= 3 && u8(text[0]) == 0xEF && u8(text[1]) == 0xBB && u8(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    // The scanner works on a copy followed by two zero bytes.
    char* copy = length <= 0xFFFFFFF0u ? static_cast<char*>(ClassicMem_Alloc(length + 2)) : nullptr;
    if (copy)
    {
        std::memcpy(copy, text, length);
        copy[length] = 0;
        copy[length + 1] = 0;
    }
    state.Literal = static_cast<char*>(ClassicMem_Alloc(ScriptParse_LiteralCapacity));
    if (!copy || !state.Literal || !ScriptScanner_Begin(&state, copy, length))
    {
        ScriptParse_Report(&state, "Out of memory while reading the script", ScriptMessage_Error);
        ScriptScanner_End(&state);
        ClassicMem_Free(copy);
        ClassicMem_Free(state.Literal);
        return nullptr;
    }
    ScriptGrammar_Parse(&state);
    ScriptScanner_End(&state);
    ClassicMem_Free(copy);
    ClassicMem_Free(state.Literal);

    ScriptParse_FoldTexts(pool, strings);
    return state.Root;
}
