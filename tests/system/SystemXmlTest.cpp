/*
 * Checks the XML layer from single attribute readers up to whole documents. Most tests build a
 * small element in the fixture's document, call one reader, and compare three things: the answer,
 * the output value and the reports. Reports arrive through a callback that stores them in
 * file-level vectors, which the fixture empties before each test. The archive tests run one
 * description through the same calls twice, writing with a document and reading with null in its
 * place. The document tests at the end use plain buffers and check the error texts.
 */
#include "SystemXml.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "IClassicLog.h"
#include "MwId.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace
{

::testing::Environment* const Engine = ::testing::AddGlobalTestEnvironment(new CMwIdTestEnvironment);

// The reports, as the engine's nod error report would receive them.
std::vector<std::string> Reports;
// Runs parallel to Reports: the entry at an index is the nod that came with the report at the same
// index.
std::vector<CMwNod*> ReportNods;

// Installed as a plain function, which has no access to the fixture object; that is why the two
// vectors it fills live at file level.
void RecordReport(CMwNod* nod, const CFastString& text)
{
    Reports.emplace_back(text.GetText(), text.GetLength());
    ReportNods.push_back(nod);
}

// Never dereferenced: the layer only hands the nod on.
int FakeNodStorage;
CMwNod* const FakeNod = reinterpret_cast<CMwNod*>(&FakeNodStorage);

std::string S(const CFastString& s)
{
    return std::string(s.GetText(), s.GetLength());
}

// The length is counted in 16-bit units without the terminator. U below is the way back, so tests
// can compare engine text with u"" literals.
CFastStringInt W(const char16_t* text)
{
    return CFastStringInt(reinterpret_cast<const u16*>(text), u32(std::char_traits<char16_t>::length(text)));
}

std::u16string U(const CFastStringInt& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength());
}

// Each test starts with no reports and with a context that reports missing values and carries a
// nod. Tests that need a quieter context call Init again or use one of their own.
class SystemXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reports.clear();
        ReportNods.clear();
        SystemXml_SetReportFunction(RecordReport);
        Ctx.Init(1, FakeNod);
    }
    // Takes the callback out again, so that tests without this fixture do not add to the vectors.
    void TearDown() override { SystemXml_SetReportFunction(nullptr); }

    // <Root><E a="value"/></Root> (no attribute for a null value); E is returned.
    XMLElement* Element(const char* value)
    {
        // Clearing the document destroys the elements of the previous call. A pointer from an
        // earlier Element or Parse must not be used after the next call.
        Doc.Clear();
        XMLElement* root = Doc.NewElement("Root");
        Doc.InsertEndChild(root);
        XMLElement* e = Doc.NewElement("E");
        root->InsertEndChild(e);
        if (value)
            e->SetAttribute("a", value);
        return e;
    }

    XMLElement* Parse(const char* text)
    {
        // An ASSERT cannot be used in a function that returns a value, so a bad text is recorded
        // as a failure and the root, possibly null, is still returned.
        EXPECT_EQ(Doc.Parse(text), tinyxml2::XML_SUCCESS) << text;
        return Doc.RootElement();
    }

    // Puts the count check into the text: with two reports the result is "<2 reports>", which
    // matches no expected message, so a surplus report cannot go unnoticed.
    std::string OnlyReport() const
    {
        return Reports.size() == 1 ? Reports[0] : "<" + std::to_string(Reports.size()) + " reports>";
    }

    XMLDocument Doc;
    SystemXmlReadContext Ctx;
};

// ---------------------------------------------------------------------------
// Number readers: one table per reader. A null value is an absent attribute;
// an empty report means none expected.

const std::string MissingReport = "<Root><E>Can not find xml attribute <a>";

// One row of a number table. Answer and Expected are separate because a value out of range answers
// false and still writes the nearest limit, while an unreadable one answers false and leaves the
// output at 7.
template <class T>
struct SNumberCase
{
    const char* Value;
    T Min, Max;
    bool Answer;
    T Expected; // the output afterwards (it starts at 7)
    std::string Report;
};

// Leading blanks and a plus sign are accepted, and text after the digits is ignored. "500" with a
// maximum of 100 gives 100, the answer false and no report. Numbers too large for 32 bits are held
// at the s32 limits, so with the full range they count as read.
TEST_F(SystemXmlTest, IntReaderTable)
{
    const std::string bad = "<Root><E>Can not read integer in xml attribute <a>";
    const SNumberCase<s32> cases[] = {
        {"12", -100, 100, true, 12, ""},
        {"12abc", -100, 100, true, 12, ""},
        {"  -5", -100, 100, true, -5, ""},
        {"+3", -100, 100, true, 3, ""},
        {"0x10", -100, 100, true, 0, ""}, // "%d" stops at the x
        {"500", -100, 100, false, 100, ""},
        {"-500", -100, 100, false, -100, ""},
        {"99999999999", INT32_MIN, INT32_MAX, true, INT32_MAX, ""},
        {"-99999999999", INT32_MIN, INT32_MAX, true, INT32_MIN, ""},
        {"2147483648", INT32_MIN, INT32_MAX, true, INT32_MAX, ""},
        {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN, ""},
        {"abc", -100, 100, false, 7, bad},
        {"", -100, 100, false, 7, bad},
        {"-", -100, 100, false, 7, bad},
        {"- 5", -100, 100, false, 7, bad},
        {nullptr, -100, 100, false, 7, MissingReport},
    };
    for (const auto& c : cases)
    {
        Reports.clear();
        s32 out = 7;
        EXPECT_EQ(SystemXml_ReadIntAttribute(Element(c.Value), "a", &out, &Ctx, c.Min, c.Max), c.Answer) << c.Value;
        EXPECT_EQ(out, c.Expected) << (c.Value ? c.Value : "(absent)");
        // With no reports OnlyReport would return "<0 reports>", so the empty case is turned into
        // "" first to match the table.
        EXPECT_EQ(Reports.empty() ? "" : OnlyReport(), c.Report) << (c.Value ? c.Value : "(absent)");
    }
}

// A minus sign is accepted and wraps modulo 2^32: -2147483648 becomes 4294967296 - 2147483648 =
// 0x80000000. The range is applied to the wrapped value. A value below the minimum is raised to
// it, as "3" becomes 5.
TEST_F(SystemXmlTest, NatReaderTable)
{
    const std::string bad = "<Root><E>Can not read natural in xml attribute <a>";
    const SNumberCase<u32> cases[] = {
        {"7", 0, 10, true, 7, ""},
        {"-1", 0, 10, false, 10, ""}, // 4294967295, above the maximum
        {"-1", 0, 0xFFFFFFFFu, true, 0xFFFFFFFFu, ""},
        {"4294967295", 0, 0xFFFFFFFFu, true, 0xFFFFFFFFu, ""},
        {"3000000000", 0, 0xFFFFFFFFu, true, 3000000000u, ""},
        {"99999999999", 0, 0xFFFFFFFFu, true, 0xFFFFFFFFu, ""},
        {"-2147483648", 0, 0xFFFFFFFFu, true, 0x80000000u, ""},
        {"3", 5, 10, false, 5, ""},
        {"x", 0, 10, false, 7, bad},
        {nullptr, 0, 10, false, 7, MissingReport},
    };
    for (const auto& c : cases)
    {
        Reports.clear();
        u32 out = 7;
        EXPECT_EQ(SystemXml_ReadNatAttribute(Element(c.Value), "a", &out, &Ctx, c.Min, c.Max), c.Answer) << c.Value;
        EXPECT_EQ(out, c.Expected) << (c.Value ? c.Value : "(absent)");
        EXPECT_EQ(Reports.empty() ? "" : OnlyReport(), c.Report) << (c.Value ? c.Value : "(absent)");
    }
}

// "12abc" answers false because 12 is above the maximum of 10, not because of its tail. Infinity
// counts as a number and is held at the limit, but a NaN cannot be compared with limits and is
// treated as unreadable.
TEST_F(SystemXmlTest, RealReaderTable)
{
    const std::string bad = "<Root><E>Can not read float in xml attribute <a>";
    const SNumberCase<f32> cases[] = {
        {"2.5", 0.0f, 10.0f, true, 2.5f, ""},
        {"-0.25", -1.0f, 1.0f, true, -0.25f, ""},
        {"1e1", 0.0f, 10.0f, true, 10.0f, ""},
        {"12abc", 0.0f, 10.0f, false, 10.0f, ""},
        {"-1", 0.0f, 10.0f, false, 0.0f, ""},
        {"inf", 0.0f, 10.0f, false, 10.0f, ""},
        {"abc", 0.0f, 10.0f, false, 7.0f, bad},
        {"", 0.0f, 10.0f, false, 7.0f, bad},
        {"nan", -FLT_MAX, FLT_MAX, false, 7.0f, bad},
        {nullptr, 0.0f, 10.0f, false, 7.0f, MissingReport},
    };
    for (const auto& c : cases)
    {
        Reports.clear();
        f32 out = 7.0f;
        EXPECT_EQ(SystemXml_ReadRealAttribute(Element(c.Value), "a", &out, &Ctx, c.Min, c.Max), c.Answer) << c.Value;
        // Exact comparison is fine here: 2.5, -0.25 and the limits have exact float values.
        EXPECT_EQ(out, c.Expected) << (c.Value ? c.Value : "(absent)");
        EXPECT_EQ(Reports.empty() ? "" : OnlyReport(), c.Report) << (c.Value ? c.Value : "(absent)");
    }
}

TEST_F(SystemXmlTest, ContextDecidesWhatIsReported)
{
    s32 out = 0;
    // Missing values only with reportMissing; unreadable ones whenever a context is given.
    Ctx.Init(0, nullptr);
    EXPECT_FALSE(SystemXml_ReadIntAttribute(Element(nullptr), "a", &out, &Ctx, 0, 10));
    EXPECT_TRUE(Reports.empty());
    EXPECT_FALSE(SystemXml_ReadIntAttribute(Element("abc"), "a", &out, &Ctx, 0, 10));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(ReportNods[0], nullptr);
    // The absent value before it was neither reported nor counted, so the counter follows the
    // reports and not the failed reads.
    EXPECT_EQ(Ctx.errorCount, 1u);

    // No context: nothing at all.
    EXPECT_FALSE(SystemXml_ReadIntAttribute(Element("abc"), "a", &out, nullptr, 0, 10));
    EXPECT_FALSE(SystemXml_ReadIntAttribute(Element(nullptr), "a", &out, nullptr, 0, 10));
    EXPECT_EQ(Reports.size(), 1u);

    // The nod reaches the report function; counts add up.
    SystemXmlReadContext inner;
    // The inner context counts on its own. Its one error reaches Ctx only through AddErrors, which
    // makes 1 + 1 = 2.
    inner.Init(1, FakeNod);
    EXPECT_FALSE(SystemXml_ReadIntAttribute(Element(nullptr), "a", &out, &inner, 0, 10));
    EXPECT_EQ(ReportNods.back(), FakeNod);
    Ctx.AddErrors(inner);
    EXPECT_EQ(Ctx.errorCount, 2u);

    // A null element or name is absent, with no element path to show.
    EXPECT_FALSE(SystemXml_ReadIntAttribute(nullptr, "a", &out, nullptr, 0, 10));
    EXPECT_FALSE(SystemXml_ReadIntAttribute(Element("1"), nullptr, &out, nullptr, 0, 10));
}

// A report begins with the names from the root down to the element that was searched, each in
// angle brackets, followed by the message. For a missing child the path ends at the parent, and
// the message names the child.
TEST_F(SystemXmlTest, ReportShowsTheElementPath)
{
    XMLElement* root = Parse("<Item><Vis><Lod/></Vis></Item>");
    XMLElement* vis = root->FirstChildElement("Vis");
    SystemXmlReadContext ctx;
    ctx.Init(1, FakeNod);
    CFastStringInt wide;
    EXPECT_FALSE(SystemXml_ReadWideStringAttribute(vis, "File", &wide, &ctx));
    EXPECT_FALSE(SystemXml_ArchiveChildElement(nullptr, vis->FirstChildElement("Lod"), "Mesh", &ctx, true));
    ASSERT_EQ(Reports.size(), 2u);
    EXPECT_EQ(Reports[0], "<Item><Vis>Can not find xml attribute <File>");
    EXPECT_EQ(Reports[1], "<Item><Vis><Lod>Missing xml element <Mesh>");
    EXPECT_EQ(ctx.errorCount, 2u);

    // Without reportMissing a missing element is not reported.
    ctx.Init(0, FakeNod);
    EXPECT_FALSE(SystemXml_ArchiveChildElement(nullptr, vis, "Mesh", &ctx, false));
    EXPECT_EQ(Reports.size(), 2u);
    // With a null document the call is a lookup: it returns the existing child and creates
    // nothing.
    EXPECT_EQ(SystemXml_ArchiveChildElement(nullptr, vis, "Lod", &ctx, false), vis->FirstChildElement("Lod"));
}

// ---------------------------------------------------------------------------
// Bool, enum and identifier readers.

TEST_F(SystemXmlTest, BoolReader)
{
    struct SCase
    {
        const char* Value;
        bool Answer;
        u32 Expected;
        std::string Report;
    };
    // Text that is present and not empty always counts as read in this table. A word that does not
    // mean true gives 0 with the answer true, so "on" and "01" quietly become false. Only the
    // empty and the absent value fail and leave 7.
    const SCase cases[] = {
        {"TRUE", true, 1, ""},
        {"1", true, 1, ""},
        {"Yes", true, 1, ""},
        {"t", true, 1, ""},
        {"Y", true, 1, ""},
        {"on", true, 0, ""},
        {"0", true, 0, ""},
        {"01", true, 0, ""},
        {"", false, 7, "<Root><E>Can not read bool in xml attribute <a>"},
        {nullptr, false, 7, MissingReport},
    };
    for (const SCase& c : cases)
    {
        Reports.clear();
        u32 out = 7;
        EXPECT_EQ(SystemXml_ReadBoolAttribute(Element(c.Value), "a", &out, &Ctx), c.Answer);
        EXPECT_EQ(out, c.Expected) << (c.Value ? c.Value : "(absent)");
        EXPECT_EQ(Reports.empty() ? "" : OnlyReport(), c.Report);
    }

    // Both reports need a nod in the context.
    Reports.clear();
    // The integer reader does report with a null nod, as ContextDecidesWhatIsReported shows. The
    // bool reader stays silent then and does not count the error either.
    SystemXmlReadContext noNod;
    noNod.Init(1, nullptr);
    u32 out = 7;
    EXPECT_FALSE(SystemXml_ReadBoolAttribute(Element(""), "a", &out, &noNod));
    EXPECT_FALSE(SystemXml_ReadBoolAttribute(Element(nullptr), "a", &out, &noNod));
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(noNod.errorCount, 0u);
}

// The enum reader answers in two ways: by reports through the context, and by a result record that
// a caller can turn into text later. Names are matched without regard to case, and an unknown name
// leaves the index as it was.
TEST_F(SystemXmlTest, EnumReader)
{
    const char* const names[] = {"Low", "Medium", "High"};
    SystemXmlEnumResult result;
    u32 index = 9;

    EXPECT_TRUE(SystemXml_ReadEnumAttribute(&result, Element("mEDIUM"), "a", &index, names, 3, &Ctx));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(result.status, SystemXmlEnum_Read);
    EXPECT_TRUE(Reports.empty());

    index = 9;
    XMLElement* e = Element("Ultra");
    EXPECT_FALSE(SystemXml_ReadEnumAttribute(&result, e, "a", &index, names, 3, &Ctx));
    EXPECT_EQ(index, 9u);
    EXPECT_EQ(result.status, SystemXmlEnum_NotInTable);
    // The result keeps the names and the refused value as plain pointers. They are compared here,
    // before the next Element call clears the document.
    EXPECT_STREQ(result.elementName, "E");
    EXPECT_STREQ(result.attributeName, "a");
    EXPECT_STREQ(result.value, "Ultra");
    EXPECT_EQ(OnlyReport(),
              "<Root><E>Can not read enum in xml attribute <a> Valid enums values are {Low, Medium, High}");
    CFastString text("previous;");
    // The line is added behind the existing text, so the lines of several results can be gathered
    // in one string.
    EXPECT_TRUE(SystemXmlEnumResult_AppendText(result, text));
    EXPECT_EQ(S(text), "previous;elem \"E\" : attribute \"a\" : invalid value : \"Ultra\"\r\n");

    Reports.clear();
    EXPECT_FALSE(SystemXml_ReadEnumAttribute(&result, Element(nullptr), "a", &index, names, 3, &Ctx));
    EXPECT_EQ(result.status, SystemXmlEnum_Absent);
    EXPECT_EQ(OnlyReport(), MissingReport);
    text.Clear();
    EXPECT_TRUE(SystemXmlEnumResult_AppendText(result, text));
    EXPECT_EQ(S(text), "elem \"E\" : attribute not found: \"a\"\r\n");

    // The log form writes the same line; a read result writes nothing.
    struct SSink : IClassicLog
    {
        std::string Text;
        // Appends, so the check does not depend on whether the line arrives in one write or in
        // several.
        void Write(const char* t, u32 len) override { Text.append(t, len); }
    } sink;
    EXPECT_TRUE(SystemXmlEnumResult_Log(result, &sink));
    EXPECT_EQ(sink.Text, "elem \"E\" : attribute not found: \"a\"\r\n");
    // A default result counts as read, so there is nothing to write and the answer is false.
    EXPECT_FALSE(SystemXmlEnumResult_Log(SystemXmlEnumResult(), &sink));
    EXPECT_FALSE(SystemXmlEnumResult_AppendText(SystemXmlEnumResult(), text));
    // The answer tells whether the result has something to say, not whether it was written: with a
    // null log it is still true.
    EXPECT_TRUE(SystemXmlEnumResult_Log(result, nullptr));

    // A null result is allowed.
    EXPECT_TRUE(SystemXml_ReadEnumAttribute(nullptr, Element("high"), "a", &index, names, 3, nullptr));
    EXPECT_EQ(index, 2u);
}

TEST_F(SystemXmlTest, IdReader)
{
    CMwId id;
    EXPECT_TRUE(SystemXml_ReadIdAttribute(Element("Foo"), "a", &id, &Ctx));
    EXPECT_TRUE(id.EqualsName("Foo", 3));
    // A leading # makes a number id: "#42" gives the value 42 and no name. The id that held "Foo"
    // is simply overwritten.
    EXPECT_TRUE(SystemXml_ReadIdAttribute(Element("#42"), "a", &id, &Ctx));
    EXPECT_TRUE(id.IsNumber());
    EXPECT_EQ(id.Value, 42u);
    EXPECT_TRUE(Reports.empty());

    // These texts stand for no id. The reader treats them as failures, so the 5 already held is
    // kept and a report is made, although the attribute exists.
    for (const char* unassigned : {"", "Unassigned", "NullId"})
    {
        Reports.clear();
        CMwId kept(5);
        EXPECT_FALSE(SystemXml_ReadIdAttribute(Element(unassigned), "a", &kept, &Ctx)) << unassigned;
        EXPECT_EQ(kept.Value, 5u);
        EXPECT_EQ(OnlyReport(), "<Root><E>Can not read Id in xml attribute <a>");
    }
}

// ---------------------------------------------------------------------------
// Text, string and vector readers.

TEST_F(SystemXmlTest, TextAndStringReaders)
{
    CFastStringInt wide;
    // The attribute is UTF-8 and the output UTF-16: the bytes C3 BC become the single unit 00FC,
    // and the three bytes E2 82 AC become 20AC.
    EXPECT_TRUE(SystemXml_ReadWideStringAttribute(Element("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"), "a", &wide, &Ctx));
    EXPECT_EQ(U(wide), u"Gr\u00FC\u00DF \u20AC");
    EXPECT_FALSE(SystemXml_ReadWideStringAttribute(Element(nullptr), "a", &wide, &Ctx));
    EXPECT_EQ(OnlyReport(), MissingReport);

    CFastString text("kept");
    // This reader takes no context, so an absent attribute is seen only in the answer. The default
    // text stays.
    EXPECT_FALSE(SystemXml_ReadStringAttribute(Element(nullptr), "a", &text));
    EXPECT_EQ(S(text), "kept");
    EXPECT_TRUE(SystemXml_ReadStringAttribute(Element(" as is "), "a", &text));
    EXPECT_EQ(S(text), " as is ");

    const char* pointer = "kept";
    // An attribute that is present but empty answers true and sets the pointer to null. A caller
    // has to check the pointer even after success.
    EXPECT_TRUE(SystemXml_ReadTextAttribute(Element(""), "a", &pointer));
    EXPECT_EQ(pointer, nullptr);
    EXPECT_TRUE(SystemXml_ReadTextAttribute(Element("x"), "a", &pointer));
    EXPECT_STREQ(pointer, "x");
    EXPECT_FALSE(SystemXml_ReadTextAttribute(Element(nullptr), "a", &pointer));
    // Still the one report of the wide string reader: the string and text readers added none.
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(SystemXmlTest, VectorAttributes)
{
    GmVec2 v2 = {9, 9};
    EXPECT_TRUE(SystemXml_ReadVec2Attribute(Element("1.5 -2"), "a", &v2));
    EXPECT_EQ(v2.x, 1.5f);
    EXPECT_EQ(v2.y, -2.0f);
    GmVec3 v3 = {9, 9, 9};
    // Two numbers are too few for three components. The vector is written only once all have been
    // read, so x keeps its 9 although a 1 was found.
    EXPECT_FALSE(SystemXml_ReadVec3Attribute(Element("1 2"), "a", &v3));
    EXPECT_EQ(v3.x, 9.0f); // untouched on failure
    EXPECT_TRUE(SystemXml_ReadVec3Attribute(Element("1 2 3e1"), "a", &v3));
    EXPECT_EQ(v3.z, 30.0f);
    EXPECT_FALSE(SystemXml_ReadVec3Attribute(Element(nullptr), "a", &v3));
}

TEST_F(SystemXmlTest, PathAttribute)
{
    struct SCase
    {
        const char* Value;
        const char16_t* Expected;
    };
    // Forward slashes become backslashes and UTF-8 becomes UTF-16. The path that starts with
    // "skins" gets a leading backslash, while "Media" and a path going up with ".." get none.
    const SCase cases[] = {
        {"Media/Tex/a.dds", u"Media\\Tex\\a.dds"},
        {"skins\\Cars\\a.dds", u"\\skins\\Cars\\a.dds"}, // anchored at a data root
        {"..\\Media\\x.dds", u"..\\Media\\x.dds"},
        {"M\xC3\xA9" "dia/x.dds", u"M\u00E9dia\\x.dds"},
    };
    for (const SCase& c : cases)
    {
        CFastStringInt path;
        EXPECT_TRUE(SystemXml_ReadPathAttribute(Element(c.Value), "a", &path)) << c.Value;
        EXPECT_EQ(U(path), c.Expected) << c.Value;
    }
    CFastStringInt kept = W(u"kept");
    EXPECT_FALSE(SystemXml_ReadPathAttribute(Element(nullptr), "a", &kept));
    // A path of 5000 characters is refused as a whole, not cut, and the output keeps its old text.
    EXPECT_FALSE(SystemXml_ReadPathAttribute(Element(std::string(5000, 'a').c_str()), "a", &kept));
    EXPECT_EQ(U(kept), u"kept");
    EXPECT_TRUE(Reports.empty());
}

// ---------------------------------------------------------------------------
// Element contents and structure.

TEST_F(SystemXmlTest, ElementContents)
{
    // L mixes blanks, a tab and line ends with a word that is no number. In Nest an element stands
    // before the text, and the two make different cases for the list readers.
    XMLElement* root = Parse("<R><L>1 2.5\t\r\n 3 abc -4 </L><N>1 2 x 3</N><Empty/><Nest><X/>1 2 3</Nest>"
                             "<V3>1 2 3</V3><V4>1 2 3 4</V4><V2>1 2</V2></R>");
    CFastBuffer<f32> reals;
    // The 99 is there to show that a successful read replaces the list: the count below is 4, not
    // 5.
    reals.Add(99.0f);
    ASSERT_TRUE(SystemXml_ReadRealList(root->FirstChildElement("L"), reals));
    ASSERT_EQ(reals.Count, 4u);
    EXPECT_EQ(reals[0], 1.0f);
    EXPECT_EQ(reals[1], 2.5f);
    EXPECT_EQ(reals[2], 3.0f);
    EXPECT_EQ(reals[3], -4.0f);

    CFastBuffer<u32> nats;
    ASSERT_TRUE(SystemXml_ReadNatList(root->FirstChildElement("N"), nats));
    ASSERT_EQ(nats.Count, 3u);
    // The x between the numbers is skipped, so the third entry is 3 and the list is not cut short.
    EXPECT_EQ(nats[2], 3u);

    // No text child: false, the list untouched.
    EXPECT_FALSE(SystemXml_ReadRealList(root->FirstChildElement("Empty"), reals));
    // Nest does contain "1 2 3", but its first child is the element X, and the text behind that is
    // not looked for.
    EXPECT_FALSE(SystemXml_ReadRealList(root->FirstChildElement("Nest"), reals));
    EXPECT_FALSE(SystemXml_ReadRealList(nullptr, reals));
    EXPECT_EQ(reals.Count, 4u);

    f32 three[3] = {0, 0, 0};
    EXPECT_TRUE(SystemXml_ReadRealArray(root->FirstChildElement("V3"), three, 3));
    EXPECT_EQ(three[2], 3.0f);
    f32 two[2] = {0, 0};
    // The array form wants exactly the given count. It has already stored the first two values
    // when it finds the third, so unlike the list form it changes the output even though it
    // answers false.
    EXPECT_FALSE(SystemXml_ReadRealArray(root->FirstChildElement("V3"), two, 2)); // a value too many
    EXPECT_EQ(two[1], 2.0f);
    EXPECT_FALSE(SystemXml_ReadRealArray(root->FirstChildElement("V2"), three, 3)); // one too few

    GmVec3 v3 = {0, 0, 0};
    EXPECT_TRUE(SystemXml_ReadElementVec3(root->FirstChildElement("V3"), &v3));
    EXPECT_EQ(v3.y, 2.0f);
    EXPECT_FALSE(SystemXml_ReadElementVec3(root->FirstChildElement("V2"), &v3));
    EXPECT_FALSE(SystemXml_ReadElementVec3(root->FirstChildElement("Empty"), &v3));
    GmVec4 v4 = {0, 0, 0, 0};
    EXPECT_TRUE(SystemXml_ReadElementVec4(root->FirstChildElement("V4"), &v4));
    EXPECT_EQ(v4.w, 4.0f);
    EXPECT_FALSE(SystemXml_ReadElementVec4(nullptr, &v4));
}

// The real list never hands out a number that is not finite: one such token
// makes the whole list unreadable, the list as it was.
TEST_F(SystemXmlTest, ARealListRefusesNumbersThatAreNotFinite)
{
    // 1e39 lies above the largest float, about 3.4e38, and turns into infinity, so it is refused
    // just like the words inf and nan. It does not matter where in the list the token stands.
    for (const char* text : {"1 nan 2", "inf", "-inf 3", "1 1e39", "-1e39", "NAN"})
    {
        XMLElement* root = Parse((std::string("<R><L>") + text + "</L></R>").c_str());
        CFastBuffer<f32> reals;
        reals.Add(99.0f);
        EXPECT_FALSE(SystemXml_ReadRealList(root->FirstChildElement("L"), reals)) << text;
        ASSERT_EQ(reals.Count, 1u) << text;
        EXPECT_EQ(reals[0], 99.0f) << text;
    }
    XMLElement* root = Parse("<R><L>3.4e38 -1e-50 0</L></R>");
    CFastBuffer<f32> reals;
    ASSERT_TRUE(SystemXml_ReadRealList(root->FirstChildElement("L"), reals));
    // Of the three tokens -1e-50 is dropped, which leaves 3.4e38 and 0. A value too small is
    // skipped like a word, while a value too large spoils the list.
    ASSERT_EQ(reals.Count, 2u); // a value too small for a float is no number
    EXPECT_EQ(reals[0], 3.4e38f);
}

// Element names and attribute values are compared with regard to case here, unlike the enum names.
// A null element gives 0 or false.
TEST_F(SystemXmlTest, StructureQueries)
{
    XMLElement* root = Parse("<R k=\"v\"><Lod i=\"0\"/><Other/><Lod i=\"1\"/><Lod i=\"2\"/></R>");
    EXPECT_EQ(SystemXml_CountChildElements(root, "Lod"), 3u);
    EXPECT_EQ(SystemXml_CountChildElements(root, "None"), 0u);
    EXPECT_EQ(SystemXml_CountChildElements(nullptr, "Lod"), 0u);
    EXPECT_TRUE(SystemXml_AttributeEquals(root, "k", "v"));
    EXPECT_FALSE(SystemXml_AttributeEquals(root, "k", "V"));
    EXPECT_FALSE(SystemXml_AttributeEquals(root, "missing", "v"));
    EXPECT_TRUE(SystemXml_IsElementNamed(root, "R"));
    EXPECT_FALSE(SystemXml_IsElementNamed(root, "r"));
    EXPECT_FALSE(SystemXml_IsElementNamed(nullptr, "R"));

    std::string seen;
    SystemXmlElemIterator it;
    // The index counts matching elements only: Other stands between the first two Lod elements,
    // and the second still gets index 1. Each pair in the result is the index followed by the i
    // attribute.
    for (it.Init(root, "Lod"); it.current; it.Next())
        seen += std::to_string(it.index) + it.current->Attribute("i") + ";";
    EXPECT_EQ(seen, "00;11;22;");
    // Calling Next after the end stays false, and starting on a null parent gives an iteration
    // with no steps, so loops need no check of their own.
    EXPECT_FALSE(it.Next());
    it.Init(nullptr, "Lod");
    EXPECT_EQ(it.current, nullptr);
}

// ---------------------------------------------------------------------------
// Colours.

TEST(SystemXmlColorTest, ParseHexColorTable)
{
    struct SCase
    {
        const char* Text;
        bool Answer;
        u32 Rgba;
    };
    // Red is the lowest byte and alpha the highest. "f80" doubles each digit to ff 88 00, takes
    // alpha ff, and gives 0xFF0088FF. Other lengths are filled up with f first: "12" becomes
    // "12ff", then 11 22 ff ff, which packs to 0xFFFF2211. Empty text is opaque black, and a
    // single character is refused.
    const SCase cases[] = {
        {"f80", true, 0xFF0088FFu},
        {"ff8000", true, 0xFF0080FFu},
        {"ff800080", true, 0x800080FFu},
        {"FF8000", true, 0xFF0080FFu},
        {"abcd", true, 0xDDCCBBAAu},
        {"12", true, 0xFFFF2211u}, // "12ff"
        {"12345", true, 0xFF5F3412u}, // "12345fff"
        {"1234567", true, 0x7F563412u}, // "1234567f"
        {"11223344ff", true, 0x44332211u}, // beyond 8 digits ignored
        {"fg0000", true, 0xFF0000F0u}, // g counts as 0: R f0, G 00
        {"", true, 0xFF000000u},
        {"#ff0000", false, 0},
        {"g", false, 0},
        {"f", false, 0},
        {nullptr, false, 0},
    };
    for (const SCase& c : cases)
    {
        // The start value is no result of the table, so the second check also proves that a
        // refused text leaves the output alone.
        u32 rgba = 0x12345678u;
        EXPECT_EQ(SystemXml_ParseHexColor(c.Text, &rgba), c.Answer) << (c.Text ? c.Text : "(null)");
        EXPECT_EQ(rgba, c.Answer ? c.Rgba : 0x12345678u) << (c.Text ? c.Text : "(null)");
    }
}

TEST(SystemXmlColorTest, FormatHexColor)
{
    CFastString text("old");
    // Opaque black is written as empty text, and the old content is replaced. The reader turns
    // empty text back into black.
    SystemXml_FormatHexColor(0xFF000000u, text);
    EXPECT_EQ(S(text), "");
    // Alpha ff is left out, which gives six digits. Any other alpha is added at the end, as 80 in
    // the next case. Black with alpha 0 is therefore written in full and not as empty text.
    SystemXml_FormatHexColor(0xFF0088FFu, text);
    EXPECT_EQ(S(text), "ff8800");
    SystemXml_FormatHexColor(0x800088FFu, text);
    EXPECT_EQ(S(text), "ff880080");
    SystemXml_FormatHexColor(0u, text);
    EXPECT_EQ(S(text), "00000000");

    // Linear colours are written in sRGB: 0.5 is byte 188 (0xbc).
    SystemXml_FormatHexColor(GmVec3{1.0f, 0.5f, 0.0f}, text);
    EXPECT_EQ(S(text), "ffbc00");
    SystemXml_FormatHexColor(GmVec3{0.0f, 0.0f, 0.0f}, text);
    EXPECT_EQ(S(text), "");
    // Out of range and NaN clamp.
    SystemXml_FormatHexColor(GmVec3{2.0f, -1.0f, std::nanf("")}, text);
    EXPECT_EQ(S(text), "ff0000");
}

TEST_F(SystemXmlTest, ColorReaders)
{
    GmVec3 c = {9, 9, 9};
    EXPECT_TRUE(SystemXml_ReadColorAttribute(Element("ffffff"), "a", &c, &Ctx));
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.z, 1.0f);
    // Empty text is a valid colour here, so it overwrites the white read before and makes no
    // report. Only text that cannot be parsed leaves the output as it was.
    EXPECT_TRUE(SystemXml_ReadColorAttribute(Element(""), "a", &c, &Ctx));
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    // sRGB 188 decodes to a linear value near 0.5.
    EXPECT_TRUE(SystemXml_ReadColorAttribute(Element("bc0000"), "a", &c, &Ctx));
    EXPECT_NEAR(c.x, 0.5f, 0.005f);
    EXPECT_TRUE(Reports.empty());

    c = {9, 9, 9};
    EXPECT_FALSE(SystemXml_ReadColorAttribute(Element("#fff"), "a", &c, &Ctx));
    EXPECT_EQ(c.x, 9.0f);
    EXPECT_EQ(OnlyReport(), "<Root><E>Can not read {RGB,RRGGBB} color in xml attribute <a>");

    // With alpha, no conversion.
    GmVec4 c4 = {0, 0, 0, 0};
    EXPECT_TRUE(SystemXml_ReadColor4Attribute(Element("ff800033"), "a", &c4, &Ctx));
    EXPECT_EQ(c4.x, 1.0f);
    // 0x80 is 128 and 0x33 is 51, and both are just divided by 255. The three-component reader
    // would have sent 128 through the sRGB curve.
    EXPECT_EQ(c4.y, 128.0f / 255.0f);
    EXPECT_EQ(c4.z, 0.0f);
    EXPECT_EQ(c4.w, 51.0f / 255.0f);
    Reports.clear();
    EXPECT_FALSE(SystemXml_ReadColor4Attribute(Element(nullptr), "a", &c4, &Ctx));
    EXPECT_EQ(OnlyReport(), MissingReport);
}

TEST_F(SystemXmlTest, ColorRoundTrip)
{
    // Every sRGB byte survives reading and writing unchanged.
    for (u32 byte = 0; byte < 256; byte++)
    {
        char text[8];
        // Byte 200 gives "c83764": 200, 255 - 200 = 55, and 100. Red and green always add up to
        // 255, so no text here is black, which would come back as the empty string and fail the
        // comparison.
        std::snprintf(text, sizeof(text), "%02x%02x%02x", byte, 255 - byte, byte / 2);
        GmVec3 linear = {0, 0, 0};
        ASSERT_TRUE(SystemXml_ReadColorAttribute(Element(text), "a", &linear, &Ctx));
        CFastString back;
        SystemXml_FormatHexColor(linear, back);
        EXPECT_EQ(S(back), text);
    }
    // Opaque black is the empty attribute, and reads back as black.
    XMLElement* e = Element(nullptr);
    SystemXml_WriteColorAttribute(e, "a", GmVec3{0, 0, 0});
    EXPECT_STREQ(e->Attribute("a"), "");
    GmVec3 black = {1, 1, 1};
    EXPECT_TRUE(SystemXml_ReadColorAttribute(e, "a", &black, &Ctx));
    EXPECT_EQ(black.x, 0.0f);
    EXPECT_EQ(black.z, 0.0f);
}

// ---------------------------------------------------------------------------
// Words and units.

TEST(SystemXmlWordTest, TrueWords)
{
    for (const char* word : {"1", "true", "TRUE", "True", "yes", "YES", "t", "T", "y", "Y"})
        EXPECT_TRUE(SystemXml_ParseBool(word)) << word;
    // A word has to match as a whole: blanks are not trimmed, and neither the longer "truex" nor
    // the partial "ye" counts.
    for (const char* word : {"", "0", "01", " 1", "on", "truex", "ye", "no", "false"})
        EXPECT_FALSE(SystemXml_ParseBool(word)) << word;
    EXPECT_FALSE(SystemXml_ParseBool(nullptr));
}

TEST(SystemXmlWordTest, UnitWords)
{
    struct SCase
    {
        const char* Word;
        bool Answer;
        u32 Unit;
    };
    // Case handling differs by word: DegToRad and KnotToMs are found in any of the spellings
    // tried, RadToDeg and MsToKnot only as written. A word with something missing or added is
    // refused, and the unit keeps its 77.
    const SCase cases[] = {
        {"DegToRad", true, 1}, {"degtorad", true, 1}, {"DEGTORAD", true, 1},
        {"RadToDeg", true, 2}, {"radtodeg", false, 0}, {"RADTODEG", false, 0},
        {"KnotToMs", true, 3}, {"knottoms", true, 3},
        {"MsToKnot", true, 4}, {"mstoknot", false, 0},
        {"", false, 0},        {"Deg", false, 0},      {"DegToRadX", false, 0},
    };
    for (const SCase& c : cases)
    {
        u32 unit = 77;
        EXPECT_EQ(SystemXml_ParseUnitWord(c.Word, &unit), c.Answer) << c.Word;
        EXPECT_EQ(unit, c.Answer ? c.Unit : 77u) << c.Word;
    }
    u32 unit = 77;
    EXPECT_FALSE(SystemXml_ParseUnitWord(nullptr, &unit));
}

TEST(SystemXmlWordTest, UnitConversions)
{
    EXPECT_EQ(SystemXml_ConvertUnit(1, 180.0f), 180.0f * 3.1415927f / 180.0f);
    EXPECT_NEAR(SystemXml_ConvertUnit(1, 180.0f), 3.1415927f, 1e-6f);
    EXPECT_NEAR(SystemXml_ConvertUnit(2, 3.1415927f), 180.0f, 1e-4f);
    EXPECT_EQ(SystemXml_ConvertUnit(3, 10.0f), 10.0f * 0.51444f);
    EXPECT_EQ(SystemXml_ConvertUnit(4, 10.0f), 10.0f * 1.94384f);
    // Unit 0 and an unknown unit both return the number unchanged. In the text form below they
    // differ, because unit 9 still reads and prints the number.
    EXPECT_EQ(SystemXml_ConvertUnit(0, 1.25f), 1.25f);
    EXPECT_EQ(SystemXml_ConvertUnit(9, 1.25f), 1.25f);

    struct SCase
    {
        u32 Unit;
        const char* In;
        const char* Out;
    };
    // Results are printed with three significant digits: 1 radian is 57.2958 degrees and becomes
    // "57.3". Text that is no number is read as 0, so "abc" with a real unit ends up as "0".
    const SCase cases[] = {
        {1, "180", "3.14"},
        {2, "1", "57.3"},
        {3, "100", "51.4"},
        {4, "1", "1.94"},
        {0, "not a number", "not a number"}, // unit 0 leaves the text alone
        {1, "abc", "0"},
        {9, "1.23456", "1.23"}, // an unknown unit only reformats
    };
    for (const SCase& c : cases)
    {
        CFastString text(c.In);
        SystemXml_ConvertUnitText(c.Unit, text);
        EXPECT_EQ(S(text), c.Out) << c.Unit << " " << c.In;
    }
}

// ---------------------------------------------------------------------------
// Writers and archive forms.

TEST_F(SystemXmlTest, Writers)
{
    // The attribute already exists, so even the first writer below has to replace a value.
    XMLElement* e = Element("old");
    const char* const names[] = {"Low", "Medium", "High"};
    struct SCase
    {
        std::string Expected;
        // A lambda without captures converts to a plain function pointer, which lets each row
        // carry its own call.
        void (*Write)(XMLElement*);
    };
    // The natural writer prints the bits as a signed number, so 0xFFFFFFFF becomes "-1"; the
    // natural reader wraps that back to the same value. Reals get six significant digits:
    // 123456.75 is written as 123457, so a real may lose precision on its way through a file.
    const SCase cases[] = {
        {"1", [](XMLElement* x) { SystemXml_WriteBoolAttribute(x, "a", 5); }},
        {"0", [](XMLElement* x) { SystemXml_WriteBoolAttribute(x, "a", 0); }},
        {"-5", [](XMLElement* x) { SystemXml_WriteIntAttribute(x, "a", -5); }},
        {"-2147483648", [](XMLElement* x) { SystemXml_WriteNatAttribute(x, "a", 0x80000000u); }},
        {"-1", [](XMLElement* x) { SystemXml_WriteNatAttribute(x, "a", 0xFFFFFFFFu); }},
        {"0.1", [](XMLElement* x) { SystemXml_WriteRealAttribute(x, "a", 0.1f); }},
        {"1e-07", [](XMLElement* x) { SystemXml_WriteRealAttribute(x, "a", 1e-7f); }},
        {"123457", [](XMLElement* x) { SystemXml_WriteRealAttribute(x, "a", 123456.75f); }},
        {"ffbc00", [](XMLElement* x) { SystemXml_WriteColorAttribute(x, "a", GmVec3{1.0f, 0.5f, 0.0f}); }},
        {"Gr\xC3\xBC\xC3\x9F", [](XMLElement* x) { SystemXml_WriteWideStringAttribute(x, "a", W(u"Gr\u00FC\u00DF")); }},
        {"Unassigned", [](XMLElement* x) { SystemXml_WriteIdAttribute(x, "a", CMwId()); }},
        {"#42", [](XMLElement* x) { SystemXml_WriteIdAttribute(x, "a", CMwId(42)); }},
    };
    for (const SCase& c : cases)
    {
        c.Write(e);
        EXPECT_STREQ(e->Attribute("a"), c.Expected.c_str());
    }
    SystemXml_WriteEnumAttribute(e, "a", 2, names, 3);
    EXPECT_STREQ(e->Attribute("a"), "High");
    SystemXml_WriteEnumAttribute(e, "a", 3, names, 3); // out of range: the first name
    EXPECT_STREQ(e->Attribute("a"), "Low");
    // With an empty name table there is no first name to fall back to, so the attribute keeps
    // "Low".
    SystemXml_WriteEnumAttribute(e, "a", 0, nullptr, 0); // nothing to write
    EXPECT_STREQ(e->Attribute("a"), "Low");

    CMwId name;
    name.SetFromName("Stadium");
    SystemXml_WriteIdAttribute(e, "id", name);
    EXPECT_STREQ(e->Attribute("id"), "Stadium");

    // Each writer replaces, never duplicates, and ignores null targets.
    EXPECT_EQ(e->FirstAttribute()->Next()->Next(), nullptr);
    SystemXml_WriteIntAttribute(nullptr, "a", 1);
    SystemXml_WriteIntAttribute(e, nullptr, 1);
}

// Every field of a description, through the archive forms in both directions.
struct SDescription
{
    // These defaults matter when reading: a field whose attribute is missing or unreadable keeps
    // what it held before.
    u32 Enabled = 0;
    u32 Quality = 0;
    CMwId Id;
    u32 Count = 0;
    f32 Scale = 0.0f;
    GmVec3 Tint = {0, 0, 0};
    CFastStringInt Title;
    GmVec3 Light = {0, 0, 0};
    f32 LightPower = 0.0f;
    GmVec3 Sky = {0, 0, 0};
    f32 SkyPower = 0.0f;
};

// The position of a name is the stored value: 2 is written as "High" and read back as 2.
const char* const QualityNames[] = {"Low", "Medium", "High"};

// One function serves both directions, so the names and the order cannot drift apart: a document
// means writing, null means reading. The results are joined with &= because && would stop at the
// first failure, and the fields after it would be neither read nor reported.
bool ArchiveDescription(XMLDocument* writing, XMLElement* root, SDescription& d, SystemXmlReadContext* ctx)
{
    bool all = true;
    all &= SystemXml_ArchiveBool(writing, root, "Enabled", &d.Enabled, ctx);
    SystemXmlEnumResult result;
    // The 7 is overwritten by the enum call; the check below wants 0 after writing, which proves
    // that the result is set in that direction too.
    result.status = 7;
    all &= SystemXml_ArchiveEnum(writing, &result, root, "Quality", &d.Quality, QualityNames, 3, ctx);
    if (writing)
    {
        EXPECT_EQ(result.status, 0u);
    }
    all &= SystemXml_ArchiveId(writing, root, "Id", &d.Id, ctx);
    // The full range is passed so that no count is limited. 3000000000 would not fit a signed
    // 32-bit number.
    all &= SystemXml_ArchiveNat(writing, root, "Count", &d.Count, ctx, 0, 0xFFFFFFFFu);
    all &= SystemXml_ArchiveReal(writing, root, "Scale", &d.Scale, ctx, -FLT_MAX, FLT_MAX);
    all &= SystemXml_ArchiveColor(writing, root, "Tint", &d.Tint, ctx);
    all &= SystemXml_ArchiveWideString(writing, root, "Title", &d.Title, ctx);
    // With null as the last argument the name for the brightness is built from the attribute name
    // by adding X, which gives "LightX".
    all &= SystemXml_ArchiveColorHdr(writing, root, "Light", &d.Light, &d.LightPower, ctx, nullptr);
    all &= SystemXml_ArchiveColorHdrElement(writing, root, "Sky", &d.Sky, &d.SkyPower, ctx);
    return all;
}

TEST_F(SystemXmlTest, ArchiveRoundTrip)
{
    SDescription written;
    written.Enabled = 1;
    written.Quality = 2;
    written.Id.SetFromName("Tower");
    written.Count = 3000000000u;
    written.Scale = 0.125f;
    written.Tint = {1.0f, 0.5f, 0.0f};
    written.Title = W(u"Tour \u00E9t\u00E9");
    written.Light = {2.0f, 1.0f, 0.0f};
    written.LightPower = 3.0f;
    written.Sky = {0.0f, 0.0f, 0.0f};
    written.SkyPower = 5.0f;

    XMLDocument out;
    XMLElement* root = out.NewElement("Desc");
    out.InsertEndChild(root);
    EXPECT_TRUE(ArchiveDescription(&out, root, written, &Ctx));
    // The count is printed as signed: 3000000000 - 4294967296 = -1294967296. Reading wraps it
    // back, as checked further down.
    EXPECT_STREQ(root->Attribute("Count"), "-1294967296");
    EXPECT_STREQ(root->Attribute("Quality"), "High");
    // The brightness goes to the "X" attribute: d = 2 x 1.00001.
    EXPECT_STREQ(root->Attribute("LightX"), "6.00006");
    XMLElement* sky = root->FirstChildElement("Sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->Attribute("Color"), "");
    // Black has no largest component to divide by. The scale is written as 1, so the power of 5 is
    // not kept and 1 is read back.
    EXPECT_STREQ(sky->Attribute("Scale"), "1");

    CClassicBufferMemory memory;
    ASSERT_TRUE(SystemXml_SaveBuffer(out, memory, nullptr));
    // Saving leaves the position behind the last byte, and loading starts at the position, so the
    // buffer has to be rewound.
    memory.Rewind();
    XMLDocument in;
    ASSERT_TRUE(SystemXml_LoadBuffer(memory, in, nullptr));

    SDescription read;
    EXPECT_TRUE(ArchiveDescription(nullptr, in.RootElement(), read, &Ctx));
    EXPECT_TRUE(Reports.empty()) << OnlyReport();
    EXPECT_EQ(read.Enabled, 1u);
    EXPECT_EQ(read.Quality, 2u);
    EXPECT_EQ(read.Id, written.Id);
    EXPECT_EQ(read.Count, 3000000000u);
    EXPECT_EQ(read.Scale, 0.125f);
    EXPECT_EQ(read.Tint.x, 1.0f);
    // Colours pass through one byte per component, so 0.5 comes back only nearly equal. Scale is
    // compared exactly because 0.125 has an exact decimal and binary form.
    EXPECT_NEAR(read.Tint.y, 0.5f, 0.005f);
    EXPECT_EQ(U(read.Title), U(written.Title));
    // The colour comes back scaled to just below 1, the scale holds the rest.
    EXPECT_NEAR(read.Light.x, 0.99999f, 0.005f);
    EXPECT_NEAR(read.Light.y, 0.499995f, 0.005f);
    EXPECT_EQ(read.LightPower, 6.00006f);
    EXPECT_EQ(read.SkyPower, 1.0f);
}

TEST_F(SystemXmlTest, ArchiveReadingKeepsDefaultsAndReports)
{
    // The text has one unreadable value, one colour without its brightness, and nothing else, so
    // one run covers the different kinds of report.
    XMLElement* root = Parse("<Desc Scale=\"big\" Light=\"ff0000\"/>");
    SDescription d;
    d.Scale = 4.0f;
    d.LightPower = 2.0f;
    EXPECT_FALSE(ArchiveDescription(nullptr, root, d, &Ctx));
    EXPECT_EQ(d.Scale, 4.0f);
    EXPECT_EQ(d.Light.x, 1.0f); // read although its scale is missing
    EXPECT_EQ(d.LightPower, 2.0f);
    // The order follows the calls in ArchiveDescription. Each failing field makes one report, and
    // the error count has to agree with the list.
    const std::vector<std::string> expected = {
        "<Desc>Can not find xml attribute <Enabled>",
        "<Desc>Can not find xml attribute <Quality>",
        "<Desc>Can not find xml attribute <Id>",
        "<Desc>Can not find xml attribute <Count>",
        "<Desc>Can not read float in xml attribute <Scale>",
        "<Desc>Can not find xml attribute <Tint>",
        "<Desc>Can not find xml attribute <Title>",
        "<Desc>Can not find xml attribute <LightX>",
        "<Desc>Missing xml element <Sky>",
    };
    EXPECT_EQ(Reports, expected);
    EXPECT_EQ(Ctx.errorCount, expected.size());
}

TEST_F(SystemXmlTest, ArchiveChildElementByDirection)
{
    XMLDocument out;
    XMLElement* root = out.NewElement("R");
    out.InsertEndChild(root);
    // With another child already there, the check for the last child shows that the new element is
    // appended at the end.
    root->InsertEndChild(out.NewElement("First"));
    XMLElement* made = SystemXml_ArchiveChildElement(&out, root, "Lod", &Ctx, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(root->LastChildElement(), made);
    EXPECT_STREQ(made->Name(), "Lod");
    // When writing, the flag decides whether an element is made. With false the answer is null
    // even though a Lod exists, while reading finds that Lod with the same flag.
    EXPECT_EQ(SystemXml_ArchiveChildElement(&out, root, "Lod", &Ctx, false), nullptr);
    EXPECT_EQ(SystemXml_ArchiveChildElement(nullptr, root, "Lod", &Ctx, false), made);

    // A named intensity attribute.
    GmVec3 colour = {0.5f, 0.25f, 0.0f};
    f32 power = 2.0f;
    // The given name is used as it is, and no "CX" is written next to it.
    EXPECT_TRUE(SystemXml_ArchiveColorHdr(&out, made, "C", &colour, &power, &Ctx, "Power"));
    EXPECT_NE(made->Attribute("Power"), nullptr);
    EXPECT_EQ(made->Attribute("CX"), nullptr);
}

// ---------------------------------------------------------------------------
// Documents.

// A stream that is not memory and hands its bytes out a few at a time.
class CTrickleBuffer : public CClassicBuffer
{
public:
    explicit CTrickleBuffer(std::string bytes) : Bytes(std::move(bytes)) { Mode = ClassicBufferMode_Read; }
    u32 Read(void* out, u32 size) override
    {
        // Takes the smallest of the wanted size, 7 and the bytes left. Position never passes the
        // end, so the subtraction cannot wrap, and at the end it gives 0, which tells the reader
        // to stop.
        const u32 n = std::min<u32>({size, 7u, u32(Bytes.size()) - Position});
        std::memcpy(out, Bytes.data() + Position, n);
        Position += n;
        return n;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 GetPosition() const override { return Position; }
    // Announces more than it holds: only the bytes read count.
    u32 GetSize() const override { return u32(Bytes.size()) + 1000; }
    bool Close() override { return true; }

    std::string Bytes;
    u32 Position = 0;
};

// Loads a text that has to fail and returns the message. The "before;" at the start shows in every
// full comparison that loading appends to the error text.
std::string LoadError(const std::string& text)
{
    CClassicBufferMemory memory;
    // The buffer works on the string's own bytes without a copy and is only read here, which is
    // why the const can be cast away. Empty text is passed as null with size 0.
    memory.AttachData(text.empty() ? nullptr : const_cast<char*>(text.data()), u32(text.size()));
    XMLDocument doc;
    CFastString error("before;");
    EXPECT_FALSE(SystemXml_LoadBuffer(memory, doc, &error));
    EXPECT_TRUE(doc.Error());
    return S(error);
}

TEST(SystemXmlDocumentTest, ParseFromStreams)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<Root a=\"1\"><E>text &amp; more</E></Root>";
    // The text is much longer than 7 bytes, so it arrives in many reads, while GetSize promises
    // 1000 bytes too many. Parsing has to go on until a read returns 0.
    CTrickleBuffer trickle(text);
    XMLDocument doc;
    ASSERT_TRUE(SystemXml_ParseBuffer(trickle, doc));
    EXPECT_STREQ(doc.RootElement()->FirstChildElement("E")->GetText(), "text & more");

    // A memory buffer is read from its position.
    const std::string framed = "junk" + text;
    CClassicBufferMemory memory;
    memory.AttachData(const_cast<char*>(framed.data()), u32(framed.size()));
    // Skips the four letters of "junk". Parsing from the start of the buffer would meet them in
    // front of the declaration.
    memory.SetPosition(4);
    XMLDocument again;
    CFastString error;
    ASSERT_TRUE(SystemXml_LoadBuffer(memory, again, &error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_STREQ(again.RootElement()->Attribute("a"), "1");

    CFastString success;
    SystemXml_GetErrorText(again, success);
    EXPECT_EQ(S(success), "Success");
}

TEST(SystemXmlDocumentTest, ErrorTexts)
{
    // A mismatched end tag on line 12.
    std::string lines = "<Root>\n";
    for (int i = 0; i < 10; i++)
        lines += "  <A/>\n";
    lines += "  <Vis></Item>\n</Root>";
    const std::string mismatched = LoadError(lines);
    EXPECT_EQ(mismatched.rfind("before;Could not load .xml: XML Error at [12, 0]: Mismatched element \"", 0), 0u)
        << mismatched;

    // An empty text has no line to blame, so the position is [0, 0]. Text of blanks only is
    // checked by its prefix alone.
    EXPECT_EQ(LoadError(""), "before;Could not load .xml: XML Error at [0, 0]: Empty document \"\" ");
    EXPECT_EQ(LoadError("   \n  ").rfind("before;Could not load .xml: XML Error at [", 0), 0u);
    EXPECT_NE(LoadError("<Root a=1/>").find("Parsing attribute \""), std::string::npos);
    EXPECT_NE(LoadError("<Root><!-- open").find("Parsing comment"), std::string::npos);
    EXPECT_NE(LoadError("<Root>").find("Mismatched element"), std::string::npos);

    // Each quoted text is cut to 50 characters, however long the name in it.
    const std::string longName(200, 'N');
    const std::string cut = LoadError("<" + longName + "></Other>");
    const size_t open = cut.find('"');
    const size_t close = cut.find('"', open + 1);
    ASSERT_NE(close, std::string::npos) << cut;
    // The first pair of quotes holds the cut name. The distance between them less one is the
    // number of characters: 50 of the 200.
    EXPECT_EQ(close - open - 1, 50u) << cut;

    // Nesting deeper than tinyxml2 allows is an error, not a crash.
    std::string deep;
    for (int i = 0; i < 5000; i++)
        deep += "<a>";
    const std::string tooDeep = LoadError(deep);
    EXPECT_NE(tooDeep.find("XML Error at ["), std::string::npos) << tooDeep;
}

TEST(SystemXmlDocumentTest, SavePrintsIndentedText)
{
    XMLDocument doc;
    XMLElement* root = doc.NewElement("Root");
    doc.InsertEndChild(root);
    XMLElement* e = doc.NewElement("E");
    root->InsertEndChild(e);
    SystemXml_WriteIntAttribute(e, "a", 1);
    // The markup characters have to be written as entities, or the attribute would end at its own
    // quote. Reading turns them back into the same title.
    SystemXml_WriteWideStringAttribute(e, "t", W(u"<&\"\u00E9>"));

    CClassicBufferMemory memory;
    CFastString error;
    ASSERT_TRUE(SystemXml_SaveBuffer(doc, memory, &error));
    // Compared to the last byte: children are indented by four spaces, the text ends with a line
    // break, and no XML declaration is put in front.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.Data), memory.Size),
              "<Root>\n    <E a=\"1\" t=\"&lt;&amp;&quot;\xC3\xA9&gt;\"/>\n</Root>\n");

    memory.Rewind();
    XMLDocument back;
    ASSERT_TRUE(SystemXml_ParseBuffer(memory, back));
    CFastStringInt title;
    EXPECT_TRUE(SystemXml_ReadWideStringAttribute(back.RootElement()->FirstChildElement("E"), "t", &title, nullptr));
    EXPECT_EQ(U(title), u"<&\"\u00E9>");
}

TEST(SystemXmlDocumentTest, ShortWriteFails)
{
    XMLDocument doc;
    doc.InsertEndChild(doc.NewElement("SomewhatLongRootName"));
    u8 room[8];
    CClassicBufferMemory small;
    // Attached memory has a fixed size of 8 bytes here, so the write has to stop early.
    small.AttachData(room, sizeof(room));
    CFastString error("replaced");
    EXPECT_FALSE(SystemXml_SaveBuffer(doc, small, &error));
    // The printed text is 24 bytes: the name has 20, the brackets and slash 3, and the line break
    // 1. Saving replaces the old error text, where loading would have added to it.
    EXPECT_EQ(S(error), "Could not save .xml: short write (8 of 24 bytes)");
}

} // namespace
