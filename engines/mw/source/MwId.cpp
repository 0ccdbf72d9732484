#include "MwId.h"

#include "ClassicArchive.h"
#include "ClassicHash.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "ClassicProfiler.h"
#include "ClassicStringScratch.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 EmptySlot = 0xFFFFFFFFu;
constexpr u32 InternFailed = 0xFFFFFFFFu;

// The text of the names. Each name is appended once with its zero and addressed
// by its offset; offsets run on from one block to the next. A full block is never
// grown in place but followed by a new one, so the text of a name never moves and
// GetName's answer stays valid until the table is freed (also while a name read
// from the table is being interned again).
struct SMwIdTextBlock
{
    char* Text = nullptr;
    u32 FirstOffset = 0; // offset of Text[0]
    u32 Used = 0;
    u32 Capacity = 0;
};

// A slot: the text-store offset of its name (EmptySlot when free), and the name's
// hash, so that a probe compares texts only when the hashes agree.
struct SMwIdSlot
{
    u32 Offset;
    u32 Hash;
};

struct CMwIdNameTable
{
    CFastBuffer<SMwIdTextBlock> Blocks;
    u32 StoreSize = 0; // offset of the next name
    SMwIdSlot* Pages[CMwId_PageCount] = {};
    u32 PagesMade = 0;
};

CMwIdNameTable* NameTable = nullptr;
CMwId* SharedUnassigned = nullptr;
// Answered outside the table's lifetime, reset on every hand-out.
CMwId StaticUnassigned;
// Constant-initialised, so that hooks may register from any static initialiser.
SMwIdStaticInitHook* StaticHooks = nullptr;

// Pages are made all empty.
SMwIdSlot* MakePage()
{
    SMwIdSlot* page =
        static_cast<SMwIdSlot*>(ClassicMem_Alloc(ClassicMem_ArrayBytes(CMwId_PageSlots, sizeof(SMwIdSlot))));
    if (page)
        for (u32 i = 0; i < CMwId_PageSlots; i++)
            page[i] = SMwIdSlot{EmptySlot, 0};
    return page;
}

bool AddTextBlock(CMwIdNameTable& table, u32 capacity)
{
    SMwIdTextBlock block;
    block.Text = static_cast<char*>(ClassicMem_Alloc(capacity));
    if (!block.Text)
        return false;
    block.FirstOffset = table.StoreSize;
    block.Capacity = capacity;
    if (!table.Blocks.Add(block))
    {
        ClassicMem_Free(block.Text);
        return false;
    }
    return true;
}

void FreeNameTable(CMwIdNameTable* table)
{
    for (u32 i = 0; i < table->Blocks.Count; i++)
        ClassicMem_Free(table->Blocks.Items[i].Text);
    for (SMwIdSlot* page : table->Pages)
        ClassicMem_Free(page);
    delete table;
}

// The stored text at an offset, or null when no name starts inside the store there.
const char* GetStoredText(const CMwIdNameTable& table, u32 offset)
{
    // Nearly always one block; search from the newest.
    for (u32 i = table.Blocks.Count; i-- > 0;)
    {
        const SMwIdTextBlock& block = table.Blocks.Items[i];
        if (offset >= block.FirstOffset)
            return offset - block.FirstOffset < block.Used ? block.Text + (offset - block.FirstOffset) : nullptr;
    }
    return nullptr;
}

// Appends the name and its zero; its offset, or EmptySlot when the room cannot be
// had (offsets must stay below the empty-slot marker).
u32 StoreText(CMwIdNameTable& table, const char* name, u32 length)
{
    const u64 needed = u64(length) + 1;
    if (u64(table.StoreSize) + needed >= EmptySlot)
        return EmptySlot;
    SMwIdTextBlock* block = table.Blocks.GetLast();
    if (!block || block->Capacity - block->Used < needed)
    {
        const u32 capacity = needed > CMwId_StoreReserve ? u32(needed) : CMwId_StoreReserve;
        if (!AddTextBlock(table, capacity))
            return EmptySlot;
        block = table.Blocks.GetLast();
    }
    const u32 offset = table.StoreSize;
    std::memcpy(block->Text + block->Used, name, length);
    block->Text[block->Used + length] = 0;
    block->Used += u32(needed);
    table.StoreSize += u32(needed);
    return offset;
}

// Byte for byte up to the stored zero; name holds no zero byte.
bool StoredTextEquals(const char* stored, const char* name, u32 length)
{
    for (u32 i = 0; i < length; i++)
        if (stored[i] != name[i])
            return false;
    return stored[length] == 0;
}

bool IsUnassignedSpelling(const char* text, u32 length)
{
    return length == 0 || (length == 10 && std::memcmp(text, "Unassigned", 10) == 0) ||
           (length == 6 && std::memcmp(text, "NullId", 6) == 0);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void CallStaticHooks(s32 start)
{
    for (SMwIdStaticInitHook* hook = StaticHooks; hook; hook = hook->Next)
        if (hook->Callback)
            hook->Callback(start);
}

void ReportInternFailure(const char* name, u32 length)
{
    // The name may be long or unprintable: the first 64 bytes are enough to find it.
    const u32 shown = length < 64 ? length : 64;
    ClassicLog_LogLinef(NameTable ? "CMwId: the name table is full, \"%.*s\" gets no identifier"
                                  : "CMwId: no name table, \"%.*s\" gets no identifier",
                        int(shown), name);
}

} // namespace

// Start and end.

void CMwId::StaticInit()
{
    if (NameTable)
        return;
    CClassicProfilerScope scope("CMwId::StaticInit");
    NameTable = new CMwIdNameTable;
    AddTextBlock(*NameTable, CMwId_StoreReserve);
    NameTable->Pages[0] = MakePage();
    NameTable->PagesMade = NameTable->Pages[0] ? 1 : 0;
    SharedUnassigned = new CMwId(CMwId_Unassigned);
    ClassicArchive_SetIdTableReleaseHook(&CMwId::ReleaseArchiveTable);
    CallStaticHooks(1);
}

void CMwId::StaticShutdown()
{
    if (!NameTable)
        return;
    CallStaticHooks(0);
    delete SharedUnassigned;
    SharedUnassigned = nullptr;
    FreeNameTable(NameTable);
    NameTable = nullptr;
}

void CMwId_AddStaticInitHook(SMwIdStaticInitHook* node, MwIdStaticInitCallback callback)
{
    node->Callback = callback;
    node->Next = StaticHooks;
    StaticHooks = node;
}

u32 CMwId_ParseNumber(const char* text, u32 length)
{
    u32 i = 0;
    while (i < length && IsBlank(text[i]))
        i++;
    // Wraps in 32 bits, never in a wider type: "#4294967296" is 0.
    u32 value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; i++)
        value = value * 10u + u32(text[i] - '0');
    return value;
}

CMwId* CMwId_GetUnassigned()
{
    if (SharedUnassigned)
        return SharedUnassigned;
    StaticUnassigned.Value = CMwId_Unassigned;
    return &StaticUnassigned;
}

// Interning.

u32 CMwId_InternName(const char* name, u32 length)
{
    if (!NameTable || (!name && length))
        return InternFailed;
    // Stored names end at their zero, so a name is only what comes before one.
    if (const void* zero = length ? std::memchr(name, 0, length) : nullptr)
        length = u32(static_cast<const char*>(zero) - name);

    const u32 hash = Classic_MurmurHash2(name, length, ClassicHash_Seed);
    u32 slot = hash % CMwId_PageSlots;
    const u32 step = hash % (CMwId_PageSlots - 2) + 1;
    CMwIdNameTable& table = *NameTable;
    // The probe goes on from page to page with its slot position carried over.
    for (u32 p = 0; p < CMwId_PageCount; p++)
    {
        if (!table.Pages[p])
        {
            table.Pages[p] = MakePage();
            if (!table.Pages[p])
                return InternFailed;
            table.PagesMade++;
        }
        SMwIdSlot* page = table.Pages[p];
        for (u32 probe = 0; probe < CMwId_ProbesPerPage; probe++)
        {
            SMwIdSlot& entry = page[slot];
            if (entry.Offset == EmptySlot)
            {
                const u32 offset = StoreText(table, name, length);
                if (offset == EmptySlot)
                    return InternFailed;
                entry = SMwIdSlot{offset, hash};
                return (p << 16) | slot;
            }
            if (entry.Hash == hash && StoredTextEquals(GetStoredText(table, entry.Offset), name, length))
                return (p << 16) | slot;
            slot += step;
            if (slot >= CMwId_PageSlots)
                slot -= CMwId_PageSlots;
        }
    }
    return InternFailed;
}

u32 CMwId_GetStoreSize()
{
    return NameTable ? NameTable->StoreSize : 0;
}

u32 CMwId_GetPagesMade()
{
    return NameTable ? NameTable->PagesMade : 0;
}

// Setting.

u32 CMwId::SetName(const char* name, u32 length)
{
    if (!name)
        length = 0;
    // A name is what comes before a zero byte, as it is stored and read back.
    if (const void* zero = length ? std::memchr(name, 0, length) : nullptr)
        length = u32(static_cast<const char*>(zero) - name);
    if (IsUnassignedSpelling(name, length))
    {
        Value = CMwId_Unassigned;
        return 1;
    }
    const u32 index = CMwId_InternName(name, length);
    if (index == InternFailed)
    {
        ReportInternFailure(name, length);
        Value = CMwId_Unassigned;
        return 0;
    }
    Value = CMwId_KindName | index;
    return Value;
}

void CMwId::SetFromName(const char* name)
{
    Value = CMwId_Unassigned;
    SetName(name, name ? u32(std::strlen(name)) : 0);
}

bool CMwId::SetFromText(const char* text, u32 length)
{
    if (!text)
        length = 0;
    if (IsUnassignedSpelling(text, length))
        Value = CMwId_Unassigned;
    else if (text[0] != '#')
        SetName(text, length);
    else
        Value = CMwId_ParseNumber(text + 1, length - 1) & CMwId_NumberMask;
    return true;
}

bool CMwId::SetFromStringInt(const CFastStringInt& text)
{
    CClassicScratchBorrow<CFastString> scratch;
    text.GetUtf8(scratch.Get(), false);
    return SetFromChars(scratch.Get().GetText(), scratch.Get().GetLength());
}

// Reading.

const char* CMwId::GetName() const
{
    if (!NameTable || (Value & CMwId_KindMask) != CMwId_KindName)
        return nullptr;
    // Any value may have been set by hand: only slots that the table filled count.
    const u32 page = (Value >> 16) & 0x3FFFu;
    const u32 slot = Value & 0xFFFFu;
    if (page >= CMwId_PageCount || slot >= CMwId_PageSlots || !NameTable->Pages[page])
        return nullptr;
    const u32 offset = NameTable->Pages[page][slot].Offset;
    return offset == EmptySlot ? nullptr : GetStoredText(*NameTable, offset);
}

bool CMwId::EqualsName(const char* text, u32 length) const
{
    const char* name = GetName();
    if (!name || (!text && length))
        return false;
    for (u32 i = 0; i < length; i++)
        if (name[i] != text[i] || name[i] == 0)
            return false;
    return name[length] == 0;
}

void CMwId::AppendText(CFastString* out, bool emptyIfUnassigned) const
{
    out->Clear();
    AppendTextTo(out, emptyIfUnassigned);
}

CFastString CMwId::GetText() const
{
    CFastString text;
    AppendText(&text, false);
    return text;
}

void CMwId::AppendTextTo(CFastString* out, bool emptyIfUnassigned) const
{
    switch (Value & CMwId_KindMask)
    {
        case CMwId_KindNumber:
        {
            char digits[16];
            const int n = std::snprintf(digits, sizeof(digits), "#%u", Value & CMwId_NumberMask);
            out->Append(digits, u32(n));
            break;
        }
        case CMwId_KindName:
            // A name value that the table does not hold has no text.
            if (const char* name = GetName())
                out->Append(name);
            break;
        case CMwId_KindUnused:
            out->Append("Internal Error");
            break;
        default:
            if (!emptyIfUnassigned)
                out->Append("Unassigned");
            break;
    }
}
