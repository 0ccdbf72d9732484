#include "ClassicBlowfishText.h"

#include "ClassicRandom.h"
#include "FastString.h"
#include "FastStringFormat.h"

// The Blowfish calls are the library's low-level interface, deprecated since
// OpenSSL 3 but still part of libcrypto without the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>
#include <new>
#include <vector>

struct ClassicBlowfishKey
{
    BF_KEY Schedule;
};

ClassicBlowfishKey* ClassicBlowfishKey_Create(const u8 key[ClassicBlowfishText_KeyBytes])
{
    ClassicBlowfishKey* made = new (std::nothrow) ClassicBlowfishKey;
    if (!made)
        return nullptr;
    BF_set_key(&made->Schedule, int(ClassicBlowfishText_KeyBytes), key);
    return made;
}

void ClassicBlowfishKey_Destroy(ClassicBlowfishKey* key)
{
    if (!key)
        return;
    OPENSSL_cleanse(&key->Schedule, sizeof(key->Schedule));
    delete key;
}

bool ClassicBlowfish_EncipherText(const ClassicBlowfishKey* key, const CFastString& text, CFastString& hexOut,
                                  u64& iv, bool prefixIv)
{
    hexOut.Clear();
    if (!key)
        return false;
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
        BF_cbc_encrypt(plain.data(), out.data() + prefixLength, long(plainLength), &key->Schedule, chain, BF_ENCRYPT);
        OPENSSL_cleanse(plain.data(), plainLength);
    }
    if (!out.empty())
        FastString_SetHex(hexOut, out.data(), u32(out.size()), false);
    return true;
}
