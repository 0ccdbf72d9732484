#pragma once
// CClassicArchive: the engine's serializer over a CClassicBuffer.
//
// One archive both reads and writes: each value is handed to one operation
// (DoNat32, DoString, ...) that reads into it or writes from it according to
// IsWriting, so a class describes its persistent state once. Each DoX dispatches
// to a ReadX / WriteX pair that callers may also use directly.
//
// Two forms over the same calls:
// - binary (IsText 0): integers little-endian at their widths, bool as a u32,
//   strings as a u32 length and the bytes; raw data as it is;
// - text (IsText nonzero): one value per line ending in CR LF, strings with '|'
//   escapes; raw data (DoData, DoNat128, DoNat256) still moves as raw bytes.
// Wide strings travel as their UTF-8 form with the automatic byte-order mark.
//
// Set-up by plain assignment: construct, AttachBuffer, set IsWriting and IsText,
// then archive. The archive does not own its buffer.
//
// Failures: the value operations return nothing. A read that gets fewer bytes
// than it needs is logged ("[CrashInfo] ...") and goes through the read-failure
// hook (ClassicArchive_SetReadFailureHook), which the object-file loader sets to
// abort the load by throwing; without a hook the read goes on. Whatever the form,
// a failed read never hands on bytes that did not come from the stream: the
// missing part of a number or raw block is zero, a string keeps only the bytes
// that came. ReadX answers whether the value was read whole.
//
// Sizes and counts read from the stream are checked against what the stream
// still holds (GetBytesLeft) before anything is allocated for them
// (CheckSizeRead, CheckCountRead).
//
// The object-file archive derives from this class and fills in the virtual
// operations for references to nods, files and folders.
//
// Threads: an archive is used by one thread at a time. The text line and the
// UTF-8 scratch of wide strings are per thread; the hooks are process-wide and
// set on the main thread.

#include "ClassicBufferMemory.h"
#include "ClassicTypes.h"

#include <string_view>

class CClassicBuffer;
class CFastString;
class CFastStringInt;
class CMwNod;
class CMwIdArchiveTable;
class CSystemFid;
class CSystemFids;
class CClassicArchive;

// Strings whose length field is at or above this are corrupt.
constexpr u32 ClassicArchive_MaxStringLength = 0x10000000u;

// The text form reads and writes every token through a line of this many bytes
// (a token keeps at most 4095 of them; strings are not limited by it).
constexpr u32 ClassicArchive_TextLineBytes = 4096;

// Hooks (process-wide, null by default).
//
// The read-failure hook is called after a short or corrupt read has been logged.
// The object-file loader installs one that throws CCorruptedLoadFromFidException
// for the duration of a load; code that calls the archive must therefore leave
// nothing behind that only a normal return would clean up.
typedef u32 (*ClassicArchiveReadFailureHook)();
// Returns the previous hook.
ClassicArchiveReadFailureHook ClassicArchive_SetReadFailureHook(ClassicArchiveReadFailureHook hook);
ClassicArchiveReadFailureHook ClassicArchive_GetReadFailureHook();
// Calls the read-failure hook when one is set and returns its result; else 0.
// The single entry through which every read failure passes (the arrays' corrupt
// counts use it too).
u32 ClassicArchive_OnReadFailure();
// How many read failures this thread has met so far. A caller that reads
// without a throwing hook compares the count before and after, so that a failure
// deep inside a chunk handler is never mistaken for a good read.
u32 ClassicArchive_GetReadFailureCount();

// Reads whose failures stay inside them: while a scope lives on a thread, a
// read failure of that thread is counted but calls no hook (nothing throws),
// and when the scope ends the failures met inside are taken back out of the
// thread's count. For a reader that recovers from a damaged part of a stream
// (it drops what it read there), so that the stream around it still reads as
// good. Scopes nest.
class CClassicArchiveContainedReads
{
public:
    CClassicArchiveContainedReads();
    ~CClassicArchiveContainedReads();
    CClassicArchiveContainedReads(const CClassicArchiveContainedReads&) = delete;
    CClassicArchiveContainedReads& operator=(const CClassicArchiveContainedReads&) = delete;

    // True when a read failure happened since the scope began.
    bool Failed() const;

private:
    u32 CountBefore;
};

// The identifier table's release hook: frees the archive's IdTable and clears
// it. Registered by the identifier table at its static start-up.
typedef void (*ClassicArchiveIdTableReleaseHook)(CClassicArchive* archive);
ClassicArchiveIdTableReleaseHook ClassicArchive_SetIdTableReleaseHook(ClassicArchiveIdTableReleaseHook hook);

// Buffer-level helpers of the binary forms.
// Read; when fewer than size bytes come, the missing bytes of out are zeroed,
// the "[CrashInfo] ReadAll failed" line is logged and the read-failure hook's
// result is returned (0 without a hook). Returns size when all came.
u32 ClassicBuffer_ReadAll(CClassicBuffer* buffer, void* out, u32 size);
// Write; logs "[CrashInfo] WriteAll failed" when the buffer accepted nothing
// (a partial write is not reported) and returns 0 then; else what was accepted.
u32 ClassicBuffer_WriteAll(CClassicBuffer* buffer, const void* data, u32 size);

class CClassicArchive
{
public:
    CClassicArchive() = default;
    // Releases the identifier table through its hook when there is one.
    virtual ~CClassicArchive();

    CClassicArchive(const CClassicArchive&) = delete;
    CClassicArchive& operator=(const CClassicArchive&) = delete;

    // Virtual operations, in slot order. The base does nothing in the reference
    // operations and has no source name; the object-file archive fills them in.
    virtual void DoNodPtr(CMwNod** nod);
    virtual void DoFid(CSystemFid** fid);
    // A reference to a folder, written as a path; the further arguments belong
    // to the object-file archive.
    virtual void DoFolderByPath(CSystemFids** folder, u32 arg1, u32 arg2, u32 arg3);
    // The name of what is being read, for messages.
    virtual bool GetSourceName(CFastStringInt& name);
    // The least bytes a nod reference (DoNodPtr) takes in the binary form of
    // the stream, by which a count of references read is bounded: 0 here,
    // where references carry nothing (a count of them is then bounded by the
    // arrays' own limit alone); an archive that stores them says so.
    virtual u32 GetNodRefBytes() const;

    // Buffer set-up. A buffer attached in place of another one takes its
    // place only after the other's content is brought up to date (below).
    void AttachBuffer(CClassicBuffer* buffer)
    {
        CloseWriteCursor();
        CloseReadCursor();
        Buffer = buffer;
        if (WriteCursorAllowed)
            OpenWriteCursor();
        if (ReadCursorAllowed)
            OpenReadCursor();
    }
    // Returns Buffer and clears it; with releaseIds the identifier table is
    // released first (through its hook).
    CClassicBuffer* DetachBuffer(bool releaseIds);

    // The write cursor. While it is allowed, the binary form written at the
    // end of an attached memory buffer goes through a cursor of the archive's
    // own (where the next byte goes and where the buffer's room ends), so that
    // a value is a bounds check and a store: a save writes some hundred
    // thousand values a file. The buffer's Position and Size then lag behind
    // the bytes written; they are brought up to date wherever something looks
    // at them: when the buffer is detached or replaced, when the cursor is no
    // longer allowed, in the destructor, and before every operation of the
    // archive that goes to the buffer itself (a write that needs more room,
    // Skip, text). A writer that reads, writes or moves Buffer itself while
    // the cursor may be open takes it from SyncedBuffer(); nothing else may
    // grow, move or rewind an attached buffer meanwhile. Off by default: an
    // archive's buffer then always shows what was written.
    // Answers whether it was allowed before.
    bool AllowWriteCursor(bool allow);
    // The read cursor, the same for reading: while it is allowed, the binary
    // form read from an attached memory buffer comes through a cursor of the
    // archive's own (where the next byte comes from and where the content
    // ends), so that a value is a bounds check and a load: a load reads some
    // hundred thousand values a file. The buffer's Position then lags behind
    // the bytes read; it is brought up to date where the write cursor's
    // buffer is, and around every operation of the archive that goes to the
    // buffer itself (a read the cursor cannot serve, strings, raw data, Skip).
    // A reader that reads or moves Buffer itself while the cursor may be open
    // takes it from SyncedBuffer(). Off by default.
    // Answers whether it was allowed before.
    bool AllowReadCursor(bool allow);
    // Buffer, brought up to date and with both cursors closed (the next value
    // written opens the write cursor again; the read cursor opens again when
    // a buffer is attached or an operation of the archive went to the buffer).
    CClassicBuffer* SyncedBuffer()
    {
        CloseWriteCursor();
        CloseReadCursor();
        return Buffer;
    }
    // Where the next byte written goes (the buffer's position; 0 without one).
    u32 GetWritePosition() const
    {
        if (WriteCursor)
            return u32(WriteCursor - WriteBase);
        return Buffer ? Buffer->GetPosition() : 0;
    }

    // Value operations: read or write according to IsWriting.
    void DoBool(u32* value); // a u32 truth value: never a C++ bool
    void DoBool(bool* value) = delete;
    void DoInteger(s32* value);
    void DoNatHex(u32* value)
    {
        if (!MoveInPlace(value))
            DoNatHexGeneral(value);
    }
    void DoNat8(u8* value);
    void DoNat16(u16* value);
    void DoNat32(u32* value)
    {
        if (!MoveInPlace(value))
            DoNat32General(value);
    }
    void DoNat64(u64* value);
    void DoReal(f32* value)
    {
        if (!MoveInPlace(value))
            DoRealGeneral(value);
    }
    void DoNat128(void* value);            // 16 raw bytes in both forms
    void DoNat256(void* value);            // 32 raw bytes in both forms
    void DoData(void* data, u32 size);     // raw bytes in both forms
    void DoDataText(void* data, u32 size); // text form: one "%hx" line per byte
    void DoString(CFastString* text);
    void DoStringInt(CFastStringInt* text);
    void DoStringInt(CFastStringInt* text, u32 unused);
    // A counted nod reference: DoNodPtr on a copy, stored back with the holder
    // rule. Defined by the object model with its counted references.
    void DoNodRef(CMwNod*& ref);

    // Reads answer whether the whole value came; on failure see the top.
    bool ReadBool(u32* value);
    bool ReadInteger(s32* value);
    bool ReadNatHex(u32* value) { return TakeInPlace(value) || ReadNatHexGeneral(value); }
    bool ReadNat8(u8* value);
    bool ReadNat16(u16* value);
    bool ReadNat32(u32* value) { return TakeInPlace(value) || ReadNat32General(value); }
    bool ReadNat64(u64* value);
    bool ReadReal(f32* value) { return TakeInPlace(value) || ReadRealGeneral(value); }
    bool ReadNat128(void* value);
    bool ReadNat256(void* value);
    bool ReadData(void* data, u32 size, bool textBytes);
    bool ReadString(CFastString* text);
    bool ReadStringInt(CFastStringInt* text);

    void WriteBool(u32 value);
    void WriteInteger(s32 value);
    void WriteNatHex(u32 value)
    {
        if (!PutInPlace(&value))
            WriteNatHexGeneral(value);
    }
    void WriteNat8(u8 value);
    void WriteNat16(u16 value);
    void WriteNat32(u32 value)
    {
        if (!PutInPlace(&value))
            WriteNat32General(value);
    }
    void WriteNat64(u64 value);
    void WriteReal(f32 value)
    {
        if (!PutInPlace(&value))
            WriteRealGeneral(value);
    }
    void WriteNat128(const void* value);
    void WriteNat256(const void* value);
    // count 4-byte values (Nat32 or NatHex: the binary form stores both the
    // same) appended in one step when the archive writes the binary form into
    // a memory buffer with room; true then. False, nothing written, otherwise:
    // the caller writes them one by one, as the text form needs. A writer that
    // puts a few values in a row saves the per-value checks of the others.
    bool PutNat32sInPlace(const u32* values, u32 count) { return PutFewInPlace(values, count * u32(sizeof(u32))); }
    void WriteData(const void* data, u32 size, bool textBytes);
    void WriteString(const CFastString& text);
    void WriteString(const char* text, u32 length);
    void WriteString(std::string_view text) { WriteString(text.data(), u32(text.size())); }
    void WriteStringInt(const CFastStringInt& text);

    // Reading: passes over size bytes of the buffer (a short skip is a failed
    // read). Writing: logs that data is being lost and writes size zero bytes,
    // so that the layout stays intact.
    void Skip(u32 size);

    // Bytes the buffer still holds after its position (0 without a buffer).
    u32 GetBytesLeft() const;
    // A size read from the stream that needs bytesNeeded more bytes: true when
    // the stream holds them. Otherwise logs, goes through the read-failure hook
    // and answers false; the caller then allocates nothing and reads nothing.
    // For raw bytes (DoData), which take their size in both forms.
    bool CheckSizeRead(u64 bytesNeeded);
    // A count read from the stream of items that take at least itemBytes each
    // in the binary form: true when what the stream still holds can hold that
    // many. In the text form a value takes at least two bytes (its line end)
    // and raw bytes their size, so an item takes at least the smaller of
    // itemBytes and 2 there. Otherwise as CheckSizeRead: logged, through the
    // read-failure hook, false. The one bound of every count of a stream.
    bool CheckCountRead(u64 count, u32 itemBytes);

    // Fields, in order.
    CClassicBuffer* Buffer = nullptr; // not owned
    u32 IsWriting = 0;                // 0: the operations read
    u32 IsText = 0;                   // nonzero: text form
    // Carried for the chunk loop: when set, chunks flagged 4 are left out on
    // save, otherwise chunks flagged 8 ('R' = 1, 'E' = 0 in the file header).
    u32 FilterR = 1;
    // The per-archive identifier table, created and used by the identifiers.
    CMwIdArchiveTable* IdTable = nullptr;
    // Text form, reading: a number token must be a whole number that its value
    // can hold; any other token (no digits, other characters after them, a
    // sign an unsigned value cannot take, a value beyond its width) fails the
    // read through the read-failure path instead of wrapping as scanf would.
    // Set by readers of files whose damage must not pass for values.
    u32 StrictNumbers = 0;

private:
    // The binary form of a 4-byte value, inline, written (below) or read from
    // a memory buffer that holds it. False, nothing done, for everything else,
    // which the general operations below serve.
    template <class T>
    bool PutInPlace(const T* value)
    {
        return PutFewInPlace(value, u32(sizeof(T)));
    }
    // A few bytes of the binary form: through the open write cursor when it
    // has room (nearly every value of an object file's body goes this way);
    // without a cursor appended to a memory buffer with room, as an archive
    // that writes without the cursor does. The cursor's way is laid out of
    // the straight path: a plain archive then pays only the test (measured: a
    // tenth of its write otherwise), and a save with the cursor the jump.
    bool PutFewInPlace(const void* data, u32 size)
    {
        if (__builtin_expect(WriteCursor != nullptr, 0))
            return PutAtCursor(data, size);
        return !IsText && Buffer && Buffer->IsMemory &&
               static_cast<CClassicBufferMemory*>(Buffer)->AppendIfRoom(data, size);
    }
    // Without an open cursor both ends are null and there is no room.
    bool PutAtCursor(const void* data, u32 size)
    {
        if (size_t(WriteEnd - WriteCursor) < size)
            return false;
        ClassicBuffer_CopyBytes(WriteCursor, data, size);
        WriteCursor += size;
        return true;
    }
    // Through the open read cursor when the content holds the value (nearly
    // every value of an object file's body comes this way); without a cursor
    // from a memory buffer that holds it. A cursor that cannot serve the
    // value leaves it to the general operations, which read the buffer.
    template <class T>
    bool TakeInPlace(T* value)
    {
        if (__builtin_expect(ReadCursor != nullptr, 1))
            return TakeAtCursor(value, u32(sizeof(T)));
        return !IsText && Buffer && Buffer->IsMemory &&
               static_cast<CClassicBufferMemory*>(Buffer)->TakeIfThere(value, u32(sizeof(T)));
    }
    bool TakeAtCursor(void* out, u32 size)
    {
        if (size_t(ReadEnd - ReadCursor) < size)
            return false;
        ClassicBuffer_CopyBytes(out, ReadCursor, size);
        ReadCursor += size;
        return true;
    }
    template <class T>
    bool MoveInPlace(T* value)
    {
        return IsWriting ? PutInPlace(value) : TakeInPlace(value);
    }
    void DoNatHexGeneral(u32* value);
    void DoNat32General(u32* value);
    void DoRealGeneral(f32* value);
    bool ReadNatHexGeneral(u32* value);
    bool ReadNat32General(u32* value);
    bool ReadRealGeneral(f32* value);
    void WriteNatHexGeneral(u32 value);
    void WriteNat32General(u32 value);
    void WriteRealGeneral(f32 value);

    // Every write of the binary form: through the cursor when it has room,
    // else through the buffer (the "WriteAll failed" report when reportRefusal
    // and nothing was accepted), the cursor opened again after it.
    void PutBytes(const void* data, u32 size, bool reportRefusal);
    // The cursor over Buffer when it is allowed and Buffer is a memory buffer
    // written in binary form at its end; nothing otherwise.
    void OpenWriteCursor();
    // The buffer's Position and Size brought up to the cursor, which closes.
    void CloseWriteCursor()
    {
        if (WriteCursor)
            SyncWriteCursor();
    }
    void SyncWriteCursor();
    // The read cursor over Buffer when it is allowed and Buffer is a memory
    // buffer read in binary form; nothing otherwise.
    void OpenReadCursor();
    // The buffer's Position brought up to the cursor, which closes.
    void CloseReadCursor()
    {
        if (ReadCursor)
            SyncReadCursor();
    }
    void SyncReadCursor();
    // The binary form of a number read from the buffer itself (the cursor
    // closed around it), a short read reported. False when not all came.
    bool ReadValueFromBuffer(void* out, u32 size);
    // Closes the read cursor for an operation that goes to the buffer itself
    // and opens it again after it (also when a failed read throws).
    class CReadCursorPause
    {
    public:
        explicit CReadCursorPause(CClassicArchive* archive) : Archive(archive) { archive->CloseReadCursor(); }
        ~CReadCursorPause() { Archive->OpenReadCursor(); }
        CReadCursorPause(const CReadCursorPause&) = delete;
        CReadCursorPause& operator=(const CReadCursorPause&) = delete;

    private:
        CClassicArchive* Archive;
    };

    void ReleaseIdTable();
    // Logs a short read of raw bytes ("CClassicArchive::ReadData() failed on").
    void ReportReadDataFailure();

    // The write cursor: all null while it is closed. WriteBase is the memory
    // buffer's Data when the cursor was opened.
    u32 WriteCursorAllowed = 0;
    u8* WriteBase = nullptr;
    u8* WriteCursor = nullptr;
    u8* WriteEnd = nullptr;
    // The read cursor: all null while it is closed. ReadBase is the memory
    // buffer's Data when the cursor was opened, ReadEnd the end of its content.
    u32 ReadCursorAllowed = 0;
    const u8* ReadBase = nullptr;
    const u8* ReadCursor = nullptr;
    const u8* ReadEnd = nullptr;
};

// Allows one of the archive's cursors for a scope; at its end the cursor is
// set back as it was (a write cursor closed brings the buffer up to date).
template <bool (CClassicArchive::*Allow)(bool)>
class CClassicArchiveCursorScope
{
public:
    explicit CClassicArchiveCursorScope(CClassicArchive* archive)
        : Archive(archive), WasAllowed((archive->*Allow)(true))
    {
    }
    ~CClassicArchiveCursorScope() { (Archive->*Allow)(WasAllowed); }
    CClassicArchiveCursorScope(const CClassicArchiveCursorScope&) = delete;
    CClassicArchiveCursorScope& operator=(const CClassicArchiveCursorScope&) = delete;

private:
    CClassicArchive* Archive;
    bool WasAllowed;
};

using CClassicArchiveWriteCursorScope = CClassicArchiveCursorScope<&CClassicArchive::AllowWriteCursor>;
using CClassicArchiveReadCursorScope = CClassicArchiveCursorScope<&CClassicArchive::AllowReadCursor>;
