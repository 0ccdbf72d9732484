#pragma once
// The object file (".hvk"): one root nod, the nods it owns, and references to
// nods and files of other object files. Written and read by CSystemArchiveNod
// (SystemArchiveNod.h); the constants and raw records of the format live here.
//
// Layout (binary form, version 6; a version-3 file lacks letter 4, so every
// later field starts one byte earlier; versions 3 to 5 have no header chunk
// list):
//
//     0   "HVK"                 3 raw bytes
//     3   version               u16, raw
//     5   letter 1              'B' binary / 'T' text: the form of what follows
//     6   letter 2              'C' / 'U' reference table compressed (written 'U', ignored)
//     7   letter 3              'C' body compressed (one LZO block) / 'U' stored
//     8   letter 4              'R' / 'E' chunk-skip filter (version >= 4)
//     9   class id              u32 (hex token in text form)
//     13  header size H         u32 (version 6): 0, or the byte count of the list
//     17  header chunk list     raw: u32 N, N x {u32 id, u32 size | heavy bit}, payloads
//     ..  node count            u32: entries of the node table, root included
//     ..  reference table       see below
//     ..  body                  the root's chunk stream, stored or as one LZO block
//
// Reference table: u32 external count E; when E > 0: u32 ancestor level,
// u32 folder count F, F folder records {name, u32 sub-record count, records},
// then E external records {u32 flags (fid kind bits), name (u32 resource
// index with kind bit 2, else the file name), u32 node index, u32 use-file
// (version >= 5), u32 folder number (without kind bit 2)}. Folders are
// numbered depth first from 1; 0 is the anchor folder, the folder the
// ancestor level climbs to from the file's own.
//
// In text form the numbers and strings of the header (from the class id on,
// up to H) and of the reference table are archive text tokens; the magic,
// version, letters, the header chunk list after H and a compressed body are
// raw bytes in both forms.

#include "ClassicTypes.h"

// Header.
inline constexpr char SystemObjectFile_Magic[3] = {'H', 'V', 'K'};
constexpr u16 SystemObjectFile_VersionWritten = 6;
constexpr u16 SystemObjectFile_VersionOldest = 3;
constexpr u16 SystemObjectFile_VersionNewest = 6;
// Letter 4 exists from this version on, the use-file words from version 5,
// the header chunk list from version 6.
constexpr u16 SystemObjectFile_VersionWithFilterLetter = 4;
constexpr u16 SystemObjectFile_VersionWithUseFile = 5;
constexpr u16 SystemObjectFile_VersionWithHeaderChunks = 6;

constexpr u8 SystemObjectFile_LetterBinary = 'B';
constexpr u8 SystemObjectFile_LetterText = 'T';
constexpr u8 SystemObjectFile_LetterCompressed = 'C';
constexpr u8 SystemObjectFile_LetterUncompressed = 'U';
constexpr u8 SystemObjectFile_LetterFilterR = 'R';
constexpr u8 SystemObjectFile_LetterFilterE = 'E';

// Limits of what a reader accepts.
constexpr u32 SystemObjectFile_MaxNodeCount = 50000;       // node count above this fails
constexpr u32 SystemObjectFile_ExternalCountLimit = 50000; // E at or above this fails
constexpr u32 SystemObjectFile_AncestorLevelLimit = 100;   // level at or above this fails
constexpr u32 SystemObjectFile_FolderCountLimit = 10000;   // F at or above this fails

// Nods nested inside one another deeper than this are refused, on reading (so
// that a crafted file cannot exhaust the stack) and on writing (so that no file
// is made that cannot be read).
constexpr u32 SystemObjectFile_MaxNestingDepth = 2000;

// Words inside the stream.
constexpr u32 SystemObjectFile_NullIndex = 0xFFFFFFFFu; // a null nod or fid reference
// A folder number that stands for a folder of the running process, followed by
// a u64 handle; written only by in-process copies, refused by the reader.
constexpr u32 SystemObjectFile_ProcessFolder = 0xFFFFFFFFu;
// External flags: the low 16 bits are the fid's kind; this bit is cleared by
// the reader before use.
constexpr u32 SystemObjectFile_ExternalKindMask = 0xFFFFu;
constexpr u32 SystemObjectFile_ExternalIgnoredBit = 0x2u;

// The class ids the format treats apart.
constexpr u32 SystemObjectFile_PlugFileClassId = 0x09020000u; // file nods stay external

// The header chunk list as it is stored: count, then one entry per chunk.
struct SSystemObjectFileHeaderChunkEntry
{
    u32 ChunkId;
    u32 SizeAndHeavy; // bit 31: heavy (not cached); the low 31 bits: the payload size
};
static_assert(sizeof(SSystemObjectFileHeaderChunkEntry) == 8, "a header chunk entry is 8 raw bytes");

// The raw part of the header that every version starts with.
struct SSystemObjectFileHeaderStart
{
    char Magic[3];
    u8 VersionLow;
    u8 VersionHigh;
};
static_assert(sizeof(SSystemObjectFileHeaderStart) == 5, "the magic and version are 5 raw bytes");

// Save mode word (CSystemArchiveNod::SaveMode).
constexpr u32 SystemSaveMode_Text = 0x1;       // letter 1 'T'
constexpr u32 SystemSaveMode_Compressed = 0x2; // letter 3 'C'
constexpr u32 SystemSaveMode_Embed = 0x4;      // nods with a file of their own are written inline
constexpr u32 SystemSaveMode_FilterR = 0x8;    // letter 4 'R' (clear: 'E')
// Exactly this value: take the form and compression from the fid.
constexpr u32 SystemSaveMode_FromFid = 0x8;
// What every importer command saves with: binary, compressed, 'R'.
constexpr u32 SystemSaveMode_Importer = SystemSaveMode_Compressed | SystemSaveMode_FilterR;

// Load modes (CSystemArchiveNod::LoadMode).
constexpr u32 SystemLoadMode_HeaderOnly = 1;
// Header and reference table, no nod made; a load then keeps the body's bytes.
constexpr u32 SystemLoadMode_NoNods = 3;
constexpr u32 SystemLoadMode_LoadExternals = 0x4; // externals needed and not loaded are loaded
constexpr u32 SystemLoadMode_Full = 7;

// Copy modes (CSystemArchiveNod::CopyMode).
constexpr u32 SystemCopyMode_None = 0;
constexpr u32 SystemCopyMode_InProcess = 2; // folders outside the common root allowed

// The body buffer of a save starts with this much room.
constexpr u32 SystemObjectFile_BodyReserveBytes = 51200;
// Decompression buffers: new ones reserve this much; those that grew to the
// second size are not kept.
constexpr u32 SystemObjectFile_DecompressReserveBytes = 0x40000;
constexpr u32 SystemObjectFile_DecompressKeepLimit = 0x100000;
