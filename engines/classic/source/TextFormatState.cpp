/*
 * Keeps the style in force while coded text is read, as live fields plus a stack of saved copies.
 * Reset stores its result as entry 0, so Top always has an entry to read.
 */
#include "TextFormatState.h"

CTextFormatState::CTextFormatState()
    : Colour(TextFormat_DefaultColour), Flags(0), LinkTarget(nullptr), LinkTargetLength(0), WordA(0), Depth(0),
      WordB(0), Stack{}, StackCount(0)
{
    const u32 colour = TextFormat_DefaultColour;
    Reset(&colour);
}

void CTextFormatState::Reset(const u32* colour)
{
    if (colour)
        Colour = *colour;
    Flags = (Flags & ~TextFormatFlag_ResetMask) | TextFormatFlag_Medium;
    LinkTarget = nullptr;
    LinkTargetLength = 0;
    WordA = 0;
    Stack[0] = Current();
    StackCount = 1;
    Depth = 0;
    WordB = 0;
}

void CTextFormatState::CopyFrom(const CTextFormatState& other)
{
    *this = other;
}

void CTextFormatState::Push()
{
    // A full stack leaves both StackCount and Depth as they were.
    if (StackCount == TextFormat_StackSize)
        return;
    Stack[StackCount++] = Current();
    Depth++;
}

void CTextFormatState::Pop()
{
    // With StackCount 2, entry 1 is restored and entry 0 stays.
    if (StackCount < 2)
        return;
    Restore(Stack[--StackCount]);
    if (Depth)
        Depth--;
}

void CTextFormatState::Restore(const SEntry& entry)
{
    Colour = entry.Colour;
    Flags = entry.Flags;
    LinkTarget = entry.LinkTarget;
    LinkTargetLength = entry.LinkTargetLength;
}
