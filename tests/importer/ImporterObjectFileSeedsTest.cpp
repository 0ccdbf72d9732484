// The seeds of the object-file fuzz target (SystemObjectFileFuzz), written by
// the program's own save: the Mesh, Item, CharacterSkin and Font commands run
// on the sample in an installation of their own, and each object file they
// write is read back here and saved again in both forms. Every seed must load
// from memory as the fuzz target loads it, with the game data folder in the
// in-memory drive, so that it reaches the readers of its body. A file whose
// nods point at files of their own (the font's pages) is saved with those
// nods inline, since the target has no files beside its input.
//
// With TORVU_WRITE_FUZZ_SEEDS naming a folder, the seeds are written there:
//   TORVU_WRITE_FUZZ_SEEDS=$PWD/tests/fuzz/corpus/SystemObjectFileFuzz
//       build/test/tests/importer_ImporterObjectFileSeedsTest
#include "ImporterEnginesSupport.h"
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "GameTestEnvironment.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"
#include "SystemArchiveNodShared.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemObjectFileFormat.h"
#include "windows/WinFileSystem.h"

#include <cstdlib>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

const fs::path SansFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

CFastStringInt Wide(const std::string& text)
{
    CFastStringInt wide;
    wide.SetUtf8(text.c_str(), u32(text.size()));
    return wide;
}

class ImporterObjectFileSeedsTest : public ImporterSampleEnginesTest
{
protected:
    void LetGoOfOutputs() override { Held.Clear(); }

    // The program's output at path (below the user folder) loaded through
    // the engine's user folder, so that the files it names are followed.
    CMwNod* LoadOutput(const std::string& path)
    {
        if (!UserRootSet)
        {
            const std::string user = User().string();
            u16 engine[WinPath_MaxLength + 1];
            const u32 length = WinPath_FromNative(user.c_str(), engine, WinPath_MaxLength + 1);
            CFastStringInt root;
            root.Set(engine, length);
            static const u16 backslash = '\\';
            root.Append(&backslash, 1);
            Engines.System->SetRootFolder(SystemFidRoot_User, root.GetView());
            UserRootSet = true;
        }
        CSystemArchiveNod archive;
        archive.Fid = Engines.System->CreateFidByPath(nullptr, Wide(":user:\\" + path).GetView());
        CMwNod* nod = nullptr;
        if (!archive.Fid || !archive.LoadFromFidIfNeeded(&nod) || !nod)
            return nullptr;
        Held.Add(CMwNodRef(nod));
        return nod;
    }

    // The nod saved into memory; with inline, every nod it points at that has
    // a file of its own is made to lose it, until the image names no other
    // file's nod (a save that names files outside the folder it is made for
    // fails, but still lists them).
    static std::string Save(CMwNod* nod, u32 saveMode, bool inlineNods)
    {
        for (u32 round = 0; round < 8; round++)
        {
            CClassicBufferMemory memory;
            CSystemArchiveNod writer;
            const bool saved = writer.SaveToMemory(memory, nod, saveMode);
            SystemEngine_Get()->ReleaseMemoryFid(&memory);
            bool namesNods = false;
            for (const SSystemArchiveExternal& external : writer.Externals)
                if (inlineNods && external.Nod)
                {
                    SystemArchiveNod_DetachNod(external.Nod);
                    namesNods = true;
                }
            if (namesNods)
                continue;
            if (!saved)
                return {};
            return std::string(reinterpret_cast<const char*>(memory.Data), memory.Size);
        }
        return {};
    }

    // True when the image loads from memory as the fuzz target loads it: the
    // game data folder in the in-memory drive.
    bool LoadsAlone(const std::string& image)
    {
        CSystemFids* gameData = Engines.System->GetGameDataFolder();
        Engines.System->SetGameDataFolder(TempGameData());
        std::string copy = image;
        CClassicBufferMemory memory;
        memory.AttachData(copy.data(), u32(copy.size()));
        CMwNod* nod = nullptr;
        const bool loaded = SystemArchiveNod_LoadFromMemory(memory, &nod, true) && nod;
        if (loaded)
        {
            nod->AddRef();
            nod->Release();
        }
        Engines.System->SetGameDataFolder(gameData);
        return loaded;
    }

    CSystemFids* TempGameData()
    {
        return Engines.System->CreateFolderByPath(nullptr, Wide(":temp:\\GameData\\").GetView());
    }

    // The seed: checked to load alone, and written when asked for.
    void Seed(const std::string& name, const std::string& image)
    {
        ASSERT_FALSE(image.empty()) << name;
        EXPECT_TRUE(LoadsAlone(image)) << name << " does not load from memory";
        if (const char* folder = std::getenv("TORVU_WRITE_FUZZ_SEEDS"))
            WriteFile(fs::path(folder) / name, image);
    }

    // The program's output, as it wrote it and saved again in the text form.
    void SeedsOf(const std::string& name, const std::string& path, bool inlineNods = false)
    {
        CMwNod* nod = LoadOutput(path);
        ASSERT_NE(nod, nullptr) << path;
        const std::string written = ReadFile(User() / fs::path(path));
        Seed(name + "-binary", inlineNods ? Save(nod, SystemSaveMode_Importer, true) : written);
        Seed(name + "-text", Save(nod, SystemSaveMode_Text | SystemSaveMode_FilterR, inlineNods));
    }

    SRun Command(const std::string& command, const std::string& argument)
    {
        const SRun run = ImporterUserInstallTest::Command(command, {argument});
        EXPECT_EQ(run.ExitCode, 0) << command << " " << argument << "\n" << run.Out << run.Err;
        return run;
    }

    CFastBuffer<CMwNodRef> Held;
    bool UserRootSet = false;
};

} // namespace

TEST_F(ImporterObjectFileSeedsTest, TheCommandsOutputsLoadAloneInBothForms)
{
    Command("Mesh", "Props\\Crate.dae");
    Command("Item", "Props\\Crate.Item.xml");
    Command("CharacterSkin", "Characters\\Hero");
    SeedsOf("mesh", "Props/Crate.Mesh.hvk");
    SeedsOf("shape", "Props/CrateTrigger.Shape.hvk");
    SeedsOf("item", "Props/Crate.Item.hvk");
    SeedsOf("anim", "Characters/Hero/Player.Anim.hvk");
    if (!fs::exists(SansFace))
        GTEST_SKIP() << "no TrueType face at " << SansFace;
    // A few glyphs on one small page.
    fs::copy_file(SansFace, Work() / "Fonts" / "Seed.ttf");
    WriteFile(Work() / "Fonts" / "Seed.Font.xml",
              "<Font File=\"Seed.ttf\" Size=\"8\" Characters=\"65-70,0x2026\" TextureSize=\"64\"/>\n");
    Command("Font", "Fonts\\Seed.Font.xml");
    SeedsOf("font", "Fonts/Seed.Font.hvk", true);
}
