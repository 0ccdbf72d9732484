// The OBJ reader: faces, groups, normals and texture coordinates of small
// hand-written files, one table of broken files with the model each gives,
// and one of files whose faces name values they do not have.
#include "FileObjReader.h"
#include "PlugFileModelObj.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

CMwNodRef ReadObj(const std::string& text, IClassicLog* log = nullptr)
{
    // The source is destroyed when this returns, so the tests look only at what the model itself
    // holds. A failed read shows as a reference whose Nod is null.
    CTestSource source(text);
    return CMwNodRef(FileObj_CreateModel(source.Get(), log));
}

// One line per object node: its name, list sizes, then each triangle's
// corners as position/texture/normal, 1-based, a channel shown only when the
// mesh has it.
std::string Describe(CMwNod* nod)
{
    // The cast is unchecked and the result is used at once, so callers must pass a CPlugModel that
    // is not null.
    auto* model = static_cast<CPlugModel*>(nod);
    CPlugModelTree* root = model->GetModelTree();
    std::string out = root->Id.GetText().GetText();
    for (u32 i = 0; i < root->Childs.Count; i++)
    {
        const CPlugModelTree* node = root->GetChild(i);
        const CPlugModelMesh* mesh = FirstMesh(node);
        CFastString name;
        node->Id.AppendText(&name, true);
        out += "\n'" + std::string(name.GetText()) + "'";
        out += " v" + std::to_string(mesh->Positions.Count) + " vt" + std::to_string(mesh->TexCoords[0].Count) +
               " vn" + std::to_string(mesh->Normals.Count);
        // A channel can be missing although the file names indices for it; asking the mesh first
        // keeps the corner reads below to channels that exist.
        const bool uv = mesh->HasChannel(PlugMeshChannel_UvLayer0);
        const bool normal = mesh->HasChannel(PlugMeshChannel_Normal);
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        {
            out += " (";
            for (u32 c = 0; c < 3; c++)
            {
                // The mesh counts from 0 and the file from 1, so adding 1 lets expected strings be
                // compared with the face lines by eye.
                out += (c ? " " : "") + std::to_string(mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[c] + 1);
                if (uv)
                    out += "/" + std::to_string(mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0)[c] + 1);
                // The "n" keeps a corner without texture apart from one with it: "1/n3" is
                // position 1 with normal 3, "1/3" would be position 1 with texture 3.
                if (normal)
                    out += "/n" + std::to_string(mesh->GetPolygonCorners(p, PlugMeshChannel_Normal)[c] + 1);
            }
            out += ")";
        }
    }
    return out;
}

const std::string Square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(FileObjReader, QuadFansIntoTwoTrianglesAndNodeWithoutGroupIsUnnamed)
{
    // The quad is fanned from its first corner: 1 2 3 4 gives (1 2 3) and (1 3 4). The mtllib line
    // adds nothing to the model.
    CMwNodRef model = ReadObj("mtllib a.mtl\n" + Square + "f 1 2 3 4\n");
    EXPECT_EQ(Describe(model.Nod), "HalvernDummy\n'' v4 vt0 vn0 (1 2 3) (1 3 4)");
    const CPlugModelMesh* mesh = FirstMesh(static_cast<CPlugModel*>(model.Nod)->GetModelTree()->GetChild(0));
    ExpectNear(mesh->Positions[2], GmVec3{1.f, 1.f, 0.f}, 0.f);
    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(3), 2u);
}

TEST(FileObjReader, TokensWithNormalsAndTextures)
{
    // The empty field between the slashes is a missing texture index, not index 0, so with no vt
    // line the face is accepted.
    EXPECT_EQ(Describe(ReadObj(Square + "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nf 1//3 2//3 3//3\n").Nod),
              "HalvernDummy\n'' v4 vt0 vn3 (1/n3 2/n3 3/n3)");
    // The last corner names no normal, but the mesh has a normal channel that needs a value for
    // each corner; it is expected as normal 1.
    EXPECT_EQ(Describe(ReadObj(Square + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3\n").Nod),
              "HalvernDummy\n'' v4 vt3 vn1 (1/1/n1 2/2/n1 3/3/n1)");
}

TEST(FileObjReader, ZeroNormalBecomesXAxis)
{
    // No face is needed for a node: the lists alone make one. Only the zero vector is replaced;
    // the normal of length 0.5 is kept as written, not scaled to length 1.
    CMwNodRef model = ReadObj(Square + "vn 0 0 0\nvn 0 0.5 0\n");
    const CPlugModelMesh* mesh = FirstMesh(static_cast<CPlugModel*>(model.Nod)->GetModelTree()->GetChild(0));
    ExpectNear(mesh->Normals[0], GmVec3{1.f, 0.f, 0.f}, 0.f);
    ExpectNear(mesh->Normals[1], GmVec3{0.f, 0.5f, 0.f}, 0.f);
}

TEST(FileObjReader, GroupsSplitObjectsWithTheirOwnLists)
{
    // A second "g " before any face renames; one after a face starts a new
    // object whose indices count from its own first vertex.
    const std::string text = "g First\ng Left Wing  \n" + Square + "f 1 2 3\ng B\r\n" + "v 5 5 5\nv 6 5 5\nv 6 6 5\nf 3 2 1\n";
    EXPECT_EQ(Describe(ReadObj(text).Nod), "HalvernDummy\n'Left_Wing' v4 vt0 vn0 (1 2 3)\n'B' v3 vt0 vn0 (3 2 1)");
}

struct SBrokenObj
{
    const char* Name;
    // A std::string rather than a C string, because one case has NUL bytes inside its text.
    std::string Text;
    const char* Model;
};

TEST(FileObjReader, BrokenFilesGiveModelsThatFit)
{
    // The first 1023 characters are "#" and 1022 x, so a reader that takes 1023 at a time starts
    // its next piece exactly at "v 5 6 7" and reads a position. The spaces bring the line to 1023
    // + 7 + 1970 = 3000 bytes and add nothing.
    const std::string longLine = "#" + std::string(1022, 'x') + "v 5 6 7" + std::string(1970, ' ') + "\n";
    // In "1 2 -3 4" the token -3 still gives a corner, with the first vertex, and then ends the
    // face, so 4 is not read: (1 2 1). Starting with such a token leaves too few corners for a
    // triangle. The NUL case passes its length, 25, since the constructor would otherwise stop at
    // the first NUL.
    const SBrokenObj cases[] = {
        {"empty file", "", "HalvernDummy"},
        {"only other lines", "# comment\no thing\n\n", "HalvernDummy"},
        {"absent texture index", Square + "vt 0 0\nvn 0 0 1\nf 1//1 2/1/1 3\n",
         "HalvernDummy\n'' v4 vt1 vn1 (1/1/n1 2/1/n1 3/1/n1)"},
        {"token without digits ends the face", Square + "f 1 2 -3 4\n", "HalvernDummy\n'' v4 vt0 vn0 (1 2 1)"},
        {"negative first token", Square + "f -1 -2 -3\n", "HalvernDummy\n'' v4 vt0 vn0"},
        {"face of two tokens", Square + "f 1 2\n", "HalvernDummy\n'' v4 vt0 vn0"},
        {"3000-byte line goes on as the next lines", longLine, "HalvernDummy\n'' v1 vt0 vn0"},
        {"NUL ends the line", std::string("v 1 2 3\0f 1 1 1\n\0v 9 9 9\n", 25), "HalvernDummy\n'' v1 vt0 vn0"},
        {"CR-only endings make one line", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", "HalvernDummy\n'' v1 vt0 vn0"},
        {"last line without line feed", Square + "f 4 3 2", "HalvernDummy\n'' v4 vt0 vn0 (4 3 2)"},
    };
    for (const SBrokenObj& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CMwNodRef model = ReadObj(c.Text);
        // Describe would dereference a null model, so a failure here has to end the test.
        ASSERT_NE(model.Nod, nullptr);
        EXPECT_EQ(Describe(model.Nod), c.Model);
        // Matching text does not prove that the mesh's inner tables agree, so each node is checked
        // too. Files without objects have no children and skip the loop.
        CPlugModelTree* root = static_cast<CPlugModel*>(model.Nod)->GetModelTree();
        for (u32 i = 0; i < root->Childs.Count; i++)
            EXPECT_TRUE(FirstMesh(root->GetChild(i))->IsTopologyConsistent());
    }
}

struct SRefusedObj
{
    const char* Name;
    std::string Text;
    // Written without the line end, which the comparison adds.
    const char* Message;
};

// An index that names no value of its object's list would silently become
// another vertex: the read fails with the line of the face.
TEST(FileObjReader, IndicesOutOfRangeFailTheReadWithTheirLine)
{
    const SRefusedObj cases[] = {
        {"index past the list", Square + "f 1 2 3\nf 1 2 9\n", "obj line 6: position index 9 out of range (4 in the object)"},
        {"texture past its list", Square + "vt 0 0\nvn 0 0 1\nf 1/7/1 2/1/1 3\n",
         "obj line 7: texture index 7 out of range (1 in the object)"},
        {"normal past its list", Square + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/3 3\n",
         "obj line 7: normal index 3 out of range (1 in the object)"},
        {"texture index without texture list", Square + "f 1/1 2/1 3/1\n",
         "obj line 5: texture index 1 out of range (0 in the object)"},
        {"index 0", Square + "f 0 2 3\n", "obj line 5: position index 0 out of range (4 in the object)"},
        {"normal index 00", Square + "vn 0 0 1\nf 1//00 2//1 3//1\n", "obj line 6: normal index 0 out of range (1 in the object)"},
        {"12-digit index", Square + "f 1 2 999999999999\n",
         "obj line 5: position index 2147483647 out of range (4 in the object)"},
        {"face before any position", "f 1 2 3\ng B\nv 0 0 0\n", "obj line 1: position index 1 out of range (0 in the object)"},
        {"second group indexing the first group's list", Square + "g A\nf 1 2 3\ng B\r\nf 1 3 4\n",
         "obj line 8: position index 1 out of range (0 in the object)"},
        {"line count over a split long line", "#" + std::string(1500, 'x') + "\n" + Square + "f 5 1 2\n",
         "obj line 6: position index 5 out of range (4 in the object)"},
    };
    for (const SRefusedObj& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CTestTextLog log;
        CMwNodRef model = ReadObj(c.Text, &log);
        // One bad index discards the whole model, including the good face before it in the first
        // case.
        EXPECT_EQ(model.Nod, nullptr);
        // Equality, not a search, also proves that the read stops at its first error: "f 1/1 2/1
        // 3/1" has three bad indices but gives one message.
        EXPECT_EQ(log.Text, std::string(c.Message) + "\r\n");
    }
    // Without a log the read fails the same way.
    EXPECT_EQ(ReadObj(Square + "f 1 2 9\n").Nod, nullptr);
}

TEST(FileObjReader, UnreadableNumbersReadZero)
{
    // An unreadable number ends its line: "v 1 a 3" gives (1, 0, 0), with the 3 lost as well.
    // Missing numbers are 0, while a plus sign and an exponent are understood, so "+2 1e1 -0.5" is
    // (2, 10, -0.5).
    CMwNodRef model = ReadObj("v 1 a 3\nv x y z\nv 7 8\nv +2 1e1 -0.5\nvt 0.25\n");
    const CPlugModelMesh* mesh = FirstMesh(static_cast<CPlugModel*>(model.Nod)->GetModelTree()->GetChild(0));
    ASSERT_EQ(mesh->Positions.Count, 4u);
    ExpectNear(mesh->Positions[0], GmVec3{1.f, 0.f, 0.f}, 0.f);
    ExpectNear(mesh->Positions[1], GmVec3{0.f, 0.f, 0.f}, 0.f);
    ExpectNear(mesh->Positions[2], GmVec3{7.f, 8.f, 0.f}, 0.f);
    ExpectNear(mesh->Positions[3], GmVec3{2.f, 10.f, -0.5f}, 0.f);
    EXPECT_EQ(mesh->TexCoords[0][0].y, 0.f);
}

TEST(FileObjReader, ParseNaturalSaturates)
{
    s32 value = 0;
    const char* text = "99999999999/";
    // All 11 digits are consumed even after the value has reached its limit, so the returned
    // pointer stands on the slash and parsing can go on from there.
    EXPECT_EQ(FileObj_ParseNatural(text, value), text + 11);
    EXPECT_EQ(value, 0x7FFFFFFF);
}

TEST(FileObjReader, FileClassReadsFromItsBuffer)
{
    CMwNodRef file(CMwNod_CreateByClassId(PlugClassId_FileModelObj));
    ASSERT_NE(file.Nod, nullptr);
    EXPECT_TRUE(file.Nod->IsA(PlugClassId_FileModel));
    // Kept as a local because the import is given its address.
    CTestSource source(Square + "f 1 2 3\n");
    auto* obj = static_cast<CPlugFileModelObj*>(file.Nod);
    ASSERT_TRUE(obj->ImportFromBuffer(&source.Get()));
    EXPECT_EQ(Describe(obj->GetModel()), "HalvernDummy\n'' v4 vt0 vn0 (1 2 3)");
}

} // namespace
