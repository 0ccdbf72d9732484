#include "ArchiveTestSupport.h"
#include "MwChunkIo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// One layout as a handler would write it: a real and a natural kept, then the
// values an older layout stored and the class no longer keeps.
struct SLayout
{
    f32 Speed = 0.0f;
    u32 Count = 0;
    u32 Enabled = 0;

    void Archive(CMwChunkIo& io)
    {
        io.Reals({&Speed});
        io.Nats({&Count});
        io.DropReals(2, 1.0f);
        io.Bools({&Enabled});
        io.DropNats(1);
        io.DropBools(1);
        io.DropNat8();
    }
};

f32 RealAt(const Bytes& bytes, size_t at)
{
    f32 value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(MwChunkIo, DroppedValuesAreWrittenAsTheirConstantAndSkippedOnRead)
{
    CArchiveOver writer(true, false);
    CMwChunkIo out(&writer.Archive, 0x01042001);
    EXPECT_TRUE(out.IsWriting());
    SLayout saved{2.5f, 7, 1};
    saved.Archive(out);
    const Bytes bytes = writer.Content();
    ASSERT_EQ(bytes.size(), 4u * 7 + 1);
    EXPECT_EQ(RealAt(bytes, 8), 1.0f);
    EXPECT_EQ(RealAt(bytes, 12), 1.0f);
    EXPECT_EQ(bytes.back(), 0);

    CReadFailureCounter failures;
    CArchiveOver reader(false, false, bytes);
    CMwChunkIo in(&reader.Archive, 0x01042001);
    EXPECT_TRUE(in.Reading());
    SLayout loaded;
    loaded.Archive(in);
    EXPECT_EQ(loaded.Speed, 2.5f);
    EXPECT_EQ(loaded.Count, 7u);
    EXPECT_EQ(loaded.Enabled, 1u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(failures.Calls(), 0u);
}

} // namespace
