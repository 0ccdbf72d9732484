#pragma once
// CTextFormatState: the style in force while a styled text is read through
// TextFormat_ParseNextCode (TextFormat.h): colour, style flags, the current link,
// and a small stack that "$<" and "$>" push and pop, so that a message argument
// wrapped in "$<" ... "$>" cannot change the style of the text around it.
//
// The link target points into the text being read: the state does not own it,
// and it is only valid while that text lives.

#include "ClassicTypes.h"

// Flag bits. Bits 0-6 are set and toggled by the codes; what they look like is
// the renderer's business.
enum : u32
{
    TextFormatFlag_Italic = 1u << 0,    // "$i"
    TextFormatFlag_Outline = 1u << 1,   // "$o"
    TextFormatFlag_Shadow = 1u << 2,    // "$s"
    TextFormatFlag_Underline = 1u << 3, // "$u"
    TextFormatFlag_Medium = 1u << 4,    // "$m", default on
    TextFormatFlag_Wide = 1u << 5,      // "$w"
    TextFormatFlag_Upper = 1u << 6,     // "$t"
    TextFormatFlag_InLink = 1u << 8,    // inside a link
    TextFormatFlag_LinkKindShift = 9,   // bits 9-10: 0 "$l", 1 "$h"/"$p", 2 "$H"/"$P"
    TextFormatFlag_LinkKindMask = 3u << 9,
    // Bits a reset clears: 0-3 and 5-10 (bit 4 is set, bits 11 and up are kept).
    TextFormatFlag_ResetMask = 0x7EFu,
};

// The default colour, opaque white (0xAARRGGBB).
constexpr u32 TextFormat_DefaultColour = 0xFFFFFFFFu;
constexpr u32 TextFormat_StackSize = 8;

class CTextFormatState
{
public:
    struct SEntry
    {
        u32 Colour;
        u32 Flags;
        const u16* LinkTarget;
        u32 LinkTargetLength;
    };

    CTextFormatState();

    // Back to the given colour (kept when null) and the default flags; no link;
    // the stack holds only the new state, as entry 0.
    void Reset(const u32* colour);
    void CopyFrom(const CTextFormatState& other);
    // "$<": saves the current style; nothing once 8 entries are stacked.
    void Push();
    // "$>": restores the last saved style; the reset entry 0 is never popped.
    void Pop();

    // The top stack entry: what "$g" and "$z" go back to.
    const SEntry& Top() const { return Stack[StackCount - 1]; }

    u32 Colour;
    u32 Flags;
    const u16* LinkTarget;
    u32 LinkTargetLength;
    u32 WordA;
    u32 Depth; // "$<" pushes currently open
    u32 WordB;
    SEntry Stack[TextFormat_StackSize];
    u32 StackCount;

private:
    SEntry Current() const { return SEntry{Colour, Flags, LinkTarget, LinkTargetLength}; }
    void Restore(const SEntry& entry);
};
