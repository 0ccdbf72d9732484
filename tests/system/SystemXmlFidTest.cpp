// XML documents loaded and saved through file identifiers.
#include "SystemXml.h"

#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "FastString.h"
#include "SystemFid.h"
#include "SystemFidLoaderMem.h"
#include "SystemFidsDrive.h"
#include "SystemTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using tinyxml2::XMLDocument;

namespace
{

// Registered once for the whole program: googletest runs SetUp before the first test and TearDown
// after the last one, and it owns and deletes the object.
class CMainThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ClassicMainThread_Begin(1); }
    void TearDown() override { ClassicMainThread_End(); }
};
::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

std::string S(const CFastString& s)
{
    return std::string(s.GetText(), s.GetLength());
}

std::string Content(const CClassicBufferMemory& memory)
{
    return std::string(reinterpret_cast<const char*>(memory.Data), memory.Size);
}

// A fid whose content is a memory buffer.
class SystemXmlFidTest : public ::testing::Test
{
protected:
    // The word passed next to the loader is the address of Memory, so the fid reads and writes
    // that buffer directly. TearDown detaches the loader while both members still exist.
    void SetUp() override { Fid.SetLoader(&LoaderMem, reinterpret_cast<uintptr_t>(&Memory)); }
    void TearDown() override { Fid.SetLoader(nullptr, 0); }

    void SetContent(const char* text)
    {
        // Reset comes first so that a text shorter than the previous one leaves no old bytes
        // behind it.
        Memory.Reset();
        Memory.Write(text, u32(std::strlen(text)));
    }

    CClassicBufferMemory Memory;
    CSystemFid Fid;
};

TEST_F(SystemXmlFidTest, LoadAndParse)
{
    SetContent("<Root a=\"1\"/>");
    XMLDocument doc;
    CFastString error;
    ASSERT_TRUE(SystemXml_LoadFid(&Fid, doc, &error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_STREQ(doc.RootElement()->Attribute("a"), "1");
    // The loader took the stream back (rewound): a second load reads it again.
    XMLDocument again;
    EXPECT_TRUE(SystemXml_ParseFid(&Fid, again));
    EXPECT_STREQ(again.RootElement()->Name(), "Root");

    SetContent("<Root><Vis></Root>");
    EXPECT_FALSE(SystemXml_LoadFid(&Fid, doc, &error));
    // Searching backwards from position 0 and expecting 0 is a "starts with" test. The wording
    // that tinyxml2 adds after the prefix is left open.
    EXPECT_EQ(S(error).rfind("Could not load .xml: XML Error at [1, 0]: Mismatched element \"", 0), 0u) << S(error);
    EXPECT_FALSE(SystemXml_ParseFid(&Fid, doc));
}

TEST_F(SystemXmlFidTest, SaveReplacesTheContent)
{
    SetContent("old content that is longer than the document");
    XMLDocument doc;
    doc.InsertEndChild(doc.NewElement("Root"));
    CFastString error("kept on success");
    ASSERT_TRUE(SystemXml_SaveFid(doc, &Fid, &error));
    // The content is compared as a whole: 8 bytes are left of the longer old text, so saving cuts
    // the buffer and does not just overwrite its start.
    EXPECT_EQ(Content(Memory), "<Root/>\n");
    EXPECT_EQ(S(error), "kept on success");
}

TEST(SystemXmlFidNoContentTest, StreamsThatDoNotOpen)
{
    // A plain fid is no disk file: its default loader opens nothing.
    CSystemFid fid;
    XMLDocument doc;
    CFastString error("before;");
    EXPECT_FALSE(SystemXml_LoadFid(&fid, doc, &error));
    // Loading appends its message to the text already there, while the failed save below replaces
    // the text. The two must not be treated alike by a caller that gathers errors.
    EXPECT_EQ(S(error), "before;Failed to open xml file\r\n");
    EXPECT_FALSE(SystemXml_ParseFid(&fid, doc));
    EXPECT_FALSE(SystemXml_SaveFid(doc, &fid, &error));
    EXPECT_EQ(S(error), "Failed to open buffer");

    // A memory fid without a buffer, and no fid at all.
    fid.SetLoader(&LoaderMem, 0);
    // Needed because loading appends: without it the message of the failed save would still stand
    // in front.
    error.Clear();
    EXPECT_FALSE(SystemXml_LoadFid(&fid, doc, &error));
    EXPECT_EQ(S(error), "Failed to open xml file\r\n");
    fid.SetLoader(nullptr, 0);
    // Both the fid and the error text may be null; the answer is then simply false.
    EXPECT_FALSE(SystemXml_LoadFid(nullptr, doc, nullptr));
    EXPECT_FALSE(SystemXml_SaveFid(doc, nullptr, nullptr));
}

// A disk file: saving replaces the file on disk as a whole.
class SystemXmlDiskTest : public SystemTestFolder
{
};

TEST_F(SystemXmlDiskTest, SaveOverAFileAndLoadItBack)
{
    WriteNative("Desc.xml", "old content that is longer than the new document");
    CSystemFidsDrive* drive = new CSystemFidsDrive;
    CFastStringInt dir(Root);
    dir.Truncate(dir.GetLength() - 1); // a drive's name has no trailing separator
    drive->SetDirName(dir.GetView());
    // The fid is obtained from the drive and is not deleted by the test. It must not be used after
    // DeleteContents below.
    CSystemFid* fid = drive->CreateFidByPath(TestWide("Desc.xml").GetView(), nullptr, false);
    ASSERT_NE(fid, nullptr);

    XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("Desc");
    doc.InsertEndChild(root);
    SystemXml_WriteRealAttribute(root, "Scale", 2.5f);
    CFastString error;
    ASSERT_TRUE(SystemXml_SaveFid(doc, fid, &error)) << S(error);
    // The file is read through the native path, past the engine's file layer, so the check sees
    // the bytes that really reached the disk.
    std::ifstream file(NativePath("Desc.xml"), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "<Desc Scale=\"2.5\"/>\n");

    XMLDocument back;
    ASSERT_TRUE(SystemXml_LoadFid(fid, back, &error)) << S(error);
    EXPECT_STREQ(back.RootElement()->Attribute("Scale"), "2.5");

    drive->DeleteContents();
    delete drive;
}

} // namespace
