// The StaticObject command end to end: the program run in a temporary
// installation on the sample's crate; the item it writes loads back as an
// Ornament whose models name the mesh's outputs by path. The Item command's
// tests are in ImporterItemTest.cpp.
#include "ImporterSampleEngineSupport.h"

#include "ClassicBufferMemory.h"
#include "GameItemModel.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameTestEnvironment.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// Casts each character to char, so the result is exact only for plain ASCII names such as the ones
// compared here.
std::string Narrow(const CFastStringInt& text)
{
    std::string out;
    for (u32 i = 0; i < text.GetLength(); i++)
        out.push_back(char(text.GetText()[i]));
    return out;
}

class ImporterStaticObjectTest : public ImporterSampleEngineTest
{
protected:
    // The program writes its outputs below User in the same subfolder the source has below the
    // work folder, so Props\Crate.dae ends up in User\Props.
    fs::path Out(const std::string& name) const { return Install / "User" / "Props" / name; }

    SRun StaticObject(const std::vector<std::string>& args) { return Command("StaticObject", args); }
};

TEST_F(ImporterStaticObjectTest, TheCrateBecomesAnOrnamentOverItsMeshAndASecondRunWritesNothing)
{
    const SRun run = StaticObject({"Props\\Crate.dae"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    for (const char* name : {"Crate.Mesh.hvk", "Crate.Item.hvk"})
        EXPECT_NE(run.Out.find(std::string("Created Props\\") + name), std::string::npos) << run.Out;

    // The item is loaded from a memory copy of its bytes, by the engines that SetUp started in
    // this process, so the check covers what the program really wrote to disk.
    const std::string bytes = ReadFile(Out("Crate.Item.hvk"));
    CClassicBufferMemory memory;
    memory.Write(bytes.data(), u32(bytes.size()));
    CMwNod* nod = nullptr;
    ASSERT_TRUE(SystemArchiveNod_LoadFromMemory(memory, &nod, true));
    // Holds a reference to the loaded nod until the test ends; the raw pointers item, vis and phy
    // below all lead into it.
    CMwNodRef held(nod);
    const CGameItemModel* item = MwNod_Cast<CGameItemModel>(nod);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemType, GameItemType_Ornament);
    EXPECT_EQ(Narrow(item->Name), "Crate");
    EXPECT_EQ(item->EntityModelEdition, nullptr) << "the new item's edition is not saved";
    const auto* vis = MwNod_Cast<CGameObjectVisModel>(item->VisModel);
    const auto* phy = MwNod_Cast<CGameObjectPhyModel>(item->PhyModel);
    ASSERT_NE(vis, nullptr);
    ASSERT_NE(phy, nullptr);
    // The reference holds only the file name, without Props, although the mesh lies in that folder
    // beside the item.
    EXPECT_EQ(Narrow(vis->Mesh.Text), "Crate.Mesh.hvk");
    EXPECT_EQ(vis->PhyCompanion, phy);
    EXPECT_NE(item->EntityModel, nullptr) << "an entity item read back gets its entity model";

    // Out("") ends in a separator, so its parent_path is the Props folder itself. The times are
    // stored by position in the directory walk, and the second walk compares them in the same
    // order.
    std::vector<fs::file_time_type> times;
    for (const fs::directory_entry& entry : fs::directory_iterator(Out("").parent_path()))
        times.push_back(fs::last_write_time(entry.path()));
    const SRun again = StaticObject({"Props\\Crate.dae"});
    EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    EXPECT_EQ(again.Out.find("Created"), std::string::npos) << again.Out;
    size_t i = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(Out("").parent_path()))
    {
        // A file added by the second run would make the walk longer than the recorded times; this
        // stops the test before times is read past its end.
        ASSERT_LT(i, times.size());
        EXPECT_EQ(fs::last_write_time(entry.path()), times[i++]) << entry.path();
    }
}

TEST_F(ImporterStaticObjectTest, BadSourcesAreOneLineAFailureAndNoItem)
{
    // Line is looked up as a part of the output, so an entry may hold just the telling piece of a
    // message.
    const struct
    {
        std::string Argument;
        std::string Line;
    } cases[] = {
        {"../Outside.dae", "the source \"../Outside.dae\" is not below the work folder"},
        {"/abs/Crate.dae", "the source \"/abs/Crate.dae\" is an absolute path"},
        {"Props\\Missing.dae", "no source Props\\Missing.dae in the work folder"},
        {"Props\\Crate.MeshParams.xml", "is not a mesh source"},
    };
    for (const auto& test : cases)
    {
        const SRun run = StaticObject({test.Argument});
        EXPECT_EQ(run.ExitCode, 1) << test.Argument << run.Out << run.Err;
        EXPECT_NE(run.Out.find(test.Line), std::string::npos) << test.Argument << ": " << run.Out;
    }
    // A run without a source argument fails as well, and the check below covers this run together
    // with the four cases.
    EXPECT_EQ(StaticObject({}).ExitCode, 1);
    EXPECT_FALSE(fs::exists(Out("Crate.Item.hvk")));
}

} // namespace
