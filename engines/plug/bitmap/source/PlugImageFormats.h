#pragma once
// The image formats in one table: each file ending with its kind, the
// image-file class that reads it, the decoder of its bytes and its rank in a
// texture's search for its source image. The readers, the endings a texture
// conversion takes, the file classes of media files, their registration and
// the importer's search order all come from the table, so that a format added
// here is read, registered and searched everywhere at once.

#include "ClassicTypes.h"

#include <span>

class CMwClassInfo;

enum class EPlugImageFileKind : u32
{
    Tga,
    Dds,
    Png,
    Jpeg,
    Hdr,
};
constexpr u32 PlugImageFileKind_Count = 5;

// What turns a kind's bytes into pixels (PlugImageReader.cpp).
enum class EPlugImageDecoder : u32
{
    Stb,  // TGA, PNG and Radiance HDR
    Dds,  // by its header
    Jpeg, // TurboJPEG
};

struct SPlugImageFormat
{
    const char* Ending; // lower case, with its dot
    EPlugImageFileKind Kind;
    CMwClassInfo* FileClass; // the image-file class of files with this ending
    EPlugImageDecoder Decoder;
    u32 SearchRank; // a texture's source is looked for by increasing rank
};

// Every row; a kind may have more than one ending.
std::span<const SPlugImageFormat> PlugImageFormats_All();

// The row of the file name's ending, letter case ignored ("Crate.TGA"); null
// for a name that is no more than an ending or has none of the table's.
const SPlugImageFormat* PlugImageFormats_FindByName(const char* name);

// The first row of a kind; null for a value that is no kind.
const SPlugImageFormat* PlugImageFormats_FindByKind(EPlugImageFileKind kind);

// The endings in the order a texture's source image is searched.
std::span<const char* const> PlugImageFormats_SearchEndings();

// Registers the image-file classes of the rows with the class registry (part
// of the Plug engine's registration list).
void PlugImageFormats_RegisterClasses();
