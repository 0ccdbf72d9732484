// The CarSkin command end to end: the program run in a temporary installation
// on the sample's skin folder; the zip it writes is opened here as the engine
// opens any zip, and its entries load as their classes.
#include "ImporterEnginesSupport.h"
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "MwEngineMain.h"
#include "MwNodRef.h"
#include "PlugEngine.h"
#include "PlugFileDds.h"
#include "PlugFileZip.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFidContainer.h"
#include "SystemFids.h"
#include "SystemParametrizationStack.h"
#include "ZipBytesTestSupport.h"

#include <set>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

class ImporterCarSkinTest : public ImporterSampleEnginesTest
{
protected:
    void LetGoOfOutputs() override
    {
        if (Zip)
        {
            Zip->UninstallFids(nullptr);
            Zip->Release();
        }
    }

    fs::path ZipPath() const { return Install / "User" / "Skins" / "Red" / "Red.zip"; }

    SRun CarSkin(const std::vector<std::string>& args)
    {
        return Command("CarSkin", args);
    }

    // The written zip, read and installed below ":temp:\Skin\" as the engine
    // installs any zip; its entry paths.
    std::set<std::string> OpenZip()
    {
        Zip = new CPlugFileZip();
        Zip->AddRef();
        std::set<std::string> names;
        if (!Zip->ReadArchive(ReadFile(ZipPath()), nullptr))
            return names;
        for (u32 i = 0; i < Zip->Container->Entries.Count; i++)
            names.insert(Zip->GetEntryPath(i));
        CFastStringInt folder;
        folder.SetUtf8(":temp:\\Skin\\", 11);
        Zip->InstallFids(SystemEngine_Get()->CreateFolderByPath(nullptr, folder.GetView()), 1, 0);
        return names;
    }

    // The nod of an installed entry, loaded through its fid.
    CMwNod* LoadEntry(const std::string& name)
    {
        const std::string path = ":temp:\\Skin\\" + name;
        CFastStringInt wide;
        wide.SetUtf8(path.c_str(), u32(path.size()));
        CSystemFid* fid = SystemEngine_Get()->CreateFidByPath(nullptr, wide.GetView());
        EXPECT_TRUE(fid && fid->Loader == &Zip->Loader) << name;
        Loaded.emplace_back();
        return fid && NodRef_LoadFromFid(Loaded.back(), fid, 0) ? Loaded.back().Nod : nullptr;
    }

    CPlugFileZip* Zip = nullptr;
    std::vector<CMwNodRef> Loaded;
};

TEST_F(ImporterCarSkinTest, TheSkinFolderBecomesOneZipWhoseEntriesLoad)
{
    const SRun run = CarSkin({"Skins\\Red"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Created Skins\\Red\\Red.zip\r\n"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Install / "User" / "Skins" / "Red" / "Body.Mesh.hvk")) << "packed, not written beside";
    EXPECT_FALSE(fs::exists(Install / "User" / "Skins" / "Red" / "Body_D.dds"));

    const std::set<std::string> expected{"Body.Mesh.hvk", "BodyTrigger.Shape.hvk", "Body_D.dds"};
    EXPECT_EQ(OpenZip(), expected);
    CMwNod* solid = LoadEntry("Body.Mesh.hvk");
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(MwNod_Cast<CPlugSolid2Model>(solid) != nullptr);
    CMwNod* trigger = LoadEntry("BodyTrigger.Shape.hvk");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(MwNod_Cast<CPlugSurface>(trigger) != nullptr);
    CMwNod* texture = LoadEntry("Body_D.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsA(PlugClassId_FileDds));
    for (CMwNodRef& nod : Loaded)
        SystemEngine_Get()->DetachNodFromItsFid(nod.Nod);
    Loaded.clear();
}

TEST_F(ImporterCarSkinTest, AnUnchangedFolderWritesNothingAndABrokenImageLeavesTheZip)
{
    ASSERT_EQ(CarSkin({"Skins/Red"}).ExitCode, 0);
    const std::string first = ReadFile(ZipPath());
    const fs::file_time_type time = fs::last_write_time(ZipPath());

    const SRun again = CarSkin({"Skins/Red"});
    EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    EXPECT_EQ(again.Out.find("Created"), std::string::npos) << again.Out;
    EXPECT_TRUE(ReadFile(ZipPath()) == first);
    EXPECT_EQ(fs::last_write_time(ZipPath()), time);

    WriteFile(Work() / "Skins" / "Red" / "Body_D.png", "not a png at all");
    const SRun broken = CarSkin({"Skins/Red"});
    EXPECT_EQ(broken.ExitCode, 1) << broken.Out << broken.Err;
    EXPECT_NE(broken.Out.find("Skins\\Red\\Body_D.png: "), std::string::npos) << broken.Out;
    EXPECT_EQ(broken.Out.find("Created"), std::string::npos) << broken.Out;
    EXPECT_TRUE(ReadFile(ZipPath()) == first);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(ZipPath().parent_path(), error))
        EXPECT_EQ(entry.path().extension(), ".zip") << "nothing else left: " << entry.path();
}

TEST_F(ImporterCarSkinTest, ABadFolderArgumentIsOneLineAndAFailure)
{
    fs::create_directories(Work() / "Empty");
    const struct
    {
        std::string Argument;
        std::string Line;
    } cases[] = {
        {"../Outside", "is not below the work folder"},
        {"Skins/Blue", "no skin folder Skins\\Blue in the work folder"},
        {"Empty", "no image or mesh in Empty"},
    };
    // The options of the texture step and of Mesh take numbers or are refused.
    for (const char* option : {"/MaxSize=64abc", "/ForceScale=0"})
    {
        const SRun run = CarSkin({"Skins/Red", option});
        EXPECT_EQ(run.ExitCode, 1) << option << run.Out;
        EXPECT_NE(run.Out.find("CarSkin: option \"" + std::string(option) + "\": the value must be"), std::string::npos)
            << run.Out;
        EXPECT_FALSE(fs::exists(ZipPath())) << option;
    }
    for (const auto& test : cases)
    {
        const SRun run = CarSkin({test.Argument});
        EXPECT_EQ(run.ExitCode, 1) << test.Argument << run.Out << run.Err;
        EXPECT_NE(run.Out.find(test.Line), std::string::npos) << test.Argument << ": " << run.Out;
    }
    EXPECT_EQ(CarSkin({}).ExitCode, 1);
}

// Sparse bytes: deflated about 250 to 1, under the zip reader's ratio cap.
std::string SparseBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 1000)
        bytes[i] = char(i * 7 % 251 + 1);
    return bytes;
}

TEST_F(ImporterCarSkinTest, TheOldZipIsReadOnlyForItsMeshesAndNoFurtherThanItsBudget)
{
    using namespace ZipBytes;
    fs::create_directories(ZipPath().parent_path());
    const struct
    {
        const char* What;
        std::string Zip;
        const char* Line; // expected on output, null for none
    } cases[] = {
        // 4 MiB from a zip of 16 KB: past 64 times the zip's size.
        {"a mesh that inflates past the budget", Archive({Deflated("Body.Mesh.hvk", SparseBytes(4u << 20))}),
         "Skins\\Red\\Red.zip: \"Body.Mesh.hvk\" not read: the entries read would inflate past 64 times the zip's "
         "size"},
        // Forty records of one local record, each 4 MiB: only the first is an
        // entry, and it is no mesh of the run.
        {"records sharing their data",
         SharedRecordArchive(Deflated("Junk00.bin", SparseBytes(4u << 20)),
                             [] {
                                 std::vector<std::string> names;
                                 for (int i = 0; i < 40; i++)
                                     names.push_back("Junk" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                                                     ".bin");
                                 return names;
                             }()),
         nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.What);
        WriteFile(ZipPath(), test.Zip);
        const SRun run = CarSkin({"Skins/Red"});
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        EXPECT_NE(run.Out.find("Created Skins\\Red\\Red.zip"), std::string::npos) << run.Out;
        if (test.Line)
            EXPECT_NE(run.Out.find(test.Line), std::string::npos) << run.Out;
        else
            EXPECT_EQ(run.Out.find("not read"), std::string::npos) << run.Out;
    }
    const std::set<std::string> expected{"Body.Mesh.hvk", "BodyTrigger.Shape.hvk", "Body_D.dds"};
    EXPECT_EQ(OpenZip(), expected);
}

// The zip a run replaces is an input, checked before any work and read only
// where its directory and the entries asked for lie: a zip behind a hole of
// 5 GiB (a file no input may be read whole from) still gives its meshes'
// times, so that an unchanged folder gives the same bytes.
TEST_F(ImporterCarSkinTest, TheOldZipIsCheckedFirstAndReadOnlyWhereItsDirectoryAndMeshesLie)
{
    ASSERT_EQ(CarSkin({"Skins/Red"}).ExitCode, 0);
    const std::string first = ReadFile(ZipPath());
    {
        std::error_code error;
        fs::remove(ZipPath());
        WriteFile(ZipPath(), "");
        fs::resize_file(ZipPath(), std::uintmax_t(5) << 30, error);
        ASSERT_FALSE(error) << error.message();
        std::ofstream(ZipPath(), std::ios::binary | std::ios::app) << first;
    }
    const SRun sparse = CarSkin({"Skins/Red"});
    EXPECT_EQ(sparse.ExitCode, 0) << sparse.Out << sparse.Err;
    EXPECT_NE(sparse.Out.find("Created Skins\\Red\\Red.zip\r\n"), std::string::npos) << sparse.Out;
    EXPECT_TRUE(ReadFile(ZipPath()) == first) << "the mesh keeps the time the zip behind the hole gave it";

    // Not a regular file inside the user folder: refused before anything is
    // converted, and nothing outside is read or written.
    const fs::path outside = Folder / "Outside.zip";
    WriteFile(outside, first);
    WriteFile(User() / "Elsewhere.zip", first);
    const struct
    {
        const char* What;
        fs::path Target;
        const char* Line;
    } links[] = {
        {"a link out of the user folder", outside,
         "cannot write Skins\\Red\\Red.zip: it lies outside the user folder (through a symbolic link)\r\n"},
        {"a link inside it", User() / "Elsewhere.zip", "cannot read Skins\\Red\\Red.zip: it is a symbolic link\r\n"},
    };
    for (const auto& test : links)
    {
        SCOPED_TRACE(test.What);
        fs::remove(ZipPath());
        fs::create_symlink(test.Target, ZipPath());
        const SRun run = CarSkin({"Skins/Red"});
        EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
        EXPECT_EQ(run.Out, "TorvuImporter 3.3.0\r\n" + std::string(test.Line)) << "one line, before any work";
        EXPECT_TRUE(fs::is_symlink(ZipPath()));
        EXPECT_TRUE(ReadFile(test.Target) == first);
    }
}

} // namespace
