// An item made from an archetype: its customisations change copies of the
// archetype's models, never the shared ones, and a custom skin folder gives
// the item its own skin.
#include "GameItemModel.h"

#include "../system/SystemEngineFixture.h"
#include "FunctionEngine.h"
#include "GameTestEnvironment.h"
#include "MwNodRef.h"
#include "MwRefBufferSelect.h"
#include "PlugCharPhyModel.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugCharVisModel.h"
#include "PlugCharVisModelCustom.h"
#include "PlugEngine.h"
#include "PlugGameSkin.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainWagonModelCustom.h"
#include "SystemDataRoots.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

namespace {

// The character models hold key curves: the Function classes are needed to copy them.
::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CEngineTestEnvironment({SystemEngine_RegisterClasses, FunctionEngine_RegisterClasses,
                                PlugEngine_RegisterClasses, ScriptEngine_RegisterClasses,
                                GameEngine_RegisterClasses},
                               {}));

class GameItemArchetypeTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        Base.Set(new CGameItemModel());
        Item.Set(new CGameItemModel());
    }
    void TearDown() override
    {
        Item.Set(nullptr);
        Base.Set(nullptr);
        SystemEngineFixture::TearDown();
    }

    CGameItemModel* Archetype() { return static_cast<CGameItemModel*>(Base.Nod); }
    CGameItemModel* Made() { return static_cast<CGameItemModel*>(Item.Nod); }

    // The item's archetype is Base, already loaded (the path kept).
    void InitFromBase()
    {
        Made()->ArchetypeRef.Text.SetAscii("Base.Item.hvk", 13);
        Made()->ArchetypeRef.SMwParamDataRef::SetNod(Archetype());
        ASSERT_EQ(Made()->InitFromArchetype(), 1u);
        ASSERT_EQ(Made()->ArchetypeCache, Archetype());
    }

    // custom (a new nod) becomes the item's physics or visual custom.
    template <class T>
    T* Custom(CMwNod*& slot)
    {
        CMwNodRef held(new T());
        MwNod_SetRef(slot, held.Nod);
        return static_cast<T*>(held.Nod);
    }

    CMwNodRef Base;
    CMwNodRef Item;
};

TEST_F(GameItemArchetypeTest, AWagonCustomGivesACopyItsSpeed)
{
    CMwNodRef wagon(new CPlugTrainWagonModel());
    MwNod_SetRef(Archetype()->PhyModel, wagon.Nod);
    Custom<CPlugTrainWagonModelCustom>(Made()->PhyModelCustom)->Speed = 42.0f;
    InitFromBase();
    CPlugTrainWagonModel* copy = MwNod_Cast<CPlugTrainWagonModel>(Made()->PhyModel);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, wagon.Nod);
    EXPECT_EQ(copy->Motion.Speed, 42.0f);
    EXPECT_EQ(static_cast<CPlugTrainWagonModel*>(wagon.Nod)->Motion.Speed, 15.0f) << "the shared wagon is kept";
}

TEST_F(GameItemArchetypeTest, ACharacterVisualCustomAppliesOnlyWithItsFlag)
{
    CMwNodRef vis(new CPlugCharVisModel());
    MwNod_SetRef(Archetype()->VisModel, vis.Nod);
    CPlugCharVisModelCustom* custom = Custom<CPlugCharVisModelCustom>(Made()->VisModelCustom);
    InitFromBase();
    EXPECT_EQ(Made()->VisModel, vis.Nod) << "a custom without its flag changes nothing";

    Item.Set(new CGameItemModel());
    custom = Custom<CPlugCharVisModelCustom>(Made()->VisModelCustom);
    custom->Flag = 1;
    InitFromBase();
    EXPECT_NE(Made()->VisModel, vis.Nod);
    EXPECT_NE(MwNod_Cast<CPlugCharVisModel>(Made()->VisModel), nullptr);
}

TEST_F(GameItemArchetypeTest, ACharacterPhysicsCustomMakesANewSelectionOfOneCopy)
{
    CMwNodRef select(new CMwRefBufferSelect());
    CMwNodRef first(new CPlugCharPhyModel());
    CMwNodRef second(new CPlugCharPhyModel());
    CMwRefBufferSelect* shared = static_cast<CMwRefBufferSelect*>(select.Nod);
    shared->AddNod(first.Nod);
    shared->AddNod(second.Nod);
    shared->Cur = 1;
    MwNod_SetRef(Archetype()->PhyModel, select.Nod);
    Custom<CPlugCharPhyModelCustom>(Made()->PhyModelCustom)->Radius = 0.3f;
    InitFromBase();
    CMwRefBufferSelect* fresh = MwNod_Cast<CMwRefBufferSelect>(Made()->PhyModel);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, shared);
    ASSERT_EQ(fresh->GetCount(), 1u);
    EXPECT_EQ(fresh->Cur, 1u) << "the selection word is the old one's";
    EXPECT_NE(MwNod_Cast<CPlugCharPhyModel>(fresh->Nods.Items[0]), nullptr);
    EXPECT_NE(fresh->Nods.Items[0], second.Nod);
    EXPECT_EQ(shared->GetCount(), 2u);

    // A selection whose current entry is not a character model is kept.
    shared->Cur = 5;
    Item.Set(new CGameItemModel());
    Custom<CPlugCharPhyModelCustom>(Made()->PhyModelCustom);
    InitFromBase();
    EXPECT_EQ(Made()->PhyModel, select.Nod);
}

TEST_F(GameItemArchetypeTest, ACustomSkinFolderGivesTheItemItsOwnSkin)
{
    CMwNodRef skinRef(new CPlugGameSkin());
    CPlugGameSkin* skin = static_cast<CPlugGameSkin*>(skinRef.Nod);
    skin->DirName = CFastString("Base");
    skin->Text1 = CFastString("One");
    skin->SkinFlag = 1;
    ASSERT_TRUE(skin->SetEntryCount(1));
    skin->Names.Items[0] = CFastString("Diffuse");
    skin->ClassIds.Items[0] = 0x09011000u;
    skin->EntryFlags.Items[0] = 1;
    Archetype()->SetSkin(skin);

    InitFromBase();
    EXPECT_EQ(Made()->Skin, skin) << "without a custom folder the skin is shared";

    Item.Set(new CGameItemModel());
    Made()->SkinDirNameCustom = CFastString("Mine");
    InitFromBase();
    const CPlugGameSkin* own = MwNod_Cast<CPlugGameSkin>(Made()->Skin);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, skin);
    EXPECT_STREQ(own->DirName.GetText(), "Mine");
    EXPECT_STREQ(own->Text1.GetText(), "One");
    ASSERT_EQ(own->GetEntryCount(), 1u);
    EXPECT_STREQ(own->Names.Items[0].GetText(), "Diffuse");
    EXPECT_EQ(own->ClassIds.Items[0], 0x09011000u);
    EXPECT_EQ(own->EntryFlags.Items[0], 1u);
    EXPECT_EQ(own->SkinFlag, 1u);
    EXPECT_STREQ(skin->DirName.GetText(), "Base") << "the archetype's skin is kept";
}

TEST_F(GameItemArchetypeTest, AnArchetypeWithoutASkinTakesTheOneInItsFileHeader)
{
    SetDiskRoots();
    Engine->SetGameDataFolder(RootOf(SystemFidRoot_User));
    CMwNodRef skinRef(new CPlugGameSkin());
    static_cast<CPlugGameSkin*>(skinRef.Nod)->DirName = CFastString("Stored");
    Archetype()->SetSkin(static_cast<CPlugGameSkin*>(skinRef.Nod));
    CSystemFid* file = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Base.Item.hvk").GetView());
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(file, Archetype(), 0, false));
    // Saving takes no reference from the item: the skin lives on in skinRef.
    Archetype()->SetSkin(nullptr); // as an archetype whose body holds none

    InitFromBase();
    const CPlugGameSkin* read = MwNod_Cast<CPlugGameSkin>(Archetype()->Skin);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, skinRef.Nod);
    EXPECT_STREQ(read->DirName.GetText(), "Stored");
    EXPECT_EQ(Made()->Skin, Archetype()->Skin);
    Engine->DetachNodFromItsFid(Archetype());
}

// An archetype named by a path is looked up from the item's own place: its
// folder and the root kinds it may search.
class GameItemArchetypeLookupTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        SetDiskRoots();
        Engine->SetGameDataFolder(RootOf(SystemFidRoot_User));
        WriteNative("Data/.keep", "");
        Roots.Init(nullptr, 0, -1);
        Roots.SetRoots(RootOf(SystemFidRoot_Data), RootOf(SystemFidRoot_User));
        BaseFid = SavedNod(":user:\\Items\\Base.Item.hvk", new CGameItemModel());
    }

    // InitFromArchetype of a new item whose context is folder and mask.
    u32 InitFrom(const char* path, CSystemFids* folder, u32 mask, CMwNodRef& item)
    {
        item.Set(new CGameItemModel());
        CGameItemModel* made = static_cast<CGameItemModel*>(item.Nod);
        made->ResolveContext.Folder = folder;
        made->ResolveContext.RootMask = mask;
        made->ArchetypeRef.Text = TestWide(path);
        return made->InitFromArchetype();
    }

    CSystemDataRoots Roots;
    CSystemFid* BaseFid = nullptr;
};

TEST_F(GameItemArchetypeLookupTest, ThePathIsReadFromTheItemsFolderAndRootKinds)
{
    struct SCase
    {
        const char* Path;
        bool FromItems; // the context's folder is the archetype's, else none
        u32 Mask;
        u32 Answer;
    };
    const SCase cases[] = {
        {"./Base.Item.hvk", true, 15, 1},
        {"Items\\Base.Item.hvk", false, 0, 1},  // a context never set searches every root
        {"Items\\Base.Item.hvk", false, 8, 1},  // the user root only
        {"Items\\Base.Item.hvk", false, 1, 0},  // the data root only: not there
        {"../../Base.Item.hvk", true, 15, 0},   // above the root: refused
        {"Items\\Other.Item.hvk", false, 15, 0},
    };
    CSystemFids* items = BaseFid->Parent;
    for (const SCase& c : cases)
    {
        CMwNodRef item;
        EXPECT_EQ(InitFrom(c.Path, c.FromItems ? items : nullptr, c.Mask, item), c.Answer) << c.Path << " " << c.Mask;
        const CGameItemModel* made = static_cast<CGameItemModel*>(item.Nod);
        const CGameItemModel* archetype = MwNod_Cast<CGameItemModel>(made->ArchetypeCache);
        EXPECT_EQ(archetype != nullptr, c.Answer == 1u) << c.Path;
        if (!archetype)
            continue;
        // The archetype lies under the user root (kind 3): it may search kinds 0 to 3.
        EXPECT_EQ(archetype->ResolveContext.Folder, items);
        EXPECT_EQ(archetype->ResolveContext.RootMask, 15u);
    }
}

} // namespace
