// XML documents over the engine's byte streams, and the text of their errors.
#include "SystemXml.h"

#include "ClassicBufferMemory.h"
#include "ClassicPrintf.h"
#include "ClassicProfiler.h"
#include "FastString.h"

#include <cstring>

using tinyxml2::XMLDocument;
using tinyxml2::XMLError;

namespace
{

// The error names users see, in the engine's own numbering. tinyxml2 has
// renumbered its errors over the releases, so each of its errors is mapped to
// one of these by meaning (ErrorNameIndex), not by number.
const char* const ErrorNames[] = {
    "Success",             // 0
    "No attribute",        // 1
    "Wrong attribute type", // 2
    "File not found",      // 3
    "File could not be opened", // 4
    "File read error",     // 5
    "Element mismatch",    // 6
    "Parsing element",     // 7
    "Parsing attribute",   // 8
    "Identifying tag",     // 9
    "Parsing text",        // 10
    "Parsing CData",       // 11
    "Parsing comment",     // 12
    "Parsing declaration", // 13
    "Parsing unknown",     // 14
    "Empty document",      // 15
    "Mismatched element",  // 16
    "Parsing",             // 17
    "Cannot convert text", // 18
    "No text node",        // 19
};
constexpr u32 ErrorNameCount = sizeof(ErrorNames) / sizeof(ErrorNames[0]);
constexpr u32 ErrorName_FileReadError = 5;
constexpr u32 ErrorName_Unknown = ErrorNameCount;

// Each error text is cut to this many bytes: some of them quote the input.
constexpr u32 ErrorTextMaxBytes = 50;

u32 ErrorNameIndex(XMLError error)
{
    switch (error)
    {
    case tinyxml2::XML_SUCCESS: return 0;
    case tinyxml2::XML_NO_ATTRIBUTE: return 1;
    case tinyxml2::XML_WRONG_ATTRIBUTE_TYPE: return 2;
    case tinyxml2::XML_ERROR_FILE_NOT_FOUND: return 3;
    case tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED: return 4;
    case tinyxml2::XML_ERROR_FILE_READ_ERROR: return 5;
    case tinyxml2::XML_ERROR_PARSING_ELEMENT: return 7;
    case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE: return 8;
    case tinyxml2::XML_ERROR_PARSING_TEXT: return 10;
    case tinyxml2::XML_ERROR_PARSING_CDATA: return 11;
    case tinyxml2::XML_ERROR_PARSING_COMMENT: return 12;
    case tinyxml2::XML_ERROR_PARSING_DECLARATION: return 13;
    case tinyxml2::XML_ERROR_PARSING_UNKNOWN: return 14;
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT: return 15;
    case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT: return 16;
    case tinyxml2::XML_ERROR_PARSING: return 17;
    case tinyxml2::XML_CAN_NOT_CONVERT_TEXT: return 18;
    case tinyxml2::XML_NO_TEXT_NODE: return 19;
    default: return ErrorName_Unknown; // the depth limit, and any later addition
    }
}

void AppendCut(CFastString& out, const char* text)
{
    const u32 length = u32(strnlen(text, ErrorTextMaxBytes));
    out.Append(text, length);
}

void FormatError(CFastString& out, s32 line, u32 nameIndex, const char* text1, const char* text2)
{
    FastString_Format(out, "XML Error at [%d, %d]: %s \"", line, 0,
                      nameIndex < ErrorNameCount ? ErrorNames[nameIndex] : "Unknown");
    AppendCut(out, text1);
    out.Append("\" ");
    AppendCut(out, text2);
}

// tinyxml2 keeps one error string: "Error=... ErrorID=... Line number=N", then,
// when it has one, ": " and the detail (the element's name, what went wrong).
// The detail is the part worth showing; the rest repeats the name and line.
const char* GetErrorDetail(const XMLDocument& doc)
{
    const char* text = doc.ErrorStr();
    if (!text)
        return "";
    const char* line = std::strstr(text, "Line number=");
    const char* colon = line ? std::strstr(line, ": ") : nullptr;
    return colon ? colon + 2 : "";
}

// The bytes from the buffer's position to its end: a memory buffer's own bytes,
// any other stream read into copy. False when copy cannot hold them.
bool GetContent(CClassicBuffer& buffer, CClassicBufferMemory& copy, const char** data, u32* size)
{
    if (buffer.IsMemory)
    {
        CClassicBufferMemory& memory = static_cast<CClassicBufferMemory&>(buffer);
        const u32 position = memory.Position < memory.Size ? memory.Position : memory.Size;
        *data = memory.Data ? reinterpret_cast<const char*>(memory.Data) + position : nullptr;
        *size = memory.Size - position;
        return true;
    }
    // The announced size is only a hint: the stream is read to its end.
    const u32 announced = buffer.GetSize();
    const u32 position = buffer.GetPosition();
    if (announced > position)
        copy.Reserve(announced - position);
    u8 step[ClassicBuffer_StepBytes];
    for (;;)
    {
        const u32 got = buffer.Read(step, sizeof(step));
        if (got == 0)
            break;
        if (copy.Write(step, got) != got)
            return false;
    }
    *data = reinterpret_cast<const char*>(copy.Data);
    *size = copy.Size;
    return true;
}

// 1 parsed, 0 parse error (the document tells it), -1 content not read.
s32 ParseContent(CClassicBuffer& buffer, XMLDocument& doc)
{
    CClassicProfilerScope scope("Xml::Parse");
    CClassicBufferMemory copy;
    const char* data = nullptr;
    u32 size = 0;
    if (!GetContent(buffer, copy, &data, &size))
    {
        doc.Clear();
        return -1;
    }
    return doc.Parse(data, size) == tinyxml2::XML_SUCCESS ? 1 : 0;
}

} // namespace

bool SystemXml_ParseBuffer(CClassicBuffer& buffer, XMLDocument& doc)
{
    return ParseContent(buffer, doc) > 0;
}

bool SystemXml_ParseFile(std::FILE* file, XMLDocument& doc)
{
    CClassicProfilerScope scope("Xml::Parse");
    return file && doc.LoadFile(file) == tinyxml2::XML_SUCCESS;
}

bool SystemXml_LoadBuffer(CClassicBuffer& buffer, XMLDocument& doc, CFastString* errOut)
{
    const s32 parsed = ParseContent(buffer, doc);
    if (parsed > 0)
        return true;
    if (errOut)
    {
        CFastString error;
        if (parsed < 0)
            FormatError(error, 0, ErrorName_FileReadError, "", "");
        else
            SystemXml_GetErrorText(doc, error);
        errOut->Append("Could not load .xml: ");
        errOut->Append(error);
    }
    return false;
}

bool SystemXml_SaveBuffer(const XMLDocument& doc, CClassicBuffer& buffer, CFastString* errOut)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    // CStrSize counts the terminator.
    const u32 length = printer.CStrSize() > 0 ? u32(printer.CStrSize() - 1) : 0;
    const u32 written = buffer.Write(printer.CStr(), length);
    if (written == length)
        return true;
    if (errOut)
        FastString_Format(*errOut, "Could not save .xml: short write (%u of %u bytes)", written, length);
    return false;
}

void SystemXml_GetErrorText(const XMLDocument& doc, CFastString& out)
{
    if (!doc.Error())
    {
        out.Set("Success");
        return;
    }
    FormatError(out, doc.ErrorLineNum(), ErrorNameIndex(doc.ErrorID()), GetErrorDetail(doc), "");
}
