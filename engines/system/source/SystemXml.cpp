// The XML attribute layer: records, reports, readers, writers and archive
// forms. Words, units and colour texts are in SystemXmlText.cpp, documents in
// SystemXmlDocument.cpp.
#include "SystemXml.h"

#include "ClassicParse.h"
#include "ClassicPrintf.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "IClassicLog.h"
#include "MwId.h"
#include "SystemPath.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace
{

// The texts end in an open "<" because SystemXml_Report appends the name and the closing ">".
const char* const MessageMissingAttribute = "Can not find xml attribute <";
const char* const MessageMissingElement = "Missing xml element <";

// One function shared by all contexts. While it is null, reports are still counted in their
// context but passed to nobody.
SystemXmlReportFunction ReportFunction = nullptr;

u32 TextLength(const char* text)
{
    return text ? u32(std::strlen(text)) : 0;
}

// The attribute's text, or null when the element, the name or the attribute is
// absent (tinyxml2 cannot look up a null name).
const char* FindValue(const XMLElement* elem, const char* name)
{
    return elem && name ? elem->Attribute(name) : nullptr;
}

// Absence is an error only when the context asks for it; with a null context or reportMissing 0
// the reader just answers false.
void ReportMissing(SystemXmlReadContext* ctx, const XMLElement* elem, const char* name)
{
    if (ctx && ctx->reportMissing)
        SystemXml_Report(ctx, elem, MessageMissingAttribute, name, nullptr, 0);
}

// Does not look at reportMissing: a caller that accepts an absent attribute still hears of one
// whose text is bad.
void ReportUnreadable(SystemXmlReadContext* ctx, const XMLElement* elem, const char* name, const char* message)
{
    if (ctx)
        SystemXml_Report(ctx, elem, message, name, nullptr, 0);
}

// A value outside [min, max] becomes the limit it passed, and the reading then
// counts as not done.
template <class T>
bool StoreWithinLimits(T value, T min, T max, T* out)
{
    // With limits 0 and 10, a value of 12 stores 10 and answers false. So false from a reader that
    // ends here does not mean that *out kept its old value.
    if (value < min)
    {
        *out = min;
        return false;
    }
    if (value > max)
    {
        *out = max;
        return false;
    }
    *out = value;
    return true;
}

// What a "%d" scan sees: white space, an optional sign and at least one digit;
// whatever follows the digits is ignored. The magnitude stops growing just past
// 32 bits, so that no text can overflow it.
struct SDecimalScan
{
    bool Negative = false;
    u64 Magnitude = 0;
};

bool ScanDecimal(const char* text, SDecimalScan* out)
{
    const char* p = text;
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    // One sign at most is consumed, and a digit must follow it: "-5" is read, "+-5" and "- 5" are
    // refused.
    if (*p == '+' || *p == '-')
        out->Negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    // A magnitude below 2^33 times 10 plus a digit fits easily in 64 bits. "99999999999" stops at
    // 9999999999 after ten digits; the last digit is dropped, but the number is already past both
    // 32-bit ranges, so the converters below still clamp it.
    constexpr u64 Saturated = u64(1) << 33;
    for (; *p >= '0' && *p <= '9'; p++)
        if (out->Magnitude < Saturated)
            out->Magnitude = out->Magnitude * 10 + u64(*p - '0');
    return true;
}

s32 DecimalToInteger(const SDecimalScan& scan)
{
    // The lowest value is returned as a constant because its magnitude, 2147483648, does not fit
    // in an s32 and could not be negated after the cast.
    if (scan.Negative)
        return scan.Magnitude >= 0x80000000u ? s32(-0x7FFFFFFF - 1) : -s32(scan.Magnitude);
    return scan.Magnitude >= 0x7FFFFFFFu ? s32(0x7FFFFFFF) : s32(scan.Magnitude);
}

// A negative number is the unsigned form of its 32-bit value, as a "%d" scan
// taken as unsigned gives it ("-1" is 4294967295).
u32 DecimalToNatural(const SDecimalScan& scan)
{
    // "-5" becomes 0 - 5 = 4294967291. Anything below -2147483648 stops at 0x80000000, the same
    // bits that DecimalToInteger gives.
    if (scan.Negative)
        return scan.Magnitude > 0x80000000u ? 0x80000000u : u32(0u - u32(scan.Magnitude));
    return scan.Magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(scan.Magnitude);
}

// The attribute's text handed to parse: false when the attribute is absent
// (reported as missing) or parse answers false (reported with message).
template <class TParse>
bool ReadAttribute(const XMLElement* elem, const char* name, SystemXmlReadContext* ctx, const char* message,
                   TParse parse)
{
    const char* value = FindValue(elem, name);
    if (!value)
    {
        ReportMissing(ctx, elem, name);
        return false;
    }
    // parse gets a non-null text, which may be empty; each parser decides what an empty one means.
    if (!parse(value))
    {
        ReportUnreadable(ctx, elem, name, message);
        return false;
    }
    return true;
}

// What scan reads from text into a zeroed value, stored in *out; false (*out
// untouched) when there is no text or scan answers false.
template <class T, class TScan>
bool ScanValue(const char* text, T* out, TScan scan)
{
    // Scanning into a local keeps *out whole when a scan fails after filling only some components.
    T v{};
    if (!text || !scan(text, v))
        return false;
    *out = v;
    return true;
}

// The text of the element's first child when it is a text node.
const char* GetFirstChildText(const XMLElement* elem)
{
    const XMLNode* child = elem ? elem->FirstChild() : nullptr;
    // ToText is null for other node types, so a text that comes after a comment or a child element
    // is not found.
    const tinyxml2::XMLText* text = child ? child->ToText() : nullptr;
    return text ? text->Value() : nullptr;
}

bool IsListSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Calls take(view) for each token between runs of separators.
template <class F>
void ForEachToken(const char* text, F take)
{
    const char* p = text;
    for (;;)
    {
        // Skipping separators first means that leading, trailing and repeated ones never yield an
        // empty token: " 1  2 " gives "1" and "2".
        while (IsListSeparator(*p))
            p++;
        if (*p == 0)
            return;
        const char* start = p;
        while (*p && !IsListSeparator(*p))
            p++;
        // The view points into text and ends by its length, not by a terminating zero, so take
        // must not treat it as a C string or keep it longer than text.
        take(CFastStringView(start, u32(p - start)));
    }
}

// The writers' shared text: numbers are formatted here before they reach the
// attribute.
CFastString& WriteScratch()
{
    // Each writer overwrites this one string, so its text must reach SetAttributeText before
    // another writer runs. SetAttribute copies the text into the document, which leaves the string
    // free for reuse. Two threads must not write at once.
    static CFastString scratch;
    return scratch;
}

void SetAttributeText(XMLElement* elem, const char* name, const char* text)
{
    // This test makes every writer that ends here do nothing for a null element or name.
    if (elem && name)
        elem->SetAttribute(name, text);
}

} // namespace

// ---------------------------------------------------------------------------
// Records.

void SystemXmlReadContext::Init(u32 reportMissingIn, CMwNod* nodIn)
{
    reportMissing = reportMissingIn;
    nod = nodIn;
    errorCount = 0;
}

void SystemXmlReadContext::AddErrors(const SystemXmlReadContext& other)
{
    // Merges only the count of another reading; its reports have already gone out and are not
    // repeated.
    errorCount += other.errorCount;
}

void SystemXmlElemIterator::Init(const XMLElement* parent, const char* nameIn)
{
    // The pointer is kept, not the text, so the name must outlive the iteration. tinyxml2 takes a
    // null name as "any element".
    name = nameIn;
    current = parent ? parent->FirstChildElement(nameIn) : nullptr;
    index = 0;
}

bool SystemXmlElemIterator::Next()
{
    // Init already stands on the first match, so a loop uses current before it calls Next. With
    // two matches index goes 0, 1, and the call that answers false leaves it at 2, the number of
    // matches.
    if (!current)
        return false;
    current = current->NextSiblingElement(name);
    index++;
    return current != nullptr;
}

namespace
{

// Passing a null pointer to "%s" is undefined, and the results and name tables here may hold
// nulls.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

bool SystemXmlEnumResult_AppendText(const SystemXmlEnumResult& result, CFastString& out)
{
    switch (result.status)
    {
    case SystemXmlEnum_Absent:
        FastString_AppendFormat(out, "elem \"%s\" : attribute not found: \"%s\"\r\n", OrEmpty(result.elementName),
                                OrEmpty(result.attributeName));
        return true;
    case SystemXmlEnum_NotInTable:
        FastString_AppendFormat(out, "elem \"%s\" : attribute \"%s\" : invalid value : \"%s\"\r\n",
                                OrEmpty(result.elementName), OrEmpty(result.attributeName), OrEmpty(result.value));
        return true;
    default:
        return false;
    }
}

bool SystemXmlEnumResult_Log(const SystemXmlEnumResult& result, IClassicLog* log)
{
    CFastString line;
    // The answer tells whether the result was an error, not whether a line was written: with a
    // null log an error still gives true.
    if (!SystemXmlEnumResult_AppendText(result, line))
        return false;
    if (log)
        log->Write(line.GetText(), line.GetLength());
    return true;
}

// ---------------------------------------------------------------------------
// Error reports.

void SystemXml_SetReportFunction(SystemXmlReportFunction function)
{
    ReportFunction = function;
}

SystemXmlReportFunction SystemXml_GetReportFunction()
{
    return ReportFunction;
}

// Joins the element's path, the message and the name. An attribute "size" missing from item inside
// root gives "<root><item>Can not find xml attribute <size>". With a names table, " Valid enums
// values are {a, b}" follows. A null elem just leaves the path out.
void SystemXml_Report(SystemXmlReadContext* ctx, const XMLElement* elem, const char* message,
                      const char* attributeName, const char* const* names, u32 count)
{
    if (!ctx)
        return;
    CFastString text;
    // The path is built from the element up, each name put in front, so that
    // no depth needs recursion or a fixed stack.
    for (const XMLNode* node = elem; node && node->ToElement(); node = node->Parent())
    {
        const char* name = node->Value();
        const u32 length = TextLength(name);
        // Each piece goes to the front, so the three are added in reverse order. The walk ends at
        // the document node, for which ToElement is null.
        text.Prepend(">");
        text.Prepend(name, length);
        text.Prepend("<");
    }
    text.Append(message);
    if (attributeName)
    {
        text.Append(attributeName);
        text.AppendChar('>');
    }
    if (names)
    {
        text.Append(" Valid enums values are {");
        for (u32 i = 0; i < count; i++)
        {
            if (i)
                text.Append(", ");
            text.Append(OrEmpty(names[i]));
        }
        text.AppendChar('}');
    }
    // Counted before and apart from the call, so errorCount is right even when no report function
    // is set.
    ctx->errorCount++;
    if (ReportFunction)
        ReportFunction(ctx->nod, text);
}

// ---------------------------------------------------------------------------
// Attribute readers.

bool SystemXml_ReadBoolAttribute(const XMLElement* elem, const char* name, u32* out, SystemXmlReadContext* ctx)
{
    // Reports from this reader need a context with a nod; without one both the absent and the
    // unreadable case are silent and leave errorCount alone.
    SystemXmlReadContext* reporter = ctx && ctx->nod ? ctx : nullptr;
    return ReadAttribute(elem, name, reporter, "Can not read bool in xml attribute <", [out](const char* value) {
        // Only an empty text is unreadable. Any other text counts as read, and SystemXml_ParseBool
        // decides between 1 and 0.
        if (*value == 0)
            return false;
        *out = SystemXml_ParseBool(value) ? 1 : 0;
        return true;
    });
}

bool SystemXml_ReadEnumAttribute(SystemXmlEnumResult* result, const XMLElement* elem, const char* name,
                                 u32* outIndex, const char* const* names, u32 count, SystemXmlReadContext* ctx)
{
    // Each exit copies this fresh record to *result, so an error from an earlier reading never
    // survives in it. result may be null.
    SystemXmlEnumResult found;
    const char* value = FindValue(elem, name);
    if (!value)
    {
        found.status = SystemXmlEnum_Absent;
        // The record borrows its strings from the document and the caller; use it while both still
        // exist.
        found.elementName = elem ? elem->Name() : nullptr;
        found.attributeName = name;
        ReportMissing(ctx, elem, name);
    }
    else
    {
        const CFastStringView text(value, TextLength(value));
        // The first match wins, whatever its case. A null entry is skipped but keeps its index: in
        // {"a", null, "b"} the text "B" gives 2. A null table matches nothing and ends as not in
        // the table.
        for (u32 i = 0; names && i < count; i++)
            if (names[i] && text.IsEqualNoCase(names[i], TextLength(names[i])))
            {
                *outIndex = i;
                if (result)
                    *result = found;
                return true;
            }
        found.status = SystemXmlEnum_NotInTable;
        // elem needs no test here, since FindValue returns a value only for a non-null element.
        found.elementName = elem->Name();
        found.attributeName = name;
        found.value = value;
        if (ctx)
            SystemXml_Report(ctx, elem, "Can not read enum in xml attribute <", name, names, count);
    }
    if (result)
        *result = found;
    return false;
}

bool SystemXml_ReadIdAttribute(const XMLElement* elem, const char* name, CMwId* out, SystemXmlReadContext* ctx)
{
    return ReadAttribute(elem, name, ctx, "Can not read Id in xml attribute <", [out](const char* value) {
        CMwId id;
        id.SetFromText(value, TextLength(value));
        // Text that yields no id is reported as unreadable, and *out keeps its old id because the
        // parsing went into a local.
        if (id.IsUnassigned())
            return false;
        *out = id;
        return true;
    });
}

bool SystemXml_ReadIntAttribute(const XMLElement* elem, const char* name, s32* out, SystemXmlReadContext* ctx,
                                s32 min, s32 max)
{
    SDecimalScan scan;
    if (!ReadAttribute(elem, name, ctx, "Can not read integer in xml attribute <",
                       [&scan](const char* value) { return ScanDecimal(value, &scan); }))
        return false;
    // Clamped twice, first to 32 bits and then to the limits: "3000000000" with a max of 100
    // becomes 2147483647, then stores 100 and answers false. Passing a limit is not reported to
    // ctx; only absent or unreadable text is. "12px" reads as 12.
    return StoreWithinLimits(DecimalToInteger(scan), min, max, out);
}

bool SystemXml_ReadNatAttribute(const XMLElement* elem, const char* name, u32* out, SystemXmlReadContext* ctx,
                                u32 min, u32 max)
{
    SDecimalScan scan;
    if (!ReadAttribute(elem, name, ctx, "Can not read natural in xml attribute <",
                       [&scan](const char* value) { return ScanDecimal(value, &scan); }))
        return false;
    // Negative text wraps before the limits apply: "-1" is 4294967295, so with a max of 10 it
    // stores 10, not the min, and answers false.
    return StoreWithinLimits(DecimalToNatural(scan), min, max, out);
}

bool SystemXml_ReadRealAttribute(const XMLElement* elem, const char* name, f32* out, SystemXmlReadContext* ctx,
                                 f32 min, f32 max)
{
    // The scan fills this local, so *out is untouched when the attribute is absent or unreadable.
    // An infinity does get past the lambda, and finite limits then turn it into the limit on its
    // side.
    f32 real = 0.0f;
    // A NaN compares false with both limits and would pass them unchanged.
    if (!ReadAttribute(elem, name, ctx, "Can not read float in xml attribute <",
                       [&real](const char* value) { return Text_ScanReals1(value, &real) && real == real; }))
        return false;
    return StoreWithinLimits(real, min, max, out);
}

namespace
{

const char* const MessageColor = "Can not read {RGB,RRGGBB} color in xml attribute <";

// The packed colour of the attribute; false (reported) when absent or unreadable.
bool ReadPackedColor(const XMLElement* elem, const char* name, SystemXmlReadContext* ctx, u32* rgba)
{
    return ReadAttribute(elem, name, ctx, MessageColor,
                         [rgba](const char* value) { return SystemXml_ParseHexColor(value, rgba); });
}

u8 ColorByte(u32 rgba, u32 index)
{
    // Index 0 is the lowest byte: for 0xFF336699 it gives 0x99, and index 3 gives 0xFF. The
    // readers below take bytes 0 to 2 as the colour and byte 3 as the fourth component.
    return u8(rgba >> (8 * index));
}

} // namespace

bool SystemXml_ReadColorAttribute(const XMLElement* elem, const char* name, GmVec3* out, SystemXmlReadContext* ctx)
{
    u32 rgba = 0;
    if (!ReadPackedColor(elem, name, ctx, &rgba))
        return false;
    // Byte 3 is dropped, and SetFromSrgbBytes does the conversion, so the result differs from the
    // plain fractions of the four-component reader.
    const u8 bytes[3] = {ColorByte(rgba, 0), ColorByte(rgba, 1), ColorByte(rgba, 2)};
    out->SetFromSrgbBytes(bytes);
    return true;
}

bool SystemXml_ReadColor4Attribute(const XMLElement* elem, const char* name, GmVec4* out, SystemXmlReadContext* ctx)
{
    u32 rgba = 0;
    if (!ReadPackedColor(elem, name, ctx, &rgba))
        return false;
    // A plain division without sRGB conversion: byte 128 becomes about 0.502 and 255 exactly 1.
    out->x = f32(ColorByte(rgba, 0)) / 255.0f;
    out->y = f32(ColorByte(rgba, 1)) / 255.0f;
    out->z = f32(ColorByte(rgba, 2)) / 255.0f;
    out->w = f32(ColorByte(rgba, 3)) / 255.0f;
    return true;
}

bool SystemXml_ReadWideStringAttribute(const XMLElement* elem, const char* name, CFastStringInt* out,
                                       SystemXmlReadContext* ctx)
{
    const char* value = FindValue(elem, name);
    if (!value)
    {
        ReportMissing(ctx, elem, name);
        return false;
    }
    // An empty attribute counts as read. Only an absent one is a failure, and then *out is left
    // alone.
    out->SetUtf8(value, TextLength(value));
    return true;
}

bool SystemXml_ReadStringAttribute(const XMLElement* elem, const char* name, CFastString* out)
{
    const char* value = FindValue(elem, name);
    if (!value)
        return false;
    out->Set(value, TextLength(value));
    return true;
}

bool SystemXml_ReadTextAttribute(const XMLElement* elem, const char* name, const char** outPointer)
{
    // Nothing is copied: the pointer leads into the document and holds only while the attribute is
    // unchanged. An empty attribute answers true but stores null, so test the pointer as well as
    // the answer.
    const char* value = FindValue(elem, name);
    if (!value)
        return false;
    *outPointer = *value ? value : nullptr;
    return true;
}

bool SystemXml_ReadVec2Attribute(const XMLElement* elem, const char* name, GmVec2* out)
{
    return ScanValue(FindValue(elem, name), out,
                     [](const char* text, GmVec2& v) { return Text_ScanReals2(text, &v.x, &v.y); });
}

bool SystemXml_ReadVec3Attribute(const XMLElement* elem, const char* name, GmVec3* out)
{
    return ScanValue(FindValue(elem, name), out,
                     [](const char* text, GmVec3& v) { return Text_ScanReals3(text, &v.x, &v.y, &v.z); });
}

bool SystemXml_ReadPathAttribute(const XMLElement* elem, const char* name, CFastStringInt* out)
{
    CFastStringInt path;
    // The null context keeps a missing path silent. The name is fixed in a local, so a path that
    // SystemPath_FixRelativeName refuses leaves *out as it was.
    if (!SystemXml_ReadWideStringAttribute(elem, name, &path, nullptr) || !SystemPath_FixRelativeName(path))
        return false;
    out->MoveFrom(path);
    return true;
}

// ---------------------------------------------------------------------------
// Element contents and structure.

namespace
{

// out = the tokens of the element's text that parse reads (the others are
// passed over); false, out untouched, without a text.
template <class T, class TParse>
bool ReadTokenList(const XMLElement* elem, CFastBuffer<T>& out, TParse parse)
{
    const char* text = GetFirstChildText(elem);
    if (!text)
        return false;
    // Done only once a text is found, which is what keeps out untouched without one. From here on
    // its old contents are gone.
    out.Clear();
    // Counted first, so that a long list is stored without regrowing.
    u32 tokens = 0;
    // Counts refused tokens as well, so the reservation is an upper bound on what the second pass
    // stores.
    ForEachToken(text, [&](const CFastStringView&) {
        // Stops at the largest u32 instead of wrapping round to a small count.
        if (tokens != 0xFFFFFFFFu)
            tokens++;
    });
    out.Reserve(tokens);
    ForEachToken(text, [&](const CFastStringView& token) {
        T value = 0;
        if (parse(token, &value))
            out.Add(value);
    });
    return true;
}

} // namespace

bool SystemXml_ReadRealList(const XMLElement* elem, CFastBuffer<f32>& out)
{
    // As the attribute reader, the list never hands out nan or an infinity
    // (nor a value beyond the float range, read as one): such a number makes
    // the whole list unreadable, rather than a shorter list.
    bool finite = true;
    // ReadTokenList clears its target early, so it fills a local here; out is replaced only when
    // the whole list is good.
    CFastBuffer<f32> reals;
    const bool read = ReadTokenList(elem, reals, [&finite](const CFastStringView& token, f32* value) {
        // Words that are not numbers are passed over, so "1 x 2" gives two values. "1 1e99 2"
        // fails as a whole: the middle token is a number, but not a finite float.
        if (!FastString_ParseReal(token, value))
            return false;
        finite = finite && std::isfinite(*value);
        return true;
    });
    if (!read || !finite)
        return false;
    out.MoveFrom(reals);
    return true;
}

bool SystemXml_ReadNatList(const XMLElement* elem, CFastBuffer<u32>& out)
{
    // Reads straight into out, as no check of the whole list follows. Refused tokens only shorten
    // the list: the answer is true even when none could be read.
    return ReadTokenList(elem, out, [](const CFastStringView& token, u32* value) {
        return FastString_ParseNatural(token, value, false);
    });
}

bool SystemXml_ReadRealArray(const XMLElement* elem, f32* out, u32 count)
{
    const char* text = GetFirstChildText(elem);
    if (!text)
        return false;
    u32 parsed = 0;
    ForEachToken(text, [&](const CFastStringView& token) {
        f32 value = 0.0f;
        if (!FastString_ParseReal(token, &value))
            return;
        // Numbers past count are counted but not stored. For a count of 3, "1 2 3 4" fills out and
        // then answers false with parsed at 4; "1 2" also answers false, with out[0] and out[1]
        // already overwritten.
        if (parsed < count)
            out[parsed] = value;
        // Stops at the largest u32, so that a huge list can't wrap round and match count.
        if (parsed != 0xFFFFFFFFu)
            parsed++;
    });
    return parsed == count;
}

bool SystemXml_ReadElementVec3(const XMLElement* elem, GmVec3* out)
{
    return ScanValue(GetFirstChildText(elem), out,
                     [](const char* text, GmVec3& v) { return Text_ScanReals3(text, &v.x, &v.y, &v.z); });
}

bool SystemXml_ReadElementVec4(const XMLElement* elem, GmVec4* out)
{
    return ScanValue(GetFirstChildText(elem), out,
                     [](const char* text, GmVec4& v) { return Text_ScanReals4(text, &v.x, &v.y, &v.z, &v.w); });
}

u32 SystemXml_CountChildElements(const XMLElement* elem, const char* name)
{
    u32 count = 0;
    // Visits direct children only. tinyxml2 takes a null name as "any element", which then counts
    // them all.
    for (const XMLElement* child = elem ? elem->FirstChildElement(name) : nullptr; child;
         child = child->NextSiblingElement(name))
        count++;
    return count;
}

bool SystemXml_AttributeEquals(const XMLElement* elem, const char* name, const char* text)
{
    const char* value = FindValue(elem, name);
    // Compares case and all, unlike the enum reader. An absent attribute equals nothing, not even
    // a null text.
    return value && text && std::strcmp(value, text) == 0;
}

bool SystemXml_IsElementNamed(const XMLElement* elem, const char* name)
{
    return elem && name && std::strcmp(elem->Name(), name) == 0;
}

// ---------------------------------------------------------------------------
// Attribute writers.

void SystemXml_WriteBoolAttribute(XMLElement* elem, const char* name, u32 value)
{
    SetAttributeText(elem, name, value ? "1" : "0");
}

void SystemXml_WriteEnumAttribute(XMLElement* elem, const char* name, u32 index, const char* const* names, u32 count)
{
    if (!names || count == 0)
        return;
    // An index beyond the table falls back to the first name: 7 with three names writes names[0].
    // Without a table no attribute is written.
    SetAttributeText(elem, name, OrEmpty(names[index < count ? index : 0]));
}

void SystemXml_WriteIdAttribute(XMLElement* elem, const char* name, const CMwId& value)
{
    CFastString& scratch = WriteScratch();
    value.AppendText(&scratch, false);
    SetAttributeText(elem, name, scratch.GetText());
}

void SystemXml_WriteIntAttribute(XMLElement* elem, const char* name, s32 value)
{
    CFastString& scratch = WriteScratch();
    FastString_Format(scratch, "%d", value);
    SetAttributeText(elem, name, scratch.GetText());
}

void SystemXml_WriteNatAttribute(XMLElement* elem, const char* name, u32 value)
{
    // Values above 2147483647 are written as negative numbers: 4294967295 becomes "-1".
    // SystemXml_ReadNatAttribute wraps them back, so the pair round-trips, but a reader of the
    // file must expect the sign.
    SystemXml_WriteIntAttribute(elem, name, s32(value));
}

void SystemXml_WriteRealAttribute(XMLElement* elem, const char* name, f32 value)
{
    CFastString& scratch = WriteScratch();
    // "%g" keeps six significant digits: 0.123456789 is written as 0.123457, so a value read back
    // may differ slightly.
    FastString_Format(scratch, "%g", double(value));
    SetAttributeText(elem, name, scratch.GetText());
}

void SystemXml_WriteColorAttribute(XMLElement* elem, const char* name, const GmVec3& value)
{
    CFastString& scratch = WriteScratch();
    SystemXml_FormatHexColor(value, scratch);
    SetAttributeText(elem, name, scratch.GetText());
}

void SystemXml_WriteWideStringAttribute(XMLElement* elem, const char* name, const CFastStringInt& value)
{
    CFastString& scratch = WriteScratch();
    // AppendStringInt adds to the string, which still holds the previous writer's text.
    scratch.Clear();
    scratch.AppendStringInt(value);
    SetAttributeText(elem, name, scratch.GetText());
}

// ---------------------------------------------------------------------------
// Archive forms.

bool SystemXml_ArchiveBool(XMLDocument* writing, XMLElement* elem, const char* name, u32* value,
                           SystemXmlReadContext* ctx)
{
    // In the archive forms the document pointer is also the direction: null reads into *value,
    // non-null writes it. The write direction answers true without checking that an attribute was
    // set, even for a null elem.
    if (!writing)
        return SystemXml_ReadBoolAttribute(elem, name, value, ctx);
    SystemXml_WriteBoolAttribute(elem, name, *value);
    return true;
}

bool SystemXml_ArchiveEnum(XMLDocument* writing, SystemXmlEnumResult* result, XMLElement* elem, const char* name,
                           u32* index, const char* const* names, u32 count, SystemXmlReadContext* ctx)
{
    if (!writing)
        return SystemXml_ReadEnumAttribute(result, elem, name, index, names, count, ctx);
    // A write can't fail on a name, so an error left from an earlier reading is wiped.
    if (result)
        *result = SystemXmlEnumResult();
    SystemXml_WriteEnumAttribute(elem, name, *index, names, count);
    return true;
}

bool SystemXml_ArchiveId(XMLDocument* writing, XMLElement* elem, const char* name, CMwId* value,
                         SystemXmlReadContext* ctx)
{
    if (!writing)
        return SystemXml_ReadIdAttribute(elem, name, value, ctx);
    SystemXml_WriteIdAttribute(elem, name, *value);
    return true;
}

bool SystemXml_ArchiveNat(XMLDocument* writing, XMLElement* elem, const char* name, u32* value,
                          SystemXmlReadContext* ctx, u32 min, u32 max)
{
    if (!writing)
        return SystemXml_ReadNatAttribute(elem, name, value, ctx, min, max);
    // min and max apply to reading only. A value outside them is written as it stands, and the
    // next reading then clamps it and answers false.
    SystemXml_WriteNatAttribute(elem, name, *value);
    return true;
}

bool SystemXml_ArchiveReal(XMLDocument* writing, XMLElement* elem, const char* name, f32* value,
                           SystemXmlReadContext* ctx, f32 min, f32 max)
{
    if (!writing)
        return SystemXml_ReadRealAttribute(elem, name, value, ctx, min, max);
    // As with naturals, the limits are not applied on writing.
    SystemXml_WriteRealAttribute(elem, name, *value);
    return true;
}

bool SystemXml_ArchiveColor(XMLDocument* writing, XMLElement* elem, const char* name, GmVec3* value,
                            SystemXmlReadContext* ctx)
{
    if (!writing)
        return SystemXml_ReadColorAttribute(elem, name, value, ctx);
    SystemXml_WriteColorAttribute(elem, name, *value);
    return true;
}

bool SystemXml_ArchiveWideString(XMLDocument* writing, XMLElement* elem, const char* name, CFastStringInt* value,
                                 SystemXmlReadContext* ctx)
{
    if (!writing)
        return SystemXml_ReadWideStringAttribute(elem, name, value, ctx);
    SystemXml_WriteWideStringAttribute(elem, name, *value);
    return true;
}

bool SystemXml_ArchiveColorHdr(XMLDocument* writing, XMLElement* elem, const char* name, GmVec3* colour,
                               f32* intensity, SystemXmlReadContext* ctx, const char* intensityName)
{
    CFastString scaleName;
    // Without a name of its own the intensity uses the colour's name plus "X": "Color" goes with
    // "ColorX".
    if (intensityName && *intensityName)
        scaleName.Set(intensityName);
    else
    {
        scaleName.Set(name ? name : "");
        scaleName.AppendChar('X');
    }
    if (!writing)
    {
        // Both readings run before the answers are combined, so a bad colour doesn't hide a bad
        // intensity, and each is reported. On false, one of the two outputs may still have
        // changed. A negative intensity is stored as 0 and answers false.
        const bool colourRead = SystemXml_ReadColorAttribute(elem, name, colour, ctx);
        const bool scaleRead = SystemXml_ReadRealAttribute(elem, scaleName.GetText(), intensity, ctx, 0.0f, FLT_MAX);
        return colourRead && scaleRead;
    }
    const f32 largest = colour->x > colour->y ? (colour->x > colour->z ? colour->x : colour->z)
                                              : (colour->y > colour->z ? colour->y : colour->z);
    // Dividing by a largest component near 0 would blow up the ratios, so a black colour is
    // written as it is. The scale is then "1", and *intensity is not saved.
    if (largest < 1e-10f)
    {
        SystemXml_WriteColorAttribute(elem, name, *colour);
        SetAttributeText(elem, scaleName.GetText(), "1");
        return true;
    }
    // Slightly above the largest component, so that the brightest one stays
    // below 1 once scaled.
    const f32 d = largest * 1.00001f;
    // Brightness moves from the colour to the scale, and their product is kept. Colour (2, 1, 0)
    // with intensity 3 gives d = 2.00002, a colour of about (0.99999, 0.5, 0) and a scale of
    // 6.00006. Reading it back gives this normalised pair, not the original split.
    const GmVec3 scaled = {colour->x / d, colour->y / d, colour->z / d};
    SystemXml_WriteColorAttribute(elem, name, scaled);
    SystemXml_WriteRealAttribute(elem, scaleName.GetText(), *intensity * d);
    return true;
}

XMLElement* SystemXml_ArchiveChildElement(XMLDocument* writing, XMLElement* elem, const char* name,
                                          SystemXmlReadContext* ctx, bool create)
{
    if (!elem || !name)
        return nullptr;
    if (writing)
    {
        // Lets a writing caller leave out an optional element: nothing is added and the answer is
        // null.
        if (!create)
            return nullptr;
        // Always a new element, even when elem already has a child of that name, so two calls
        // write two. The document owns it; writing must be the document elem belongs to, as
        // tinyxml2 won't insert a node of another one.
        XMLElement* child = writing->NewElement(name);
        elem->InsertEndChild(child);
        return child;
    }
    // Finds the first child of that name; later ones need SystemXmlElemIterator. A missing one is
    // reported only when the context asks for it.
    XMLElement* child = elem->FirstChildElement(name);
    if (!child && ctx && ctx->reportMissing)
        SystemXml_Report(ctx, elem, MessageMissingElement, name, nullptr, 0);
    return child;
}

bool SystemXml_ArchiveColorHdrElement(XMLDocument* writing, XMLElement* elem, const char* name, GmVec3* colour,
                                      f32* intensity, SystemXmlReadContext* ctx)
{
    // Reading without the child answers false and leaves colour and intensity alone. Otherwise
    // both values are attributes of the child, under the fixed names "Color" and "Scale" instead
    // of names derived from the element.
    XMLElement* child = SystemXml_ArchiveChildElement(writing, elem, name, ctx, true);
    if (!child)
        return false;
    return SystemXml_ArchiveColorHdr(writing, child, "Color", colour, intensity, ctx, "Scale");
}
