// Zip archives as folders of fids: a zip made here with minizip is loaded from
// its fid, installed under a folder, and its entries read back through their
// own fids (stored and deflated data, an object file, an image); hostile
// archives are refused entry by entry or whole; the two read heads and their
// open limit; the writer gives the same bytes for the same inputs.
#include "ClassicBufferMemory.h"
#include "LogTestSupport.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugDiskTestSupport.h"
#include "PlugEngine.h"
#include "PlugFileClassTable.h"
#include "PlugFileTga.h"
#include "PlugFileZip.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemFidContainer.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"
#include "SystemPackDesc.h"
#include "ZipBytesTestSupport.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// One file to be put in a test archive. Leaving Store out of the braces gives a deflated entry.
struct SZipFile
{
    std::string Name;
    std::string Bytes;
    bool Store = false;
};

// An archive written by minizip itself into a file, as any zip tool would.
std::string MinizipArchive(const std::string& path, const std::vector<SZipFile>& files)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const SZipFile& file : files)
    {
        // The zeroed info leaves date and attributes at 0, so nothing in the archive depends on
        // the clock.
        zip_fileinfo info = {};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, file.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        file.Store ? 0 : Z_DEFLATED, file.Store ? 0 : 6, 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, file.Bytes.data(), unsigned(file.Bytes.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory and the end record, so the file can be read back as a
    // zip only after this.
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    FILE* handle = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char chunk[4096];
    // A file that did not open ends the loop at once and gives an empty string.
    for (size_t n; handle && (n = std::fread(chunk, 1, sizeof(chunk), handle)) > 0;)
        bytes.append(chunk, n);
    if (handle)
        std::fclose(handle);
    // The archive lives on only in the returned string, which a test may patch before LoadZip
    // writes it under the User folder.
    std::remove(path.c_str());
    return bytes;
}

// The same size and seed give the same bytes on each run, since the sequence of mt19937 is fixed
// by the C++ standard. Tests can therefore compare what they read with what they made.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random() % 7); // compressible, not trivially
    return bytes;
}

// Overwrites four bytes in place, lowest first: 0x12345678 is laid down as 78 56 34 12. The bytes
// from at to at + 3 must already exist.
void Put32(std::string& bytes, size_t at, u32 value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = char(value >> (8 * i));
}
void Put16(std::string& bytes, size_t at, u16 value)
{
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
}

// The offsets of the local and central headers of the entry named name.
struct SHeaders
{
    // npos means that the header was not found. The patch helpers use the offsets unchecked, so
    // the name they are given must be in the archive.
    size_t Local = std::string::npos;
    size_t Central = std::string::npos;
};
// Tries each offset for a record signature and then compares the name where the fixed part of that
// record ends: 30 bytes for a local header, 46 for a central one. The last match wins, and a
// longer name that begins with name matches too, so test names should not be prefixes of each
// other.
SHeaders FindHeaders(const std::string& bytes, const std::string& name)
{
    SHeaders found;
    // Stopping 46 bytes short misses no central header, because the 22-byte end record and the
    // name itself still follow its fixed part.
    for (size_t at = 0; at + 46 < bytes.size(); at++)
    {
        if (bytes.compare(at, 4, "PK\3\4") == 0 && bytes.compare(at + 30, name.size(), name) == 0)
            found.Local = at;
        if (bytes.compare(at, 4, "PK\1\2") == 0 && bytes.compare(at + 46, name.size(), name) == 0)
            found.Central = at;
    }
    return found;
}

// Field patches, in both headers of the entry (local offset, central offset).
void PatchFlag(std::string& bytes, const std::string& name, u16 flag)
{
    const SHeaders at = FindHeaders(bytes, name);
    // A central header has one more two-byte field before the flags than a local one, so each
    // field patched in both sits two bytes further on there: 6 and 8, 14 and 16, 22 and 24.
    Put16(bytes, at.Local + 6, flag);
    Put16(bytes, at.Central + 8, flag);
}
void PatchCrc(std::string& bytes, const std::string& name, u32 crc)
{
    const SHeaders at = FindHeaders(bytes, name);
    Put32(bytes, at.Local + 14, crc);
    Put32(bytes, at.Central + 16, crc);
}
// Changes the inflated size in both headers, so the two still agree with each other. The
// compressed size, four bytes earlier, stays true, which leaves the data itself easy to locate.
void PatchDeclaredSize(std::string& bytes, const std::string& name, u32 size)
{
    const SHeaders at = FindHeaders(bytes, name);
    Put32(bytes, at.Local + 22, size);
    Put32(bytes, at.Central + 24, size);
}

// A 2 x 1 TGA of 24 bits: header, then blue, green, red twice.
const std::string Tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0", 18) + std::string("\0\0\xFF\0\xFF\0", 6);

// Carries an archive from bytes to readable entries: LoadZip writes and loads it, Install gives
// its entries fids below a folder, Entry picks a fid that belongs to the zip and Read opens it
// through its loader.
class PlugFileZipTest : public PlugDiskFixture
{
protected:

    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }

    // The zip written as User/name, loaded from its fid; null when it does not load.
    CPlugFileZip* LoadZip(const std::string& name, const std::string& bytes)
    {
        WriteNative("User/" + name, bytes);
        CMwNod* nod = LoadFid(Fid(":user:\\" + name));
        // Null passes here, because some tests expect the load to be refused. The caller has to
        // check the result before using it.
        EXPECT_TRUE(!nod || nod->IsA(PlugClassId_FileZip));
        return static_cast<CPlugFileZip*>(nod);
    }

    // The zip installed below ":user:\<folder>\".
    CSystemFids* Install(CPlugFileZip* zip, const std::string& folder)
    {
        CSystemFids* target = Engine->CreateFolderByPath(RootOf(SystemFidRoot_User), TestWide(folder).GetView());
        zip->InstallFids(target, 1, 0);
        return target;
    }

    // The content of a fid through its loader, "<closed>" when it does not open.
    static std::string Read(CSystemFid* fid)
    {
        // A missing fid, a fid without a loader and a refused open all end as "<closed>", so a
        // test that expects a failed read should also check the log or the entry.
        CClassicBuffer* buffer = fid && fid->Loader ? fid->Loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
        if (!buffer)
            return "<closed>";
        std::string bytes(buffer->GetSize(), '\0');
        EXPECT_EQ(buffer->Read(bytes.data(), u32(bytes.size())), bytes.size());
        // The buffer goes back to the loader that opened it, which also frees its place among the
        // limited number of opens.
        fid->Loader->Close(fid, buffer);
        return bytes;
    }

    // The fid installed at path, or null when the path holds no fid of the zip.
    CSystemFid* Entry(CPlugFileZip* zip, const std::string& path)
    {
        CSystemFid* fid = Fid(path);
        // The loader is a member of the zip, so its address tells this zip's entries from a fid
        // that has another loader or none.
        return fid && fid->Loader == &zip->Loader ? fid : nullptr;
    }

    // Saves a new bitmap nod as an object file and returns the bytes of that file, so the zip can
    // carry a real object to load.
    std::string ObjectFileBytes()
    {
        CMwNodRef bitmap(new CPlugBitmap());
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Made.Texture.Hvk"), bitmap.Nod, 0, false));
        // Unties the bitmap from the fid it was saved to before the file is read back as plain
        // bytes.
        Engine->DetachNodFromItsFid(bitmap.Nod);
        return ReadNative("User/Made.Texture.Hvk");
    }
};

TEST_F(PlugFileZipTest, EntriesReadBackThroughTheirFidsAndLoadAsTheirClasses)
{
    // The extension is matched without regard to case.
    EXPECT_EQ(PlugFile_ClassIdFromFileName(CFastString("Skin.ZIP")), PlugClassId_FileZip);
    const std::string deep = RandomBytes(100000, 1);
    const std::string object = ObjectFileBytes();
    ASSERT_FALSE(object.empty());
    const std::string bytes = MinizipArchive(NativePath("made.zip"), {{"Root.txt", "stored bytes", true},
                                                                      {"A/B/Deep.bin", deep, false},
                                                                      {"A/", "", true},
                                                                      {"Obj/Thing.Texture.Hvk", object, false},
                                                                      {"Images/Red.tga", Tga, false}});
    CPlugFileZip* zip = LoadZip("Skin.zip", bytes);
    ASSERT_NE(zip, nullptr);
    // Five records went in, but "A/" names a folder and is not counted as an entry.
    EXPECT_EQ(zip->Container->Entries.Count, 4u);
    CSystemFids* folder = Install(zip, "Installed");
    EXPECT_EQ(zip->GetInstallRoot(), folder);

    EXPECT_EQ(Read(Entry(zip, ":user:\\Installed\\Root.txt")), "stored bytes");
    EXPECT_EQ(Read(Entry(zip, ":user:\\Installed\\A\\B\\Deep.bin")), deep);
    CSystemFid* thing = Entry(zip, ":user:\\Installed\\Obj\\Thing.Texture.Hvk");
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(thing->IsReadOnly());
    CMwNod* nod = LoadFid(thing);
    ASSERT_NE(nod, nullptr);
    EXPECT_TRUE(nod->IsA(CPlugBitmap::ClassInfo.ClassId));
    CMwNod* image = LoadFid(Entry(zip, ":user:\\Installed\\Images\\Red.tga"));
    ASSERT_NE(image, nullptr);
    // The image loads as the file class for TGA, whereas the object file above gives the bitmap
    // nod that was saved in it.
    EXPECT_TRUE(image->IsA(PlugClassId_FileTga));
    // Both nods came from fids of the zip, so they are detached before the zip takes its loader
    // away from those fids.
    Engine->DetachNodFromItsFid(nod);
    Engine->DetachNodFromItsFid(image);

    // Uninstalled, the fids lose the zip; updated and installed again, the
    // same entries come back.
    CSystemFid* root = Entry(zip, ":user:\\Installed\\Root.txt");
    zip->UninstallFids(nullptr);
    EXPECT_EQ(zip->GetInstallRoot(), nullptr);
    // The fid object outlives the uninstall and only its loader changes, which is why root can
    // still be looked at here.
    EXPECT_NE(root->Loader, &zip->Loader);
    EXPECT_TRUE(zip->UpdateFids());
    // A second folder name makes sure that the reads below do not succeed through fids left from
    // the first install.
    Install(zip, "Again");
    EXPECT_EQ(Read(Entry(zip, ":user:\\Again\\Root.txt")), "stored bytes");
    EXPECT_EQ(Read(Entry(zip, ":user:\\Again\\A\\B\\Deep.bin")), deep);
    zip->UninstallFids(nullptr);
}

TEST_F(PlugFileZipTest, APackOfAZipFileOffersTheZipsFolder)
{
    EXPECT_TRUE(SystemPackDesc_IsContainerClass(PlugFile_ClassIdFromFileName(CFastString("Skins.zip"))));
    WriteNative("User/Packs/Skins.zip", MinizipArchive(NativePath("pack.zip"), {{"Red/Body.txt", "red body"}}));
    Engine->SetGameDataFolder(RootOf(SystemFidRoot_Data)); // where packs are installed
    CSystemPackDesc* pack = new CSystemPackDesc();
    // The test holds its own reference, given up by the Release at the end.
    pack->AddRef();
    pack->SetFid(Fid(":user:\\Packs\\Skins.zip"));
    CSystemFids* folder = nullptr;
    CSystemFid* file = nullptr;
    // Asking for the location is what brings in the container. For a zip the answer is a folder,
    // and file stays null.
    pack->GetLocation(&folder, &file);
    EXPECT_EQ(file, nullptr);
    ASSERT_NE(pack->Container, nullptr);
    ASSERT_NE(folder, nullptr);
    CPlugFileZip* zip = static_cast<CPlugFileZip*>(pack->Container);
    // The pack chooses where its zip is installed, so the path is asked from the folder. It ends
    // in a separator, as the entry's path is appended directly.
    CFastStringInt path;
    folder->GetFullName(path, true);
    EXPECT_EQ(Read(Entry(zip, TestUtf8(path) + "Red\\Body.txt")), "red body");
    pack->Release(); // lets the container update its fids and go
}

// How far a bad entry gets: dropped while loading, caught while reading, or enough to turn down
// the whole archive.
enum class EHostile
{
    Skipped,   // the entry is not installed, with a log line
    ReadFails, // installed, its read fails with a log line
    Refused,   // the zip does not load
};

struct SHostileCase
{
    const char* What;
    std::string Entry;
    // A plain function pointer, so the lambdas in the table cannot capture. It is null where the
    // entry's name alone makes the case.
    void (*Patch)(std::string& bytes, const std::string& entry);
    EHostile Result;
};

TEST_F(PlugFileZipTest, HostileArchivesAreRefusedEntryByEntryOrWhole)
{
    const std::string kilobyte = RandomBytes(1024, 2);
    // The entry holds 1024 bytes, so a declared 1000 is too few. 0xFFFFFFF0 stays below
    // 0xFFFFFFFF, the mark that sends a reader to zip64 sizes, and so counts as a real size. The
    // method case patches just the local header to stored while the central one still says
    // deflated. The disk case writes into the end record, the last 22 bytes as there is no
    // comment, where the disk number sits at +4.
    const SHostileCase cases[] = {
        {"a parent part", "..\\evil.txt", nullptr, EHostile::Skipped},
        {"a drive", "C:\\x", nullptr, EHostile::Skipped},
        {"an absolute path", "/abs", nullptr, EHostile::Skipped},
        {"a tab", "a\tb.txt", nullptr, EHostile::Skipped},
        {"a CRC mismatch", "crc.bin", [](std::string& b, const std::string& e) { PatchCrc(b, e, 0x12345678u); },
         EHostile::ReadFails},
        {"a declared size below the data", "short.bin",
         [](std::string& b, const std::string& e) { PatchDeclaredSize(b, e, 1000); }, EHostile::ReadFails},
        {"1 KB declaring 4 GB", "huge.bin",
         [](std::string& b, const std::string& e) { PatchDeclaredSize(b, e, 0xFFFFFFF0u); }, EHostile::Skipped},
        {"an encrypted entry", "secret.bin", [](std::string& b, const std::string& e) { PatchFlag(b, e, 1); },
         EHostile::Skipped},
        {"a local record without its signature", "local.bin",
         [](std::string& b, const std::string& e) { Put32(b, FindHeaders(b, e).Local, 0); }, EHostile::Skipped},
        {"a local record of another method", "method.bin",
         [](std::string& b, const std::string& e) { Put16(b, FindHeaders(b, e).Local + 8, 0); }, EHostile::Skipped},
        {"an archive split over disks", "split.bin",
         [](std::string& b, const std::string&) { Put16(b, b.size() - 22 + 4, 1); }, EHostile::Refused},
    };
    // Numbered names give each case a file and a folder of its own, so no fid is shared between
    // cases.
    int index = 0;
    for (const SHostileCase& test : cases)
    {
        SCOPED_TRACE(test.What);
        // The sound entry beside the bad one shows that dropping one does not harm the other.
        std::string bytes = MinizipArchive(NativePath("hostile.zip"), {{"good.txt", "good", false},
                                                                       {test.Entry, kilobyte, false}});
        if (test.Patch)
            test.Patch(bytes, test.Entry);
        // Capture has to begin before the load, since entries are dropped, and their lines logged,
        // at that point.
        CLogCapture log;
        const std::string name = "Hostile" + std::to_string(index++);
        CPlugFileZip* zip = LoadZip(name + ".zip", bytes);
        if (test.Result == EHostile::Refused)
        {
            EXPECT_EQ(zip, nullptr);
            EXPECT_NE(log.Get().find("not installed"), std::string::npos) << log.Get();
            continue;
        }
        ASSERT_NE(zip, nullptr);
        Install(zip, name);
        EXPECT_EQ(Read(Entry(zip, ":user:\\" + name + "\\good.txt")), "good");
        if (test.Result == EHostile::Skipped)
        {
            // The bad entry is already absent from the table, not just unreadable later.
            EXPECT_EQ(zip->Container->Entries.Count, 1u);
            EXPECT_NE(log.Get().find("not installed"), std::string::npos) << log.Get();
        }
        else
        {
            // The open itself fails, so a caller never gets a buffer with part of the data or with
            // wrong bytes.
            EXPECT_EQ(Read(Entry(zip, ":user:\\" + name + "\\" + test.Entry)), "<closed>");
            EXPECT_NE(log.Get().find("cannot read"), std::string::npos) << log.Get();
        }
        zip->UninstallFids(nullptr);
    }
}

TEST_F(PlugFileZipTest, MoreEntriesThanTheIndexHoldsFailTheLoad)
{
    std::vector<SZipFile> files(70000);
    // All names differ and the files are empty, so no entry falls out as a duplicate and the count
    // alone, 70000 against a limit of 65535, stops the load.
    for (size_t i = 0; i < files.size(); i++)
        files[i] = {std::to_string(i), "", true};
    CLogCapture log;
    EXPECT_EQ(LoadZip("Many.zip", MinizipArchive(NativePath("many.zip"), files)), nullptr);
    EXPECT_NE(log.Get().find("more than 65535 entries"), std::string::npos) << log.Get();
}

TEST_F(PlugFileZipTest, EachReadHeadAllowsSixteenOpensAndTheLoadingHeadWorksBesideTheMain)
{
    // Different sizes and seeds make bytes that strayed from one entry into the other visible.
    const std::string a = RandomBytes(200000, 3), b = RandomBytes(150000, 4);
    CPlugFileZip* zip = LoadZip("Heads.zip", MinizipArchive(NativePath("heads.zip"), {{"a.bin", a}, {"b.bin", b}}));
    ASSERT_NE(zip, nullptr);
    Install(zip, "Heads");
    CSystemFid* fidA = Entry(zip, ":user:\\Heads\\a.bin");
    CSystemFid* fidB = Entry(zip, ":user:\\Heads\\b.bin");
    ASSERT_TRUE(fidA && fidB);

    std::vector<CClassicBuffer*> open;
    // These buffers stay open on purpose: together they use up each place on the main head.
    for (u32 i = 0; i < PlugFileZip_MaxOpensPerHead; i++)
        open.push_back(zip->Loader.Open(fidA, SystemFidOpen_Read, 0));
    for (CClassicBuffer* buffer : open)
        EXPECT_NE(buffer, nullptr);
    {
        CLogCapture log;
        EXPECT_EQ(zip->Loader.Open(fidA, SystemFidOpen_Read, 0), nullptr);
        EXPECT_NE(log.Get().find("more than 16 entries open"), std::string::npos);
    }
    // The loading head is a head of its own: it opens while the main one is full.
    std::string other;
    // Reading from another thread is what selects the loading head. The join comes before other is
    // compared, so the two threads never touch it at once.
    std::thread([&] { other = Read(fidB); }).join();
    EXPECT_EQ(other, b);
    // Closing one buffer makes room for the read below. It is also taken out of the list, so that
    // the last loop does not close it a second time.
    zip->Loader.Close(fidA, open.back());
    open.pop_back();
    EXPECT_EQ(Read(fidA), a);
    for (CClassicBuffer* buffer : open)
        zip->Loader.Close(fidA, buffer);

    // One read on each head at once, many times: no byte lost or mixed.
    bool loadingOk = true;
    std::thread loading([&] {
        // The read stands on the left of &&, so all forty reads run even after one has failed, and
        // a failure once seen is kept.
        for (int i = 0; i < 40; i++)
            loadingOk = Read(fidB) == b && loadingOk;
    });
    bool mainOk = true;
    for (int i = 0; i < 40; i++)
        mainOk = Read(fidA) == a && mainOk;
    loading.join();
    EXPECT_TRUE(mainOk);
    EXPECT_TRUE(loadingOk);
    zip->UninstallFids(nullptr);
}

TEST_F(PlugFileZipTest, TheWriterGivesTheSameBytesForTheSameInputsInAnyOrder)
{
    const std::string deep = RandomBytes(50000, 5);
    std::string first, second, why;
    // The two calls differ in the order of the files and in the separator of one name. Equal
    // output means that the writer sorts its entries and settles on one separator.
    ASSERT_TRUE(PlugZip_Write({{"b/Deep.bin", deep}, {"a.txt", "text", true}}, first, &why)) << why;
    ASSERT_TRUE(PlugZip_Write({{"a.txt", "text", true}, {"b\\Deep.bin", deep}}, second, &why)) << why;
    EXPECT_TRUE(first == second);
    EXPECT_LT(first.size(), deep.size()); // deflated
    // A parent part and a repeated name make the writer return false. Both calls reuse second as
    // output, so the comparison with first has to come before them.
    EXPECT_FALSE(PlugZip_Write({{"../x", "x"}}, second, &why));
    EXPECT_FALSE(PlugZip_Write({{"x", "1"}, {"x", "2"}}, second, &why));

    CPlugFileZip* zip = LoadZip("Written.zip", first);
    ASSERT_NE(zip, nullptr);
    CSystemFids* folder = Install(zip, "Written");
    EXPECT_EQ(Read(Entry(zip, ":user:\\Written\\b\\Deep.bin")), deep);
    EXPECT_EQ(Read(Entry(zip, ":user:\\Written\\a.txt")), "text");

    // A zip of the installed folder holds the same files (all deflated).
    std::string again, deflated;
    // The folder's files are read through the fids of the zip, so this has to run before they are
    // uninstalled.
    ASSERT_TRUE(PlugZip_WriteFolder(folder, again, &why)) << why;
    zip->UninstallFids(nullptr);
    // a.txt was stored in the first archive but is deflated here, because the folder writer
    // deflates everything. Comparing with first would therefore fail.
    ASSERT_TRUE(PlugZip_Write({{"a.txt", "text"}, {"b/Deep.bin", deep}}, deflated, &why)) << why;
    EXPECT_TRUE(again == deflated);
}

// Archives written by hand, each with one fault of its records: what loads,
// what is read, and the log line that names the fault.
struct SCraftedCase
{
    // Shown through SCOPED_TRACE, so a failure tells which case it belongs to.
    const char* What;
    std::string Bytes;
    const char* Line;           // expected in the log, null for none
    std::vector<std::string> Installed; // entry paths, in table order
};

TEST_F(PlugFileZipTest, CraftedArchivesInstallTheirSoundEntriesAndNameEachDroppedOne)
{
    using namespace ZipBytes;
    // One local record that three central records will point at under different names.
    const SEntry shared = Deflated("x.bin", std::string(100000, 'z'));
    // b.bin's local record lies inside the stored data of a.bin.
    const SEntry inner = Stored("b.bin", "inner");
    // The data of a.bin is a whole local record of b.bin with some text after it.
    const SEntry outer = Stored("a.bin", Local(inner) + "tail");
    std::string quoted = Local(outer);
    // The data of a.bin starts after the 30 fixed bytes and the five of its name, so the central
    // record of b.bin points at offset 35, inside a.bin.
    const std::string quotedDirectory = Central(outer, 0) + Central(inner, u32(30 + outer.Name.size()));
    // quoted.size() is taken before the append happens, so it is the offset at which the directory
    // will start.
    quoted += quotedDirectory + End(2, u32(quotedDirectory.size()), u32(quoted.size()));
    // Of equal names the last is kept, compared without regard to case or separator; of
    // overlapping data the first is kept. 65535 is the longest comment a 16-bit length allows, so
    // the end record lies as far from the end of the file as it can. An archive with no entries
    // still loads.
    const SCraftedCase cases[] = {
        {"one name three times", Archive({Stored("a.txt", "1"), Stored("a.txt", "2"), Stored("A.TXT", "3")}),
         "entry \"a.txt\" not installed: a later entry has the same name", {"A.TXT"}},
        {"one name by both separators", Archive({Stored("d/e.txt", "1"), Stored("D\\E.txt", "2")}),
         "entry \"d/e.txt\" not installed: a later entry has the same name", {"D/E.txt"}},
        {"three records of one local record", SharedRecordArchive(shared, {"x.bin", "y.bin", "z.bin"}),
         "entry \"y.bin\" not installed: its data overlaps that of another entry", {"x.bin"}},
        {"a local record inside another's data", quoted,
         "entry \"b.bin\" not installed: its data overlaps that of another entry", {"a.bin"}},
        {"a comment of 65535 bytes", Archive({Stored("c.txt", "commented")}, std::string(65535, 'c')), nullptr,
         {"c.txt"}},
        {"no entry at all", End(0, 0, 0), nullptr, {}},
    };
    int index = 0;
    for (const SCraftedCase& test : cases)
    {
        SCOPED_TRACE(test.What);
        CLogCapture log;
        const std::string name = "Crafted" + std::to_string(index++);
        CPlugFileZip* zip = LoadZip(name + ".zip", test.Bytes);
        ASSERT_NE(zip, nullptr) << log.Get();
        // Paths are collected in table order and compared as a list, so a missing, an extra and a
        // misplaced entry all fail.
        std::vector<std::string> installed;
        for (u32 i = 0; i < zip->Container->Entries.Count; i++)
            installed.push_back(zip->GetEntryPath(i));
        EXPECT_EQ(installed, test.Installed);
        if (test.Line)
            EXPECT_NE(log.Get().find(test.Line), std::string::npos) << log.Get();
        else
            EXPECT_EQ(log.Get().find("not installed"), std::string::npos) << log.Get();
        Install(zip, name);
        for (const std::string& path : test.Installed)
        {
            std::string native = path;
            // The table gives paths with slashes, while the fid paths used here need backslashes.
            std::replace(native.begin(), native.end(), '/', '\\');
            EXPECT_NE(Read(Entry(zip, ":user:\\" + name + "\\" + native)), "<closed>") << path;
        }
        zip->UninstallFids(nullptr);
    }
}

TEST_F(PlugFileZipTest, TheLastOfEntriesOfOneNameIsTheOneRead)
{
    using namespace ZipBytes;
    CLogCapture log;
    CPlugFileZip* zip =
        LoadZip("Same.zip", Archive({Stored("a.txt", "1"), Stored("a.txt", "2"), Stored("A.TXT", "3")}));
    ASSERT_NE(zip, nullptr);
    Install(zip, "Same");
    // Asked for as a.txt, the entry named A.TXT answers, since fid paths ignore case too.
    EXPECT_EQ(Read(Entry(zip, ":user:\\Same\\a.txt")), "3");
    size_t lines = 0;
    // Each find starts one past the previous hit, so each log line is counted once. Three equal
    // names leave two dropped entries.
    for (size_t at = 0; (at = log.Get().find("a later entry has the same name", at)) != std::string::npos; at++)
        lines++;
    EXPECT_EQ(lines, 2u) << log.Get();
    zip->UninstallFids(nullptr);
}

TEST_F(PlugFileZipTest, AnEndRecordCountingFewerEntriesThanItsDirectoryFailsTheLoad)
{
    using namespace ZipBytes;
    CLogCapture log;
    // The last argument makes the end record claim one entry while the directory holds two. The
    // load fails as a whole instead of stopping after a.txt.
    EXPECT_EQ(LoadZip("Counted.zip", Archive({Stored("a.txt", "a"), Stored("b.txt", "b")}, "", 1)), nullptr);
    EXPECT_NE(log.Get().find("not installed: its end record's count of entries disagrees with its central directory"),
              std::string::npos)
        << log.Get();
}

TEST_F(PlugFileZipTest, AStreamGoingOnPastItsDeclaredSizeFailsItsRead)
{
    // 10 MiB of zeros declared as 100 bytes, with the CRC of those 100: a
    // reader that stops at the declared size finds nothing wrong.
    using namespace ZipBytes;
    SEntry entry = Deflated("bomb.bin", std::string(10u << 20, '\0'));
    // Size and CRC are changed after compression, so the two agree with each other and only the
    // stream itself gives more.
    entry.Size = 100;
    entry.Crc = Crc(std::string(100, '\0'));
    CPlugFileZip* zip = LoadZip("Past.zip", Archive({Stored("good.txt", "good"), entry}));
    // The zip still loads, because the excess shows only once the data is inflated.
    ASSERT_NE(zip, nullptr);
    Install(zip, "Past");
    EXPECT_EQ(Read(Entry(zip, ":user:\\Past\\good.txt")), "good");
    // A capture started after the sound read holds only what the failing one logs.
    CLogCapture log;
    EXPECT_EQ(Read(Entry(zip, ":user:\\Past\\bomb.bin")), "<closed>");
    EXPECT_NE(log.Get().find("cannot read \"bomb.bin\": its data inflates past its declared size"), std::string::npos)
        << log.Get();
    zip->UninstallFids(nullptr);
}

TEST_F(PlugFileZipTest, ANameNestedPastSixtyFourFoldersIsNotInstalledNorWritten)
{
    using namespace ZipBytes;
    std::string deepest, tooDeep;
    // Builds exactly as many nested folders as are allowed, so x.txt lies at the limit and y.txt,
    // one folder deeper, past it.
    for (u32 i = 0; i < PlugFileZip_MaxNameDepth; i++)
        deepest += "d/";
    tooDeep = deepest + "e/";
    CLogCapture log;
    CPlugFileZip* zip = LoadZip("Deep.zip", Archive({Stored(deepest + "x.txt", "x"), Stored(tooDeep + "y.txt", "y"),
                                                     Stored(tooDeep, "")}));
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip->Container->Entries.Count, 1u);
    EXPECT_EQ(zip->GetEntryPath(0), deepest + "x.txt");
    // Neither the dropped file nor the folder record that is too deep left a folder behind: the
    // count is that of the allowed path alone.
    EXPECT_EQ(zip->Container->Folders.Count, PlugFileZip_MaxNameDepth);
    EXPECT_NE(log.Get().find("y.txt\" not installed: its name nests more than 64 folders"), std::string::npos)
        << log.Get();
    std::string bytes, why;
    // The writer keeps the same limit as the loader, so it does not produce a name that the loader
    // would drop.
    EXPECT_FALSE(PlugZip_Write({{tooDeep + "y.txt", "y"}}, bytes, &why));
    EXPECT_NE(why.find("nests more than 64 folders"), std::string::npos) << why;
}

TEST_F(PlugFileZipTest, AFolderPastIndex32767IsTheParentOfItsEntries)
{
    // 182 folders of 180 folders each first, then b/c/x.txt: b gets index
    // 32,942, past what an s16 holds, and c is its child.
    using namespace ZipBytes;
    std::vector<SEntry> entries;
    // 182 top folders and 182 x 180 = 32,760 below them make 32,942, which fill the indexes 0 to
    // 32,941 ahead of b.
    for (u32 i = 0; i < 182; i++)
        for (u32 k = 0; k < 180; k++)
            entries.push_back(Stored("a" + std::to_string(i) + "/f" + std::to_string(k) + "/", ""));
    entries.push_back(Stored("b/c/x.txt", "deep"));
    CPlugFileZip* zip = LoadZip("Folders.zip", Archive(entries));
    ASSERT_NE(zip, nullptr);
    ASSERT_GT(zip->Container->Folders.Count, 32768u);
    // The folder records are not entries, so the one file is at index 0. Its path is put together
    // from the parent links and would come out wrong if an index had been cut to 16 signed bits.
    EXPECT_EQ(zip->GetEntryPath(0), "b/c/x.txt");
    Install(zip, "Folders");
    EXPECT_EQ(Read(Entry(zip, ":user:\\Folders\\b\\c\\x.txt")), "deep");
    // Had c lost its parent, it could have ended up directly below the install folder.
    EXPECT_EQ(Entry(zip, ":user:\\Folders\\c\\x.txt"), nullptr);
    zip->UninstallFids(nullptr);
}

TEST_F(PlugFileZipTest, TheWriterMarksNamesThatAreNotAsciiAsUtf8)
{
    std::string bytes, why;
    ASSERT_TRUE(PlugZip_Write({{"\xC3\x89t\xC3\xA9_D.dds", "dds"}, {"Plain.txt", "text"}}, bytes, &why)) << why;
    // The general purpose flags: local record +6, central record +8.
    const auto flags = [&](const std::string& name) {
        const SHeaders at = FindHeaders(bytes, name);
        // The bytes are made unsigned before they are joined, low byte first, because a plain char
        // may be negative.
        return std::make_pair(u8(bytes[at.Local + 7]) << 8 | u8(bytes[at.Local + 6]),
                              u8(bytes[at.Central + 9]) << 8 | u8(bytes[at.Central + 8]));
    };
    // 0x800 is bit 11 of the flags, by which the zip format marks a name as UTF-8. The plain ASCII
    // name goes without it.
    EXPECT_EQ(flags("\xC3\x89t\xC3\xA9_D.dds"), std::make_pair(0x800, 0x800));
    EXPECT_EQ(flags("Plain.txt"), std::make_pair(0, 0));
    CPlugFileZip* zip = LoadZip("Utf8.zip", bytes);
    ASSERT_NE(zip, nullptr);
    // Plain.txt was given second but comes first: the writer sorts by bytes, and P, 0x50, is below
    // 0xC3.
    EXPECT_EQ(zip->GetEntryPath(0), "Plain.txt");
    EXPECT_EQ(zip->GetEntryPath(1), "\xC3\x89t\xC3\xA9_D.dds");
}

// A stored entry as a zip64 writer gives it: its sizes escaped in both
// records and held by the zip64 extra field, the directory found through the
// zip64 end record and its locator.
std::string Zip64Archive(const std::string& name, const std::string& data)
{
    std::string extra;
    // The extra field has id 1 and 16 bytes of content: two sizes of eight bytes, each written as
    // a low and a high half. They are equal because the data is stored.
    ZipBytes::Put16(extra, 1);
    ZipBytes::Put16(extra, 16);
    for (int i = 0; i < 2; i++) // the inflated size, then the stored size
    {
        ZipBytes::Put32(extra, u32(data.size()));
        ZipBytes::Put32(extra, 0);
    }
    // The 26 bytes that a local and a central header have in common. The local one adds only its
    // signature, which gives 30; the central one adds 20 bytes around them, which gives 46.
    const auto fields = [&](std::string& out) {
        ZipBytes::Put16(out, 45);
        ZipBytes::Put16(out, 0);
        ZipBytes::Put16(out, 0);
        ZipBytes::Put16(out, 0);
        ZipBytes::Put16(out, 0x21);
        ZipBytes::Put32(out, ZipBytes::Crc(data));
        // All ones in both size fields tell the reader to take the sizes from the extra field.
        ZipBytes::Put32(out, 0xFFFFFFFFu);
        ZipBytes::Put32(out, 0xFFFFFFFFu);
        ZipBytes::Put16(out, u16(name.size()));
        ZipBytes::Put16(out, u16(extra.size()));
    };
    std::string out;
    ZipBytes::Put32(out, 0x04034B50u);
    fields(out);
    out += name + extra + data;
    std::string directory;
    ZipBytes::Put32(directory, 0x02014B50u);
    ZipBytes::Put16(directory, 45);
    fields(directory);
    ZipBytes::Put16(directory, 0);
    ZipBytes::Put16(directory, 0);
    ZipBytes::Put16(directory, 0);
    ZipBytes::Put32(directory, 0);
    // This offset is a real 0 and not an escape, so the extra field need not hold it and both
    // records can share the same one.
    ZipBytes::Put32(directory, 0); // the local record's offset
    directory += name + extra;
    // Taken before the directory is appended, as is the position of the zip64 end record below.
    const u32 directoryOffset = u32(out.size());
    out += directory;
    const u32 zip64End = u32(out.size());
    ZipBytes::Put32(out, 0x06064B50u);
    // The length leaves out the signature and the length field itself: 2 + 2 + 4 + 4 + 4 x 8 = 44.
    ZipBytes::Put32(out, 44);
    ZipBytes::Put32(out, 0);
    ZipBytes::Put16(out, 45);
    ZipBytes::Put16(out, 45);
    ZipBytes::Put32(out, 0);
    ZipBytes::Put32(out, 0);
    // Entries on this disk, entries in all, the directory's size and its offset, each as eight
    // bytes with a zero upper half.
    for (const u32 value : {1u, 1u, u32(directory.size()), directoryOffset})
    {
        ZipBytes::Put32(out, value);
        ZipBytes::Put32(out, 0);
    }
    // The locator directly precedes the classic end record and leads from there to the zip64 one.
    ZipBytes::Put32(out, 0x07064B50u);
    ZipBytes::Put32(out, 0);
    ZipBytes::Put32(out, zip64End);
    ZipBytes::Put32(out, 0);
    ZipBytes::Put32(out, 1);
    ZipBytes::Put32(out, 0x06054B50u);
    ZipBytes::Put16(out, 0);
    ZipBytes::Put16(out, 0);
    // Counts, size and offset are all ones here, so the real values have to come from the zip64
    // end record.
    ZipBytes::Put16(out, 0xFFFF);
    ZipBytes::Put16(out, 0xFFFF);
    ZipBytes::Put32(out, 0xFFFFFFFFu);
    ZipBytes::Put32(out, 0xFFFFFFFFu);
    ZipBytes::Put16(out, 0);
    return out;
}

TEST_F(PlugFileZipTest, ZipsBehindAPrefixOrWithZip64RecordsRead)
{
    using namespace ZipBytes;
    // The prefix moves the records but not the offsets written in them. With 100 bytes in front, a
    // directory declared at some offset lies 100 further on, and the reader has to work out that
    // shift. In the last case the locator's offset is off by 77 in the same way.
    const struct
    {
        const char* What;
        std::string Bytes;
    } cases[] = {
        // Offsets counted from the zip's own start, as when a zip is appended to a program.
        {"a prefix before the zip", std::string(100, 'p') + Archive({Deflated("a/p.txt", "after a prefix")})},
        {"zip64 records", Zip64Archive("a/p.txt", "after a prefix")},
        {"zip64 records behind a prefix", std::string(77, 'p') + Zip64Archive("a/p.txt", "after a prefix")},
    };
    int index = 0;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.What);
        CLogCapture log;
        const std::string name = "Framed" + std::to_string(index++);
        CPlugFileZip* zip = LoadZip(name + ".zip", test.Bytes);
        ASSERT_NE(zip, nullptr) << log.Get();
        Install(zip, name);
        EXPECT_EQ(Read(Entry(zip, ":user:\\" + name + "\\a\\p.txt")), "after a prefix") << log.Get();
        zip->UninstallFids(nullptr);
    }
}

} // namespace
