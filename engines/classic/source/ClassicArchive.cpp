#include "ClassicArchive.h"

#include "ClassicArchiveText.h"
#include "ClassicBuffer.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicPrintf.h"
#include "FastStringFormat.h"
#include "FastString.h"
#include "FastStringInt.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <bit>
#include <cinttypes>
#include <cstring>

// The binary form is "little-endian, exactly as the values lie in memory".
static_assert(std::endian::native == std::endian::little, "the binary archive form assumes a little-endian machine");
static_assert(sizeof(f32) == 4 && sizeof(u64) == 8, "archived widths");

namespace {

ClassicArchiveReadFailureHook ReadFailureHook = nullptr;
ClassicArchiveIdTableReleaseHook IdTableReleaseHook = nullptr;

// The UTF-8 form of wide strings on their way in and out. One per thread, so
// that wide strings can be archived on any thread without allocating each time.
thread_local CFastString Utf8Scratch;

// Skip pads with these while writing.
constexpr u8 ZeroBlock[ClassicBuffer_StepBytes] = {};

// Numbers in messages: decimal, digits in groups of three separated by blanks
// (sizes beyond 32 bits, which only a corrupt count can announce, ungrouped).
void AppendGrouped(CFastString& line, u64 value)
{
    if (value <= 0xFFFFFFFFu)
        FastString_AppendNatural(line, u32(value));
    else
        FastString_AppendFormat(line, "%" PRIu64, value);
}

// Reads up to size bytes and zeroes the ones that did not come, so that a
// short read never hands on what the memory happened to hold. Returns the
// number that came.
u32 ReadZeroFilled(CClassicBuffer* buffer, void* out, u32 size)
{
    const u32 got = buffer ? std::min(buffer->Read(out, size), size) : 0;
    if (got < size)
        std::memset(static_cast<u8*>(out) + got, 0, size - got);
    return got;
}

// The binary form of a number: its bytes, a short read reported. False when
// not all came.
bool ReadValueBytes(CClassicBuffer* buffer, void* out, u32 size)
{
    // A memory buffer that holds the value gives it inline (where nearly
    // every value of a load comes from: the body is read from memory).
    if (buffer && buffer->IsMemory && static_cast<CClassicBufferMemory*>(buffer)->TakeIfThere(out, size))
        return true;
    const u32 got = ReadZeroFilled(buffer, out, size);
    if (got == size)
        return true;
    ClassicArchive_ReportShortRead(size - got, size);
    return false;
}

} // namespace

// Hooks.

ClassicArchiveReadFailureHook ClassicArchive_SetReadFailureHook(ClassicArchiveReadFailureHook hook)
{
    const ClassicArchiveReadFailureHook previous = ReadFailureHook;
    ReadFailureHook = hook;
    return previous;
}

ClassicArchiveReadFailureHook ClassicArchive_GetReadFailureHook()
{
    return ReadFailureHook;
}

static thread_local u32 ReadFailureCount = 0;
static thread_local u32 ContainedReadsDepth = 0;

u32 ClassicArchive_OnReadFailure()
{
    ++ReadFailureCount;
    if (ContainedReadsDepth > 0)
        return 0;
    return ReadFailureHook ? ReadFailureHook() : 0;
}

CClassicArchiveContainedReads::CClassicArchiveContainedReads() : CountBefore(ReadFailureCount)
{
    ContainedReadsDepth++;
}

CClassicArchiveContainedReads::~CClassicArchiveContainedReads()
{
    ContainedReadsDepth--;
    ReadFailureCount = CountBefore;
}

bool CClassicArchiveContainedReads::Failed() const
{
    return ReadFailureCount != CountBefore;
}

u32 ClassicArchive_GetReadFailureCount()
{
    return ReadFailureCount;
}

ClassicArchiveIdTableReleaseHook ClassicArchive_SetIdTableReleaseHook(ClassicArchiveIdTableReleaseHook hook)
{
    const ClassicArchiveIdTableReleaseHook previous = IdTableReleaseHook;
    IdTableReleaseHook = hook;
    return previous;
}

// Failure reports.

u32 ClassicArchive_ReportShortRead(u64 missing, u64 requested)
{
    CFastString line("[CrashInfo] ReadAll failed, still have to read ");
    AppendGrouped(line, missing);
    line.Append(" bytes (out of ");
    AppendGrouped(line, requested);
    line.Append(" bytes requested.)");
    ClassicLog_LogLine(line.GetText());
    return ClassicArchive_OnReadFailure();
}

u32 ClassicBuffer_ReadAll(CClassicBuffer* buffer, void* out, u32 size)
{
    const u32 got = ReadZeroFilled(buffer, out, size);
    return got == size ? got : ClassicArchive_ReportShortRead(size - got, size);
}

u32 ClassicBuffer_WriteAll(CClassicBuffer* buffer, const void* data, u32 size)
{
    const u32 accepted = buffer ? buffer->Write(data, size) : 0;
    if (accepted != 0 || size == 0)
        return accepted;
    CFastString line("[CrashInfo] WriteAll failed, still have to write ");
    AppendGrouped(line, size);
    line.Append(" bytes (out of ");
    AppendGrouped(line, size);
    line.Append(" bytes requested.)");
    ClassicLog_LogLine(line.GetText());
    return 0;
}

namespace {

void ReportCorruptedStringLength(u32 length, bool lengthCame)
{
    CFastString line("[CrashInfo] Corrupted ReadString? (Length = ");
    AppendGrouped(line, length);
    line.Append(lengthCame ? ", Ok = 1)" : ", Ok = 0)");
    ClassicLog_LogLine(line.GetText());
    ClassicArchive_OnReadFailure();
}

void ReportShortStringData(u32 length)
{
    CFastString line("[CrashInfo] Corrupted ReadString? (could not read string data, Length = ");
    AppendGrouped(line, length);
    line.Append(")");
    ClassicLog_LogLine(line.GetText());
    ClassicArchive_OnReadFailure();
}

} // namespace

void CClassicArchive::ReportReadDataFailure()
{
    CFastString line("CClassicArchive::ReadData() failed on \"");
    CFastStringInt name;
    if (GetSourceName(name) && !name.IsEmpty())
    {
        CFastString utf8;
        name.GetUtf8(utf8);
        line.Append(utf8);
    }
    else
    {
        line.Append("?Memory?");
    }
    line.Append("\"");
    ClassicLog_LogLine(line.GetText());
}

// Construction and set-up.

CClassicArchive::~CClassicArchive()
{
    CloseWriteCursor();
    CloseReadCursor();
    ReleaseIdTable();
}

void CClassicArchive::ReleaseIdTable()
{
    if (IdTable && IdTableReleaseHook)
        IdTableReleaseHook(this);
}

CClassicBuffer* CClassicArchive::DetachBuffer(bool releaseIds)
{
    CloseWriteCursor();
    CloseReadCursor();
    if (releaseIds)
        ReleaseIdTable();
    CClassicBuffer* buffer = Buffer;
    Buffer = nullptr;
    return buffer;
}

// The write cursor.

bool CClassicArchive::AllowWriteCursor(bool allow)
{
    const bool was = WriteCursorAllowed != 0;
    WriteCursorAllowed = allow ? 1 : 0;
    if (allow)
        OpenWriteCursor();
    else
        CloseWriteCursor();
    return was;
}

void CClassicArchive::OpenWriteCursor()
{
    if (WriteCursor || !WriteCursorAllowed || !IsWriting || IsText || !Buffer || !Buffer->IsMemory ||
        Buffer->DiscardWrites)
        return;
    CClassicBufferMemory* memory = static_cast<CClassicBufferMemory*>(Buffer);
    // Only appending keeps Size following the cursor; a write inside the
    // content, or into a gap beyond it, is the buffer's own.
    if (!memory->Data || memory->Position != memory->Size || memory->Position > memory->Capacity)
        return;
    WriteBase = memory->Data;
    WriteCursor = memory->Data + memory->Position;
    WriteEnd = memory->Data + memory->Capacity;
}

void CClassicArchive::SyncWriteCursor()
{
    CClassicBufferMemory* memory = static_cast<CClassicBufferMemory*>(Buffer);
    const u32 end = u32(WriteCursor - WriteBase);
    memory->Size = end;
    memory->Position = end;
    WriteBase = nullptr;
    WriteCursor = nullptr;
    WriteEnd = nullptr;
}

// The read cursor.

bool CClassicArchive::AllowReadCursor(bool allow)
{
    const bool was = ReadCursorAllowed != 0;
    ReadCursorAllowed = allow ? 1 : 0;
    if (allow)
        OpenReadCursor();
    else
        CloseReadCursor();
    return was;
}

void CClassicArchive::OpenReadCursor()
{
    if (ReadCursor || !ReadCursorAllowed || IsWriting || IsText || !Buffer || !Buffer->IsMemory)
        return;
    const CClassicBufferMemory* memory = static_cast<const CClassicBufferMemory*>(Buffer);
    if (!memory->Data || memory->Position > memory->Size)
        return;
    ReadBase = memory->Data;
    ReadCursor = memory->Data + memory->Position;
    ReadEnd = memory->Data + memory->Size;
}

void CClassicArchive::SyncReadCursor()
{
    static_cast<CClassicBufferMemory*>(Buffer)->Position = u32(ReadCursor - ReadBase);
    ReadBase = nullptr;
    ReadCursor = nullptr;
    ReadEnd = nullptr;
}

bool CClassicArchive::ReadValueFromBuffer(void* out, u32 size)
{
    CReadCursorPause pause(this);
    return ReadValueBytes(Buffer, out, size);
}

void CClassicArchive::PutBytes(const void* data, u32 size, bool reportRefusal)
{
    if (PutAtCursor(data, size))
        return;
    CloseWriteCursor();
    const bool appended =
        Buffer && Buffer->IsMemory && static_cast<CClassicBufferMemory*>(Buffer)->AppendIfRoom(data, size);
    if (!appended && reportRefusal)
        ClassicBuffer_WriteAll(Buffer, data, size);
    else if (!appended && Buffer)
        Buffer->Write(data, size);
    OpenWriteCursor();
}

// Virtual operations: the object-file archive fills these in.

void CClassicArchive::DoNodPtr(CMwNod**)
{
}

void CClassicArchive::DoFid(CSystemFid**)
{
}

void CClassicArchive::DoFolderByPath(CSystemFids**, u32, u32, u32)
{
}

bool CClassicArchive::GetSourceName(CFastStringInt&)
{
    return false;
}

u32 CClassicArchive::GetNodRefBytes() const
{
    return 0;
}

// Dispatch: every DoX reads or writes according to the direction. A value
// operation hands the value to WriteX and its address to ReadX.

#define CLASSIC_ARCHIVE_DO_VALUE(Name, Type) \
    void CClassicArchive::Do##Name(Type* value) \
    { \
        IsWriting ? Write##Name(*value) : (void)Read##Name(value); \
    }

CLASSIC_ARCHIVE_DO_VALUE(Bool, u32)
CLASSIC_ARCHIVE_DO_VALUE(Integer, s32)
CLASSIC_ARCHIVE_DO_VALUE(NatHexGeneral, u32)
CLASSIC_ARCHIVE_DO_VALUE(Nat8, u8)
CLASSIC_ARCHIVE_DO_VALUE(Nat16, u16)
CLASSIC_ARCHIVE_DO_VALUE(Nat32General, u32)
CLASSIC_ARCHIVE_DO_VALUE(Nat64, u64)
CLASSIC_ARCHIVE_DO_VALUE(RealGeneral, f32)
CLASSIC_ARCHIVE_DO_VALUE(String, CFastString)
CLASSIC_ARCHIVE_DO_VALUE(StringInt, CFastStringInt)

#undef CLASSIC_ARCHIVE_DO_VALUE

// Raw blocks pass their address both ways.

void CClassicArchive::DoNat128(void* value)
{
    IsWriting ? WriteNat128(value) : (void)ReadNat128(value);
}

void CClassicArchive::DoNat256(void* value)
{
    IsWriting ? WriteNat256(value) : (void)ReadNat256(value);
}

void CClassicArchive::DoData(void* data, u32 size)
{
    IsWriting ? WriteData(data, size, false) : (void)ReadData(data, size, false);
}

void CClassicArchive::DoDataText(void* data, u32 size)
{
    IsWriting ? WriteData(data, size, true) : (void)ReadData(data, size, true);
}

void CClassicArchive::DoStringInt(CFastStringInt* text, u32)
{
    DoStringInt(text);
}

// Numbers and bools. Text form: one line per value (ClassicArchiveText.cpp);
// a token that is not a number gives 0, a missing token leaves the value as it
// was. Binary form: the bytes at the value's width.

namespace {

// The next token parsed as a number of T's width (the low bits kept, as a
// 32-bit scanf would wrap); false when the token is missing or is no number.
// A missing token leaves *value alone, a token that is no number makes it 0.
template <class T>
bool ReadTextNaturalAs(CClassicBuffer* buffer, bool hex, T* value, bool strict)
{
    u64 parsed = 0;
    u32 length = 0;
    const char* token = ClassicArchiveText_ReadToken(buffer, &length);
    if (!token)
        return false;
    if (!strict)
    {
        const bool ok = ClassicArchiveText_ParseNatural(token, hex, &parsed);
        *value = T(parsed);
        return ok;
    }
    constexpr bool isSigned = std::is_signed_v<T>;
    constexpr u64 max = u64(std::numeric_limits<T>::max());
    if (!ClassicArchiveText_ParseWholeNumber(token, hex, isSigned, max, &parsed))
    {
        *value = 0;
        ClassicArchive_OnReadFailure();
        return false;
    }
    *value = T(parsed);
    return true;
}

} // namespace

bool CClassicArchive::ReadBool(u32* value)
{
    if (!IsText)
        return ReadValueFromBuffer(value, 4);
    u32 length = 0;
    const char* token = ClassicArchiveText_ReadToken(Buffer, &length);
    if (!token)
        return false;
    *value = token[0] == 'T' ? 1 : 0;
    return true;
}

void CClassicArchive::WriteBool(u32 value)
{
    if (IsText)
        ClassicArchiveText_WriteLine(Buffer, "%s", value ? "True" : "False");
    else
        PutBytes(&value, 4, true);
}

// The integer forms, one row each: the text form parses the token (in hex or
// decimal) at the value's width and prints it with the format, after widening
// it to Shown; the binary form is the value's bytes. Nat8 goes through text as
// a 16-bit number ("%hu"), its low 8 bits kept.
#define CLASSIC_ARCHIVE_INTEGER(Name, Type, hex, format, Shown) \
    bool CClassicArchive::Read##Name(Type* value) \
    { \
        return IsText ? ReadTextNaturalAs(Buffer, hex, value, StrictNumbers != 0) : ReadValueFromBuffer(value, u32(sizeof(Type))); \
    } \
    void CClassicArchive::Write##Name(Type value) \
    { \
        if (IsText) \
            ClassicArchiveText_WriteLine(Buffer, format, Shown(value)); \
        else \
            PutBytes(&value, u32(sizeof(Type)), true); \
    }

CLASSIC_ARCHIVE_INTEGER(Integer, s32, false, "%d", s32)
CLASSIC_ARCHIVE_INTEGER(NatHexGeneral, u32, true, "%x", u32)
CLASSIC_ARCHIVE_INTEGER(Nat8, u8, false, "%hu", u16)
CLASSIC_ARCHIVE_INTEGER(Nat16, u16, false, "%hu", u16)
CLASSIC_ARCHIVE_INTEGER(Nat32General, u32, false, "%u", u32)
CLASSIC_ARCHIVE_INTEGER(Nat64, u64, false, "%" PRIu64, u64)

#undef CLASSIC_ARCHIVE_INTEGER

bool CClassicArchive::ReadRealGeneral(f32* value)
{
    if (!IsText)
        return ReadValueFromBuffer(value, 4);
    u32 length = 0;
    const char* token = ClassicArchiveText_ReadToken(Buffer, &length);
    if (!token)
        return false;
    return ClassicArchiveText_ParseReal(token, value);
}

void CClassicArchive::WriteRealGeneral(f32 value)
{
    if (IsText)
        ClassicArchiveText_WriteLine(Buffer, "%f", double(value));
    else
        PutBytes(&value, 4, true);
}

// Raw blocks: the same bytes in both forms.

bool CClassicArchive::ReadNat128(void* value)
{
    return ReadData(value, 16, false);
}

void CClassicArchive::WriteNat128(const void* value)
{
    WriteData(value, 16, false);
}

bool CClassicArchive::ReadNat256(void* value)
{
    return ReadData(value, 32, false);
}

void CClassicArchive::WriteNat256(const void* value)
{
    WriteData(value, 32, false);
}

bool CClassicArchive::ReadData(void* data, u32 size, bool textBytes)
{
    if (size == 0)
        return true;
    u8* bytes = static_cast<u8*>(data);
    CReadCursorPause pause(this);

    if (IsText && textBytes)
    {
        for (u32 i = 0; i < size; i++)
        {
            u64 byte = 0;
            u32 length = 0;
            const char* token = ClassicArchiveText_ReadToken(Buffer, &length);
            if (!token)
            {
                std::memset(bytes + i, 0, size - i);
                return false;
            }
            ClassicArchiveText_ParseNatural(token, true, &byte);
            bytes[i] = u8(byte);
        }
        return true;
    }

    if (ReadZeroFilled(Buffer, bytes, size) == size)
        return true;
    ReportReadDataFailure();
    ClassicArchive_OnReadFailure();
    return false;
}

void CClassicArchive::WriteData(const void* data, u32 size, bool textBytes)
{
    if (size == 0 || !Buffer)
        return;
    if (IsText && textBytes)
    {
        const u8* bytes = static_cast<const u8*>(data);
        for (u32 i = 0; i < size; i++)
            ClassicArchiveText_WriteLine(Buffer, "%hx", u16(bytes[i]));
        return;
    }
    PutBytes(data, size, false);
}

// Strings.

bool CClassicArchive::ReadString(CFastString* text)
{
    CReadCursorPause pause(this);
    if (IsText)
    {
        if (!ClassicArchiveText_ReadString(Buffer, text))
            return false;
        text->RemoveControls();
        return true;
    }

    u32 length = 0xFFFFFFFFu;
    const bool lengthCame = Buffer && Buffer->Read(&length, 4) == 4;
    if (!lengthCame || length >= ClassicArchive_MaxStringLength)
    {
        ReportCorruptedStringLength(length, lengthCame);
        return false;
    }

    // Never more room than the stream can fill: a length beyond it is a short
    // read, found without allocating for it.
    const u32 room = std::min(length, GetBytesLeft());
    text->Clear();
    text->SetLength(room);
    u32 got = 0;
    if (room > 0 && text->GetLength() == room)
        got = Buffer->Read(text->GetBuffer(room), room);
    if (got < length)
    {
        // The string keeps the bytes that came, unfiltered.
        text->Truncate(got);
        ReportShortStringData(length);
        return false;
    }

    // Every string read ends at its first zero byte and loses its control
    // characters (tab, CR, LF and bytes from 0x80 stay).
    text->RemoveControls();
    return true;
}

void CClassicArchive::WriteString(const CFastString& text)
{
    WriteString(text.GetText(), text.GetLength());
}

void CClassicArchive::WriteString(const char* text, u32 length)
{
    if (!Buffer)
        return;
    if (IsText)
    {
        ClassicArchiveText_WriteString(Buffer, text, length);
        return;
    }
    PutBytes(&length, 4, false);
    if (length != 0)
        PutBytes(text, length, false);
}

bool CClassicArchive::ReadStringInt(CFastStringInt* text)
{
    Utf8Scratch.Clear();
    const bool ok = ReadString(&Utf8Scratch);
    // A refused length leaves the string as it was; a short one gives what came.
    if (ok || !Utf8Scratch.IsEmpty())
        text->SetUtf8(Utf8Scratch.GetText(), Utf8Scratch.GetLength());
    return ok;
}

void CClassicArchive::WriteStringInt(const CFastStringInt& text)
{
    text.GetUtf8AutoBom(Utf8Scratch);
    WriteString(Utf8Scratch);
}

// Skip and sizes.

void CClassicArchive::Skip(u32 size)
{
    if (!Buffer || size == 0)
        return;
    if (!IsWriting)
    {
        CReadCursorPause pause(this);
        const u32 skipped = Buffer->Skip(size);
        if (skipped < size)
            ClassicArchive_ReportShortRead(size - skipped, size);
        return;
    }

    ClassicLog_LogLine("[Archive] SAVING ERROR: Saving skipped datas => data may be lost !!");
    CloseWriteCursor();
    for (u32 left = size; left > 0;)
    {
        const u32 step = std::min(left, ClassicBuffer_StepBytes);
        const u32 accepted = Buffer->Write(ZeroBlock, step);
        if (accepted == 0)
            break;
        left -= std::min(accepted, left);
    }
    OpenWriteCursor();
}

u32 CClassicArchive::GetBytesLeft() const
{
    // An open write cursor writes at the end of the content; an open read
    // cursor knows where the content ends.
    if (ReadCursor)
        return u32(ReadEnd - ReadCursor);
    if (!Buffer || WriteCursor)
        return 0;
    const u32 size = Buffer->GetSize();
    const u32 position = Buffer->GetPosition();
    return position < size ? size - position : 0;
}

bool CClassicArchive::CheckSizeRead(u64 bytesNeeded)
{
    const u32 left = GetBytesLeft();
    if (bytesNeeded <= left)
        return true;
    ClassicArchive_ReportShortRead(bytesNeeded - left, bytesNeeded);
    return false;
}

bool CClassicArchive::CheckCountRead(u64 count, u32 itemBytes)
{
    // A value of the text form is at least a line end (an empty token).
    constexpr u32 TextValueBytes = 2;
    const u32 least = IsText && itemBytes > TextValueBytes ? TextValueBytes : itemBytes;
    return CheckSizeRead(count * least);
}
