// Material packs and GPU buffers: what they save and read back.
#include "PlugMaterialPack.h"

#include "ChunkStreamTestSupport.h"
#include "PlugGpuBuffer.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

} // namespace

TEST(PlugMaterialPackTest, ANewPackSavesAnEmptyListAndItsTwoSizes)
{
    CPlugMaterialPack pack;
    CTestRefArchive writer(true);
    EXPECT_EQ(pack.Archive(&writer), 0u);
    Bytes expected;
    Word(expected, 0x090DC000);
    Word(expected, 0);
    // This is the count of items, 0 for a new pack; with items, their references would stand
    // between it and the two sizes.
    Word(expected, 0);
    Word(expected, 4096);
    Word(expected, 4096);
    EXPECT_EQ(writer.Content(), CatBytes({expected, ChunkStreamEnd}));
}

TEST(PlugMaterialPackTest, AnObjectNamedTwiceIsHeldTwice)
{
    CPlug* item = new CPlug();
    // The test's own reference keeps the item alive after the pack is gone; the Release further
    // down gives it back.
    item->AddRef();
    Bytes chunk;
    Word(chunk, 0x090DC000);
    Word(chunk, 0);
    Word(chunk, 2);
    // Both references are 0, the first entry of the reader's Nods, so the same object is named
    // twice.
    Word(chunk, 0);
    Word(chunk, 0);
    Word(chunk, 16);
    Word(chunk, 32);
    {
        CPlugMaterialPack pack;
        CTestRefArchive reader(false, CatBytes({chunk, ChunkStreamEnd}));
        reader.Nods = {item};
        EXPECT_EQ(pack.Archive(&reader), 0u);
        ASSERT_EQ(pack.Items.Count, 2u);
        // One reference is the test's and two are the pack's, one for each place in the list.
        EXPECT_EQ(item->RefCount, 3u);
        EXPECT_EQ(pack.Width, 16u);
        EXPECT_EQ(pack.Height, 32u);
        // Read again, the pack lets go of what the first read took.
        CTestRefArchive again(false, CatBytes({chunk, ChunkStreamEnd}));
        again.Nods = {item};
        EXPECT_EQ(pack.Archive(&again), 0u);
        // The count would be 5 if the second read added its two references without releasing the
        // first two.
        EXPECT_EQ(item->RefCount, 3u);
    }
    EXPECT_EQ(item->RefCount, 1u);
    item->Release();

    // A count the stream cannot hold reads nothing.
    Bytes broken;
    Word(broken, 0);
    // Announces 1048576 items with no bytes left behind the count. The list must stay empty and
    // the failure must be reported.
    Word(broken, 0x00100000);
    CPlugMaterialPack pack;
    CReadFailureCounter failures;
    CTestRefArchive reader(false, broken);
    // The chunk id is passed as an argument here, which is why the bytes begin directly with the
    // chunk's content.
    pack.ArchiveChunk(&reader, 0x090DC000);
    EXPECT_EQ(pack.Items.Count, 0u);
    EXPECT_GE(failures.Calls(), 1u);
}

TEST(PlugMaterialPackTest, ALazyReferenceIsResolvedOnlyWhenEmptyAndNamed)
{
    SPlugLazyFileRef unnamed;
    // Without a name there is nothing to load, so the call returns 1 and leaves the reference
    // empty.
    EXPECT_EQ(PlugLazyFileRef_LoadBitmap(nullptr, 0, nullptr, unnamed), 1u);
    EXPECT_EQ(unnamed.Nod.Get(), nullptr);

    SPlugLazyFileRef held;
    CPlug* nod = new CPlug();
    held.Nod.Set(nod);
    // The name asks for a load, but the object already held takes precedence: the call returns 1
    // and the pointer is the same afterwards.
    held.Name.SetAscii("Missing.Texture.hvk", 0xFFFFFFFFu);
    EXPECT_EQ(PlugLazyFileRef_LoadBitmap(nullptr, 0, nullptr, held), 1u);
    EXPECT_EQ(held.Nod.Get(), nod);
}

TEST(PlugGpuBufferTest, AGpuBufferSavesOnlyTheBaseAndHasNoDevice)
{
    CMwNod* nod = CMwNod_CreateByClassId(PlugClassId_GpuBuffer);
    ASSERT_NE(nod, nullptr);
    EXPECT_FALSE(nod->IsA(0x0902B000)) << "not a CPlug";
    EXPECT_EQ(static_cast<CPlugGpuBuffer*>(nod)->DeviceHandle, PlugGpuBuffer_NoDevice);
    EXPECT_EQ(nod->GetChunkCount(), 1u);
    // The class counts one chunk, yet the stream is just the end marker: the device handle is not
    // saved, and reading back leaves it at PlugGpuBuffer_NoDevice.
    EXPECT_EQ(WriteChunkStream(*nod), ChunkStreamEnd);
    EXPECT_EQ(ReadChunkStream(*nod, ChunkStreamEnd), 0u);
    EXPECT_EQ(static_cast<CPlugGpuBuffer*>(nod)->DeviceHandle, PlugGpuBuffer_NoDevice);
    nod->Delete(1);
}
