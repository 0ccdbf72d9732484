#pragma once
// The XML attribute layer. Every XML input of the engine and the importer (mesh
// parameter files, item, font and animation descriptions, the engine
// configuration) is read through it, and the few XML outputs are written
// through it. It sits on tinyxml2's document model and adds what the engine's
// data needs:
// - typed attribute readers with limits and one set of error messages;
// - writers with fixed number formats;
// - "archive" forms that read or write by direction (a document given: write);
// - colours as hexadecimal text, the engine's true words and unit words;
// - documents parsed from and printed into the engine's byte streams.
//
//     SystemXmlReadContext ctx;
//     ctx.Init(1, nod);                       // report absent attributes too
//     SystemXml_ReadRealAttribute(elem, "Scale", &scale, &ctx, 0.f, 100.f);
//
// Names of elements and attributes are 8-bit texts compared exactly; attribute
// values are UTF-8. Readers never throw and leave their output untouched when
// they answer 0, unless a line below says otherwise. Nothing here logs: reports
// go to the report function (below), load and save failures to the caller's
// error text.
//
// Ownership: documents and elements belong to the caller (tinyxml2 rules).
// Texts handed out (ReadTextAttribute, enum results) point into the document
// and live as long as the attribute does.
//
// Main thread only: the writers share one process-wide scratch string, and the
// report function is process-wide.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmVec.h"

#include <tinyxml2.h>

#include <cstdio>

class CClassicBuffer;
class CFastString;
class CFastStringInt;
class CMwId;
class CMwNod;
class IClassicLog;

// ---------------------------------------------------------------------------
// Records.

// Handed to every reader that may report. A null context means that nothing
// is reported.
struct SystemXmlReadContext
{
    // Non-zero: an absent attribute or element is reported; 0: only unreadable
    // values are.
    u32 reportMissing = 0;
    // The engine object being described; the report names its file.
    CMwNod* nod = nullptr;
    // Raised by one per report.
    u32 errorCount = 0;

    // Sets the three fields (the count to 0).
    void Init(u32 reportMissingIn, CMwNod* nodIn);
    // Adds another context's count to this one.
    void AddErrors(const SystemXmlReadContext& other);
};

// The child elements of one name, in document order:
//     for (it.Init(parent, "Lod"); it.current; it.Next()) ...
struct SystemXmlElemIterator
{
    const char* name = nullptr; // null: elements of any name
    const tinyxml2::XMLElement* current = nullptr;
    u32 index = 0;

    // The first child element of parent with that name (index 0); none for a
    // null parent.
    void Init(const tinyxml2::XMLElement* parent, const char* nameIn);
    // The next sibling element of the same name; index rises by one. False when
    // there is none (current is then null).
    bool Next();
};

// Values of SystemXmlEnumResult::status.
constexpr u32 SystemXmlEnum_Read = 0;
constexpr u32 SystemXmlEnum_Absent = 1;
constexpr u32 SystemXmlEnum_NotInTable = 2;

// What an enum reading found. The texts point into the document.
struct SystemXmlEnumResult
{
    u32 status = SystemXmlEnum_Read;
    const char* elementName = nullptr;   // status 1 and 2
    const char* attributeName = nullptr; // status 1 and 2
    const char* value = nullptr;         // status 2: the text found
};

// Status 0: false. Status 1 appends
// "elem \"%s\" : attribute not found: \"%s\"\r\n" (element, attribute); status 2
// "elem \"%s\" : attribute \"%s\" : invalid value : \"%s\"\r\n" (element,
// attribute, value); true.
bool SystemXmlEnumResult_AppendText(const SystemXmlEnumResult& result, CFastString& out);
// The same line written to the sink; nothing for a null sink.
bool SystemXmlEnumResult_Log(const SystemXmlEnumResult& result, IClassicLog* log);

// ---------------------------------------------------------------------------
// Error reports.

// Where reports go: the System engine's nod error report, which names the
// nod's file. The engine installs it when it starts; tests install a recorder.
// Null (the default) drops the texts; the counts are kept in every case.
typedef void (*SystemXmlReportFunction)(CMwNod* nod, const CFastString& text);
void SystemXml_SetReportFunction(SystemXmlReportFunction function);
SystemXmlReportFunction SystemXml_GetReportFunction();

// Builds "<Root><Elem>" (the element's path from the document down), the
// message, then, when attributeName is given, the name and ">", then, when names
// is given, " Valid enums values are {a, b}"; hands it to the report function
// with ctx->nod and raises ctx->errorCount. Nothing for a null context.
// Example: "<Item><Vis>Can not find xml attribute <File>".
void SystemXml_Report(SystemXmlReadContext* ctx, const tinyxml2::XMLElement* elem, const char* message,
                      const char* attributeName, const char* const* names, u32 count);

// ---------------------------------------------------------------------------
// Attribute readers (element, attribute name, out, context, ...). They answer
// true when out was set from the text. An absent attribute (or a null element)
// is reported only with a context whose reportMissing is set, as
// "Can not find xml attribute <Name>"; an unreadable value is reported whenever
// a context is given.

// A true word (SystemXml_ParseBool) gives 1, any other non-empty text 0. An
// empty value is unreadable ("Can not read bool in xml attribute <"). Both
// reports only when the context names a nod.
bool SystemXml_ReadBoolAttribute(const tinyxml2::XMLElement* elem, const char* name, u32* out,
                                 SystemXmlReadContext* ctx);
// The index of the first of count names equal to the value without regard to
// letter case (A-Z). No match: "Can not read enum in xml attribute <" with the
// valid names; outIndex untouched. result (may be null) tells what was found.
bool SystemXml_ReadEnumAttribute(SystemXmlEnumResult* result, const tinyxml2::XMLElement* elem, const char* name,
                                 u32* outIndex, const char* const* names, u32 count, SystemXmlReadContext* ctx);
// An identifier made from the text (CMwId::SetFromText); the unassigned
// identifier is unreadable ("Can not read Id in xml attribute <").
bool SystemXml_ReadIdAttribute(const tinyxml2::XMLElement* elem, const char* name, CMwId* out,
                               SystemXmlReadContext* ctx);

// The three number readers. A value below min stores min, one above max stores
// max, and both answer false without a message.
//
// Integers: a "%d" scan (leading blanks, a sign, decimal digits; what follows
// the digits is ignored: "12abc" reads 12). A value beyond 32 bits clamps to
// -2147483648 / 2147483647. Unreadable: "Can not read integer in xml attribute <".
bool SystemXml_ReadIntAttribute(const tinyxml2::XMLElement* elem, const char* name, s32* out,
                                SystemXmlReadContext* ctx, s32 min, s32 max);
// The same scan, taken and compared as unsigned 32-bit: "-1" is 4294967295. A
// magnitude beyond 32 bits clamps to 4294967295 (2147483648 when negative).
// Unreadable: "Can not read natural in xml attribute <".
bool SystemXml_ReadNatAttribute(const tinyxml2::XMLElement* elem, const char* name, u32* out,
                                SystemXmlReadContext* ctx, u32 min, u32 max);
// A 32-bit float (Text_ScanReals1). "nan" is unreadable (it would pass any
// limits); infinities clamp. Unreadable: "Can not read float in xml attribute <".
bool SystemXml_ReadRealAttribute(const tinyxml2::XMLElement* elem, const char* name, f32* out,
                                 SystemXmlReadContext* ctx, f32 min, f32 max);

// A hexadecimal colour (SystemXml_ParseHexColor), sRGB in the text, linear in
// memory. Unreadable: "Can not read {RGB,RRGGBB} color in xml attribute <".
bool SystemXml_ReadColorAttribute(const tinyxml2::XMLElement* elem, const char* name, GmVec3* out,
                                  SystemXmlReadContext* ctx);
// A hexadecimal colour with alpha, each byte divided by 255, no conversion.
bool SystemXml_ReadColor4Attribute(const tinyxml2::XMLElement* elem, const char* name, GmVec4* out,
                                   SystemXmlReadContext* ctx);
// The UTF-8 text decoded (CFastStringInt::SetUtf8). Only absence is reported.
bool SystemXml_ReadWideStringAttribute(const tinyxml2::XMLElement* elem, const char* name, CFastStringInt* out,
                                       SystemXmlReadContext* ctx);
// The text as it stands; false when absent. No report.
bool SystemXml_ReadStringAttribute(const tinyxml2::XMLElement* elem, const char* name, CFastString* out);
// True when present; outPointer becomes the text, or null for an empty text.
bool SystemXml_ReadTextAttribute(const tinyxml2::XMLElement* elem, const char* name, const char** outPointer);
// Two or three blank-separated floats (Text_ScanReals). No report.
bool SystemXml_ReadVec2Attribute(const tinyxml2::XMLElement* elem, const char* name, GmVec2* out);
bool SystemXml_ReadVec3Attribute(const tinyxml2::XMLElement* elem, const char* name, GmVec3* out);

// A relative file name as description files write it: read as
// SystemXml_ReadWideStringAttribute without a context, then given the form of
// SystemPath_FixRelativeName. False, out untouched, when absent or when the
// name cannot be normalised (too long).
bool SystemXml_ReadPathAttribute(const tinyxml2::XMLElement* elem, const char* name, CFastStringInt* out);

// ---------------------------------------------------------------------------
// Element contents and structure. The content readers take the text of the
// element's first child, which must be a text node: an element without one
// answers false.

// Tokens separated by runs of blank, tab, carriage return and line feed; each
// token that parses (FastString_ParseReal / FastString_ParseNatural) is
// appended to the cleared array, the others are skipped. True. A real token
// that parses to nan or an infinity (a value beyond the float range among
// them) makes the real list unreadable: false, out untouched.
bool SystemXml_ReadRealList(const tinyxml2::XMLElement* elem, CFastBuffer<f32>& out);
bool SystemXml_ReadNatList(const tinyxml2::XMLElement* elem, CFastBuffer<u32>& out);
// The same into out[0..count-1]; values beyond count are counted but not
// stored. True only when exactly count values parsed.
bool SystemXml_ReadRealArray(const tinyxml2::XMLElement* elem, f32* out, u32 count);
// Three or four blank-separated floats (Text_ScanReals).
bool SystemXml_ReadElementVec3(const tinyxml2::XMLElement* elem, GmVec3* out);
bool SystemXml_ReadElementVec4(const tinyxml2::XMLElement* elem, GmVec4* out);

u32 SystemXml_CountChildElements(const tinyxml2::XMLElement* elem, const char* name);
// The attribute exists and equals text exactly.
bool SystemXml_AttributeEquals(const tinyxml2::XMLElement* elem, const char* name, const char* text);
// The element's name equals name exactly (false for a null element).
bool SystemXml_IsElementNamed(const tinyxml2::XMLElement* elem, const char* name);

// ---------------------------------------------------------------------------
// Attribute writers (element, attribute name, value): each creates the
// attribute when absent, else replaces its value. A null element or name writes
// nothing.

// "1" or "0".
void SystemXml_WriteBoolAttribute(tinyxml2::XMLElement* elem, const char* name, u32 value);
// The name at index, or the first name when index is not below count; nothing
// without names.
void SystemXml_WriteEnumAttribute(tinyxml2::XMLElement* elem, const char* name, u32 index,
                                  const char* const* names, u32 count);
// The identifier's text ("Unassigned" for the unassigned one).
void SystemXml_WriteIdAttribute(tinyxml2::XMLElement* elem, const char* name, const CMwId& value);
// "%d". Naturals use "%d" too, so 2^31 and above appear negative (and read
// back unchanged through SystemXml_ReadNatAttribute).
void SystemXml_WriteIntAttribute(tinyxml2::XMLElement* elem, const char* name, s32 value);
void SystemXml_WriteNatAttribute(tinyxml2::XMLElement* elem, const char* name, u32 value);
// "%g" of the value widened to double.
void SystemXml_WriteRealAttribute(tinyxml2::XMLElement* elem, const char* name, f32 value);
// The colour text of a linear colour (SystemXml_FormatHexColor).
void SystemXml_WriteColorAttribute(tinyxml2::XMLElement* elem, const char* name, const GmVec3& value);
// The UTF-8 form.
void SystemXml_WriteWideStringAttribute(tinyxml2::XMLElement* elem, const char* name, const CFastStringInt& value);

// ---------------------------------------------------------------------------
// Archive forms (writing, element, name, value, context, ...): with a document
// given the writer runs and the answer is true; without one the reader runs and
// its answer is returned.

bool SystemXml_ArchiveBool(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name, u32* value,
                           SystemXmlReadContext* ctx);
// Writing gives a zeroed result.
bool SystemXml_ArchiveEnum(tinyxml2::XMLDocument* writing, SystemXmlEnumResult* result, tinyxml2::XMLElement* elem,
                           const char* name, u32* index, const char* const* names, u32 count,
                           SystemXmlReadContext* ctx);
bool SystemXml_ArchiveId(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name, CMwId* value,
                         SystemXmlReadContext* ctx);
bool SystemXml_ArchiveNat(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name, u32* value,
                          SystemXmlReadContext* ctx, u32 min, u32 max);
bool SystemXml_ArchiveReal(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name, f32* value,
                           SystemXmlReadContext* ctx, f32 min, f32 max);
bool SystemXml_ArchiveColor(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name,
                            GmVec3* value, SystemXmlReadContext* ctx);
bool SystemXml_ArchiveWideString(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name,
                                 CFastStringInt* value, SystemXmlReadContext* ctx);

// A colour of any brightness: a colour attribute plus a float attribute named
// intensityName (when given and not empty, else name + "X"). Writing: with m the
// largest component, m below 1e-10 writes the colour as it is and the intensity
// "1"; otherwise d = m x 1.00001, the colour attribute gets colour / d and the
// intensity intensity x d. Reading: both attributes as they stand (intensity
// limits 0 and the largest float); true only when both were read.
bool SystemXml_ArchiveColorHdr(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name,
                               GmVec3* colour, f32* intensity, SystemXmlReadContext* ctx,
                               const char* intensityName);
// Reading: the first child element named name ("Missing xml element <Name>"
// when absent and the context reports missing ones). Writing with create: a new
// element of that name appended as the last child; without create: null.
tinyxml2::XMLElement* SystemXml_ArchiveChildElement(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem,
                                                    const char* name, SystemXmlReadContext* ctx, bool create);
// The child element name (created when writing) holding SystemXml_ArchiveColorHdr
// with the attribute names "Color" and "Scale". An absent element gives false.
bool SystemXml_ArchiveColorHdrElement(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, const char* name,
                                      GmVec3* colour, f32* intensity, SystemXmlReadContext* ctx);

// ---------------------------------------------------------------------------
// Words and units.

// True for "1" exactly, and for "true", "yes", "t" and "y" in any letter case.
bool SystemXml_ParseBool(const char* text);

constexpr u32 SystemXmlUnit_None = 0;
constexpr u32 SystemXmlUnit_DegToRad = 1;
constexpr u32 SystemXmlUnit_RadToDeg = 2;
constexpr u32 SystemXmlUnit_KnotToMs = 3;
constexpr u32 SystemXmlUnit_MsToKnot = 4;

// "DegToRad" (1) and "KnotToMs" (3) in any letter case; "RadToDeg" (2) and
// "MsToKnot" (4) only exactly as written. False for any other word (outUnit
// untouched).
bool SystemXml_ParseUnitWord(const char* text, u32* outUnit);
// 1: x 3.1415927 / 180; 2: x 180 / 3.1415927; 3: x 0.51444; 4: x 1.94384; any
// other unit: the value unchanged.
f32 SystemXml_ConvertUnit(u32 unit, f32 value);
// With a unit other than 0: the text read as a float (0 when it does not
// parse), converted and written back with 3 significant digits ("180" in
// degrees becomes "3.14").
void SystemXml_ConvertUnitText(u32 unit, CFastString& inOutText);

// ---------------------------------------------------------------------------
// Colour texts. A packed colour holds R in the low byte, then G, B and A.

constexpr u32 SystemXml_OpaqueBlack = 0xFF000000u;

// Up to 8 hexadecimal digits: RGB, RGBA, RRGGBB or RRGGBBAA ("f80", "ff8000",
// "ff800080"). A null text fails, an empty one gives opaque black. A first
// character that is not a digit fails ("#ff0000"); a later one counts as 0
// ("fg0000" has G 0). One digit fails. Missing digits are "f": 2 or 3 digits are
// padded to 4, 5 to 7 digits to 8. With 4 digits each one is doubled.
bool SystemXml_ParseHexColor(const char* text, u32* outRGBA);
// Opaque black: the empty text; alpha 255: "rrggbb"; otherwise "rrggbbaa"
// (lower case). out is replaced.
void SystemXml_FormatHexColor(u32 rgba, CFastString& out);
// A linear colour: converted to sRGB, each component x 255 rounded half away
// from zero (components outside 0..1 clamp), alpha 255.
void SystemXml_FormatHexColor(const GmVec3& colour, CFastString& out);

// ---------------------------------------------------------------------------
// Documents over the engine's byte streams.

// Parses the bytes from the buffer's position to its end inside the profiling
// scope "Xml::Parse". True when the document parsed. No message.
bool SystemXml_ParseBuffer(CClassicBuffer& buffer, tinyxml2::XMLDocument& doc);
// The same for an open file, read from its start to its end straight into the
// document's own text, so that a large file is held once, not twice.
bool SystemXml_ParseFile(std::FILE* file, tinyxml2::XMLDocument& doc);
// The same; a failure appends "Could not load .xml: " and the error text
// (SystemXml_GetErrorText) to errOut when given.
bool SystemXml_LoadBuffer(CClassicBuffer& buffer, tinyxml2::XMLDocument& doc, CFastString* errOut);
// Prints the document (indented, not compact) in memory first, then writes it
// to the buffer in one piece, so that a failed print never reaches the target.
// A short write sets errOut (when given) to "Could not save .xml: " and a
// description, and answers false.
bool SystemXml_SaveBuffer(const tinyxml2::XMLDocument& doc, CClassicBuffer& buffer, CFastString* errOut);

// "Success" without an error; otherwise "XML Error at [line, 0]: Name \"text1\"
// text2" with the error's name (table in SystemXmlDocument.cpp, "Unknown" for
// errors it does not name, such as too deep a nesting), text1 the detail of
// tinyxml2's error (an element name, what went wrong) and text2 empty (this
// tinyxml2 keeps one error text), each cut to 50 characters. out is replaced.
void SystemXml_GetErrorText(const tinyxml2::XMLDocument& doc, CFastString& out);

// ---------------------------------------------------------------------------
// Documents through file identifiers (SystemXmlFid.cpp): thin wrappers over the
// buffer forms. The fid's loader opens the stream (read or write) and takes it
// back.

class CSystemFid;

// No read stream: "Failed to open xml file\r\n" appended to errOut, false.
// Otherwise SystemXml_LoadBuffer.
bool SystemXml_LoadFid(CSystemFid* fid, tinyxml2::XMLDocument& doc, CFastString* errOut);
// The same without any message.
bool SystemXml_ParseFid(CSystemFid* fid, tinyxml2::XMLDocument& doc);
// No write stream: errOut set to "Failed to open buffer", false. Otherwise
// SystemXml_SaveBuffer; a disk file whose new content could not be moved over
// the target also fails ("Could not save .xml: the file could not be
// replaced"), the target then left as it was.
bool SystemXml_SaveFid(const tinyxml2::XMLDocument& doc, CSystemFid* fid, CFastString* errOut);
