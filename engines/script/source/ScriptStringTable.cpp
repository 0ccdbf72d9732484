/*
 * Interns the identifiers and text literals of a compilation, so that equal strings usually share
 * one entry number. An Intern method hashes the string and passes FindOrAdd two callbacks: match
 * compares or rehashes a pool entry, and add appends to the pool. The index stores only hashes and
 * entry numbers, so it can be dropped and rebuilt from the pool at any time.
 */
#include "ScriptStringTable.h"

#include "ClassicHash.h"
#include "ClassicPrime.h"
#include "ClassicUtf.h"

#include <algorithm>
#include <cstring>

template <class TMatch>
void CScriptStringIndex::Rebuild(u32 entries, u32 entryCount, TMatch rehash)
{
    const u32 size = FastHashTable_ComputeSize(entries);
    Slots.Free();
    if (!Slots.SetCount(size))
        return;
    std::memset(Slots.Items, 0, sizeof(SScriptStringHashSlot) * size);
    for (u32 entry = 0; entry < entryCount; entry++)
    {
        // Entries are inserted without comparing texts, so duplicates made by the Append methods
        // each get a slot.
        const u32 hash = rehash(entry);
        u32 at = hash % size;
        // The step lies between 1 and size - 2, so a probe always moves on. With size 11 and hash
        // 25 the search starts at slot 3 and steps by 8, to slot 0 next.
        const u32 step = hash % (size - 2) + 1;
        while (Slots.Items[at].EntryPlusOne != 0)
            at = (at + step) % size;
        Slots.Items[at] = {hash, entry + 1};
    }
}

template <class TMatch, class TAdd>
u32 CScriptStringIndex::FindOrAdd(u32 hash, u32 capacityHint, u32 entryCount, TMatch match, TAdd add)
{
    // Rehashing an entry needs its text: match(entry, nullptr) answers its hash.
    auto rehash = [&](u32 entry) { return match(entry, nullptr); };
    if (Slots.Count == 0)
        Rebuild(std::max(capacityHint, entryCount + 1), entryCount, rehash);
    for (;;)
    {
        const u32 size = Slots.Count;
        // Without a usable table the string is still added, just not indexed.
        if (size < 3)
            return add();
        u32 at = hash % size;
        const u32 step = hash % (size - 2) + 1;
        u32 probes = 0;
        bool rebuilt = false;
        for (;;)
        {
            SScriptStringHashSlot& slot = Slots.Items[at];
            if (slot.EntryPlusOne == 0)
            {
                const u32 entry = add();
                if (entry != 0xFFFFFFFFu)
                    slot = {hash, entry + 1};
                return entry;
            }
            // Only its address matters: a non-null pointer asks match for a comparison, a null one
            // for the entry's hash.
            u32 found = 0;
            if (slot.Hash == hash && match(slot.EntryPlusOne - 1, &found))
                return slot.EntryPlusOne - 1;
            probes++;
            // More than 3 misses in a table below this size trigger a rebuild, and the search
            // restarts because all slots have changed. With 100 entries the table is rebuilt for
            // 5000, with 4000 entries for 8000.
            const u32 wanted = std::max<u32>(5000, 2 * entryCount);
            if (probes > 3 && size < wanted)
            {
                Rebuild(wanted, entryCount, rehash);
                rebuilt = true;
                break;
            }
            // A full table (never reached: it is sized above its entries) would loop.
            if (probes > size)
                return add();
            at = (at + step) % size;
        }
        if (!rebuilt)
            return 0xFFFFFFFFu;
    }
}

// InternText answers 0 for an empty text without a lookup, so this entry has to be the first one
// added.
CScriptStringTable::CScriptStringTable()
{
    // The text pool starts with the empty text.
    Texts.Add(nullptr, 0);
}

// Each pool gets the full amount. Reserve(100, 10) followed by Reserve(50, 20) ends at 100
// characters and 20 entries, which is 120 units per pool.
void CScriptStringTable::Reserve(u32 chars, u32 entries)
{
    ReservedChars = std::max(ReservedChars, chars);
    ReservedEntries = std::max(ReservedEntries, entries);
    const u32 units = ReservedChars + ReservedEntries; // a terminator per entry
    Idents.Chars.Reserve(units);
    Idents.Views.Reserve(ReservedEntries);
    Texts.Chars.Reserve(units);
    Texts.Views.Reserve(ReservedEntries);
}

u32 CScriptStringTable::InternIdent(const char* text, u32 length)
{
    const u32 hash = Classic_MurmurHash2(text, length, ScriptStringTable_HashSeed);
    auto match = [&](u32 entry, u32* found) -> u32 {
        const CFastStringView& view = Idents[entry];
        if (!found)
            return Classic_MurmurHash2(view.Text, view.Length, ScriptStringTable_HashSeed);
        return view.Length == length && std::memcmp(view.Text, text, length) == 0;
    };
    auto add = [&]() { return AppendIdent(text, length); };
    return IdentIndex.FindOrAdd(hash, ReservedEntries, Idents.GetCount(), match, add);
}

// An identifier added here enters the index only when Rebuild next runs; until then InternIdent
// may add the same text again.
u32 CScriptStringTable::AppendIdent(const char* text, u32 length)
{
    const u32 entry = Idents.GetCount();
    Idents.Add(text, length);
    return Idents.GetCount() > entry ? entry : 0xFFFFFFFFu;
}

u32 CScriptStringTable::InternText(const char* utf8, u32 length)
{
    // Decoded with every control character kept: the backspace and form feed of
    // a literal's escapes are part of its value.
    CFastBuffer<u16> wide;
    wide.Reserve(length);
    const u8* cursor = reinterpret_cast<const u8*>(utf8);
    const u8* const end = cursor + length;
    while (const u32 cp = Utf8_DecodeNext(cursor, end))
    {
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D and 0xDE00. The
        // pair counts as two units towards the length limit below.
        if (cp > 0xFFFF)
        {
            wide.Add(u16(0xD800 + ((cp - 0x10000) >> 10)));
            wide.Add(u16(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            wide.Add(u16(cp));
    }
    if (wide.Count == 0)
        return 0;
    if (wide.Count > ScriptStringTable_MaxInternedText)
        return AppendText(wide.Items, wide.Count);
    return InternWideText(wide.Items, wide.Count);
}

u32 CScriptStringTable::InternWideText(const u16* text, u32 length)
{
    const u32 bytes = length * 2;
    const u32 hash = Classic_MurmurHash2(text, bytes, ScriptStringTable_HashSeed);
    auto match = [&](u32 entry, u32* found) -> u32 {
        const CFastStringIntView& view = Texts[entry];
        if (!found)
            return Classic_MurmurHash2(view.Text, view.Length * 2, ScriptStringTable_HashSeed);
        return view.Length == length && std::memcmp(view.Text, text, bytes) == 0;
    };
    auto add = [&]() { return AppendText(text, length); };
    return TextIndex.FindOrAdd(hash, ReservedEntries, Texts.GetCount(), match, add);
}

u32 CScriptStringTable::AppendText(const u16* text, u32 length)
{
    const u32 entry = Texts.GetCount();
    Texts.Add(text, length);
    // A text that could not be stored answers entry 0, the empty text, whereas AppendIdent answers
    // 0xFFFFFFFF.
    return Texts.GetCount() > entry ? entry : 0;
}

void CScriptStringTable::Compact()
{
    Idents.Compact();
    Texts.Compact();
    IdentIndex.Drop();
    TextIndex.Drop();
}
