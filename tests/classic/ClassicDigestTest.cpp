/*
 * Checks the CRC-32 and MD5 functions against fixed check values. The MD5 table is shared by the
 * one-shot test and the incremental test, so both ways of hashing must give the same digest for
 * the same text. Digests are compared as hex text, which makes a failure readable. The last test
 * calls the incremental functions without a context and expects a refusal and a zeroed digest.
 */
#include "ClassicCrc32.h"
#include "ClassicMd5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Two lower-case digits per byte with a leading zero, so 0x0C gives "0c" and a 16-byte digest
// gives 32 characters.
std::string ToHex(const u8* bytes, u32 count)
{
    std::string text;
    char digits[3];
    for (u32 i = 0; i < count; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// Published check values (RFC 1321 test suite and common references).
struct SMd5Case
{
    const char* Text;
    const char* Digest;
};
const SMd5Case Md5Cases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};
} // namespace

TEST(ClassicCrc32, CheckValues)
{
    struct Case
    {
        const char* Text;
        u32 Expected;
    };
    const Case cases[] = {
        {"", 0},
        {"123456789", 0xCBF43926}, // the published CRC-32 check value
        {"a", 0xE8B7BE43},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassicCrc32_Compute(c.Text, u32(std::strlen(c.Text))), c.Expected) << c.Text;
    // A null pointer is accepted when the length is zero and counts as the empty text.
    EXPECT_EQ(ClassicCrc32_Compute(nullptr, 0), 0u);
}

TEST(ClassicMd5, OneShotDigests)
{
    for (const SMd5Case& c : Md5Cases)
    {
        u8 digest[ClassicMd5_DigestSize];
        ASSERT_TRUE(ClassicMd5_Compute(c.Text, u32(std::strlen(c.Text)), digest));
        EXPECT_EQ(ToHex(digest, ClassicMd5_DigestSize), c.Digest) << c.Text;
    }
}

TEST(ClassicMd5, IncrementalDigestInUnevenPieces)
{
    for (const SMd5Case& c : Md5Cases)
    {
        SClassicMd5Context* context = nullptr;
        ASSERT_TRUE(ClassicMd5_Begin(&context));
        ASSERT_NE(context, nullptr);
        // Pieces of 1, 2, 3, ... bytes cross the 64-byte blocks at odd places.
        const u32 length = u32(std::strlen(c.Text));
        // The last piece is cut to what is left: 14 bytes go in as 1, 2, 3, 4 and 4. The 80-byte
        // text crosses the block end at 64 with its eleventh piece, which starts at byte 55. The
        // empty text gets no update at all, so Begin is followed directly by End.
        for (u32 done = 0, piece = 1; done < length; done += piece, ++piece)
            ASSERT_TRUE(ClassicMd5_Update(context, c.Text + done, std::min(piece, length - done)));
        u8 digest[ClassicMd5_DigestSize];
        ASSERT_TRUE(ClassicMd5_End(digest, &context));
        EXPECT_EQ(context, nullptr);
        EXPECT_EQ(ToHex(digest, ClassicMd5_DigestSize), c.Digest) << c.Text;
    }
}

TEST(ClassicMd5, MisuseFailsWithoutCrashing)
{
    u8 digest[ClassicMd5_DigestSize];
    // A non-zero fill proves that the zeros expected below were written by the failing End.
    std::memset(digest, 0xAA, sizeof(digest));
    SClassicMd5Context* context = nullptr;
    EXPECT_FALSE(ClassicMd5_Update(nullptr, "abc", 3));
    EXPECT_FALSE(ClassicMd5_End(digest, &context));
    EXPECT_EQ(ToHex(digest, ClassicMd5_DigestSize), std::string(32, '0'));
}
