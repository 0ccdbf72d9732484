/*
 * Makes a decoration item from one mesh source of the work folder. The argument is checked as a
 * relative path, the road imports the mesh, and a callback adds the item to the list of files that
 * the import made. The item refers to those files by name, so it can be built only once the list
 * exists.
 */
#include "ImporterStaticObject.h"

#include "FastString.h"
#include "GameItemModel.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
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

const CFastStringInt* SourceArgument(const SImporterArgs& args)
{
    // The search starts behind the command and passes over empty arguments and those beginning
    // with '/': from "/x Rock.fbx" it takes "Rock.fbx".
    for (u32 i = u32(args.CommandIndex) + 1; i < args.Args.Count; i++)
        if (args.Args[i].GetLength() && args.Args[i].GetText()[0] != '/')
            return &args.Args[i];
    return nullptr;
}

bool HasFile(const std::vector<SImporterMeshFile>& files, const std::string& name)
{
    return std::any_of(files.begin(), files.end(), [&](const SImporterMeshFile& f) { return f.Name == name; });
}

void SetPath(PathNodRef& ref, const std::string& name)
{
    ref.SetNod(nullptr);
    ref.Text.SetUtf8(name.data(), u32(name.size()));
}

// The decoration over a mesh import's outputs: its models name them by path.
CMwNodRef MakeStaticItem(const std::string& stem, const std::vector<SImporterMeshFile>& files)
{
    CGameItemModel* item = new CGameItemModel();
    // The reference is taken before the item is set up, and returning it hands the item on to the
    // caller.
    CMwNodRef held(item);
    CFastStringInt name;
    name.SetUtf8(stem.data(), u32(stem.size()));
    item->InitNewItem(GameItemType_Ornament, nullptr, nullptr, nullptr, &name, nullptr);
    // The edition a new entity item gets is for editors: the decoration is
    // saved with its visual and physics models only.
    MwNod_SetRef(item->EntityModelEdition, nullptr);

    CGameObjectVisModel* vis = new CGameObjectVisModel();
    MwNod_SetRef(item->VisModel, vis);
    SetPath(vis->Mesh, stem + ".Mesh.hvk");
    CGameObjectPhyModel* phy = new CGameObjectPhyModel();
    MwNod_SetRef(item->PhyModel, phy);
    vis->PhyCompanion = phy;
    // Shapes are optional: a path is set only when the import made that file. For the stem "Rock",
    // "Rock.Shape.hvk" serves both moving and hitting, and "RockTrigger.Shape.hvk" the trigger.
    if (HasFile(files, stem + ".Shape.hvk"))
    {
        SetPath(phy->MoveShape, stem + ".Shape.hvk");
        SetPath(phy->HitShape, stem + ".Shape.hvk");
    }
    if (HasFile(files, stem + "Trigger.Shape.hvk"))
        SetPath(phy->TriggerShape, stem + "Trigger.Shape.hvk");
    return held;
}

} // namespace

bool ImporterStaticObject_Run(const SImporterArgs& args, IClassicLog* output)
{
    CImporterMeshRoad road(output);
    if (!road.Start(args, false))
        return false;
    const CFastStringInt* argument = SourceArgument(args);
    if (!argument)
        return Fail(output, "StaticObject: no source given (TorvuImporter StaticObject <source mesh below the work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::string text = argument8.GetText();
    // Backslashes must become slashes before normalising, because a native path on Linux treats
    // them as ordinary characters of a name.
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path relative = fs::path(text).lexically_normal();
    // The test for empty text has to come first, since an empty path has no first element to look
    // at. Normalising leaves ".." only at the front of a relative path, so one look is enough:
    // "a/../../b" has become "../b" and is refused.
    if (text.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == ".." ||
        !relative.has_filename())
        return Fail(output, "the source \"" + ImporterFiles_Printable(argument8.GetText()) +
                                "\" is not a file below the work folder");
    if (!CImporterMeshRoad::IsSource(relative))
        return Fail(output, "the source " + ImporterFiles_EnginePath(relative) +
                                " is not a mesh source (\".dae\", \".3ds\" or \".fbx\")");
    if (ImporterFiles_Kind(road.GetWorkFolder() / relative, nullptr) != EImporterFileKind::Regular)
        return Fail(output, "no source " + ImporterFiles_EnginePath(relative) + " in the work folder");
    // Only the last extension goes: "Rock.v2.fbx" gives "Rock.v2" and the item "Rock.v2.Item.hvk".
    const std::string stem = relative.stem().string();
    return road.Import(relative, [&](std::vector<SImporterMeshFile>& files) {
        // The item is complete before the list grows, so the shape lookups see the import's own
        // outputs alone.
        files.push_back({stem + ".Item.hvk", MakeStaticItem(stem, files)});
        return true;
    });
}
