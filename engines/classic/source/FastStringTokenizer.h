#pragma once
// Tokenizers over a text: CFastStringTokenizer for 8-bit text and its wide twin
// CFastStringIntTokenizer. Each call of FastString_NextToken /
// FastStringInt_NextToken (CFastString::NextToken, CFastStringInt::NextToken)
// puts the next token into the tokenizer's Token and answers true; after the
// last token it answers false and resets the tokenizer, so the same tokenizer
// can walk the text again.
//
// Without merged runs two adjacent separators give an empty token between them
// ("a,,b" -> "a", "", "b"); a separator at the very end gives no empty token.
// With merged runs separator runs count as one ("a,,b" -> "a", "b").
//
// The 8-bit tokenizer does not own its separator set (a zero-terminated text that
// must outlive it); the wide one owns a copy. Both own their token.

#include "FastString.h"
#include "FastStringInt.h"

enum : u32
{
    FastStringTokenizer_AtEnd = 1u << 0,      // the last token reached the end of the text
    FastStringTokenizer_MergeRuns = 1u << 1,  // runs of separators count as one
};

class CFastStringTokenizer
{
public:
    CFastStringTokenizer(const char* separators, bool mergeRuns);

    // Back to the start: no token, nothing counted.
    void Reset();

    u32 Flags;
    s32 TokenStart; // index of the token in the text; -1 when there is none
    CFastString Token;
    u32 Count; // tokens returned so far
    u32 Pos;   // where the next search starts
    const char* Separators;
};

class CFastStringIntTokenizer
{
public:
    // The separators are set with Separators.SetAscii.
    explicit CFastStringIntTokenizer(bool mergeRuns);

    void Reset();

    u32 Flags;
    CFastStringInt Token; // control characters dropped
    s32 TokenStart;
    u32 Count;
    u32 Pos;
    CFastStringInt Separators;
};

bool FastString_NextToken(const CFastString& text, CFastStringTokenizer& tokenizer);
bool FastString_NextToken(const CFastStringView& text, CFastStringTokenizer& tokenizer);
// As the 8-bit form, except that leading separators are not skipped first: with
// merged runs, a text that starts with separators gives an empty first token.
bool FastStringInt_NextToken(const CFastStringInt& text, CFastStringIntTokenizer& tokenizer);
