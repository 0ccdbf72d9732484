#pragma once
// The textures of a mesh source: for each material of a source, the DDS files
// that the game will look up, made from the images beside the source.
//
// Names. A material with textures of its own names one file per texture
// ("<texture>.dds", for the library material's layers that it gives); one
// without takes BaseTexture followed by the suffix of each texture layer of its
// library material and ".dds" (BaseTexture "Crate" and a Diffuse layer give
// "Crate_D.dds"). Names are relative to the mesh's folder.
//
// Sources. The image of a name is the file of the same stem, ending ".dds",
// ".tga", ".png", ".jpg", ".jpeg" or ".hdr" (searched in that order, without
// regard to case), in the source's folder below the work folder or else in its
// "Texture" sub-folder. The DDS goes to the same place below the user folder
// as the mesh's outputs ("Props\Crate_D.dds" for "Work\Props\Crate.dae").
// Normal layers are filtered as normal maps, every other layer as colours.
//
// Each file is written through the run's output set, only when its bytes
// changed, and reported "Created <path>" once the set is committed. A
// mandatory layer without an image is reported; an optional one is not. A
// broken image is one line naming it, and the import fails once every
// texture was tried; a flaw that the image's reader reads past (a JPEG
// decoder's warning) is one line too, and the texture is made.

#include "PlugTextureConvert.h"

#include <filesystem>
#include <vector>

class CImporterFrame;
class CImporterOutputSet;
class CMwNodRef;
struct SImporterMaterialLib;

// Whether the file's ending is one of the image formats' endings
// (PlugImageFormats_SearchEndings), letter case ignored.
bool ImporterTextures_IsImage(const std::filesystem::path& path);

struct SImporterTextures
{
    const CImporterFrame* Frame = nullptr; // the folders and the report
    std::filesystem::path Folder;          // of the source, relative to the work folder
    const SImporterMaterialLib* Library = nullptr;
    SPlugTextureOptions Options;           // MaxSize and HighQuality from the command line
    CImporterOutputSet* Outputs = nullptr; // the run's files; null for a job that only converts
};

// The textures of the materials (CPlugMaterialUserInst) of one source; false
// when an image was broken or a file could not be written (*writeFailed, may
// be null, tells the second: only then is the run's writing a failure).
bool ImporterTextures_Import(const SImporterTextures& job, const std::vector<CMwNodRef>& materials,
                             bool* writeFailed = nullptr);
// The DDS of one source image (a regular file inside the user folder), as a
// normal map or as colours; false after the line that names the image.
bool ImporterTextures_ConvertImage(const SImporterTextures& job, const std::filesystem::path& source, bool normal,
                                   CFastBuffer<u8>& dds);
