#include "ImporterMesh.h"

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ColladaReader.h"
#include "CrystalConvertParams.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "FbxImportScene.h"
#include "File3dsReader.h"
#include "ImporterCollections.h"
#include "GameCtnImporterMeshOptions.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterMaterialLib.h"
#include "ImporterOutputSet.h"
#include "ImporterReport.h"
#include "ImporterTextures.h"
#include "ImporterUserFolder.h"
#include "ModelTreeLod.h"
#include "ModelTreeSolid2Model.h"
#include "PlugImportMeshParam.h"
#include "PlugLightUserModel.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelShading.h"
#include "PlugModel.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "SystemObjectFileFormat.h"
#include "windows/WinFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr char WorkFolderName[] = "Work";
constexpr char ParamSuffix[] = ".MeshParams.xml";
constexpr char SocketPrefix[] = "_socket_";
constexpr char TriggerPrefix[] = "_trigger_";
constexpr char SolidSuffix[] = ".Mesh.hvk";

// What the options of the command line set for every source.
struct SMeshCommandOptions
{
    SMeshConsolidateParams Consolidate = MeshConsolidateParams_GetDefault();
    f32 ForceScale = 0.f;
    bool LogMeshStats = false;
    SPlugTextureOptions Textures;
};

} // namespace

// What the readers and the conversion write: to the output text as it comes,
// and to the log file line by line, as the command's own lines go.
class CMeshReaderLog : public IClassicLog
{
public:
    explicit CMeshReaderLog(IClassicLog* output) : Output(output) {}
    ~CMeshReaderLog() override
    {
        if (!Pending.empty())
            ClassicLog_LogLine(Pending.c_str());
    }
    void Write(const char* text, u32 len) override
    {
        if (Output)
            Output->Write(text, len);
        Pending.append(text, len);
        for (size_t end; (end = Pending.find('\n')) != std::string::npos; Pending.erase(0, end + 1))
        {
            std::string line = Pending.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ClassicLog_LogLine(line.c_str());
        }
    }

private:
    IClassicLog* Output;
    std::string Pending;
};

// One run's context: where things are and where lines go.
struct SMeshCommand
{
    IClassicLog* Output = nullptr;
    IClassicLog* ReaderLog = nullptr;
    fs::path UserFolder; // native
    fs::path RealUserFolder; // symbolic links resolved: nothing is used outside it
    fs::path WorkFolder;
    SMeshCommandOptions Options;
    SImporterMaterialLib Library;
    bool CarSkinRoad = false; // the 3DS reader takes no materials of its own

    bool Fail(const std::string& line) const
    {
        ImporterReport_Line(Output, line.c_str());
        return false;
    }
    void Note(const std::string& line) const { ImporterReport_Line(Output, line.c_str()); }
};

namespace
{


// Engine paths use "\" between folders; the reports show them so.


// The text of a file the command reads (a parameter file, the library, a
// source): a regular file whose real path lies in the user folder. enginePath
// names it in the messages; a null out only checks.
bool ReadInputFile(const SMeshCommand& command, const fs::path& path, const std::string& enginePath,
                   std::string* out)
{
    std::string why = "it is not a regular file";
    if (ImporterFiles_Kind(path, &why) != EImporterFileKind::Regular)
        return command.Fail("cannot read " + enginePath + ": " + why);
    if (!ImporterFiles_IsInside(path, command.RealUserFolder))
        return command.Fail(enginePath + " lies outside the user folder (through a symbolic link): not used");
    if (out && !ImporterFiles_ReadRegular(path, *out, &why))
        return command.Fail("cannot read " + enginePath + ": " + why);
    return true;
}

bool IsMeshSource(const fs::path& path)
{
    const std::string extension = ImporterFiles_Lower(path.extension().string());
    return extension == ".dae" || extension == ".3ds" || extension == ".fbx";
}

// The sources the argument names, relative to the work folder, sorted. A path
// that leaves the work folder names nothing.
bool ListSources(const SMeshCommand& command, const std::string& argument, std::vector<fs::path>& out)
{
    std::string text = argument;
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path relative = fs::path(text).lexically_normal();
    if (text.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == "..")
        return command.Fail("the source \"" + ImporterFiles_Printable(argument) + "\" is not below the work folder");
    const fs::path folder = command.WorkFolder / relative.parent_path();
    if (!ImporterFiles_IsInside(folder, command.RealUserFolder))
        return command.Fail("the folder of \"" + ImporterFiles_Printable(argument) +
                            "\" lies outside the user folder (through a symbolic link): not used");
    const std::string pattern = relative.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && IsMeshSource(it->path()) &&
            ImporterFiles_WildcardMatch(pattern.c_str(), it->path().filename().string().c_str()))
            out.push_back(relative.parent_path() / it->path().filename());
    }
    std::sort(out.begin(), out.end());
    if (out.empty())
        return command.Fail("no source matches \"" + ImporterFiles_Printable(argument) + "\" in the work folder");
    return true;
}

// A source's name becomes the names of its parameter file and its outputs, and
// the report shows it: it must be a name the engine's paths carry as it is.
bool CheckSourceName(const SMeshCommand& command, const fs::path& relative)
{
    for (const fs::path& part : relative)
        if (const char* why = ImporterFiles_WhyNotEngineName(part.string()))
            return command.Fail("the source \"" + ImporterFiles_Printable(relative.generic_string()) +
                                "\" is refused: " + why);
    return true;
}

bool ReadOptions(const SImporterArgs& args, SMeshCommand& command)
{
    const CSystemCmdLine& options = args.Options;
    if (options.Find("/Collection", 11) >= 0)
    {
        CFastString name;
        options.GetString("/Collection", 11).GetUtf8(name);
        std::string why;
        if (!ImporterCollections_Find(name.GetText(), &why))
            return command.Fail(why);
    }
    command.Options.Consolidate.IsWeld = options.Find("/NoWeld", 7) < 0;
    command.Options.Consolidate.IsRemoveDegenPolys = options.Find("/NoRemoveDegenPolys", 19) < 0;
    command.Options.LogMeshStats = options.GetBool("/LogMeshStats", 13, false);
    command.Options.Textures.HighQuality = options.GetBool("/HqDds", 6, false);
    // The frame has checked the values: a number above 0, a whole number.
    command.Options.ForceScale = options.GetReal("/ForceScale", 11, 0.f);
    command.Options.Textures.MaxSize = u32(options.GetInt("/MaxSize", 8, 0));
    return true;
}

bool LoadLibrary(SMeshCommand& command)
{
    if (!command.Library.AddBuiltIns())
        return command.Fail("the built-in material groups could not be made");
    const fs::path path = command.WorkFolder / ImporterMaterialLib_FileName;
    std::string text, error;
    if (ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Missing)
    {
        command.Note(std::string("no ") + ImporterMaterialLib_FileName + " in the work folder: built-in materials only");
        return true;
    }
    if (!ReadInputFile(command, path, ImporterMaterialLib_FileName, &text))
        return false;
    if (!command.Library.ReadText(text, &error))
        return command.Fail(std::string(ImporterMaterialLib_FileName) + ": " + error);
    return true;
}

// One source being imported.
struct SMeshSource
{
    fs::path Relative; // below the work folder
    CPlugImportMeshParam Params;
    CGameCtnImporterMeshOptions MeshOptions;
    CMwNodRef Model;   // CPlugModel
    CFastBuffer<CMwNod*> Meshes;
    CFastBuffer<GmIso4> Locations;
    // Set when the outputs are saved to the user folder: the creation time of
    // the solid model that the output replaces is read before the model is
    // (ReadOldCreationTime).
    bool ReadsOldTime = false;
    std::optional<u64> OldTime;
};

std::string ParamFileName(const fs::path& source)
{
    return source.stem().string() + ParamSuffix;
}

// Each material's library entry gives its surface; a material that names an
// entry the library does not have stops the import.
bool LinkMaterials(const SMeshCommand& command, SMeshSource& source)
{
    for (const CMwNodRef& ref : source.Params.Materials)
    {
        CPlugMaterialUserInst* material = static_cast<CPlugMaterialUserInst*>(ref.Get());
        const CMwId& entry = material->Link.IsUnassigned() ? material->Model : material->Link;
        if (entry.IsUnassigned())
            continue;
        u32 surfaceId = 0;
        const SPlugLibMaterial* record = command.Library.Find(entry, &surfaceId);
        if (!record)
            return command.Fail("unknown material \"" + std::string(entry.GetText().GetText()) + "\" in " +
                                ImporterFiles_EnginePath(source.Relative.parent_path() / ParamFileName(source.Relative)));
        material->PhysicsId = u8(surfaceId < PlugSurfaceId_Count ? surfaceId : record->SurfaceId);
    }
    return true;
}

bool ReadParams(const SMeshCommand& command, SMeshSource& source)
{
    const fs::path relative = source.Relative.parent_path() / ParamFileName(source.Relative);
    std::string text, error;
    if (ImporterFiles_Kind(command.WorkFolder / relative, nullptr) == EImporterFileKind::Missing)
        return command.Fail("missing parameter file " + ImporterFiles_EnginePath(relative));
    if (!ReadInputFile(command, command.WorkFolder / relative, ImporterFiles_EnginePath(relative), &text))
        return false;
    if (!source.Params.ReadXml(text, &error))
        return command.Fail(ImporterFiles_EnginePath(relative) + ": " + error);
    return LinkMaterials(command, source);
}

// The presets of the mesh type, then what the command line and the parameter
// file add. Only the plain Mesh command exists (no input names its variants,
// which would choose skinned or character types), so every source is a static
// mesh: no skeleton, no skinning, its axes as the file has them, at most three
// UV layers, and the lights of the source.
void ApplyMeshPreset(const SMeshCommand& command, SMeshSource& source)
{
    CGameCtnImporterMeshOptions& options = source.MeshOptions;
    options.InfluencesPerVertex = 0;
    options.MaxUvLayerCount = 3;
    options.SkelKind = GameCtnImporterSkel_None;
    options.AxisTransform.SetIdentity();
    options.IsImportLights = 1;
    options.Scale = command.Options.ForceScale;
    options.Consolidate = command.Options.Consolidate;
    for (const CMwNodRef& ref : source.Params.Materials)
        options.Materials.push_back({static_cast<CPlugMaterialUserInst*>(ref.Get())->Name, ref});
    options.Lights = source.Params.Lights;
}

CPlugModel* ReadBytesModel(const SMeshCommand& command, const std::string& extension,
                           std::string& bytes)
{
    CClassicBufferMemory buffer;
    buffer.AttachData(bytes.data(), u32(bytes.size()));
    CPlugModel* model = nullptr;
    if (extension == ".dae")
    {
        SColladaImportOptions options;
        options.NoMaterialNames = 1;
        options.Scale = 1.f; // the document's own unit; "/ForceScale" comes after the read
        model = CPlugFileModelCollada_CreateModel(buffer, options, command.ReaderLog, &MeshConsolidateParams_GetDefault());
    }
    else
    {
        S3dsReadOptions options;
        options.UseMaterials = command.CarSkinRoad ? 0 : 1;
        model = CPlugFileModel3ds_CreateModel(buffer, options, command.ReaderLog);
    }
    buffer.AttachData(nullptr, 0);
    return model;
}

bool ReadModel(const SMeshCommand& command, SMeshSource& source)
{
    const std::string extension = ImporterFiles_Lower(source.Relative.extension().string());
    const fs::path path = command.WorkFolder / source.Relative;
    // The FBX reader opens the file itself (after the same checks); the others
    // read its bytes.
    std::string bytes;
    if (!ReadInputFile(command, path, ImporterFiles_EnginePath(source.Relative), extension == ".fbx" ? nullptr : &bytes))
        return false;
    bool readerFailed = false;
    CPlugModel* model = extension == ".fbx"
                            ? FbxImport_CreateModel(path.c_str(), source.MeshOptions, command.ReaderLog, &readerFailed)
                            : ReadBytesModel(command, extension, bytes);
    if (readerFailed)
        return command.Fail("cannot read " + ImporterFiles_EnginePath(source.Relative) + ": the FBX reader failed");
    source.Model.Set(model);
    if (!model || !model->GetModelTree())
        return command.Fail("cannot read the model of " + ImporterFiles_EnginePath(source.Relative));
    // "/ForceScale" replaces the unit of an FBX file inside its reader; a
    // Collada or 3DS model, read in its file's own unit, is scaled here, once,
    // as a whole.
    if (extension != ".fbx" && source.MeshOptions.Scale > 0.f)
    {
        GmIso4 scale;
        scale.SetScaleTranslation({source.MeshOptions.Scale, source.MeshOptions.Scale, source.MeshOptions.Scale},
                                  {0.f, 0.f, 0.f});
        model->GetModelTree()->Location.PreMultiply(scale);
    }
    // Every reader's model passes here before the conversion multiplies it.
    const SModelTreeSize size = ModelTree_ComputeSize(model->GetModelTree());
    if (!size.FitsImportBudget())
    {
        size.PrintTooLarge(command.ReaderLog, ImporterFiles_EnginePath(source.Relative).c_str());
        return false;
    }
    return true;
}

bool HasLightNamed(const CPlugModelTree* node, const CMwId& name)
{
    for (u32 i = 0; i < node->ChildGens.Count; i++)
        if (node->ChildGensIds[i] == name && node->ChildGens[i] && node->ChildGens[i]->IsA(PlugClassId_LightUserModel))
            return true;
    for (CMwNod* child : node->Childs)
        if (child && HasLightNamed(static_cast<const CPlugModelTree*>(child), name))
            return true;
    return false;
}

// A light of the parameter file changes the source's light of its name; one
// that names none would silently do nothing.
void ReportUnusedLights(const SMeshCommand& command, const SMeshSource& source)
{
    const CPlugModelTree* root = static_cast<CPlugModel*>(source.Model.Get())->GetModelTree();
    for (const SGameCtnImporterMeshLight& light : source.Params.Lights)
        if (!HasLightNamed(root, light.Name))
            command.Note("the Light \"" + std::string(light.Name.GetText().GetText()) + "\" of " +
                         ImporterFiles_EnginePath(source.Relative.parent_path() / ParamFileName(source.Relative)) +
                         " names no light of " + ImporterFiles_EnginePath(source.Relative));
}

// A slot takes the Material of its name, and, when just one Material is
// declared, that one: Collada readers name every slot "NoMat", and a real
// exported model's own material names rarely match the parameter file's.
void BindMaterials(const SMeshCommand& command, SMeshSource& source)
{
    for (CMwNod* nod : source.Meshes)
    {
        CPlugModelMesh* mesh = static_cast<CPlugModelMesh*>(nod);
        for (u32 s = 0; s < mesh->GetMaterialCount(); s++)
        {
            if (mesh->MaterialSlots[s].MaterialUser.Get())
                continue; // bound by its reader already
            const CMwId id = mesh->MaterialSlots[s].Id;
            CPlugMaterialUserInst* material = source.Params.FindMaterial(id);
            if (!material && source.Params.Materials.size() == 1)
                material = static_cast<CPlugMaterialUserInst*>(source.Params.Materials[0].Get());
            if (material)
                mesh->SetMaterialUser(s, material);
            else
                command.Note("no Material for the slot \"" + std::string(id.GetText().GetText()) + "\" of " +
                             ImporterFiles_EnginePath(source.Relative));
        }
        if (command.Options.LogMeshStats)
            command.Note("mesh: " + std::to_string(mesh->GetVertexCount()) + " vertices, " +
                         std::to_string(mesh->GetPolyCount()) + " polygons, " +
                         std::to_string(mesh->GetMaterialCount()) + " materials");
    }
}

// The meshes below every node whose name starts with prefix, placed in the
// model's space.
void CollectPrefixed(CPlugModelTree* node, const char* prefix, CFastBuffer<CPlugModelMesh*>& meshes,
                     CFastBuffer<GmIso4>& locations)
{
    const char* name = node->Id.GetName();
    if (name && std::string(name).rfind(prefix, 0) == 0)
    {
        CFastBuffer<CMwNod*> found;
        CFastBuffer<GmIso4> placed;
        ModelTree_CollectMeshes(node, ModelTree_CollectFilter(), found, placed);
        GmIso4 parent;
        parent.SetIdentity();
        if (node->Parent)
            ModelTree_GetWorldLocation(node->Parent, parent);
        for (u32 i = 0; i < found.Count; i++)
        {
            placed[i].PreMultiply(parent);
            meshes.Add(static_cast<CPlugModelMesh*>(found[i]));
            locations.Add(placed[i]);
        }
        return;
    }
    for (CMwNod* child : node->Childs)
        if (child)
            CollectPrefixed(static_cast<CPlugModelTree*>(child), prefix, meshes, locations);
}

bool IsCollisionNode(const CPlugModelTree* node)
{
    const char* name = node->Id.GetName();
    return name && (std::string(name).rfind(SocketPrefix, 0) == 0 || std::string(name).rfind(TriggerPrefix, 0) == 0);
}

// Collision parts are shapes of their own: they are not drawn.
void RemovePrefixed(CPlugModelTree* node)
{
    for (u32 i = node->Childs.Count; i-- > 0;)
    {
        CPlugModelTree* child = node->GetChild(i);
        if (!child)
            continue;
        if (IsCollisionNode(child))
            node->RemoveChild(i);
        else
            RemovePrefixed(child);
    }
}

// The collision surface of the prefixed sub-meshes (one reference held), or
// null when there are none.
CPlugSurface* BuildShape(const SMeshCommand& command, const SMeshSource& source, const char* prefix)
{
    CFastBuffer<CPlugModelMesh*> meshes;
    CFastBuffer<GmIso4> locations;
    CollectPrefixed(static_cast<CPlugModel*>(source.Model.Get())->GetModelTree(), prefix, meshes, locations);
    CPlugModelMesh* merged =
        CPlugModelTools::MeshMergeTransformed(&meshes, locations.Items, &command.Options.Consolidate);
    if (!merged)
        return nullptr;
    merged->AddRef();
    CPlugSurface* surface = CPlugModelTools::MeshExportToSurface(merged);
    surface->AddRef();
    merged->Release();
    return surface;
}

struct SMeshOutput
{
    std::string Suffix;
    CMwNodRef Nod;
};

// The visual side: the model tree as a solid model, collision parts left out.
bool BuildSolidModel(const SMeshCommand& command, const SMeshSource& source, std::vector<SMeshOutput>& outputs)
{
    CPlugModel* model = static_cast<CPlugModel*>(source.Model.Get());
    RemovePrefixed(model->GetModelTree());
    if (ModelTree_ComputeSize(model->GetModelTree()).Triangles == 0)
        return command.Fail("no geometry in " + ImporterFiles_EnginePath(source.Relative));
    // The export looks materials up in one list: every group, in order.
    CPlugLibMaterialGroup library;
    for (const SImporterLibGroup& group : command.Library.Groups)
        if (!CPlugModelShading::AppendLibMaterials(library, group.Materials.Items, group.Materials.Count))
            return command.Fail("the material library does not fit in memory");
    CrystalConvertParams params;
    params.Consolidate = source.MeshOptions.Consolidate;
    params.MaterialLibrary = library.Items;
    params.MaterialLibraryCount = library.Count;
    CPlugSolid2Model* solid = ModelTree_ConvertToSolid2Model(model, &params, command.ReaderLog);
    if (!solid)
        return command.Fail("cannot convert the model of " + ImporterFiles_EnginePath(source.Relative));
    CMwNodRef held(solid);
    solid->Release();
    u32 vertices = 0, triangles = 0, primitives = 0;
    solid->GetLodStatistics(~0u, &vertices, &triangles, &primitives);
    if (triangles == 0)
        return command.Fail("no geometry in " + ImporterFiles_EnginePath(source.Relative));
    if (command.Options.LogMeshStats)
    {
        CFastString text;
        CPlugSolid2Model_LogLodStatistics(solid, text);
        command.ReaderLog->Write(text.GetText(), text.GetLength());
    }
    outputs.insert(outputs.begin(), SMeshOutput{SolidSuffix, held});
    return true;
}

// A solid model carries the time it was made: a model made again from the same
// source takes the time of the file it replaces, so that an unchanged import
// writes the same bytes and the file is left alone.
std::optional<u64> LoadOldCreationTime(CSystemFid* fid)
{
    CMwNod* previous = nullptr;
    if (!fid || !CSystemArchiveNod_LoadNodFromFidParametrized(&previous, fid, SystemLoadMode_Full))
        return std::nullopt;
    previous->AddRef();
    std::optional<u64> time;
    if (const CPlugSolid2Model* old = MwNod_Cast<CPlugSolid2Model>(previous))
        time = old->CreationTime;
    previous->Release();
    return time;
}

// The old solid model is loaded whole to reach its time, which it stores after
// all of its geometry: loaded before the source is read and the new model
// built, it is let go before either takes its memory, instead of being held
// beside the new model at its save. Only a file that the save may replace is
// read, as the save would (a FIFO or a link out of the user folder is not).
void ReadOldCreationTime(const SMeshCommand& command, SMeshSource& source)
{
    const fs::path relative = source.Relative.parent_path() / (source.Relative.stem().string() + SolidSuffix);
    const fs::path path = command.UserFolder / relative;
    if (ImporterFiles_WhyNotReplaceable(path, command.RealUserFolder).empty() &&
        ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Regular)
        source.OldTime = LoadOldCreationTime(ImporterUserFolder_Fid(relative));
}

// The solid model output takes the time read before its source was built;
// another solid model (one a caller adds) reads its old file now.
void KeepCreationTime(const SMeshSource& source, const std::string& suffix, CSystemFid* fid, CMwNod* nod)
{
    CPlugSolid2Model* solid = MwNod_Cast<CPlugSolid2Model>(nod);
    if (!solid)
        return;
    const std::optional<u64> time =
        source.ReadsOldTime && suffix == SolidSuffix ? source.OldTime : LoadOldCreationTime(fid);
    if (time)
        solid->CreationTime = *time;
}

bool SaveOutput(const SMeshCommand& command, const SMeshSource& source, const SMeshOutput& output,
                CImporterOutputSet& outputs)
{
    const fs::path relative = source.Relative.parent_path() / (source.Relative.stem().string() + output.Suffix);
    CMwNod* nod = output.Nod.Get();
    CSystemFid* fid = ImporterUserFolder_Fid(relative);
    KeepCreationTime(source, output.Suffix, fid, nod);
    fs::path target;
    std::string why;
    bool written = false;
    if (!ImporterUserFolder_FidNative(fid, target) || !outputs.Keep(target, &why) ||
        !CSystemArchiveNod_SaveNodToFid(fid, nod, SystemSaveMode_Importer, true, &written))
        return command.Fail("cannot write " + ImporterFiles_EnginePath(relative) + (why.empty() ? "" : ": " + why));
    if (written)
        outputs.Report("Created " + ImporterFiles_EnginePath(relative));
    return true;
}

// Whether an output may be written where it goes: inside the user folder
// (no symbolic link leads it out), not a folder or a FIFO of that name, and not
// a file its owner made read-only to keep it.
bool CanReplace(const SMeshCommand& command, const fs::path& relative)
{
    const fs::path path = command.UserFolder / relative;
    std::string why = ImporterFiles_WhyNotReplaceable(path, command.RealUserFolder);
    if (!why.empty())
        return command.Fail("cannot write " + ImporterFiles_EnginePath(relative) + ": " + why);
    switch (ImporterFiles_Kind(path, &why))
    {
    case EImporterFileKind::Missing:
    case EImporterFileKind::Regular:
        return true;
    case EImporterFileKind::Folder:
        return command.Fail("cannot write " + ImporterFiles_EnginePath(relative) + ": a folder has its name");
    default:
        return command.Fail("cannot write " + ImporterFiles_EnginePath(relative) + ": " + why);
    }
}

// Every output of a source is checked before the first is written, and a
// write that fails midway takes back what the run wrote before it: either every
// output (textures included) is as the run made it, or all are as they were.
bool WriteOutputs(const SMeshCommand& command, const SMeshSource& source, const std::vector<SMeshOutput>& outputs)
{
    const fs::path& relative = source.Relative;
    const fs::path folder = relative.parent_path();
    const std::string folderName = ImporterFiles_EnginePath(folder.empty() ? "." : folder);
    if (!ImporterFiles_IsInside(command.UserFolder / folder, command.RealUserFolder))
        return command.Fail("cannot create the output folder " + folderName +
                            ": it lies outside the user folder (through a symbolic link)");
    const EImporterFileKind folderKind = ImporterFiles_Kind(command.UserFolder / folder, nullptr);
    if (folderKind != EImporterFileKind::Missing && folderKind != EImporterFileKind::Folder)
        return command.Fail("cannot create the output folder " + folderName);
    bool writable = true;
    for (const SMeshOutput& output : outputs)
        writable = CanReplace(command, folder / (relative.stem().string() + output.Suffix)) && writable;
    if (!writable)
        return false;
    CImporterOutputSet written;
    std::string why;
    bool saved = written.MakeFolder(command.UserFolder / folder, &why) &&
                 ImporterFiles_Kind(command.UserFolder / folder, nullptr) == EImporterFileKind::Folder;
    if (!saved)
        command.Fail("cannot create the output folder " + folderName);
    // A broken texture fails the source, but its mesh is still written; a
    // texture that cannot be written fails the whole run.
    SImporterTextures textures{command.Output, command.WorkFolder, command.UserFolder, command.RealUserFolder,
                               folder, &command.Library, command.Options.Textures};
    textures.Outputs = &written;
    bool writeFailed = !saved;
    if (saved)
        saved = ImporterTextures_Import(textures, source.Params.Materials, &writeFailed);
    for (size_t i = 0; i < outputs.size() && !writeFailed; i++)
        writeFailed = !SaveOutput(command, source, outputs[i], written);
    for (const std::string& line : writeFailed ? written.Rollback() : written.Commit())
        command.Note(line);
    return saved && !writeFailed;
}

// The road of one source up to its outputs: everything is built before
// anything is written, so that a failure leaves every output as it was.
bool BuildSource(const SMeshCommand& command, SMeshSource& source, std::vector<SMeshOutput>& outputs)
{
    const fs::path& relative = source.Relative;
    if (!ReadParams(command, source))
        return false;
    ApplyMeshPreset(command, source);
    if (source.ReadsOldTime)
        ReadOldCreationTime(command, source);
    if (!ReadModel(command, source))
        return false;
    ReportUnusedLights(command, source);
    CPlugModelTree* root = static_cast<CPlugModel*>(source.Model.Get())->GetModelTree();
    if (!ModelTree_GroupLodMeshesByName(root, nullptr, 0, 0, command.ReaderLog))
        return command.Fail("bad levels of detail in " + ImporterFiles_EnginePath(relative));
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter(), source.Meshes, source.Locations);
    BindMaterials(command, source);

    for (const auto& [prefix, suffix] : {std::pair{SocketPrefix, ".Shape.hvk"}, {TriggerPrefix, "Trigger.Shape.hvk"}})
        if (CPlugSurface* surface = BuildShape(command, source, prefix))
        {
            outputs.push_back({suffix, CMwNodRef(surface)});
            surface->Release();
        }
    return BuildSolidModel(command, source, outputs);
}

bool ImportSource(const SMeshCommand& command, const fs::path& relative)
{
    SMeshSource source;
    source.Relative = relative;
    source.ReadsOldTime = true;
    std::vector<SMeshOutput> outputs;
    if (!BuildSource(command, source, outputs))
        return false;
    // The outputs hold all they need: the source model is let go before they
    // are saved, so that a large model and its saved image are not held at once.
    source.Meshes.Clear();
    source.Locations.Clear();
    source.Model.Set(nullptr);
    return WriteOutputs(command, source, outputs);
}

// The folders and the options of the command line; false after its line.
bool StartCommand(const SImporterArgs& args, SMeshCommand& command)
{
    if (!ImporterUserFolder_Native(command.UserFolder))
        return command.Fail("the user folder is not known");
    command.WorkFolder = command.UserFolder / WorkFolderName;
    std::string why;
    if (!ImporterFiles_RealPath(command.UserFolder, command.RealUserFolder, &why))
        return command.Fail("the user folder is not usable: " + why);
    return ReadOptions(args, command);
}

} // namespace

bool ImporterMesh_Run(const SImporterArgs& args, IClassicLog* output)
{
    SMeshCommand command;
    CMeshReaderLog readerLog(output);
    command.Output = output;
    command.ReaderLog = &readerLog;
    if (!StartCommand(args, command))
        return false;

    // The frame has checked the command line: one source, below the work folder.
    const CFastStringInt* argument = args.GetCommandArgument();
    if (!argument)
        return command.Fail("Mesh: no source given (TorvuImporter Mesh <source below the work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::vector<fs::path> sources;
    if (!ListSources(command, argument8.GetText(), sources) || !LoadLibrary(command))
        return false;
    bool ok = true;
    for (const fs::path& source : sources)
        ok = CheckSourceName(command, source) && ImportSource(command, source) && ok;
    return ok;
}

// CImporterMeshRoad ----------------------------------------------------------

CImporterMeshRoad::CImporterMeshRoad(IClassicLog* output)
    : Command(std::make_unique<SMeshCommand>()), ReaderLog(std::make_unique<CMeshReaderLog>(output))
{
    Command->Output = output;
    Command->ReaderLog = ReaderLog.get();
}

CImporterMeshRoad::~CImporterMeshRoad() = default;

bool CImporterMeshRoad::Start(const SImporterArgs& args, bool carSkin)
{
    Command->CarSkinRoad = carSkin;
    return StartCommand(args, *Command) && LoadLibrary(*Command);
}

bool CImporterMeshRoad::IsSource(const std::filesystem::path& path)
{
    return IsMeshSource(path);
}

bool CImporterMeshRoad::Build(const std::filesystem::path& relative, std::vector<SImporterMeshFile>& files)
{
    if (!CheckSourceName(*Command, relative))
        return false;
    SMeshSource source;
    source.Relative = relative;
    std::vector<SMeshOutput> outputs;
    if (!BuildSource(*Command, source, outputs))
        return false;
    for (const SMeshOutput& output : outputs)
        files.push_back({relative.stem().string() + output.Suffix, output.Nod});
    return true;
}

bool CImporterMeshRoad::Import(const std::filesystem::path& relative,
                               const std::function<bool(std::vector<SImporterMeshFile>&)>& addMore)
{
    if (!CheckSourceName(*Command, relative))
        return false;
    SMeshSource source;
    source.Relative = relative;
    source.ReadsOldTime = true;
    std::vector<SMeshOutput> outputs;
    if (!BuildSource(*Command, source, outputs))
        return false;
    const std::string stem = relative.stem().string();
    std::vector<SImporterMeshFile> files;
    for (const SMeshOutput& output : outputs)
        files.push_back({stem + output.Suffix, output.Nod});
    const size_t own = files.size();
    if (!addMore(files))
        return false;
    for (size_t i = own; i < files.size(); i++)
    {
        if (files[i].Name.compare(0, stem.size(), stem) != 0)
            return Command->Fail("an output of " + ImporterFiles_EnginePath(relative) + " is not named after it");
        outputs.push_back({files[i].Name.substr(stem.size()), files[i].Nod});
    }
    return WriteOutputs(*Command, source, outputs);
}

const std::filesystem::path& CImporterMeshRoad::GetUserFolder() const
{
    return Command->UserFolder;
}

const std::filesystem::path& CImporterMeshRoad::GetRealUserFolder() const
{
    return Command->RealUserFolder;
}

const std::filesystem::path& CImporterMeshRoad::GetWorkFolder() const
{
    return Command->WorkFolder;
}

const SImporterMaterialLib& CImporterMeshRoad::GetLibrary() const
{
    return Command->Library;
}

const SPlugTextureOptions& CImporterMeshRoad::GetTextureOptions() const
{
    return Command->Options.Textures;
}
