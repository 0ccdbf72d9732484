/*
 * Checks how math types and a pair of integers are stored by the archive, in its binary and text
 * forms. RoundTrip is the common path: one archive writes a value into a memory buffer, a second
 * one reads it back, and the tests compare the raw bytes with expected ones and the result with
 * the input. The same archive function serves both directions, so a wrong field order would
 * survive the round trip alone; the expected bytes catch it. The last test bypasses RoundTrip to
 * read a buffer that ends too early.
 */
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "GmArchive.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Form { Binary, Text };

// Archives one value out with write, then back into a fresh value with read.
template <typename T, typename Fn>
T RoundTrip(Form form, T value, Fn archiveValue, std::vector<u8>* bytes = nullptr)
{
    // One buffer serves both archives, so writing must be finished and detached before the reader
    // attaches.
    CClassicBufferMemory buffer;
    CClassicArchive out;
    out.AttachBuffer(&buffer);
    out.IsWriting = 1;
    out.IsText = form == Form::Text;
    archiveValue(value, out);
    out.DetachBuffer(false);
    // Copied before the read starts. assign replaces the old content, so callers can pass the same
    // vector again and again.
    if (bytes)
        bytes->assign(buffer.Data, buffer.Data + buffer.Size);

    // The reader starts at the first byte, not where the writer stopped.
    buffer.SetPosition(0);
    CClassicArchive in;
    in.AttachBuffer(&buffer);
    in.IsText = form == Form::Text;
    T back;
    // A field that the read skips keeps the 0xCD pattern and fails the later comparison. Filling
    // raw memory like this needs a plain T without constructors or owned resources.
    std::memset(&back, 0xCD, sizeof(back));
    archiveValue(back, in);
    EXPECT_EQ(buffer.Position, buffer.Size) << "the read consumes exactly what the write produced";
    in.DetachBuffer(false);
    return back;
}

template <typename T>
bool SameBits(const T& a, const T& b)
{
    // Stricter than ==: 0.0f and -0.0f differ here, and a NaN equals itself. T must have no
    // padding, whose bytes could differ between equal values.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::vector<u8> Bytes(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// Little-endian bytes of the floats, as the binary form stores them.
std::vector<u8> FloatBytes(std::initializer_list<f32> floats)
{
    std::vector<u8> bytes;
    for (f32 f : floats) {
        // Shifting the bit pattern gives the same order on any host: 1.0f is 0x3F800000 and yields
        // 00 00 80 3F.
        const u32 bits = std::bit_cast<u32>(f);
        for (u32 shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<u8>(bits >> shift));
    }
    return bytes;
}

// The wrappers give free functions and member functions one call shape for RoundTrip. The value is
// a non-const reference because the same call fills it when reading.
auto archiveVec2 = [](GmVec2& v, CClassicArchive& a) { GmVec2_Archive(v, a); };
auto archiveVec4 = [](GmVec4& v, CClassicArchive& a) { GmVec4_Archive(v, a); };
auto archiveMat3 = [](GmMat3& m, CClassicArchive& a) { m.Archive(a); };
auto archiveIso4 = [](GmIso4& iso, CClassicArchive& a) { iso.Archive(a); };
auto archiveQuat = [](GmQuat& q, CClassicArchive& a) { q.Archive(a); };

// Wraps the array in a struct because a bare array can't be passed or returned by value.
struct Pair { u32 v[2]; };
auto archivePair = [](Pair& p, CClassicArchive& a) { ClassicArchive_DoNat32x2(a, p.v); };

} // namespace

TEST(GmArchive, QuaternionStoredOrder)
{
    // Held w, x, y, z = 1, 2, 3, 4; stored x, y, z, w.
    std::vector<u8> bytes;
    const GmQuat q = {1, 2, 3, 4};
    const GmQuat back = RoundTrip(Form::Binary, q, archiveQuat, &bytes);
    const std::vector<u8> golden = {
        0x00, 0x00, 0x00, 0x40, // 2.0
        0x00, 0x00, 0x40, 0x40, // 3.0
        0x00, 0x00, 0x80, 0x40, // 4.0
        0x00, 0x00, 0x80, 0x3F, // 1.0
    };
    EXPECT_EQ(bytes, golden);
    EXPECT_TRUE(SameBits(back, q));

    // The text form keeps the stored order and ends every number with \r\n, the last one included.
    const GmQuat text = RoundTrip(Form::Text, q, archiveQuat, &bytes);
    EXPECT_EQ(bytes, Bytes("2.000000\r\n3.000000\r\n4.000000\r\n1.000000\r\n"));
    EXPECT_TRUE(SameBits(text, q));
}

TEST(GmArchive, StoredOrders)
{
    std::vector<u8> bytes;
    RoundTrip(Form::Binary, GmVec2{1.5f, -2}, archiveVec2, &bytes);
    EXPECT_EQ(bytes, FloatBytes({1.5f, -2}));
    RoundTrip(Form::Binary, GmVec4{1, 2, 3, 4}, archiveVec4, &bytes);
    EXPECT_EQ(bytes, FloatBytes({1, 2, 3, 4}));
    RoundTrip(Form::Binary, GmMat3{1, 2, 3, 4, 5, 6, 7, 8, 9}, archiveMat3, &bytes);
    EXPECT_EQ(bytes, FloatBytes({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The nine rotation floats come first, then the three of the translation.
    RoundTrip(Form::Binary, GmIso4{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12}}, archiveIso4, &bytes);
    EXPECT_EQ(bytes, FloatBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // The largest u32 shows that the text form prints unsigned: 4294967295, not -1.
    RoundTrip(Form::Binary, Pair{{1, 0xFFFFFFFF}}, archivePair, &bytes);
    EXPECT_EQ(bytes, (std::vector<u8>{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    RoundTrip(Form::Text, Pair{{1, 0xFFFFFFFF}}, archivePair, &bytes);
    EXPECT_EQ(bytes, Bytes("1\r\n4294967295\r\n"));
    RoundTrip(Form::Text, GmVec2{1.5f, -2}, archiveVec2, &bytes);
    EXPECT_EQ(bytes, Bytes("1.500000\r\n-2.000000\r\n"));
}

TEST(GmArchive, RoundTripsInBothForms)
{
    // Values with at most six decimals, so that the text form's "%f" keeps them
    // exactly too.
    const GmVec2 vec2 = {0.5f, -1.25f};
    const GmVec4 vec4 = {3.0625f, -0.125f, 1e6f, 0};
    const GmMat3 mat3 = {1, -2, 0.5f, 0.25f, 7, -8, 9, 10.75f, -0.375f};
    const GmIso4 iso4 = {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {100.5f, -3, 0.0625f}};
    const GmQuat quat = {0.5f, -0.5f, 0.25f, -0.75f};
    const Pair pair = {{0, 123456789}};
    for (Form form : {Form::Binary, Form::Text}) {
        const char* name = form == Form::Binary ? "binary" : "text";
        EXPECT_TRUE(SameBits(RoundTrip(form, vec2, archiveVec2), vec2)) << name;
        EXPECT_TRUE(SameBits(RoundTrip(form, vec4, archiveVec4), vec4)) << name;
        EXPECT_TRUE(SameBits(RoundTrip(form, mat3, archiveMat3), mat3)) << name;
        EXPECT_TRUE(SameBits(RoundTrip(form, iso4, archiveIso4), iso4)) << name;
        EXPECT_TRUE(SameBits(RoundTrip(form, quat, archiveQuat), quat)) << name;
        EXPECT_TRUE(SameBits(RoundTrip(form, pair, archivePair), pair)) << name;
    }
    // The binary form keeps every bit, whatever the value.
    const GmIso4 odd = {{1.0f / 3, -0.0f, 1e-38f, 3.4e38f, 1e-45f, 0.1f, 2, 3, 4}, {5e-8f, 6, 7}};
    EXPECT_TRUE(SameBits(RoundTrip(Form::Binary, odd, archiveIso4), odd));
}

TEST(GmArchive, TruncatedReadGivesZerosNotGarbage)
{
    // A quaternion cut after two floats: the missing ones are read as 0.
    std::vector<u8> bytes = FloatBytes({2, 3});
    CClassicBufferMemory buffer;
    buffer.AttachData(bytes.data(), static_cast<u32>(bytes.size()));
    CClassicArchive in;
    in.AttachBuffer(&buffer);
    // The 9s tell a field set to zero from one left untouched. With x and y stored first, z and w
    // are the missing ones.
    GmQuat q = {9, 9, 9, 9};
    q.Archive(in);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.y, 3.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
    in.DetachBuffer(false);
    // The memory belongs to the vector, so the buffer gives it up before its destructor runs.
    buffer.AttachData(nullptr, 0);
}
