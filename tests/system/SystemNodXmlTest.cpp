// The XML form of nods: a nod of the tests' own written as ".hvk.xml" text
// (compared with text written by hand) and read back, the members that are
// left out, the errors of reading and writing, and the file names a document
// may and may not reach.
#include "SystemNodXml.h"

#include "ClassicBufferMemory.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "GmVec.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "SystemArchiveNod.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoaderMem.h"
#include "SystemFids.h"
#include "SystemTestXmlNods.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A member of a kind without XML form.
class CTestXmlPtrNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestXmlPtrNod, CMwNod)
public:
    CTestXmlPtrNod() = default;
    u32 Count = 5;
    void* Handle = nullptr;
};

MW_DEFINE_CLASS(CTestXmlPtrNod, 0x2D0B3000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestXmlPtrNod);


// Count precedes Handle in the table, so a save has met a writable member before it reaches the
// one that fails. That is what makes the check for untouched content meaningful.
MW_BEGIN_MEMBERS(CTestXmlPtrNod)
    MW_MEMBER(0, Natural, "Count", Count, MwMemberFlags_ReadWrite, Xml),
    MW_MEMBER(1, Ptr, "Handle", Handle, MwMemberFlags_ReadWrite, Xml),
MW_END_MEMBERS(CTestXmlPtrNod);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment(
    {&CTestXmlPart::ClassInfo, &CTestXmlNod::ClassInfo, &CTestXmlPtrNod::ClassInfo}));

// Copies by length, so the comparison covers the whole text and does not rest on a terminator.
std::string S(const CFastString& text)
{
    return std::string(text.GetText(), text.GetLength());
}

// The line of the calling thread's context, where loading and saving leave their error texts. It
// is shared by whatever runs on the thread, so it is cleared around a load to keep one document's
// errors out of the next.
CFastString& PendingLine()
{
    return ClassicThreadContext_Get()->Info->Line;
}

// The part comes back without a reference taken. The caller has to hand it to a slot, a holder or
// a fid.
CTestXmlPart* NewPart(f32 weight)
{
    CTestXmlPart* part = new CTestXmlPart();
    part->Weight = weight;
    return part;
}

// Takes the new reference before giving up the old one, so storing the nod a slot already holds
// cannot drop its count to zero in between. Either side may be null.
void SetCounted(CMwNod*& slot, CMwNod* nod)
{
    if (nod)
        nod->AddRef();
    if (slot)
        slot->Release();
    slot = nod;
}

// An engine on disk roots, and a memory fid for the documents.
class SystemNodXmlTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        // The loader receives the address of Memory as its user value, so reads and writes through
        // Fid end up in that buffer.
        Fid.SetLoader(&LoaderMem, reinterpret_cast<uintptr_t>(&Memory));
        // Just this class may be the root of a document. CTestXmlPart is not admitted, yet parts
        // nested in members are still made.
        SystemXml_AdmitClass(&CTestXmlNod::ClassInfo);
        PendingLine().Clear();
    }
    void TearDown() override
    {
        // Let go while the engine still runs, since the nod may refer to a texture attached to one
        // of the engine's fids.
        Loaded.Set(nullptr);
        SystemXml_ClearAdmittedClasses();
        // Unhooks the memory loader before the members it points to are destroyed.
        Fid.SetLoader(nullptr, 0);
        PendingLine().Clear();
        SystemEngineFixture::TearDown();
    }

    // Returns a copy, which lets a test pass Content() to Load even though Load resets Memory
    // first.
    std::string Content() const { return std::string(reinterpret_cast<const char*>(Memory.Data), Memory.Size); }
    void SetContent(const std::string& text)
    {
        // Without the reset, the tail of a longer earlier document could remain behind the new
        // text.
        Memory.Reset();
        Memory.Write(text.data(), u32(text.size()));
    }
    // The nod a document describes, with the errors it gave.
    CTestXmlNod* Load(const std::string& text, std::string* errors = nullptr)
    {
        // The result belongs to Loaded: a later load that yields a nod replaces it, and a pointer
        // kept from before must not be used after that. A load that answers null leaves the
        // previous nod held.
        SetContent(text);
        PendingLine().Clear();
        CMwNod* nod = SystemXml_LoadNod(&Fid, SystemNodXml_DefaultMask);
        // Copied before the line is cleared below, as PendingLine is a reference to the live text.
        if (errors)
            *errors = S(PendingLine());
        PendingLine().Clear();
        EXPECT_TRUE(!nod || nod->IsA(CTestXmlNod::ClassInfo.ClassId));
        if (nod)
            Loaded.Set(nod);
        return static_cast<CTestXmlNod*>(nod);
    }

    CClassicBufferMemory Memory;
    CSystemFid Fid;
    CMwNodRef Loaded;
};

// The layout is compared to the letter. Thousands are split by a space, an enum is written by
// name, and list items other than the last are padded to five characters: "1" takes four spaces,
// "0.5" takes two. Hidden, Constant and the null Empty do not appear.
const char* const WrittenForm = "<CTestXmlNod>\n"
                                "    <Count>4 000 000</Count>\n"
                                "    <Scale>1.5</Scale>\n"
                                "    <Label>Rock &amp; Roll</Label>\n"
                                "    <Mode>BSpline</Mode>\n"
                                "    <Pos>1 0.5 2</Pos>\n"
                                "    <Keys>1    0.5  10</Keys>\n"
                                "    <Part>\n"
                                "        <Weight>0.25</Weight>\n"
                                "    </Part>\n"
                                "    <Parts>\n"
                                "        <Part>\n"
                                "            <Weight>1</Weight>\n"
                                "        </Part>\n"
                                "        <Part>\n"
                                "            <Weight>2</Weight>\n"
                                "            <Next>\n"
                                "                <Weight>3</Weight>\n"
                                "            </Next>\n"
                                "        </Part>\n"
                                "    </Parts>\n"
                                "    <Texture>:user:\\Media\\Rock.Part.hvk</Texture>\n"
                                "</CTestXmlNod>\n";

TEST_F(SystemNodXmlTest, WritesTheArchivableMembersInTableOrder)
{
    // The file must exist first, because the lookup below answers null for a path without one.
    WriteNative("User/Media/Rock.Part.hvk", "a part");
    CSystemFid* textureFid = Engine->GetFidByPath(nullptr, TestWide(":user:\\Media\\Rock.Part.hvk").GetView(), true);
    ASSERT_NE(textureFid, nullptr);
    CTestXmlPart* texture = NewPart(9.f);
    // A nod attached to a fid is written as that fid's path instead of its members, so the weight
    // of 9 appears nowhere in the text.
    Engine->AttachNodToFid(texture, textureFid);

    CMwNodRef holder(new CTestXmlNod());
    CTestXmlNod* nod = static_cast<CTestXmlNod*>(holder.Get());
    nod->Count = 4000000;
    nod->Scale = 1.5f;
    // The ampersand needs escaping in XML, so the text is written with an entity and must come
    // back as the single character.
    nod->Label.Set("Rock & Roll");
    nod->Mode = 1;
    nod->Pos = GmVec3{1.f, 0.5f, 2.f};
    for (f32 key : {1.f, 0.5f, 10.f})
        nod->Keys.Add(key);
    // Set to a value other than the default, so that it would show in the text, or in the nod read
    // back, if it were archived.
    nod->Hidden = 3;
    SetCounted(nod->Part, NewPart(0.25f));
    CTestXmlPart* second = NewPart(2.f);
    SetCounted(second->Next, NewPart(3.f));
    for (CMwNod* part : {static_cast<CMwNod*>(NewPart(1.f)), static_cast<CMwNod*>(second)})
    {
        // Parts stores plain pointers, so the reference the array stands for is taken by hand.
        part->AddRef();
        nod->Parts.Add(part);
    }
    SetCounted(nod->Texture, texture);

    ASSERT_TRUE(SystemXml_SaveNod(nod, &Fid, SystemNodXml_DefaultMask)) << S(PendingLine());
    EXPECT_EQ(Content(), WrittenForm);

    // Read back: the same values, new parts, and the texture's own nod.
    CTestXmlNod* read = Load(Content());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Count, 4000000u);
    EXPECT_EQ(read->Scale, 1.5f);
    EXPECT_EQ(S(read->Label), "Rock & Roll");
    EXPECT_EQ(read->Mode, 1u);
    EXPECT_EQ(read->Pos.x, 1.f);
    EXPECT_EQ(read->Pos.y, 0.5f);
    EXPECT_EQ(read->Pos.z, 2.f);
    ASSERT_EQ(read->Keys.Count, 3u);
    EXPECT_EQ(read->Keys.Items[1], 0.5f);
    EXPECT_EQ(read->Keys.Items[2], 10.f);
    // Neither value was in the document: the new nod keeps its own defaults, 0 and 7, although the
    // saved one had Hidden at 3.
    EXPECT_EQ(read->Hidden, 0u);
    EXPECT_EQ(read->Constant, 7u);
    ASSERT_NE(read->Part, nullptr);
    // An embedded part is made anew, so its address differs. The texture below is found through
    // its fid, which still holds the nod, so there the same address comes back.
    EXPECT_NE(read->Part, nod->Part);
    EXPECT_EQ(static_cast<CTestXmlPart*>(read->Part)->Weight, 0.25f);
    ASSERT_EQ(read->Parts.Count, 2u);
    CTestXmlPart* readSecond = static_cast<CTestXmlPart*>(read->Parts.Items[1]);
    EXPECT_EQ(readSecond->Weight, 2.f);
    ASSERT_NE(readSecond->Next, nullptr);
    EXPECT_EQ(static_cast<CTestXmlPart*>(readSecond->Next)->Weight, 3.f);
    EXPECT_EQ(read->Empty, nullptr);
    EXPECT_EQ(read->Texture, texture);
}

TEST_F(SystemNodXmlTest, ObjectFileNamesEndingHvkXmlTakeTheXmlForm)
{
    CSystemFid* fid = Engine->GetFidByPath(nullptr, TestWide(":user:\\Desc.hvk.xml").GetView(), true);
    ASSERT_EQ(fid, nullptr) << "no such file yet";
    // Creating the fid does not create the file; it appears with the save.
    fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Desc.hvk.xml").GetView());
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(SystemXml_GetXmlClassId(fid), MwClassId_None) << "the file does not exist";

    CTestXmlNod* nod = new CTestXmlNod();
    nod->Count = 12;
    nod->Label.Set("Saved");
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, SystemSaveMode_FromFid, false));
    // The null Part and Texture are left out, whereas empty containers are still written, and
    // differently: the list of numbers as an opening and closing tag, the list of nods as one
    // closed tag.
    EXPECT_EQ(ReadNative("User/Desc.hvk.xml"), "<CTestXmlNod>\n"
                                              "    <Count>12</Count>\n"
                                              "    <Scale>0</Scale>\n"
                                              "    <Label>Saved</Label>\n"
                                              "    <Mode>Line</Mode>\n"
                                              "    <Pos>0 0 0</Pos>\n"
                                              "    <Keys></Keys>\n"
                                              "    <Parts/>\n"
                                              "</CTestXmlNod>\n");
    EXPECT_EQ(SystemXml_GetXmlClassId(fid), CTestXmlNod::ClassInfo.ClassId);

    // Loaded again through the object-file reader, once the saved nod is gone.
    nod->Delete(1);
    // The save had tied the nod to the fid. With that tie gone, the load below has to build a new
    // nod from the file.
    ASSERT_EQ(fid->Nod, nullptr);
    CSystemArchiveNod archive;
    archive.Fid = fid;
    CMwNod* loaded = nullptr;
    ASSERT_TRUE(archive.LoadFromFidIfNeeded(&loaded));
    ASSERT_NE(loaded, nullptr);
    // Held before the next assertion, so an early return from the test does not leak the nod.
    Loaded.Set(loaded);
    ASSERT_TRUE(loaded->IsA(CTestXmlNod::ClassInfo.ClassId));
    EXPECT_EQ(static_cast<CTestXmlNod*>(loaded)->Count, 12u);
    EXPECT_EQ(S(static_cast<CTestXmlNod*>(loaded)->Label), "Saved");
    EXPECT_EQ(loaded->Fid, fid);
}

TEST_F(SystemNodXmlTest, AMemberWithoutXmlFormFailsTheSaveAndWritesNothing)
{
    // Old content in the buffer shows whether a failed save touched it; an empty buffer could not
    // tell a clean failure from a truncated write.
    SetContent("kept");
    CMwNodRef holder(new CTestXmlPtrNod());
    EXPECT_FALSE(SystemXml_SaveNod(holder.Get(), &Fid, SystemNodXml_DefaultMask));
    EXPECT_EQ(Content(), "kept");
    EXPECT_EQ(S(PendingLine()), "Uhandled Param type for param Handle");

    // The error text given comes first.
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("CTestXmlPtrNod");
    doc.InsertEndChild(root);
    // The writer appends to the caller's text instead of replacing it, so errors of several calls
    // can be gathered in one string.
    CFastString errors("earlier; ");
    EXPECT_FALSE(SystemXml_WriteNodParams(holder.Get(), doc, root, errors, SystemNodXml_DefaultMask));
    EXPECT_EQ(S(errors), "earlier; Uhandled Param type for param Handle");
}

TEST_F(SystemNodXmlTest, ANodThatRefersBackToItselfIsRefused)
{
    CMwNodRef holder(NewPart(1.f));
    CTestXmlPart* part = static_cast<CTestXmlPart*>(holder.Get());
    CTestXmlPart* child = NewPart(2.f);
    // The parent counts its child as usual. The way back on the next line is left uncounted, or
    // the two would keep each other alive.
    SetCounted(part->Next, child);
    child->Next = part; // not counted, so that the loop can be undone
    SetContent("kept");
    EXPECT_FALSE(SystemXml_SaveNod(part, &Fid, SystemNodXml_DefaultMask));
    EXPECT_EQ(Content(), "kept");
    EXPECT_EQ(S(PendingLine()), "Cyclic reference for param Next");
    // Has to happen before holder lets go: part releases its child as it dies, and a child still
    // pointing back would give up a reference on part that was never taken.
    child->Next = nullptr;
}

TEST_F(SystemNodXmlTest, MaskAndNameSelectTheMembers)
{
    CMwNodRef holder(new CTestXmlNod());
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("CTestXmlNod");
    doc.InsertEndChild(root);
    CFastString errors;
    // A mask that no member's attributes meet writes nothing.
    ASSERT_TRUE(SystemXml_WriteNodParams(holder.Get(), doc, root, errors, 0x1));
    EXPECT_EQ(root->FirstChildElement(), nullptr);

    // The member is declared by a base class, so the lookup has to walk up the inheritance chain.
    const CMwMemberInfo* name = CMwClassInfo_FindMemberByNameInherited(&CTestXmlNod::ClassInfo, "IdName");
    ASSERT_NE(name, nullptr);
    // This class has no identifier: its name member is never archived.
    EXPECT_FALSE(SystemXml_IsArchivable(name, holder.Get(), SystemNodXml_DefaultMask, false));
    // The last argument makes no difference here: with either value the member stays out.
    EXPECT_FALSE(SystemXml_IsArchivable(name, holder.Get(), SystemNodXml_DefaultMask, true));
}

// Document is the inner text of a CTestXmlNod element, and Errors the exact line the load must
// leave behind, line ends included.
struct SReadCase
{
    const char* Document;
    const char* Errors;
};

TEST_F(SystemNodXmlTest, ReadingErrorsLeaveTheMemberAsItWas)
{
    // Some rules to read from the table: a list with one bad item is refused whole, a vector needs
    // all three numbers, and an unknown enum name is answered with the names allowed. The two
    // messages about array items carry no line end, unlike the others.
    const SReadCase cases[] = {
        {"<Bogus>1</Bogus>", "Unknown parameter : Bogus\r\n"},
        {"<Hidden>3</Hidden>", "Param Hidden : not archivable\r\n"},
        {"<Constant>3</Constant>", "Param Constant : not archivable\r\n"},
        {"<Mode>Spline</Mode>", "Bad parameter value : <Mode>Spline</Mode>, expecting {Line, BSpline}\r\n"},
        {"<Scale>abc</Scale>", "Bad parameter value : <Scale>abc</Scale>\r\n"},
        {"<Keys>1 x 2</Keys>", "Bad parameter value : <Keys>1 x 2</Keys>\r\n"},
        {"<Pos>1 2</Pos>", "Bad parameter value : <Pos>1 2</Pos>\r\n"},
        {"<Scale Conv=\"Furlongs\">1</Scale>", "Unknown Conv attribute : Furlongs\r\n"},
        {"<Part Action=\"Replace\"/>", "Unknown Action attribute : Replace\r\n"},
        {"<Part>:user:\\Media\\Missing.Part.hvk</Part>", "File not found : :user:\\Media\\Missing.Part.hvk\r\n"},
        // Names that would leave their root never reach the disk.
        {"<Part>:user:\\..\\Data\\Secret.Part.hvk</Part>", "File not found : :user:\\..\\Data\\Secret.Part.hvk\r\n"},
        {"<Part>/etc/passwd</Part>", "File not found : /etc/passwd\r\n"},
        {"<Parts><Part FileName=\":data:\\Secret.Part.hvk\\..\\x\"/></Parts>",
         "File not found ::data:\\Secret.Part.hvk\\..\\x"},
        {"<Parts><Part Name=\"Nobody\"/></Parts>", "Invalid xml param in array"},
        {"<Count>12</Count><Bogus/><Scale>2</Scale>", "Unknown parameter : Bogus\r\n"},
    };
    // The file really exists, next to the user root. If the ".." in the path were followed, it
    // would be found, so the "File not found" answer comes from refusing the name and not from an
    // absent file.
    WriteNative("Data/Secret.Part.hvk", "secret");
    for (const SReadCase& c : cases)
    {
        std::string errors;
        CTestXmlNod* nod = Load(std::string("<CTestXmlNod>") + c.Document + "</CTestXmlNod>", &errors);
        // A bad member does not fail the load: the nod is still made, and the problem is told
        // through the error text alone.
        ASSERT_NE(nod, nullptr) << c.Document;
        EXPECT_EQ(errors, c.Errors) << c.Document;
        // No case gives these members a valid value, so the defaults must hold after all of them,
        // including the cases that aim at the member itself.
        EXPECT_EQ(nod->Mode, 0u);
        EXPECT_EQ(nod->Part, nullptr);
        EXPECT_EQ(nod->Hidden, 0u);
        EXPECT_EQ(nod->Constant, 7u);
    }
    // The good members of a document with errors are still read.
    CTestXmlNod* nod = Load("<CTestXmlNod><Count>12</Count><Bogus/><Scale>2</Scale></CTestXmlNod>");
    ASSERT_NE(nod, nullptr);
    // Count stands before the unknown element and Scale after it, so both being set shows that
    // reading goes on past the error.
    EXPECT_EQ(nod->Count, 12u);
    EXPECT_EQ(nod->Scale, 2.f);
}

TEST_F(SystemNodXmlTest, UnitsConvertRealsAndRealItems)
{
    // The unit name is matched without regard to case, and tabs, line breaks and repeated spaces
    // all separate items. Values are multiplied by pi / 180: 180 becomes 3.1415927, 90 half of
    // that and 360 twice that.
    CTestXmlNod* nod = Load("<CTestXmlNod><Scale Conv=\"DegToRad\">180</Scale>"
                            "<Keys Conv=\"degtorad\">90\t180\r\n 360</Keys></CTestXmlNod>");
    ASSERT_NE(nod, nullptr);
    EXPECT_FLOAT_EQ(nod->Scale, 3.1415927f);
    ASSERT_EQ(nod->Keys.Count, 3u);
    EXPECT_FLOAT_EQ(nod->Keys.Items[0], 3.1415927f / 2.f);
    EXPECT_FLOAT_EQ(nod->Keys.Items[2], 2.f * 3.1415927f);
}

TEST_F(SystemNodXmlTest, OnlyAdmittedClassesAreMade)
{
    std::string errors;
    // Malformed XML: the XML layer's message.
    EXPECT_EQ(Load("<CTestXmlNod><Count>1</CTestXmlNod>", &errors), nullptr);
    // rfind from position 0 tests for a prefix. The rest of the message comes from the XML library
    // and is left uncompared.
    EXPECT_EQ(errors.rfind("Could not load .xml: XML Error at [1, 0]: Mismatched element", 0), 0u) << errors;

    // The class is registered and can be made as a nested part, but it was not admitted, so it is
    // refused as a document's root. Asking for the class id alone gives the same refusal.
    EXPECT_EQ(Load("<CTestXmlPart><Weight>1</Weight></CTestXmlPart>"), nullptr);
    EXPECT_EQ(SystemXml_GetXmlClassId(&Fid), MwClassId_None);
    EXPECT_EQ(Load("<CNoSuchClass/>"), nullptr);

    // An alias names an admitted class.
    SystemXml_AddClassAlias("Thing", "CTestXmlNod");
    EXPECT_NE(Load("<Thing><Count>1</Count></Thing>"), nullptr);
    // The alias leads to the class itself, not to a second entry with its own class information.
    EXPECT_EQ(SystemXml_FindAdmittedClass("Thing"), &CTestXmlNod::ClassInfo);

    // Nothing admitted, as in the program: every load answers null.
    SystemXml_ClearAdmittedClasses();
    // The same kind of document loaded before the list was cleared, so the null answer is due to
    // admission and not to the text.
    EXPECT_EQ(Load("<CTestXmlNod><Count>1</Count></CTestXmlNod>"), nullptr);
    EXPECT_EQ(SystemXml_GetXmlClassId(&Fid), MwClassId_None);
}

} // namespace
