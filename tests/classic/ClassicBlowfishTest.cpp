// The block cipher against the published Blowfish test vectors, its reduced
// and word-key variants round trips, and the library-backed text wrappers
// against the published CBC vector.
#include "ClassicBlowfish.h"
#include "ClassicBlowfishText.h"
#include "FastString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Runs known blocks and texts through the cipher and compares the result with fixed constants, or
// deciphers it back to the start. The block tests get a state from MakeState, which settles
// direction and variant, then push 64-bit blocks through Encipher; deciphering is that same call
// on a state made with the decipher mode. The reduced flag travels with each call, and the tests
// pass the value that matches the state's variant. The text tests own a key through KeyPtr and
// check both the hex output and the vector, which the call may change.
struct SEcbVector
{
    u64 Key; // 8 bytes, most significant first, repeated to 16
    u64 Plain;
    u64 Cipher;
};

// From the published table of Blowfish ECB vectors.
constexpr SEcbVector EcbVectors[] = {
    {0x0000000000000000ull, 0x0000000000000000ull, 0x4EF997456198DD78ull},
    {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x51866FD5B85ECB8Aull},
    {0x3000000000000000ull, 0x1000000000000001ull, 0x7D856F9A613063F2ull},
    {0x0123456789ABCDEFull, 0x1111111111111111ull, 0x61F9C3802281B096ull},
    {0xFEDCBA9876543210ull, 0x0123456789ABCDEFull, 0x0ACEAB0FC6A0A28Dull},
};

// Blowfish cycles through its key bytes while mixing them into the subkeys, so an 8-byte key
// written twice gives the same schedule as the 8-byte key alone.
void RepeatedKey(u64 key8, u8 out[16])
{
    // The remainder restarts the shift after eight bytes: i = 0 and i = 8 both shift by 56, i = 7
    // and i = 15 by 0.
    for (u32 i = 0; i < 16; i++)
        out[i] = u8(key8 >> (56 - 8 * (i % 8)));
}

std::unique_ptr<ClassicBlowfish> MakeState(u32 mode, const u8* key, u32 variant)
{
    auto state = std::make_unique<ClassicBlowfish>();
    ClassicBlowfish_Init(*state, mode, key, variant);
    return state;
}

u64 Encipher(const ClassicBlowfish& state, u64 block, bool reduced)
{
    // The high half goes in first, so 0x0123456789ABCDEF is passed as 0x01234567 and 0x89ABCDEF.
    return ClassicBlowfish_EncipherBlock(state, u32(block >> 32), u32(block), reduced);
}

TEST(ClassicBlowfish, PublishedVectorsEncipherAndDecipher)
{
    for (const SEcbVector& v : EcbVectors)
    {
        u8 key[16];
        RepeatedKey(v.Key, key);
        auto enc = MakeState(ClassicBlowfishMode_Encipher, key, 0);
        auto dec = MakeState(ClassicBlowfishMode_Decipher, key, 0);
        EXPECT_EQ(Encipher(*enc, v.Plain, false), v.Cipher) << std::hex << v.Key;
        EXPECT_EQ(Encipher(*dec, v.Cipher, false), v.Plain) << std::hex << v.Key;
    }
}

TEST(ClassicBlowfish, SixteenByteKeyVector)
{
    // The published key-length vector for a 16-byte key.
    const u8 key[16] = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                        0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};
    auto enc = MakeState(ClassicBlowfishMode_Encipher, key, 0);
    // The two halves of this key differ, so a schedule that read just the first 8 bytes would pass
    // the table above and fail here.
    EXPECT_EQ(Encipher(*enc, 0xFEDCBA9876543210ull, false), 0x93142887EE3BE15Cull);
}

TEST(ClassicBlowfish, VariantsRoundTripAndDiffer)
{
    const u8 key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const u64 plain = 0x0011223344556677ull;
    u64 results[4];
    // 0 to 3 cover each combination of the two low variant bits.
    for (u32 variant = 0; variant < 4; variant++)
    {
        const bool reduced = (variant & ClassicBlowfishVariant_Reduced) != 0;
        auto enc = MakeState(ClassicBlowfishMode_Encipher, key, variant);
        auto dec = MakeState(ClassicBlowfishMode_Decipher, key, variant);
        results[variant] = Encipher(*enc, plain, reduced);
        // A cipher that left the block unchanged would still pass the round trip below.
        EXPECT_NE(results[variant], plain);
        EXPECT_EQ(Encipher(*dec, results[variant], reduced), plain) << variant;
        // Compares each pair of variants once: variant 3 is checked against 0, 1 and 2.
        for (u32 earlier = 0; earlier < variant; earlier++)
            EXPECT_NE(results[earlier], results[variant]) << earlier << " " << variant;
    }
}

// The published CBC vector: its 29 data bytes are the 28 characters and their
// terminating zero, padded with zeros to 32, as the wrapper pads.
constexpr u8 CbcKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                           0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};
constexpr u64 CbcIv = 0xFEDCBA9876543210ull;
constexpr const char* CbcPlain = "7654321 Now is the time for ";
constexpr const char* CbcCipher = "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC";

struct KeyDeleter
{
    void operator()(ClassicBlowfishKey* key) const { ClassicBlowfishKey_Destroy(key); }
};
using KeyPtr = std::unique_ptr<ClassicBlowfishKey, KeyDeleter>;

TEST(ClassicBlowfishText, PublishedCbcVector)
{
    KeyPtr key(ClassicBlowfishKey_Create(CbcKey));
    // Stops the test before a null key reaches the calls below.
    ASSERT_TRUE(key);
    CFastString hex;
    u64 iv = CbcIv;
    ASSERT_TRUE(ClassicBlowfish_EncipherText(key.get(), CFastString(CbcPlain), hex, iv, false));
    EXPECT_STREQ(hex.GetText(), CbcCipher);
    // A vector given by the caller comes back unchanged rather than advanced to the last cipher
    // block, so the next call can start from the same one.
    EXPECT_EQ(iv, CbcIv);

    ASSERT_TRUE(ClassicBlowfish_EncipherText(key.get(), CFastString(CbcPlain), hex, iv, true));
    // With the last argument true, the vector stands in front as 16 hex digits.
    EXPECT_EQ(std::string(hex.GetText()), std::string("FEDCBA9876543210") + CbcCipher);
}

TEST(ClassicBlowfishText, EmptyTextAndRandomVector)
{
    KeyPtr key(ClassicBlowfishKey_Create(CbcKey));
    // The old content shows that an empty result replaces the text instead of leaving it.
    CFastString hex("stale");
    u64 iv = CbcIv;
    ASSERT_TRUE(ClassicBlowfish_EncipherText(key.get(), CFastString(), hex, iv, false));
    EXPECT_TRUE(hex.IsEmpty());
    ASSERT_TRUE(ClassicBlowfish_EncipherText(key.get(), CFastString(), hex, iv, true));
    // Empty text yields no cipher block, not even for a terminating zero, so the vector's digits
    // are all there is.
    EXPECT_STREQ(hex.GetText(), "FEDCBA9876543210");

    // A zero vector is drawn at random and handed back; the same text then
    // enciphers differently each time.
    u64 first = 0, second = 0;
    CFastString a, b;
    ASSERT_TRUE(ClassicBlowfish_EncipherText(key.get(), CFastString("secret"), a, first, true));
    ASSERT_TRUE(ClassicBlowfish_EncipherText(key.get(), CFastString("secret"), b, second, true));
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // Six characters and the zero make 7 bytes, padded to one block of 8: 16 digits, after 16 for
    // the vector.
    EXPECT_EQ(a.GetLength(), 32u);
    char ivHex[17];
    // The fixed width keeps leading zeros, without which a small vector would give fewer than 16
    // digits.
    std::snprintf(ivHex, sizeof(ivHex), "%016llX", static_cast<unsigned long long>(first));
    EXPECT_EQ(std::string(a.GetText(), 16), ivHex);
    EXPECT_FALSE(a.IsEqual(b));

    EXPECT_FALSE(ClassicBlowfish_EncipherText(nullptr, CFastString("x"), hex, iv, false));
}

} // namespace
