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

SClassicCryptoLibrary Calls;
// Called by the opening and the threads' end only.
decltype(&CRYPTO_set_mem_functions) SetMemFunctions = nullptr;
decltype(&OPENSSL_thread_stop) ThreadStop = nullptr;

const SDynLibFunction Functions[] = {
    DynLib_Function("EVP_Digest", Calls.Digest),
    DynLib_Function("EVP_md5", Calls.Md5),
    DynLib_Function("EVP_MD_CTX_new", Calls.DigestNew),
    DynLib_Function("EVP_MD_CTX_free", Calls.DigestFree),
    DynLib_Function("EVP_DigestInit_ex", Calls.DigestInit),
    DynLib_Function("EVP_DigestUpdate", Calls.DigestUpdate),
    DynLib_Function("EVP_DigestFinal_ex", Calls.DigestFinal),
    DynLib_Function("BF_set_key", Calls.BlowfishSetKey),
    DynLib_Function("BF_cbc_encrypt", Calls.BlowfishCbcEncrypt),
    DynLib_Function("OPENSSL_cleanse", Calls.Cleanse),
    DynLib_Function("CRYPTO_set_mem_functions", SetMemFunctions),
    DynLib_Function("OPENSSL_thread_stop", ThreadStop),
};

SDynLib Library{TORVU_CRYPTO_FILE_NAME, Functions, std::size(Functions)};

std::once_flag OpenOnce;
std::atomic<bool> Opened{false};

void Open()
{
    if (!DynLib_Open(Library, nullptr))
        return;
    // Accepted only before the library has allocated anything, which no call
    // before this one can have made.
    SetMemFunctions(CryptoAlloc, CryptoRealloc, CryptoFree);
    Opened = true;
}

} // namespace

const SClassicCryptoLibrary* ClassicCryptoLibrary_Get(std::string* why)
{
    std::call_once(OpenOnce, Open);
    if (Opened)
        return &Calls;
    DynLib_Open(Library, why);
    return nullptr;
}

void ClassicCryptoLibrary_StopThread()
{
    if (Opened)
        ThreadStop();
}
