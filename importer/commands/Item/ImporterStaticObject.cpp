/*
 * Imports one mesh source and adds an item with default settings to its outputs, with no
 * description file involved. The argument is turned into a normalised relative path and checked,
 * then handed to the mesh road's Import together with a callback that appends the item to the
 * mesh's files.
 */
#include "ImporterStaticObject.h"

#include "FastString.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterItem.h"
#include "ImporterMesh.h"
#include "ImporterReport.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace
{

bool Fail(IClassicLog* output, const std::string& line)
{
    ImporterReport_Line(output, line.c_str());
    return false;
}

} // namespace

bool ImporterStaticObject_Run(const SImporterArgs& args, IClassicLog* output)
{
    CImporterMeshRoad road(output);
    if (!road.Start(args, false))
        return false;
    const CFastStringInt* argument = args.GetCommandArgument();
    if (!argument)
        return Fail(output, "StaticObject: no source given (TorvuImporter StaticObject <source mesh below the work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::string text = argument8.GetText();
    std::replace(text.begin(), text.end(), '\\', '/');
    // Normalising first brings hidden parent steps to the front: "A/../../Crate.dae" becomes
    // "../Crate.dae", which the test on the first part then catches. The empty text is tested
    // before begin() is read, as an empty path has no first part. The root name test is for
    // "C:Crate.dae", which Windows does not count as absolute.
    const fs::path relative = fs::path(text).lexically_normal();
    if (text.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == ".." ||
        !relative.has_filename())
        return Fail(output, "the source \"" + ImporterFiles_Printable(argument8.GetText()) +
                                "\" is not a file below the work folder");
    if (!CImporterMeshRoad::IsSource(relative))
        return Fail(output, "the source " + ImporterFiles_EnginePath(relative) +
                                " is not a mesh source (\".dae\", \".3ds\" or \".fbx\")");
    if (ImporterFiles_Kind(road.GetWorkFolder() / relative, nullptr) != EImporterFileKind::Regular)
        return Fail(output, "no source " + ImporterFiles_EnginePath(relative) + " in the work folder");
    const std::string stem = relative.stem().string();
    return road.Import(relative, [&](std::vector<SImporterMeshFile>& files) {
        // An Ornament named after its source.
        files.push_back({stem + ".Item.hvk", ImporterItem_Make(SImporterItemDescription(), stem, files)});
        return true;
    });
}
