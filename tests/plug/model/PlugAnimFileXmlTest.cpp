// The animation description: include expansion with its limits over a
// temporary folder, every section read from memory over a skeleton imported
// from the hand-written humanoid, the graph stacks' records, and one table of
// broken descriptions, each with its message.
#include "PlugAnimFileXml.h"

#include "ClassicBufferMemory.h"
#include "PlugAnimChannelGroup.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphNode.h"
#include "PlugAnimGraphStack.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugAnimVariantGroup.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "StringLogTestSupport.h"
#include "TempFolderTestSupport.h"
#include "SystemFidMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

namespace fs = std::filesystem;

// The macro must expand to a quoted string literal: the compiler joins it with the text after it
// into one path.
const char* const Humanoid = TORVU_ANIM_FIXTURES "/humanoid_takes.fbx";
// %1 marks where the file name stands in a directive. Inc below writes the same form with the name
// filled in, so the two must be changed together or the tests' directives would no longer match
// the pattern.
const char* const Pattern = "<!--#include=\"%1\"!-->";

// SetFromText is given the length as well as the text, so the literal's ending zero is not counted
// in. Two calls with equal text are expected to give equal identifiers, which is how the tests
// compare names.
CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromText(text, u32(std::strlen(text)));
    return id;
}

// Inc("A.xml") gives <!--#include="A.xml"!-->. The tests use it both to build the input and to
// build the expected log lines, because the expansion quotes a directive in its messages as it was
// written.
std::string Inc(const std::string& name) { return "<!--#include=\"" + name + "\"!-->"; }

// Base for the include tests, which work on real files. The description's folder is a subfolder of
// the temporary one, so a test can put a file beside it that exists and is still out of bounds for
// an include.
class PlugAnimFileXmlIncludeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty root would make Folder the relative path "Skin", and the files would land in
        // the working directory. A failed assertion here keeps the test body from running.
        ASSERT_FALSE(Root.empty());
        Folder = Root / "Skin";
        fs::create_directories(Folder);
    }
    void Write(const fs::path& path, const std::string& text)
    {
        // Lets a test write "Sub/B.xml" without making "Sub" first. A folder that exists already
        // is no error.
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends and sizes as given, which the line and size tests count on.
        // The unnamed stream is closed at the end of this statement, so the file is complete on
        // disk when Write returns.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Expands in place: text is both the input and the result. Log is not emptied here, so a test
    // that compares the whole log after several expansions has to clear Log.Text between them.
    bool Expand(std::string& text) { return CPlugAnimFile_ExpandIncludes(Folder.string(), Pattern, text, &Log); }

    CTestTempFolder Temp{"PlugAnimFileXml"};
    // Refers into Temp, so Temp must stay declared before it: members are initialised in the order
    // of their declaration.
    const fs::path& Root = Temp.Path;
    fs::path Folder;
    CStringLog Log;
};

// Covers the includes that succeed. A file may stand in a text more than once as long as it does
// not include itself, and a directive whose file is missing is left in the text with one log line,
// without making the expansion fail.
TEST_F(PlugAnimFileXmlIncludeTest, NestedIncludesStandInPlaceAndAMissingOneStays)
{
    // Two levels: the text includes A.xml, which includes Sub/B.xml. The expected result has <b/>
    // inside <a>, so the included text is expanded in its turn.
    Write(Folder / "A.xml", "<a>" + Inc("Sub/B.xml") + "</a>");
    Write(Folder / "Sub" / "B.xml", "<b/>");
    std::string text = "<r>" + Inc("A.xml") + Inc("Gone.xml") + Inc("A.xml") + "</r>";
    ASSERT_TRUE(Expand(text)) << Log.Text;
    // A.xml appears twice and is expanded twice, on both sides of the missing file. That shows
    // that the search goes on after a directive it could not fill, and that the second use is not
    // taken for a file including itself.
    EXPECT_EQ(text, "<r><a><b/></a>" + Inc("Gone.xml") + "<a><b/></a></r>");
    EXPECT_EQ(Log.Text, "Include file not found: " + Inc("Gone.xml") + "\r\n");

    std::string unchanged = "<r/>";
    // A pattern without %1 gives no place for a file name. That counts as nothing to expand and
    // not as a failure.
    EXPECT_TRUE(CPlugAnimFile_ExpandIncludes(Folder.string(), "no mark", unchanged, &Log));
    // The first 20 characters of the directive are <!--#include="A.xml" with the closing mark !-->
    // cut off. A directive that is never closed does not make the expansion fail.
    std::string open = "<r>" + Inc("A.xml").substr(0, 20);
    EXPECT_TRUE(Expand(open));
}

// Covers the includes that make the expansion return false. Unlike a missing file, each of these
// ends in an error, and the log then holds one line that names the directive at fault, which may
// be one deep inside an included file.
TEST_F(PlugAnimFileXmlIncludeTest, RefusedIncludesNameTheDirective)
{
    // The file really exists, so the refusals of ../Outside.xml and of the link below cannot be
    // mistaken for a file that was not found.
    Write(Root / "Outside.xml", "<o/>");
    // The link has a plain name inside the folder, so nothing in the name gives it away. It is
    // refused for the place it leads to, with a message of its own that differs from the one for
    // names such as ../Outside.xml.
    fs::create_symlink(Root / "Outside.xml", Folder / "Link.xml");
    // Self.xml includes itself directly. Ping.xml and Pong.xml do it by way of each other: the
    // text includes Ping, Ping includes Pong, and the directive refused is the one in Pong that
    // names Ping again.
    Write(Folder / "Self.xml", Inc("Self.xml"));
    Write(Folder / "Ping.xml", Inc("Pong.xml"));
    Write(Folder / "Pong.xml", Inc("Ping.xml"));
    // A chain from D0.xml to D9.xml, where D9 holds plain text. Included from the text, D0 is
    // level 1 and D7 is level 8, so the directive for D8 is the first one past the limit of 8 and
    // the one the message names.
    for (int i = 0; i <= 9; i++)
        Write(Folder / ("D" + std::to_string(i) + ".xml"), i < 9 ? Inc("D" + std::to_string(i + 1) + ".xml") : "x");
    std::string many;
    // 257 is one more than the limit of 256. Leaf.xml includes nothing, so it is the plain number
    // of includes that is refused here and not their depth.
    for (int i = 0; i < 257; i++)
        many += Inc("Leaf.xml");
    Write(Folder / "Leaf.xml", "l");
    // 9u << 20 is 9 MiB, or 9437184 bytes. The case below includes the file twice, which would
    // make 18 MiB of text, so the sum of the included texts is held to a limit too.
    Write(Folder / "Big.xml", std::string(9u << 20, ' '));
    // Messages are written without their line end, which the loop adds. The directive in a message
    // is not always the one in the case's text: D0.xml is reported at D8.xml.
    const struct
    {
        std::string Text;
        std::string Message;
    } cases[] = {
        {Inc("../Outside.xml"), "Include refused (not a file of the description's folder): " + Inc("../Outside.xml")},
        {Inc("C:\\Outside.xml"), "Include refused (not a file of the description's folder): " + Inc("C:\\Outside.xml")},
        {Inc("/etc/passwd"), "Include refused (not a file of the description's folder): " + Inc("/etc/passwd")},
        {Inc("Link.xml"), "Include refused (outside the description's folder): " + Inc("Link.xml")},
        {Inc("Self.xml"), "Include of a file by itself: " + Inc("Self.xml")},
        {Inc("Ping.xml"), "Include of a file by itself: " + Inc("Ping.xml")},
        {Inc("D0.xml"), "Include nested deeper than 8: " + Inc("D8.xml")},
        {many, "More than 256 includes: " + Inc("Leaf.xml")},
        {Inc("Big.xml") + Inc("Big.xml"), "Include makes the text too large or cannot be read: " + Inc("Big.xml")},
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, since the comparison below is with the whole log: a line left
        // from the case before, or a second line for this one, would fail it.
        Log.Text.clear();
        std::string text = c.Text;
        EXPECT_FALSE(Expand(text)) << c.Message;
        EXPECT_EQ(Log.Text, c.Message + "\r\n");
    }
}

// Each line of the expanded text is placed in the file a person edits, with
// its own line there; the text after a directive goes on with its file's
// lines.
TEST_F(PlugAnimFileXmlIncludeTest, LinesArePlacedInTheirFiles)
{
    Write(Folder / "A.xml", "<a>\n" + Inc("Sub/B.xml") + "\n</a>\n");
    Write(Folder / "Sub" / "B.xml", "<b>\n<c/>\n</b>\n");
    std::string text = "<r>\n" + Inc("A.xml") + "\n<x/>\n" + Inc("Sub/B.xml") + "<y/>\n</r>";
    SPlugAnimXmlLines lines;
    // The first entry names the outermost text, which has no file name otherwise. The included
    // files are reported by the names written in their directives, such as "Sub/B.xml".
    lines.Files = {"Player.Anim.xml"};
    ASSERT_TRUE(CPlugAnimFile_ExpandIncludes(Folder.string(), Pattern, text, &Log, &lines)) << Log.Text;
    // Asserted first, because the table below holds for exactly these 14 lines. A change of the
    // input has to be carried into both.
    ASSERT_EQ(text, "<r>\n<a>\n<b>\n<c/>\n</b>\n\n</a>\n\n<x/>\n<b>\n<c/>\n</b>\n<y/>\n</r>");
    const char* const expected[] = {
        "Player.Anim.xml line 1", "A.xml line 1",    "Sub/B.xml line 1", "Sub/B.xml line 2",
        "Sub/B.xml line 3",       "A.xml line 2",    "A.xml line 3",     "Player.Anim.xml line 2",
        "Player.Anim.xml line 3", "Sub/B.xml line 1", "Sub/B.xml line 2", "Sub/B.xml line 3",
        "Player.Anim.xml line 4", "Player.Anim.xml line 5",
    };
    // Lines are counted from 1 and the table from 0, hence the line - 1.
    for (int line = 1; line <= int(std::size(expected)); line++)
        EXPECT_EQ(lines.Where(line), expected[line - 1]) << line;
    // Without a file name only the line is known.
    SPlugAnimXmlLines memory;
    std::string plain = "<r/>";
    ASSERT_TRUE(CPlugAnimFile_ExpandIncludes(Folder.string(), Pattern, plain, &Log, &memory));
    EXPECT_EQ(memory.Where(3), "line 3");
}

// A description read from memory: no include expansion, an empty base folder;
// the skeleton given by the caller.
class PlugAnimFileXmlTest : public ::testing::Test
{
protected:
    // Given exists to supply the skeleton that descriptions take with UseGivenSource="1"; File
    // receives what is read. Both are counted objects, so the fixture takes a reference on each
    // and gives it back with Release instead of deleting them.
    void SetUp() override
    {
        Given = new CPlugAnimFile();
        Given->AddRef();
        // Load passes Given->Skels[0] on to the reader, so no test can run without this import.
        // The joint names in the tests, such as Spine, Neck, Head and LeftFoot, are those of this
        // skeleton, and Tail stands for a joint it does not have.
        ASSERT_TRUE(Given->ImportFbxSkel(Humanoid, Id("Init"), Id("Skel"), "Hips", 0, 1.0f, &Log)) << Log.Text;
        File = new CPlugAnimFile();
        File->AddRef();
    }
    void TearDown() override
    {
        File->Release();
        Given->Release();
    }
    // Wraps body into a complete description and reads it. The text before body defines the
    // skeleton Hero and the joint group All, so a body's own skeletons and joint groups come after
    // them, from index 1 on. rootAttributes is put right behind "<Anim" and must begin with a
    // blank.
    bool Load(const std::string& body, const std::string& rootAttributes = "")
    {
        // Names are refused when they are defined twice, so reading Hero into a file that already
        // holds it would fail. A file filled by an earlier Load is therefore replaced by a new
        // one, while a file that got no skeleton yet is used again.
        if (File->Skels.Count)
        {
            // Pointers and references a test took into the old file must not be used after this,
            // as the file may go with its last reference. Tests take them anew from File after
            // each Load.
            File->Release();
            File = new CPlugAnimFile();
            File->AddRef();
        }
        Text = "<Anim" + rootAttributes + ">" + std::string(Skels) + body + "</Anim>";
        CClassicBufferMemory buffer;
        // The buffer is given the address of Text and its size, so Text must not change until the
        // buffer is detached again.
        buffer.AttachData(Text.data(), u32(Text.size()));
        CSystemFidMemory fid;
        fid.AttachBuffer(&buffer);
        // What Log holds after Load comes from this one reading, so tests can compare the whole
        // text.
        Log.Text.clear();
        const bool loaded = File->LoadFromXml(&fid, Given->Skels[0], &Log);
        // Undone in the reverse order of the attaching: the fid lets go of the local buffer first,
        // then the buffer lets go of Text, so neither still points at the other's data when the
        // function ends.
        fid.AttachBuffer(nullptr);
        buffer.AttachData(nullptr, 0);
        return loaded;
    }

    // Stands before every body. The joint group All names neither a root joint nor single joints
    // and thus takes in the whole skeleton, which suits it as a default group for clips.
    static constexpr const char* Skels = "<Skels><Skel Name=\"Hero\" UseGivenSource=\"1\"/></Skels>"
                                         "<JointGroups><JointGroup Name=\"All\" Skel=\"Hero\"/></JointGroups>";
    CPlugAnimFile* Given = nullptr;
    CPlugAnimFile* File = nullptr;
    CStringLog Log;
    std::string Text;
};

// One description with a section of each kind except the graph stacks. Sections are in an order
// that lets a name be looked up when it is needed: joint groups before the pose grids, pose groups
// and clips that use them.
TEST_F(PlugAnimFileXmlTest, SectionsFromMemory)
{
    // The reader does not expand includes here. To an XML parser the directive is an ordinary
    // comment, since it begins with <!-- and ends with -->, so it is passed over and leaves no
    // line in the log.
    ASSERT_TRUE(Load("<!--#include=\"Other.xml\"!-->"
                     "<JointGroups><JointGroup Name=\"Upper\" Skel=\"Hero\" RootJoint=\"Spine\"/>"
                     "<JointGroup Name=\"Look\" Skel=\"Hero\"><Joint Name=\"Neck\" Weight=\"0.5\"/>"
                     "<Joint Name=\"Head\"/></JointGroup></JointGroups>"
                     "<ChannelGroups><ChannelGroup Name=\"Face\"><Channel Name=\"Smile\" FbxCurveName=\"S\"/>"
                     "</ChannelGroup></ChannelGroups>"
                     "<PoseGrids><PoseGrid Name=\"Aim\" JointGroup=\"Look\" RefPose=\"Ref\"><Xs>-1 1</Xs><Ys>0</Ys>"
                     "<Pose Name=\"L\" iX=\"1\" iY=\"1\"/><Pose Name=\"R\" iX=\"2\" iY=\"1\"/></PoseGrid></PoseGrids>"
                     "<PoseGroups><PoseGroup Name=\"Faces\" JointGroup=\"Look\" DifferenceFromClip=\"Rest\"><Poses>"
                     "<Pose Name=\"Happy\" Coord=\"0.5 1\"/></Poses></PoseGroup></PoseGroups>"
                     "<Clips DefaultJointGroup=\"All\" DefaultChannelGroup=\"Face\">"
                     "<Clip Name=\"Run\" WorldSpeed=\"4\" Looping=\"0\" RootRotation=\"1\" AlignOffset=\"Water\""
                     " VariantGroup=\"Runs\"/><Clip Name=\"Up\" JointGroup=\"Upper\" DifferenceFromClip=\"Run\"/>"
                     "</Clips><VariantGroups><VariantGroup Name=\"Runs\"><Clip Name=\"Run\"/></VariantGroup>"
                     "</VariantGroups>"))
        << Log.Text;
    // Empty means that no name was warned about either: a misspelt element or attribute would let
    // the load succeed and leave a line here.
    EXPECT_EQ(Log.Text, "");
    ASSERT_EQ(File->Skels.Count, 1u);
    const CPlugSkel& skel = *File->Skels[0];
    // A second JointGroups section adds to the first: All from the common text, then Upper and
    // Look from this body. GraphStacks sections behave differently, as a later one replaces the
    // earlier.
    ASSERT_EQ(File->JointGroups.Count, 3u);
    // The three ways to fill a group: All has no limits and gets every joint with weight 1, Upper
    // starts at the joint Spine and gets fewer, and Look gets just the two joints it lists, in
    // their order, with the weight written beside them.
    EXPECT_EQ(File->JointGroups[0]->Joints.Count, skel.JointNames.Count);
    EXPECT_EQ(File->JointGroups[0]->Weights[0], 1.0f);
    EXPECT_LT(File->JointGroups[1]->Joints.Count, skel.JointNames.Count);
    ASSERT_EQ(File->JointGroups[2]->Joints.Count, 2u);
    EXPECT_EQ(File->JointGroups[2]->Joints[0], skel.FindJoint(Id("Neck")));
    EXPECT_EQ(File->JointGroups[2]->Weights[0], 0.5f);
    ASSERT_EQ(File->ChannelGroups.Count, 1u);
    EXPECT_EQ(File->ChannelGroups[0]->Channels[0].FbxCurve, Id("S"));
    ASSERT_EQ(File->PoseGrids.Count, 1u);
    // Two values in Xs and one in Ys make 2 x 1 places. iX and iY count from 1, so the pose R at
    // iX 2, iY 1 is stored at index 1.
    EXPECT_EQ(File->PoseGrids[0]->PoseNames.Count, 2u);
    EXPECT_EQ(File->PoseGrids[0]->PoseNames[1], Id("R"));
    ASSERT_EQ(File->PoseGroups.Count, 1u);
    EXPECT_EQ(File->PoseGroups[0]->Coordinates[0].y, 1.0f);
    EXPECT_EQ(File->PoseGroups[0]->HasDifferenceFromClip, 1u);
    ASSERT_EQ(File->Clips.Count, 2u);
    const SPlugAnimClipParams& run = File->Clips[0]->Params;
    EXPECT_EQ(run.WorldSpeed, 4.0f);
    // The mask keeps two flags and expects one of them: Looping="0" must leave its flag off and
    // RootRotation="1" must set its own. Other flags do not matter to this check.
    EXPECT_EQ(run.Flags & (PlugAnimClip_Looping | PlugAnimClip_RootRotation), PlugAnimClip_RootRotation);
    EXPECT_EQ(run.AlignOffset, u32(PlugAnimAlignOffset_Water));
    // The clip names the group Runs before the section that defines it has been read, so the clip
    // keeps the name.
    EXPECT_EQ(run.VariantGroup, Id("Runs"));
    // Positions are indices into the file's lists. Run has no channel group of its own and gets
    // Face, at 0, from the section's default; Up names its joint group itself, and Upper is at 1,
    // after All.
    EXPECT_EQ(File->Clips[0]->DefaultChannelGroupPosition, 0);
    EXPECT_EQ(File->Clips[1]->JointGroupPosition, 1);
    EXPECT_TRUE(File->Clips[1]->Params.Flags & PlugAnimClip_DifferenceFromClip);
    ASSERT_EQ(File->VariantGroups.Count, 1u);
    EXPECT_EQ(File->VariantGroups[0]->ClipNames.Count, 1u);
}

// Reads the foot and look settings of a skeleton, then runs into the limits on their number and
// into joints that are missing or unnamed. The failing loads each start from a new file, as Load
// replaces the one before.
TEST_F(PlugAnimFileXmlTest, FootAndLookIKWithTheirRoom)
{
    ASSERT_NE(Given->Skels[0]->Setup, nullptr);
    // Ends inside the open LookIK element, after the joint Head. The cases below add further
    // joints and close the elements themselves, so Head already takes one of the three places.
    const std::string skel = "<Skels><Skel Name=\"Ik\" UseGivenSource=\"1\"><FootIK><FootIKConfig RayLen=\"2\"/>"
                             "<Foot JointName=\"LeftFoot\"/></FootIK><LookIK>"
                             "<LookIKJoint JointName=\"Head\" YawDistMaxDeg=\"60\"/>";
    ASSERT_TRUE(Load(skel + "</LookIK></Skel></Skels>")) << Log.Text;
    // Index 1, since index 0 is Hero from the common text.
    const CPlugSkelSetup& setup = *File->Skels[1]->Setup;
    EXPECT_EQ(setup.FootIKOn, 1u);
    EXPECT_EQ(setup.FootIK.RayLen, 2.0f);
    EXPECT_EQ(setup.FootChainCount, 1u);
    ASSERT_EQ(setup.LookIKJointCount, 1u);
    EXPECT_EQ(setup.LookIKJoints[0].YawDistMaxDeg, 60.0f);
    // The description gives only the yaw limit of 60, so the 30 for the pitch is the value a joint
    // has when nothing is written.
    EXPECT_EQ(setup.LookIKJoints[0].PitchDistMaxDeg, 30.0f);
    EXPECT_EQ(setup.LookIKJoints[0].Joint, File->Skels[1]->FindJoint(Id("Head")));

    const std::string look = "<LookIKJoint JointName=\"Neck\"/>";
    // Head and the first two Necks fill the three places; the third Neck is the fourth joint and
    // is refused. The repeated joint itself brings no message of its own.
    EXPECT_FALSE(Load(skel + look + look + look + "</LookIK></Skel></Skels>"));
    EXPECT_EQ(Log.Text, "Too many LookIKJoint (at most 3) : Neck \r\n");
    EXPECT_FALSE(Load(skel + "<LookIKJoint JointName=\"Tail\"/></LookIK></Skel></Skels>"));
    EXPECT_EQ(Log.Text, "Joint not found on Look IK : Tail \r\n");
    EXPECT_FALSE(Load(skel + "<LookIKJoint/></LookIK></Skel></Skels>"));
    EXPECT_EQ(Log.Text, "No JointName attribute for LookIKJoint \r\n");
    EXPECT_FALSE(Load("<Skels><Skel Name=\"Ik\" UseGivenSource=\"1\"><FootIK><Foot/></FootIK></Skel></Skels>"));
    EXPECT_EQ(Log.Text, "No JointName attribute for foot \r\n");
    EXPECT_FALSE(Load("<Skels><Skel Name=\"Ik\" UseGivenSource=\"1\"><FootIK><Foot JointName=\"Tail\"/></FootIK>"
                      "</Skel></Skels>"));
    EXPECT_EQ(Log.Text, "failed to add foot Tail\r\n");
    const std::string foot = "<Foot JointName=\"LeftFoot\"/>";
    // Five feet on the same joint. The log holds a single line, so reading stops at the first foot
    // that cannot be added, and that line has the same form as the one for a joint that does not
    // exist.
    EXPECT_FALSE(Load("<Skels><Skel Name=\"Ik\" UseGivenSource=\"1\"><FootIK>" + foot + foot + foot + foot + foot +
                      "</FootIK></Skel></Skels>"));
    EXPECT_EQ(Log.Text, "failed to add foot LeftFoot\r\n");
}

// A description that uses most forms a graph stack can take, shared by the test of its records and
// by the test that known names bring no warning. States are referred to by name before they are
// defined: Idle switches to Run, which comes after it.
constexpr const char* GoodStack =
    "<GraphStacks><GraphStack Name=\"Main\">"
    "<Inputs><Delay Slot=\"2\" Name=\"Jump\" Delay=\"100\"/><Delay Slot=\"1\"/></Inputs>"
    "<Graph Name=\"Body\" DefaultState=\"Idle\" Blending=\"Additive\"><States>"
    "<State Name=\"Idle\" ClipName=\"Rest\" Action1=\"Stand\" Action2=\"Walk\" OnFinishSwitchToState=\"Run\""
    " Restart=\"1\"><Aim AimGroup=\"AimGrid\"/><RootYaw Type=\"Cling\" YawDelta=\"2\"/></State>"
    "<State Name=\"Run\"><SelectWhen><StateIsFinished Value=\"Idle\"/></SelectWhen>"
    "<LocoGroup><Transition Type=\"None\"/><LocoNode ClipName=\"Run\" Type=\"Turn\" SpeedMax=\"6\" AimGroup=\"A\""
    " PoseGrid=\"B\"><RootYaw Type=\"Aim\"/></LocoNode></LocoGroup>"
    "<Transition Duration=\"200\" Curve=\"HardSoft\"/></State>"
    "<State Name=\"Jump\"><Jump><Start Name=\"J0\"/><EndLoop Name=\"J3\" StartTime=\"5\"/></Jump></State>"
    "<State Name=\"Seq\"><Sequence><Clip Name=\"A\"/><Clip Name=\"B\"/></Sequence></State>"
    "<State Name=\"Pull\"><ProceduralAttractor/></State>"
    "</States><TransitionStates>"
    "<TransitionState Name=\"T1\" FromState=\"Idle\" ToState=\"Run\" ClipName=\"Blend\"/>"
    "<TransitionState Name=\"T2\" ToState=\"Idle\"><FromStates><FromState Name=\"Run\"/><FromState Name=\"Jump\"/>"
    "</FromStates><Transition Type=\"Smooth\"/></TransitionState>"
    "<TransitionState Name=\"T3\" ToState=\"Idle\"/>"
    "</TransitionStates></Graph></GraphStack></GraphStacks>";

// Checks the records made from GoodStack, by position. The casts of the nodes are unchecked, so
// they hold only while the states of GoodStack keep their kinds of node and their order.
TEST_F(PlugAnimFileXmlTest, GraphStacksInTwoPasses)
{
    ASSERT_TRUE(Load(GoodStack)) << Log.Text;
    ASSERT_EQ(File->GraphStacks.Count, 1u);
    ASSERT_EQ(File->Graphs.Count, 1u);
    const CPlugAnimGraphStack& stack = *File->GraphStacks[0];
    // Two delays are written and one is kept: the one for slot 1 has no name and is dropped
    // without failing the load.
    ASSERT_EQ(stack.InputDelays.Count, 1u);
    // Slots count from 1 in the description and from 0 in the record, so Slot="2" is stored as 1.
    EXPECT_EQ(stack.InputDelays[0].Slot, 1u);
    EXPECT_EQ(stack.InputDelays[0].Delay, 100u);
    CPlugAnimGraph& graph = *File->Graphs[0];
    // The stack and the file list the same graph object and not two copies of it.
    EXPECT_EQ(stack.Graphs[0], &graph);
    EXPECT_EQ(graph.DefaultState, Id("Idle"));
    EXPECT_EQ(graph.Blending, u32(CPlugAnimGraph::Additive));
    ASSERT_EQ(graph.States.Count, 5u);
    const AnimGraphState& idle = graph.States[0];
    // Action1 and Action2 are a short way to write conditions: each becomes one StateIs condition,
    // in the order of their numbers. They count toward the limit of five conditions as well.
    ASSERT_EQ(idle.ConditionCount, 2u);
    EXPECT_EQ(idle.Conditions[1].Kind, u32(SPlugAnimCondition::StateIs));
    EXPECT_EQ(idle.Conditions[1].Value, Id("Walk"));
    EXPECT_EQ(static_cast<const NodeClip*>(idle.BaseNode)->ClipName, Id("Rest"));
    EXPECT_EQ(static_cast<const NodeAim*>(idle.AimNode)->PoseGridName, Id("AimGrid"));
    EXPECT_EQ(idle.RootYaw.Type, u32(SPlugAnimRootYaw::Cling));
    // Only Type and YawDelta are written, so 360 is the default speed.
    EXPECT_EQ(idle.RootYaw.YawSpeed, 360.0f);
    EXPECT_EQ(idle.RootYaw.YawDelta, 2.0f);
    EXPECT_EQ(idle.Restart, 1u);
    const AnimGraphState& run = graph.States[1];
    EXPECT_EQ(run.Conditions[0].Kind, u32(SPlugAnimCondition::StateIsFinished));
    EXPECT_EQ(run.Transition.Duration, 200u);
    // The transition gives a duration and a curve but no type, and gets Frozen.
    EXPECT_EQ(run.Transition.Type, u32(SPlugAnimTransitionParams::Frozen));
    EXPECT_EQ(run.Transition.Curve, u32(SPlugAnimTransitionParams::HardSoft));
    const NodeLocoGroup& loco = *static_cast<const NodeLocoGroup*>(run.BaseNode);
    ASSERT_EQ(loco.EntryCount, 1u);
    EXPECT_EQ(loco.Transition.Type, u32(SPlugAnimTransitionParams::None));
    EXPECT_EQ(loco.Entries[0].LocoType, u32(SPlugAnimLocoEntry::Turn));
    // The node has AimGroup="A" as well as PoseGrid="B"; when both are written, PoseGrid is the
    // one that counts.
    EXPECT_EQ(loco.Entries[0].Aim.PoseGridName, Id("B"));
    EXPECT_EQ(loco.Entries[0].RootYaw.Type, u32(SPlugAnimRootYaw::Aim));
    const NodeJump& jump = *static_cast<const NodeJump*>(graph.States[2].BaseNode);
    // The parts of a jump have fixed places: EndLoop is at 3 although only Start is written before
    // it, so leaving parts out does not move the others.
    EXPECT_EQ(jump.Children[3].ClipName, Id("J3"));
    EXPECT_EQ(jump.Children[3].StartTime, 5u);
    EXPECT_EQ(static_cast<const NodeSequence*>(graph.States[3].BaseNode)->Count, 2u);
    EXPECT_EQ(graph.States[4].BaseNode->Kind, u32(PlugAnimNode_ProceduralAttractor));
    ASSERT_EQ(graph.TransitionStates.Count, 3u);
    // T1 gives its one source as an attribute, T2 lists two as elements, and T3 gives none, which
    // is accepted and stored as a count of 0.
    EXPECT_EQ(graph.TransitionStates[0].FromStateCount, 1u);
    EXPECT_EQ(graph.TransitionStates[1].FromStateCount, 2u);
    EXPECT_EQ(graph.TransitionStates[1].FromStates[1], Id("Jump"));
    EXPECT_EQ(graph.TransitionStates[2].FromStateCount, 0u);

    // A second section replaces the first.
    ASSERT_TRUE(Load(std::string(GoodStack) + "<GraphStacks/>")) << Log.Text;
    // The graphs go with the stacks that held them; an empty section is enough to clear both
    // lists.
    EXPECT_EQ(File->GraphStacks.Count, 0u);
    EXPECT_EQ(File->Graphs.Count, 0u);
}

// Used to go just past a limit, for example nine nodes where eight are allowed. A count of 0 gives
// an empty text.
std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; i++)
        out += text;
    return out;
}

// Wraps states into one stack with the graph Body. With the default attributes the graph starts in
// the state S, so a case that should get past that check needs a state of this name. A caller's
// own attributes must begin with a blank, and an empty text leaves the default state out.
std::string Stack(const std::string& states, const std::string& graphAttributes = " DefaultState=\"S\"")
{
    return "<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"Body\"" + graphAttributes + "><States>" + states +
           "</States></Graph></GraphStack></GraphStacks>";
}

// One description for each way a section can be refused. Order within an element matters to these
// cases: a fault is reached only when what is checked before it is in order, so most bodies are
// complete up to the one thing that is wrong.
TEST_F(PlugAnimFileXmlTest, BrokenDescriptions)
{
    const std::string s = "<State Name=\"S\"/>";
    // Messages are compared whole, with their wording, spelling and line ends. Cases about limits
    // go just beyond them: 300 x 300 is 90000 poses against 65536, Action1 and Action2 with four
    // ActionIs make six conditions against five, and a FromState attribute with five FromState
    // elements makes six sources against five.
    const struct
    {
        std::string Body;
        std::string Message;
    } cases[] = {
        {"<Skels><Skel/></Skels>", "No name attribute for Skel\r\n"},
        {"<Skels><Skel Name=\"Hero\"/></Skels>", "Skel \"Hero\" already defined \r\n"},
        {"<Skels><Skel Name=\"B\" UseGivenSource=\"1\" Skel=\"b.Skel.hvk\"/></Skels>",
         "Skel \"B\" already defined \r\n"},
        {"<Skels><Skel Name=\"B\" Solid2=\"b.Mesh.hvk\"/></Skels>", "file not found \"b.Mesh.hvk\" \r\n"},
        {"<Skels><Skel Name=\"B\" Skel=\"b.Skel.hvk\"/></Skels>", "file not found \"b.Skel.hvk\" \r\n"},
        {"<Skels><Skel Name=\"B\" FbxFileName=\"b.fbx\"/></Skels>", "no FbxInitPose defined for fbx import\r\n"},
        {"<Skels><Skel Name=\"B\" FbxFileName=\"../b.fbx\" FbxInitPose=\"Init\"/></Skels>",
         "file name refused (not a file of the description's folder) \"../b.fbx\" \r\n"},
        {"<JointGroups><JointGroup/></JointGroups>", "No name attribute for joint group\r\n"},
        {"<JointGroups><JointGroup Name=\"All\"/></JointGroups>", "Jount group \"All\" already defined \r\n"},
        {"<JointGroups><JointGroup Name=\"J\"/></JointGroups>", "No skel attribute for joint group \"J\"\r\n"},
        {"<JointGroups><JointGroup Name=\"J\" Skel=\"X\"/></JointGroups>",
         "Skel \"X\" not found for joint group \"J\"\r\n"},
        {"<JointGroups><JointGroup Name=\"J\" Skel=\"Hero\" RootJoint=\"Tail\"/></JointGroups>",
         "rootjoint \"Tail\" not found on skel \"Hero\"for joint group \"J\"\r\n"},
        {"<JointGroups><JointGroup Name=\"J\" Skel=\"Hero\"><Joint/></JointGroup></JointGroups>",
         "No name attribute for joint in joint group \"J\"\r\n"},
        {"<JointGroups><JointGroup Name=\"J\" Skel=\"Hero\"><Joint Name=\"Tail\"/></JointGroup></JointGroups>",
         "joint \"Tail\" not found on skel \"Hero\"for joint group \"J\"\r\n"},
        {"<ChannelGroups><ChannelGroup/></ChannelGroups>", "No name attribute for channel group\r\n"},
        {"<ChannelGroups><ChannelGroup Name=\"C\"><Channel FbxCurveName=\"F\"/></ChannelGroup></ChannelGroups>",
         "No name attribute for channel\r\n"},
        {"<ChannelGroups><ChannelGroup Name=\"C\"><Channel Name=\"F\"/></ChannelGroup></ChannelGroups>",
         "No FbxCurveName attribute for channel\r\n"},
        {"<PoseGrids><PoseGrid/></PoseGrids>", "No name attribute for pose grid\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\"/></PoseGrids>", "No jointgroup attribute for pose grid \"P\"\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"X\"/></PoseGrids>",
         "Jointgroup \"X\" not found for pose grid \"P\"\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\"/></PoseGrids>",
         "No RefPose attribute for pose grid \"P\"\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"/></PoseGrids>",
         "Failed to read Xs for pose grid \"P\"\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>a b</Xs><Ys>1</Ys></PoseGrid>"
         "</PoseGrids>",
         "line 1: \"a\" in Xs of PoseGrid \"P\" is not a number\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs></PoseGrid></PoseGrids>",
         "Failed to read Ys for pose grid \"P\"\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>" + Repeat("1 ", 300) +
             "</Xs><Ys>" + Repeat("1 ", 300) + "</Ys></PoseGrid></PoseGrids>",
         "Too many poses (300 x 300, at most 65536) in pose grid \"P\"\r\n"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys><Pose/></PoseGrid>"
         "</PoseGrids>",
         "No name attribute for pose in pose grid \"P\""},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"2\" iY=\"1\"/></PoseGrid></PoseGrids>",
         "No iX attribute for pose \"A\" in pose grid \"P\""},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"1\"/></PoseGrid></PoseGrids>",
         "No iYX attribute for pose \"A\" in pose grid \"P\""},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1 2</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"1\" iY=\"1\"/></PoseGrid></PoseGrids>",
         "Not All poses assigned in pose grid \"P\""},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"1\" iY=\"1\"/></PoseGrid><PoseGrid Name=\"P\"/></PoseGrids>",
         "pose grid \"P\" already defined\r\n"},
        {"<PoseGroups><PoseGroup/></PoseGroups>", "No name attribute for pose group\r\n"},
        {"<PoseGroups><PoseGroup Name=\"P\"/></PoseGroups>", "No jointgroup attribute for pose group \"P\"\r\n"},
        {"<PoseGroups><PoseGroup Name=\"P\" JointGroup=\"X\"/></PoseGroups>",
         "Jointgroup \"X\" not found for pose group \"P\"\r\n"},
        {"<PoseGroups><PoseGroup Name=\"P\" JointGroup=\"All\"/><PoseGroup Name=\"P\"/></PoseGroups>",
         "pose group \"P\" already defined\r\n"},
        {"<PoseGroups><PoseGroup Name=\"P\" JointGroup=\"All\"><Poses><Pose/></Poses></PoseGroup></PoseGroups>",
         "No name attribute for pose in pose group \"P\""},
        {"<PoseGroups><PoseGroup Name=\"P\" JointGroup=\"All\"><Poses><Pose Name=\"A\" Coord=\"1\"/></Poses>"
         "</PoseGroup></PoseGroups>",
         "line 1: Coord \"1\" of Pose \"A\" is not two numbers\r\n"},
        {"<Clips DefaultJointGroup=\"X\"/>", "Default Joint group not found \"X\"\r\n"},
        {"<Clips DefaultChannelGroup=\"X\"/>", "Default channel group not found \"X\"\r\n"},
        {"<Clips><Clip/></Clips>", "No name for clip.\r\n"},
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\"/><Clip Name=\"C\"/></Clips>",
         "Clip \"Cd\" already defined\r\n"},
        {"<Clips><Clip Name=\"C\" JointGroup=\"X\"/></Clips>", "Joint group not found \"X\"\r\n"},
        {"<Clips><Clip Name=\"C\"/></Clips>", "no valid Joint group defined for clip \"C\"\r\n"},
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" AlignOffset=\"Air\"/></Clips>",
         "Invalid alignOffsetType (Air) while reading AlignOffset on clip\"C\"\r\n"},
        {"<Clips FbxFileName=\"a.fbx\"/>", "You must specify a default joint group for fbx import\r\n"},
        {"<Clips FbxFileName=\"a.fbx\" DefaultJointGroup=\"All\"/>", "no FbxInitPose defined for fbx import\r\n"},
        {"<VariantGroups><VariantGroup/></VariantGroups>", "No name for variant group.\r\n"},
        {"<VariantGroups><VariantGroup Name=\"V\"/><VariantGroup Name=\"V\"/></VariantGroups>",
         "Variant group \"Vd\" already defined\r\n"},
        {"<VariantGroups><VariantGroup Name=\"V\"><Clip/></VariantGroup></VariantGroups>",
         "No name for variant group clip.\r\n"},
        // Graph stacks.
        {"<GraphStacks><GraphStack/></GraphStacks>", "No name for graph stack.\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph DefaultState=\"S\"/></GraphStack></GraphStacks>",
         "No name for graph.\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"A\" DefaultState=\"S\"><States>" + s +
             "</States></Graph><Graph Name=\"A\" DefaultState=\"S\"><States>" + s +
             "</States></Graph></GraphStack></GraphStacks>",
         "Error : duplicate graph name :A\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Inputs><Delay/></Inputs></GraphStack></GraphStacks>",
         "Slot attrib nort found while reading Input delay\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Inputs><Delay Slot=\"3\" Name=\"Jump\"/></Inputs></GraphStack>"
         "</GraphStacks>",
         "Invalid Slot (3) while reading  Input delay\"Jump\"\r\n"},
        {Stack(s, ""), "Error : no default state specified for graph :Body\r\n"},
        {Stack(s, " DefaultState=\"X\""), "Error : default State X not found\r\n"},
        {Stack(s, " DefaultState=\"S\" Blending=\"Max\""), "Graph Body, unknown blending Max"},
        {Stack("<State/>"), "Error : no name on state"},
        {Stack(s + s), "Error : duplicate state name :S %\r\n"},
        {Stack("<State Name=\"S\"><SelectWhen><Never/><ActionIs/></SelectWhen></State>"),
         "State Body, unknown selectcond Never"},
        {Stack("<State Name=\"S\" Action1=\"a\" Action2=\"b\"><SelectWhen>" + Repeat("<ActionIs/>", 4) +
               "</SelectWhen></State>"),
         "State S, more than 5 conditions: ActionIs\r\n"},
        {Stack("<State Name=\"S\"><Transition Type=\"Slow\" Curve=\"HardHard\"/></State>"),
         "Transition Body, unknown type Slow"},
        {Stack("<State Name=\"S\"><Transition Curve=\"Bent\"/></State>"), "Transition Body, unknown curve Bent"},
        {Stack("<State Name=\"S\" ClipName=\"A\"><Clip Name=\"B\"/></State>"),
         "more than one base node defined.\"Clip\"\r\n"},
        {Stack("<State Name=\"S\"><Aim AimGroup=\"A\"/><Aim AimGroup=\"B\"/></State>"),
         "more than one aim node defined.\"Aim\"\r\n"},
        {Stack("<State Name=\"S\"><Clip/></State>"), "No name for clip.\r\n"},
        {Stack("<State Name=\"S\"><LocoGroup/></State>"), "No loco node for loco group\r\n"},
        {Stack("<State Name=\"S\"><LocoGroup><LocoNode Type=\"Move\"/></LocoGroup></State>"),
         "No clip name for locogroup node.\r\n"},
        {Stack("<State Name=\"S\"><LocoGroup><LocoNode ClipName=\"A\"/></LocoGroup></State>"),
         "No \"Type\" attribute for loconode.\r\n"},
        {Stack("<State Name=\"S\"><LocoGroup><LocoNode ClipName=\"A\" Type=\"Fly\"/></LocoGroup></State>"),
         "LocoNode, unknown type \"Fly\""},
        {Stack("<State Name=\"S\"><LocoGroup>" + Repeat("<LocoNode ClipName=\"A\" Type=\"Move\"/>", 9) +
               "</LocoGroup></State>"),
         "more than 8 LocoNode in loco group: A\r\n"},
        {Stack("<State Name=\"S\"><Sequence>" + Repeat("<Clip Name=\"A\"/>", 6) + "</Sequence></State>"),
         "more than 5 Clip in Sequence\r\n"},
        {Stack("<State Name=\"S\"><RootYaw/></State>"), "RootYaw : Type attribute not found"},
        {Stack("<State Name=\"S\"><RootYaw Type=\"Spin\"/></State>"), "RooYaw : unknown root yaw type : Spin"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState/></TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : no name on state"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState Name=\"T\" ToState=\"S\"/>"
             "<TransitionState Name=\"T\" ToState=\"S\"/></TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : duplicate transition state name :T %\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState Name=\"T\" FromState=\"X\" ToState=\"S\"/>"
             "</TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : FromState \"X\"not found in Graph :T %\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState Name=\"T\"/>"
             "</TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : ToState attribute not found in TransitionState :T %\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState Name=\"T\" ToState=\"X\"/>"
             "</TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : ToState \"X\"not found in Graph :T %\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState Name=\"T\" ToState=\"S\"><FromStates><FromState/>"
             "</FromStates></TransitionState></TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : Name attribute nor found in <FromState ..> in TransitionState :T %\r\n"},
        {"<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>" + s +
             "</States><TransitionStates><TransitionState Name=\"T\" FromState=\"S\" ToState=\"S\"><FromStates>" +
             Repeat("<FromState Name=\"S\"/>", 5) +
             "</FromStates></TransitionState></TransitionStates></Graph></GraphStack></GraphStacks>",
         "Error : more than 5 FromState in TransitionState :T\r\n"},
    };
    // EXPECT and not ASSERT, so one wrong message does not hide the cases after it. Load gives
    // each case an emptied log and a file without the skeletons of the case before, so the cases
    // do not depend on their order.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Load(c.Body)) << c.Body;
        EXPECT_EQ(Log.Text, c.Message) << c.Body;
    }
}

// A number that is not finite, or a scale of 0, would be saved as it stands
// (or turn every key into one): refused with a line naming its attribute.
TEST_F(PlugAnimFileXmlTest, NumbersThatAreNotFiniteAreRefused)
{
    // 1e39 is written as an ordinary number but lies above the largest float, about 3.4e38, so it
    // is treated like inf. -0 compares equal to 0 and is refused with it.
    for (const char* scale : {"inf", "-inf", "1e39", "-1e39", "0", "-0", "nan"})
    {
        EXPECT_FALSE(Load("", std::string(" ForceScale=\"") + scale + "\"")) << scale;
        EXPECT_EQ(Log.Text, std::string("ForceScale \"") + scale +
                                "\" refused: the scale must be a finite number other than 0\r\n");
    }
    // Pieces for the table: grid stops before Xs, pose adds the one pose and closes everything,
    // and group stops inside the tag of a pose so that a case can add its Coord attribute.
    const std::string grid = "<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\">";
    const std::string pose = "<Pose Name=\"A\" iX=\"1\" iY=\"1\"/></PoseGrid></PoseGrids>";
    const std::string group = "<PoseGroups><PoseGroup Name=\"P\" JointGroup=\"All\"><Poses><Pose Name=\"A\"";
    // The same kind of value is reported in two ways: in Xs, Ys and the speeds of a clip as not
    // finite, but in a Coord as not two numbers, since that attribute is judged as a pair.
    const struct
    {
        std::string Body;
        std::string Message;
    } cases[] = {
        {grid + "<Xs>1 nan</Xs><Ys>1</Ys>" + pose, "line 1: \"nan\" in Xs of PoseGrid \"P\" is not a finite number\r\n"},
        {grid + "<Xs>inf</Xs><Ys>1</Ys>" + pose, "line 1: \"inf\" in Xs of PoseGrid \"P\" is not a finite number\r\n"},
        {grid + "<Xs>1</Xs><Ys>-1e39</Ys>" + pose,
         "line 1: \"-1e39\" in Ys of PoseGrid \"P\" is not a finite number\r\n"},
        {group + " Coord=\"nan 1\"/></Poses></PoseGroup></PoseGroups>",
         "line 1: Coord \"nan 1\" of Pose \"A\" is not two numbers\r\n"},
        {group + " Coord=\"1 -inf\"/></Poses></PoseGroup></PoseGroups>",
         "line 1: Coord \"1 -inf\" of Pose \"A\" is not two numbers\r\n"},
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" PlaySpeed=\"inf\"/></Clips>",
         "line 1: PlaySpeed \"inf\" of Clip \"C\" is not a finite number\r\n"},
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" MinPlaySpeed=\"-inf\"/></Clips>",
         "line 1: MinPlaySpeed \"-inf\" of Clip \"C\" is not a finite number\r\n"},
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" MaxPlaySpeed=\"1e39\"/></Clips>",
         "line 1: MaxPlaySpeed \"1e39\" of Clip \"C\" is not a finite number\r\n"},
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" WorldSpeed=\"nan\"/></Clips>",
         "line 1: WorldSpeed \"nan\" of Clip \"C\" is not a finite number\r\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Load(c.Body)) << c.Body;
        EXPECT_EQ(Log.Text, c.Message) << c.Body;
    }
    // Finite values, a negative scale among them, are read as before.
    ASSERT_TRUE(Load("<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" PlaySpeed=\"-2\" WorldSpeed=\"3.4e38\"/>"
                     "</Clips>",
                     " ForceScale=\"-2.5\""))
        << Log.Text;
    // A speed may be negative; what is refused is a value that is not finite.
    EXPECT_EQ(File->Clips[0]->Params.PlaySpeed, -2.0f);
    // Just under the largest float, so the check does not turn away large values that still fit.
    // Compare 1e39 above.
    EXPECT_EQ(File->Clips[0]->Params.WorldSpeed, 3.4e38f);
}

// Every number of a description that holds text which is no number (or a
// real that no float holds) is one line naming the attribute, its text and
// its element; the reader would keep the default without a word.
TEST_F(PlugAnimFileXmlTest, EveryNumberAttributeRefusesText)
{
    // Openings that stop where a case goes on: skel inside the Skel element, clip inside the tag
    // of a clip, so that attributes can be added, and state inside the state S, which end closes
    // again.
    const std::string skel = "<Skels><Skel Name=\"Ik\" UseGivenSource=\"1\">";
    const std::string clip = "<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\"";
    const std::string state = "<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>"
                              "<State Name=\"S\">";
    const std::string end = "</State></States></Graph></GraphStack></GraphStacks>";
    // The whole text of an attribute has to be a number, so "1.0f", "1 2", "1,5", "0x10" and an
    // empty text are refused instead of being read up to the first odd character. Counts, times
    // and indices must be whole: "2.5" and "0.2" fail there. A real too large for a float, such as
    // 1e39, is called not finite.
    const struct
    {
        std::string Body;
        std::string Message;
    } cases[] = {
        {skel + "<FootIK><FootIKConfig RayLen=\"far\"/></FootIK></Skel></Skels>",
         "RayLen \"far\" of FootIKConfig is not a number"},
        {skel + "<FootIK><FootIKConfig CenteringCoefMax=\"1.0f\"/></FootIK></Skel></Skels>",
         "CenteringCoefMax \"1.0f\" of FootIKConfig is not a number"},
        {skel + "<FootIK><FootIKConfig cCastPerFoot=\"2.5\"/></FootIK></Skel></Skels>",
         "cCastPerFoot \"2.5\" of FootIKConfig is not a whole number"},
        {skel + "<LookIK><LookIKJoint JointName=\"Head\" PitchCoef=\"half\"/></LookIK></Skel></Skels>",
         "PitchCoef \"half\" of LookIKJoint is not a number"},
        {skel + "<LookIK><LookIKJoint JointName=\"Head\" YawDistMinDeg=\"1e39\"/></LookIK></Skel></Skels>",
         "YawDistMinDeg \"1e39\" of LookIKJoint is not a finite number"},
        {"<JointGroups><JointGroup Name=\"J\" Skel=\"Hero\"><Joint Name=\"Neck\" Weight=\"1 2\"/></JointGroup>"
         "</JointGroups>",
         "Weight \"1 2\" of Joint \"Neck\" is not a number"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"one\" iY=\"1\"/></PoseGrid></PoseGrids>",
         "iX \"one\" of Pose \"A\" is not a whole number"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"1\" iY=\"1x\"/></PoseGrid></PoseGrids>",
         "iY \"1x\" of Pose \"A\" is not a whole number"},
        {"<PoseGroups><PoseGroup Name=\"P\" JointGroup=\"All\"><Poses><Pose Name=\"A\" Coord=\"1 2 3\"/></Poses>"
         "</PoseGroup></PoseGroups>",
         "Coord \"1 2 3\" of Pose \"A\" is not two numbers"},
        {clip + " WorldSpeed=\"fast\"/></Clips>", "WorldSpeed \"fast\" of Clip \"C\" is not a number"},
        {clip + " MinPlaySpeed=\"\"/></Clips>", "MinPlaySpeed \"\" of Clip \"C\" is not a number"},
        {clip + " MaxPlaySpeed=\"0x10\"/></Clips>", "MaxPlaySpeed \"0x10\" of Clip \"C\" is not a number"},
        {clip + " PlaySpeed=\"1,5\"/></Clips>", "PlaySpeed \"1,5\" of Clip \"C\" is not a number"},
        {"<GraphStacks><GraphStack Name=\"G\"><Inputs><Delay Slot=\"1\" Name=\"J\" Delay=\"soon\"/></Inputs>"
         "</GraphStack></GraphStacks>",
         "Delay \"soon\" of Delay \"J\" is not a whole number"},
        {state + "<Transition Duration=\"0.2\"/>" + end, "Duration \"0.2\" of Transition is not a whole number"},
        {state + "<Clip Name=\"A\" StartTime=\"start\"/>" + end,
         "StartTime \"start\" of Clip \"A\" is not a whole number"},
        {state + "<LocoGroup><LocoNode ClipName=\"A\" Type=\"Move\" SpeedMax=\"max\"/></LocoGroup>" + end,
         "SpeedMax \"max\" of LocoNode is not a number"},
        {state + "<LocoGroup><LocoNode ClipName=\"A\" Type=\"Move\" YawDistMin=\"-\"/></LocoGroup>" + end,
         "YawDistMin \"-\" of LocoNode is not a number"},
        {state + "<RootYaw Type=\"Vel\" YawSpeed=\"quick\"/>" + end, "YawSpeed \"quick\" of RootYaw is not a number"},
        {state + "<RootYaw Type=\"Vel\" YawDelta=\"nan\"/>" + end, "YawDelta \"nan\" of RootYaw is not a finite number"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Load(c.Body)) << c.Body;
        EXPECT_EQ(Log.Text, "line 1: " + c.Message + "\r\n") << c.Body;
    }
    // Text that is no number gets the general line with its place, while inf, nan or 0 get the
    // line about the scale. The two checks on ForceScale are thus told apart in the log.
    EXPECT_FALSE(Load("", " ForceScale=\"big\""));
    EXPECT_EQ(Log.Text, "line 1: ForceScale \"big\" of Anim is not a number\r\n");
    // Blanks around a number are no fault; the values read as before.
    ASSERT_TRUE(Load(clip + " WorldSpeed=\" 4 \" PlaySpeed=\"+1.5e0\"/></Clips>")) << Log.Text;
    // " 4 " is read as 4 and "+1.5e0" as 1.5: blanks around the number, a plus sign and an
    // exponent are all accepted.
    EXPECT_EQ(File->Clips[0]->Params.WorldSpeed, 4.0f);
    EXPECT_EQ(File->Clips[0]->Params.PlaySpeed, 1.5f);
}

// A name no reader takes is one warning line each, and the description is
// read as before: the misspelt attribute keeps its default.
TEST_F(PlugAnimFileXmlTest, UnknownNamesAreWarnedAboutOnce)
{
    // Stops inside the open TransitionStates element, after a complete state S that the transition
    // state of the case can lead to.
    const std::string stack = "<GraphStacks><GraphStack Name=\"G\"><Graph Name=\"B\" DefaultState=\"S\"><States>"
                              "<State Name=\"S\"/></States><TransitionStates>";
    // Root holds attributes for the outermost element and is empty in the cases that do not need
    // them. Whether a name is known depends on where it stands: Coord belongs to the pose of a
    // pose group and is unknown on the pose of a pose grid.
    const struct
    {
        std::string Body;
        std::string Root;
        std::string Warning;
    } cases[] = {
        {"<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" WorldSped=\"4\"/></Clips>", "",
         "unknown attribute \"WorldSped\" of Clip"},
        {"<Clps/>", "", "unknown element \"Clps\" in Anim"},
        {"", " ForcScale=\"2\"", "unknown attribute \"ForcScale\" of Anim"},
        {"<Skels><Skel Name=\"Ik\" UseGivenSource=\"1\"><FootIK><Fot JointName=\"LeftFoot\"/></FootIK></Skel>"
         "</Skels>",
         "", "unknown element \"Fot\" in FootIK"},
        {"<JointGroups><JointGroup Name=\"J\" Skel=\"Hero\"><Joints/></JointGroup></JointGroups>", "",
         "unknown element \"Joints\" in JointGroup"},
        {"<PoseGrids><PoseGrid Name=\"P\" JointGroup=\"All\" RefPose=\"R\"><Xs>1</Xs><Ys>1</Ys>"
         "<Pose Name=\"A\" iX=\"1\" iY=\"1\" Coord=\"0 0\"/></PoseGrid></PoseGrids>",
         "", "unknown attribute \"Coord\" of Pose"},
        // A root yaw is read in a state, not in a transition state.
        {stack + "<TransitionState Name=\"T\" ToState=\"S\"><RootYaw Type=\"Vel\"/></TransitionState>"
                 "</TransitionStates></Graph></GraphStack></GraphStacks>",
         "", "unknown element \"RootYaw\" in TransitionState"},
    };
    for (const auto& c : cases)
    {
        // Asserts success first: an unknown name must never turn a description that can be read
        // into one that is refused. The log then has to hold exactly the one warning.
        ASSERT_TRUE(Load(c.Body, c.Root)) << c.Body << Log.Text;
        EXPECT_EQ(Log.Text, "warning: line 1: " + c.Warning + " (ignored)\r\n") << c.Body;
    }
    ASSERT_TRUE(Load("<Clips DefaultJointGroup=\"All\"><Clip Name=\"C\" WorldSped=\"4\"/></Clips>"));
    // WorldSped is not taken for WorldSpeed, so the 4 is lost and the clip keeps the default of 0.
    EXPECT_EQ(File->Clips[0]->Params.WorldSpeed, 0.0f);
    // Every known name of the graph stacks passes without a word.
    ASSERT_TRUE(Load(GoodStack)) << Log.Text;
    // Guards the list of known names: a name the reader takes but the list lacks would show up
    // here as a warning, as long as GoodStack uses it. A new element or attribute of the graph
    // stacks should therefore be added to GoodStack too.
    EXPECT_EQ(Log.Text, "");
}

// Covers failures before any section is read, such as a text that is too large, cannot be opened
// or is not XML, and then what is left in the file when one graph stack out of two fails.
TEST_F(PlugAnimFileXmlTest, BrokenXmlAndAFailedStackLeavesTheOthers)
{
    // The body alone is as long as the limit, so with the root element and the common sections
    // around it the text is sure to be over. The size is refused before the text is parsed, and no
    // other line is logged.
    EXPECT_FALSE(Load(std::string(PlugAnimXml_MaxTextBytes, ' ')));
    EXPECT_EQ(Log.Text, "Xml anim file larger than 16 MiB: refused\r\n");
    // No buffer is attached, so there is nothing to open. Load always attaches one, hence the
    // direct call; it does not clear the log either, which still holds the line about the size, so
    // the message is searched for and not compared.
    CSystemFidMemory closed;
    EXPECT_FALSE(File->LoadFromXml(&closed, nullptr, &Log));
    EXPECT_NE(Log.Text.find("Failed to open xml Anim file\r\n"), std::string::npos);
    // The element is never closed, which is an error of the XML itself. The rest of the message
    // comes from the parser, so only its beginning is checked.
    EXPECT_FALSE(Load("<Clips>"));
    EXPECT_NE(Log.Text.find("\r\nFailed to parse xml anim file: XML Error"), std::string::npos) << Log.Text;
    const std::string good = "<GraphStack Name=\"One\"><Graph Name=\"B\" DefaultState=\"S\"><States>"
                             "<State Name=\"S\"/></States></Graph></GraphStack>";
    // The second stack has a graph without a default state. Both stacks have a graph named B, but
    // the line logged is about the missing default state.
    EXPECT_FALSE(Load("<GraphStacks>" + good + "<GraphStack Name=\"Two\"><Graph Name=\"B\"/></GraphStack>"
                                               "</GraphStacks>"));
    EXPECT_EQ(Log.Text, "Error : no default state specified for graph :B\r\n");
    // A failed load does not undo what was read before: stack One and its graph stay in the file
    // although the result is false, and nothing of Two is added. A caller that gets false must not
    // take the file to be empty.
    EXPECT_EQ(File->GraphStacks.Count, 1u);
    EXPECT_EQ(File->Graphs.Count, 1u);
}

} // namespace
