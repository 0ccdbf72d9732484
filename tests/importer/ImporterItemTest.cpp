// The Item command end to end: the program run in a temporary installation on
// the sample's crate and item descriptions; the item it writes loads back with
// what its description gives, and a bad description or a failed write leaves
// the old item as it was.
#include "ImporterSampleEngineSupport.h"

#include "ClassicBufferMemory.h"
#include "GameCollection.h"
#include "GameItemModel.h"
#include "GameItemPlacementParam.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameTestEnvironment.h"
#include "MwNodRef.h"
#include "PlugAnimLocSimple.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugDynaPointModel.h"
#include "SystemArchiveNod.h"

#include <algorithm>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// The tests run the program on Props\Crate.Item.xml, either as the sample has it or overwritten by
// the test, and judge the item file found through Out. Those that look inside the item read it
// back with LoadItem, which works from the file's bytes in memory.
class ImporterItemTest : public ImporterSampleEngineTest
{
protected:
    fs::path Out(const std::string& name) const { return Install / "User" / "Props" / name; }

    SRun Item(const std::vector<std::string>& args) { return Command("Item", args); }

    // The caller must keep the returned reference for as long as it uses the item or the models
    // reached through it, since those are plain pointers. Each test therefore names it before
    // casting.
    CMwNodRef LoadItem()
    {
        const std::string bytes = ReadFile(Out("Crate.Item.hvk"));
        CClassicBufferMemory memory;
        memory.Write(bytes.data(), u32(bytes.size()));
        CMwNod* nod = nullptr;
        // EXPECT is used because ASSERT works only in functions that return void. After a failed
        // load the function still returns, and the caller's null check on the cast item ends the
        // test.
        EXPECT_TRUE(SystemArchiveNod_LoadFromMemory(memory, &nod, true));
        return CMwNodRef(nod);
    }
};

// The numbers expected here are those of the sample's own description, so a change to the sample
// has to be made here as well.
TEST_F(ImporterItemTest, TheSampleDescriptionGivesItsAnimationAndDynaPoint)
{
    const SRun run = Item({"Props\\Crate.Item.xml"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Created Props\\Crate.Item.hvk"), std::string::npos) << run.Out;
    const CMwNodRef held = LoadItem();
    const CGameItemModel* item = MwNod_Cast<CGameItemModel>(held.Nod);
    ASSERT_NE(item, nullptr);
    // The string is built from pointer and length, so the whole stored name is compared and not
    // just the part up to a zero byte.
    EXPECT_EQ(std::string(item->PageName.GetText(), item->PageName.GetLength()), "Props");
    const auto* vis = MwNod_Cast<CGameObjectVisModel>(item->VisModel);
    const auto* phy = MwNod_Cast<CGameObjectPhyModel>(item->PhyModel);
    // Both models are dereferenced below, so the test stops here if either is missing or of
    // another class.
    ASSERT_TRUE(vis && phy);
    const auto* anim = MwNod_Cast<CPlugAnimLocSimple>(vis->LocAnim);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->RotPeriod, 4000u);
    const auto* dyna = MwNod_Cast<CPlugDynaPointModel>(phy->DynaPointModel);
    ASSERT_NE(dyna, nullptr);
    EXPECT_EQ(dyna->Center.y, 0.5f);
    EXPECT_EQ(dyna->Friction, 0.9f);
    EXPECT_EQ(dyna->Restitution, 0.3f);
}

TEST_F(ImporterItemTest, CollectionAuthorPlacementAndParticleLoadBack)
{
    // This replaces the sample's description in the work folder for this test. The values differ
    // from one another and from zero where they are checked, so a swapped or dropped value shows
    // up.
    WriteFile(Work() / "Props" / "Crate.Item.xml",
              "<Item Type=\"PickUp\" Collection=\"Wexa\" Author=\"Jorun\">"
              "<Mesh File=\"Crate.dae\"/>"
              "<Placement Cube_Center=\"1 2 3\" Cube_Size=\"8\" GridSnap_HStep=\"0.5\" PivotSnap_Distance=\"2\""
              " IsFreelyAnchorable=\"0\" YawOnly=\"1\" GhostMode=\"1\"/>"
              "<ParticleAlive File=\"Effects/Smoke.Particle.hvk\" Pos=\"0 1.5 -2\"/></Item>");
    const SRun run = Item({"Props\\Crate.Item.xml"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const CMwNodRef held = LoadItem();
    const CGameItemModel* item = MwNod_Cast<CGameItemModel>(held.Nod);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemType, GameItemType_PickUp);
    // The item stores a collection as an id, so the name is looked up in this process and the ids
    // are compared. The result is dereferenced at once, which makes "Wexa" a name the collection
    // table has to know.
    EXPECT_EQ(item->Ident.Collection.Value, GameCollection_FindByName(CFastString("Wexa"))->Value);
    EXPECT_STREQ(item->Ident.Author.GetName(), "Jorun");
    const CGameItemPlacementParam* placement = item->GetPlacement();
    ASSERT_NE(placement, nullptr);
    // The third number is the one checked, because it is right only if the two before it were read
    // as well.
    EXPECT_EQ(placement->Cube_Center.z, 3.f);
    EXPECT_EQ(placement->Cube_Size, 8.f);
    EXPECT_EQ(placement->GridSnap_HStep, 0.5f);
    EXPECT_EQ(placement->GridSnap_VStep, 0.f) << "a missing value keeps its default";
    EXPECT_EQ(placement->PivotSnap_Distance, 2.f);
    // The whole value is compared, not single bits: IsFreelyAnchorable="0" must add nothing, and a
    // flag that nobody asked for would fail the test.
    EXPECT_EQ(placement->PlacementFlags, GameItemPlacement_YawOnly | GameItemPlacement_GhostMode);
    const auto* vis = MwNod_Cast<CGameObjectVisModel>(item->VisModel);
    ASSERT_NE(vis, nullptr);
    CFastString particle;
    vis->ParticlePathAlive.GetUtf8(particle);
    // The description has a forward slash here; the item stores the path with a backslash.
    EXPECT_STREQ(particle.GetText(), "Effects\\Smoke.Particle.hvk");
    EXPECT_EQ(vis->ParticleModelPos_Alive.y, 1.5f);
    EXPECT_EQ(vis->ParticleModelPos_Alive.z, -2.f);
}

TEST_F(ImporterItemTest, ACharacterKeepsItsCustomPhysics)
{
    WriteFile(Work() / "Props" / "Crate.Item.xml",
              "<Item Type=\"Character\"><Mesh File=\"Crate.dae\"/><CharPhyCustom EyesHeight=\"1.75\"/></Item>");
    const SRun run = Item({"Props\\Crate.Item.xml"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const CMwNodRef held = LoadItem();
    const CGameItemModel* item = MwNod_Cast<CGameItemModel>(held.Nod);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemType, GameItemType_Character);
    const auto* custom = MwNod_Cast<CPlugCharPhyModelCustom>(item->PhyModelCustom);
    ASSERT_NE(custom, nullptr);
    // 1.75 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(custom->EyesHeight, 1.75f);
    EXPECT_EQ(custom->SpeedCoef, 1.f) << "a missing value keeps the new character's";
}

TEST_F(ImporterItemTest, BadDescriptionsAreOneLineAFailureAndLeaveTheOldItem)
{
    // A good run comes first so that there is an old item to protect. Its bytes are compared again
    // only after the whole list of bad runs.
    ASSERT_EQ(Item({"Props\\Crate.Item.xml"}).ExitCode, 0);
    const std::string before = ReadFile(Out("Crate.Item.hvk"));
    // A valid mesh goes into the cases about something else, so that the missing-mesh message
    // cannot hide the one under test.
    const std::string mesh = "<Mesh File=\"Crate.dae\"/>";
    // Line is a part of the expected message. Line breaks inside attributes are written as
    // character references such as &#10;, because an XML parser turns a literal line break in an
    // attribute into a space, and the escaping of control characters would then not be tested.
    // "wexa" beside the valid "Wexa" shows that collection names are matched by case.
    const struct
    {
        std::string Text; // empty: no description written
        std::string Line;
    } cases[] = {
        {"", "missing item description"},
        {"<Item", "not an XML document"},
        {"<Thing/>", "not \"Item\""},
        {"<Item Type=\"Boat\">" + mesh + "</Item>", "unknown item type \"Boat\""},
        {"<Item Type=\"Cannon\">" + mesh + "</Item>", "Cannon"},
        {"<Item Colour=\"red\">" + mesh + "</Item>", "unknown attribute \"Colour\""},
        // The name follows the rule of source names.
        {"<Item Name=\"Cra&#10;te\">" + mesh + "</Item>",
         "Name \"Cra\\x0Ate\" is refused: it holds a control character"},
        {"<Item Name=\"Cra&#27;[2Jte\">" + mesh + "</Item>", "it holds a control character"},
        {"<Item Name=\"Props\\Crate\">" + mesh + "</Item>", "Name \"Props\\Crate\" is refused: it holds a backslash"},
        {"<Item>" + mesh + "<Sound/></Item>", "unknown element \"Sound\""},
        {"<Item>" + mesh + "<DynaPointModel Radius=\"big\"/></Item>", "is not a number"},
        // A value shows its control characters escaped: it cannot start a line of its own.
        {"<Item>" + mesh + "<DynaPointModel Radius=\"1&#10;Forged x\"/></Item>",
         "Radius \"1\\x0AForged x\" is not a number"},
        {"<Item Type=\"Orna&#13;&#10;ment\">" + mesh + "</Item>", "unknown item type \"Orna\\x0D\\x0Ament\""},
        {"<Item><Mesh File=\"..\\Crate.dae\"/></Item>", "must be a file below"},
        // A ".." that comes back below is refused all the same: the name is kept as written.
        {"<Item><Mesh File=\"Sub\\..\\Crate.dae\"/></Item>", "Mesh File \"Sub\\..\\Crate.dae\" is refused"},
        {"<Item><Mesh File=\"/\\..\\Crate.dae\"/></Item>", "must be a file below"},
        {"<Item><Mesh File=\"/tmp/Crate.dae\"/></Item>", "must be a file below"},
        {"<Item><Mesh File=\"C:\\Crate.dae\"/></Item>", "must be a file below"},
        {"<Item><Mesh File=\"Gone.dae\"/></Item>", "no mesh source"},
        {"<Item/>", "has no Mesh"},
        {"<Item>" + mesh + "<CharPhyCustom EyesHeight=\"2\"/></Item>", "for Character items only"},
        {"<Item Type=\"Character\">" + mesh + "<CharPhyCustom SpeedCoef=\"fast\"/></Item>", "is not a number"},
        {"<Item Type=\"Character\">" + mesh + "<CharPhyCustom Radius=\"1\"/></Item>", "unknown attribute"},
        {"<Item Collection=\"Atlantis\">" + mesh + "</Item>", "unknown collection \"Atlantis\""},
        {"<Item Collection=\"wexa\">" + mesh + "</Item>", "unknown collection \"wexa\""},
        {"<Item>" + mesh + "<Placement Size=\"1\"/></Item>", "unknown attribute \"Size\" of Placement"},
        {"<Item>" + mesh + "<Placement Cube_Size=\"wide\"/></Item>", "is not a number"},
        {"<Item>" + mesh + "<Placement Cube_Center=\"1 2\"/></Item>", "is not three numbers"},
        {"<Item>" + mesh + "<Placement YawOnly=\"yes\"/></Item>", "is not 0 or 1"},
        {"<Item>" + mesh + "<ParticleAlive Pos=\"0 0 0\"/></Item>", "ParticleAlive has no File"},
        {"<Item>" + mesh + "<ParticleAlive File=\"..\\Smoke.hvk\"/></Item>", "must be a file below"},
        {"<Item>" + mesh + "<ParticleAlive File=\"Effects/../Smoke.hvk\"/></Item>", "must be a file below"},
        {"<Item>" + mesh + "<ParticleAlive File=\"a.hvk\" Pos=\"x\"/></Item>", "is not three numbers"},
    };
    for (const auto& test : cases)
    {
        const fs::path description = Work() / "Props" / "Bad.Item.xml";
        // Removing the file left by the previous case matters for the entry with empty text, which
        // has to find no description at all.
        fs::remove(description);
        if (!test.Text.empty())
            WriteFile(description, test.Text);
        const SRun run = Item({"Props\\Bad.Item.xml"});
        EXPECT_EQ(run.ExitCode, 1) << test.Text << run.Out << run.Err;
        EXPECT_NE(run.Out.find(test.Line), std::string::npos) << test.Text << ": " << run.Out;
        // The program may not report a file as made in a run that fails, whatever the reason.
        EXPECT_EQ(run.Out.find("Created"), std::string::npos) << test.Text << ": " << run.Out;
    }
    // These two are refused for the argument itself: one leaves the work folder, the other doesn't
    // end in ".Item.xml".
    EXPECT_EQ(Item({"../Crate.Item.xml"}).ExitCode, 1);
    EXPECT_EQ(Item({"Props\\Crate.dae"}).ExitCode, 1);
    EXPECT_TRUE(ReadFile(Out("Crate.Item.hvk")) == before);
}

// Text that the item file's compression cannot shrink: a long description
// makes the item file large while the mesh stays as it was.
std::string Letters(size_t count)
{
    // A linear congruential generator with a fixed start gives the same text on every run. The u32
    // arithmetic wraps, which is well defined for unsigned types, and the upper 16 bits are used
    // because the low bits of such a generator repeat after short periods. The first step gives
    // 1103527590; shifted right by 16 that is 16838, and 16838 % 26 = 16, the letter "q".
    std::string text;
    for (u32 state = 1; text.size() < count;)
    {
        state = state * 1103515245u + 12345u;
        text.push_back(char('a' + (state >> 16) % 26));
    }
    return text;
}

TEST_F(ImporterItemTest, AWriteThatFailsMidwayRemovesWhatTheRunMadeAndKeepsTheOldItem)
{
    ASSERT_EQ(Item({"Props\\Crate.Item.xml"}).ExitCode, 0);
    // The outputs are written textures first, then the mesh, the shapes and
    // the item: a small shape made again and an item too large for the limit
    // give a failure after a file was written.
    const rlim_t limit = 2048;
    // The shape has to be below the limit so that it can be written, and absent so that the run
    // has a reason to write it. Without both, the run would fail before it had made anything to
    // take back.
    const fs::path shape = Out("CrateTrigger.Shape.hvk");
    const fs::path item = Out("Crate.Item.hvk");
    ASSERT_LT(fs::file_size(shape), limit);
    fs::remove(shape);
    const std::string oldItem = ReadFile(item);
    const fs::file_time_type oldTime = fs::last_write_time(item);
    // The listing is taken after the shape was removed, so an equal listing after the failed run
    // also means that the shape is gone again. It is sorted because directory order is
    // unspecified.
    std::vector<fs::path> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(item.parent_path()))
        before.push_back(entry.path());
    std::sort(before.begin(), before.end());
    WriteFile(Work() / "Props" / "Crate.Item.xml",
              "<Item Description=\"" + Letters(3 * limit) + "\"><Mesh File=\"Crate.dae\"/></Item>");

    // Run is called directly because the Item helper cannot pass a limit.
    const SRun failed = Run(ProgramInInstall, {"Item", "Props\\Crate.Item.xml"}, Folder, limit);
    EXPECT_EQ(failed.ExitCode, 1) << failed.Out << failed.Err;
    // The failure has to be the item's own; a failure at the shape would also give exit code 1 but
    // would not test the clean-up.
    EXPECT_NE(failed.Out.find("cannot write Props\\Crate.Item.hvk"), std::string::npos) << failed.Out;
    EXPECT_EQ(failed.Out.find("Created"), std::string::npos) << "no line names a file taken back: " << failed.Out;
    EXPECT_FALSE(fs::exists(shape)) << "the shape the run made again is removed";
    EXPECT_TRUE(ReadFile(item) == oldItem);
    // An unchanged time shows more than equal bytes do: the old item didn't come back as a newly
    // written copy with a new date.
    EXPECT_EQ(fs::last_write_time(item), oldTime);
    std::vector<fs::path> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(item.parent_path()))
        after.push_back(entry.path());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "no kept or temporary file is left";

    // Without the limit the same run writes both, so the failure was the item's.
    const SRun done = Item({"Props\\Crate.Item.xml"});
    EXPECT_EQ(done.ExitCode, 0) << done.Out << done.Err;
    // The order of the two lines confirms what the failed run relied on: the shape is written
    // before the item.
    EXPECT_TRUE(HasLinesInOrder(done.Out, {"Created Props\\CrateTrigger.Shape.hvk", "Created Props\\Crate.Item.hvk"}))
        << done.Out;
    // The finished item is above the limit, which shows that the size was enough to stop the
    // earlier write.
    EXPECT_GT(fs::file_size(item), limit);
}

} // namespace
