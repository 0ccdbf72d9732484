/*
 * Enciphers or deciphers a stream in units of 256 bytes between the caller and an inner buffer.
 * Opening sets up the cipher and moves the 8-byte vector; after that the inner position advances
 * by whole units, while Block holds the unit in progress. The read and write steps go through
 * ReadUnit and WriteUnit, which first mix the check into the chain, then transform the unit and
 * advance UnitIndex. Chained kinds depend on units passing in order; counter kinds derive
 * everything from the vector and UnitIndex, which is what lets SetPosition jump.
 */
#include "ClassicBufferCrypted.h"

#include "ClassicRandom.h"

#include <algorithm>
#include <cstring>

namespace
{

u32 LoadWord(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

void StoreWord(u8* p, u32 w)
{
    p[0] = u8(w);
    p[1] = u8(w >> 8);
    p[2] = u8(w >> 16);
    p[3] = u8(w >> 24);
}

// A block as {left: bytes 0-3, right: bytes 4-7}, little-endian words.
u64 LoadBlock(const u8* p)
{
    // Bytes 01 00 00 00 02 00 00 00 load as 0x0000000100000002: the first word is the high half,
    // as the block function expects.
    return (u64(LoadWord(p)) << 32) | LoadWord(p + 4);
}

void StoreBlock(u8* p, u64 block)
{
    StoreWord(p, u32(block >> 32));
    StoreWord(p + 4, u32(block));
}

} // namespace

CClassicBufferCrypted::CClassicBufferCrypted(u32 kind) : Kind(kind)
{
    std::memset(Block, ClassicBufferCrypted_Filler, sizeof(Block));
}

CClassicBufferCrypted::~CClassicBufferCrypted()
{
    // Closing may still write a unit, so the inner buffer must outlive a filter that is open for
    // writing.
    Close();
}

bool CClassicBufferCrypted::Open(CClassicBuffer* inner, const u8* key, u32 mode, u32 cipherMode)
{
    // Must come before the cipher set-up: a pending unit of the previous stream has to be
    // enciphered with that stream's key and chain.
    Close();
    if (!inner)
        return false;
    const u32 variant = ClassicBlowfishVariant_KeyWords | (IsReduced() ? ClassicBlowfishVariant_Reduced : 0);
    ClassicBlowfish_Init(Cipher, cipherMode, key, variant);
    Inner = inner;
    Mode = mode;
    StartPosition = inner->GetPosition();
    HeaderSize = ClassicBufferCrypted_HeaderBytes;
    Size = 0;
    Check = 0;
    BlockFill = 0;
    BlockPosition = 0;
    UnitIndex = 0;
    Failed = false;
    std::memset(Block, ClassicBufferCrypted_Filler, sizeof(Block));
    return true;
}

bool CClassicBufferCrypted::OpenForRead(CClassicBuffer* inner, const u8 key[ClassicBlowfish_KeyBytes], u32 size)
{
    // Counter kinds only ever encipher counters.
    const u32 cipherMode = IsChained() ? ClassicBlowfishMode_Decipher : ClassicBlowfishMode_Encipher;
    if (!Open(inner, key, ClassicBufferMode_Read, cipherMode))
        return false;
    u8 header[ClassicBufferCrypted_HeaderBytes];
    if (!inner->ReadExact(header, sizeof(header)))
    {
        Inner = nullptr;
        Mode = ClassicBufferMode_Closed;
        return false;
    }
    // The vector is stored low word first, so bytes 0-3 are the low half here, the opposite of
    // LoadBlock.
    Iv = (u64(LoadWord(header + 4)) << 32) | LoadWord(header);
    Chain = Iv;
    if (size == ClassicBuffer_All)
    {
        // Everything after the vector counts as plain data, filler included. With an inner size of
        // 1000 and a start at 100, used is 108 and size becomes 892.
        const u32 innerSize = inner->GetSize();
        const u32 used = StartPosition + HeaderSize;
        size = innerSize > used ? innerSize - used : 0;
    }
    Size = size;
    return true;
}

bool CClassicBufferCrypted::OpenForWrite(CClassicBuffer* inner, const u8 key[ClassicBlowfish_KeyBytes], u32 ivLow,
                                         u32 ivHigh)
{
    if (!Open(inner, key, ClassicBufferMode_Write, ClassicBlowfishMode_Encipher))
        return false;
    u8 header[ClassicBufferCrypted_HeaderBytes];
    if (ivLow == 0 && ivHigh == 0)
        ClassicRandom_FillBytes(header, sizeof(header));
    else
    {
        StoreWord(header, ivLow);
        StoreWord(header + 4, ivHigh);
    }
    if (!inner->WriteExact(header, sizeof(header)))
    {
        Inner = nullptr;
        Mode = ClassicBufferMode_Closed;
        return false;
    }
    // Taken back from the header bytes, so random and given vectors follow the same path and match
    // what a reader will load.
    Iv = (u64(LoadWord(header + 4)) << 32) | LoadWord(header);
    Chain = Iv;
    return true;
}

u32 CClassicBufferCrypted::GetPosition() const
{
    if (!Inner)
        return 0;
    const u32 innerPosition = Inner->GetPosition();
    const u32 base = StartPosition + HeaderSize;
    // Writing 300 bytes leaves one unit on the inner buffer and 44 bytes in Block: 256 + 44 = 300.
    // Reading 100 bytes puts the inner buffer a whole unit ahead with 156 bytes undelivered: 256 -
    // 156 = 100.
    const u32 unitsDone = innerPosition > base ? innerPosition - base : 0;
    if (Mode == ClassicBufferMode_Write)
        return unitsDone + BlockFill;
    return unitsDone - std::min(unitsDone, BlockFill - BlockPosition);
}

bool CClassicBufferCrypted::Close()
{
    bool written = !Failed;
    // The rest of a partly filled Block already holds the filler, so it can go out as a whole
    // unit. An empty Block writes nothing.
    if (Inner && Mode == ClassicBufferMode_Write && BlockFill > 0 && !Failed)
        written = WriteUnit();
    Inner = nullptr;
    Mode = ClassicBufferMode_Closed;
    BlockFill = 0;
    BlockPosition = 0;
    Failed = false;
    return written;
}

bool CClassicBufferCrypted::IsSeekable() const
{
    return !IsChained() && Inner && Mode == ClassicBufferMode_Read && Inner->IsSeekable();
}

void CClassicBufferCrypted::SetPosition(u32 position)
{
    if (!IsSeekable())
        return;
    position = std::min(position == ClassicBuffer_End ? Size : position, Size);
    // Position 600 selects unit 2, which starts at plain byte 512, and offset 88 within it. On a
    // unit boundary nothing is read yet; the next ReadSome loads the unit.
    UnitIndex = position / ClassicBufferCrypted_UnitBytes;
    BlockFill = 0;
    BlockPosition = 0;
    Inner->SetPosition(StartPosition + HeaderSize + UnitIndex * ClassicBufferCrypted_UnitBytes);
    const u32 within = position % ClassicBufferCrypted_UnitBytes;
    if (within != 0 && ReadUnit(Block))
    {
        BlockFill = ClassicBufferCrypted_UnitBytes;
        BlockPosition = within;
    }
}

void CClassicBufferCrypted::BeginUnit()
{
    // Without folded drops Check is 0 and the chain passes through unchanged.
    Chain ^= Check;
    Check = 0;
}

void CClassicBufferCrypted::EncipherUnit(u8* unit)
{
    const bool reduced = IsReduced();
    // Widened before multiplying so that the block index cannot wrap at 32 bits. Block 5 of unit 2
    // uses counter Iv + 64 + 5.
    const u64 firstBlock = u64(UnitIndex) * ClassicBufferCrypted_BlocksPerUnit;
    for (u32 i = 0; i < ClassicBufferCrypted_BlocksPerUnit; i++)
    {
        u8* at = unit + 8 * i;
        const u64 plain = LoadBlock(at);
        if (IsChained())
        {
            const u64 mixed = plain ^ Chain;
            Chain = ClassicBlowfish_EncipherBlock(Cipher, u32(mixed >> 32), u32(mixed), reduced);
            StoreBlock(at, Chain);
        }
        else
        {
            const u64 counter = Iv + firstBlock + i;
            StoreBlock(at, plain ^ ClassicBlowfish_EncipherBlock(Cipher, u32(counter >> 32), u32(counter), reduced));
        }
    }
}

void CClassicBufferCrypted::DecipherUnit(u8* unit)
{
    if (!IsChained())
    {
        // The counter's key stream is its own inverse.
        EncipherUnit(unit);
        return;
    }
    const bool reduced = IsReduced();
    for (u32 i = 0; i < ClassicBufferCrypted_BlocksPerUnit; i++)
    {
        u8* at = unit + 8 * i;
        const u64 cipher = LoadBlock(at);
        // For chained kinds opened for reading, Cipher holds reversed subkeys, so the same block
        // function undoes the encipherment.
        const u64 mixed = ClassicBlowfish_EncipherBlock(Cipher, u32(cipher >> 32), u32(cipher), reduced);
        StoreBlock(at, mixed ^ Chain);
        // The next block needs this cipher block, not the plain one; the local copy is required
        // because StoreBlock has just overwritten it in place.
        Chain = cipher;
    }
}

bool CClassicBufferCrypted::ReadUnit(u8* to)
{
    if (Inner->Read(to, ClassicBufferCrypted_UnitBytes) != ClassicBufferCrypted_UnitBytes)
        return false;
    // Done only after a complete read, so a short unit leaves Chain, Check and UnitIndex as they
    // were.
    BeginUnit();
    DecipherUnit(to);
    UnitIndex++;
    return true;
}

bool CClassicBufferCrypted::WriteUnit()
{
    BeginUnit();
    EncipherUnit(Block);
    const bool written = Inner->Write(Block, ClassicBufferCrypted_UnitBytes) == ClassicBufferCrypted_UnitBytes;
    // Advances only after EncipherUnit, which computes its counters from the current index.
    UnitIndex++;
    BlockFill = 0;
    // Restores the filler so that a final unit filled only in part is already completed.
    std::memset(Block, ClassicBufferCrypted_Filler, sizeof(Block));
    Failed = !written;
    return written;
}

u32 CClassicBufferCrypted::ReadSome(void* out, u32 size)
{
    if (!Inner || Mode != ClassicBufferMode_Read || size == 0)
        return 0;
    const u32 position = GetPosition();
    // Keeps the filler from reaching the caller: with a Size of 300, the second unit delivers only
    // 44 bytes.
    const u32 left = Size > position ? Size - position : 0;
    if (left == 0)
        return 0;
    if (BlockPosition == BlockFill)
    {
        BlockFill = 0;
        BlockPosition = 0;
        // The direct path also needs a whole unit of plain data left, otherwise filler would land
        // in the caller's memory. Block stays empty, so GetPosition remains right.
        if (size >= ClassicBufferCrypted_UnitBytes && left >= ClassicBufferCrypted_UnitBytes)
            return ReadUnit(static_cast<u8*>(out)) ? ClassicBufferCrypted_UnitBytes : 0;
        if (!ReadUnit(Block))
            return 0;
        BlockFill = ClassicBufferCrypted_UnitBytes;
    }
    const u32 step = std::min({size, BlockFill - BlockPosition, left});
    std::memcpy(out, Block + BlockPosition, step);
    BlockPosition += step;
    return step;
}

void CClassicBufferCrypted::FoldDropped(const u8* data, u32 size)
{
    for (u32 i = 0; i < size; i++)
        Check = ((Check << 8) | (Check >> 56)) ^ data[i];
}

u32 CClassicBufferCrypted::WriteSome(const void* data, u32 size)
{
    if (!Inner || Mode != ClassicBufferMode_Write || Failed || size == 0)
        return 0;
    if (DiscardWrites)
    {
        // Dropped bytes change neither Size nor the position. The fold takes effect when the unit
        // in progress is written, so it also alters the encipherment of bytes already waiting in
        // Block.
        if (IsChained() && !NoCheck)
            FoldDropped(static_cast<const u8*>(data), size);
        return size;
    }
    const u32 step = std::min(size, ClassicBufferCrypted_UnitBytes - BlockFill);
    std::memcpy(Block + BlockFill, data, step);
    BlockFill += step;
    Size += step;
    if (BlockFill == ClassicBufferCrypted_UnitBytes && !WriteUnit())
        return 0;
    return step;
}
