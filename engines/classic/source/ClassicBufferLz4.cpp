#include "ClassicBufferLz4.h"

#include <algorithm>
#include <cstring>

namespace {

// Sample content of the kinds of file that packs hold: a DDS texture header,
// an object-file header with a skippable chunk and the end marker, shader
// source, XML mark-up and script keywords. Fixed for good: changing one byte
// makes every stream written before unreadable. (The literal's terminating zero
// is not part of the dictionary.)
const u8 DictionaryText[] =
    "DDS |\x00\x00\x00\x07\x10\n\x00\x00\x01\x00\x00"
    "\x00\x01\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00\t\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00 \x00\x00\x00"
    "\x04\x00\x00\x00" "DXT5\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x08\x10@\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"

    "HVK\x06\x00" "BUCR\x00P\x00\t\x00\x00\x00"
    "\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01P\x00\tPIK"
    "S\x10\x00\x00\x00\x01\xDE\xCA\xFA"

    "Texture2D DiffuseMap : register(t0);\r\n"
    "SamplerState Sampler : register(s0);\r\n"

    "cbuffer Constants : register(b0)\r\n"
    "{\r\n"
    "\tfloat4x4 WorldViewProj;\r\n"
    "\tfloat3 LightDir;\r\n"
    "};\r\n"

    "float4 main(float4 Pos : POSITION, float2 UV : TEXCOORD0) : SV_Target\r\n"
    "{\r\n"
    "\treturn DiffuseMap.Sample(Sampler, UV) * saturate(dot(Normal, LightDir));\r\n"
    "}\r\n"

    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<MeshParams Scale=\"1.0\" MeshType=\"Static\" Collection=\"Stadium\">\r\n"
    "\t<Materials>\r\n"
    "\t\t<Material Name=\"Default\" Link=\"PlatformTech\" Color=\"FFFFFF\"/>\r\n"
    "\t</Materials>\r\n"
    "</MeshParams>\r\n"

    "#RequireContext CSmMode\r\n"
    "#Include \"TextLib\" as TL\r\n"
    "declare Integer Count = 0;\r\n"
    "foreach (Player in Players) {\r\n"
    "\tif (Player.Score > 0) yield;\r\n"
    "\telse return False;\r\n"
    "}\r\n"
    "while (True) { switch (Event.Type) { case 1: break; } }\r\n"

    ".Mesh.hvk .Texture.Hvk .Item.hvk .Shape.hvk .Font.hvk .SystemConfig.xml .Materials.xml";
static_assert(sizeof(DictionaryText) == ClassicLz4Dictionary_Bytes + 1, "the dictionary is 1006 bytes");

const char* AsChars(const u8* bytes)
{
    return reinterpret_cast<const char*>(bytes);
}
char* AsChars(u8* bytes)
{
    return reinterpret_cast<char*>(bytes);
}

} // namespace

const u8* const ClassicLz4Dictionary = DictionaryText;

// The ring and the state are set up by the openers: nothing to clear here.
CClassicBufferLz4::CClassicBufferLz4() {}

CClassicBufferLz4::~CClassicBufferLz4()
{
    Close();
}

bool CClassicBufferLz4::OpenForRead(CClassicBuffer* inner, u32 size)
{
    Close();
    if (!inner)
        return false;
    LZ4_setStreamDecode(&Stream.Decode, AsChars(ClassicLz4Dictionary), int(ClassicLz4Dictionary_Bytes));
    Start(inner, size, ClassicBufferMode_Read);
    return true;
}

bool CClassicBufferLz4::OpenForWrite(CClassicBuffer* inner, s32 kind)
{
    Close();
    if (!inner)
        return false;
    if (kind == ClassicLz4Kind_Fast)
    {
        LZ4_initStream(&Stream.Fast, sizeof(Stream.Fast));
        LZ4_loadDict(&Stream.Fast, AsChars(ClassicLz4Dictionary), int(ClassicLz4Dictionary_Bytes));
        HighCompression = 0;
    }
    else
    {
        const int level = kind == ClassicLz4Kind_HighDefault ? LZ4HC_CLEVEL_DEFAULT : ClassicLz4_HighOtherLevel;
        LZ4_initStreamHC(&Stream.High, sizeof(Stream.High));
        LZ4_resetStreamHC_fast(&Stream.High, level);
        // Loading the dictionary keeps the level just set.
        LZ4_loadDictHC(&Stream.High, AsChars(ClassicLz4Dictionary), int(ClassicLz4Dictionary_Bytes));
        HighCompression = 1;
    }
    Start(inner, 0, ClassicBufferMode_Write);
    return true;
}

void CClassicBufferLz4::Start(CClassicBuffer* inner, u32 size, u32 mode)
{
    Inner = inner;
    Size = size;
    Position = 0;
    Done = 0;
    Failed = false;
    Mode = mode;
}

bool CClassicBufferLz4::Close()
{
    if (!Inner)
        return true;
    if (Mode == ClassicBufferMode_Write)
        Finish();
    Mode = ClassicBufferMode_Closed;
    Inner = nullptr;
    return true;
}

u32 CClassicBufferLz4::ReadSome(void* out, u32 size)
{
    if (size == 0 || Mode != ClassicBufferMode_Read || !Inner)
        return 0;
    if (Done == Position && (Failed || !ReadBlock()))
    {
        // The end of the stream, or a broken block: nothing more comes.
        Failed = true;
        return 0;
    }
    // The current block lies in one piece in the ring (blocks start at
    // multiples of the block size, and the ring holds a whole number of them).
    const u32 step = std::min(Done - Position, size);
    ClassicBuffer_CopyBytes(out, Ring + Position % ClassicLz4_RingBytes, step);
    Position += step;
    return step;
}

bool CClassicBufferLz4::ReadBlock()
{
    // Only the last block of a stream may be shorter than a block: decoding on
    // after a short one would place the next block off the block grid, where
    // its 4096 bytes of room could run past the end of the ring.
    if (Done % ClassicLz4_BlockBytes != 0)
        return false;

    u8 header[2];
    if (!Inner->ReadExact(header, 2))
        return false;
    const u32 packedSize = u32(header[0]) | u32(header[1]) << 8;
    if (packedSize == 0 || packedSize > ClassicLz4_MaxCompressedBytes)
        return false;
    u8 packed[ClassicLz4_MaxCompressedBytes];
    if (!Inner->ReadExact(packed, packedSize))
        return false;

    // The decoder writes at most one block, inside the ring.
    const int plain = LZ4_decompress_safe_continue(&Stream.Decode, AsChars(packed),
                                                   AsChars(Ring + Done % ClassicLz4_RingBytes), int(packedSize),
                                                   int(ClassicLz4_BlockBytes));
    if (plain < 1 || u32(plain) > ClassicLz4_BlockBytes)
        return false;
    Done += u32(plain);
    return true;
}

u32 CClassicBufferLz4::WriteSome(const void* data, u32 size)
{
    if (DiscardWrites)
        return WriteDiscarded(data, size);
    if (size == 0 || Mode != ClassicBufferMode_Write || !Inner || Failed)
        return 0;
    // A partial block was written by Finish: the stream has ended, and a block
    // after it could not be decoded.
    if (Done % ClassicLz4_BlockBytes != 0)
        return 0;

    const u32 offset = Position % ClassicLz4_RingBytes;
    const u32 room = ClassicLz4_BlockBytes - offset % ClassicLz4_BlockBytes;
    const u32 step = std::min(size, room);
    std::memcpy(Ring + offset, data, step);
    Position += step;
    Size += step;
    if (step < room)
        return step;
    if (!WriteBlock(ClassicLz4_BlockBytes))
    {
        Failed = true;
        return 0;
    }
    return step;
}

bool CClassicBufferLz4::WriteBlock(u32 length)
{
    const char* plain = AsChars(Ring + Done % ClassicLz4_RingBytes);
    // The size and the compressed bytes go to the inner buffer in one write.
    u8 block[2 + ClassicLz4_MaxCompressedBytes];
    char* packed = AsChars(block + 2);
    const int packedSize =
        HighCompression
            ? LZ4_compress_HC_continue(&Stream.High, plain, packed, int(length), int(ClassicLz4_MaxCompressedBytes))
            : LZ4_compress_fast_continue(&Stream.Fast, plain, packed, int(length), int(ClassicLz4_MaxCompressedBytes),
                                         1);
    if (packedSize <= 0)
        return false;
    block[0] = u8(packedSize);
    block[1] = u8(packedSize >> 8);
    const u32 total = 2 + u32(packedSize);
    if (Inner->Write(block, total) != total)
        return false;
    Done += length;
    return true;
}

u32 CClassicBufferLz4::Finish()
{
    if (Mode != ClassicBufferMode_Write || !Inner)
        return GetSize();
    if (Failed)
        return 0;
    // Full blocks went out as they filled: what is left is the partial one.
    if (Done < Position && !WriteBlock(Position - Done))
    {
        Failed = true;
        return 0;
    }
    return GetSize();
}
