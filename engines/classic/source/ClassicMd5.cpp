/*
 * Computes MD5 digests with the functions the crypto library table provides, either in one call or
 * through a begin, update and end sequence. A sequence keeps its state in a heap context that
 * passes to the caller only once the digest has started, and the end call frees it. Both ways of
 * finishing demand a full 16-byte result and zero the output otherwise.
 */
#include "ClassicMd5.h"

#include "ClassicCryptoLibrary.h"

#include <cstring>
#include <new>

// The library's digest context behind our own name, so that callers need no
// crypto headers.
struct SClassicMd5Context
{
    EVP_MD_CTX* Digest;
};

bool ClassicMd5_Compute(const void* data, u32 length, u8 out[ClassicMd5_DigestSize])
{
    // Null data is digested as zero bytes whatever length says; this byte only gives the library a
    // non-null address to go with length 0.
    static const u8 Empty = 0;
    unsigned int written = 0;
    const SClassicCryptoLibrary* crypto = ClassicCryptoLibrary_Get();
    const bool ok =
        crypto && crypto->Digest(data ? data : &Empty, data ? length : 0, out, &written, crypto->Md5(), nullptr) == 1 &&
        written == ClassicMd5_DigestSize;
    if (!ok)
        std::memset(out, 0, ClassicMd5_DigestSize);
    return ok;
}

bool ClassicMd5_Begin(SClassicMd5Context** context)
{
    *context = nullptr;
    const SClassicCryptoLibrary* crypto = ClassicCryptoLibrary_Get();
    if (crypto == nullptr)
        return false;
    SClassicMd5Context* made = new (std::nothrow) SClassicMd5Context{crypto->DigestNew()};
    if (made == nullptr)
        return false;
    if (made->Digest == nullptr || crypto->DigestInit(made->Digest, crypto->Md5(), nullptr) != 1)
    {
        crypto->DigestFree(made->Digest);
        delete made;
        return false;
    }
    *context = made;
    return true;
}

bool ClassicMd5_Update(SClassicMd5Context* context, const void* data, u32 length)
{
    if (context == nullptr)
        return false;
    // Checked before data, so an empty piece may come with a null pointer and still succeeds.
    if (length == 0)
        return true;
    if (data == nullptr)
        return false;
    // A context exists only where the library was opened.
    return ClassicCryptoLibrary_Get()->DigestUpdate(context->Digest, data, length) == 1;
}

bool ClassicMd5_End(u8 out[ClassicMd5_DigestSize], SClassicMd5Context** context)
{
    // The caller's pointer is cleared before finishing, so ending the same variable twice takes
    // the null path: zeroed output and false, with no second free.
    SClassicMd5Context* ending = *context;
    *context = nullptr;
    unsigned int written = 0;
    const SClassicCryptoLibrary* crypto = ending != nullptr ? ClassicCryptoLibrary_Get() : nullptr;
    const bool ok = crypto && crypto->DigestFinal(ending->Digest, out, &written) == 1 &&
                    written == ClassicMd5_DigestSize;
    if (!ok)
        std::memset(out, 0, ClassicMd5_DigestSize);
    if (ending != nullptr)
    {
        crypto->DigestFree(ending->Digest);
        delete ending;
    }
    return ok;
}
