/*
 * Turns vertex-usage masks into names or second-set masks, archives small shared records, and
 * judges whether a text is a plain file name. The mask functions walk two constant tables. The
 * file name functions, for both string types, share one template, so the yes/no answer and the
 * reason always agree. CPlug_IdIsNight gets its name from a hook that PlugShared_InstallIds
 * registers.
 */
#include "PlugShared.h"

#include "ClassicArchive.h"
#include "Plug.h"

CMwId CPlug_IdIsNight;

namespace
{

struct SUsageName
{
    u32 Bits;
    const char* Name;
};

// Row order is the order of the names in the output. Rows with two bits set, such as TexCoord0 at
// 0x00001800, are 2-bit fields.
constexpr SUsageName UsageNames[] = {
    {0x00000001, "Position"},    {0x00000002, "Position1"},   {0x00000004, "UNUSED_0"},
    {0x00000018, "BlendWeight"}, {0x00000020, "BlendIndices"}, {0x00000040, "Normal"},
    {0x00000080, "Normal1"},     {0x00000100, "PointSize"},   {0x00000200, "Color0"},
    {0x00000400, "Color1"},      {0x00001800, "TexCoord0"},   {0x00006000, "TexCoord1"},
    {0x00018000, "TexCoord2"},   {0x00060000, "TexCoord3"},   {0x00180000, "TexCoord4"},
    {0x00600000, "TexCoord5"},   {0x01800000, "TexCoord6"},   {0x06000000, "TexCoord7"},
    {0x08000000, "TangentU"},    {0x10000000, "TangentU1"},   {0x20000000, "TangentV"},
    {0x40000000, "TangentV1"},   {0x80000000, "Color2"},
};

// First-set attributes and where their second set lies: {bits, shift}.
struct SSecondSet
{
    u32 Bits;
    u32 Shift;
};
// Each shift moves a field exactly onto its partner in UsageNames: 0x00001800 << 8 is 0x00180000,
// TexCoord4.
constexpr SSecondSet SecondSets[] = {
    {0x00000001, 1}, // Position -> Position1
    {0x00000040, 1}, // Normal -> Normal1
    {0x00000200, 1}, // Color0 -> Color1
    {0x00001800, 8}, // TexCoord0 -> TexCoord4
    {0x00006000, 8}, // TexCoord1 -> TexCoord5
    {0x00018000, 8}, // TexCoord2 -> TexCoord6
    {0x00060000, 8}, // TexCoord3 -> TexCoord7
    {0x08000000, 1}, // TangentU -> TangentU1
    {0x20000000, 1}, // TangentV -> TangentV1
};

SMwIdStaticInitHook SharedIdsHook;

void NameSharedIds(s32 start)
{
    Plug_NameId(CPlug_IdIsNight, "IsNight", start);
}

} // namespace

void PlugVertexUsage_AppendNames(u32 mask, CFastString& out, const char* separator)
{
    for (const SUsageName& row : UsageNames)
    {
        // One set bit of a 2-bit field is enough: 0x00000010 alone gives "BlendWeight".
        if (!(mask & row.Bits))
            continue;
        // The test is on out itself, so text the caller already put there is also followed by a
        // separator.
        if (out.GetLength() != 0)
            out.Append(separator);
        out.Append(row.Name);
    }
}

u32 PlugVertexUsage_ToSecondSet(u32 mask)
{
    u32 second = 0;
    // Masking before shifting keeps a 2-bit field's value and drops attributes without a row.
    // Position, Normal and TexCoord0 with both bits, 0x00001841, give 0x00000002, 0x00000080 and
    // 0x00180000, together 0x00180082.
    for (const SSecondSet& row : SecondSets)
        second |= (mask & row.Bits) << row.Shift;
    return second;
}

void PlugPackedKey_Archive(u8& byte0, u8& byte1, u16& high, CClassicArchive* archive)
{
    archive->DoNat16(&high);
    archive->DoNat8(&byte1);
    archive->DoNat8(&byte0);
}

void SPackStrings::Archive(CClassicArchive* archive)
{
    // The version read selects nothing: the same four strings follow whatever it is.
    u32 version = 0;
    archive->DoNat32(&version);
    archive->DoString(&First);
    archive->DoStringInt(&Second);
    archive->DoStringInt(&Third);
    archive->DoString(&Fourth);
}

void PlugShared_InstallIds()
{
    Plug_InstallIdHook(SharedIdsHook, &NameSharedIds);
}

// Returns the reason for the first offending character, or null. "C:\x" is refused for its drive,
// and "a\.." for its separator, which comes before the dots.
template <class Unit>
const char* WhyNotPlainFileName(const Unit* text, u32 length)
{
    for (u32 i = 0; i < length; i++)
    {
        // Widening lets one set of comparisons serve both character types; bytes of 0x80 and up
        // match none of them.
        const u32 c = u32(text[i]);
        // Two dots in a row are refused anywhere, even in "a..b"; single dots pass, as in "a.dds".
        if (c == '.' && i + 1 < length && u32(text[i + 1]) == '.')
            return "it climbs out of its folder with \"..\"";
        if (c == ':')
            return "it names a drive";
        // This comes before the general separator test, which would otherwise also catch a leading
        // separator and give the less exact reason.
        if ((c == '\\' || c == '/') && i == 0)
            return "it starts at the root";
        if (c == '\\' || c == '/')
            return "it holds a folder separator";
    }
    return nullptr;
}

bool PlugName_IsPlainFileName(const char* text, u32 length)
{
    return WhyNotPlainFileName(text, length) == nullptr;
}

bool PlugName_IsPlainFileName(const CFastStringInt& text)
{
    return WhyNotPlainFileName(text.GetText(), text.GetLength()) == nullptr;
}

const char* PlugName_WhyNotPlainFileName(const char* text, u32 length)
{
    return WhyNotPlainFileName(text, length);
}

const char* PlugName_WhyNotPlainFileName(const CFastStringInt& text)
{
    return WhyNotPlainFileName(text.GetText(), text.GetLength());
}

void PlugName_FormatRefusedName(CFastString& out, const char* what, const char* name, const char* why)
{
    out.Set("the ");
    out.Append(what);
    out.Append(" \"");
    out.Append(name ? name : "");
    out.Append("\" is refused: it is not a plain file name (");
    out.Append(why ? why : "");
    out.Append(")");
}

void PlugWord_Set8138(u32& word)
{
    word = 0x00008138u;
}

void PlugWord_SetOne(u16& word)
{
    word = 1;
}
