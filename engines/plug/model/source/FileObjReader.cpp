#include "FileObjReader.h"

#include "ClassicBuffer.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "IClassicLog.h"
#include "ModelTreeLod.h"
#include "MwId.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{

constexpr u32 LineSize = 1024;
// One byte of the line always stays NUL, so that the line is a C string
// whatever the file holds; a longer line goes on as the next one.
constexpr u32 LineRead = LineSize - 1;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reals read with the C locale whatever the process's locale is. The first
// one that does not read stops the line: it and the ones after it stay 0.
const char* ParseReals(const char* text, f32* out, u32 count)
{
    for (u32 i = 0; i < count; i++)
        out[i] = 0.f;
    const char* end = text + std::strlen(text);
    for (u32 i = 0; i < count; i++)
    {
        while (text < end && (IsBlank(*text) || *text == '\r' || *text == '\n'))
            text++;
        if (text < end && *text == '+')
            text++;
        f32 value = 0.f;
        const std::from_chars_result read = std::from_chars(text, end, value);
        if (read.ec != std::errc())
            break;
        out[i] = value;
        text = read.ptr;
    }
    return text;
}

// Indices count from 1: a written 0 reads as an absent index, yet it names
// no value, so it is kept apart to be refused with the others out of range.
constexpr s32 WrittenZero = -2;

void MarkWrittenZeros(const char* start, const char* end, SFileObjToken& token)
{
    s32* parts[3] = {&token.Position, &token.Texture, &token.Normal};
    const char* c = start;
    for (u32 part = 0; part < 3 && c < end; part++, c++)
    {
        const char* digits = c;
        bool zero = true;
        for (; c < end && *c != '/'; c++)
            zero = zero && *c == '0';
        if (c > digits && zero)
            *parts[part] = WrittenZero;
    }
}

struct SObject
{
    CFastBuffer<GmVec3> Positions;
    CFastBuffer<GmVec2> TexCoords;
    CFastBuffer<GmVec3> Normals;
    CFastString Name;
    CFastBuffer<SFileObjToken> Tokens;
    CFastBuffer<SFileObjToken> Triangles;
    CFastBuffer<u32> TriangleLines; // the file line of each triangle's face
};

class CObjReader
{
public:
    CObjReader(CClassicBuffer& source, IClassicLog* log) : Source(source), Log(log) {}

    CPlugModel* ReadModel();

private:
    bool ReadLine();
    CPlugModelTree* ReadObject();
    void ReadFace(SObject& object);
    void MakeGroupName(SObject& object);
    bool IndicesFit(const SObject& object) const;
    CPlugModelTree* BuildNode(SObject& object);

    // The next byte of the source, false at its end.
    bool NextByte(char& c);

    CClassicBuffer& Source;
    IClassicLog* Log;
    u32 LineNumber = 0; // of the line in Line, counted by line feeds
    bool AtLineStart = true;
    // The source is read a block at a time (a call per byte would dominate).
    char Block[4096] = {};
    u32 BlockAt = 0;
    u32 BlockEnd = 0;
    char Line[LineSize] = {};
    // Line holds a line not yet looked at by the whole-file loop.
    bool HaveLine = false;
};

bool CObjReader::NextByte(char& c)
{
    if (BlockAt == BlockEnd)
    {
        BlockAt = 0;
        BlockEnd = Source.Read(Block, u32(sizeof(Block)));
        if (BlockEnd == 0)
            return false;
    }
    c = Block[BlockAt++];
    return true;
}

// Fills the line; false once the source is spent and nothing was read. A
// last line without a line feed still counts.
bool CObjReader::ReadLine()
{
    std::memset(Line, 0, sizeof(Line));
    u32 count = 0;
    while (count < LineRead)
    {
        char c = 0;
        if (!NextByte(c))
            break;
        Line[count++] = c;
        if (c == '\n')
            break;
    }
    if (count == 0)
        return false;
    if (AtLineStart)
        LineNumber++;
    AtLineStart = Line[count - 1] == '\n';
    while (count > 0 && (Line[count - 1] == '\0' || Line[count - 1] == '\n' || Line[count - 1] == ' '))
        Line[--count] = '\0';
    u32 lead = 0;
    while (lead < count && IsBlank(Line[lead]))
        lead++;
    std::memmove(Line, Line + lead, count - lead);
    std::memset(Line + count - lead, 0, lead);
    return true;
}

void CObjReader::MakeGroupName(SObject& object)
{
    for (u32 i = LineSize; i-- > 0 && Line[i] == ' ';)
        Line[i] = '\0';
    for (char& c : Line)
        if (c == ' ')
            c = '_';
    char* name = Line + 2;
    name[std::strcspn(name, "\n")] = '\0';
    name[std::strcspn(name, "\r")] = '\0';
    object.Name = CFastString(name);
}

void CObjReader::ReadFace(SObject& object)
{
    object.Tokens.Free();
    const char* text = Line + 2;
    while (*text)
    {
        const bool digit = *text >= '0' && *text <= '9';
        SFileObjToken token;
        const char* start = text;
        text = FileObj_ParseFaceToken(text, token);
        MarkWrittenZeros(start, text, token);
        object.Tokens.Add(token);
        if (!digit || !*text)
            break;
        text++;
    }
    for (u32 k = 1; k + 1 < object.Tokens.Count; k++)
    {
        object.Triangles.Add(object.Tokens[0]);
        object.Triangles.Add(object.Tokens[k]);
        object.Triangles.Add(object.Tokens[k + 1]);
        object.TriangleLines.Add(LineNumber);
    }
}

CPlugModelTree* CObjReader::ReadObject()
{
    SObject object;
    while (HaveLine)
    {
        if (StartsWith(Line, "g "))
        {
            // The line starts the next object: it stays for the caller.
            if (object.Triangles.Count)
                break;
            MakeGroupName(object);
        }
        else if (StartsWith(Line, "v "))
        {
            GmVec3 p;
            ParseReals(Line + 1, &p.x, 3);
            object.Positions.Add(p);
        }
        else if (StartsWith(Line, "vt"))
        {
            GmVec2 uv;
            ParseReals(Line + 2, &uv.x, 2);
            object.TexCoords.Add(uv);
        }
        else if (StartsWith(Line, "vn"))
        {
            GmVec3 n;
            ParseReals(Line + 2, &n.x, 3);
            if (std::fabs(n.x) < 1e-5f && std::fabs(n.y) < 1e-5f && std::fabs(n.z) < 1e-5f)
                n.x = 1.f;
            object.Normals.Add(n);
        }
        else if (StartsWith(Line, "f "))
            ReadFace(object);
        HaveLine = ReadLine();
    }
    return BuildNode(object);
}

// An absent index reads the list's first value (the indices were checked).
u32 HeldIndex(s32 index, u32 count)
{
    return index >= 0 && u32(index) < count ? u32(index) : 0u;
}

// Every index a face writes names a value of its list: one that does not
// would silently become another vertex. An absent index is no fault.
bool CObjReader::IndicesFit(const SObject& object) const
{
    const struct
    {
        const char* Name;
        s32 SFileObjToken::*Index;
        u32 Count;
    } lists[] = {{"position", &SFileObjToken::Position, object.Positions.Count},
                 {"texture", &SFileObjToken::Texture, object.TexCoords.Count},
                 {"normal", &SFileObjToken::Normal, object.Normals.Count}};
    for (u32 t = 0; t < object.Triangles.Count; t++)
        for (const auto& list : lists)
        {
            const s32 index = object.Triangles[t].*list.Index;
            if (index == -1 || (index >= 0 && u32(index) < list.Count))
                continue;
            IClassicLog::Printf(Log, "obj line %u: %s index %d out of range (%u in the object)\r\n",
                                object.TriangleLines[t / 3], list.Name, index == WrittenZero ? 0 : index + 1,
                                list.Count);
            return false;
        }
    return true;
}

CPlugModelTree* CObjReader::BuildNode(SObject& object)
{
    if (!IndicesFit(object))
        return nullptr;
    CPlugModelMesh* mesh = new CPlugModelMesh();
    const bool hasNormals = object.Normals.Count != 0;
    const bool hasUv = object.TexCoords.Count != 0;
    mesh->SetChannelPresent(PlugMeshChannel_Normal, hasNormals);
    mesh->SetUvLayerCount(hasUv ? 1 : 0);
    mesh->SetVertexInfluenceCount(0);
    const u32 positions = object.Positions.Count;
    const u32 normals = object.Normals.Count;
    const u32 texCoords = object.TexCoords.Count;
    mesh->Positions.MoveFrom(object.Positions);
    mesh->Normals.MoveFrom(object.Normals);
    mesh->TexCoords[0].MoveFrom(object.TexCoords);
    // Without positions no corner has anything to point at: the faces go.
    for (u32 t = 0; positions && t + 2 < object.Triangles.Count; t += 3)
    {
        const u32 p = mesh->AddPolygon(3);
        if (p == PlugMesh_NoValue)
            break;
        for (u32 c = 0; c < 3; c++)
        {
            const SFileObjToken& token = object.Triangles[t + c];
            mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[c] = HeldIndex(token.Position, positions);
            // A corner without its own index in a present channel takes the
            // first value rather than staying unset.
            if (hasNormals)
                mesh->GetPolygonCorners(p, PlugMeshChannel_Normal)[c] = HeldIndex(token.Normal, normals);
            if (hasUv)
                mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0)[c] = HeldIndex(token.Texture, texCoords);
        }
    }
    CPlugModelTree* node = new CPlugModelTree();
    node->Id.SetFromName(object.Name.GetText());
    node->Location.SetIdentity();
    node->SetLodMeshCount(1);
    node->SetLodMesh(0, CPlugModelLodMesh_CreateSingle(mesh));
    return node;
}

CPlugModel* CObjReader::ReadModel()
{
    CPlugModel* model = new CPlugModel();
    CPlugModelTree* root = new CPlugModelTree();
    root->Id.SetFromName("HalvernDummy");
    root->Location.SetIdentity();
    model->SetModelTree(root);
    HaveLine = ReadLine();
    while (HaveLine)
    {
        if (StartsWith(Line, "g ") || StartsWith(Line, "v ") || StartsWith(Line, "vt") || StartsWith(Line, "vn") ||
            StartsWith(Line, "f ") || StartsWith(Line, "s ") || StartsWith(Line, "usemtl"))
        {
            CPlugModelTree* node = ReadObject();
            if (!node)
            {
                delete model; // never counted: the partial model goes with it
                return nullptr;
            }
            root->AddChild(node);
        }
        else
            HaveLine = ReadLine();
    }
    return model;
}

} // namespace

const char* FileObj_ParseNatural(const char* text, s32& value)
{
    s64 v = 0;
    while (*text >= '0' && *text <= '9')
    {
        v = v * 10 + (*text - '0');
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;
        text++;
    }
    value = s32(v);
    return text;
}

const char* FileObj_ParseFaceToken(const char* text, SFileObjToken& token)
{
    token = SFileObjToken{};
    if (*text < '0' || *text > '9')
        return text;
    s32 value = 0;
    text = FileObj_ParseNatural(text, value);
    token.Position = value - 1;
    if (*text != '/')
        return text;
    text++;
    if (*text >= '0' && *text <= '9')
    {
        text = FileObj_ParseNatural(text, value);
        token.Texture = value - 1;
    }
    if (*text != '/')
        return text;
    text++;
    if (*text >= '0' && *text <= '9')
    {
        text = FileObj_ParseNatural(text, value);
        token.Normal = value - 1;
    }
    return text;
}

CPlugModel* FileObj_CreateModel(CClassicBuffer& source, IClassicLog* log)
{
    CObjReader reader(source, log);
    return reader.ReadModel();
}
