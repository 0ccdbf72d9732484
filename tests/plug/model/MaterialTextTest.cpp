// Material text files: values normalised and rewritten, paths that could
// leave the game data refused, "Name" and "Model" lines over material files
// saved in a game data folder on disk, and a 3DS source whose material groups
// take their materials from such files; texture, colour and real overrides,
// and the textures made for images.
#include "File3dsReader.h"
#include "MaterialText.h"

#include "ChildProcessTestSupport.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"
#include "PlugFileImg.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "ReaderTestSupport.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// An image file that can be saved as an object file, since no image format
// reader is needed to tell an image from other files.
class CTestImage : public CPlugFileImg
{
    // Deriving from CPlugFileImg is what makes the importer take a saved file of this class for an
    // image.
    MW_DECLARE_CLASS(CTestImage, CPlugFileImg)
public:
    CTestImage() = default;
    ~CTestImage() override = default;
};
MW_DEFINE_CLASS(CTestImage, 0x2D0C3000, MwClass_Creatable);
// With no chunks and no members of its own the class adds nothing to a saved file; the tests need
// its type, not pixels.
MW_DEFINE_NO_CHUNKS(CTestImage);
MW_DEFINE_NO_MEMBERS(CTestImage);

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestImage::ClassInfo}));

CFastString Text(const char* text)
{
    return CFastString(text);
}

TEST(MaterialText, ValuesAreNormalisedThenRewritten)
{
    // Slashes become backslashes in the value and in both halves of the rule, and blanks around
    // ">" are dropped. The match is case-sensitive, so "media/old" stays, and only the first match
    // is replaced: x\Media\Old\Media\Old becomes x\X\Media\Old. A rule without ">" changes
    // nothing.
    const CFastString rule = Text("Media/Old > Media/New");
    EXPECT_EQ(MaterialText_NormalizeValue("media/old/a.Material.Hvk", rule), "media\\old\\a.Material.Hvk");
    EXPECT_EQ(MaterialText_NormalizeValue("Media/Old/a.Material.Hvk", rule), "Media\\New\\a.Material.Hvk");
    EXPECT_EQ(MaterialText_NormalizeValue("x/Media/Old/Media/Old", Text("Media/Old>X")), "x\\X\\Media\\Old");
    EXPECT_EQ(MaterialText_NormalizeValue("a/b", Text("no rule")), "a\\b");
}

TEST(MaterialText, PathsThatCouldLeaveTheFolderAreRefused)
{
    // Refused are a leading separator of either kind, a colon, which covers drives and engine
    // roots, and a ".." component, even with blanks around it.
    for (const char* bad : {"..\\a.dds", "a\\..\\..\\b.dds", "\\a.dds", "/a.dds", "C:a.dds", ":user:\\a.dds",
                            "a\\ .. \\b.dds", ".."})
        EXPECT_FALSE(MaterialText_IsSafeRelativePath(bad)) << bad;
    // Dots count only when a whole component is "..": "a..b.dds", "..." and a single "." stay
    // inside the folder.
    for (const char* good : {"a.dds", "Skin\\Image\\Car.dds", "a..b.dds", "...\\x", ".\\a.dds"})
        EXPECT_TRUE(MaterialText_IsSafeRelativePath(good)) << good;
}

TEST(MaterialText, ColoursTextureNamesAndAddressNames)
{
    GmVec4 a, b;
    // Hexadecimal and decimal forms of one number must agree: 0xFF8000 is 255 * 65536 + 128 * 256
    // = 16744448. The bytes go from high to low into x, y and z, each divided by 255. Blanks
    // around the number are ignored.
    MaterialText_ParseColor("0xFF8000", a);
    MaterialText_ParseColor(" 16744448 ", b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.x, 1.f);
    EXPECT_NEAR(a.y, 128.f / 255.f, 1e-7f);
    MaterialText_ParseColor("010", a); // octal 8
    EXPECT_NEAR(a.z, 8.f / 255.f, 1e-7f);
    // A folder named "Image" in any case is dropped, so the texture lands one level above its
    // image. "MyImage" stays because only a whole component counts. The extension is replaced, or
    // the ending simply added when there is none.
    EXPECT_EQ(MaterialText_TextureFileName("Skin\\Image\\Car.dds"), "Skin\\Car.Texture.Hvk");
    EXPECT_EQ(MaterialText_TextureFileName("Skin\\IMAGE\\Car.dds"), "Skin\\Car.Texture.Hvk");
    EXPECT_EQ(MaterialText_TextureFileName("Skin\\Car.dds"), "Skin\\Car.Texture.Hvk");
    EXPECT_EQ(MaterialText_TextureFileName("Skin\\MyImage\\Car"), "Skin\\MyImage\\Car.Texture.Hvk");
    EXPECT_STREQ(MaterialText_TexAddressName(0), "Wrap");
    EXPECT_STREQ(MaterialText_TexAddressName(2), "Clamp");
    // A mode without a name gives an empty string, not null, so the result can go straight into a
    // message.
    EXPECT_STREQ(MaterialText_TexAddressName(1), "");
}

// A game data folder on disk, under a fresh temporary folder.
class MaterialTextDiskTest : public ModelEngineTest
{
protected:
    void SetUp() override
    {
        ModelEngineTest::SetUp();
        // With an empty path the folders below would be created relative to the current directory.
        ASSERT_FALSE(Temp.Path.empty());
        const std::string data = (Temp.Path / "Data").string();
        std::filesystem::create_directories(Temp.Path / "Data" / "GameData" / "Mats");
        CSystemEngine* engine = SystemEngine_Get();
        // The data root has to be set before the ":data:" path is resolved, or the game data
        // folder would not lie inside the temporary one.
        engine->SetRootFolder(SystemFidRoot_Data, CFastStringInt(data.c_str(), u32(data.size())).GetView());
        const char* gameData = ":data:\\GameData\\";
        engine->SetGameDataFolder(
            engine->CreateFolderByPath(nullptr, CFastStringInt(gameData, u32(std::strlen(gameData))).GetView()));
        ASSERT_NE(engine->GetGameDataFolder(), nullptr);
        // Drops what the set-up itself logged, so that tests can compare the messages exactly.
        TakeMessages();
    }

    std::filesystem::path OnDisk(const std::string& name) const { return Temp.Path / "Data" / "GameData" / name; }

    void WriteText(const std::string& name, const std::string& text)
    {
        // Binary mode keeps line ends as the test wrote them, which matters because both LF and
        // CRLF files are tried. The folder must exist already, as the stream does not create it.
        std::ofstream(OnDisk(name), std::ios::binary) << text;
    }

    // A material file under the game data folder, with its flag word.
    void SaveMaterial(const char* name, u32 flags)
    {
        CPlugMaterial* material = Own(new CPlugMaterial());
        material->MaterialFlags = flags;
        CSystemFid* fid = SystemEngine_Get()->GetGameDataFolder()->CreateFidByPath(
            CFastStringInt(name, u32(std::strlen(name))).GetView(), nullptr, false);
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails at its
        // own checks.
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, material, 8, false));
    }

    // Returns the messages since the last call and empties the thread's line, so each check sees
    // only its own step. The copy has to be made before the line is cleared.
    std::string TakeMessages()
    {
        CFastString& line = ClassicThreadContext_Get()->Info->Line;
        // The text pointer may be null while nothing has been logged, and a std::string must not
        // be built from null.
        std::string text(line.GetText() ? line.GetText() : "", line.GetLength());
        line.Set("");
        return text;
    }

    // Reads with the fixture's Options, which a test changes beforehand, but with default texture
    // settings and no list of checked images. Null is handed on, so a test can expect a refusal.
    CPlugMaterial* Parse(const std::string& text)
    {
        CPlugMaterial* material = MaterialText_Parse(text, Options, SMaterialTextureSettings{}, nullptr);
        return material ? Own(material) : nullptr;
    }

    CTestTempFolder Temp;
    SMaterialTextOptions Options;
};

TEST_F(MaterialTextDiskTest, ModelMakesANewMaterialOverItsBase)
{
    // The flags serve as a mark: finding 0x15 in the new material shows that they were taken over
    // from the file named by "Model".
    SaveMaterial("Mats\\Base.Material.Hvk", 0x15);
    // A value line before "Model" is passed over; LF-only endings read too.
    CPlugMaterial* material = Parse("Diffuse=a.dds\nModel = Mats/Base.Material.Hvk\nDiffuse=b.dds\n");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->BaseMaterial.Nod, nullptr);
    EXPECT_EQ(material->MaterialFlags, 0x15u);
    EXPECT_EQ(TakeMessages(), "");
}

TEST_F(MaterialTextDiskTest, NameReturnsTheMaterialAndStops)
{
    SaveMaterial("Mats\\Base.Material.Hvk", 3);
    SaveMaterial("Mats\\Other.Material.Hvk", 4);
    // The line without "=" is skipped and the key matches in lower case. The result is the saved
    // material itself, so it has no base, and flags 3 rather than 4 show that the later "Model"
    // line was not followed.
    CPlugMaterial* material =
        Parse("# no key here\r\nname=Mats\\Base.Material.Hvk\r\nModel=Mats\\Other.Material.Hvk\r\n");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->BaseMaterial.Nod, nullptr);
    EXPECT_EQ(material->MaterialFlags, 3u);
}

TEST_F(MaterialTextDiskTest, RefusedValuesReadNothing)
{
    // A material file beside the game data folder, which a climbing path reaches.
    SaveMaterial("Mats\\Base.Material.Hvk", 9);
    // The target is a real material file, so a path that slipped through would load and return a
    // material. Without it, a null result could just mean that the file was not found.
    std::filesystem::copy_file(OnDisk("Mats") / "Base.Material.Hvk",
                               Temp.Path / "Data" / "Outside.Material.Hvk");
    // Turns "Safe\Outside.Material.Hvk" into "..\Outside.Material.Hvk", which is harmless before
    // the rewrite and climbs after it. The check must therefore see the rewritten value.
    Options.PathRewriteRule = Text("Safe > ..");
    const char* const refused[] = {"..\\Outside.Material.Hvk", "Mats\\..\\..\\Outside.Material.Hvk",
                                   "\\Outside.Material.Hvk", "/Outside.Material.Hvk", "C:Outside.Material.Hvk",
                                   ":user:\\Outside.Material.Hvk", "Safe\\Outside.Material.Hvk"};
    for (const char* value : refused)
    {
        SCOPED_TRACE(value);
        EXPECT_EQ(Parse(std::string("Model=") + value + "\n"), nullptr);
        // Taken once per value, so messages of an earlier value cannot satisfy the checks of a
        // later one.
        const std::string messages = TakeMessages();
        EXPECT_NE(messages.find("refused path outside the game data : "), std::string::npos) << messages;
        EXPECT_NE(messages.find("no material to export\r\n"), std::string::npos);
    }
    // The loader made nothing outside the game data folder.
    EXPECT_FALSE(std::filesystem::exists(Temp.Path / "Outside.Material.Hvk"));
}

TEST_F(MaterialTextDiskTest, LoadReadsTheFileOfTheSourceFolder)
{
    SaveMaterial("Mats\\Base.Material.Hvk", 6);
    // The only line has no line end and must still be read.
    WriteText("Mats/Red.Material.txt", "Model=Mats\\Base.Material.Hvk");
    // Relative to the game data folder; the file name given to the loader is looked up below it.
    Options.MaterialSourceFolder = CFastStringInt("Mats", 4);
    CPlugMaterial* material = MaterialText_Load(Text("Red.Material.txt"), Options, SMaterialTextureSettings{});
    ASSERT_NE(material, nullptr);
    Own(material);
    EXPECT_EQ(material->MaterialFlags, 6u);
    // Missing: null without a message; a name that climbs: refused.
    EXPECT_EQ(MaterialText_Load(Text("Blue.Material.txt"), Options, SMaterialTextureSettings{}), nullptr);
    // Being empty here covers the successful load as well as the missing file, since nothing has
    // been taken since the set-up.
    EXPECT_EQ(TakeMessages(), "");
    EXPECT_EQ(MaterialText_Load(Text("..\\..\\Red.Material.txt"), Options, SMaterialTextureSettings{}), nullptr);
    EXPECT_NE(TakeMessages().find("refused path"), std::string::npos);
}

// A 3DS file of one triangle in two material groups, placed by one node.
std::string TwoGroupFile()
{
    std::string b;
    std::vector<size_t> open;
    auto raw = [&](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
    auto u16v = [&](u16 v) { raw(&v, 2); };
    auto f32v = [&](f32 v) { raw(&v, 4); };
    // Names are stored with their closing NUL, hence the + 1.
    auto text = [&](const char* t) { raw(t, std::strlen(t) + 1); };
    auto begin = [&](u16 id) {
        open.push_back(b.size());
        u16v(id);
        // Holds the place of the length, which is not known until the chunk is closed.
        b.append(4, '\0');
    };
    auto end = [&] {
        // The length includes the six header bytes and all chunks inside. The one with the three
        // points has 6 + 2 + 9 * 4 = 44. It is copied in the machine's byte order, which has to be
        // little-endian as in the format.
        const u32 length = u32(b.size() - open.back());
        std::memcpy(&b[open.back() + 2], &length, 4);
        open.pop_back();
    };
    begin(0x4D4D);
    begin(0x3D3D);
    begin(0x4000);
    text("Tri");
    begin(0x4100);
    begin(0x4110);
    // The number of points, which must match the nine coordinates that follow.
    u16v(3);
    for (f32 v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        f32v(v);
    end();
    begin(0x4120);
    u16v(2);
    // Two faces of four words each: three point indices, then a flag word. Both use the same three
    // points with opposite winding, so each material group can have a face of its own.
    for (u16 v : {u16(0), u16(1), u16(2), u16(7), u16(0), u16(2), u16(1), u16(7)})
        u16v(v);
    // The groups are written inside the face chunk, before it is closed. Each has a name, a count
    // and face indices: "Red" takes face 0 and "Blue" face 1.
    begin(0x4130);
    text("Red");
    u16v(1);
    u16v(0);
    end();
    begin(0x4130);
    text("Blue");
    u16v(1);
    u16v(1);
    end();
    end();
    end();
    end();
    end();
    begin(0xB000);
    begin(0xB002);
    begin(0xB010);
    // Has to repeat the object's name, which is how the node finds its mesh.
    text("Tri");
    u16v(0x4000);
    u16v(0);
    u16v(0xFFFF);
    end();
    end();
    end();
    end();
    return b;
}

TEST_F(MaterialTextDiskTest, ThreeDsGroupsTakeTheirMaterialFiles)
{
    SaveMaterial("Mats\\Base.Material.Hvk", 5);
    WriteText("Mats/Red.Material.txt", "Model=Mats\\Base.Material.Hvk\r\n");
    S3dsReadOptions options;
    // Both switches are set: one for materials at all, the other for looking them up as text
    // files.
    options.UseMaterials = 1;
    options.UseMaterialFiles = 1;
    // The group name leads to the file: "Red" is found as Mats\Red.Material.txt, written above,
    // while "Blue" has none.
    options.MaterialSourceFolder = CFastStringInt("Mats", 4);
    CTestSource source(TwoGroupFile());
    CPlugModel* model = Own(CPlugFileModel3ds_CreateModel(source.Get(), options, nullptr));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetModelTree()->Childs.Count, 1u);
    CPlugModelMesh* mesh = FirstMesh(model->GetModelTree()->GetChild(0));
    ASSERT_NE(mesh, nullptr);
    // Slots follow the order of the groups in the file, so slot 0 is "Red" and slot 1 "Blue".
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    CMwNod* red = mesh->MaterialSlots[0].Material.Nod;
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(static_cast<CPlugMaterial*>(red)->MaterialFlags, 5u);
    // No file for "Blue": the slot keeps the group's name.
    EXPECT_EQ(mesh->MaterialSlots[1].Material.Nod, nullptr);
    EXPECT_EQ(MeshIdText(mesh->MaterialSlots[1].Id), "Blue");
}

// A base material whose custom material has a texture "Diffuse", a colour
// "Tint" and a real "Gloss".
class MaterialTextOverrideTest : public MaterialTextDiskTest
{
protected:
    void SetUp() override
    {
        // Runs first because the save at the end needs the game data folder it sets up.
        MaterialTextDiskTest::SetUp();
        CPlugMaterial* base = Own(new CPlugMaterial());
        CMwNodRef custom(new CPlugMaterialCustom());
        auto* values = static_cast<CPlugMaterialCustom*>(custom.Get());
        // The texture starts without a file, so a Fid that is not null later can only come from a
        // "Diffuse" line.
        values->Bitmaps.Add(SPlugCustomBitmap{Id("Diffuse"), nullptr});
        SPlugCustomVector tint, gloss;
        tint.Name = Id("Tint");
        // Four components for the colour, against one for the real below.
        tint.SetCounts(4, 1);
        gloss.Name = Id("Gloss");
        gloss.SetCounts(1, 1);
        // The tests fetch the values by position: 0 is "Tint" and 1 is "Gloss".
        values->Vectors[0] = {tint, gloss};
        base->SetCustomMaterial(values);
        // Saved because "Model" lines reach the base through its file, not through this object.
        Save(base, "Mats\\Base.Material.Hvk");
    }

    static CMwId Id(const char* name)
    {
        CMwId id;
        id.SetFromName(name);
        return id;
    }

    CSystemFid* Save(CMwNod* nod, const char* name)
    {
        CSystemFid* fid = SystemEngine_Get()->GetGameDataFolder()->CreateFidByPath(
            CFastStringInt(name, u32(std::strlen(name))).GetView(), nullptr, false);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, 8, false));
        return fid;
    }

    CPlugMaterialCustom* Values(CPlugMaterial* material)
    {
        // Null for a failed read as well as for a material without custom values, so one ASSERT in
        // a test covers both.
        return material ? material->GetCustomMaterial() : nullptr;
    }

    // Used by the tests that call MaterialText_ImportTexture directly; Parse does not pass it on.
    SMaterialTextureSettings Settings;
};

TEST_F(MaterialTextOverrideTest, ColourAndRealLinesSetTheirParameters)
{
    // After "Model" the key "tint" matches "Tint" whatever its case, and the last readable value
    // wins: "half" is not a number and leaves Gloss at 0.5.
    CPlugMaterial* material = Parse("Tint=0xFF8000\nGloss= 0.25 \nModel=Mats\\Base.Material.Hvk\n"
                                    "tint=16744448\nGloss=0.5\nGloss=half\n");
    ASSERT_NE(Values(material), nullptr);
    const SPlugCustomVector& tint = Values(material)->Vectors[0][0];
    EXPECT_FALSE(tint.IsUnset());
    EXPECT_FLOAT_EQ(tint.Elements[0].V[0], 1.f);
    EXPECT_FLOAT_EQ(tint.Elements[0].V[1], 128.f / 255.f);
    EXPECT_FLOAT_EQ(tint.Elements[0].V[2], 0.f);
    // The number 16744448 fits in three bytes, so the fourth, the alpha, is 0 and not opaque.
    EXPECT_FLOAT_EQ(tint.Elements[0].V[3], 0.f) << "alpha byte 0";
    const SPlugCustomVector& gloss = Values(material)->Vectors[0][1];
    // A single real is written to all four elements, although the parameter has only one
    // component.
    for (f32 v : gloss.Elements[0].V)
        EXPECT_FLOAT_EQ(v, 0.5f) << "an unreadable real changes nothing";
}

TEST_F(MaterialTextOverrideTest, TextureLinesImportTheirImagesOnce)
{
    std::filesystem::create_directories(OnDisk("Skin/Image"));
    Save(Own(new CTestImage()), "Skin\\Image\\Car.Img.Hvk");
    // Three lines for one texture: a file that is missing, one that is a material and not an
    // image, and a good one. The first two only log a message, so the third still takes effect.
    CPlugMaterial* material = Parse("Model=Mats\\Base.Material.Hvk\nDiffuse=Skin/Missing.dds\n"
                                    "Diffuse=Mats/Base.Material.Hvk\nDiffuse=Skin/Image/Car.Img.Hvk\n");
    ASSERT_NE(Values(material), nullptr);
    const std::string messages = TakeMessages();
    // The path in the message is the normalised one, with backslashes, though the line was written
    // with slashes.
    EXPECT_NE(messages.find("file not found : Skin\\Missing.dds\r\n"), std::string::npos) << messages;
    EXPECT_NE(messages.find("not a image : Mats\\Base.Material.Hvk\r\n"), std::string::npos) << messages;
    CSystemFid* texture = Values(material)->Bitmaps[0].Fid;
    ASSERT_NE(texture, nullptr);
    // The "Image" folder drops out of the path, and only the last extension is replaced:
    // Car.Img.Hvk becomes Car.Img.Texture.Hvk.
    EXPECT_TRUE(std::filesystem::exists(OnDisk("Skin/Car.Img.Texture.Hvk")));
    CMwNodRef loaded;
    EXPECT_TRUE(ArchiveNod_LoadBitmapFromFid(loaded, texture, 7));

    // Found this time rather than made again.
    EXPECT_EQ(MaterialText_ImportTexture("Skin\\Image\\Car.Img.Hvk", Settings, nullptr), texture);
    EXPECT_EQ(MaterialText_ImportTexture("..\\Car.Img.Hvk", Settings, nullptr), nullptr);
    EXPECT_NE(TakeMessages().find("refused path outside the game data : ..\\Car.Img.Hvk"), std::string::npos);
}

TEST_F(MaterialTextOverrideTest, ATargetFolderTakesACopyOfTheImage)
{
    std::filesystem::create_directories(OnDisk("Skin"));
    Save(Own(new CTestImage()), "Skin\\Car.Img.Hvk");
    // Only "Skin" is created by the test; the import has to make "Out" and the folders below it.
    Options.MaterialTargetFolder = CFastStringInt("Out", 3);
    CPlugMaterial* material = Parse("Model=Mats\\Base.Material.Hvk\nDiffuse=Skin\\Car.Img.Hvk\n");
    ASSERT_NE(Values(material), nullptr);
    EXPECT_NE(Values(material)->Bitmaps[0].Fid, nullptr) << TakeMessages();
    // The image keeps its relative path below the target folder, and the texture is made beside
    // the copy instead of beside the original.
    EXPECT_TRUE(std::filesystem::exists(OnDisk("Out/Skin/Car.Img.Hvk")));
    EXPECT_TRUE(std::filesystem::exists(OnDisk("Out/Skin/Car.Img.Texture.Hvk")));
}

TEST_F(MaterialTextOverrideTest, TheCheckNamesAReadOnlyTextureOncePerList)
{
    std::filesystem::create_directories(OnDisk("Skin"));
    Save(Own(new CTestImage()), "Skin\\Car.Img.Hvk");
    Settings.AddressMode = PlugTexAddress_Clamp;
    // Made with Clamp while no check is asked for; the change to Wrap below creates the mismatch.
    CSystemFid* texture = MaterialText_ImportTexture("Skin\\Car.Img.Hvk", Settings, nullptr);
    ASSERT_NE(texture, nullptr);
    // Belongs to the caller and remembers which images were compared, so one list spans several
    // imports.
    CFastBuffer<CFastStringInt> checked;
    Settings.CheckAddress = 1;
    Settings.AddressMode = PlugTexAddress_Wrap;

    texture->SetReadOnly(true);
    EXPECT_EQ(MaterialText_ImportTexture("Skin\\Car.Img.Hvk", Settings, &checked), texture);
    // The stored mode comes first and the wanted one second. The texture is still returned, so a
    // wrong address mode does not fail the import.
    EXPECT_EQ(TakeMessages(), "Texture \"Skin\\Car.Img.Texture.Hvk\" has bad TexAddress (Clamp!= Wrap), and "
                              "texture is read-only.\r\n");
    EXPECT_EQ(MaterialText_ImportTexture("Skin\\Car.Img.Hvk", Settings, &checked), texture);
    EXPECT_EQ(TakeMessages(), "") << "each image is compared once";

    texture->SetReadOnly(false);
    // Without emptying the list the image would count as compared already, and the silence below
    // would prove nothing.
    checked.Free();
    EXPECT_EQ(MaterialText_ImportTexture("Skin\\Car.Img.Hvk", Settings, &checked), texture);
    EXPECT_EQ(TakeMessages(), "") << "a writable texture is set right without a word";
}

// The texture file keeps its addressing: a texture set right is found so
// when it is read again from disk.
TEST_F(MaterialTextOverrideTest, TexturesKeepTheirAddressingOnDisk)
{
    std::filesystem::create_directories(OnDisk("Skin"));
    // Kept to check later that the texture read back refers to this very image file.
    CSystemFid* imageFid = Save(Own(new CTestImage()), "Skin\\Car.Img.Hvk");
    Settings.AddressMode = PlugTexAddress_Mirror;
    CSystemFid* texture = MaterialText_ImportTexture("Skin\\Car.Img.Hvk", Settings, nullptr);
    ASSERT_NE(texture, nullptr);
    // Loads the texture through its file and returns copies of the modes, so nothing depends on
    // the bitmap after the reference is gone.
    auto modesOnDisk = [&] {
        CMwNodRef ref;
        EXPECT_TRUE(ArchiveNod_LoadBitmapFromFid(ref, texture, 7));
        auto* bitmap = static_cast<CPlugBitmap*>(ref.Get());
        EXPECT_NE(bitmap->Image.Get(), nullptr);
        EXPECT_EQ(bitmap->ImageFid, imageFid);
        return std::vector<u32>{bitmap->TexAddressU, bitmap->TexAddressV, bitmap->TexAddressW};
    };
    // One address mode in the settings is stored for all three axes.
    EXPECT_EQ(modesOnDisk(), (std::vector<u32>(3, PlugTexAddress_Mirror)));

    CFastBuffer<CFastStringInt> checked;
    Settings.CheckAddress = 1;
    Settings.AddressMode = PlugTexAddress_Wrap;
    // The file is writable and its Mirror differs from the wanted Wrap, so the check corrects it
    // without a message. The second read shows that the correction was also saved.
    EXPECT_EQ(MaterialText_ImportTexture("Skin\\Car.Img.Hvk", Settings, &checked), texture);
    EXPECT_EQ(TakeMessages(), "");
    EXPECT_EQ(modesOnDisk(), (std::vector<u32>(3, PlugTexAddress_Wrap)));
}

} // namespace
