// The CharacterSkin command end to end: the program run in a temporary
// installation on the sample's character folder (its description includes a
// second file), the animation file it writes loaded back here; broken
// descriptions fail with their line and leave an older file as it was.
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "MwEngineMain.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphStack.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugAnimVariantGroup.h"
#include "PlugEngine.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemObjectFileFormat.h"
#include "SystemParametrizationStack.h"

#include <functional>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The build has to define this macro as a string literal or path. The sample is only read here:
// SetUp copies its work folder, and the tests edit the copy.
const fs::path SampleFolder = TORVU_SAMPLE_DIR;

// The length comes from strlen, so the text must be non-null and end in a zero. Tests use it to
// compare names in the loaded file with plain literals.
CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromText(text, u32(std::strlen(text)));
    return id;
}

// Two sides meet in this fixture. CharacterSkin runs the program on a fresh copy of the sample,
// and LoadOutput reads the written file back with engines set up in the test itself. The two share
// nothing but the files on disk, so a test can change the description between runs and judge the
// result by exit code, output text and file content.
class ImporterCharacterSkinTest : public ImporterInstallTest
{
protected:
    // The installation and its files come first, the engines last. If an assertion fails here,
    // GoogleTest skips the test body but still calls TearDown, which therefore has to cope with a
    // half-finished setup.
    void SetUp() override
    {
        ImporterInstallTest::SetUp();
        ProgramInInstall = InstallProgram();
        // UserDir has to name the same folder as Work(), Skin() and OutputPath(), which spell out
        // Install/User themselves. Changing one means changing the others.
        WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n");
        // A recursive fs::copy creates the target folder but not missing parents of it, so the
        // whole path is made beforehand. The sample's Work content then lands directly in Work(),
        // not in a folder below it.
        fs::create_directories(Work());
        fs::copy(SampleFolder / "User" / "Work", Work(), fs::copy_options::recursive);

        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        // This reference is the fixture's own and is given back by the Release in TearDown.
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
    }
    void TearDown() override
    {
        // Main is still null when SetUp stopped before creating the engines. Otherwise the engines
        // are shut down while the fixture's reference still holds the object, and the base class
        // cleans up last.
        if (Main)
        {
            Main->Shutdown();
            Main->Release();
        }
        ImporterInstallTest::TearDown();
    }

    fs::path Work() const { return Install / "User" / "Work"; }
    fs::path Skin() const { return Work() / "Characters" / "Hero"; }
    // The output keeps the skin folder's path below Work but drops Work itself: sources in
    // User/Work/Characters/Hero give a file in User/Characters/Hero.
    fs::path OutputPath() const { return Install / "User" / "Characters" / "Hero" / "Player.Anim.hvk"; }

    // The command name goes in front of the given arguments, so an empty list runs the bare
    // command, which one test uses as a failure case.
    SRun CharacterSkin(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"CharacterSkin"};
        all.insert(all.end(), args.begin(), args.end());
        return Run(ProgramInInstall, all, Folder);
    }

    // The written file loaded as the engine loads any object file.
    CPlugAnimFile* LoadOutput()
    {
        // The string holds the bytes during the load. Attaching null with size 0 afterwards parts
        // the buffer from them on success and failure alike, before either local is destroyed.
        std::string bytes = ReadFile(OutputPath());
        CClassicBufferMemory memory;
        memory.AttachData(bytes.data(), u32(bytes.size()));
        CMwNod* nod = nullptr;
        const bool loaded = SystemArchiveNod_LoadFromMemory(memory, &nod, true) && nod;
        memory.AttachData(nullptr, 0);
        if (!loaded)
            return nullptr;
        // The reference is taken before the nod is parted from its fid, so its life no longer
        // hangs on the fid. It passes to the caller, who ends with Release; a failed load gives
        // null, so callers assert on the result first.
        nod->AddRef();
        SystemEngine_Get()->DetachNodFromItsFid(nod);
        return MwNod_Cast<CPlugAnimFile>(nod);
    }

    CMwEngineMain* Main = nullptr;
    fs::path ProgramInInstall;
};

TEST_F(ImporterCharacterSkinTest, TheSampleCharacterBecomesOneAnimationFile)
{
    const SRun run = CharacterSkin({"Characters\\Hero"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(HasLinesInOrder(run.Out, {"Created Characters\\Hero\\Player.Anim.hvk"})) << run.Out;
    CPlugAnimFile* file = LoadOutput();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Skels.Count, 1u);
    // This is a reference into the loaded file, good only until the Release further down. The
    // counts are asserted, not merely expected, because the lines after them index into the
    // arrays.
    const CPlugSkel& skel = *file->Skels[0];
    EXPECT_EQ(skel.Name, Id("Hero"));
    ASSERT_NE(skel.Setup, nullptr);
    EXPECT_EQ(skel.Setup->FootIKOn, 1u);
    ASSERT_EQ(file->JointGroups.Count, 3u);
    // The first group covers the whole skeleton, hence the comparison with the joint count instead
    // of a fixed number.
    EXPECT_EQ(file->JointGroups[0]->Joints.Count, skel.JointNames.Count);
    EXPECT_EQ(file->JointGroups[2]->Joints.Count, 2u);
    ASSERT_EQ(file->Clips.Count, 2u);
    EXPECT_EQ(file->Clips[0]->Name, Id("Run"));
    // The value comes from WorldSpeed="4" in the description. An exact comparison works because 4
    // has an exact float form.
    EXPECT_EQ(file->Clips[0]->Params.WorldSpeed, 4.0f);
    EXPECT_NE(file->Clips[0]->BakedClip, nullptr);
    EXPECT_NE(file->Clips[1]->BakedClip, nullptr);
    ASSERT_EQ(file->VariantGroups.Count, 1u);
    EXPECT_EQ(file->VariantGroups[0]->ClipNames.Count, 2u);
    ASSERT_EQ(file->GraphStacks.Count, 1u);
    EXPECT_EQ(file->GraphStacks[0]->InputDelays.Count, 1u);
    ASSERT_EQ(file->Graphs.Count, 1u);
    EXPECT_EQ(file->Graphs[0]->States.Count, 2u);
    EXPECT_EQ(file->Graphs[0]->TransitionStates.Count, 1u);
    EXPECT_EQ(file->Graphs[0]->DefaultState, Id("Idle"));
    file->Release();

    // An unchanged folder writes nothing.
    const fs::file_time_type time = fs::last_write_time(OutputPath());
    // The folder is now written with a forward slash, so this run also shows that both separators
    // lead to the same output.
    const SRun again = CharacterSkin({"Characters/Hero"});
    EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    EXPECT_EQ(again.Out.find("Created"), std::string::npos) << again.Out;
    // The time is compared because a rewrite with identical bytes would escape a comparison of
    // content.
    EXPECT_EQ(fs::last_write_time(OutputPath()), time);
}

TEST_F(ImporterCharacterSkinTest, PosesAndClipsBakedByTheFileBake)
{
    std::string description = ReadFile(Skin() / "Player.Anim.xml");
    const std::string clips = "<Clips DefaultJointGroup=\"All\">";
    // Without this check a changed sample would make find return npos, and replace would throw
    // out_of_range instead of failing with a clear line.
    ASSERT_NE(description.find(clips), std::string::npos);
    // Only the opening Clips tag is replaced, so the sample's own clips stay inside it and now
    // take their FBX file and init pose from the tag. The grid's cell indices start at 1: two Xs
    // and one Ys make a 2 by 1 grid, filled by iX 1 and 2 with iY 1.
    description.replace(description.find(clips), clips.size(),
                        "<PoseGrids><PoseGrid Name=\"LookGrid\" JointGroup=\"Look\" RefPose=\"_Reference\">"
                        "<Xs>-1 1</Xs><Ys>0</Ys><Pose Name=\"Init\" iX=\"1\" iY=\"1\"/>"
                        "<Pose Name=\"Run\" iX=\"2\" iY=\"1\"/></PoseGrid></PoseGrids>"
                        "<PoseGroups><PoseGroup Name=\"Faces\" JointGroup=\"Look\"><Poses>"
                        "<Pose Name=\"Init\" Coord=\"0 0\"/><Pose Name=\"Run\" Coord=\"1 0\"/></Poses></PoseGroup>"
                        "</PoseGroups><Clips DefaultJointGroup=\"All\" DefaultChannelGroup=\"Face\""
                        " FbxFileName=\"Hero.fbx\" FbxInitPose=\"Init\">");
    WriteFile(Skin() / "Player.Anim.xml", description);
    const SRun run = CharacterSkin({"Characters\\Hero"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    CPlugAnimFile* file = LoadOutput();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->PoseGrids.Count, 1u);
    EXPECT_EQ(file->PoseGrids[0]->Xs.Count, 2u);
    // Poses is one flat array with an entry per cell and skeleton joint. Two cells give twice the
    // skeleton's joint count, although the grid names a joint group.
    EXPECT_EQ(file->PoseGrids[0]->Poses.Count, 2u * file->Skels[0]->JointNames.Count);
    ASSERT_EQ(file->PoseGroups.Count, 1u);
    EXPECT_EQ(file->PoseGroups[0]->PoseCount, 2u);
    // Index 1 is the pose Run, whose Coord="1 0" gives x = 1.
    EXPECT_EQ(file->PoseGroups[0]->Coordinates[1].x, 1.0f);
    EXPECT_NE(file->Clips[0]->BakedClip, nullptr);
    file->Release();
}

// A skeleton file of the folder (the sample's skeleton saved as an object file
// here) is a skeleton source of its own.
TEST_F(ImporterCharacterSkinTest, ASkeletonFileIsASource)
{
    ASSERT_EQ(CharacterSkin({"Characters\\Hero"}).ExitCode, 0);
    CPlugAnimFile* file = LoadOutput();
    ASSERT_NE(file, nullptr);
    CClassicBufferMemory memory;
    bool saved = false;
    {
        // The inner scope ends the archive's life before the saved bytes are used.
        CSystemArchiveNod archive;
        saved = archive.SaveToMemory(memory, file->Skels[0], SystemSaveMode_Importer);
    }
    SystemEngine_Get()->DetachNodFromItsFid(file->Skels[0]);
    SystemEngine_Get()->ReleaseMemoryFid(&memory);
    // The result is checked only after the two cleanup calls, so a failed save does not skip them.
    ASSERT_TRUE(saved);
    // The size is passed along because the binary data may contain zero bytes, where a plain C
    // string would end.
    WriteFile(Skin() / "Hero.Skel.hvk", std::string(reinterpret_cast<const char*>(memory.Data), memory.Size));
    // The count is copied out now, since the skeleton belongs to the file released on the next
    // line.
    const u32 joints = file->Skels[0]->JointNames.Count;
    file->Release();

    std::string description = ReadFile(Skin() / "Player.Anim.xml");
    const std::string skels = "<Skels>";
    // The new entry goes in front of the sample's own skeleton, so the copy is expected at index 0
    // and the total rises from 1 to 2.
    description.replace(description.find(skels), skels.size(), "<Skels><Skel Name=\"Copy\" Skel=\"Hero.Skel.hvk\"/>");
    WriteFile(Skin() / "Player.Anim.xml", description);
    const SRun run = CharacterSkin({"Characters\\Hero"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err << ReadFile(Install / "User" / "TorvuImporterLog.txt");
    file = LoadOutput();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Skels.Count, 2u);
    EXPECT_EQ(file->Skels[0]->Name, Id("Copy"));
    EXPECT_EQ(file->Skels[0]->JointNames.Count, joints);
    file->Release();

    // A file that is no skeleton.
    WriteFile(Skin() / "Player.Anim.xml",
              "<Anim><Skels><Skel Name=\"Copy\" Skel=\"Player.Anim.xml\"/></Skels></Anim>");
    const SRun wrong = CharacterSkin({"Characters\\Hero"});
    EXPECT_EQ(wrong.ExitCode, 1);
    // The named file does exist: it is the description just written. A file that cannot serve as a
    // skeleton is reported with the same words as a missing one.
    EXPECT_NE(wrong.Out.find("file not found \"Player.Anim.xml\" \r\n"), std::string::npos) << wrong.Out;
}

TEST_F(ImporterCharacterSkinTest, ABrokenDescriptionIsItsLineAndLeavesTheOlderFile)
{
    ASSERT_EQ(CharacterSkin({"Characters\\Hero"}).ExitCode, 0);
    const std::string first = ReadFile(OutputPath());
    const std::string original = ReadFile(Skin() / "Player.Anim.xml");
    // Every edit starts from the untouched original, so cases do not pile up. The text searched
    // for must occur in the sample, or replace throws.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Line is a part of the expected output, searched for anywhere in it. Some descriptions are
    // the sample with one change, others a minimal document that reaches just one error.
    const struct
    {
        std::string Description;
        std::string Line;
    } cases[] = {
        // A clip the file bake leaves without baked data, a scale that is no
        // finite number.
        {edited("<Clips DefaultJointGroup=\"All\">",
                "<Clips DefaultJointGroup=\"All\" FbxFileName=\"Hero.fbx\" FbxInitPose=\"Init\"><Clip Name=\"Walk\"/>"),
         "AnimStack not found \"Walk\""},
        {edited("ForceScale=\"1\"", "ForceScale=\"inf\""),
         "ForceScale \"inf\" refused: the scale must be a finite number other than 0"},
        {"<Anim><!--#include=\"../Hero.xml\"!--></Anim>",
         "Include refused (not a file of the description's folder): <!--#include=\"../Hero.xml\"!-->"},
        {"<Anim><Clips>", "Failed to parse xml anim file: XML Error"},
        {"<Anim><Skels><Skel Name=\"A\" FbxFileName=\"Hero.fbx\" FbxInitPose=\"Walk\" RootNodeName=\"Hips\"/>"
         "</Skels></Anim>",
         "Init take not found \"Walk\""},
        {"<Anim><Clips><Clip Name=\"C\"/></Clips></Anim>", "no valid Joint group defined for clip \"C\""},
    };
    for (const auto& c : cases)
    {
        WriteFile(Skin() / "Player.Anim.xml", c.Description);
        const SRun run = CharacterSkin({"Characters\\Hero"});
        EXPECT_EQ(run.ExitCode, 1) << c.Description << run.Out << run.Err;
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << run.Out;
        // The reason for the failure is followed by this closing line, so both are checked for
        // each case.
        EXPECT_NE(run.Out.find("no Player.Anim.hvk written for Characters\\Hero\r\n"), std::string::npos)
            << run.Out;
        // The older animation file must keep its bytes through every failed run; first was read
        // before the loop.
        EXPECT_EQ(ReadFile(OutputPath()), first);
    }

    fs::remove(Skin() / "Player.Anim.xml");
    const SRun missing = CharacterSkin({"Characters\\Hero"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Out.find("no Player.Anim.xml in Characters\\Hero\r\n"), std::string::npos) << missing.Out;
    // A path that climbs out, one with a drive letter and a folder that does not exist: each must
    // fail by exit code, and the wording is left open.
    for (const char* argument : {"..\\Outside", "C:\\Skins", "Characters\\Nobody"})
        EXPECT_EQ(CharacterSkin({argument}).ExitCode, 1) << argument;
    EXPECT_EQ(CharacterSkin({}).ExitCode, 1);
    WriteFile(Skin() / "Player.Anim.xml", original);
}

// A misspelt name is a warning line placed in the file a person edits (an
// included one too), and the animation file is the one it was; a number
// that holds no number fails with its line.
TEST_F(ImporterCharacterSkinTest, UnknownNamesWarnAndNumbersThatAreNoNumbersFail)
{
    ASSERT_EQ(CharacterSkin({"Characters\\Hero"}).ExitCode, 0);
    const std::string first = ReadFile(OutputPath());
    const std::string description = ReadFile(Skin() / "Player.Anim.xml");
    const std::string graphs = ReadFile(Skin() / "Graphs.xml");
    // The text is taken by value, so the originals stay whole and can be written back. Unlike its
    // namesake in the previous test it takes the source as an argument, because two files are
    // edited.
    auto edited = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    WriteFile(Skin() / "Graphs.xml", edited(graphs, "SpeedMax=\"6\"", "SpeedMax=\"6\" SpeedMid=\"3\""));
    // Neither edit adds a line break, so the line numbers expected below are those of the sample
    // files. Adding or removing lines above these places in the sample means adjusting 33, 14 and
    // 30.
    WriteFile(Skin() / "Player.Anim.xml", edited(description, "<VariantGroups>", "<VariantGroup/><VariantGroups>"));
    const SRun warned = CharacterSkin({"Characters\\Hero"});
    EXPECT_EQ(warned.ExitCode, 0) << warned.Out << warned.Err;
    // Both source files have changed, yet the run must end with "up to date": unknown names are
    // reported but do not reach the output.
    EXPECT_TRUE(HasLinesInOrder(
        warned.Out, {"warning: Player.Anim.xml line 33: unknown element \"VariantGroup\" in Anim (ignored)",
                     "warning: Graphs.xml line 14: unknown attribute \"SpeedMid\" of LocoNode (ignored)",
                     "Characters\\Hero: up to date"}))
        << warned.Out;
    EXPECT_EQ(ReadFile(OutputPath()), first);

    // Graphs.xml is put back and the description is edited from its original, so the bad number is
    // the one fault left in the next run.
    WriteFile(Skin() / "Graphs.xml", graphs);
    WriteFile(Skin() / "Player.Anim.xml", edited(description, "WorldSpeed=\"4\"", "WorldSpeed=\"fast\""));
    const SRun refused = CharacterSkin({"Characters\\Hero"});
    EXPECT_EQ(refused.ExitCode, 1) << refused.Out;
    EXPECT_TRUE(HasLinesInOrder(refused.Out,
                                {"Player.Anim.xml line 30: WorldSpeed \"fast\" of Clip \"Run\" is not a number",
                                 "no Player.Anim.hvk written for Characters\\Hero"}))
        << refused.Out;
    EXPECT_EQ(ReadFile(OutputPath()), first);
    WriteFile(Skin() / "Player.Anim.xml", description);
}

// Every input is read only where its real path lies: the description inside
// the user folder, the files it names inside its own folder (a link that stays
// there is followed).
TEST_F(ImporterCharacterSkinTest, ALinkOutOfTheFolderIsNotFollowed)
{
    ASSERT_EQ(CharacterSkin({"Characters\\Hero"}).ExitCode, 0);
    const std::string first = ReadFile(OutputPath());
    // A full copy of the skin folder lies outside the installation's user folder. The links thus
    // lead to files that exist with the same content, and a refusal can be due only to where they
    // lie.
    const fs::path outside = Folder / "Outside";
    fs::create_directories(outside);
    fs::copy(Skin(), outside, fs::copy_options::recursive);
    const std::string original = ReadFile(Skin() / "Player.Anim.xml");
    const std::string skel = "FbxFileName=\"Hero.fbx\"";
    const fs::path description = Skin() / "Player.Anim.xml";
    auto linkDescription = [&](const fs::path& target) {
        // The old file has to go first, because create_symlink fails on a path that already
        // exists.
        fs::remove(description);
        fs::create_symlink(target, description);
    };
    auto nameFbx = [&](const std::string& name) {
        // Only the first mention of Hero.fbx is replaced; any later one keeps the plain file.
        std::string text = original;
        text.replace(text.find(skel), skel.size(), "FbxFileName=\"" + name + "\"");
        WriteFile(description, text);
    };
    const std::string outsideLine =
        "cannot read Characters\\Hero\\Player.Anim.xml: it lies outside the user folder (through a symbolic link)";
    const struct
    {
        const char* What;
        // The setup is stored as a function and called in the loop, so each case's links are made
        // just before its own run and not while the table is built.
        std::function<void()> Make;
        std::string Line; // empty: the run succeeds
    } cases[] = {
        {"description linked out", [&] { linkDescription(outside / "Player.Anim.xml"); }, outsideLine},
        {"description linked to a system file", [&] { linkDescription("/etc/hostname"); }, outsideLine},
        {"fbx linked out",
         [&] {
             fs::create_symlink(outside / "Hero.fbx", Skin() / "Linked.fbx");
             nameFbx("Linked.fbx");
         },
         "file name refused (outside the description's folder) \"Linked.fbx\" "},
        {"fbx in a folder linked out",
         [&] {
             // Here the last part of the name is an ordinary file and the link is the folder
             // before it. Checking only the file itself for being a link would let this through.
             fs::create_directory_symlink(outside, Skin() / "Shared");
             nameFbx("Shared/Hero.fbx");
         },
         "file name refused (outside the description's folder) \"Shared/Hero.fbx\" "},
        {"skeleton file linked out",
         [&] {
             // The target is no skeleton, so opening it would end in "file not found". Expecting
             // the refusal instead shows that the place is judged before the content.
             fs::create_symlink(outside / "Player.Anim.xml", Skin() / "Linked.fbx");
             std::string text = original;
             // 7 is the length of "<Skels>", the text being replaced.
             text.replace(text.find("<Skels>"), 7, "<Skels><Skel Name=\"Copy\" Skel=\"Linked.fbx\"/>");
             WriteFile(description, text);
         },
         "file name refused (outside the description's folder) \"Linked.fbx\" "},
        {"fbx linked inside the folder",
         [&] {
             fs::create_symlink(Skin() / "Hero.fbx", Skin() / "Linked.fbx");
             nameFbx("Linked.fbx");
         },
         ""},
    };
    for (const auto& c : cases)
    {
        c.Make();
        const SRun run = CharacterSkin({"Characters\\Hero"});
        // The description is removed before it is written again, since ordinary writing to a path
        // that is still a link would change the link's target. fs::remove deletes a link and not
        // what it points to, so the outside folder survives, and it does not throw for a path that
        // is absent, so the same cleanup serves every case.
        fs::remove(description);
        fs::remove(Skin() / "Linked.fbx");
        fs::remove(Skin() / "Shared");
        WriteFile(description, original);
        if (c.Line.empty())
        {
            EXPECT_EQ(run.ExitCode, 0) << c.What << run.Out;
            continue;
        }
        EXPECT_EQ(run.ExitCode, 1) << c.What << run.Out;
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << c.What << run.Out;
        // A refused file must be told apart from a missing one, so this text may not appear beside
        // the refusal.
        EXPECT_EQ(run.Out.find("file not found"), std::string::npos) << c.What << run.Out;
        EXPECT_EQ(ReadFile(OutputPath()), first) << c.What;
    }
}

} // namespace
