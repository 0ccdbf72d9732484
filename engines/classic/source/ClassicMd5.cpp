#include "ClassicMd5.h"

#include <cstring>
#include <new>
#include <openssl/evp.h>

// The library's digest context behind our own name, so that callers need no
// crypto headers.
struct SClassicMd5Context
{
    EVP_MD_CTX* Digest;
};

bool ClassicMd5_Compute(const void* data, u32 length, u8 out[ClassicMd5_DigestSize])
{
    static const u8 Empty = 0;
    unsigned int written = 0;
    const bool ok = EVP_Digest(data ? data : &Empty, data ? length : 0, out, &written, EVP_md5(), nullptr) == 1 &&
                    written == ClassicMd5_DigestSize;
    if (!ok)
        std::memset(out, 0, ClassicMd5_DigestSize);
    return ok;
}

bool ClassicMd5_Begin(SClassicMd5Context** context)
{
    *context = nullptr;
    SClassicMd5Context* made = new (std::nothrow) SClassicMd5Context{EVP_MD_CTX_new()};
    if (made == nullptr)
        return false;
    if (made->Digest == nullptr || EVP_DigestInit_ex(made->Digest, EVP_md5(), nullptr) != 1)
    {
        EVP_MD_CTX_free(made->Digest);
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
    if (length == 0)
        return true;
    if (data == nullptr)
        return false;
    return EVP_DigestUpdate(context->Digest, data, length) == 1;
}

bool ClassicMd5_End(u8 out[ClassicMd5_DigestSize], SClassicMd5Context** context)
{
    SClassicMd5Context* ending = *context;
    *context = nullptr;
    unsigned int written = 0;
    const bool ok = ending != nullptr && EVP_DigestFinal_ex(ending->Digest, out, &written) == 1 &&
                    written == ClassicMd5_DigestSize;
    if (!ok)
        std::memset(out, 0, ClassicMd5_DigestSize);
    if (ending != nullptr)
    {
        EVP_MD_CTX_free(ending->Digest);
        delete ending;
    }
    return ok;
}
