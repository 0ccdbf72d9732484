/*
 * Turns the text of a font description into an SImporterFontDescription, or into one line saying
 * why it cannot. The parsed root is checked first, then its attributes pass through small readers
 * that set *why and return false at the first fault, so later ones do not run. Numbers of the
 * attributes and of the character list share one parser; the list is gathered as ranges, merged
 * and only then expanded, which makes the codes sorted and unique. After a false return the output
 * may be partly filled.
 */
#include "ImporterFontDescription.h"

#include "ImporterFiles.h"
#include "ImporterXml.h"

#include "SystemXml.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace
{

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

constexpr u32 MinSize = 4, MaxSize = 256;
constexpr u32 MaxPadding = 32;
constexpr u32 MinTextureSize = 64, MaxTextureSize = 4096;
constexpr u32 FirstSurrogate = 0xD800, LastSurrogate = 0xDFFF;

using SCodeRange = std::pair<u32, u32>; // first and last code

// A whole number in decimal or "0x" hexadecimal; false for anything else
// (signs, spaces inside, trailing text, more than 32 bits).
bool ParseNumber(std::string text, u32* out)
{
    // Spaces around a number are dropped here, so "32 - 126, 160" reads like "32-126,160"; a space
    // inside a number still fails at the digit test.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.erase(0, 1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    u32 base = 10;
    // At least one character must follow the prefix: a bare "0x" stays decimal and fails on its
    // 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.erase(0, 2);
    }
    // Ten characters hold the largest 32-bit number in decimal (4294967295) and keep the 64-bit
    // sum below from overflowing in either base. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10)
        return false;
    u64 value = 0;
    for (char c : text)
    {
        // Letters count as digits only in base 16: 'a' gives 10 and 'F' gives 15. Anything else
        // becomes -1, including a sign.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0)
            return false;
        value = value * base + u32(digit);
    }
    if (value > 0xFFFFFFFFull)
        return false;
    *out = u32(value);
    return true;
}

// The ranges sorted and joined where they overlap or touch, so that a set
// named many times over is no larger than the code space.
std::vector<SCodeRange> Merge(std::vector<SCodeRange> ranges)
{
    // Sorting by first code means a range can only join the last merged one. "100-200,32-126,201"
    // sorts to 32-126, 100-200, 201; 100 lies within 126 + 1 and 201 within 200 + 1, so one range
    // 32-201 remains. The + 1 cannot overflow because ParseCharacters has already bounded each
    // last code.
    std::sort(ranges.begin(), ranges.end());
    std::vector<SCodeRange> merged;
    for (const SCodeRange& range : ranges)
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    return merged;
}

// Every code of the merged ranges once, surrogates passed over.
void Expand(const std::vector<SCodeRange>& ranges, std::vector<u32>& codes)
{
    for (const auto& [first, last] : ranges)
        for (u32 c = first; c <= last; c++)
            if (c < FirstSurrogate || c > LastSurrogate)
                codes.push_back(c);
}

// "32-126,160-255,0x2026": every code of every item, once, in order.
bool ParseCharacters(const std::string& text, std::vector<u32>& codes, std::string* why)
{
    std::vector<SCodeRange> ranges;
    size_t start = 0;
    for (;;)
    {
        // Without a further comma find gives npos, which min turns into the end of the text, so
        // the last item is read like the others. A trailing or doubled comma yields an empty item,
        // which ParseNumber refuses.
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        const size_t dash = item.find('-');
        u32 first = 0, last = 0;
        // With no dash, substr(0, npos) is the whole item. Only the first dash splits, so "1-2-3"
        // fails on "2-3" and "-5" on its empty first half.
        if (!ParseNumber(item.substr(0, dash), &first) ||
            (dash != std::string::npos && !ParseNumber(item.substr(dash + 1), &last)))
        {
            *why = "Characters: " + ImporterFiles_Quoted(item) + " is not a code or a range of codes";
            return false;
        }
        if (dash == std::string::npos)
            last = first;
        if (first > last)
        {
            *why = "Characters: the range " + ImporterFiles_Quoted(item) + " is reversed";
            return false;
        }
        // As first is not above last by now, this bounds both ends, and with them the number of
        // codes Expand can produce.
        if (last > PlugFontBitmap_MaxCode)
        {
            *why = "Characters: " + ImporterFiles_Quoted(item) + " goes beyond U+10FFFF";
            return false;
        }
        ranges.push_back({first, last});
        if (end == text.size())
            break;
        start = end + 1;
    }
    // Expanding after the merge keeps a list that repeats a large range from growing the code
    // vector with each repeat.
    Expand(Merge(std::move(ranges)), codes);
    return true;
}

// A whole-number attribute in [low, high]; absent leaves *out as it is.
bool ReadNumberAttribute(const XMLElement* root, const char* name, u32 low, u32 high, u32* out, std::string* why)
{
    // An absent attribute counts as success, so the default already in *out stands; a caller that
    // requires the attribute must test for it itself.
    const char* text = root->Attribute(name);
    if (!text)
        return true;
    u32 value = 0;
    if (!ParseNumber(text, &value) || value < low || value > high)
    {
        *why = std::string(name) + " " + ImporterFiles_Quoted(text) + " is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
        return false;
    }
    *out = value;
    return true;
}

bool CheckNames(const XMLElement* root, std::string* why)
{
    if (const char* unknown = ImporterXml_UnknownAttribute(root, {"File", "Size", "Characters", "Padding", "TextureSize"}))
    {
        *why = std::string("unknown attribute \"") + unknown + "\" of Font";
        return false;
    }
    if (const XMLElement* child = root->FirstChildElement())
    {
        *why = "unknown element \"" + std::string(child->Name()) + "\" in Font (line " +
               std::to_string(child->GetLineNum()) + ")";
        return false;
    }
    return true;
}

// Leaves out.File relative to the description's folder; whether the file exists is not looked at
// here.
bool ReadFile(const XMLElement* root, SImporterFontDescription& out, std::string* why)
{
    const char* file = root->Attribute("File");
    if (!file)
    {
        *why = "Font has no File";
        return false;
    }
    if (!ImporterFiles_StaysBelow(file, out.File))
    {
        *why = "File " + ImporterFiles_Quoted(file) + " is not a path below the description's folder";
        return false;
    }
    if (!ImporterFiles_EndsWithNoCase(file, ".ttf") && !ImporterFiles_EndsWithNoCase(file, ".otf"))
    {
        *why = "File " + ImporterFiles_Quoted(file) + " is not a \".ttf\" or \".otf\" file";
        return false;
    }
    return true;
}

} // namespace

bool ImporterFontDescription_Read(const char* text, size_t size, SImporterFontDescription& out, std::string* why)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text, size) != tinyxml2::XML_SUCCESS)
    {
        *why = std::string("not an XML document (") + document.ErrorStr() + ")";
        return false;
    }
    // The root and the attribute texts point into the document's memory, so they are usable only
    // while document lives.
    const XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "Font") != 0)
    {
        *why = "the root element is \"" + std::string(root ? root->Name() : "") + "\", not \"Font\"";
        return false;
    }
    const char* characters = root->Attribute("Characters");
    // Names are checked before values, so a misspelt "Sise" is reported as an unknown attribute
    // and not as a missing Size.
    if (!CheckNames(root, why) || !ReadFile(root, out, why) ||
        !ReadNumberAttribute(root, "Padding", 0, MaxPadding, &out.Pages.Padding, why) ||
        !ReadNumberAttribute(root, "TextureSize", MinTextureSize, MaxTextureSize, &out.Pages.MaxSide, why) ||
        !ParseCharacters(characters ? characters : "32-126", out.Codes, why))
        return false;
    // Tested apart because ReadNumberAttribute would pass over a missing Size and leave it at 0.
    if (!root->Attribute("Size"))
    {
        *why = "Font has no Size";
        return false;
    }
    if (!ReadNumberAttribute(root, "Size", MinSize, MaxSize, &out.Size, why))
        return false;
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
    // 992 and is refused. The range check alone would let 1000 through.
    if (out.Pages.MaxSide & (out.Pages.MaxSide - 1))
    {
        *why = "TextureSize " + std::to_string(out.Pages.MaxSide) + " is not a power of two";
        return false;
    }
    return true;
}
