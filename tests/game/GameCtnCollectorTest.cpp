// The collector: its header chunks against hand-written bytes and the
// catalogue's reader of them, its icon, its members and what loading fills in.
#include "GameCtnCollector.h"

#include "../system/SystemEngineFixture.h"
#include "ArchiveTestSupport.h"
#include "GameCollection.h"
#include "GameCtnCollectorHeader.h"
#include "GameItemModel.h"
#include "GameTestEnvironment.h"
#include "GoldenBytesTestSupport.h"
#include "MemberAccessTestSupport.h"
#include "PlugFileImg.h"
#include "PlugImageReader.h"
#include "RefArchiveTestSupport.h"
#include "SystemDataRoots.h"
#include "SystemFids.h"

#include <gtest/gtest.h>

#include <map>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// The member tests reach fields through this class info by member number, such as 0 for the
// collection's row.
const CMwClassInfo& Info = CGameCtnCollector::ClassInfo;

// What the object file's header writer keeps: each header chunk that wrote a
// byte, through one archive (its identifier table spans the chunks).
std::map<u32, Bytes> HeaderChunks(CGameCtnCollector& nod)
{
    std::map<u32, Bytes> chunks;
    CArchiveOver out(true, false);
    for (u32 i = 0; i < nod.GetHeaderChunkCount(); i++)
    {
        u32 id = nod.GetHeaderChunkId(i);
        u32 heavy = 1;
        // The size before the call marks where this chunk starts in the shared buffer. A chunk
        // that adds nothing gets no entry, so a test can check for absence by looking up the id.
        const u32 before = out.Memory.Size;
        nod.ArchiveHeaderChunk(&out.Archive, &id, &heavy);
        if (out.Memory.Size > before)
            chunks[id] = Bytes(out.Memory.Data + before, out.Memory.Data + out.Memory.Size);
    }
    return chunks;
}

// Low byte first: 300, which is 0x012C, is stored as 2C 01.
void U16(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

// Takes ASCII text only, for which the UTF-8 bytes are the characters themselves.
void WideAscii(Bytes& bytes, const char* text)
{
    String(bytes, text); // wide strings are stored as UTF-8
}

TEST(GameCtnCollector, NewCollectorWritesTheDescriptionAndTheZeroValueAlone)
{
    CGameCtnCollector nod;
    const std::map<u32, Bytes> chunks = HeaderChunks(nod);
    // Without an icon the icon chunk 0x2E001004 writes no byte, which leaves the description and
    // the zero value.
    ASSERT_EQ(chunks.size(), 2u);

    Bytes desc;
    CIdBytes ids;
    ids.Unassigned(desc);
    ids.Unassigned(desc);
    ids.Name(desc, "Torvu");
    Word(desc, 8); // the version, a number identifier
    Word(desc, 0); // PageName
    ids.Unassigned(desc);
    // The icon code begins at bit 3, so code 1 gives 1 << 3 = 8, with the three flags below it
    // clear.
    Word(desc, 0x08); // flags: icon code 1
    U16(desc, 1);
    WideAscii(desc, "Unnamed");
    // The production state, the last byte of the layout from version 8 on. Older descriptions,
    // which lack it, are expected to read as 3 too.
    desc.push_back(3);
    EXPECT_EQ(chunks.at(0x2E001003), desc);
    EXPECT_EQ(chunks.at(0x2E001006), Bytes(8, 0));
}

TEST(GameCtnCollector, HeaderDescriptionOfEveryVersionReads)
{
    struct SCase
    {
        u32 Version;
        u32 Flags;
        u16 Position;
        bool HasExtraId;
        const char* Name;
        u8 ProdState;
    };
    // These are the values expected after reading. A field that a version does not store falls
    // back: position 1, production state 3, and below version 7 the name is the identifier, Car.
    // Flags 0x17 are the three low bits set and icon code 2, as 0x17 >> 3 = 2.
    const SCase cases[] = {
        {0, 0x00, 1, false, "Car", 3},       {1, 0x00, 1, false, "Car", 3},
        {2, 0x02, 9, false, "Car", 3},       {4, 0x17, 9, true, "Car", 3},
        {5, 0x17, 9, true, "Car", 3},        {7, 0x17, 9, true, "Fast car", 3},
        {8, 0x17, 9, true, "Fast car", 1},
    };
    for (const SCase& c : cases)
    {
        Bytes bytes;
        CIdBytes ids;
        ids.Name(bytes, "Car");
        ids.Unassigned(bytes);
        ids.Name(bytes, "Torvu");
        Word(bytes, c.Version);
        String(bytes, "Page");
        // Version 5 alone stores one more identifier ahead of the extra one. A reader that did not
        // skip it would return Dropped as the extra identifier and lose its place in the rest.
        if (c.Version == 5)
            ids.Name(bytes, "Dropped");
        if (c.Version >= 4)
            ids.Name(bytes, "Extra");
        if (c.Version >= 3)
        {
            // The stored word is 0x1717. Version 5 must read it as 0x17, while for version 7 only
            // the low byte is compared below.
            Word(bytes, 0x1700 | 0x17); // bits above 7 kept only from version 6
            U16(bytes, 9);
            // Up to version 5 seven more bytes follow the position (1 + 4 + 2). No expected value
            // comes from them, but they must be consumed for the archive to end where it should.
            if (c.Version <= 5)
            {
                bytes.push_back(0);
                Word(bytes, 0);
                U16(bytes, 0);
            }
        }
        else if (c.Version >= 1)
        {
            // Version 1 stores a 1 here and still expects flags 0, which shows that the word is
            // dropped. In version 2 the second word is the one that counts and becomes flag 0x02.
            Word(bytes, 1); // dropped
            if (c.Version == 2)
            {
                Word(bytes, 1); // internal
                U16(bytes, 9);
                bytes.push_back(0);
                Word(bytes, 0);
                U16(bytes, 0);
            }
        }
        if (c.Version >= 7)
            WideAscii(bytes, "Fast car");
        if (c.Version >= 8)
            bytes.push_back(1);

        CArchiveOver in(false, false, bytes);
        SGameCtnCollectorHeader header;
        EXPECT_TRUE(GameCtnCollectorHeader_ReadChunk(&in.Archive, 0x2E001003, header));
        // Values alone could match by luck; reaching the exact end shows that the reader chose the
        // right layout for the version.
        EXPECT_TRUE(in.AtEnd()) << "version " << c.Version;
        const SGameCtnCollectorDesc& desc = header.Desc;
        EXPECT_EQ(desc.Version, c.Version);
        EXPECT_STREQ(desc.PageName.GetText(), "Page");
        EXPECT_EQ(desc.Flags & 0xFF, c.Flags & 0xFF) << "version " << c.Version;
        if (c.Version >= 3 && c.Version <= 5)
        {
            EXPECT_EQ(desc.Flags, c.Flags) << "only the low 8 bits of the older layouts";
        }
        EXPECT_EQ(desc.CatalogPosition, c.Position) << "version " << c.Version;
        EXPECT_EQ(desc.CatalogExtraId.IsName(), c.HasExtraId) << "version " << c.Version;
        if (c.HasExtraId)
        {
            EXPECT_STREQ(desc.CatalogExtraId.GetName(), "Extra");
        }
        EXPECT_EQ(TestUtf8(desc.Name), c.Name) << "version " << c.Version;
        EXPECT_EQ(desc.ProdState, c.ProdState);
    }

    // A name where the version stands reads as version 0.
    Bytes named;
    // A new archive begins with a new identifier table, so the helper is new as well. Version 0
    // has nothing after the page name, so the empty string completes the chunk.
    CIdBytes ids;
    for (u32 i = 0; i < 3; i++)
        ids.Unassigned(named);
    ids.Name(named, "Eight");
    String(named, "");
    CArchiveOver in(false, false, named);
    SGameCtnCollectorHeader header;
    GameCtnCollectorHeader_ReadChunk(&in.Archive, 0x2E001003, header);
    EXPECT_EQ(header.Desc.Version, 0u);
    EXPECT_TRUE(in.AtEnd());
}

// Fills four bytes a pixel with i * 7 cut to a byte. As 7 is odd, the values run through all 256
// before they repeat, so neighbouring pixels differ.
SCollectorIcon* PatternIcon(u32 width, u32 height)
{
    SCollectorIcon* icon = new SCollectorIcon();
    icon->Width = u16(width);
    icon->Height = u16(height);
    icon->Pixels.SetCount(width * height * 4);
    for (u32 i = 0; i < icon->Pixels.Count; i++)
        icon->Pixels[i] = u8(i * 7);
    return icon;
}

TEST(GameCtnCollector, HeaderIconsAreShrunkToTheHeaderSize)
{
    struct SCase
    {
        u32 Width, Height;
        u16 HeaderWidth, HeaderHeight;
    };
    // Each side is halved on its own, rounding down, until it is at most 64, so proportions can
    // change. 130 goes 65, 32 while its height of 40 stays; 300 goes 150, 75, 37. An icon that
    // already fits is stored as it is.
    const SCase cases[] = {{256, 256, 64, 64}, {130, 40, 32, 40}, {64, 300, 64, 37}, {3, 2, 3, 2}};
    for (const SCase& c : cases)
    {
        CGameCtnCollector nod;
        nod.SetIconPixels(PatternIcon(c.Width, c.Height));
        const std::map<u32, Bytes> chunks = HeaderChunks(nod);
        ASSERT_TRUE(chunks.count(0x2E001004)) << c.Width;
        const Bytes& chunk = chunks.at(0x2E001004);
        // Two 16-bit sizes come first, then four bytes a pixel: 32 x 40 gives 4 + 5120 = 5124
        // bytes.
        ASSERT_EQ(chunk.size(), 4u + 4u * c.HeaderWidth * c.HeaderHeight) << c.Width << " x " << c.Height;
        EXPECT_EQ(chunk[0] | chunk[1] << 8, c.HeaderWidth);
        EXPECT_EQ(chunk[2] | chunk[3] << 8, c.HeaderHeight);
        // The description says there is an icon (code 2).
        EXPECT_EQ(nod.GetHeaderFlags() >> 3, 2u);
    }

    // One halving: each byte the average of the pair, rounded down.
    SCollectorIcon icon;
    icon.Width = 130;
    icon.Height = 1;
    icon.Pixels.SetCount(130 * 4);
    // Even pixels hold 10 and odd ones 13, so each pair averages 11.5 and is stored as 11. The
    // second halving averages 11 with 11 and changes nothing more.
    for (u32 i = 0; i < icon.Pixels.Count; i++)
        icon.Pixels[i] = u8(i % 8 < 4 ? 10 : 13);
    CollectorIcon_Shrink(icon, 64);
    EXPECT_EQ(icon.Width, 32u) << "130, 65, then 32: the odd column dropped";
    EXPECT_EQ(icon.Pixels[0], 11u);
}

// An image of the given size and bytes a pixel whose pixel (x, y) is
// (x, y, 7[, 9]).
CPlugFileImg* Image(u32 width, u32 height, u32 bytesPerPixel, u32 format = PlugImageFormat_BGRA)
{
    CPlugFileImg* image = new CPlugFileImg();
    image->Width = width;
    image->Height = height;
    image->Pixels.Width = width;
    image->Pixels.Height = height;
    image->Pixels.MipCount = 1;
    // One word packs both the bytes per pixel and the format, each at its own shift. The format is
    // given apart from the size because four bytes a pixel may also be asked for with a float
    // format.
    image->Pixels.FormatWord = (bytesPerPixel << PlugImageWord_BytesPerPixelShift) | (format << PlugImageWord_FormatShift);
    image->Pixels.Bytes.SetCount(width * height * bytesPerPixel);
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++)
        {
            u8* p = &image->Pixels.Bytes[(y * width + x) * bytesPerPixel];
            // At most four bytes a pixel can be asked for, as there are four values; coordinates
            // above 255 wrap.
            const u8 values[] = {u8(x), u8(y), 7, 9};
            for (u32 c = 0; c < bytesPerPixel; c++)
                p[c] = values[c];
        }
    return image;
}

TEST(GameCtnCollector, IconsFromImagesOfThreeAndFourBytes)
{
    struct SCase
    {
        const char* What;
        u32 Width, Height, BytesPerPixel, Format;
        bool Made;
        u8 Alpha;
    };
    // An image without alpha gets 255, fully opaque. Sizes are kept in 16 bits, so a width of
    // 65536 would wrap to 0 and is refused instead.
    const SCase cases[] = {
        {"four bytes", 4, 2, 4, PlugImageFormat_BGRA, true, 9},
        {"three bytes", 4, 2, 3, PlugImageFormat_BGRA, true, 255},
        {"two bytes", 4, 2, 2, PlugImageFormat_BGRA, false, 0},
        {"floats", 4, 2, 4, PlugImageFormat_RGBAF32, false, 0},
        {"wider than the header can say", 65536, 1, 4, PlugImageFormat_BGRA, false, 0},
    };
    for (const SCase& c : cases)
    {
        CMwNodRef image(Image(c.Width, c.Height, c.BytesPerPixel, c.Format));
        SCollectorIcon icon;
        ASSERT_EQ(CollectorIcon_FromImage(*static_cast<CPlugFileImg*>(image.Get()), icon), c.Made) << c.What;
        if (!c.Made)
            continue;
        EXPECT_EQ(icon.Width, c.Width);
        // Pixel (3, 1) of the 4 x 2 image starts at byte (4 + 3) * 4 = 28. Finding x = 3 and y = 1
        // there shows that rows and channels keep their order.
        const u8* pixel = &icon.Pixels[(1 * c.Width + 3) * 4];
        EXPECT_EQ(pixel[0], 3u) << c.What;
        EXPECT_EQ(pixel[1], 1u) << c.What;
        EXPECT_EQ(pixel[3], c.Alpha) << c.What;
    }
}

TEST(GameCtnCollector, HeaderIconOfAWideImageHoldsOnlyItsSize)
{
    Bytes bytes;
    U16(bytes, 300);
    U16(bytes, 20);
    Word(bytes, 0x12345678); // what follows is not the icon's
    CArchiveOver in(false, false, bytes);
    SGameCtnCollectorHeader header;
    EXPECT_TRUE(GameCtnCollectorHeader_ReadChunk(&in.Archive, 0x2E001004, header));
    EXPECT_EQ(header.Icon.Width, 300u);
    EXPECT_EQ(header.Icon.Pixels.Count, 0u);
    // Only the two sizes are consumed. The chunk still counts as read, so a caller must look at
    // the pixel count before using the icon.
    EXPECT_EQ(in.Memory.Position, 4u);
}

TEST(GameCtnCollector, CollectionIdAnswersTheTableRow)
{
    CGameCtnCollector nod;
    EXPECT_EQ(TestMember_GetWord(&nod, Info, 0), 26u) << "the unassigned collection's row";
    nod.Ident.Collection.SetFromName("Nowhere");
    EXPECT_EQ(TestMember_GetWord(&nod, Info, 0), 0xFFFFFFFFu) << "no row";
    EXPECT_EQ(TestMember_SetWord(&nod, Info, 0, 14), 0u);
    EXPECT_STREQ(nod.Ident.Collection.GetName(), "Vehicles");
    EXPECT_EQ(TestMember_GetWord(&nod, Info, 0), 14u);
    // A refused row answers 2 and leaves the collection alone, so each round still finds the
    // Vehicles that row 14 set above.
    for (u32 bad : {27u, 28u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(TestMember_SetWord(&nod, Info, 0, bad), 2u) << bad;
        EXPECT_STREQ(nod.Ident.Collection.GetName(), "Vehicles");
    }
    EXPECT_EQ(TestMember_GetWord(&nod, Info, 0x0D), 0u) << "InterfaceNumber";
}

TEST(GameCtnCollector, BodyChunksUnderTheOldClassIdReadTheSame)
{
    Bytes bytes;
    // Both chunks carry the old class id in their upper bits, where the current ones begin with
    // 0x2E001. They follow each other in one stream, and a single read call takes them both.
    Word(bytes, 0x0301A00C);
    WideAscii(bytes, "Old name");
    Word(bytes, 0x0301A011);
    for (u32 w : {1u, 1u, 0u, 5u})
        Word(bytes, w); // version 1, internal, not advanced, position 5
    // The production state follows the four words as a single byte.
    bytes.push_back(2);
    CGameCtnCollector nod;
    EXPECT_EQ(RefArchive_ReadChunk(nod, bytes), 0u);
    EXPECT_EQ(TestUtf8(nod.Name), "Old name");
    EXPECT_EQ(nod.IsInternal, 1u);
    EXPECT_EQ(nod.CatalogPosition, 5u);
    EXPECT_EQ(nod.ProdState, 2u);
}

TEST(GameCtnCollector, WrittenBodyReadsBack)
{
    CGameCtnCollector nod;
    nod.Ident.Id.SetFromName("Truck");
    nod.Description.SetAscii("Big", 3);
    nod.PageName.Set("Cars\\Big");
    nod.IsAdvanced = 1;
    nod.ProdState = GameProdState_DevBuild;
    nod.DefaultSkinFileRef.Text.SetAscii("Skins\\Truck.zip", 15);
    const Bytes body = RefArchive_WriteChunks(nod);
    CGameCtnCollector back;
    // The last four bytes are the end mark written after the chunks; the read helper is given the
    // chunks alone.
    EXPECT_EQ(RefArchive_ReadChunk(back, Bytes(body.begin(), body.end() - 4)), 0u);
    EXPECT_STREQ(back.Ident.Id.GetName(), "Truck");
    EXPECT_EQ(TestUtf8(back.Description), "Big");
    EXPECT_STREQ(back.PageName.GetText(), "Cars\\Big");
    EXPECT_EQ(back.IsAdvanced, 1u);
    EXPECT_EQ(back.ProdState, GameProdState_DevBuild);
    EXPECT_EQ(TestUtf8(back.DefaultSkinFileRef.Text), "Skins\\Truck.zip");
}

TEST(GameCtnCollector, LoadedNameComesFromTheIdentifierWhenEmpty)
{
    // Unnamed is the name a new collector starts with, so it counts as no name, just like the
    // empty one. A name of its own, as in the last case, is kept.
    for (const char* stored : {"", "Unnamed"})
    {
        CGameCtnCollector nod;
        nod.Ident.Id.SetFromName("Car");
        nod.Name.SetAscii(stored, u32(std::strlen(stored)));
        nod.OnArchiveLoaded();
        EXPECT_EQ(TestUtf8(nod.Name), "Car") << stored;
    }
    CGameCtnCollector named;
    named.Ident.Id.SetFromName("Car");
    named.Name.SetAscii("Fast car", 8);
    named.OnArchiveLoaded();
    EXPECT_EQ(TestUtf8(named.Name), "Fast car");
}

// The identifier and the collection of a loaded file come from its name
// below the items' data root.
class GameCtnCollectorLoadTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        WriteNative("Data/.keep", "");
        WriteNative("User/.keep", "");
        // Rows are found by index, so 22 blank ones stand before the only row filled in. Its
        // folder is given in both narrow and wide form.
        std::vector<SystemDataRootItem> items(23);
        items[22].kindMask = 9;
        items[22].literal = "Items";
        items[22].path8.Set("Items\\");
        items[22].path16 = TestWide("Items\\");
        Roots.Init(items.data(), u32(items.size()), 0);
        Roots.SetRoots(RootOf(SystemFidRoot_Data), RootOf(SystemFidRoot_User));
    }

    CSystemDataRoots Roots;
};

TEST_F(GameCtnCollectorLoadTest, IdentifierAndCollectionFromTheRelativeName)
{
    // The content does not matter here: the nod is made by hand below and only the file's path is
    // used.
    WriteNative("Data/Items/Vehicles/Car.Item.hvk", "x");
    CSystemFid* fid = RootOf(SystemFidRoot_Data)->GetFidByPath(TestWide("Items\\Vehicles\\Car.Item.hvk").GetView(), true);
    ASSERT_NE(fid, nullptr);
    CGameCtnCollector nod;
    // The file is attached only for the call and taken off again right after it, so the local nod
    // is destroyed with no file linked to it.
    nod.Fid = fid;
    nod.Name.Clear();
    nod.OnArchiveLoaded();
    nod.Fid = nullptr;
    // The root folder is cut off: Items\Vehicles\Car.Item.hvk gives Vehicles\Car.Item.hvk, whose
    // folder is the collection. The empty name is then filled from the identifier, so the
    // identifier has to be settled before the name.
    EXPECT_STREQ(nod.Ident.Id.GetName(), "Vehicles\\Car.Item.hvk");
    EXPECT_STREQ(nod.Ident.Collection.GetName(), "Vehicles");
    EXPECT_EQ(TestUtf8(nod.Name), "Vehicles\\Car.Item.hvk");
}

} // namespace

namespace {

// A saved item: its header gives the catalogue the description, and its body
// loads back the collector's values.
class GameCtnCollectorFileTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        WriteNative("User/.keep", "");
    }
};

TEST_F(GameCtnCollectorFileTest, SavedItemListsFromItsHeaderAndLoadsBack)
{
    CGameItemModel* item = new CGameItemModel();
    item->Ident.Id.SetFromName("Car");
    // Row 14 is Vehicles, the collection expected from the loaded body below.
    item->Ident.Collection = *GameCollection_GetIdPtr(14);
    item->Name.SetAscii("Fast car", 8);
    item->PageName.Set("Cars");
    item->CatalogPosition = 4;
    item->IsInternal = 1;
    CSystemFid* fid = SavedNod(":user:\\Car.Item.hvk", item);

    // Dropping the header first makes the next call read it from the saved file, so the checks do
    // not rest on what saving left in memory.
    fid->DropHeader();
    fid->ReadHeader(nullptr);
    SGameCtnCollectorHeader header;
    // One header gathers what the chunks give in turn. The item has no icon, so the last id must
    // answer null; each archive that is returned has to be released after reading.
    for (u32 chunkId : {0x2E001003u, 0x2E001006u, 0x2E001004u})
    {
        CClassicArchive* archive = fid->GetHeaderChunk(chunkId, false);
        EXPECT_EQ(archive != nullptr, chunkId != 0x2E001004) << std::hex << chunkId;
        if (!archive)
            continue;
        EXPECT_TRUE(GameCtnCollectorHeader_ReadChunk(archive, chunkId, header));
        CSystemFid::ReleaseHeaderChunk(archive);
    }
    ASSERT_TRUE(header.HasDesc);
    EXPECT_STREQ(header.Desc.Ident.Id.GetName(), "Car");
    // The test sets no author: this is the default one, stored with the description.
    EXPECT_STREQ(header.Desc.Ident.Author.GetName(), "Torvu");
    EXPECT_EQ(TestUtf8(header.Desc.Name), "Fast car");
    EXPECT_STREQ(header.Desc.PageName.GetText(), "Cars");
    EXPECT_EQ(header.Desc.CatalogPosition, 4u);
    // Icon code 1 is what a collector without an icon writes; with one the code would be 2.
    EXPECT_EQ(header.Desc.Flags, GameCtnCollectorDesc_Internal | 1u << GameCtnCollectorDesc_IconCodeShift);

    CSystemArchiveNod loader;
    loader.Fid = fid;
    CMwNod* loaded = nullptr;
    ASSERT_TRUE(loader.LoadFromFidIfNeeded(&loaded));
    CGameItemModel* back = MwNod_Cast<CGameItemModel>(loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->Ident.Collection.GetName(), "Vehicles");
    EXPECT_EQ(TestUtf8(back->Name), "Fast car");
    EXPECT_EQ(back->CatalogPosition, 4u);
    EXPECT_EQ(back->IsInternal, 1u);
    // The nod leaves its file before it is deleted, so the file does not go on pointing at it.
    Engine->DetachNodFromItsFid(loaded);
    loaded->Delete(1);
}

} // namespace
