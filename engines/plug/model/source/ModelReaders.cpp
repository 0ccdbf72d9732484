/*
 * Maps a file ending to the function that reads such a model. ModelReaders_Find hands out an entry
 * of the Readers table, whose Takes tells the caller which member of the input to fill before
 * calling Read. The adapters above the table turn that common input into the arguments of each
 * format's own reader, and ModelReaders_MeshSourceEndings builds its text from the same table.
 */
#include "ModelReaders.h"

#include "ColladaReader.h"
#include "FbxImportScene.h"
#include "File3dsReader.h"
#include "FileObjReader.h"
#include "GameCtnImporterMeshOptions.h"
#include "MeshConsolidateParams.h"

#include <cctype>
#include <iterator>

namespace
{

// Slots are named after their primitives' materials (the caller binds them to
// its parameters' materials), lengths in the document's own unit. The merge
// of a geometry's primitives takes the command's consolidation settings, so
// that "/NoWeld" and "/NoRemoveDegenPolys" reach every geometry.
CPlugModel* ReadCollada(const SModelReaderInput& input, IClassicLog* log)
{
    SColladaImportOptions options;
    options.NoMaterialNames = 0;
    options.Scale = 1.f;
    const SMeshConsolidateParams* merge =
        input.Options ? &input.Options->Consolidate : &MeshConsolidateParams_GetDefault();
    // An open file is preferred; without one, Bytes must be set.
    return input.File ? CPlugFileModelCollada_CreateModelFromFile(input.File, options, log, merge)
                      : CPlugFileModelCollada_CreateModel(*input.Bytes, options, log, merge);
}

CPlugModel* Read3ds(const SModelReaderInput& input, IClassicLog* log)
{
    S3dsReadOptions options;
    options.UseMaterials = input.UseMaterials ? 1 : 0;
    return CPlugFileModel3ds_CreateModel(*input.Bytes, options, log);
}

CPlugModel* ReadFbx(const SModelReaderInput& input, IClassicLog* log)
{
    const CGameCtnImporterMeshOptions defaults;
    return FbxImport_CreateModel(input.Path, input.Options ? *input.Options : defaults, log, input.ReaderFailed);
}

CPlugModel* ReadObj(const SModelReaderInput& input, IClassicLog* log)
{
    return FileObj_CreateModel(*input.Bytes, log);
}

// The order here is also the order in which messages list the endings.
constexpr SModelReader Readers[] = {
    {".dae", ReadCollada, EModelReaderTakes::File, true},
    {".3ds", Read3ds, EModelReaderTakes::Bytes, true},
    {".fbx", ReadFbx, EModelReaderTakes::Path, true},
    {".obj", ReadObj, EModelReaderTakes::Bytes, false},
};

std::string Lower(std::string text)
{
    // std::tolower needs a value in the range of unsigned char, hence the cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const SModelReader* ModelReaders_Find(const std::string& extension, bool meshSourceOnly)
{
    const std::string lower = Lower(extension);
    for (const SModelReader& reader : Readers)
        if (lower == reader.Extension && (reader.MeshSource || !meshSourceOnly))
            return &reader;
    return nullptr;
}

std::string ModelReaders_MeshSourceEndings()
{
    size_t count = 0;
    for (const SModelReader& reader : Readers)
        count += reader.MeshSource ? 1 : 0;
    std::string text;
    size_t listed = 0;
    for (const SModelReader& reader : Readers)
    {
        if (!reader.MeshSource)
            continue;
        // The count from the first loop tells which ending is last. With three, the second follows
        // ", " (1 + 1 is not 3) and the third follows " or " (2 + 1 is 3).
        if (listed > 0)
            text += listed + 1 == count ? " or " : ", ";
        text += '"';
        text += reader.Extension;
        text += '"';
        listed++;
    }
    return text;
}
