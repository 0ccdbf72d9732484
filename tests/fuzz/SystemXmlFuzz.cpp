// Fuzz target of the XML attribute layer: the input is parsed as a document
// and every attribute of every element goes through the typed readers; every
// element's text goes through the content readers. Nothing may crash or read
// outside the document. What the readers give must keep their promises: values
// within their limits, no NaN from the float reader, one report per count, and
// typed values written back read back the same.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "SystemXml.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace
{

u32 ReportsSeen = 0;

void CountReport(CMwNod*, const CFastString& text)
{
    FuzzCheck(text.GetText()[text.GetLength()] == 0);
    ReportsSeen++;
}

// Handed on by the layer, never dereferenced.
int FakeNodStorage;
CMwNod* const FakeNod = reinterpret_cast<CMwNod*>(&FakeNodStorage);

const char* const EnumNames[] = {"Low", "Medium", "High"};

// The next element in document order, without recursion.
const XMLElement* NextElement(const XMLElement* e)
{
    if (const XMLElement* child = e->FirstChildElement())
        return child;
    for (; e; e = e->Parent() ? e->Parent()->ToElement() : nullptr)
        if (const XMLElement* sibling = e->NextSiblingElement())
            return sibling;
    return nullptr;
}

u32 RgbOf(const char* text, bool* ok)
{
    u32 rgba = 0;
    *ok = SystemXml_ParseHexColor(text, &rgba);
    return rgba & 0x00FFFFFFu;
}

// Reads one attribute through every reader, writes what was read into out and
// checks that it reads back unchanged.
void ReadAttribute(const XMLElement* e, const char* name, SystemXmlReadContext& ctx, XMLDocument& outDoc,
                   XMLElement* outRoot)
{
    XMLElement* copy = SystemXml_ArchiveChildElement(&outDoc, outRoot, "V", nullptr, true);

    s32 i = 7;
    const bool intRead = SystemXml_ReadIntAttribute(e, name, &i, &ctx, -1000, 1000);
    FuzzCheck(!intRead || (i >= -1000 && i <= 1000));
    SystemXml_WriteIntAttribute(copy, "i", i);

    u32 n = 7;
    SystemXml_ReadNatAttribute(e, name, &n, &ctx, 0, 0xFFFFFFFFu);
    SystemXml_WriteNatAttribute(copy, "n", n);

    f32 r = 0.5f;
    if (SystemXml_ReadRealAttribute(e, name, &r, &ctx, -FLT_MAX, FLT_MAX))
        FuzzCheck(r == r);
    f32 limited = 0.5f;
    SystemXml_ReadRealAttribute(e, name, &limited, &ctx, 0.0f, 1.0f);
    FuzzCheck(limited >= 0.0f && limited <= 1.0f);
    SystemXml_WriteRealAttribute(copy, "r", r);

    u32 b = 2;
    SystemXml_ReadBoolAttribute(e, name, &b, &ctx);
    SystemXml_WriteBoolAttribute(copy, "b", b);

    u32 index = 1;
    SystemXmlEnumResult result;
    SystemXml_ReadEnumAttribute(&result, e, name, &index, EnumNames, 3, &ctx);
    FuzzCheck(index < 3);
    CFastString enumText;
    SystemXmlEnumResult_AppendText(result, enumText);

    GmVec3 colour = {0.25f, 0.5f, 0.75f};
    if (SystemXml_ReadColorAttribute(e, name, &colour, &ctx))
    {
        SystemXml_WriteColorAttribute(copy, "c", colour);
        bool inOk = false, outOk = false;
        const u32 in = RgbOf(e->Attribute(name), &inOk);
        const u32 out = RgbOf(copy->Attribute("c"), &outOk);
        FuzzCheck(inOk && outOk && in == out);
    }
    GmVec4 colour4 = {0, 0, 0, 0};
    SystemXml_ReadColor4Attribute(e, name, &colour4, &ctx);

    CFastStringInt wide;
    if (SystemXml_ReadWideStringAttribute(e, name, &wide, &ctx))
        SystemXml_WriteWideStringAttribute(copy, "w", wide);
    CFastStringInt path;
    SystemXml_ReadPathAttribute(e, name, &path);

    GmVec2 v2 = {0, 0};
    SystemXml_ReadVec2Attribute(e, name, &v2);
    GmVec3 v3 = {0, 0, 0};
    SystemXml_ReadVec3Attribute(e, name, &v3);
    const char* text = nullptr;
    SystemXml_ReadTextAttribute(e, name, &text);

    f32 power = 1.0f;
    SystemXml_ArchiveColorHdr(nullptr, const_cast<XMLElement*>(e), name, &colour, &power, &ctx, nullptr);
    SystemXml_ArchiveColorHdr(&outDoc, copy, "h", &colour, &power, nullptr, nullptr);

    CFastString value;
    if (SystemXml_ReadStringAttribute(e, name, &value))
    {
        u32 unit = 0;
        SystemXml_ParseUnitWord(value.GetText(), &unit);
        SystemXml_ParseBool(value.GetText());
        CFastString converted(value);
        SystemXml_ConvertUnitText(1 + value.GetLength() % 4, converted);
    }
}

void ReadContents(const XMLElement* e)
{
    CFastBuffer<f32> reals;
    // A list it hands out holds only finite numbers.
    if (SystemXml_ReadRealList(e, reals))
        for (const f32 value : reals)
            FuzzCheck(std::isfinite(value));
    CFastBuffer<u32> nats;
    SystemXml_ReadNatList(e, nats);
    f32 three[3];
    SystemXml_ReadRealArray(e, three, 3);
    GmVec3 v3;
    SystemXml_ReadElementVec3(e, &v3);
    GmVec4 v4;
    SystemXml_ReadElementVec4(e, &v4);
    SystemXml_CountChildElements(e, nullptr);
    SystemXmlElemIterator it;
    for (it.Init(e, e->Name()); it.current; it.Next())
    {
    }
}

// The typed copies read back as they were written.
void CheckCopies(const XMLDocument& outDoc)
{
    CClassicBufferMemory saved;
    FuzzCheck(SystemXml_SaveBuffer(outDoc, saved, nullptr));
    saved.Rewind();
    XMLDocument back;
    FuzzCheck(SystemXml_ParseBuffer(saved, back));
    const XMLElement* a = outDoc.RootElement()->FirstChildElement("V");
    const XMLElement* b = back.RootElement()->FirstChildElement("V");
    for (; a && b; a = a->NextSiblingElement("V"), b = b->NextSiblingElement("V"))
    {
        s32 i1 = 0, i2 = 1;
        FuzzCheck(SystemXml_ReadIntAttribute(a, "i", &i1, nullptr, INT32_MIN, INT32_MAX));
        FuzzCheck(SystemXml_ReadIntAttribute(b, "i", &i2, nullptr, INT32_MIN, INT32_MAX) && i1 == i2);
        u32 n1 = 0, n2 = 1;
        FuzzCheck(SystemXml_ReadNatAttribute(a, "n", &n1, nullptr, 0, 0xFFFFFFFFu));
        FuzzCheck(SystemXml_ReadNatAttribute(b, "n", &n2, nullptr, 0, 0xFFFFFFFFu) && n1 == n2);
        u32 b1 = 2, b2 = 3;
        FuzzCheck(SystemXml_ReadBoolAttribute(a, "b", &b1, nullptr));
        FuzzCheck(SystemXml_ReadBoolAttribute(b, "b", &b2, nullptr) && b1 == b2);
    }
    FuzzCheck(!a && !b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x10000)
        return 0;
    SystemXml_SetReportFunction(CountReport);
    ReportsSeen = 0;

    // The input is shown, not copied: the parse must stay inside it.
    std::vector<u8> bytes(data, data + size);
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(size));
    XMLDocument doc;
    CFastString error;
    if (!SystemXml_LoadBuffer(memory, doc, &error))
    {
        FuzzCheck(doc.Error());
        FuzzCheck(std::strncmp(error.GetText(), "Could not load .xml: XML Error at [", 35) == 0);
        return 0;
    }

    SystemXmlReadContext ctx;
    ctx.Init(1, FakeNod);
    XMLDocument outDoc;
    XMLElement* outRoot = outDoc.NewElement("Out");
    outDoc.InsertEndChild(outRoot);
    u32 attributes = 0;
    for (const XMLElement* e = doc.RootElement(); e && attributes < 2000; e = NextElement(e))
    {
        for (const XMLAttribute* a = e->FirstAttribute(); a && attributes < 2000; a = a->Next(), attributes++)
            ReadAttribute(e, a->Name(), ctx, outDoc, outRoot);
        ReadAttribute(e, "Absent", ctx, outDoc, outRoot);
        ReadContents(e);
    }
    FuzzCheck(ctx.errorCount == ReportsSeen);
    CheckCopies(outDoc);

    CFastString success;
    SystemXml_GetErrorText(doc, success);
    FuzzCheck(success.IsEqual("Success", 7));
    SystemXml_SetReportFunction(nullptr);
    return 0;
}
