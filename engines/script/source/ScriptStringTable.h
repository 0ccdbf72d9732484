#pragma once
// CScriptStringTable: the strings of one compilation, in two pools: the
// identifiers (8-bit) and the text literals (16-bit, decoded from the UTF-8
// source). Each pool has its own hash index, an open-addressing table of
// {hash, entry + 1} (0 = free) over MurmurHash2 with seed 0x57489862, built on
// first use and dropped by Compact once the compilation is over.
//
// Entry numbers are positions in the pools and never change. Entry 0 of the
// text pool is the empty text.

#include "FastBuffer.h"
#include "FastStringIntPool.h"
#include "FastStringPool.h"

#include <string_view>

constexpr u32 ScriptStringTable_HashSeed = 0x57489862u;
// Texts longer than this are appended without a search: long literals rarely repeat.
constexpr u32 ScriptStringTable_MaxInternedText = 80;

struct SScriptStringHashSlot
{
    u32 Hash;
    u32 EntryPlusOne; // 0: free
};

// One open-addressing index over the entries of a pool.
class CScriptStringIndex
{
public:
    // The entry whose text matches, found or added through add (called with
    // nothing found; returns the new entry number, or 0xFFFFFFFF on failure).
    template <class TMatch, class TAdd>
    u32 FindOrAdd(u32 hash, u32 capacityHint, u32 entryCount, TMatch match, TAdd add);
    void Drop() { Slots.Free(); }

    CFastBuffer<SScriptStringHashSlot> Slots;

private:
    template <class TMatch>
    void Rebuild(u32 entries, u32 entryCount, TMatch rehash);
};

class CScriptStringTable
{
public:
    CScriptStringTable();

    // Makes sure each pool has room for chars characters and entries entries
    // (plus a terminator per entry); the reservations only grow.
    void Reserve(u32 chars, u32 entries);

    // The entry of an identifier, interned.
    u32 InternIdent(const char* text, u32 length);
    // An identifier entry appended without a search (reserved entries).
    u32 AppendIdent(const char* text, u32 length);
    u32 AppendIdent(std::string_view text) { return AppendIdent(text.data(), u32(text.size())); }
    // The entry of a text given as UTF-8: the empty text is entry 0, texts of 1
    // to 80 characters are interned, longer ones appended.
    u32 InternText(const char* utf8, u32 length);
    // A text appended without a search.
    u32 AppendText(const u16* text, u32 length);

    CFastStringView GetIdent(u32 entry) const { return Idents[entry]; }
    CFastStringIntView GetText(u32 entry) const { return Texts[entry]; }
    u32 GetIdentCount() const { return Idents.GetCount(); }
    u32 GetTextCount() const { return Texts.GetCount(); }

    // After the compilation: both pools shrunk to their size, both indexes dropped.
    void Compact();

    CFastStringPool Idents;
    CFastStringIntPool Texts;
    CScriptStringIndex IdentIndex;
    CScriptStringIndex TextIndex;
    // What Reserve was asked for, per pool: the index is sized for the entries.
    u32 ReservedChars = 0;
    u32 ReservedEntries = 0;

private:
    u32 InternWideText(const u16* text, u32 length);
};
