// The archive forms of CMwId. Version 3 is written: numbers and the unassigned
// value as themselves, a name as its kind bits and its text on first use in the
// archive, and as its kind bits or-ed with (position in the archive's list + 1)
// afterwards. Versions 2 and 1 are read from older streams.
#include "MwId.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicStringScratch.h"
#include "FastString.h"

#include <cstdio>

namespace {

// Reading keeps this many low bits of a name word as the back-reference.
constexpr u32 BackReferenceMask = 0x0FFFFFFFu;

// Numbers and the unassigned kind travel as their value; names and the unused
// kind 10 need their text.
bool HasText(u32 value)
{
    const u32 kind = value & CMwId_KindMask;
    return kind == CMwId_KindName || kind == CMwId_KindUnused;
}

void WriteText(CClassicArchive* archive, const CMwId& id)
{
    CClassicScratchBorrow<CFastString> text;
    id.AppendText(&text.Get(), false);
    archive->WriteString(text.Get());
}

// Reads a name's text into id; unassigned when the text did not come whole.
void ReadName(CClassicArchive* archive, CMwId* id)
{
    CClassicScratchBorrow<CFastString> text;
    if (archive->ReadString(&text.Get()))
        id->SetName(text.Get().GetText(), text.Get().GetLength());
    else
        id->Value = CMwId_Unassigned;
}

void ReportCorrupt(const char* what, u32 value, u32 limit)
{
    ClassicLog_LogLinef("[CrashInfo] Corrupted CMwId::Archive? (%s %u, %u known)", what, value, limit);
    ClassicArchive_OnReadFailure();
}

void ArchiveVersion3(CClassicArchive* archive, CMwIdArchiveTable* table, CMwId* id)
{
    CFastBuffer<u32>& ids = table->Ids;
    if (archive->IsWriting)
    {
        if (!HasText(id->Value))
        {
            archive->WriteNatHex(id->Value);
            return;
        }
        const u32 kind = id->Value & CMwId_KindMask;
        const u32 k = ids.IndexOf(id->Value);
        if (k != 0xFFFFFFFFu)
        {
            archive->WriteNatHex(kind | (k + 1));
            return;
        }
        archive->WriteNatHex(kind);
        WriteText(archive, *id);
        ids.Add(id->Value);
        return;
    }

    u32 v = 0;
    archive->ReadNatHex(&v);
    if (!HasText(v))
    {
        id->Value = v;
        return;
    }
    const u32 n = v & BackReferenceMask;
    if (n == 0)
    {
        ReadName(archive, id);
        ids.Add(id->Value);
        return;
    }
    // A back-reference must name an entry already read: anything else is a
    // corrupt stream, and never an index outside the list.
    if (n > ids.Count)
    {
        id->Value = CMwId_Unassigned;
        ReportCorrupt("back-reference", n, ids.Count);
        return;
    }
    id->Value = ids.Items[n - 1];
}

void ArchiveVersion2(CClassicArchive* archive, CMwId* id)
{
    if (archive->IsWriting)
    {
        const bool hasText = HasText(id->Value);
        archive->WriteNat32(hasText ? id->Value & CMwId_KindMask : id->Value);
        if (hasText)
            WriteText(archive, *id);
        return;
    }
    u32 v = 0;
    archive->ReadNat32(&v);
    if (HasText(v))
        ReadName(archive, id);
    else
        id->Value = v;
}

// Codes of the first form: 0 unassigned, 3 a decimal number, any other a name.
constexpr u32 Version1Unassigned = 0;
constexpr u32 Version1Name = 1;
constexpr u32 Version1Number = 3;

void ArchiveVersion1(CClassicArchive* archive, CMwId* id)
{
    if (archive->IsWriting)
    {
        if (id->IsUnassigned())
        {
            archive->WriteNat32(Version1Unassigned);
            return;
        }
        if (id->IsNumber())
        {
            char digits[16];
            const int n = std::snprintf(digits, sizeof(digits), "%u", id->Value);
            archive->WriteNat32(Version1Number);
            archive->WriteString(digits, u32(n));
            return;
        }
        archive->WriteNat32(Version1Name);
        WriteText(archive, *id);
        return;
    }

    u32 code = 0;
    archive->ReadNat32(&code);
    if (code == Version1Unassigned)
    {
        id->Value = CMwId_Unassigned;
        return;
    }
    if (code != Version1Number)
    {
        ReadName(archive, id);
        return;
    }
    CClassicScratchBorrow<CFastString> text;
    archive->ReadString(&text.Get());
    id->Value = CMwId_ParseNumber(text.Get().GetText(), text.Get().GetLength()) & CMwId_NumberMask;
}

} // namespace

void CMwId::Archive(CClassicArchive* archive)
{
    CMwIdArchiveTable* table = archive->IdTable;
    if (!table)
    {
        // Set here too (once), so that the table is freed with its archive even
        // where the program entry's start-up has not run (tools, tests).
        static const bool hookSet = (ClassicArchive_SetIdTableReleaseHook(&CMwId::ReleaseArchiveTable), true);
        (void)hookSet;
        table = new CMwIdArchiveTable;
        archive->IdTable = table;
        if (archive->IsWriting)
        {
            archive->WriteNat32(table->Version);
        }
        else if (archive->ReadNat32(&table->Version) && (table->Version == 0 || table->Version > CMwId_ArchiveVersion))
        {
            // A stream of a form this program cannot read: its identifiers are
            // left as they are.
            ReportCorrupt("table version", table->Version, CMwId_ArchiveVersion);
        }
    }
    else if (table->Version < CMwId_ArchiveVersion)
    {
        // Older streams repeat their version ahead of every identifier.
        u32 repeated = table->Version;
        archive->DoNat32(&repeated);
    }

    switch (table->Version)
    {
        case 3:
            ArchiveVersion3(archive, table, this);
            break;
        case 2:
            ArchiveVersion2(archive, this);
            break;
        case 1:
            ArchiveVersion1(archive, this);
            break;
        default:
            break;
    }
}

void CMwId::ReleaseArchiveTable(CClassicArchive* archive)
{
    delete archive->IdTable;
    archive->IdTable = nullptr;
}
