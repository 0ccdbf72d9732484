#pragma once
// The parse of one script text: the state that the scanner and the parser
// share, and the driver that runs them (ParseScriptText).
//
// Limits that keep a hostile text from taking the process down:
// - the parser's stacks grow from 200 to 10000 entries: nesting deeper than
//   that cannot be parsed and is refused with ScriptParse_DepthMessage too;
// - no node may hang deeper than ScriptParse_MaxNodeDepth levels below it,
//   since every later walk over the tree recurses: a longer chain such as
//   "1+1+...+1" is refused with ScriptParse_DepthMessage;
// - running out of memory while scanning is a lexical error, not an exit.

#include "ClassicTypes.h"
#include "ScriptCompileParams.h"
#include "ScriptSyntaxNode.h"

class CScriptClassCatalog;
class CScriptStringTable;

constexpr u32 ScriptParse_MaxNodeDepth = 4000;
constexpr const char* ScriptParse_DepthMessage = "Expression too deeply nested (more than 4000 levels)";
// The literal buffer: at most 65535 bytes and a terminating zero.
constexpr u32 ScriptParse_LiteralCapacity = 65536;
constexpr u32 ScriptParse_SectionNameCapacity = 1024;

struct ScriptParseState
{
    u32 FileIndex = 0;
    s32 Line = 1;
    s32 Column = 1;
    ScriptParseMessages* Messages = nullptr;
    ScriptSyntaxNode* Root = nullptr;
    CScriptSyntaxNodePool* NodePool = nullptr;
    CScriptStringTable* Strings = nullptr;
    CScriptClassCatalog* Classes = nullptr;

    // Scanner state.
    void* Scanner = nullptr;     // the generated scanner's own state
    char* Literal = nullptr;     // ScriptParse_LiteralCapacity bytes
    u32 LiteralLength = 0;
    char SectionName[ScriptParse_SectionNameCapacity] = {};
    u32 SectionNameLength = 0;
    u32 SectionDepth = 0;
    u32 CommentDepth = 0;
    bool LiteralOverflow = false;
    bool ScannerFailed = false;  // out of memory: the rest of the text is not scanned

    bool DepthReported = false;
};

// Parses text (length bytes, a leading UTF-8 byte-order mark skipped) as the
// file fileIndex into nodes of pool, interning into strings; messages are
// appended. Folds constant text concatenations. The root, possibly partial or
// null after a syntax error: callers decide by the message kinds.
ScriptSyntaxNode* ParseScriptText(const char* text, u32 length, u32 fileIndex, CScriptClassCatalog* classes,
                                  CScriptStringTable* strings, CScriptSyntaxNodePool* pool,
                                  ScriptParseMessages* messages);

// ScriptParse_DepthMessage, once a parse, at the current position.
void ScriptParse_ReportDepth(ScriptParseState* state);

// A message of kind at the state's current position.
void ScriptParse_Report(ScriptParseState* state, const char* text, s32 kind);
// A syntax error (kind 1) at the current position.
void ReportSyntaxError(ScriptParseState* state, const char* message);

// Node making for the scanner and the parser (ScriptParse.cpp). A node takes the
// state's current position; null when no memory could be had.
ScriptSyntaxNode* ScriptParse_NewNode(ScriptParseState* state, u32 kind);
// A node over children (null ones allowed), at the position of the first child
// when atFirstChild, else at the current position. Its depth is one more than
// its deepest child's; passing the limit is reported once per text.
ScriptSyntaxNode* ScriptParse_MakeNode(ScriptParseState* state, u32 kind, bool atFirstChild,
                                       ScriptSyntaxNode* c0 = nullptr, ScriptSyntaxNode* c1 = nullptr,
                                       ScriptSyntaxNode* c2 = nullptr, ScriptSyntaxNode* c3 = nullptr,
                                       ScriptSyntaxNode* c4 = nullptr, ScriptSyntaxNode* c5 = nullptr);
// Lists: a first link over item, and item appended to the list that first
// heads (constant time: the first link knows the last).
ScriptSyntaxNode* ScriptParse_ListStart(ScriptParseState* state, ScriptSyntaxNode* item);
ScriptSyntaxNode* ScriptParse_ListAppend(ScriptParseState* state, ScriptSyntaxNode* first, ScriptSyntaxNode* item);
// Recomputes a node's depth after its children were changed.
void ScriptParse_UpdateDepth(ScriptParseState* state, ScriptSyntaxNode* node);

// The scanner's token source (ScriptScanner.l): 0 at the end of the text, 258
// after a lexical error (already reported). *value receives the token's node.
int ScriptScanner_NextToken(ScriptParseState* state, ScriptSyntaxNode** value);
// Sets the scanner up over buffer (length bytes followed by two zero bytes), and
// tears it down.
bool ScriptScanner_Begin(ScriptParseState* state, char* buffer, u32 length);
void ScriptScanner_End(ScriptParseState* state);
// The generated parser (ScriptGrammar.y): 0 when the text parsed.
int ScriptGrammar_Parse(ScriptParseState* state);
// The name of a token number as the syntax-error messages give it ("$end",
// "error", "$undefined", then the token names).
const char* ScriptGrammar_GetTokenName(int token);
