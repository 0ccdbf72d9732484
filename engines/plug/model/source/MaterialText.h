#pragma once
// Material text files ("<material>.Material.txt"): one engine material in
// plain text, either a reference to an existing material file ("Name=") or a
// base material ("Model=") with overrides. Lines are "key=value"; keys are
// compared without regard to case.
//
// The values become paths under the game data folder and come from outside
// (so do the names of the files, taken from source models): after the path
// rewrite rule a value with a ".." component, one that starts at a root (a
// leading separator, or ":name:") or one that names a drive is refused with a
// message and its line skipped, so nothing outside the game data is read.
//
// Messages go to the calling thread's message line ("\r\n"-terminated); none
// stops the reading.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmVec.h"

#include <string>

class CPlugMaterial;
class CSystemFid;

struct SMaterialTextOptions
{
    // Folder of the material text files and their images, relative to the
    // game data folder; empty: the game data folder itself.
    CFastStringInt MaterialSourceFolder;
    // When not empty, images are first copied there.
    CFastStringInt MaterialTargetFolder;
    // "first > second": the first occurrence of first in a value becomes
    // second; empty: none.
    CFastString PathRewriteRule;
};

struct SMaterialTextureSettings
{
    u32 CheckAddress = 0;
    u32 AddressMode = 0; // 0 Wrap, 1 Mirror, 2 Clamp, 3 BorderSM3
};

// The file game data + MaterialSourceFolder + fileName, parsed; null when it
// does not exist or does not open (no message), or when it made no material.
CPlugMaterial* MaterialText_Load(const CFastString& fileName, const SMaterialTextOptions& options,
                                 const SMaterialTextureSettings& settings);
// A new material (reference count 0), or a loaded one ("Name"), or null.
CPlugMaterial* MaterialText_Parse(const std::string& text, const SMaterialTextOptions& options,
                                  const SMaterialTextureSettings& settings, CFastBuffer<CFastStringInt>* checked);

// "/" becomes "\", then the rewrite rule applies (case-sensitive).
std::string MaterialText_NormalizeValue(const std::string& value, const CFastString& rule);
// False for a path that could leave the folder it is taken in.
bool MaterialText_IsSafeRelativePath(const std::string& path);
// An unsigned number, "0x" hexadecimal, "0" octal or decimal, as a packed
// 32-bit colour 0xAARRGGBB (each byte / 255).
void MaterialText_ParseColor(const std::string& value, GmVec4& out);
// "Wrap" for 0, "Clamp" for 2, the empty text otherwise.
const char* MaterialText_TexAddressName(u32 mode);
// The texture file (".Texture.Hvk", made with the wanted addressing when
// missing) of an image under the game data folder, or null with a message.
// With the check flag an existing texture addressed otherwise is set right and
// saved again, or named in a message when read-only; each image is checked
// once per list (checked may be null).
CSystemFid* MaterialText_ImportTexture(const std::string& image, const SMaterialTextureSettings& settings,
                                       CFastBuffer<CFastStringInt>* checked);
// The engine texture file of an image: its folder (the parent when that is
// named "Image\", in any case), its name without extension, ".Texture.Hvk".
std::string MaterialText_TextureFileName(const std::string& image);
