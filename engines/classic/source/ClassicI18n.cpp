/*
 * Looks up user-facing texts in an open-addressed hash index and builds the deferred message form.
 * Fill copies the texts into one block, then indexes them through PlaceEntry; FindEntry must hash
 * and step exactly as PlaceEntry did, so both share HashKey and SProbe. Translate strips the
 * marker, asks FindEntry, and skips the context prefix last, on a translation and an untranslated
 * text alike. ClassicI18n_StaticInit hands ClassicI18n_FormatDeferred to the message formatter.
 */
#include "ClassicI18n.h"

#include "ClassicHash.h"
#include "ClassicMem.h"
#include "ClassicPrime.h"

#include <cstring>

namespace
{

const char NoLanguage[] = "xx";

bool IsMarker(u16 c)
{
    return c == ClassicI18n_Marker1 || c == ClassicI18n_Marker2;
}

bool IsEqualText16(const u16* a, const u16* b)
{
    // Stops at the first difference or at the end of a, so the last comparison holds only when
    // both ended together: "ab" against "abc" compares 0 with 'c'.
    while (*a && *a == *b)
    {
        a++;
        b++;
    }
    return *a == *b;
}

// The key's units hashed as they lie in memory: placement and lookup both go
// through here, and the index never leaves the process.
u32 HashKey(const u16* key, u32 length)
{
    return Classic_MurmurHash2(key, length * 2, ClassicHash_Seed);
}

// Double hashing over a prime slot count: the step lies in [1, slotCount - 2],
// so a probe visits every slot.
struct SProbe
{
    // With 7 slots, hash 12 starts at 12 % 7 = 5 with step 12 % 5 + 1 = 3 and visits 5, 1, 4, 0,
    // 3, 6, 2. Two slots would divide by zero.
    SProbe(u32 hash, u32 slotCount) : Index(hash % slotCount), Step(hash % (slotCount - 2) + 1), SlotCount(slotCount)
    {
    }
    void Next() { Index = u32((u64(Index) + Step) % SlotCount); }

    u32 Index;
    u32 Step;
    u32 SlotCount;
};

// The wide context skip: a text starting with '|' without a second '|' is shown
// whole, so that a lone bar in a message never swallows it.
const u16* SkipContextPrefix16(const u16* text)
{
    if (text[0] != '|')
        return text;
    for (const u16* p = text + 1; *p; p++)
        if (*p == '|')
            return p + 1;
    return text;
}

} // namespace

CClassicI18n::CClassicI18n()
{
    std::memcpy(Language, NoLanguage, sizeof(NoLanguage));
}

CClassicI18n::~CClassicI18n()
{
    Clear();
}

void CClassicI18n::Clear()
{
    ClassicMem_Free(static_cast<void*>(Keys));
    ClassicMem_Free(static_cast<void*>(Translations));
    ClassicMem_Free(Slots);
    ClassicMem_Free(TextBlock);
    Keys = nullptr;
    Translations = nullptr;
    Slots = nullptr;
    TextBlock = nullptr;
    UsedFlags.Free();
    EntryCount = 0;
    UsedCount = 0;
    SlotCount = 0;
    std::memcpy(Language, NoLanguage, sizeof(NoLanguage));
}

bool CClassicI18n::Fill(const u16* const* keys, const u16* const* translations, u32 count, const char* language)
{
    // Comes before the checks, so a refused call empties the dictionary too. The given texts must
    // not be the dictionary's own, which are freed here.
    Clear();
    if (count > ClassicI18n_MaxEntries || (count && (!keys || !translations)))
        return false;
    if (count)
    {
        // Every text with its terminator, in one block.
        u64 units = 0;
        // The 2 is for the terminators: the pair "ab" and "xyz" takes 2 + 3 + 2 = 7 units, 14
        // bytes.
        for (u32 i = 0; i < count; i++)
            units += u64(Text_Length16(keys[i])) + Text_Length16(translations[i]) + 2;
        // Capped rather than wrapped: a wrapped size could get a small block that the copies below
        // would overrun.
        const u32 textBytes = units * 2 > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(units * 2);
        const u32 slotCount = FastHashTable_ComputeSize(count);
        TextBlock = static_cast<u16*>(ClassicMem_Alloc(textBytes));
        Keys = static_cast<const u16**>(ClassicMem_Alloc(ClassicMem_ArrayBytes(count, sizeof(u16*))));
        Translations = static_cast<const u16**>(ClassicMem_Alloc(ClassicMem_ArrayBytes(count, sizeof(u16*))));
        Slots = static_cast<u16*>(ClassicMem_Alloc(ClassicMem_ArrayBytes(slotCount, sizeof(u16))));
        if (!TextBlock || !Keys || !Translations || !Slots || !UsedFlags.SetCount(count))
        {
            Clear();
            return false;
        }
        std::memset(UsedFlags.Items, 0, count);
        for (u32 i = 0; i < slotCount; i++)
            Slots[i] = ClassicI18n_EmptySlot;
        SlotCount = slotCount;

        u16* put = TextBlock;
        const auto copyText = [&put](const u16* text) {
            const u32 length = Text_Length16(text);
            const u16* copy = put;
            // A null text has length 0 and must not reach memcpy; it is stored as a lone
            // terminator.
            if (length)
                std::memcpy(put, text, size_t(length) * sizeof(u16));
            put[length] = 0;
            put += length + 1;
            return copy;
        };
        for (u32 i = 0; i < count; i++)
        {
            Keys[i] = copyText(keys[i]);
            Translations[i] = copyText(translations[i]);
        }
        EntryCount = count;
        // Ascending order makes the first of two equal keys win: the second follows the same probe
        // and lands behind it. Keys and SlotCount must be set by now.
        for (u32 i = 0; i < count; i++)
            PlaceEntry(u16(i));
    }
    if (language)
    {
        const size_t length = strnlen(language, sizeof(Language) - 1);
        std::memcpy(Language, language, length);
        Language[length] = 0;
    }
    return true;
}

void CClassicI18n::PlaceEntry(u16 entry)
{
    const u16* key = Keys[entry];
    SProbe probe(HashKey(key, Text_Length16(key)), SlotCount);
    while (Slots[probe.Index] != ClassicI18n_EmptySlot)
        probe.Next();
    Slots[probe.Index] = entry;
}

s32 CClassicI18n::FindEntry(const u16* key)
{
    // A prime slot count of at least 3 keeps the probe step above 0.
    if (!key || !Slots || SlotCount < 3)
        return -1;
    const u32 length = Text_Length16(key);
    if (length >= 2 && key[0] == '|' && key[1] == '|')
        return -1;
    // HashKey doubles the length into a 32-bit byte count, which a longer key would overflow.
    if (length > 0x7FFFFFFFu)
        return -1;
    SProbe probe(HashKey(key, length), SlotCount);
    // At most SlotCount probes, so that even a full index ends the search.
    for (u32 i = 0; i < SlotCount; i++, probe.Next())
    {
        const u16 entry = Slots[probe.Index];
        // An empty slot proves the key absent, because PlaceEntry would have filled it; entries
        // are never removed singly.
        if (entry == ClassicI18n_EmptySlot)
            return -1;
        if (entry >= EntryCount || !IsEqualText16(key, Keys[entry]))
            continue;
        // UsedCount counts distinct entries found, not lookups.
        if (!UsedFlags[entry])
        {
            UsedFlags[entry] = 1;
            UsedCount++;
        }
        return entry;
    }
    return -1;
}

const u16* CClassicI18n::Translate(const u16* text, u32 length)
{
    // The length only tells whether anything is left to show; the lookup and the prefix skip go by
    // the terminator.
    if (!text || length == 0)
        return FastStringInt_GetEmptyText();
    if (IsMarker(text[0]))
    {
        text++;
        length--;
    }
    if (length == 0)
        return FastStringInt_GetEmptyText();
    if (EntryCount && SlotCount)
    {
        // The context prefix is still part of the key here: U+0092 followed by "|menu|Open" looks
        // up "|menu|Open", and without an entry shows "Open".
        const s32 entry = FindEntry(text);
        if (entry >= 0)
            text = Translations[entry];
    }
    return SkipContextPrefix16(text);
}

CClassicI18n* ClassicI18n_Get()
{
    static CClassicI18n dictionary;
    return &dictionary;
}

void ClassicI18n_StaticInit()
{
    ClassicI18n_Get();
    FastMsgArgs_SetDeferredFormatter(ClassicI18n_FormatDeferred);
}

const u16* ClassicI18n_TranslateText(const u16* text)
{
    return ClassicI18n_Get()->Translate(text, Text_Length16(text));
}

void ClassicI18n_FormatDeferred(CFastStringInt& out, u32 formatLength, const u16* wideFormat, const char* format8,
                                const SFastMsgText* const* args, u32 argCount)
{
    static const u16 marker = ClassicI18n_Marker1;
    // Built aside and moved in at the end: an argument may be a text of out.
    CFastStringInt built;
    // One marker precedes the format and one each argument: a format of 5 units with arguments of
    // 2 and 3 reserves 6 + 3 + 4 = 13. Past the limit the reserve is skipped and growth is left to
    // the appends.
    u64 expected = u64(formatLength) + 1;
    for (u32 i = 0; i < argCount; i++)
        expected += 1 + (args[i] ? args[i]->Length : 0);
    if (expected < 0x7FFFFFFFu)
        built.Reserve(u32(expected));

    built.Append(&marker, 1);
    if (wideFormat)
    {
        if (formatLength && IsMarker(wideFormat[0]))
        {
            wideFormat++;
            formatLength--;
        }
        built.Append(wideFormat, formatLength, true);
    }
    else if (format8)
        built.AppendAscii(format8, formatLength);
    for (u32 i = 0; i < argCount; i++)
    {
        // Written for a null argument too, so that the arguments after it keep their positions.
        built.Append(&marker, 1);
        const SFastMsgText* argument = args[i];
        if (argument && argument->Text)
            built.Append(argument->Text, argument->Length, argument->DropControls != 0);
    }
    out.MoveFrom(built);
}

const char* Text_SkipContextPrefix8(const char* text)
{
    if (!text)
        return FastString_GetEmptyText();
    if (text[0] != '|')
        return text;
    const char* second = std::strchr(text + 1, '|');
    // Without a second bar the result is the text's own terminator, so it still points into the
    // caller's text.
    return second ? second + 1 : text + std::strlen(text);
}
