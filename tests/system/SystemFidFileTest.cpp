// Disk fids in a temporary folder: full and relative names, preparing a write
// (folders created, read-only files by tree), existence, read-only state,
// deletion and refresh, writing through the disk-file loader, the report of a
// corrupted file, names read from a reference table, the time stamp's archive
// form and the diagnostic text dumper.

#include "SystemFidFile.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "NodTextDumper.h"
#include "PlugFileClassTable.h"
#include "StreamBuf.h"
#include "SystemCorruptedFiles.h"
#include "SystemEngineClasses.h"
#include "SystemEngineFixture.h"
#include "SystemFidLoaderFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderMem.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemFile.h"
#include "SystemTestContainerLoader.h"
#include "SystemTestFolder.h"
#include "SystemTimeStamp.h"

namespace
{

// GoogleTest takes ownership of the environment registered below and runs SetUp once, before the
// first test of the program. The base set-up has to come first, since the pending mask belongs to
// a state the engine only reaches afterwards.
class CSystemFidFileEnvironment : public CSystemEngineEnvironment
{
public:
    void SetUp() override
    {
        CSystemEngineEnvironment::SetUp();
        // As once the System engine's fid factory exists.
        SystemFid_SetPendingMask(3);
    }
};
::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemFidFileEnvironment);

// Copies the whole in-memory log. Text from earlier steps is still in it, so a caller notes the
// size before the step it checks and then looks only at substr(before).
std::string LogText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    return std::string(text.GetText(), text.GetLength());
}

// Both tables are indexed by the SystemFidRoot_ value, so their order has to follow that
// enumeration: entry i of one names the same root as entry i of the other.
const char* const RootNames[SystemFidRoot_Count] = {":resource:\\", ":shared:\\", ":user:\\", ":data:\\",
                                                    ":temp:\\"};
const char* const RootFolders[SystemFidRoot_Count] = {"resource", "shared", "user", "data", "temp"};

// Five drives on disk folders of the test folder, standing for the System
// engine's roots.
class SystemFidFileTest : public SystemTestFolder
{
protected:
    // Builds one drive for each root on a real folder, then installs two sets of hooks through
    // which the code under test finds those drives and their names. The base set-up runs first
    // because the folders lie inside the test folder.
    void SetUp() override
    {
        SystemTestFolder::SetUp();
        for (u32 i = 0; i < SystemFidRoot_Count; i++)
        {
            // Owned by the fixture; TearDown empties and deletes it.
            Roots[i] = new CSystemFidsDrive();
            CFastStringInt folder = Path(RootFolders[i]);
            Roots[i]->SetDirName(folder.GetView());
            // Naming a drive's folder is kept apart from making it on disk. One test relies on
            // this and removes the folder again while its drive stays.
            std::filesystem::create_directory(NativePath(RootFolders[i]));
        }
        SSystemFidFileEngineHooks hooks;
        hooks.Owner = this;
        // The hooks capture nothing and reach the fixture through Owner. Answering null when
        // RootSet is false lets a test hide a root while its drive, and the fids below it, stay
        // alive.
        hooks.GetRoot = [](void* owner, u32 index) -> CSystemFids* {
            auto* test = static_cast<SystemFidFileTest*>(owner);
            return test->RootSet[index] ? test->Roots[index] : nullptr;
        };
        SystemFidFile_SetEngineHooks(hooks);
        SSystemFidsEngineHooks folderHooks;
        folderHooks.Owner = this;
        folderHooks.GetRootName = [](void* owner, const CSystemFids* drive, CFastStringInt& out) {
            auto* test = static_cast<SystemFidFileTest*>(owner);
            // A drive is recognised by its address. One that is not among the five gets a name
            // that matches no root, so a mix-up shows in the compared text.
            for (u32 i = 0; i < SystemFidRoot_Count; i++)
                if (drive == test->Roots[i])
                {
                    out = TestWide(RootNames[i]);
                    return;
                }
            out = TestWide(":???:\\");
        };
        SystemFids_SetEngineHooks(folderHooks);
    }

    void TearDown() override
    {
        // The hooks hold a pointer to this fixture and hand out its drives, so they are replaced
        // by empty ones before the drives are deleted. The base tear-down comes last, mirroring
        // SetUp.
        SystemFidFile_SetEngineHooks(SSystemFidFileEngineHooks());
        SystemFids_SetEngineHooks(SSystemFidsEngineHooks());
        for (CSystemFidsDrive* root : Roots)
        {
            root->DeleteContents();
            root->Delete(1);
        }
        SystemTestFolder::TearDown();
    }

    // The fid at path below a root, with its folders, in memory.
    CSystemFidFile* Fid(u32 root, const std::string& path)
    {
        // A failed expectation records the error but does not stop the test, so a refused path
        // still returns null to the caller. The IsA check is what justifies the static_cast.
        const CFastStringInt wide = TestWide(path);
        CSystemFid* fid = Roots[root]->CreateFidByPath(wide.GetView(), nullptr, false);
        EXPECT_NE(fid, nullptr) << path;
        EXPECT_TRUE(fid && fid->IsA(SystemClassId_FidFile));
        return static_cast<CSystemFidFile*>(fid);
    }

    // The flags choose the form. For an ordinary file useVirtual gives ":user:\Work\..." in place
    // of the disk path. For a fid with no file of its own the result is marked "<virtual>", and
    // only useVirtual together with keepVirtual leaves the mark out.
    static std::string FullName(const CSystemFid* fid, bool useVirtual, bool keepVirtual)
    {
        CFastStringInt name;
        fid->GetFullName(name, useVirtual, keepVirtual);
        return TestUtf8(name);
    }

    // The native path of a file below a root folder.
    std::string RootNative(u32 root, const std::string& relative) const
    {
        // Joined with forward slashes and relative to the test folder, as the native helpers are
        // used here; Path is given backslashes instead.
        return std::string(RootFolders[root]) + "/" + relative;
    }

    CSystemFidsDrive* Roots[SystemFidRoot_Count] = {};
    // Read by the GetRoot hook on each call, so a change takes effect at once. GoogleTest builds a
    // new fixture for each test, so it does not carry over to the next one.
    bool RootSet[SystemFidRoot_Count] = {true, true, true, true, true};
};

} // namespace

TEST_F(SystemFidFileTest, FullAndRelativeNames)
{
    CSystemFidFile* fid = Fid(SystemFidRoot_User, "Work\\Rock.Mesh.hvk");
    EXPECT_EQ(FullName(fid, false, false), TestUtf8(Path("user\\Work\\Rock.Mesh.hvk")));
    EXPECT_EQ(FullName(fid, true, false), ":user:\\Work\\Rock.Mesh.hvk");
    EXPECT_EQ(TestUtf8(fid->GetFullFileName()), TestUtf8(Path("user\\Work\\Rock.Mesh.hvk")));
    // The short name ends at the first dot, not the last: "Rock.Mesh.hvk" gives "Rock", without
    // "Mesh".
    EXPECT_EQ(TestUtf8(fid->GetShortFileName()), "Rock");

    CFastStringInt relative;
    EXPECT_TRUE(fid->GetRelativeName(relative, Roots[SystemFidRoot_User]));
    EXPECT_EQ(TestUtf8(relative), "Work\\Rock.Mesh.hvk");
    // The base may be any folder above the fid. Measured from its direct parent, "Work\" drops out
    // and the plain name is left.
    EXPECT_TRUE(fid->GetRelativeName(relative, fid->Parent));
    EXPECT_EQ(TestUtf8(relative), "Rock.Mesh.hvk");
    // The variable still holds "Rock.Mesh.hvk" from the call before, so finding it empty
    // afterwards shows that a failed call clears its output.
    EXPECT_FALSE(fid->GetRelativeName(relative, Roots[SystemFidRoot_Data])) << "another tree";
    EXPECT_TRUE(relative.IsEmpty());

    CFastString described;
    CSystemFid_Describe(described, fid);
    EXPECT_EQ(std::string(described.GetText()), ":user:\\Work\\Rock.Mesh.hvk");

    // A fid without a parent gives its name alone.
    CSystemFidFile loose;
    loose.SetFileName(TestWide("Loose.txt").GetView());
    EXPECT_EQ(FullName(&loose, false, false), "Loose.txt");
    CFastStringInt ignored;
    EXPECT_FALSE(loose.GetRelativeName(ignored, Roots[SystemFidRoot_User]));
}

TEST_F(SystemFidFileTest, FidsWithoutTheirOwnFileAreVirtual)
{
    CSystemFidFile* fid = Fid(SystemFidRoot_Temp, "MemoryTemp\\Image.tga");
    CClassicBufferMemory buffer;
    // The memory loader gets the buffer's address as its argument. From here on the fid's bytes
    // are in that buffer and no longer in a file at its path.
    fid->SetLoader(&LoaderMem, reinterpret_cast<uintptr_t>(&buffer));
    EXPECT_EQ(FullName(fid, true, false), "<virtual>:temp:\\MemoryTemp\\Image.tga");
    EXPECT_EQ(FullName(fid, true, true), ":temp:\\MemoryTemp\\Image.tga") << "the virtual form kept unmarked";
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // same idiom is used further down.
    EXPECT_EQ(FullName(fid, false, true).rfind("<virtual>", 0), 0u);
    EXPECT_EQ(TestUtf8(fid->GetFullFileName()), "<virtual>");
    EXPECT_TRUE(fid->PrepareForWrite()) << "nothing to prepare on disk";
    EXPECT_FALSE(fid->ExistsOnDisk());
    // The fid's folder exists only in memory: PrepareForWrite returned true above without creating
    // "MemoryTemp" on disk.
    EXPECT_FALSE(std::filesystem::exists(NativePath(RootNative(SystemFidRoot_Temp, "MemoryTemp"))));
    EXPECT_TRUE(fid->UpdateReadOnly());
    u32 status1 = 0;
    u32 status2 = 0;
    fid->GetStatus(&status1, &status2);
    EXPECT_EQ(status1, SystemFidStatus_Virtual);
    EXPECT_EQ(status2, SystemFidStatus_Virtual);
    // The fid belongs to the drive and lives until TearDown, while the buffer ends with this test.
    // Removing the loader keeps the fid from holding the address of a dead buffer.
    fid->SetLoader(nullptr, 0);

    // A plain fid that is no disk file describes itself as such.
    CSystemFid plain;
    CFastString described;
    CSystemFid_Describe(described, &plain);
    EXPECT_EQ(std::string(described.GetText()), "Fid?");
}

TEST_F(SystemFidFileTest, PrepareForWriteCreatesTheFolders)
{
    CSystemFidFile* fid = Fid(SystemFidRoot_User, "A\\B\\c.txt");
    EXPECT_FALSE(std::filesystem::exists(NativePath(RootNative(SystemFidRoot_User, "A"))));
    EXPECT_TRUE(fid->PrepareForWrite());
    EXPECT_TRUE(std::filesystem::is_directory(NativePath(RootNative(SystemFidRoot_User, "A/B"))));
    EXPECT_FALSE(ExistsNative(RootNative(SystemFidRoot_User, "A/B/c.txt"))) << "the file itself is not made";

    // A folder that cannot be made fails the preparation.
    WriteNative(RootNative(SystemFidRoot_User, "Plain"), "a file");
    // "Plain" is already a file, so no folder of that name can be created for "d.txt".
    EXPECT_FALSE(Fid(SystemFidRoot_User, "Plain\\d.txt")->PrepareForWrite());
}

TEST_F(SystemFidFileTest, PrepareForWriteMakesReadOnlyFilesWritableOnlyInTheUsersTrees)
{
    // One row for each tree and set of roots. Prepared is both the result expected from
    // PrepareForWrite and whether the read-only attribute must be gone afterwards.
    struct Case
    {
        u32 Root;
        bool HasUserOrShared;
        bool Prepared;
    };
    const Case cases[] = {
        {SystemFidRoot_User, true, true},      {SystemFidRoot_Shared, true, true},
        {SystemFidRoot_Resource, true, false}, {SystemFidRoot_Data, true, false},
        {SystemFidRoot_Data, false, true}, // the data tree is the user's when there is no other
        {SystemFidRoot_Resource, false, false},
    };
    for (const Case& c : cases)
    {
        // Both roots are switched together, so the data tree is tried once with the user and
        // shared roots present and once with neither.
        RootSet[SystemFidRoot_User] = c.HasUserOrShared;
        RootSet[SystemFidRoot_Shared] = c.HasUserOrShared;
        const std::string native = RootNative(c.Root, "locked.txt");
        WriteNative(native, "content");
        SetReadOnlyNative(native);
        CSystemFidFile* fid = Fid(c.Root, "locked.txt");
        EXPECT_EQ(fid->PrepareForWrite(), c.Prepared) << RootFolders[c.Root] << " " << c.HasUserOrShared;
        // A successful preparation clears the attribute and a refused one leaves it, so the file's
        // state has to be the opposite of Prepared.
        EXPECT_EQ(CSystemFile::IsReadOnly(Path(std::string(RootFolders[c.Root]) + "\\locked.txt").GetView()),
                  !c.Prepared);
        // The data and resource roots come up twice in the table; removing the locked file lets
        // the later row write its own.
        std::filesystem::remove(NativePath(native));
    }
    RootSet[SystemFidRoot_User] = RootSet[SystemFidRoot_Shared] = true;

    // A writable or missing file needs nothing.
    EXPECT_TRUE(Fid(SystemFidRoot_Resource, "missing.txt")->PrepareForWrite());
}

TEST_F(SystemFidFileTest, ExistenceReadOnlyStateDeletionAndRefresh)
{
    WriteNative(RootNative(SystemFidRoot_User, "a.txt"), std::string(1234, 'a'));
    CSystemFidFile* fid = Fid(SystemFidRoot_User, "a.txt");
    EXPECT_TRUE(fid->ExistsOnDisk());
    EXPECT_TRUE(fid->Exists()) << "the disk-file loader asks the same";
    EXPECT_FALSE(Fid(SystemFidRoot_User, "b.txt")->ExistsOnDisk());
    std::filesystem::create_directory(NativePath(RootNative(SystemFidRoot_User, "folder")));
    EXPECT_FALSE(Fid(SystemFidRoot_User, "folder")->ExistsOnDisk()) << "a folder is no file";

    // A new fid is stale until it is refreshed.
    EXPECT_NE(fid->Flags & SystemFidFlag_PendingRefresh, 0u);
    // Reads the file's state into the fid and clears the pending flag. Size 1234 is then seen in
    // two units: GetByteSizeLow gives the bytes, and GetByteSizeEd gives whole units of 1024,
    // rounded down to 1.
    fid->UpdateAfterWrite();
    EXPECT_EQ(fid->ByteSize, 1234u);
    EXPECT_EQ(fid->GetByteSizeLow(), 1234u);
    EXPECT_EQ(fid->GetByteSizeEd(), 1u);
    EXPECT_FALSE(fid->IsReadOnly());
    EXPECT_EQ(fid->Flags & SystemFidFlag_PendingRefresh, 0u);

    EXPECT_FALSE(fid->UpdateReadOnly());
    // The attribute is changed behind the fid's back; the next UpdateReadOnly is what brings the
    // new state into the fid.
    SetReadOnlyNative(RootNative(SystemFidRoot_User, "a.txt"));
    EXPECT_TRUE(fid->UpdateReadOnly());
    EXPECT_EQ(fid->GetIsReadOnly(), 1u);
    u32 status1 = 0;
    u32 status2 = 0;
    fid->GetStatus(&status1, &status2);
    EXPECT_EQ(status1, SystemFidStatus_ReadOnly);
    EXPECT_FALSE(Fid(SystemFidRoot_User, "none.txt")->UpdateReadOnly()) << "no file is no read-only file";

    // Deletion: refused for a read-only file unless asked to clear it.
    EXPECT_FALSE(fid->DeleteOnDisk(false));
    EXPECT_TRUE(ExistsNative(RootNative(SystemFidRoot_User, "a.txt")));
    // Passing true clears the read-only attribute first. After the deletion the fid itself
    // remains, with size 0 and marked stale again, as a new one is.
    EXPECT_TRUE(fid->DeleteOnDisk(true));
    EXPECT_FALSE(ExistsNative(RootNative(SystemFidRoot_User, "a.txt")));
    EXPECT_EQ(fid->ByteSize, 0u);
    EXPECT_NE(fid->Flags & SystemFidFlag_PendingRefresh, 0u);
    // The caller wants the file gone, so a file that is already missing counts as success, even
    // without leave to clear the attribute.
    EXPECT_TRUE(fid->DeleteOnDisk(false)) << "nothing left to delete";

    // The ":temp:\" tree never exists on disk, and ":data:\" is read-only
    // without asking the disk.
    WriteNative(RootNative(SystemFidRoot_Temp, "t.txt"), "t");
    // The file was really written just above, so the false answer comes from the tree the fid
    // belongs to and not from the disk.
    EXPECT_FALSE(Fid(SystemFidRoot_Temp, "t.txt")->ExistsOnDisk());
    WriteNative(RootNative(SystemFidRoot_Data, "d.txt"), "d");
    CSystemFidFile* data = Fid(SystemFidRoot_Data, "d.txt");
    EXPECT_TRUE(data->ExistsOnDisk());
    // Nothing here made "d.txt" read-only, so the true answer follows from its root alone.
    EXPECT_TRUE(data->UpdateReadOnly());
}

TEST_F(SystemFidFileTest, TheDiskLoaderWritesThroughATemporaryFile)
{
    WriteNative(RootNative(SystemFidRoot_User, "out.bin"), "old");
    CSystemFidFile* fid = Fid(SystemFidRoot_User, "out.bin");
    // The stream writes beside the target, and only Close puts the result in its place. Until then
    // readers of "out.bin" still get "old", and a write that breaks off would not leave them half
    // a file.
    CClassicBuffer* stream = fid->Loader->Open(fid, SystemFidOpen_Write, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->WriteExact("new bytes", 9));
    EXPECT_EQ(ReadNative(RootNative(SystemFidRoot_User, "out.bin")), "old");
    fid->Loader->Close(fid, stream);
    // The outcome of replacing the file is asked for separately after Close, and it has to be read
    // before another Close overwrites it.
    EXPECT_TRUE(SystemFidLoaderFile_GetLastCloseResult());
    EXPECT_EQ(ReadNative(RootNative(SystemFidRoot_User, "out.bin")), "new bytes");
    // The folder lists just the target, so the temporary file did not stay behind.
    EXPECT_EQ(NativeNames(RootFolders[SystemFidRoot_User]), std::vector<std::string>{"out.bin"});
    fid->UpdateAfterWrite();
    EXPECT_EQ(fid->ByteSize, 9u);
}

TEST_F(SystemFidFileTest, ACorruptedFileIsRecordedInTheUsersFolder)
{
    // The non-ASCII letter checks that the name reaches both the log and the record as UTF-8. The
    // record goes into the root's own folder, not into "Work", which was never created on disk.
    CSystemFidFile* fid = Fid(SystemFidRoot_User, "Work\\T\xC3\xAAte.Mesh.hvk");
    const size_t before = LogText().size();
    EXPECT_TRUE(CSystemFid_ReportCorrupted(fid, "Corrupted file"));
    const std::string fullName = TestUtf8(Path("user\\Work\\T\xC3\xAAte.Mesh.hvk"));
    EXPECT_EQ(LogText().substr(before), "Corrupted file \"" + fullName + "\"\r\n");
    EXPECT_EQ(ReadNative(RootNative(SystemFidRoot_User, SystemCorruptedFiles_FileName)), fullName)
        << "the UTF-8 full name, without a line end";

    // A newer report replaces the older one.
    CSystemFidFile* other = Fid(SystemFidRoot_Shared, "b.txt");
    EXPECT_TRUE(CSystemFid_ReportCorrupted(other, "Bad"));
    EXPECT_EQ(ReadNative(RootNative(SystemFidRoot_Shared, SystemCorruptedFiles_FileName)),
              TestUtf8(Path("shared\\b.txt")));
    // The folder still holds a single file after one report and after two: the record is rewritten
    // under the same name, and no temporary or numbered copy is left.
    EXPECT_EQ(NativeNames(RootFolders[SystemFidRoot_Shared]), std::vector<std::string>{"CorruptedFiles.txt"});
    EXPECT_TRUE(CSystemFid_ReportCorrupted(other, "Bad again"));
    EXPECT_EQ(NativeNames(RootFolders[SystemFidRoot_Shared]), std::vector<std::string>{"CorruptedFiles.txt"});
}

TEST_F(SystemFidFileTest, CorruptedFilesOfReadOnlyTreesAreOnlyLogged)
{
    // Log lines end in "\r\n", so the search below matches the text only where it closes a line.
    const std::string readOnlyLine = std::string(SystemCorruptedFiles_ReadOnlyLine) + "\r\n";
    const struct
    {
        u32 Root;
        const char* Path;
    } cases[] = {
        {SystemFidRoot_Resource, "r.txt"},
        {SystemFidRoot_Data, "d.txt"},
        {SystemFidRoot_Shared, "PacksCache\\p.pack.hvk"},
        {SystemFidRoot_Shared, "packscache\\Sub\\q.pack.hvk"},
    };
    // The shared root is normally writable, but its "PacksCache" folder counts as read-only. The
    // last two rows show that this holds at any depth and without regard to case.
    for (const auto& c : cases)
    {
        CSystemFidFile* fid = Fid(c.Root, c.Path);
        const size_t before = LogText().size();
        EXPECT_FALSE(CSystemFid_ReportCorrupted(fid, "Bad"));
        const std::string logged = LogText().substr(before);
        EXPECT_NE(logged.find(readOnlyLine), std::string::npos) << c.Path;
        EXPECT_FALSE(ExistsNative(RootNative(c.Root, SystemCorruptedFiles_FileName))) << c.Path;
    }

    // A user folder that is not on disk records nothing either.
    std::filesystem::remove(NativePath(RootFolders[SystemFidRoot_User]));
    const size_t before = LogText().size();
    EXPECT_FALSE(CSystemFid_ReportCorrupted(Fid(SystemFidRoot_User, "u.txt"), "Bad"));
    EXPECT_NE(LogText().substr(before).find(readOnlyLine), std::string::npos);

    // Nothing at all for no fid or a fid without a folder.
    const size_t quiet = LogText().size();
    EXPECT_FALSE(CSystemFid_ReportCorrupted(nullptr, "Bad"));
    CSystemFidFile loose;
    EXPECT_FALSE(CSystemFid_ReportCorrupted(&loose, "Bad"));
    EXPECT_EQ(LogText().size(), quiet);
}

namespace
{

// The hook is a plain function with no context argument, so its count has to live outside it.
// ReadBackName sets it to zero before each read.
u32 ReadFailures = 0;
u32 CountReadFailure()
{
    ReadFailures++;
    return 0;
}

// A name as a reference table holds it, then read back into a new fid.
std::string ReadBackName(const std::string& utf8, u32* failures)
{
    // Writes the name as a bare string and not through a fid, so a bad name reaches the buffer
    // unchanged and the check in ArchiveName is what meets it.
    CClassicBufferMemory buffer;
    CClassicArchive writer;
    writer.AttachBuffer(&buffer);
    writer.IsWriting = 1;
    CFastStringInt name = TestWide(utf8);
    writer.DoStringInt(&name);
    // Writing left the position at the end of the buffer; without the rewind the reader would find
    // nothing.
    buffer.Rewind();

    CClassicArchive reader;
    reader.AttachBuffer(&buffer);
    CSystemFidFile fid;
    ReadFailures = 0;
    // The hook is global, so the previous one is kept and put back right after the single read it
    // has to observe.
    const ClassicArchiveReadFailureHook old = ClassicArchive_SetReadFailureHook(&CountReadFailure);
    fid.ArchiveName(&reader);
    ClassicArchive_SetReadFailureHook(old);
    *failures = ReadFailures;
    return TestUtf8(fid.FileName);
}

} // namespace

TEST_F(SystemFidFileTest, NamesFromAReferenceTableCannotLeaveTheirFolder)
{
    u32 failures = 0;
    EXPECT_EQ(ReadBackName("Rock.Mesh.hvk", &failures), "Rock.Mesh.hvk");
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(ReadBackName("", &failures), "") << "an empty name leads nowhere";
    EXPECT_EQ(failures, 0u);
    // Covers the current and parent folder, both kinds of separator and a drive prefix. Each has
    // to leave the name empty, count exactly one read failure and log the refusal.
    for (const char* bad : {"..", ".", "..\\..\\x.txt", "a/b.txt", "C:x.txt", "sub\\x.txt"})
    {
        const size_t before = LogText().size();
        EXPECT_EQ(ReadBackName(bad, &failures), "") << bad;
        EXPECT_EQ(failures, 1u) << bad;
        EXPECT_NE(LogText().substr(before).find("[Sys] Refused file name"), std::string::npos) << bad;
    }

    // A resource named by a number travels as that number.
    CClassicBufferMemory buffer;
    CClassicArchive writer;
    writer.AttachBuffer(&buffer);
    writer.IsWriting = 1;
    CSystemFidFile resource;
    // With this kind set, ArchiveName writes only the four-byte index and no string, hence the
    // size of 4. The bytes are little-endian: 0x01020304 begins with 0x04 and ends with 0x01.
    resource.Kind |= SystemFidKind_Resource;
    resource.ResourceIndex = 0x01020304;
    resource.ArchiveName(&writer);
    ASSERT_EQ(buffer.Size, 4u);
    EXPECT_EQ(buffer.Data[0], 0x04);
    EXPECT_EQ(buffer.Data[3], 0x01);
}

TEST_F(SystemFidFileTest, NamesCopiesAndComparisons)
{
    CSystemFidFile fid;
    EXPECT_TRUE(fid.IsDiskFile());
    EXPECT_TRUE(fid.IsReadOnly());
    EXPECT_EQ(fid.ByteSize, 0u);
    // The backslash and the colon each become an underscore, while the control character is
    // dropped without a replacement.
    fid.SetFileName(TestWide("a\\b:c\x01.txt").GetView());
    EXPECT_EQ(TestUtf8(fid.FileName), "a_b_c.txt") << "no folder, no drive, no control in a plain name";
    // A name the normaliser refuses changes nothing, and says so.
    for (const std::string& refused : {std::string(300, 'n') + ".txt", std::string("\x01\x02"), std::string()})
    {
        EXPECT_FALSE(fid.SetFileName(TestWide(refused).GetView()));
        EXPECT_EQ(TestUtf8(fid.FileName), "a_b_c.txt");
    }
    // Creating a fid by path applies the same limit and returns null, so callers have to check the
    // result.
    EXPECT_EQ(Roots[SystemFidRoot_User]->CreateFidByPath(TestWide(std::string(300, 'n')).GetView(), nullptr, false),
              nullptr);

    CSystemFidFile* a = Fid(SystemFidRoot_User, "Same.TXT");
    CSystemFidFile copy;
    // The copy takes over the name and the Parent pointer but is not entered in the parent's list.
    // With the parent equal, the comparisons below depend on the name alone.
    copy.CopyFrom(a);
    EXPECT_EQ(TestUtf8(copy.FileName), "Same.TXT");
    EXPECT_EQ(copy.Parent, a->Parent);
    copy.SetFileName(TestWide("same.txt").GetView());
    EXPECT_TRUE(copy.IsSameAs(a)) << "names compare without case";
    copy.SetFileName(TestWide("same.txt2").GetView());
    EXPECT_FALSE(copy.IsSameAs(a));
    CSystemFid plain;
    EXPECT_FALSE(a->IsSameAs(&plain));
    copy.Parent = nullptr; // it was never listed

    // The file-class table knows the fid by its name.
    PlugFile_RegisterFileClass(".txt", 0x09041000);
    EXPECT_EQ(PlugFile_ClassIdFromFid(a), 0x09041000u);
    EXPECT_EQ(PlugFile_ClassIdFromFid(&plain), PlugFile_UnknownClassId);
    PlugFile_ClearFileClasses();

    CFastString described;
    EXPECT_TRUE(a->DescribeForDebug(described));
    const std::string text(described.GetText());
    EXPECT_EQ(text.rfind("CSystemFidFile(", 0), 0u) << text;
    EXPECT_NE(text.find(" FullName=\"" + TestUtf8(Path("user\\Same.TXT")) + "\""), std::string::npos) << text;
}

TEST_F(SystemFidFileTest, TheNewerOfTwoFids)
{
    WriteNative(RootNative(SystemFidRoot_User, "old.txt"), "o");
    WriteNative(RootNative(SystemFidRoot_User, "new.txt"), "n");
    CSystemFidFile* older = Fid(SystemFidRoot_User, "old.txt");
    CSystemFidFile* newer = Fid(SystemFidRoot_User, "new.txt");
    CSystemFidFile* missing = Fid(SystemFidRoot_User, "missing.txt");
    const u64 now = WinTime_GetSystemTimeAsFileTime();
    // Windows file times count units of 100 nanoseconds, so 10000000 make a second and times 3600
    // gives one hour. Setting both times explicitly keeps the result from depending on how fast
    // the files were written.
    ASSERT_TRUE(CSystemFile::SetWriteTime(Path("user\\old.txt").GetView(), now - 10000000ull * 3600));
    ASSERT_TRUE(CSystemFile::SetWriteTime(Path("user\\new.txt").GetView(), now));

    u64 time = 0;
    EXPECT_TRUE(newer->GetWriteTime(&time));
    EXPECT_EQ(time, now);
    EXPECT_FALSE(missing->GetWriteTime(&time));

    // Asked in both orders, so the answer has to come from the times and not from the position of
    // the arguments. With one fid null or its time unknown, the other is returned.
    EXPECT_EQ(CSystemFid_GetNewer(older, newer), newer);
    EXPECT_EQ(CSystemFid_GetNewer(newer, older), newer);
    EXPECT_EQ(CSystemFid_GetNewer(nullptr, older), older);
    EXPECT_EQ(CSystemFid_GetNewer(older, nullptr), older);
    EXPECT_EQ(CSystemFid_GetNewer(missing, older), older) << "a's time unknown: b";
    EXPECT_EQ(CSystemFid_GetNewer(older, missing), older) << "b's time unknown: a";

    EXPECT_TRUE(SystemFile_ExistsInFolder(TestWide("new.txt").GetView(), Roots[SystemFidRoot_User]));
    EXPECT_FALSE(SystemFile_ExistsInFolder(TestWide("none.txt").GetView(), Roots[SystemFidRoot_User]));
}

TEST(SystemTimeStampArchiveTest, ArchiveFormNullTestAndDayOfMonth)
{
    // Golden bytes: the two words as they lie, little-endian.
    CSystemTimeStamp stamp;
    // Each byte of the two words is different, so a swapped word or a wrong byte order would show:
    // Date comes first, and 0x12345678 lies as 78 56 34 12.
    stamp.Date = 0x12345678;
    stamp.Time = 0x9ABCDEF0;
    CClassicBufferMemory buffer;
    CClassicArchive writer;
    writer.AttachBuffer(&buffer);
    writer.IsWriting = 1;
    stamp.Archive(&writer);
    const u8 expected[8] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A};
    ASSERT_EQ(buffer.Size, 8u);
    EXPECT_EQ(std::memcmp(buffer.Data, expected, 8), 0);
    buffer.Rewind();
    CClassicArchive reader;
    reader.AttachBuffer(&buffer);
    CSystemTimeStamp back;
    back.Archive(&reader);
    EXPECT_EQ(back.Date, stamp.Date);
    EXPECT_EQ(back.Time, stamp.Time);

    // Only the fields count for the null test.
    CSystemTimeStamp null;
    EXPECT_TRUE(null.IsNull());
    // Sets only the top four bits of Date and the top five of Time, which belong to no field, so
    // the stamp still counts as null. A single field bit, set next, ends that.
    null.Date = 0xF0000000;
    null.Time = 0xF8000000;
    EXPECT_TRUE(null.IsNull());
    null.Time |= 1;
    EXPECT_FALSE(null.IsNull());

    // 2015-09-25 was a Friday (5); the 28th is a Monday (1), the 1st a Tuesday (2).
    CSystemTimeStamp day;
    // Date packs the year in bits 0 to 15, the month in 16 to 19, the weekday in 20 to 22 and the
    // day in 23 to 27. The 0xA above them checks that the unused bits survive.
    day.Date = 0xA0000000u | (25u << 23) | (5u << 20) | (9u << 16) | 2015u;
    // The weekday moves with the day: three days after Friday gives (5 + 3) mod 7 = 1. Going back
    // to the 1st from the 28th is 27 days, or six modulo 7, which leads from Monday to Tuesday, 2.
    day.SetDayOfMonth(28);
    EXPECT_EQ((day.Date >> 23) & 0x1F, 28u);
    EXPECT_EQ((day.Date >> 20) & 0x7, 1u);
    day.SetDayOfMonth(1);
    EXPECT_EQ((day.Date >> 23) & 0x1F, 1u);
    EXPECT_EQ((day.Date >> 20) & 0x7, 2u);
    EXPECT_EQ(day.Date & 0xF00FFFFFu, 0xA0000000u | (9u << 16) | 2015u) << "the other fields and bits stay";
}

TEST_F(SystemFidFileTest, TheTextDumperIndentsAndNamesReferences)
{
    // There is one dumper for the whole program, so the test resets it both before and after use.
    CNodTextDumper& dumper = NodTextDumper_Get();
    dumper.Reset();
    dumper.AddPending("Heading");
    dumper.WritePending();
    dumper.WritePending(); // written once
    // Each level adds three spaces, which NewLine writes after its line break: "abc" stands at
    // three and the next text at six.
    dumper.Enter();
    dumper.NewLine();
    dumper.DescribeText(CFastString("abc"));
    dumper.Enter();
    dumper.NewLine();
    dumper.DescribeText(TestWide("d\xC3\xA9"));
    dumper.Leave();
    dumper.Leave();
    // Were the level to fall below zero, the "Ref=" line would not start at the margin as
    // expected.
    dumper.Leave(); // never above the first level
    dumper.NewLine();
    CSystemFidFile* fid = Fid(SystemFidRoot_User, "Ref.txt");
    dumper.DescribeNodRef("Ref", fid);
    dumper.NewLine();
    // The dumper is no nod, so its address serves as an invalid reference. It has to be reported
    // on a line of its own and not followed as if it were a nod.
    dumper.DescribeNodRef("Bad", reinterpret_cast<CMwNod*>(&dumper));
    const std::string text(dumper.Output.GetText());
    const std::string expected = "Heading\r\n"
                                 "\r\n   CFastString(\"abc\")"
                                 "\r\n      CFastStringInt(\"d\xC3\xA9\")"
                                 "\r\nRef=" +
                                 TestUtf8(Path("user\\Ref.txt")) + "\r\n!! Invalid Bad pointer=0x";
    // Only the beginning is compared, up to "0x", because the address printed after it changes
    // from run to run.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    dumper.Reset();
}

namespace
{

// The value of one member (several names: a path into referenced nods).
const void* ReadMember(CMwNod* nod, std::initializer_list<std::pair<const CMwClassInfo*, const char*>> names,
                       CMwParamValue& out, u32* result)
{
    CMwParamPath path;
    for (const auto& name : names)
        path.PushMember(CMwClassInfo_FindMemberByNameInherited(name.first, name.second));
    // Resolving starts at Position, so it is set to the first step once all the members have been
    // pushed.
    path.Position = 0;
    *result = CMwNod_GetParamByPath(nod, &path, &out);
    // The pointer comes from out, so a caller that passes the same value again has to use the
    // result first; the checks below read it within the same expression.
    return out.Value;
}

} // namespace

TEST_F(SystemFidFileTest, MembersAreReadThroughPaths)
{
    const CMwClassInfo* info = &CSystemFidFile::ClassInfo;
    ASSERT_EQ(info->MemberCount, 8u);
    const char* const names[8] = {"ByteSize",     "ByteSizeEd",    "IsReadOnly", "FileName",
                                  "FullFileName", "ShortFileName", "Container",  "CopyToFileRelative"};
    // Member ids are the class id plus the index in the table, so moving or inserting a member
    // would change the ids of those after it.
    for (u32 i = 0; i < 8; i++)
        EXPECT_EQ(CMwClassInfo_GetMemberIdByName(info, names[i]), SystemClassId_FidFile + i) << names[i];

    CSystemFidFile* fid = Fid(SystemFidRoot_User, "Work\\Rock.Mesh.hvk");
    // The size goes beyond 32 bits to tell the two members apart. "ByteSize" keeps only the low
    // word, 3 * 1024 + 7 = 3079, while "ByteSizeEd" divides the full value first: 5 * 4194304 + 3
    // = 20971523.
    fid->ByteSize = (5ull << 32) + 3 * 1024 + 7;
    fid->SetReadOnly(true);
    CMwParamValue value;
    u32 result = 1;
    EXPECT_EQ(*static_cast<const u32*>(ReadMember(fid, {{info, "ByteSize"}}, value, &result)), 3u * 1024 + 7)
        << "the low 32 bits";
    EXPECT_EQ(result, MwParam_Ok);
    EXPECT_EQ(*static_cast<const u32*>(ReadMember(fid, {{info, "ByteSizeEd"}}, value, &result)),
              u32(fid->ByteSize / 1024));
    EXPECT_EQ(*static_cast<const u32*>(ReadMember(fid, {{info, "IsReadOnly"}}, value, &result)), 1u);
    EXPECT_EQ(TestUtf8(*static_cast<const CFastStringInt*>(ReadMember(fid, {{info, "FileName"}}, value, &result))),
              "Rock.Mesh.hvk");
    EXPECT_EQ(
        TestUtf8(*static_cast<const CFastStringInt*>(ReadMember(fid, {{info, "FullFileName"}}, value, &result))),
        TestUtf8(Path("user\\Work\\Rock.Mesh.hvk")));
    EXPECT_EQ(
        TestUtf8(*static_cast<const CFastStringInt*>(ReadMember(fid, {{info, "ShortFileName"}}, value, &result))),
        "Rock");
    EXPECT_EQ(ReadMember(fid, {{info, "Container"}}, value, &result), fid) << "a plain file holds itself";
    // The first step yields the fid returned as container, and the second reads "FileName" from
    // that fid.
    EXPECT_EQ(TestUtf8(*static_cast<const CFastStringInt*>(
                  ReadMember(fid, {{info, "Container"}, {info, "FileName"}}, value, &result))),
              "Rock.Mesh.hvk")
        << "a path goes on into the container";
    EXPECT_EQ(result, MwParam_Ok);

    // Writing "IsReadOnly" is accepted and changes nothing.
    CMwParamPath path;
    path.PushMember(CMwClassInfo_FindMemberByName(info, "IsReadOnly"));
    path.Position = 0;
    const u32 zero = 0;
    // The fid was set read-only above, so writing zero would show if it took effect. The call
    // reports success all the same.
    EXPECT_EQ(CMwNod_SetParamByPath(fid, &path, &zero), MwParam_Ok);
    EXPECT_TRUE(fid->IsReadOnly());
}

TEST_F(SystemFidFileTest, AnInstalledFidIsAnsweredForByItsContainersFile)
{
    WriteNative(RootNative(SystemFidRoot_User, "Packs/Stadium.zip"), "zip");
    CSystemFidFile* pack = Fid(SystemFidRoot_User, "Packs\\Stadium.zip");
    CSystemFidFile* entry = Fid(SystemFidRoot_User, "Stadium\\Grass.dds");
    CTestContainerLoader loader;
    loader.Pack = pack;
    // The loader is pushed on top of the fid's file loader, which stays underneath. The entry now
    // gets its bytes through the pack, although its own path still names a place below the user
    // root.
    entry->PushLoader(&loader, 1);

    EXPECT_EQ(entry->GetContainer(), pack);
    EXPECT_EQ(FullName(entry, false, false).rfind("<virtual>", 0), 0u);
    EXPECT_FALSE(entry->ExistsOnDisk()) << "its bytes are no file of their own";
    EXPECT_TRUE(entry->Exists()) << "but its loader has them";
    u64 packTime = 0;
    u64 entryTime = 0;
    ASSERT_TRUE(pack->GetWriteTime(&packTime));
    ASSERT_TRUE(entry->GetWriteTime(&entryTime));
    // The entry has no file to ask, so its write time is that of the pack.
    EXPECT_EQ(entryTime, packTime);

    // The damage is the container file's.
    EXPECT_TRUE(CSystemFid_ReportCorrupted(entry, "Bad entry"));
    EXPECT_EQ(ReadNative(RootNative(SystemFidRoot_User, SystemCorruptedFiles_FileName)),
              TestUtf8(Path("user\\Packs\\Stadium.zip")));

    // The loader is a local of this test while the entry lives until TearDown, so it has to be
    // taken off here. The file loader below it then answers again, and the entry is its own
    // container.
    entry->PopLoader(nullptr);
    EXPECT_TRUE(entry->HasFileLoader());
    EXPECT_EQ(entry->GetContainer(), entry);
}
