// Fuzz target of the archive's readers: a small program of archive operations
// runs over the rest of the input, once through a binary and once through a text
// archive. Nothing may crash, read outside the input, allocate for a size the
// input cannot hold or hand on bytes that did not come from it; every 8-bit
// string that was read must come back unchanged from a write and a read.
//
// Input: byte 0 = program length P (mod 64), bytes 1..P = operations, the rest =
// the stream the operations read.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void CheckStringRoundTrip(const CFastString& text, bool textForm)
{
    CClassicBufferMemory memory;
    CClassicArchive writer;
    writer.AttachBuffer(&memory);
    writer.IsWriting = 1;
    writer.IsText = textForm;
    writer.WriteString(text);

    memory.Rewind();
    CClassicArchive reader;
    reader.AttachBuffer(&memory);
    reader.IsText = textForm;
    CFastString back;
    FuzzCheck(reader.ReadString(&back));
    FuzzCheck(back.GetLength() == text.GetLength() && back.IsEqual(text));
    FuzzCheck(memory.Position == memory.Size);
}

void RunOperation(CClassicArchive& archive, u8 op, bool textForm)
{
    const u32 small = op >> 5; // 0..7
    switch (op % 18)
    {
        case 0: { u32 v = 0; archive.DoBool(&v); break; }
        case 1: { s32 v = 0; archive.DoInteger(&v); break; }
        case 2: { u32 v = 0; archive.DoNatHex(&v); break; }
        case 3: { u8 v = 0; archive.DoNat8(&v); break; }
        case 4: { u16 v = 0; archive.DoNat16(&v); break; }
        case 5: { u32 v = 0; archive.DoNat32(&v); break; }
        case 6: { u64 v = 0; archive.DoNat64(&v); break; }
        case 7: { f32 v = 0; archive.DoReal(&v); break; }
        case 8: { u8 v[16]; archive.DoNat128(v); break; }
        case 9: { u8 v[32]; archive.DoNat256(v); break; }
        case 10:
        {
            u8 bytes[7 * 5 + 1];
            archive.DoData(bytes, small * 5 + 1);
            break;
        }
        case 11:
        {
            u8 bytes[8];
            archive.DoDataText(bytes, small + 1);
            break;
        }
        case 12:
        {
            CFastString text;
            if (archive.ReadString(&text))
                CheckStringRoundTrip(text, textForm);
            break;
        }
        case 13:
        {
            CFastStringInt text;
            archive.DoStringInt(&text, 0);
            break;
        }
        case 14:
        {
            u32 size = 0;
            if (archive.ReadNat32(&size))
                archive.Skip(size);
            break;
        }
        case 15:
        {
            CClassicBufferMemory content;
            content.Archive(archive);
            break;
        }
        case 16:
        {
            // The form of an array of 8-byte items: a count, then the items.
            u32 count = 0;
            if (archive.ReadNat32(&count) && archive.CheckSizeRead(u64(count) * 8))
            {
                std::vector<u8> items(size_t(count) * 8);
                archive.ReadData(items.data(), u32(items.size()), false);
            }
            break;
        }
        case 17:
        {
            // The stream's remaining bytes, copied and compared.
            CClassicBufferMemory copy;
            copy.AppendFrom(*archive.Buffer, archive.GetBytesLeft());
            copy.Rewind();
            CClassicBufferMemory again;
            FuzzCheck(again.AppendFrom(copy, ClassicBuffer_All));
            FuzzCheck(copy.CompareContent(again, ClassicBuffer_All));
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0x100000)
        return 0;
    const u32 programLength = std::min<u32>(data[0] % 64, u32(size - 1));
    const u8* program = data + 1;
    const u8* stream = program + programLength;
    const u32 streamLength = u32(size - 1 - programLength);

    for (const bool textForm : {false, true})
    {
        // The stream is shown, not copied: reads must stay inside it.
        std::vector<u8> bytes(stream, stream + streamLength);
        CClassicBufferMemory memory;
        memory.AttachData(bytes.empty() ? nullptr : bytes.data(), streamLength);
        CClassicArchive archive;
        archive.AttachBuffer(&memory);
        archive.IsText = textForm;
        for (u32 i = 0; i < programLength; i++)
        {
            RunOperation(archive, program[i], textForm);
            FuzzCheck(memory.Position <= memory.Size);
        }
        FuzzCheck(archive.DetachBuffer(true) == &memory);
    }
    return 0;
}
