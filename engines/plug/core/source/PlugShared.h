#pragma once
// Small services many Plug classes share: the names of the vertex-usage bits,
// their second set, the archive form of a packed 4-byte key, the shared
// "IsNight" identifier, the pack description strings and two one-word setters.

#include "FastString.h"
#include "FastStringInt.h"
#include "MwId.h"

class CClassicArchive;

// Vertex-usage masks are those of PlugVertexFormat.h: one bit per attribute,
// or a 2-bit field for an attribute that holds a value.

// Appends the names of the attributes present in mask, in table order, each
// preceded by separator unless out is empty.
void PlugVertexUsage_AppendNames(u32 mask, CFastString& out, const char* separator);
// The mask of the same attributes in their second set (Position -> Position1,
// TexCoord0 -> TexCoord4 ...); attributes without one are dropped.
u32 PlugVertexUsage_ToSecondSet(u32 mask);

// A packed 4-byte key {u8 byte 0; u8 byte 1; u16 bytes 2-3}, archived as the
// u16 first, then byte 1, then byte 0.
void PlugPackedKey_Archive(u8& byte0, u8& byte1, u16& high, CClassicArchive* archive);

// The strings of a pack description, as the pack container stores them.
struct SPackStrings
{
    CFastString First;
    CFastStringInt Second;
    CFastStringInt Third;
    CFastString Fourth;

    // A u32 version (0 written, ignored when read), then the four strings.
    void Archive(CClassicArchive* archive);
};

// "IsNight", named at the identifier table's start (PlugShared_InstallIds).
extern CMwId CPlug_IdIsNight;
void PlugShared_InstallIds();

// Whether a name from a library text or a mesh file may become a file name
// below the data folders: no "..", no path separator, no drive. The empty
// name is plain (it names nothing).
bool PlugName_IsPlainFileName(const char* text, u32 length);
bool PlugName_IsPlainFileName(const CFastStringInt& text);
// Why a name is not plain ("it climbs out of its folder with \"..\"", "it
// names a drive", "it starts at the root", "it holds a folder separator"), or
// null when it is. Every texture name read from a file follows this one rule.
const char* PlugName_WhyNotPlainFileName(const char* text, u32 length);
const char* PlugName_WhyNotPlainFileName(const CFastStringInt& text);
// The one message for a refused name (what: "texture name", "BaseTexture"...):
// the <what> "<name>" is refused: it is not a plain file name (<why>)
void PlugName_FormatRefusedName(CFastString& out, const char* what, const char* name, const char* why);

// Two one-word setters some constructors share.
void PlugWord_Set8138(u32& word);
void PlugWord_SetOne(u16& word);
