// The enciphering filter's reader on arbitrary bytes, with the kind and the
// announced size taken from the input: reads in uneven steps and, for the
// counter kinds, seeks. Nothing may be delivered beyond the announced size or
// what the stream holds, and what a reader deciphers must encipher back to the
// stream it came from.
#include "FuzzSupport.h"
#include "ClassicBufferCrypted.h"
#include "ClassicBufferMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr u8 Key[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

std::unique_ptr<CClassicBufferCrypted> NewFilter(u32 kind)
{
    switch (kind)
    {
        case 1: return std::make_unique<CClassicBufferCryptedImplem<1>>();
        case 2: return std::make_unique<CClassicBufferCryptedImplem<2>>();
        case 3: return std::make_unique<CClassicBufferCryptedImplem<3>>();
        default: return std::make_unique<CClassicBufferCryptedImplem<4>>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > (1u << 18))
        return 0;
    const u32 kind = 1 + data[0] % 4;
    const u32 announced = data[1] == 0xFF ? ClassicBuffer_All : u32(data[1]) * 7;
    const u32 firstStep = 1 + data[2];
    std::vector<u8> stream(data + 3, data + size);

    CClassicBufferMemory inner;
    inner.AttachData(stream.empty() ? nullptr : stream.data(), u32(stream.size()));
    auto reader = NewFilter(kind);
    if (!reader->OpenForRead(&inner, Key, announced))
    {
        FuzzCheck(stream.size() < ClassicBufferCrypted_HeaderBytes);
        return 0;
    }
    const u32 units = u32(stream.size() - ClassicBufferCrypted_HeaderBytes) / ClassicBufferCrypted_UnitBytes;
    std::vector<u8> plain;
    u8 part[700];
    for (u32 ask = firstStep;; ask = (ask * 7 + 13) % u32(sizeof(part)) + 1)
    {
        const u32 got = reader->ReadSome(part, ask);
        FuzzCheck(got <= ask);
        if (got == 0)
            break;
        plain.insert(plain.end(), part, part + got);
        FuzzCheck(reader->GetPosition() == plain.size());
    }
    FuzzCheck(plain.size() <= reader->GetSize());
    FuzzCheck(plain.size() <= units * ClassicBufferCrypted_UnitBytes);

    // Whole units read back encipher to the same stream (the counter kinds
    // and the chained kinds alike, from the same vector).
    if (plain.size() == units * ClassicBufferCrypted_UnitBytes && units > 0)
    {
        CClassicBufferMemory again;
        u32 ivLow = 0, ivHigh = 0;
        std::memcpy(&ivLow, stream.data(), 4);
        std::memcpy(&ivHigh, stream.data() + 4, 4);
        if (ivLow != 0 || ivHigh != 0)
        {
            auto writer = NewFilter(kind);
            FuzzCheck(writer->OpenForWrite(&again, Key, ivLow, ivHigh));
            FuzzCheck(writer->Write(plain.data(), u32(plain.size())) == plain.size());
            FuzzCheck(writer->Close());
            const u32 compared = ClassicBufferCrypted_HeaderBytes + units * ClassicBufferCrypted_UnitBytes;
            FuzzCheck(again.Size == compared && std::memcmp(again.Data, stream.data(), compared) == 0);
        }
    }

    if (reader->IsSeekable() && !plain.empty())
    {
        const u32 target = u32(data[size - 1]) * 3 % u32(plain.size());
        reader->SetPosition(target);
        const u32 got = reader->Read(part, 50);
        FuzzCheck(got <= plain.size() - target);
        FuzzCheck(std::memcmp(part, plain.data() + target, got) == 0);
    }
    reader->Close();
    return 0;
}
