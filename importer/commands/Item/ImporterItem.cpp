/*
 * Imports the mesh that an item description names and adds an item made from that description to
 * the mesh's outputs. The description is read and checked first, its mesh path is resolved against
 * its own folder, and the mesh road then builds the files in memory, takes the item as one more
 * file and writes the whole list. Each step runs only if the one before it succeeded.
 */
#include "ImporterItem.h"

#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterItemModel.h"
#include "ImporterMeshRoad.h"
#include "ModelReaders.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

constexpr char DescriptionSuffix[] = ".Item.xml";

// The description the argument names, read and checked; false after its line.
bool ReadDescription(const CImporterFrame& frame, const SImporterArgs& args, fs::path& relative,
                     SImporterItemDescription& description)
{
    std::string shown;
    if (!frame.ArgumentPath(args, "Item: no description given (TorvuImporter Item <description below the work folder>)",
                            relative, &shown))
        return false;
    // sizeof counts the closing null, hence the - 1. The size test refuses a file called just
    // ".Item.xml", which has the ending but no name before it.
    if (!ImporterFiles_EndsWithNoCase(relative.filename().string(), DescriptionSuffix) ||
        relative.filename().string().size() <= sizeof(DescriptionSuffix) - 1)
        return frame.Fail("the description \"" + shown + "\" does not end with \"" + DescriptionSuffix + "\"");
    const fs::path path = frame.GetWorkFolder() / relative;
    const std::string name = ImporterFiles_EnginePath(relative);
    if (ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Missing)
        return frame.Fail("missing item description " + name);
    std::string content, error;
    if (!frame.ReadInput(path, name, &content))
        return false;
    if (!ImporterItem_ReadDescription(content, description, &error))
        return frame.Fail(name + ": " + error);
    return true;
}

} // namespace

bool ImporterItem_Run(const CImporterFrame& frame, const SImporterArgs& args)
{
    CImporterMeshRoad road(frame);
    fs::path relative;
    SImporterItemDescription description;
    if (!road.Start(false) || !ReadDescription(frame, args, relative, description))
        return false;
    std::string meshText = description.MeshFile;
    // Backslashes are turned so that the path splits into folders on each platform:
    // "Items\Crate.Item.xml" with the mesh "Parts\Crate.fbx" gives "Items/Parts/Crate.fbx".
    std::replace(meshText.begin(), meshText.end(), '\\', '/');
    const fs::path mesh = (relative.parent_path() / fs::path(meshText)).lexically_normal();
    const std::string name = ImporterFiles_EnginePath(relative);
    if (!CImporterMeshRoad::IsSource(mesh))
        return frame.Fail(name + ": Mesh File " + ImporterFiles_EnginePath(mesh) + " is not a mesh source (" +
                          ModelReaders_MeshSourceEndings() + ")");
    if (ImporterFiles_Kind(frame.GetWorkFolder() / mesh, nullptr) != EImporterFileKind::Regular)
        return frame.Fail(name + ": no mesh source " + ImporterFiles_EnginePath(mesh) + " in the work folder");
    std::vector<SImporterMeshFile> files;
    if (!road.Build(mesh, files))
        return false;
    // The item takes the mesh's name, not the description's, so two descriptions naming one mesh
    // lead to the same item file.
    const std::string stem = mesh.stem().string();
    // ImporterItem_Make runs before the push, so the list it is given holds the mesh's files
    // without the item.
    files.push_back({stem + ".Item.hvk", ImporterItem_Make(description, stem, files)});
    return road.Write(mesh, files);
}
