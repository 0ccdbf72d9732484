#pragma once
// The crypto library (OpenSSL's libcrypto), opened at its first use: the MD5
// digests and the Blowfish texts call it, and most runs need neither, so the
// program does not link it and start-up does not pay for mapping and
// relocating it.
//
// At its opening, before any other call, the library is given the engine
// allocator as its memory functions, so that the engine's out-of-memory
// handling covers its blocks too.

// The Blowfish calls are the library's low-level interface, deprecated since
// OpenSSL 3 but still part of libcrypto without the legacy provider.
#ifndef OPENSSL_SUPPRESS_DEPRECATED
#define OPENSSL_SUPPRESS_DEPRECATED
#endif
#include <openssl/blowfish.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string>

// The functions the engine calls, with the library's own types.
struct SClassicCryptoLibrary
{
    decltype(&EVP_Digest) Digest;
    decltype(&EVP_md5) Md5;
    decltype(&EVP_MD_CTX_new) DigestNew;
    decltype(&EVP_MD_CTX_free) DigestFree;
    decltype(&EVP_DigestInit_ex) DigestInit;
    decltype(&EVP_DigestUpdate) DigestUpdate;
    decltype(&EVP_DigestFinal_ex) DigestFinal;
    decltype(&BF_set_key) BlowfishSetKey;
    decltype(&BF_cbc_encrypt) BlowfishCbcEncrypt;
    decltype(&OPENSSL_cleanse) Cleanse;
};

// The library, opened on the first call (thread-safe). Null when it cannot be
// opened; why (when given) then holds the loader's one-line reason.
const SClassicCryptoLibrary* ClassicCryptoLibrary_Get(std::string* why = nullptr);

// Frees the calling thread's state in the library, if the library was opened.
void ClassicCryptoLibrary_StopThread();
