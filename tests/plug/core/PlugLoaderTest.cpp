// The typed loaders and the file base's import, on files of a real folder.
#include "Plug.h"

#include "../../system/SystemEngineFixture.h"
#include "LogTestSupport.h"
#include "GpuCompileRecordBlock.h"
#include "PlugFile.h"
#include "PlugFileVHlsl.h"
#include "PlugGpuBuffer.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemObjectFileFormat.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

constexpr u32 LoadFlags = 7;

class PlugLoaderTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }

    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }

    // A GPU buffer saved at path; the fid keeps no nod afterwards.
    CSystemFid* SavedBuffer(const std::string& path) { return SavedNod(path, new CPlugGpuBuffer()); }
};

// A file class whose import always fails and which offers fallback content.
class CFallbackFile : public CPlugFile
{
public:
    // Counting the calls lets the test tell a real import attempt from an early refusal.
    bool ImportFromBuffer(CClassicBuffer*) override
    {
        Imports++;
        return false;
    }
    bool MakeFallbackContent() override { return Fallback; }
    u32 Imports = 0;
    bool Fallback = true;
};

} // namespace

TEST_F(PlugLoaderTest, ALoaderKeepsOnlyANodOfItsClass)
{
    CSystemFid* fid = SavedBuffer(":user:\\Out\\a.GpuBuffer.hvk");
    // Taken after SavedBuffer has let its nod go, so the count covers neither that nod nor one a
    // loader makes later.
    const u32 live = CMwNod_GetLiveCount();

    CMwNodRef ref;
    // The file holds a GPU buffer, so the bitmap loader has to refuse it and leave nothing alive
    // behind the false result.
    EXPECT_FALSE(ArchiveNod_LoadBitmapFromFid(ref, fid, LoadFlags));
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(CMwNod_GetLiveCount(), live) << "the nod of another class is gone";

    // The refusal above must not spoil the fid: the same file loads once the class asked for
    // matches.
    EXPECT_TRUE(ArchiveNod_LoadTypedFromFid(ref, fid, LoadFlags, PlugClassId_GpuBuffer));
    ASSERT_NE(ref.Get(), nullptr);
    EXPECT_EQ(ref.Get()->RefCount, 1u);
    CMwNod* first = ref.Get();
    // The reference already holds this nod with a count of 1. Letting it go before taking it again
    // would drop the last reference, so both the pointer and the count are checked.
    EXPECT_TRUE(ArchiveNod_LoadTypedFromFid(ref, fid, LoadFlags, PlugClassId_GpuBuffer));
    EXPECT_EQ(ref.Get(), first) << "the fid's nod again";
    EXPECT_EQ(first->RefCount, 1u);

    CMwNodRef missing;
    // A fid can be made for a path where no file was written; the failure shows only when the file
    // is loaded.
    EXPECT_FALSE(ArchiveNod_LoadResourceFromFid(missing, Fid(":user:\\Out\\none.Resource.hvk"), LoadFlags));
    EXPECT_EQ(missing.Get(), nullptr);
    ref.Set(nullptr);
}

TEST_F(PlugLoaderTest, AFailedImportLogsTheFileAndFallsBack)
{
    CSystemFid* fid = Fid(":user:\\In\\broken.txt");
    WriteNative("User/In/broken.txt", "bytes");
    CFallbackFile file;
    CLogCapture log;
    // The import itself returns false, so true can come only from MakeFallbackContent.
    EXPECT_TRUE(file.ImportFromFid(fid));
    EXPECT_EQ(file.Imports, 1u);
    EXPECT_NE(log.Get().find("[PlugFile] Error in file: "), std::string::npos);
    EXPECT_NE(log.Get().find("broken.txt"), std::string::npos) << log.Get();
    file.Fallback = false;
    EXPECT_FALSE(file.ImportFromFid(fid));
    EXPECT_FALSE(file.ImportFromFid(nullptr));
}

TEST_F(PlugLoaderTest, TheProgramLoaderKeepsOnlyAGpuProgram)
{
    CSystemFid* buffer = SavedBuffer(":user:\\Out\\b.GpuBuffer.hvk");
    CSystemFid* program = Fid(":user:\\Out\\p.VHlsl.hvk");
    CMwNodRef held(new CPlugFileVHlsl());
    // No file is written for this fid. A loader that succeeds on it must have handed out the
    // attached nod.
    Engine->AttachNodToFid(held.Get(), program);
    // Counts the held program but not the buffer that the next reference starts with. Getting back
    // to this number needs both that buffer and the refused one to be gone.
    const u32 live = CMwNod_GetLiveCount();

    // A nod of another class: false, null, and the reference's old nod let go.
    CMwNodRef ref(new CPlugGpuBuffer());
    EXPECT_FALSE(CPlugFileGPU_LoadFromFid(ref, buffer, LoadFlags));
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(CMwNod_GetLiveCount(), live);

    // A class derived from the program file is kept.
    EXPECT_TRUE(CPlugFileGPU_LoadFromFid(ref, program, LoadFlags));
    EXPECT_EQ(ref.Get(), held.Get());
    EXPECT_FALSE(CPlugFileGPU_LoadFromFid(ref, nullptr, LoadFlags));
    EXPECT_EQ(ref.Get(), nullptr);
    // Undoes the attachment while the held reference still keeps the nod alive.
    Engine->DetachNodFromItsFid(held.Get());
}
