#pragma once
// CMwId: the engine's compact identifier, one u32 that is a small number, a name
// interned in the process-wide name table, or the unassigned value. Comparing two
// identifiers compares two integers.
//
//   bits 31-30   kind        value                                    text form
//   00           number      bits 0-29                                "#42"
//   01           name        0x40000000 | page << 16 | slot           the name
//   11           unassigned  0xFFFFFFFF (canonical)                   "Unassigned"
//   10           not used                                             "Internal Error"
//
// On input the empty text, "Unassigned" and "NullId" (exact case) all mean the
// unassigned value; any other text without a leading '#' is a name.
//
// Name table (MwId.cpp): CMwId::StaticInit creates it, CMwId::StaticShutdown frees
// it. Names are stored once, never removed, and keep their identifier for the run.
// The text of a name (GetName) stays where it is until StaticShutdown: interning
// more names never moves it. The table has no lock: names are interned on the main
// thread (a loading thread only while the main thread waits for it).
//
// Archives (MwIdArchive.cpp): each archive gets its own identifier table on the
// first identifier it handles (CClassicArchive::IdTable), released with the
// archive. A name goes into the stream in full on its first use and as a
// back-reference to that first use afterwards, so back-references are only valid
// within one archive.

#include "ClassicTypes.h"
#include "FastBuffer.h"

class CClassicArchive;
class CFastString;
class CFastStringInt;

constexpr u32 CMwId_Unassigned = 0xFFFFFFFFu;
constexpr u32 CMwId_KindMask = 0xC0000000u;
constexpr u32 CMwId_KindNumber = 0x00000000u;
constexpr u32 CMwId_KindName = 0x40000000u;
constexpr u32 CMwId_KindUnused = 0x80000000u;
constexpr u32 CMwId_NumberMask = 0x3FFFFFFFu;

// The name table's shape: 32 pages of CMwId_PageSlots slots (the prime size of a
// hash table for 20000 names), each name probed at most CMwId_ProbesPerPage times
// per page, and CMwId_StoreReserve bytes of text reserved at creation.
constexpr u32 CMwId_PageCount = 32;
constexpr u32 CMwId_PageSlots = 26669;
constexpr u32 CMwId_ProbesPerPage = 5;
constexpr u32 CMwId_StoreReserve = 1000000;

// Identifier archive versions: 3 is written; 1 and 2 are read from older streams.
constexpr u32 CMwId_ArchiveVersion = 3;

class CMwId
{
public:
    constexpr CMwId() = default;
    constexpr explicit CMwId(u32 value) : Value(value) {}

    // Start and end of the name table (program entry): StaticInit makes the table
    // and the shared unassigned identifier, registers the archive's identifier
    // table release hook and calls every static hook with 1; StaticShutdown calls
    // them with 0 and frees it all. A second StaticInit without a shutdown between
    // does nothing.
    static void StaticInit();
    static void StaticShutdown();

    // The unassigned spellings make the identifier unassigned and answer nonzero.
    // Any other text is interned: the answer is the new Value. A name that cannot
    // be interned (no table, or the table is full along the name's probes) leaves
    // the identifier unassigned, is logged, and answers 0. A name ends at its first
    // zero byte, as it is stored.
    u32 SetName(const char* name, u32 length);
    // Unassigned, then SetName with the text's length (null counts as empty).
    void SetFromName(const char* name);
    // The unassigned spellings, a name, or '#' and a decimal number (blanks around
    // it ignored, read as a 32-bit number that wraps, 0 when there is no digit),
    // and-ed with 0x3FFFFFFF. Always true.
    bool SetFromText(const char* text, u32 length);
    bool SetFromChars(const char* text, u32 length) { return SetFromText(text, length); }
    // The UTF-8 form of the wide text (no byte-order mark), then SetFromChars.
    bool SetFromStringInt(const CFastStringInt& text);

    // A name's stored characters (zero-terminated), null for every other kind and
    // for a name value that the table does not hold.
    const char* GetName() const;
    // True when the identifier is a name whose text is exactly those length bytes.
    bool EqualsName(const char* text, u32 length) const;
    // out becomes the text form (the table at the top); for the unassigned kind
    // the empty text when emptyIfUnassigned.
    void AppendText(CFastString* out, bool emptyIfUnassigned) const;
    CFastString GetText() const;
    // Appends the text form to out.
    void AppendTextTo(CFastString* out, bool emptyIfUnassigned) const;

    u32 GetKind() const { return Value & CMwId_KindMask; }
    bool IsUnassigned() const { return (Value & CMwId_KindMask) == CMwId_KindMask; }
    bool IsNumber() const { return (Value & CMwId_KindMask) == CMwId_KindNumber; }
    bool IsName() const { return (Value & CMwId_KindMask) == CMwId_KindName; }

    // Reads or writes the identifier through the archive's identifier table
    // (MwIdArchive.cpp). A corrupt identifier (a back-reference beyond the names
    // read so far, an unknown table version) fails the read through the archive's
    // read-failure path and leaves the identifier unassigned, or as it was for an
    // unknown version.
    void Archive(CClassicArchive* archive);
    // The archive's identifier-table release hook: frees archive->IdTable and
    // clears it.
    static void ReleaseArchiveTable(CClassicArchive* archive);

    bool operator==(const CMwId& other) const { return Value == other.Value; }
    bool operator!=(const CMwId& other) const { return Value != other.Value; }

    u32 Value = CMwId_Unassigned;
};

// The shared unassigned identifier, handed out where an identifier pointer is
// needed and there is none (a heap identifier from StaticInit to StaticShutdown;
// outside that, a static one, so that the answer is never null). Its value must
// stay 0xFFFFFFFF.
CMwId* CMwId_GetUnassigned();

// The identifier table of one archive (CClassicArchive::IdTable), made on the
// archive's first identifier and freed with the archive (CMwId::ReleaseArchiveTable).
class CMwIdArchiveTable
{
public:
    u32 Version = CMwId_ArchiveVersion;
    // The name identifiers met in this archive, in order of first occurrence;
    // back-reference n stands for entry n - 1.
    CFastBuffer<u32> Ids;
};

// The number of a text form ("#" already removed): leading blanks (space, tab, CR,
// LF) skipped, then decimal digits read as a 32-bit number that wraps, up to the
// first other character; 0 when no digit comes. Not yet masked to 30 bits.
u32 CMwId_ParseNumber(const char* text, u32 length);

// Interns length bytes of name (up to its first zero byte): (page << 16) | slot,
// or 0xFFFFFFFF when it cannot be interned. The layer below CMwId::SetName, which
// also handles the unassigned spellings and reports failures: use that.
u32 CMwId_InternName(const char* name, u32 length);

// Bytes of text the name table holds (each name once, with its zero), and the
// number of pages made; 0 without a table.
u32 CMwId_GetStoreSize();
u32 CMwId_GetPagesMade();

// Static hooks: modules that keep predefined identifiers register one node during
// static initialisation. StaticInit calls every callback with 1 (set the
// identifiers with SetName), StaticShutdown with 0 (set them back to 0xFFFFFFFF),
// most recently registered first. The node belongs to its module and must live
// until the end of the program (a static object).
typedef void (*MwIdStaticInitCallback)(s32 start);

struct SMwIdStaticInitHook
{
    MwIdStaticInitCallback Callback = nullptr;
    SMwIdStaticInitHook* Next = nullptr;
};

void CMwId_AddStaticInitHook(SMwIdStaticInitHook* node, MwIdStaticInitCallback callback);
