/*
 * Runs script text through the scanner or the parser and turns the result into plain strings that
 * a test can compare. One text object holds the string table, node pool and messages, and both
 * Scan and Parse work on them, so nodes can be turned back into text later through the same table.
 * Parse must come before FirstInstruction, which reads the root it stores.
 */
#pragma once
// Scanning and parsing texts in tests: the tokens of a text by name, and a
// syntax tree written out as nested parentheses, so that groupings read as
// text ("(Add 1 (Mul 2 3))").

#include "FastStringInt.h"
#include "MwClassInfo.h"
#include "ScriptClassCatalog.h"
#include "ScriptParse.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Gives one output character per unit, so the length is kept: units below 0x80 pass through and a
// unit such as 0x92 becomes '?'.
inline std::string Narrow(const CFastStringIntView& view)
{
    std::string out;
    for (u32 i = 0; i < view.Length; i++)
        out += view.Text[i] < 0x80 ? char(view.Text[i]) : '?';
    return out;
}

struct SScannedToken
{
    std::string Name;
    std::string Value; // identifier or text, the integer in decimal, the real with %g
    s32 Line = 0;
    s32 Column = 0;
};

// One text parsed or scanned, with everything it owns.
struct CScriptTestText
{
    // The catalog is held as a raw pointer and not deleted here, so it must outlive this object.
    explicit CScriptTestText(CScriptClassCatalog* classes = ScriptClassCatalog_GetGlobal()) : Classes(classes) {}

    // A null node and a kind without a value both give an empty string, so a caller can't tell the
    // two apart here.
    std::string Value(const ScriptSyntaxNode* node) const
    {
        if (!node)
            return "";
        switch (node->Kind)
        {
            case ScriptSyntax_Ident:
            {
                // The view carries its own length, so the string is built from both instead of
                // relying on a terminator.
                const CFastStringView view = Strings.GetIdent(node->Word[0]);
                return std::string(view.Text, view.Length);
            }
            case ScriptSyntax_Text:
                return Narrow(Strings.GetText(node->Word[0]));
            case ScriptSyntax_Section:
                // The bar stays even when there is no body: a section named "a" without one gives
                // "a|".
                return Narrow(Strings.GetText(node->Word[0])) + "|" + (node->Body ? node->Body->GetText() : "");
            case ScriptSyntax_Integer:
                // The cast makes the word signed, so 0xFFFFFFFF prints as -1.
                return std::to_string(s32(node->Word[0]));
            case ScriptSyntax_Real:
            {
                f32 value;
                // The word holds the bits of the float, so they are copied; a numeric conversion
                // would give another value. With %g, 0.5 prints as "0.5" and 3.0 as "3".
                std::memcpy(&value, &node->Word[0], 4);
                char text[32];
                std::snprintf(text, sizeof(text), "%g", double(value));
                return text;
            }
            case ScriptSyntax_ClassName:
                return node->Class ? node->Class->Name : "";
            default:
                return "";
        }
    }

    // Every token up to the end of the text (at most 1000).
    std::vector<SScannedToken> Scan(const std::string& text)
    {
        std::vector<SScannedToken> tokens;
        ScriptParseState state;
        state.Messages = &Messages;
        state.NodePool = &Pool;
        state.Strings = &Strings;
        state.Classes = Classes;
        // The scanner gets a writable copy followed by two zeros that the length passed to it
        // leaves out. The copy and the literal buffer are locals that must live until the scanner
        // is ended.
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back(0);
        copy.push_back(0);
        std::vector<char> literal(ScriptParse_LiteralCapacity);
        state.Literal = literal.data();
        EXPECT_TRUE(ScriptScanner_Begin(&state, copy.data(), u32(text.size())));
        // The bound ends the loop even if the scanner keeps returning tokens without reaching 0,
        // its end of text.
        for (int i = 0; i < 1000; i++)
        {
            ScriptSyntaxNode* node = nullptr;
            const int token = ScriptScanner_NextToken(&state, &node);
            if (token == 0)
                break;
            SScannedToken scanned;
            scanned.Name = ScriptGrammar_GetTokenName(token);
            // A token without a node keeps an empty value and position 0, 0.
            scanned.Value = Value(node);
            if (node)
            {
                scanned.Line = s32(node->Line);
                scanned.Column = s32(node->Column);
            }
            tokens.push_back(scanned);
        }
        ScriptScanner_End(&state);
        return tokens;
    }

    ScriptSyntaxNode* Parse(const std::string& text)
    {
        Root = ParseScriptText(text.data(), u32(text.size()), 0, Classes, &Strings, &Pool, &Messages);
        return Root;
    }

    // The tree as nested parentheses: leaves as their value, other nodes as
    // "(Kind children...)" with the kind's number; lists as "[items...]".
    std::string Tree(const ScriptSyntaxNode* node) const
    {
        // The placeholder keeps a missing child visible, so the children after it stay in their
        // places.
        if (!node)
            return "_";
        switch (node->Kind)
        {
            case ScriptSyntax_Ident:
            case ScriptSyntax_Integer:
            case ScriptSyntax_Real:
            case ScriptSyntax_ClassName:
                return Value(node);
            case ScriptSyntax_Text:
                return "\"" + Value(node) + "\"";
            case ScriptSyntax_List:
            {
                std::string out = "[";
                // Child[0] links to the next list node and Child[1] holds the item. An absent list
                // is a null node and prints as "_", not "[]".
                for (const ScriptSyntaxNode* link = node; link; link = link->Child[0])
                {
                    if (link != node)
                        out += ' ';
                    out += Tree(link->Child[1]);
                }
                return out + "]";
            }
            default:
            {
                std::string out = "(" + std::to_string(node->Kind);
                u32 last = 0;
                // Finds one past the last child that is set, so trailing nulls are dropped but
                // inner ones show: with children 0 and 2 set, last is 3 and the output is "(kind a
                // _ c)".
                for (u32 i = 0; i < ScriptSyntax_ChildCount; i++)
                    if (node->Child[i])
                        last = i + 1;
                for (u32 i = 0; i < last; i++)
                {
                    out += ' ';
                    out += Tree(node->Child[i]);
                }
                return out + ")";
            }
        }
    }

    // The main's first instruction, as a tree.
    std::string FirstInstruction() const
    {
        // Each link is checked before it is followed, as a failed parse or an empty main leaves
        // one of them null.
        if (!Root || !Root->Child[3] || !Root->Child[3]->Child[0])
            return "<none>";
        return Tree(Root->Child[3]->Child[0]->Child[1]);
    }

    std::vector<std::string> MessageTexts(bool withPosition = false) const
    {
        std::vector<std::string> texts;
        for (const ScriptParseMessage& message : Messages)
        {
            std::string text = message.Text.GetText();
            if (withPosition)
            {
                std::string position = "[";
                position += std::to_string(message.Line);
                position += ',';
                position += std::to_string(message.Column);
                position += "] ";
                text.insert(0, position);
            }
            texts.push_back(text);
        }
        return texts;
    }

    CScriptClassCatalog* Classes;
    CScriptStringTable Strings;
    CScriptSyntaxNodePool Pool;
    ScriptParseMessages Messages;
    // Null until Parse is called; Scan leaves it alone.
    ScriptSyntaxNode* Root = nullptr;
};
