// Data roots and relative file names: the table of roots and item folders,
// search lists and classification, relative names resolved (with their
// messages) and refused when they would leave the roots, and names made back
// from fids.
#include "SystemDataRoots.h"

#include "RelFileName.h"
#include "SystemEngine.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"

#include <gtest/gtest.h>

#include <string>

// The two nod classes exist for their ids: asking for one class while the file holds the other
// gives the wrong-type cases below.
class CTestRootsTexture : public CMwNod
{
    MW_DECLARE_CLASS(CTestRootsTexture, CMwNod)
public:
    CTestRootsTexture() = default;
};
class CTestRootsMesh : public CMwNod
{
    MW_DECLARE_CLASS(CTestRootsMesh, CMwNod)
public:
    CTestRootsMesh() = default;
};

constexpr u32 TextureId = 0x2D071000;
constexpr u32 MeshId = 0x2D072000;

MW_DEFINE_CLASS(CTestRootsTexture, TextureId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestRootsTexture);
MW_DEFINE_CLASS(CTestRootsMesh, MeshId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestRootsMesh);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CSystemEngineEnvironment({&CTestRootsTexture::ClassInfo, &CTestRootsMesh::ClassInfo}));

CFastStringInt W(const std::string& text)
{
    return TestWide(text);
}

// Bit k of kindMask stands for kind k, so 9 (1 + 8) puts the item under kinds 0 and 3, and 8 under
// kind 3 only. Both path fields are filled from the same text so that they agree.
SystemDataRootItem Item(u32 kindMask, const char* literal, const char* path)
{
    SystemDataRootItem item;
    item.kindMask = kindMask;
    item.literal = literal;
    item.path8.Set(path);
    item.path16 = W(path);
    return item;
}

// Kind 0 on ":data:\", kind 3 on ":user:\", the items Media (both), Skins
// (user only), one without a literal, and Scripts (both).
class SystemDataRootsTest : public SystemEngineFixture
{
protected:
    // The order matters: the base fixture starts first, the disk roots are set and their folders
    // made, and only then are the root fids fetched. Init describes the items before SetRoots
    // gives the table the two folders to attach them to.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        for (const char* folder : {"Data", "User", "Shared", "Resource"})
            WriteNative(std::string(folder) + "/.keep", "");
        Data = RootOf(SystemFidRoot_Data);
        User = RootOf(SystemFidRoot_User);
        const SystemDataRootItem items[] = {Item(9, "Media", "Media\\Images\\"), Item(8, "Skins", "Skins\\"),
                                            Item(9, nullptr, "Hidden\\"), Item(9, "Scripts", "Scripts\\")};
        // Four items and the kind mask 9. An item's position in the array is the index that
        // GetRoot and FindScriptFid take later: Media is 0, Skins 1, the one without a literal 2,
        // Scripts 3. Reordering the array breaks those tests.
        Roots.Init(items, 4, 9);
        Roots.SetRoots(Data, User);
    }

    // A file on disk below a root folder ("User/Items/a.dds"), and its fid.
    CSystemFid* File(const std::string& path, const char* content = "x")
    {
        // The file is written before the fid is looked up, so the lookup meets a file that really
        // exists. A path with another prefix is still written, but gives a null fid.
        WriteNative(path, content);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        CSystemFids* folder = path.rfind("User/", 0) == 0     ? User
                              : path.rfind("Data/", 0) == 0   ? Data
                              : path.rfind("Shared/", 0) == 0 ? RootOf(SystemFidRoot_Shared)
                                                              : nullptr;
        // Drops the root's name and turns the rest into an engine path: "User/Items/a.dds" becomes
        // "Items\a.dds", taken relative to the User folder.
        std::string rest = path.substr(path.find('/') + 1);
        for (char& c : rest)
            if (c == '/')
                c = '\\';
        return folder ? folder->GetFidByPath(W(rest).GetView(), true) : nullptr;
    }

    // The reference for names read from the describing file fid.
    RelFileNameRef RefOf(const CSystemFid* fid)
    {
        // A default reference serves as the starting point; the fid then decides the mask and
        // folder written to the second one.
        RelFileNameRef start;
        RelFileNameRef ref;
        CSystemDataRoots_MaskFromFid(start, ref, fid);
        return ref;
    }

    std::string Where(const CSystemFid* fid)
    {
        // Null gets a printable form because failure messages call this on lookups that found
        // nothing.
        if (!fid)
            return "<null>";
        CFastStringInt name;
        fid->GetFullName(name, true, true);
        return TestUtf8(name);
    }

    CSystemDataRoots Roots;
    CSystemFids* Data = nullptr;
    CSystemFids* User = nullptr;
};

} // namespace

TEST_F(SystemDataRootsTest, ItemFoldersAreAttachedUnderTheirRoots)
{
    EXPECT_EQ(CSystemDataRoots_GetActive(), &Roots);
    // The mask given to Init is kept as it was. The state array holds one entry more than the four
    // items.
    EXPECT_EQ(Roots.current, 9);
    EXPECT_EQ(Roots.itemState.Count, 5u);
    EXPECT_EQ(Roots.GetRoot(0, SystemDataRoot_DefaultRoot), Data);
    EXPECT_EQ(Roots.GetRoot(3, SystemDataRoot_DefaultRoot), User);
    // Kind 1 has no folder because mask 9 holds only bits 0 and 3. Asking for NoRoot gives null
    // even for kind 0, whose root folder is set.
    EXPECT_EQ(Roots.GetRoot(1, SystemDataRoot_DefaultRoot), nullptr);
    EXPECT_EQ(Roots.GetRoot(0, SystemDataRoot_NoRoot), nullptr);
    EXPECT_EQ(Roots.GetRoot(4, SystemDataRoot_DefaultRoot), nullptr);
    EXPECT_EQ(Roots.GetRoot(0, 17), nullptr) << "beyond the items";

    CSystemFids* media0 = Roots.GetRoot(0, 0);
    CSystemFids* media3 = Roots.GetRoot(3, 0);
    ASSERT_NE(media0, nullptr);
    ASSERT_NE(media3, nullptr);
    // The table must hand out the very folder that the tree holds under that path, not a second
    // object for it.
    EXPECT_EQ(Data->GetFolderByPath(W("Media\\Images\\").GetView(), false), media0);
    EXPECT_TRUE(media0->IsPinned());
    EXPECT_TRUE(media3->IsPinned());
    EXPECT_TRUE(ExistsNative("User/Media/Images")) << "the user's item folders are made on disk";
    EXPECT_FALSE(ExistsNative("Data/Media")) << "the root folder's are not";
    EXPECT_EQ(Roots.GetRoot(0, 1), nullptr) << "Skins exists under the user folder only";
    EXPECT_NE(Roots.GetRoot(3, 1), nullptr);
    // This item has mask 9, so the missing literal alone keeps it from both kinds.
    EXPECT_EQ(Roots.GetRoot(0, 2), nullptr) << "an item without a literal is skipped";
    EXPECT_EQ(Roots.GetRoot(3, 2), nullptr);

    {
        // This table is never initialised, so neither its construction nor its destruction at the
        // end of the block may disturb the active one.
        CSystemDataRoots other;
        EXPECT_EQ(CSystemDataRoots_GetActive(), &Roots) << "only Init makes a table active";
    }
    EXPECT_EQ(CSystemDataRoots_GetActive(), &Roots);
}

TEST_F(SystemDataRootsTest, SearchListsFollowTheMaskInSearchOrder)
{
    struct Case
    {
        u32 mask;
        std::vector<CSystemFids*> folders;
    };
    // The user folder (kind 3) comes before the root folder (kind 0). Mask 6 selects kinds 1 and
    // 2, which have no folder, so its list is empty. Mask 20 lies above the largest four-kind
    // mask, 15, and gives the same list as 15.
    const Case cases[] = {{15, {User, Data}}, {1, {Data}}, {8, {User}}, {6, {}}, {20, {User, Data}}};
    for (const Case& c : cases)
    {
        const SystemDataRootSearchList& list = Roots.GetSearchList(c.mask);
        EXPECT_EQ(std::vector<CSystemFids*>(list.folders, list.folders + list.count), c.folders) << c.mask;
    }
    // The reference holds no table of its own: it asks the active one, which SetUp made Roots.
    // Mask 1 leaves just the root folder.
    RelFileNameRef ref;
    ref.rootMask = 1;
    EXPECT_EQ(ref.GetSearchList().count, 1u);
}

TEST_F(SystemDataRootsTest, FilesAreClassifiedByTheRootTheyLieUnder)
{
    CSystemFid* underData = File("Data/Items/Cars/desc.xml");
    CSystemFid* underUser = File("User/Items/desc.xml");
    CSystemFid* outside = File("Shared/desc.xml");
    struct Case
    {
        const CSystemFid* fid;
        u32 kind;
        const char* relative;
        u32 mask;
    };
    // The relative name runs from the root down to and including the file name. A file under no
    // root has no kind and an empty relative name, yet its reference still keeps the full mask 15.
    const Case cases[] = {
        {underData, 0, "Items\\Cars\\desc.xml", 1}, // only kind 0 may be searched from there
        {underUser, 3, "Items\\desc.xml", 15},
        {outside, SystemDataRoot_NoKind, "", 15},
    };
    for (const Case& c : cases)
    {
        CFastStringInt relative;
        EXPECT_EQ(Roots.GetKindOfFid(c.fid, relative, SystemDataRoot_DefaultRoot), c.kind) << Where(c.fid);
        EXPECT_EQ(TestUtf8(relative), c.relative) << Where(c.fid);
        const RelFileNameRef ref = RefOf(c.fid);
        EXPECT_EQ(ref.rootMask, c.mask) << Where(c.fid);
        EXPECT_EQ(ref.folder, c.fid->Parent);
    }
    // The folder does lie under the user root, but mask 1 admits kind 0 only, so the match does
    // not count.
    EXPECT_EQ(Roots.GetKindOfFolder(underUser->Parent, 1), SystemDataRoot_NoKind) << "kind 3 not in the mask";
    EXPECT_EQ(Roots.GetKindOfFolder(nullptr, 15), SystemDataRoot_NoKind);
    CFastStringInt relative;
    EXPECT_EQ(Roots.GetKindOfFid(nullptr, relative, 0), SystemDataRoot_NoKind);
}

// Each case reads a name as if it stood in the reader file, whose folder and root mask come from
// RefOf. A name starting with "./" or "../" is taken from the reader's folder, one starting with a
// slash from the roots, and a bare name can match below the reader's place or directly in a root.
TEST_F(SystemDataRootsTest, RelativeNamesResolveWithTheirMessages)
{
    CSystemFid* desc = File("User/Items/Cars/desc.xml");
    CSystemFid* nextTo = File("User/Items/Cars/a.dds");
    // These two copies share their name with the file next to the reader, so "./a.dds" must not
    // fall through to the roots.
    File("User/a.dds");
    File("Data/a.dds");
    CSystemFid* inBoth = File("User/c.dds");
    File("Data/c.dds");
    CSystemFid* dataOnly = File("Data/d.dds");
    CSystemFid* skin = File("User/Skins/s.dds");
    CSystemFid* up = File("User/Items/u.dds");
    CSystemFid* mediaDesc = File("Data/Media/desc.xml");
    CSystemFid* besideMedia = File("Data/Media/b.dds");
    CSystemFid* rootDesc = File("User/desc.xml");
    CSystemFid* outsideDesc = File("Shared/desc.xml");
    CSystemFid* mesh = File("User/m.mesh");
    // The cached class id is set by hand, so the class checks compare against MeshId.
    mesh->ClassIdCache = MeshId;

    struct Case
    {
        const char* what;
        CSystemFid* reader;
        const char* name;
        CSystemFid* expected;
        const char* message;
        bool quiet = false;
        u32 wantedClass = 0;
    };
    // Quiet drops only the not-found message; a wrong class is reported either way. A not-found
    // message quotes the name as searched, so "x.dds" read from Items\Cars shows as
    // "Items\Cars\x.dds" and "./x.dds" as ".\x.dds". In "a\..\..\b" the first ".." returns to the
    // root and the second would leave it. An empty name gives null without a message.
    const Case cases[] = {
        {"next to the reader", desc, "./a.dds", nextTo, ""},
        {"next to the reader, backslash", desc, ".\\a.dds", nextTo, ""},
        {"up one folder", desc, "../u.dds", up, ""},
        {"a bare name: the user folder first", desc, "c.dds", inBoth, ""},
        {"a bare name: then the root folder", desc, "d.dds", dataOnly, ""},
        {"anchored at a root", desc, "\\Skins\\s.dds", skin, ""},
        {"anchored with slashes", desc, "/Skins/s.dds", skin, ""},
        {"the reader's place below its root", mediaDesc, "b.dds", besideMedia, ""},
        {"not found below the reader's place", desc, "x.dds", nullptr, "File not found: 'Items\\Cars\\x.dds'\r\n"},
        {"not found, quiet", desc, "x.dds", nullptr, "", true},
        {"not found next to the reader", desc, "./x.dds", nullptr, "File not found: '.\\x.dds'\r\n"},
        {"climbing above the root", rootDesc, "a\\..\\..\\b", nullptr, "Cannot go up above folder 'a\\..\\..\\b'\r\n"},
        {"a reader outside every root", outsideDesc, "zz.dds", nullptr, "Data root not found for 'zz.dds'\r\n"},
        {"a file of the wrong class", desc, "\\m.mesh", nullptr, "Wrong file type: 'm.mesh'\r\n", false, TextureId},
        {"the wrong class, quiet too", desc, "\\m.mesh", nullptr, "Wrong file type: 'm.mesh'\r\n", true, TextureId},
        {"the wanted class", desc, "m.mesh", mesh, "", false, MeshId},
        {"an empty name", desc, "", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        CFastStringInt errors;
        CSystemFid* found =
            RelFileName_ResolveFid(RefOf(c.reader), W(c.name).GetView(), c.wantedClass, c.quiet, &errors, false);
        EXPECT_EQ(found, c.expected) << c.what << ": " << Where(found);
        EXPECT_EQ(TestUtf8(errors), c.message) << c.what;
    }
}

TEST_F(SystemDataRootsTest, NamesThatWouldLeaveTheRootsAreRefused)
{
    // The file outside really exists, so a name that got out would find something. Its namesake in
    // the user folder would be found if the climbing parts were merely dropped. Either way the
    // null check fails.
    WriteNative("secret.dds", "outside every root");
    WriteNative("User/secret.dds", "inside");
    CSystemFid* desc = File("User/Items/Cars/desc.xml");
    CSystemFid* twoUp = File("User/a.dds");
    struct Case
    {
        const char* name;
        const char* message;
    };
    // The reader sits two folders below the user root, so a third ".." leaves it.
    // "Items\..\..\secret.dds" is refused despite that depth, since counted from a root it climbs
    // one too far. Drive letters, root prefixes and server paths get the other message, even with
    // "./" in front. The messages quote these names with their slashes unchanged.
    const Case cases[] = {
        {"../../../secret.dds", "Cannot go up above folder '../../../secret.dds'\r\n"},
        {"./../../../../secret.dds", "Cannot go up above folder './../../../../secret.dds'\r\n"},
        {"\\..\\secret.dds", "Cannot go up above folder '\\..\\secret.dds'\r\n"},
        {"Items\\..\\..\\secret.dds", "Cannot go up above folder 'Items\\..\\..\\secret.dds'\r\n"},
        {"C:\\Windows\\secret.dds", "Data root not found for 'C:\\Windows\\secret.dds'\r\n"},
        {"C:secret.dds", "Data root not found for 'C:secret.dds'\r\n"},
        {":user:\\secret.dds", "Data root not found for ':user:\\secret.dds'\r\n"},
        {"\\\\server\\share\\secret.dds", "Data root not found for '\\\\server\\share\\secret.dds'\r\n"},
        {"./C:/secret.dds", "Data root not found for './C:/secret.dds'\r\n"},
    };
    for (const Case& c : cases)
    {
        // Creating must be refused as well, otherwise a bad name could add folders to the tree.
        for (bool create : {false, true})
        {
            CFastStringInt errors;
            EXPECT_EQ(RelFileName_ResolveFid(RefOf(desc), W(c.name).GetView(), 0, true, &errors, create), nullptr)
                << c.name;
            EXPECT_EQ(TestUtf8(errors), c.message) << c.name << " (reported even when quiet)";
        }
    }
    // Two steps up from Items\Cars end exactly at the user folder. The error string may be null.
    EXPECT_EQ(RelFileName_ResolveFid(RefOf(desc), W("../../a.dds").GetView(), 0, false, nullptr, false), twoUp)
        << "up to the root itself is allowed";
    EXPECT_EQ(User->Parent, nullptr);
    // With create set, "C:\Windows\secret.dds" must not have left a Windows folder below the user
    // root.
    EXPECT_EQ(User->GetFolderByPath(W("Windows\\").GetView(), false), nullptr) << "nothing was created";
}

TEST_F(SystemDataRootsTest, MessagesAlsoReachTheErrorReportListener)
{
    struct CRecorder : ISystemErrorReportListener
    {
        // The text is copied by its given length, so the recorder does not depend on a terminator.
        void OnErrorReport(const char* text, u32 length) override { Texts += std::string(text, length); }
        std::string Texts;
    } recorder;
    CSystemFid* desc = File("User/Items/Cars/desc.xml");
    SystemEngine_SetErrorReportListener(&recorder);
    // The call is quiet and passes no error string, so the listener is the only place where the
    // message can arrive. A failed EXPECT does not end the test, so the listener is still removed
    // before the local recorder goes out of scope.
    EXPECT_EQ(RelFileName_ResolveFid(RefOf(desc), W("C:x.dds").GetView(), 0, true, nullptr, false), nullptr);
    SystemEngine_SetErrorReportListener(nullptr);
    EXPECT_EQ(recorder.Texts, "Data root not found for 'C:x.dds'\r\n");
}

TEST_F(SystemDataRootsTest, CreatingMakesTheFidNextToTheReader)
{
    CSystemFid* desc = File("User/Items/desc.xml");
    CFastStringInt errors;
    // Nothing named Out exists on disk yet; the last argument, create, makes the fid for it
    // anyway. The later checks compare against this pointer, hence the ASSERT on it.
    CSystemFid* made = RelFileName_ResolveFid(RefOf(desc), W("./Out/new.dds").GetView(), 0, false, &errors, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Where(made), ":user:\\Items\\Out\\new.dds");
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(RelFileName_FindFidInFolder(desc->Parent, W("Out\\new.dds").GetView()), nullptr)
        << "it exists in the tree only";
    // Once the file is on disk, the lookups below must return the same fid that was created
    // earlier, not a new one.
    WriteNative("User/Items/Out/new.dds", "made");

    // With an explicit folder list the caller passes the reader's folder itself instead of a
    // RelFileNameRef. "./" still starts from that folder, so the file is found although the list
    // names only the user root.
    CSystemFids* folders[] = {User};
    EXPECT_EQ(RelFileName_FindFid(folders, 1, desc->Parent, W("./Out/new.dds").GetView(), 0, false, nullptr, false),
              made);
    EXPECT_EQ(RelFileName_FindFid(nullptr, 0, desc->Parent, W("./Out/new.dds").GetView(), 0, false, nullptr, false),
              made) << "no folders: the search list of every kind";
    EXPECT_EQ(RelFileName_FindFidInFolder(desc->Parent, W("Out\\new.dds").GetView()), made);
    EXPECT_EQ(RelFileName_FindFidInFolder(nullptr, W("desc.xml").GetView()), nullptr);
    EXPECT_EQ(RelFileName_FindFidInFolder(desc->Parent, W("desc.xml").GetView()), desc);
}

TEST_F(SystemDataRootsTest, NamesAreMadeBackFromFids)
{
    CSystemFid* desc = File("User/Items/desc.xml");
    CSystemFid* beside = File("User/Items/a.dds");
    CSystemFid* below = File("User/Items/Sub/b.dds");
    CSystemFid* skin = File("User/Skins/s.dds");
    CSystemFid* media = File("Data/Media/m.dds");
    CSystemFid* outside = File("Shared/o.dds");
    CSystemFids* userOnly[] = {User};
    struct Case
    {
        const char* what;
        CSystemFids* const* folders;
        u32 count;
        const CSystemFid* fid;
        const CSystemFid* ref;
        const char* name;
    };
    // The form is chosen by where the file lies. In or below the reader's folder it is "./" plus
    // the rest, whose own separators stay backslashes, as in "./Sub\b.dds". Elsewhere under a root
    // it is a backslash plus the path from that root, never a "../" form. With given folders the
    // path has no prefix, and a file under none of them yields an empty name.
    const Case cases[] = {
        {"beside the reader", nullptr, 0, beside, desc, "./a.dds"},
        {"below the reader", nullptr, 0, below, desc, "./Sub\\b.dds"},
        {"under the user folder", nullptr, 0, skin, desc, "\\Skins\\s.dds"},
        {"under the root folder", nullptr, 0, media, desc, "\\Media\\m.dds"},
        {"under no root", nullptr, 0, outside, desc, ""},
        {"no reader", nullptr, 0, beside, nullptr, "\\Items\\a.dds"},
        {"given folders: no prefix", userOnly, 1, skin, nullptr, "Skins\\s.dds"},
        {"given folders that do not hold it", userOnly, 1, media, nullptr, ""},
        {"no fid", nullptr, 0, nullptr, desc, ""},
    };
    for (const Case& c : cases)
    {
        // Starting from "old" shows that the name is replaced, and emptied when none can be made.
        CFastStringInt name = W("old");
        RelFileName_MakeName(c.folders, c.count, c.fid, c.ref, name);
        EXPECT_EQ(TestUtf8(name), c.name) << c.what;
    }
}

TEST_F(SystemDataRootsTest, ScriptsAreFoundInTheItemFolders)
{
    CSystemFid* libData = File("Data/Scripts/Libs/Torvu/Main.Script.txt");
    CSystemFid* libUser = File("User/Scripts/Libs/Torvu/Main.Script.txt");
    CSystemFid* otherData = File("Data/Scripts/Other.Script.txt");
    CSystemFid* otherUser = File("User/Scripts/Other.Script.txt");
    CSystemFid* dataOnly = File("Data/Scripts/Only.Script.txt");
    File("Data/Scripts/secret.Script.txt"); // what the name would be taken for without its ".."
    struct Case
    {
        const char* name;
        u32 mask;
        CSystemFid* expected;
    };
    // Names under Libs prefer the root folder, others the user folder: with mask 15,
    // "Other.Script.txt" gives the user's copy, while mask 1 leaves only the root folder's. The
    // name must match in full, so "Only.txt" does not find "Only.Script.txt". Climbing names and
    // drive letters give null.
    const Case cases[] = {
        {"Libs\\Torvu\\Main.Script.txt", 15, libData}, // the library in the root folder first
        {"Libs/Torvu/Main.Script.txt", 8, libUser},
        {"Other.Script.txt", 15, otherUser},
        {"Other.Script.txt", 1, otherData},
        {"Other.Script.txt", 6, nullptr},
        {"Only.Script.txt", 15, dataOnly},
        {"Only.txt", 15, nullptr},
        {"..\\secret.Script.txt", 15, nullptr},
        {"C:\\secret.Script.txt", 15, nullptr},
    };
    // The 3 is the position of Scripts in the item array built by SetUp.
    for (const Case& c : cases)
        EXPECT_EQ(Roots.FindScriptFid(W(c.name).GetView(), 3, c.mask), c.expected) << c.name << " " << c.mask;
}

// A plain TEST, without the fixture, so no table is made for it. It also relies on tables from
// earlier tests having given up their active place when destroyed.
TEST(SystemDataRootsStandalone, WithoutAnActiveTableNothingIsSearched)
{
    EXPECT_EQ(CSystemDataRoots_GetActive(), nullptr);
    RelFileNameRef ref;
    EXPECT_EQ(ref.GetSearchList().count, 0u);
    RelFileNameRef out;
    // Cleared first, so that the 15 below can only have been written by the call. A null fid
    // leaves the folder null.
    out.rootMask = 0;
    CSystemDataRoots_MaskFromFid(ref, out, nullptr);
    EXPECT_EQ(out.rootMask, 15u);
    EXPECT_EQ(out.folder, nullptr);
    {
        CSystemDataRoots table;
        // Init makes even a table without items active. Index 0 is then already past the end, so
        // GetRoot gives null.
        table.Init(nullptr, 0, 9);
        EXPECT_EQ(CSystemDataRoots_GetActive(), &table);
        EXPECT_EQ(table.GetRoot(0, 0), nullptr);
    }
    EXPECT_EQ(CSystemDataRoots_GetActive(), nullptr) << "its destructor ends the active table";
}
