#pragma once
// CClassicBufferCrypted: a filter buffer that enciphers what is written through
// it into an inner buffer and deciphers what is read from one, with the
// engine's block cipher (ClassicBlowfish.h). Pack containers read their tables
// and contents through it, usually under a decompressing filter.
//
// The stream on the inner buffer:
//
//     8 bytes       the initialisation vector, in clear (low word first)
//     n x 256 bytes the enciphered data, in whole units of 32 cipher blocks
//
// The last unit is completed with ClassicBufferCrypted_Filler before it is
// enciphered; the plain size, which the reader learns from its opener, tells
// how much of it counts.
//
// Four kinds, one class each (CClassicBufferCryptedImplem<N>, N the kind):
//
//     kind  chaining  rounds  seekable
//     1     chained   16      no
//     2     counter   16      when the inner buffer is
//     3     chained   8       no
//     4     counter   8       when the inner buffer is
//
// Chained kinds combine each block with a running state that depends on every
// earlier block (each block is enciphered over the state, and the state becomes
// that cipher block). Counter kinds combine each block with the encipherment of
// the initialisation vector plus the block's index in the stream, so any unit
// deciphers on its own and a reader can seek.
//
// DiscardWrites: writes are accepted without being enciphered or written. The
// chained kinds, unless NoCheck is set, fold the dropped plain bytes into a
// check accumulator; at every unit, reading and writing alike, the accumulator
// is mixed into the chaining state and cleared. A stream written with folded
// drops therefore only deciphers for a reader that folds the same bytes.
//
// Ownership: the inner buffer belongs to the caller; the filter never closes or
// deletes it. Failures: nothing is logged. A short unit ends the read (the step
// delivers 0); an inner buffer that refuses a unit makes this and every later
// write answer 0, and Close then answers false.

#include "ClassicBlowfish.h"
#include "ClassicBufferFilter.h"

constexpr u32 ClassicBufferCrypted_HeaderBytes = 8;
constexpr u32 ClassicBufferCrypted_UnitBytes = 256;
constexpr u32 ClassicBufferCrypted_BlocksPerUnit = ClassicBufferCrypted_UnitBytes / 8;
// What completes the last unit of a written stream.
constexpr u8 ClassicBufferCrypted_Filler = 0x00;

class CClassicBufferCrypted : public CClassicBufferFilter
{
public:
    // kind: 1 to 4 (see the top).
    explicit CClassicBufferCrypted(u32 kind);
    // Closes (a writer's last unit is written).
    ~CClassicBufferCrypted() override;

    // Starts deciphering from inner at its position: reads the initialisation
    // vector. size is the plain size; ClassicBuffer_All means what the inner
    // buffer holds after the vector. False (the stream closed) when inner is
    // null or the vector cannot be read.
    bool OpenForRead(CClassicBuffer* inner, const u8 key[ClassicBlowfish_KeyBytes], u32 size);
    // Starts enciphering into inner at its position: writes the vector {ivLow,
    // ivHigh}, or 8 bytes from the operating system's random source when both
    // are 0. False (the stream closed) when inner is null or refuses the vector.
    bool OpenForWrite(CClassicBuffer* inner, const u8 key[ClassicBlowfish_KeyBytes], u32 ivLow, u32 ivHigh);

    // Virtual operations of CClassicBuffer (Read, Write and GetFileName are those
    // of CClassicBufferFilter).
    // Plain bytes before the position: from the inner position, corrected by the
    // unit in progress.
    u32 GetPosition() const override;
    // Reading: the announced plain size; writing: the plain bytes taken.
    u32 GetSize() const override { return Size; }
    // A writer completes, enciphers and writes the unit in progress; the inner
    // buffer is forgotten (not closed). False only when a unit of the stream
    // could not be written.
    bool Close() override;
    // Counter kinds while reading, over a seekable inner buffer.
    bool IsSeekable() const override;
    // Counter kinds only (chained kinds ignore it): ClassicBuffer_End means the
    // end; the unit that holds the position is read and deciphered.
    void SetPosition(u32 position) override;
    // Delivers the rest of the current unit (at most what the plain size still
    // allows), or reads and deciphers the next one; a caller asking for a whole
    // unit or more gets it deciphered straight into its memory.
    u32 ReadSome(void* out, u32 size) override;
    // Fills the current unit; a full unit is enciphered and written at once.
    u32 WriteSome(const void* data, u32 size) override;

    bool IsChained() const { return Kind == 1 || Kind == 3; }
    bool IsReduced() const { return Kind == 3 || Kind == 4; }

    // Fields after the base (Inner: see CClassicBufferFilter), in order.
    u32 StartPosition = 0; // the inner position at opening
    u32 HeaderSize = 0;    // ClassicBufferCrypted_HeaderBytes once opened
    u32 Kind;
    u32 Size = 0;
    ClassicBlowfish Cipher;
    u64 Chain = 0; // chained kinds: the running state
    u64 Check = 0; // chained kinds: the check accumulator of dropped writes
    // Set by the opener: dropped writes are not folded into Check.
    u32 NoCheck = 0;
    u8 Block[ClassicBufferCrypted_UnitBytes];
    u32 BlockFill = 0;     // bytes of Block in use
    u32 BlockPosition = 0; // reading: bytes of Block already delivered
    u64 Iv = 0;
    u32 UnitIndex = 0;     // the index of the next unit to read or write

private:
    bool Open(CClassicBuffer* inner, const u8* key, u32 mode, u32 cipherMode);
    // Starts a unit: mixes the check accumulator into the chain.
    void BeginUnit();
    void EncipherUnit(u8* unit);
    void DecipherUnit(u8* unit);
    // Reads the unit at UnitIndex into to and deciphers it; false when short.
    bool ReadUnit(u8* to);
    bool WriteUnit();
    void FoldDropped(const u8* data, u32 size);

    bool Failed = false;
};

template <u32 N>
class CClassicBufferCryptedImplem : public CClassicBufferCrypted
{
    static_assert(N >= 1 && N <= 4, "the kinds are 1 to 4");

public:
    CClassicBufferCryptedImplem() : CClassicBufferCrypted(N) {}
};
