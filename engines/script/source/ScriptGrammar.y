/* The grammar of script texts. bison makes an LALR(1) parser of it whose
 * syntax errors name the tokens expected (at most four), whose stacks grow
 * from 200 to 10000 entries, and which reports no further syntax error until
 * three tokens have been shifted after one. */

%code requires {
#include "ScriptParse.h"

struct SScriptGrammarValue
{
    ScriptSyntaxNode* Node;
    u32 Number;
};
}

%code {
#include <cstdio>
#include <cstring>

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static int yylex(YYSTYPE* value, ScriptParseState* state)
{
    value->Number = 0;
    return ScriptScanner_NextToken(state, &value->Node);
}

static void yyerror(ScriptParseState* state, const char* message)
{
    // The parser's stacks run out only under nesting deeper than they hold:
    // the message says so as a chain too deep for the tree does.
    if (std::strcmp(message, "memory exhausted") == 0)
        ScriptParse_ReportDepth(state);
    else
        ReportSyntaxError(state, message);
}

// Node makers: at the current position, or at the first child's.
#define NODE(kind, ...) ScriptParse_MakeNode(state, kind, false __VA_OPT__(,) __VA_ARGS__)
#define NODE_AT_FIRST(kind, ...) ScriptParse_MakeNode(state, kind, true __VA_OPT__(,) __VA_ARGS__)
#define LIST(item) ScriptParse_ListStart(state, item)
#define APPEND(list, item) ScriptParse_ListAppend(state, list, item)

static ScriptSyntaxNode* WithWord(ScriptSyntaxNode* node, u32 word, u32 value)
{
    if (node)
        node->Word[word] = value;
    return node;
}

// Takes the position of another node: the name of a member, the index of an
// indexing, and the operand of "-", "!", "cast" and "as", whose keywords carry
// no node of their own to take a position from.
static ScriptSyntaxNode* AtNode(ScriptSyntaxNode* node, const ScriptSyntaxNode* from)
{
    if (node && from)
    {
        node->Line = from->Line;
        node->Column = from->Column;
    }
    return node;
}

// "-" NATURAL and "-" FLOAT in literals change the number itself: integers
// wrap around, so that "-2147483648" keeps its value.
static ScriptSyntaxNode* Negate(ScriptSyntaxNode* node)
{
    if (node && node->Kind == ScriptSyntax_Integer)
        node->Word[0] = 0u - node->Word[0];
    else if (node && node->Kind == ScriptSyntax_Real)
        node->Word[0] ^= 0x80000000u;
    return node;
}

static ScriptSyntaxNode* MakeRoot(ScriptParseState* state, ScriptSyntaxNode* directives, ScriptSyntaxNode* chunks,
                                  ScriptSyntaxNode* labels, ScriptSyntaxNode* main)
{
    ScriptSyntaxNode* root = NODE(ScriptSyntax_Root, directives, chunks, labels, main);
    state->Root = root;
    return root;
}

static void ScriptGrammar_ReportUnexpected(ScriptParseState* state, const char* unexpected, const char* const* expected, int count);
}

%define api.pure full
%define api.value.type {SScriptGrammarValue}
%define parse.error custom
%param {ScriptParseState* state}

%token TORVU_LEX_ERROR
%token ZORVASCRIPT_MAIN ZORVASCRIPT_IDENT ZORVASCRIPT_NATURAL ZORVASCRIPT_FLOAT ZORVASCRIPT_STRING
%token ZORVASCRIPT_STRING_AND_CONCAT ZORVASCRIPT_CONCAT_AND_STRING ZORVASCRIPT_CONCAT_AND_STRING_AND_CONCAT
%token ZORVASCRIPT_IF ZORVASCRIPT_ELSE ZORVASCRIPT_FOR ZORVASCRIPT_FOREACH ZORVASCRIPT_WHILE ZORVASCRIPT_TRUE
%token ZORVASCRIPT_FALSE ZORVASCRIPT_SWITCH ZORVASCRIPT_SWITCHTYPE ZORVASCRIPT_CASE ZORVASCRIPT_DEFAULT
%token ZORVASCRIPT_IDENTUNASSIGNED
%token ZORVASCRIPT_DECLARE ZORVASCRIPT_PERSISTENT ZORVASCRIPT_NETREAD ZORVASCRIPT_NETWRITE ZORVASCRIPT_METADATA
%token ZORVASCRIPT_CLOUDED
%token ZORVASCRIPT_EXEC ZORVASCRIPT_LAUNCH ZORVASCRIPT_SLEEP ZORVASCRIPT_WAIT ZORVASCRIPT_NULLPTR ZORVASCRIPT_THIS
%token ZORVASCRIPT_CAST ZORVASCRIPT_AS ZORVASCRIPT_IS ZORVASCRIPT_IN ZORVASCRIPT_BREAK ZORVASCRIPT_CONTINUE
%token ZORVASCRIPT_RETURN ZORVASCRIPT_YIELD ZORVASCRIPT_MEANWHILE ZORVASCRIPT_ASSERT ZORVASCRIPT_LOG
%token ZORVASCRIPT_DUMP ZORVASCRIPT_TUNING_START ZORVASCRIPT_TUNING_END ZORVASCRIPT_TUNING_MARK ZORVASCRIPT_ARROW
%token ZORVASCRIPT_DOT_COUNT ZORVASCRIPT_DOT_ADD ZORVASCRIPT_DOT_REMOVE_ELEM ZORVASCRIPT_DOT_REMOVE_KEY
%token ZORVASCRIPT_DOT_EXISTS_ELEM ZORVASCRIPT_DOT_EXISTS_KEY ZORVASCRIPT_DOT_SORT ZORVASCRIPT_DOT_SORTKEY
%token ZORVASCRIPT_DOT_KEY_OF ZORVASCRIPT_DOT_CLEAR ZORVASCRIPT_DOT_CONTAINS_ONLY ZORVASCRIPT_DOT_CONTAINS_ONE_OF
%token ZORVASCRIPT_DOT_CLOUD_IS_READY ZORVASCRIPT_DOT_CLOUD_REQUEST_SAVE
%token ZORVASCRIPT_TYPE_VOID ZORVASCRIPT_TYPE_BOOLEAN ZORVASCRIPT_TYPE_INTEGER ZORVASCRIPT_TYPE_REAL
%token ZORVASCRIPT_TYPE_TEXT ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_TYPE_VEC2 ZORVASCRIPT_TYPE_VEC3
%token ZORVASCRIPT_TYPE_INT2 ZORVASCRIPT_TYPE_INT3 ZORVASCRIPT_TYPE_IDENT ZORVASCRIPT_TYPE_ISO4
%token ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP
%token ZORVASCRIPT_BRACKET_CURLY_CL ZORVASCRIPT_BRACKET_SQUARE_OP ZORVASCRIPT_BRACKET_SQUARE_CL
%token ZORVASCRIPT_COMMA ZORVASCRIPT_SEMICOLON ZORVASCRIPT_DOT
%token ZORVASCRIPT_EQUAL ZORVASCRIPT_PLUS ZORVASCRIPT_MINUS ZORVASCRIPT_ASTERISK ZORVASCRIPT_SLASH
%token ZORVASCRIPT_EXCLAMATION ZORVASCRIPT_LOWER ZORVASCRIPT_GREATER ZORVASCRIPT_CARET ZORVASCRIPT_PERCENT
%token ZORVASCRIPT_COLON ZORVASCRIPT_UNDERSCORE ZORVASCRIPT_DOUBLE_ASTERISK ZORVASCRIPT_DOUBLE_BAR
%token ZORVASCRIPT_DOUBLE_AMPERSAND ZORVASCRIPT_LOWER_EQUAL ZORVASCRIPT_GREATER_EQUAL ZORVASCRIPT_DOUBLE_EQUAL
%token ZORVASCRIPT_NOT_EQUAL ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_DOUBLE_ARROW ZORVASCRIPT_TRIPLE_PLUS
%token ZORVASCRIPT_TRIPLE_MINUS ZORVASCRIPT_TRIPLE_ASTERISK
%token ZORVASCRIPT_DIRECTIVE_REQUIRE_CONTEXT ZORVASCRIPT_DIRECTIVE_SETTING ZORVASCRIPT_DIRECTIVE_COMMAND
%token ZORVASCRIPT_DIRECTIVE_CONST ZORVASCRIPT_DIRECTIVE_INCLUDE ZORVASCRIPT_DIRECTIVE_SECTION
%token ZORVASCRIPT_DIRECTIVE_EXTENDS
%token BINARY_MINUS_PREC EXP_VEC2 EXP_VEC3 UNARY_MINUS_PREC IF_PREC

/* Loosest first. "is" takes the whole expression before it. */
%precedence ZORVASCRIPT_IS
%left ZORVASCRIPT_DOUBLE_BAR
%left ZORVASCRIPT_DOUBLE_AMPERSAND
%left ZORVASCRIPT_LOWER ZORVASCRIPT_LOWER_EQUAL
%left ZORVASCRIPT_GREATER ZORVASCRIPT_GREATER_EQUAL
%left ZORVASCRIPT_DOUBLE_EQUAL ZORVASCRIPT_NOT_EQUAL
%left ZORVASCRIPT_CARET
%left ZORVASCRIPT_PLUS ZORVASCRIPT_MINUS BINARY_MINUS_PREC
%left ZORVASCRIPT_ASTERISK ZORVASCRIPT_SLASH
%left ZORVASCRIPT_PERCENT
%precedence UNARY_MINUS_PREC
%precedence EXP_VEC2 EXP_VEC3
%precedence IF_PREC
%precedence ZORVASCRIPT_ELSE

/* Every choice between shifting and reducing is settled by the precedences above. */
%expect 0

%start prog

%%

prog
    : opt_directives                                   { MakeRoot(state, $1.Node, nullptr, nullptr, nullptr); }
    | opt_directives list_inst                         { MakeRoot(state, $1.Node, nullptr, nullptr, NODE(ScriptSyntax_Main, $2.Node)); }
    | opt_directives label_contents_defs               { MakeRoot(state, $1.Node, nullptr, $2.Node, nullptr); }
    | opt_directives script_chunks                     { MakeRoot(state, $1.Node, $2.Node, nullptr, nullptr); }
    | opt_directives main                              { MakeRoot(state, $1.Node, nullptr, nullptr, $2.Node); }
    | opt_directives label_contents_defs main          { MakeRoot(state, $1.Node, nullptr, $2.Node, $3.Node); }
    | opt_directives script_chunks main                { MakeRoot(state, $1.Node, $2.Node, nullptr, $3.Node); }
    ;

opt_directives
    : %empty                                           { $$.Node = nullptr; }
    | directives                                       { $$ = $1; }
    ;

directives
    : directive                                        { $$.Node = LIST($1.Node); }
    | directives directive                             { $$.Node = APPEND($1.Node, $2.Node); }
    ;

directive
    : ZORVASCRIPT_DIRECTIVE_REQUIRE_CONTEXT ZORVASCRIPT_TYPE_CLASS
        { $$.Node = NODE(ScriptSyntax_RequireContext, $2.Node); }
    | ZORVASCRIPT_DIRECTIVE_REQUIRE_CONTEXT ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_COLON ZORVASCRIPT_NATURAL
        { $$.Node = NODE(ScriptSyntax_RequireContext, $2.Node, $4.Node); }
    | ZORVASCRIPT_DIRECTIVE_CONST ZORVASCRIPT_IDENT literal_can_start_with_minus_or_litteral_array
        { $$.Node = NODE(ScriptSyntax_Const, $2.Node, $3.Node); }
    | ZORVASCRIPT_DIRECTIVE_SETTING ZORVASCRIPT_IDENT literal_can_start_with_minus_or_litteral_array
        { $$.Node = NODE(ScriptSyntax_Setting, $2.Node, $3.Node); }
    | ZORVASCRIPT_DIRECTIVE_SETTING ZORVASCRIPT_IDENT literal_can_start_with_minus_or_litteral_array ZORVASCRIPT_AS literal_string
        { $$.Node = NODE(ScriptSyntax_Setting, $2.Node, $3.Node, $5.Node); }
    | ZORVASCRIPT_DIRECTIVE_COMMAND ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP type_interfaceable ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE(ScriptSyntax_Command, $2.Node, $4.Node); }
    | ZORVASCRIPT_DIRECTIVE_COMMAND ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP type_interfaceable ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_AS literal_string
        { $$.Node = NODE(ScriptSyntax_Command, $2.Node, $4.Node, $7.Node); }
    | ZORVASCRIPT_DIRECTIVE_INCLUDE literal_string ZORVASCRIPT_AS ZORVASCRIPT_IDENT
        { $$.Node = NODE(ScriptSyntax_Include, $2.Node, $4.Node); }
    | ZORVASCRIPT_DIRECTIVE_INCLUDE literal_string
        { $$.Node = NODE(ScriptSyntax_Include, $2.Node); }
    | ZORVASCRIPT_DIRECTIVE_SECTION                    { $$ = $1; }
    | ZORVASCRIPT_DIRECTIVE_EXTENDS literal_string     { $$.Node = NODE(ScriptSyntax_Extends, $2.Node); }
    ;

script_chunks
    : script_chunk                                     { $$.Node = LIST($1.Node); }
    | script_chunks script_chunk                       { $$.Node = APPEND($1.Node, $2.Node); }
    ;

script_chunk
    : proc_def                                         { $$.Node = NODE(ScriptSyntax_Chunk, nullptr, nullptr, $1.Node); }
    | list_inst proc_def                               { $$.Node = NODE(ScriptSyntax_Chunk, $1.Node, nullptr, $2.Node); }
    | label_contents_defs proc_def                     { $$.Node = NODE(ScriptSyntax_Chunk, nullptr, $1.Node, $2.Node); }
    | list_inst label_contents_defs proc_def           { $$.Node = NODE(ScriptSyntax_Chunk, $1.Node, $2.Node, $3.Node); }
    | label_contents_defs list_inst proc_def           { $$.Node = NODE(ScriptSyntax_Chunk, $2.Node, $1.Node, $3.Node); }
    ;

label_contents_defs
    : label_contents_def                               { $$.Node = LIST($1.Node); }
    | label_contents_defs label_contents_def           { $$.Node = APPEND($1.Node, $2.Node); }
    ;

label_contents_def
    : ZORVASCRIPT_TRIPLE_ASTERISK ZORVASCRIPT_IDENT ZORVASCRIPT_TRIPLE_ASTERISK ZORVASCRIPT_TRIPLE_ASTERISK list_inst ZORVASCRIPT_TRIPLE_ASTERISK
        { $$.Node = NODE(ScriptSyntax_LabelDefinition, $2.Node, $5.Node); }
    ;

proc_def
    : type ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP list_arg_def ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_inst ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Function, $1.Node, $2.Node, $4.Node, $7.Node); }
    | type ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_inst ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Function, $1.Node, $2.Node, nullptr, $6.Node); }
    | type ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP list_arg_def ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Function, $1.Node, $2.Node, $4.Node, nullptr); }
    | type ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Function, $1.Node, $2.Node, nullptr, nullptr); }
    ;

list_arg_def
    : arg_def                                          { $$.Node = LIST($1.Node); }
    | list_arg_def ZORVASCRIPT_COMMA arg_def           { $$.Node = APPEND($1.Node, $3.Node); }
    ;

arg_def
    : type ZORVASCRIPT_IDENT                           { $$.Node = NODE(ScriptSyntax_Parameter, $1.Node, $2.Node); }
    ;

main
    : ZORVASCRIPT_MAIN ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_inst ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Main, $5.Node); }
    ;

list_inst
    : inst                                             { $$.Node = LIST($1.Node); }
    | list_inst inst                                   { $$.Node = APPEND($1.Node, $2.Node); }
    | inst_declare                                     { $$.Node = LIST($1.Node); }
    | list_inst inst_declare                           { $$.Node = APPEND($1.Node, $2.Node); }
    | list_inst ZORVASCRIPT_BRACKET_CURLY_OP list_inst ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = APPEND($1.Node, $3.Node); }
    ;

inst_declare
    : ZORVASCRIPT_DECLARE inst_declare_percistence inst_declare_type ZORVASCRIPT_IDENT inst_declare_alias inst_declare_trait inst_declare_initialvalue ZORVASCRIPT_SEMICOLON
        {
            $$.Node = NODE(ScriptSyntax_Declare, $3.Node, $4.Node, $5.Node, $6.Node, $7.Node);
            WithWord($$.Node, 0, $2.Number);
            WithWord($$.Node, 1, $7.Number);
        }
    ;

inst_declare_type
    : %empty                                           { $$.Node = nullptr; }
    | type                                             { $$ = $1; }
    ;

inst_declare_initialvalue
    : %empty                                           { $$.Node = nullptr; $$.Number = 0; }
    | ZORVASCRIPT_EQUAL exp_or_exp_from_type           { $$.Node = $2.Node; $$.Number = 0; }
    | ZORVASCRIPT_DOUBLE_ARROW exp_or_exp_from_type    { $$.Node = $2.Node; $$.Number = 1; }
    ;

inst_declare_trait
    : %empty                                           { $$.Node = nullptr; }
    | ZORVASCRIPT_FOR exp                              { $$ = $2; }
    ;

inst_declare_alias
    : %empty                                           { $$.Node = nullptr; }
    | ZORVASCRIPT_AS ZORVASCRIPT_IDENT                 { $$ = $2; }
    ;

inst_declare_percistence
    : %empty                                           { $$.Number = 0; }
    | ZORVASCRIPT_PERSISTENT                           { $$.Number = 1; }
    | ZORVASCRIPT_NETREAD                              { $$.Number = 2; }
    | ZORVASCRIPT_NETWRITE                             { $$.Number = 3; }
    | ZORVASCRIPT_METADATA                             { $$.Number = 4; }
    | ZORVASCRIPT_CLOUDED                              { $$.Number = 5; }
    ;

inst
    : exp ZORVASCRIPT_SEMICOLON                        { $$ = $1; }
    | inst_switch                                      { $$ = $1; }
    | inst_switchtype                                  { $$ = $1; }
    | ZORVASCRIPT_SLEEP ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Sleep, $3.Node); }
    | ZORVASCRIPT_WAIT ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Wait, $3.Node); }
    | ZORVASCRIPT_WAIT ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Wait, $3.Node, $5.Node); }
    | ZORVASCRIPT_LOG ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Log, $3.Node); }
    | ZORVASCRIPT_BREAK ZORVASCRIPT_SEMICOLON          { $$.Node = NODE(ScriptSyntax_Break); }
    | ZORVASCRIPT_CONTINUE ZORVASCRIPT_SEMICOLON       { $$.Node = NODE(ScriptSyntax_Continue); }
    | ZORVASCRIPT_YIELD ZORVASCRIPT_SEMICOLON          { $$.Node = NODE(ScriptSyntax_Yield); }
    | ZORVASCRIPT_RETURN ZORVASCRIPT_SEMICOLON         { $$.Node = NODE(ScriptSyntax_Return); }
    | ZORVASCRIPT_RETURN exp_or_exp_from_type ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Return, $2.Node); }
    | ZORVASCRIPT_EXEC ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = WithWord(NODE(ScriptSyntax_Exec, $3.Node), 0, 0); }
    | ZORVASCRIPT_EXEC ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = WithWord(NODE(ScriptSyntax_Exec, $3.Node, $5.Node), 0, 0); }
    | ZORVASCRIPT_LAUNCH ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = WithWord(NODE(ScriptSyntax_Exec, $3.Node), 0, 1); }
    | ZORVASCRIPT_LAUNCH ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = WithWord(NODE(ScriptSyntax_Exec, $3.Node, $5.Node), 0, 1); }
    | ZORVASCRIPT_ASSERT ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assert, $3.Node); }
    | ZORVASCRIPT_ASSERT ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assert, $3.Node, $5.Node); }
    | ZORVASCRIPT_TUNING_START ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_TuningStart); }
    | ZORVASCRIPT_TUNING_END ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_TuningEnd); }
    | ZORVASCRIPT_TUNING_MARK ZORVASCRIPT_BRACKET_ROUND_OP literal_string ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_TuningMark, $3.Node); }
    | exp ZORVASCRIPT_EQUAL exp_or_exp_from_type ZORVASCRIPT_SEMICOLON
        { $$.Node = WithWord(NODE(ScriptSyntax_Assign, $1.Node, $3.Node), 0, 0); }
    | exp ZORVASCRIPT_DOUBLE_ARROW exp_or_exp_from_type ZORVASCRIPT_SEMICOLON
        { $$.Node = WithWord(NODE(ScriptSyntax_Assign, $1.Node, $3.Node), 0, 1); }
    | exp ZORVASCRIPT_PLUS ZORVASCRIPT_EQUAL exp ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assign, $1.Node, $4.Node, NODE(ScriptSyntax_Add)); }
    | exp ZORVASCRIPT_MINUS ZORVASCRIPT_EQUAL exp ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assign, $1.Node, $4.Node, NODE(ScriptSyntax_Sub)); }
    | exp ZORVASCRIPT_ASTERISK ZORVASCRIPT_EQUAL exp ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assign, $1.Node, $4.Node, NODE(ScriptSyntax_Mul)); }
    | exp ZORVASCRIPT_SLASH ZORVASCRIPT_EQUAL exp ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assign, $1.Node, $4.Node, NODE(ScriptSyntax_Div)); }
    | exp ZORVASCRIPT_PERCENT ZORVASCRIPT_EQUAL exp ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assign, $1.Node, $4.Node, NODE(ScriptSyntax_Mod)); }
    | exp ZORVASCRIPT_CARET ZORVASCRIPT_EQUAL exp ZORVASCRIPT_SEMICOLON
        { $$.Node = NODE(ScriptSyntax_Assign, $1.Node, $4.Node, NODE(ScriptSyntax_Concat)); }
    | ZORVASCRIPT_IF ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL bloc %prec IF_PREC
        { $$.Node = NODE(ScriptSyntax_If, $3.Node, $5.Node); }
    | ZORVASCRIPT_IF ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL bloc ZORVASCRIPT_ELSE bloc
        { $$.Node = NODE(ScriptSyntax_If, $3.Node, $5.Node, $7.Node); }
    | ZORVASCRIPT_FOR ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_IDENT ZORVASCRIPT_COMMA exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = WithWord(NODE(ScriptSyntax_For, $3.Node, $5.Node, $7.Node, nullptr, $9.Node), 0, 0); }
    | ZORVASCRIPT_FOR ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_IDENT ZORVASCRIPT_COMMA exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = WithWord(NODE(ScriptSyntax_For, $3.Node, $5.Node, $7.Node, $9.Node, $11.Node), 0, 0); }
    | ZORVASCRIPT_FOREACH ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_IDENT ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = WithWord(NODE(ScriptSyntax_For, $3.Node, nullptr, $5.Node, nullptr, $7.Node), 0, 1); }
    | ZORVASCRIPT_FOREACH ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_IDENT ZORVASCRIPT_ARROW ZORVASCRIPT_IDENT ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = WithWord(NODE(ScriptSyntax_For, $3.Node, $5.Node, $7.Node, nullptr, $9.Node), 0, 2); }
    | ZORVASCRIPT_FOREACH ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_IDENT ZORVASCRIPT_IN exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = WithWord(NODE(ScriptSyntax_For, $3.Node, nullptr, $5.Node, nullptr, $7.Node), 0, 3); }
    | ZORVASCRIPT_FOREACH ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_IDENT ZORVASCRIPT_ARROW ZORVASCRIPT_IDENT ZORVASCRIPT_IN exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = WithWord(NODE(ScriptSyntax_For, $3.Node, $5.Node, $7.Node, nullptr, $9.Node), 0, 4); }
    | ZORVASCRIPT_WHILE ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = NODE(ScriptSyntax_While, $3.Node, $5.Node); }
    | ZORVASCRIPT_MEANWHILE ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL bloc
        { $$.Node = NODE(ScriptSyntax_Meanwhile, $3.Node, $5.Node); }
    | ZORVASCRIPT_TRIPLE_MINUS ZORVASCRIPT_IDENT ZORVASCRIPT_TRIPLE_MINUS
        { $$.Node = WithWord(NODE(ScriptSyntax_LabelInsert, $2.Node), 0, 1); }
    | ZORVASCRIPT_TRIPLE_PLUS ZORVASCRIPT_IDENT ZORVASCRIPT_TRIPLE_PLUS
        { $$.Node = WithWord(NODE(ScriptSyntax_LabelInsert, $2.Node), 0, 0); }
    ;

inst_switch
    : ZORVASCRIPT_SWITCH ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_case ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Switch, $3.Node, $6.Node); }
    | ZORVASCRIPT_SWITCH ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_case default ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_Switch, $3.Node, $6.Node, $7.Node); }
    ;

inst_switchtype
    : ZORVASCRIPT_SWITCHTYPE ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_casetype ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_SwitchType, $3.Node, $6.Node); }
    | ZORVASCRIPT_SWITCHTYPE ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_casetype default ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_SwitchType, $3.Node, $6.Node, $7.Node); }
    | ZORVASCRIPT_SWITCHTYPE ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_AS ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_casetype ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_SwitchType, $3.Node, $8.Node, nullptr, $5.Node); }
    | ZORVASCRIPT_SWITCHTYPE ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_AS ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_CL ZORVASCRIPT_BRACKET_CURLY_OP list_casetype default ZORVASCRIPT_BRACKET_CURLY_CL
        { $$.Node = NODE(ScriptSyntax_SwitchType, $3.Node, $8.Node, $9.Node, $5.Node); }
    ;

list_case
    : case                                             { $$.Node = LIST($1.Node); }
    | list_case case                                   { $$.Node = APPEND($1.Node, $2.Node); }
    ;

case
    : ZORVASCRIPT_CASE exp ZORVASCRIPT_COLON bloc      { $$.Node = NODE(ScriptSyntax_Case, $2.Node, $4.Node); }
    ;

list_casetype
    : casetype                                         { $$.Node = LIST($1.Node); }
    | list_casetype casetype                           { $$.Node = APPEND($1.Node, $2.Node); }
    ;

casetype
    : ZORVASCRIPT_CASE ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_COLON bloc
        { $$.Node = NODE(ScriptSyntax_CaseType, $2.Node, $4.Node); }
    ;

default
    : ZORVASCRIPT_DEFAULT ZORVASCRIPT_COLON bloc       { $$.Node = NODE(ScriptSyntax_Default, $3.Node); }
    ;

bloc
    : inst                                             { $$.Node = LIST($1.Node); }
    | ZORVASCRIPT_BRACKET_CURLY_OP list_inst error
        {
            ReportSyntaxError(state, "Missing closing brace ZORVASCRIPT_BRACKET_CURLY_CL");
            $$ = $2;
        }
    | ZORVASCRIPT_BRACKET_CURLY_OP list_inst ZORVASCRIPT_BRACKET_CURLY_CL { $$ = $2; }
    | ZORVASCRIPT_BRACKET_CURLY_OP ZORVASCRIPT_BRACKET_CURLY_CL           { $$.Node = nullptr; }
    ;

list_exp
    : exp_or_exp_from_type                             { $$.Node = LIST($1.Node); }
    | list_exp ZORVASCRIPT_COMMA exp_or_exp_from_type  { $$.Node = APPEND($1.Node, $3.Node); }
    ;

exp_call_params
    : %empty                                           { $$.Node = nullptr; }
    | list_exp                                         { $$ = $1; }
    ;

exp_call
    : exp_accessible ZORVASCRIPT_DOT ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP exp_call_params ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = WithWord(NODE_AT_FIRST(ScriptSyntax_Call, $1.Node, $3.Node, $5.Node), 0, 0); }
    | ZORVASCRIPT_IDENT ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP exp_call_params ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = WithWord(NODE_AT_FIRST(ScriptSyntax_Call, $1.Node, $3.Node, $5.Node), 0, 1); }
    | ZORVASCRIPT_IDENT ZORVASCRIPT_BRACKET_ROUND_OP exp_call_params ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = WithWord(AtNode(NODE(ScriptSyntax_Call, nullptr, $1.Node, $3.Node), $1.Node), 0, 2); }
    ;

exp_accessible
    : literal_accessible                               { $$ = $1; }
    | exp_call                                         { $$ = $1; }
    | ZORVASCRIPT_IDENT                                { $$ = $1; }
    | ZORVASCRIPT_CAST ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_COMMA exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = WithWord(AtNode(NODE(ScriptSyntax_Cast, $3.Node, $5.Node), $5.Node), 0, 0); }
    | ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_AS ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = WithWord(AtNode(NODE(ScriptSyntax_Cast, $4.Node, $2.Node), $2.Node), 0, 1); }
    | exp_accessible ZORVASCRIPT_DOT ZORVASCRIPT_IDENT
        { $$.Node = AtNode(NODE(ScriptSyntax_Member, $1.Node, $3.Node), $3.Node); }
    | exp_accessible ZORVASCRIPT_BRACKET_SQUARE_OP exp ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = AtNode(NODE(ScriptSyntax_Index, $1.Node, $3.Node), $3.Node); }
    | exp_accessible ZORVASCRIPT_DOT_COUNT             { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotCount, $1.Node); }
    | exp_accessible ZORVASCRIPT_DOT_SORT ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotSort, $1.Node); }
    | exp_accessible ZORVASCRIPT_DOT_SORTKEY ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotSortKey, $1.Node); }
    | exp_accessible ZORVASCRIPT_DOT_ADD ZORVASCRIPT_BRACKET_ROUND_OP exp_or_exp_from_type ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotAdd, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_REMOVE_ELEM ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotRemove, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_REMOVE_KEY ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotRemoveKey, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_EXISTS_ELEM ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotExists, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_EXISTS_KEY ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotExistsKey, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_KEY_OF ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotKeyOf, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_CLEAR ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotClear, $1.Node); }
    | exp_accessible ZORVASCRIPT_DOT_CONTAINS_ONLY ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotContainsOnly, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_CONTAINS_ONE_OF ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotContainsOneOf, $1.Node, $4.Node); }
    | exp_accessible ZORVASCRIPT_DOT_CLOUD_IS_READY    { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotCloudIsReady, $1.Node); }
    | exp_accessible ZORVASCRIPT_DOT_CLOUD_REQUEST_SAVE ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_DotCloudRequestSave, $1.Node); }
    ;

exp_or_exp_from_type
    : exp                                              { $$ = $1; }
    | type                                             { $$ = $1; }
    ;

interpolated_string_inside
    : exp                                              { $$ = $1; }
    | exp ZORVASCRIPT_CONCAT_AND_STRING_AND_CONCAT interpolated_string_inside
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_Concat, NODE_AT_FIRST(ScriptSyntax_Concat, $1.Node, $2.Node), $3.Node); }
    ;

exp
    : ZORVASCRIPT_BRACKET_ROUND_OP exp error
        {
            ReportSyntaxError(state, "Expecting closing parenthesis");
            $$ = $2;
        }
    | ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL { $$ = $2; }
    | exp_accessible                                   { $$ = $1; }
    | literal                                          { $$ = $1; }
    | constant_from_lib                                { $$ = $1; }
    | array                                            { $$ = $1; }
    | ZORVASCRIPT_STRING_AND_CONCAT interpolated_string_inside ZORVASCRIPT_CONCAT_AND_STRING
        { $$.Node = NODE_AT_FIRST(ScriptSyntax_Concat, NODE_AT_FIRST(ScriptSyntax_Concat, $1.Node, $2.Node), $3.Node); }
    | exp ZORVASCRIPT_CARET exp                        { $$.Node = NODE_AT_FIRST(ScriptSyntax_Concat, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_DOUBLE_BAR exp                   { $$.Node = NODE_AT_FIRST(ScriptSyntax_Or, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_DOUBLE_AMPERSAND exp             { $$.Node = NODE_AT_FIRST(ScriptSyntax_And, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_LOWER exp                        { $$.Node = NODE_AT_FIRST(ScriptSyntax_Lower, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_LOWER_EQUAL exp                  { $$.Node = NODE_AT_FIRST(ScriptSyntax_LowerEqual, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_DOUBLE_EQUAL exp                 { $$.Node = NODE_AT_FIRST(ScriptSyntax_Equal, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_NOT_EQUAL exp                    { $$.Node = NODE_AT_FIRST(ScriptSyntax_NotEqual, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_GREATER exp                      { $$.Node = NODE_AT_FIRST(ScriptSyntax_Greater, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_GREATER_EQUAL exp                { $$.Node = NODE_AT_FIRST(ScriptSyntax_GreaterEqual, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_PLUS exp                         { $$.Node = NODE_AT_FIRST(ScriptSyntax_Add, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_MINUS exp %prec BINARY_MINUS_PREC { $$.Node = NODE_AT_FIRST(ScriptSyntax_Sub, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_ASTERISK exp                     { $$.Node = NODE_AT_FIRST(ScriptSyntax_Mul, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_SLASH exp                        { $$.Node = NODE_AT_FIRST(ScriptSyntax_Div, $1.Node, $3.Node); }
    | exp ZORVASCRIPT_PERCENT exp                      { $$.Node = NODE_AT_FIRST(ScriptSyntax_Mod, $1.Node, $3.Node); }
    | ZORVASCRIPT_MINUS exp %prec UNARY_MINUS_PREC     { $$.Node = AtNode(NODE(ScriptSyntax_Negate, $2.Node), $2.Node); }
    | ZORVASCRIPT_EXCLAMATION exp %prec UNARY_MINUS_PREC { $$.Node = AtNode(NODE(ScriptSyntax_Not, $2.Node), $2.Node); }
    | exp ZORVASCRIPT_IS ZORVASCRIPT_TYPE_CLASS        { $$.Node = NODE_AT_FIRST(ScriptSyntax_Is, $1.Node, $3.Node); }
    | ZORVASCRIPT_DUMP ZORVASCRIPT_BRACKET_ROUND_OP exp ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = NODE(ScriptSyntax_Dump, $3.Node); }
    ;

list_elems
    : exp_or_exp_from_type ZORVASCRIPT_ARROW exp_or_exp_from_type
        { $$.Node = LIST(NODE_AT_FIRST(ScriptSyntax_KeyValue, $1.Node, $3.Node)); }
    | list_elems ZORVASCRIPT_COMMA exp_or_exp_from_type ZORVASCRIPT_ARROW exp_or_exp_from_type
        { $$.Node = APPEND($1.Node, NODE_AT_FIRST(ScriptSyntax_KeyValue, $3.Node, $5.Node)); }
    ;

array
    : ZORVASCRIPT_BRACKET_SQUARE_OP list_exp ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = WithWord(NODE(ScriptSyntax_Array, $2.Node), 0, 0); }
    | ZORVASCRIPT_BRACKET_SQUARE_OP list_elems ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = WithWord(NODE(ScriptSyntax_Array, $2.Node), 0, 1); }
    | ZORVASCRIPT_LOWER exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_GREATER %prec EXP_VEC2
        { $$.Node = NODE(ScriptSyntax_Vector2, $2.Node, $4.Node); }
    | ZORVASCRIPT_LOWER exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_COMMA exp ZORVASCRIPT_GREATER %prec EXP_VEC3
        { $$.Node = NODE(ScriptSyntax_Vector3, $2.Node, $4.Node, $6.Node); }
    ;

literal
    : literal_bool                                     { $$ = $1; }
    | literal_num                                      { $$ = $1; }
    | literal_string                                   { $$ = $1; }
    | literal_enum                                     { $$ = $1; }
    | literal_id                                       { $$ = $1; }
    ;

literal_can_start_with_minus_or_litteral_array
    : literal_bool                                     { $$ = $1; }
    | literal_num                                      { $$ = $1; }
    | literal_num_neg                                  { $$ = $1; }
    | literal_string                                   { $$ = $1; }
    | literal_enum                                     { $$ = $1; }
    | literal_id                                       { $$ = $1; }
    | literal_array                                    { $$ = $1; }
    | literal_vec2                                     { $$ = $1; }
    | literal_vec3                                     { $$ = $1; }
    | literal_int2                                     { $$ = $1; }
    | literal_int3                                     { $$ = $1; }
    ;

literal_accessible
    : literal_class                                    { $$ = $1; }
    ;

literal_vec2
    : ZORVASCRIPT_LOWER literal_float_or_float_neg ZORVASCRIPT_COMMA literal_float_or_float_neg ZORVASCRIPT_GREATER
        { $$.Node = NODE(ScriptSyntax_Vector2, $2.Node, $4.Node); }
    ;

literal_vec3
    : ZORVASCRIPT_LOWER literal_float_or_float_neg ZORVASCRIPT_COMMA literal_float_or_float_neg ZORVASCRIPT_COMMA literal_float_or_float_neg ZORVASCRIPT_GREATER
        { $$.Node = NODE(ScriptSyntax_Vector3, $2.Node, $4.Node, $6.Node); }
    ;

literal_int2
    : ZORVASCRIPT_LOWER literal_integer ZORVASCRIPT_COMMA literal_integer ZORVASCRIPT_GREATER
        { $$.Node = NODE(ScriptSyntax_Vector2, $2.Node, $4.Node); }
    ;

literal_int3
    : ZORVASCRIPT_LOWER literal_integer ZORVASCRIPT_COMMA literal_integer ZORVASCRIPT_COMMA literal_integer ZORVASCRIPT_GREATER
        { $$.Node = NODE(ScriptSyntax_Vector3, $2.Node, $4.Node, $6.Node); }
    ;

literal_bool
    : ZORVASCRIPT_TRUE                                 { $$.Node = NODE(ScriptSyntax_True); }
    | ZORVASCRIPT_FALSE                                { $$.Node = NODE(ScriptSyntax_False); }
    ;

literal_id
    : ZORVASCRIPT_IDENTUNASSIGNED                      { $$.Node = NODE(ScriptSyntax_NullId); }
    ;

literal_num
    : ZORVASCRIPT_NATURAL                              { $$ = $1; }
    | ZORVASCRIPT_FLOAT                                { $$ = $1; }
    ;

literal_float_or_float_neg
    : ZORVASCRIPT_FLOAT                                { $$ = $1; }
    | ZORVASCRIPT_MINUS ZORVASCRIPT_FLOAT              { $$.Node = Negate($2.Node); }
    ;

literal_integer
    : ZORVASCRIPT_NATURAL                              { $$ = $1; }
    | ZORVASCRIPT_MINUS ZORVASCRIPT_NATURAL            { $$.Node = Negate($2.Node); }
    ;

literal_num_neg
    : ZORVASCRIPT_MINUS ZORVASCRIPT_NATURAL            { $$.Node = Negate($2.Node); }
    | ZORVASCRIPT_MINUS ZORVASCRIPT_FLOAT              { $$.Node = Negate($2.Node); }
    ;

literal_string
    : ZORVASCRIPT_STRING                               { $$ = $1; }
    | ZORVASCRIPT_UNDERSCORE ZORVASCRIPT_BRACKET_ROUND_OP ZORVASCRIPT_STRING ZORVASCRIPT_BRACKET_ROUND_CL
        { $$.Node = WithWord($3.Node, 1, 1); }
    ;

literal_class
    : ZORVASCRIPT_NULLPTR                              { $$.Node = NODE(ScriptSyntax_Null); }
    | ZORVASCRIPT_THIS                                 { $$.Node = NODE(ScriptSyntax_This); }
    ;

constant_from_lib
    : ZORVASCRIPT_IDENT ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT
        { $$.Node = NODE(ScriptSyntax_LibConstant, $1.Node, $3.Node); }
    ;

literal_enum
    : ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT
        { $$.Node = WithWord(NODE(ScriptSyntax_EnumLiteral, nullptr, $2.Node, $4.Node), 0, 0); }
    | ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT
        { $$.Node = WithWord(NODE(ScriptSyntax_EnumLiteral, $1.Node, $3.Node, $5.Node), 0, 1); }
    | ZORVASCRIPT_IDENT ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT
        { $$.Node = WithWord(NODE(ScriptSyntax_EnumLiteral, $1.Node, $3.Node, $5.Node), 0, 2); }
    ;

list_literal_elems
    : literal_can_start_with_minus_or_litteral_array ZORVASCRIPT_ARROW literal_can_start_with_minus_or_litteral_array
        { $$.Node = LIST(NODE_AT_FIRST(ScriptSyntax_KeyValue, $1.Node, $3.Node)); }
    | list_literal_elems ZORVASCRIPT_COMMA literal_can_start_with_minus_or_litteral_array ZORVASCRIPT_ARROW literal_can_start_with_minus_or_litteral_array
        { $$.Node = APPEND($1.Node, NODE_AT_FIRST(ScriptSyntax_KeyValue, $3.Node, $5.Node)); }
    ;

list_literal
    : literal_can_start_with_minus_or_litteral_array   { $$.Node = LIST($1.Node); }
    | list_literal ZORVASCRIPT_COMMA literal_can_start_with_minus_or_litteral_array
        { $$.Node = APPEND($1.Node, $3.Node); }
    ;

literal_array
    : ZORVASCRIPT_BRACKET_SQUARE_OP list_literal ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = WithWord(NODE(ScriptSyntax_Array, $2.Node), 0, 0); }
    | ZORVASCRIPT_BRACKET_SQUARE_OP list_literal_elems ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = WithWord(NODE(ScriptSyntax_Array, $2.Node), 0, 1); }
    ;

type_interfaceable
    : ZORVASCRIPT_TYPE_BOOLEAN                         { $$.Node = NODE(ScriptSyntax_TypeBoolean); }
    | ZORVASCRIPT_TYPE_INTEGER                         { $$.Node = NODE(ScriptSyntax_TypeInteger); }
    | ZORVASCRIPT_TYPE_REAL                            { $$.Node = NODE(ScriptSyntax_TypeReal); }
    | ZORVASCRIPT_TYPE_TEXT                            { $$.Node = NODE(ScriptSyntax_TypeText); }
    ;

type
    : type_interfaceable                               { $$ = $1; }
    | ZORVASCRIPT_TYPE_VOID                            { $$.Node = NODE(ScriptSyntax_TypeVoid); }
    | ZORVASCRIPT_TYPE_IDENT                           { $$.Node = NODE(ScriptSyntax_TypeIdent); }
    | ZORVASCRIPT_TYPE_VEC2                            { $$.Node = NODE(ScriptSyntax_TypeVec2); }
    | ZORVASCRIPT_TYPE_VEC3                            { $$.Node = NODE(ScriptSyntax_TypeVec3); }
    | ZORVASCRIPT_TYPE_INT2                            { $$.Node = NODE(ScriptSyntax_TypeInt2); }
    | ZORVASCRIPT_TYPE_INT3                            { $$.Node = NODE(ScriptSyntax_TypeInt3); }
    | ZORVASCRIPT_TYPE_ISO4                            { $$.Node = NODE(ScriptSyntax_TypeIso4); }
    | type ZORVASCRIPT_BRACKET_SQUARE_OP type ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = NODE(ScriptSyntax_TypeArray, $1.Node, $3.Node); }
    | type ZORVASCRIPT_BRACKET_SQUARE_OP ZORVASCRIPT_BRACKET_SQUARE_CL
        { $$.Node = NODE(ScriptSyntax_TypeArray, $1.Node); }
    | ZORVASCRIPT_TYPE_CLASS                           { $$ = $1; }
    | ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT       { $$.Node = NODE(ScriptSyntax_TypeEnum, nullptr, $2.Node); }
    | ZORVASCRIPT_TYPE_CLASS ZORVASCRIPT_DOUBLE_COLON ZORVASCRIPT_IDENT
        { $$.Node = NODE(ScriptSyntax_TypeEnum, $1.Node, $3.Node); }
    ;

%%

// The names of the messages: bison's own for the three special symbols differ.
static const char* ScriptGrammar_SymbolName(yysymbol_kind_t symbol)
{
    switch (symbol)
    {
        case YYSYMBOL_YYEOF: return "$end";
        case YYSYMBOL_YYerror: return "error";
        case YYSYMBOL_YYUNDEF: return "$undefined";
        default: return yysymbol_name(symbol);
    }
}

const char* ScriptGrammar_GetTokenName(int token)
{
    // Numbers outside the token range come out as "$undefined".
    return ScriptGrammar_SymbolName(YYTRANSLATE(token));
}

static int yyreport_syntax_error(const yypcontext_t* context, ScriptParseState* state)
{
    enum { MaxListed = 4 };
    yysymbol_kind_t expected[MaxListed + 1];
    int count = yypcontext_expected_tokens(context, expected, MaxListed + 1);
    const char* names[MaxListed];
    if (count < 0 || count > MaxListed)
        count = 0;
    for (int i = 0; i < count; i++)
        names[i] = ScriptGrammar_SymbolName(expected[i]);
    const yysymbol_kind_t unexpected = yypcontext_token(context);
    if (unexpected == YYSYMBOL_YYEMPTY)
    {
        ReportSyntaxError(state, "syntax error");
        return 0;
    }
    ScriptGrammar_ReportUnexpected(state, ScriptGrammar_SymbolName(unexpected), names, count);
    return 0;
}

static void ScriptGrammar_ReportUnexpected(ScriptParseState* state, const char* unexpected, const char* const* expected, int count)
{
    CFastString message("syntax error, unexpected ");
    message.Append(unexpected);
    for (int i = 0; i < count; i++)
    {
        message.Append(i == 0 ? ", expecting " : " or ");
        message.Append(expected[i]);
    }
    ReportSyntaxError(state, message.GetText());
}

int ScriptGrammar_Parse(ScriptParseState* state)
{
    return yyparse(state);
}
