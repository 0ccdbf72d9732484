#pragma once
// CNodTextDumper: writes nods and values as indented text for diagnostic dumps
// of nod trees (the describe code of the Plug classes calls it). One static
// object (NodTextDumper_Get) collects the text in Output.
//
// Layout: each line starts with the current line prefix, "\r\n" followed by
// one indentation unit ("   ") per level entered. Texts can wait in a pending
// list and are written, with a new line, only once something is written after
// them (so a heading appears only above content).
//
// Pointers are tested with the set of live nods (CMwNod_IsValidNod), never by
// reading them: a dump of a damaged tree names the bad pointer instead of
// crashing.
//
// Main thread only.

#include "FastBuffer.h"
#include "FastString.h"

class CFastStringInt;
class CMwNod;

inline constexpr char NodTextDumper_LineStart[] = "\r\n";
inline constexpr char NodTextDumper_IndentUnit[] = "   ";

class CNodTextDumper
{
public:
    // The prefix holds the line start.
    CNodTextDumper();

    // When texts are pending: they are appended, then the line prefix, and the
    // list is emptied.
    void WritePending();
    // Adds a text to the pending list.
    void AddPending(const char* text);
    // One level deeper / back up (never above the first level).
    void Enter();
    void Leave();
    // A new line at the current level.
    void NewLine() { Output.Append(Prefix); }

    // A valid nod: a nod loaded from a disk file first gets, one level deeper,
    // a line "Linked to file=\"<full name>\""; then its DescribeForDebug.
    // Anything else: "!! Invalid pointer=<address>".
    void DescribeNod(CMwNod* nod);
    // CFastString("text") and CFastStringInt("text").
    void DescribeText(const CFastString& text);
    void DescribeText(const CFastStringInt& text);
    // A named reference: for a disk-file fid, name=<full name>; for another
    // valid nod with an identifier, name MwId=<identifier> (nothing without
    // one); for anything that is no valid nod, "!! Invalid <name> pointer=<address>".
    void DescribeNodRef(const char* name, CMwNod* nod);

    // Empties the output, the pending list and the levels.
    void Reset();

    CFastString Output;
    CFastString Prefix;                // line start and indentation
    CFastBuffer<u32> IndentLengths;    // what each Enter added to Prefix
    CFastBuffer<CFastString> PendingTexts;
    u32 HasPending = 0;
};

CNodTextDumper& NodTextDumper_Get();
