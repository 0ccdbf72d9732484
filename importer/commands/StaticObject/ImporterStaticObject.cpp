/*
 * Imports one mesh source, makes an item over its outputs and hands both to one write.
 * ImporterStaticObject_Run settles the source path first, has CImporterMeshRoad build the list of
 * output files, appends the item to that list and passes it to Write.
 */
#include "ImporterStaticObject.h"

#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterItemModel.h"
#include "ImporterMeshRoad.h"
#include "ModelReaders.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

bool ImporterStaticObject_Run(const CImporterFrame& frame, const SImporterArgs& args)
{
    CImporterMeshRoad road(frame);
    fs::path relative;
    std::string shown;
    if (!road.Start(false) ||
        !frame.ArgumentPath(
            args, "StaticObject: no source given (TorvuImporter StaticObject <source mesh below the work folder>)",
            relative, &shown))
        return false;
    // A path that ends in a separator has no file name, while "." counts as one for
    // std::filesystem and so needs its own test.
    if (!relative.has_filename() || relative == ".")
        return frame.Fail("the source \"" + shown + "\" is not a file below the work folder");
    if (!CImporterMeshRoad::IsSource(relative))
        return frame.Fail("the source " + ImporterFiles_EnginePath(relative) + " is not a mesh source (" +
                          ModelReaders_MeshSourceEndings() + ")");
    if (ImporterFiles_Kind(frame.GetWorkFolder() / relative, nullptr) != EImporterFileKind::Regular)
        return frame.Fail("no source " + ImporterFiles_EnginePath(relative) + " in the work folder");
    std::vector<SImporterMeshFile> files;
    if (!road.Build(relative, files))
        return false;
    // An Ornament named after its source.
    const std::string stem = relative.stem().string();
    // The item is made before push_back adds it, so the list it searches for shapes holds the
    // mesh's outputs alone.
    files.push_back({stem + ".Item.hvk", ImporterItem_Make(SImporterItemDescription(), stem, files)});
    return road.Write(relative, files);
}
