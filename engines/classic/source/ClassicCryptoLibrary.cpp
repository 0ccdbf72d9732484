#include "ClassicCryptoLibrary.h"

#include "ClassicMem.h"

#include "dynlib/DynLib.h"

#include <atomic>
#include <iterator>

namespace
{

// Sizes that do not fit in 32 bits are asked as 0xFFFFFFFF, which the engine
// allocator refuses.
u32 CryptoSize(size_t size)
{
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(size);
}

void* CryptoAlloc(size_t size, const char*, int)
{
    return ClassicMem_Alloc(CryptoSize(size));
}

void* CryptoRealloc(void* block, size_t size, const char*, int)
{
    return ClassicMem_Realloc(block, CryptoSize(size));
}

void CryptoFree(void* block, const char*, int)
{
    ClassicMem_Free(block);
}

// What the loader resolves: the calls of SClassicCryptoLibrary, then the two
// that only the opening and the threads' end make.
enum ECryptoFunction
{
    Digest,
    Md5,
    DigestNew,
    DigestFree,
    DigestInit,
    DigestUpdate,
    DigestFinal,
    BlowfishSetKey,
    BlowfishCbcEncrypt,
    Cleanse,
    SetMemFunctions,
    ThreadStop,
    CryptoFunctionCount
};

void* Addresses[CryptoFunctionCount] = {};

const SDynLibFunction Functions[CryptoFunctionCount] = {
    {"EVP_Digest", &Addresses[Digest]},
    {"EVP_md5", &Addresses[Md5]},
    {"EVP_MD_CTX_new", &Addresses[DigestNew]},
    {"EVP_MD_CTX_free", &Addresses[DigestFree]},
    {"EVP_DigestInit_ex", &Addresses[DigestInit]},
    {"EVP_DigestUpdate", &Addresses[DigestUpdate]},
    {"EVP_DigestFinal_ex", &Addresses[DigestFinal]},
    {"BF_set_key", &Addresses[BlowfishSetKey]},
    {"BF_cbc_encrypt", &Addresses[BlowfishCbcEncrypt]},
    {"OPENSSL_cleanse", &Addresses[Cleanse]},
    {"CRYPTO_set_mem_functions", &Addresses[SetMemFunctions]},
    {"OPENSSL_thread_stop", &Addresses[ThreadStop]},
};

SDynLib Library{TORVU_CRYPTO_FILE_NAME, Functions, std::size(Functions), {}, false, {}};

SClassicCryptoLibrary Calls;
std::once_flag CallsOnce;
std::atomic<bool> Opened{false};

void MakeCalls()
{
    if (!DynLib_Open(Library, nullptr))
        return;
    // Accepted only before the library has allocated anything, which no call
    // before this one can have made.
    DynLib_As<decltype(&CRYPTO_set_mem_functions)>(Addresses[SetMemFunctions])(CryptoAlloc, CryptoRealloc,
                                                                                CryptoFree);
    Calls = {DynLib_As<decltype(&EVP_Digest)>(Addresses[Digest]),
             DynLib_As<decltype(&EVP_md5)>(Addresses[Md5]),
             DynLib_As<decltype(&EVP_MD_CTX_new)>(Addresses[DigestNew]),
             DynLib_As<decltype(&EVP_MD_CTX_free)>(Addresses[DigestFree]),
             DynLib_As<decltype(&EVP_DigestInit_ex)>(Addresses[DigestInit]),
             DynLib_As<decltype(&EVP_DigestUpdate)>(Addresses[DigestUpdate]),
             DynLib_As<decltype(&EVP_DigestFinal_ex)>(Addresses[DigestFinal]),
             DynLib_As<decltype(&BF_set_key)>(Addresses[BlowfishSetKey]),
             DynLib_As<decltype(&BF_cbc_encrypt)>(Addresses[BlowfishCbcEncrypt]),
             DynLib_As<decltype(&OPENSSL_cleanse)>(Addresses[Cleanse])};
    Opened = true;
}

} // namespace

const SClassicCryptoLibrary* ClassicCryptoLibrary_Get(std::string* why)
{
    std::call_once(CallsOnce, MakeCalls);
    if (Opened)
        return &Calls;
    DynLib_Open(Library, why);
    return nullptr;
}

void ClassicCryptoLibrary_StopThread()
{
    if (Opened)
        DynLib_As<decltype(&OPENSSL_thread_stop)>(Addresses[ThreadStop])();
}
