/*
 * Turns a text into upper-case hexadecimal of its Blowfish-CBC form, using an OpenSSL key schedule
 * that the caller creates first and destroys last. Creation fails without the library, so the
 * other two functions use the library without testing for it again. Enciphering works on a
 * zero-padded copy and gathers the optional vector and the cipher bytes in one binary buffer,
 * which is converted to hexadecimal in a single step at the end.
 */
#include "ClassicBlowfishText.h"

#include "ClassicCryptoLibrary.h"
#include "ClassicRandom.h"
#include "FastString.h"
#include "FastStringFormat.h"

#include <cstring>
#include <new>
#include <vector>

struct ClassicBlowfishKey
{
    BF_KEY Schedule;
};

ClassicBlowfishKey* ClassicBlowfishKey_Create(const u8 key[ClassicBlowfishText_KeyBytes])
{
    const SClassicCryptoLibrary* crypto = ClassicCryptoLibrary_Get();
    if (!crypto)
        return nullptr;
    ClassicBlowfishKey* made = new (std::nothrow) ClassicBlowfishKey;
    if (!made)
        return nullptr;
    crypto->BlowfishSetKey(&made->Schedule, int(ClassicBlowfishText_KeyBytes), key);
    return made;
}

void ClassicBlowfishKey_Destroy(ClassicBlowfishKey* key)
{
    if (!key)
        return;
    // A key exists only where the library was opened.
    ClassicCryptoLibrary_Get()->Cleanse(&key->Schedule, sizeof(key->Schedule));
    delete key;
}

bool ClassicBlowfish_EncipherText(const ClassicBlowfishKey* key, const CFastString& text, CFastString& hexOut,
                                  u64& iv, bool prefixIv)
{
    hexOut.Clear();
    if (!key)
        return false;
    // The loop relies on iv being 0 here: eight shifts fill it exactly, the first random byte
    // ending up most significant, so ivBytes repeats the random bytes in order.
    if (iv == 0)
    {
        u8 random[8];
        ClassicRandom_FillBytes(random, sizeof(random));
        for (u8 byte : random)
            iv = (iv << 8) | byte;
    }
    u8 ivBytes[8];
    for (u32 i = 0; i < 8; i++)
        ivBytes[i] = u8(iv >> (56 - 8 * i));

    // Rounds up to whole cipher blocks: 5 gives 12 & ~7 = 8, 8 stays 8 and 0 stays 0.
    const u32 plainLength = (text.GetLength() + 7) & ~7u;
    const u32 prefixLength = prefixIv ? 8 : 0;
    std::vector<u8> plain;
    std::vector<u8> out;
    try
    {
        plain.assign(plainLength, 0);
        out.assign(prefixLength + plainLength, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (plainLength)
        std::memcpy(plain.data(), text.GetText(), text.GetLength());
    if (prefixLength)
        std::memcpy(out.data(), ivBytes, prefixLength);
    if (plainLength)
    {
        // The library advances the vector it is given: it works on a copy.
        u8 chain[8];
        std::memcpy(chain, ivBytes, sizeof(chain));
        const SClassicCryptoLibrary* crypto = ClassicCryptoLibrary_Get();
        crypto->BlowfishCbcEncrypt(plain.data(), out.data() + prefixLength, long(plainLength), &key->Schedule, chain,
                                   BF_ENCRYPT);
        crypto->Cleanse(plain.data(), plainLength);
    }
    // Without text and prefix there is nothing to convert: hexOut stays cleared and the call still
    // succeeds.
    if (!out.empty())
        FastString_SetHex(hexOut, out.data(), u32(out.size()), false);
    return true;
}
