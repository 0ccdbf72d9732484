#include "ImporterMesh.h"

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ColladaReader.h"
#include "CrystalConvertParams.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "FbxImportScene.h"
#include "File3dsReader.h"
#include "GameCtnImporterMeshOptions.h"
#include "ImporterArgs.h"
#include "ImporterCollections.h"
#include "ImporterMaterialLib.h"
#include "ImporterReport.h"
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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr char WorkFolderName[] = "Work";
constexpr char ParamSuffix[] = ".MeshParams.xml";
constexpr char SocketPrefix[] = "_socket_";
constexpr char TriggerPrefix[] = "_trigger_";

// What the options of the command line set for every source.
struct SMeshCommandOptions
{
    SMeshConsolidateParams Consolidate = MeshConsolidateParams_GetDefault();
    f32 ForceScale = 0.f;
    bool LogMeshStats = false;
};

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
    fs::path WorkFolder;
    SMeshCommandOptions Options;
    SImporterMaterialLib Library;

    bool Fail(const std::string& line) const
    {
        ImporterReport_Line(Output, line.c_str());
        return false;
    }
    void Note(const std::string& line) const { ImporterReport_Line(Output, line.c_str()); }
};

// Engine paths use "\" between folders; the reports show them so.
std::string EnginePath(const fs::path& relative)
{
    std::string text = relative.generic_string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// In one read into a string of the file's size: a source can be hundreds of
// megabytes, and a growing stream would copy it several times over.
bool ReadWholeFile(const fs::path& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size < 0 || u64(size) > 0xFFFFFFFFull)
        return false; // the memory buffers of the readers count in 32 bits
    out.resize(size_t(size));
    file.seekg(0);
    return file.read(out.data(), size).gcount() == size;
}

bool NativeUserFolder(fs::path& out)
{
    CSystemFids* user = SystemEngine_Get() ? SystemEngine_Get()->GetUserFids() : nullptr;
    if (!user)
        return false;
    CFastStringInt name;
    user->GetFullName(name, false);
    char native[4 * (WinPath_MaxLength + 1)];
    if (!WinPath_ToNative(name.GetText(), name.GetLength(), native, sizeof(native)))
        return false;
    out = native;
    return true;
}

// "*" and "?" of a file name, without regard to letter case (as the engine's
// file system).
bool WildcardMatch(const char* pattern, const char* name)
{
    if (*pattern == 0)
        return *name == 0;
    if (*pattern == '*')
        return WildcardMatch(pattern + 1, name) || (*name && WildcardMatch(pattern, name + 1));
    return *name && (*pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                            std::tolower(static_cast<unsigned char>(*name))) &&
           WildcardMatch(pattern + 1, name + 1);
}

bool IsMeshSource(const fs::path& path)
{
    const std::string extension = Lower(path.extension().string());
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
        return command.Fail("the source \"" + argument + "\" is not below the work folder");
    const fs::path folder = command.WorkFolder / relative.parent_path();
    const std::string pattern = relative.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && IsMeshSource(it->path()) &&
            WildcardMatch(pattern.c_str(), it->path().filename().string().c_str()))
            out.push_back(relative.parent_path() / it->path().filename());
    std::sort(out.begin(), out.end());
    if (out.empty())
        return command.Fail("no source matches \"" + argument + "\" in the work folder");
    return true;
}

bool ReadOptions(const SImporterArgs& args, SMeshCommand& command)
{
    const CSystemCmdLine& options = args.Options;
    if (options.Find("/Collection", 11) >= 0)
    {
        CFastString name;
        options.GetString("/Collection", 11).GetUtf8(name);
        const CMwId* id = GameCollection_FindByName(name);
        if (GameCollection_GetIndex(id) < 0 || std::string(GameCollection_GetName(id)) != name.GetText())
            return command.Fail(std::string("unknown collection \"") + name.GetText() + "\"");
    }
    command.Options.Consolidate.IsWeld = options.Find("/NoWeld", 7) < 0;
    command.Options.Consolidate.IsRemoveDegenPolys = options.Find("/NoRemoveDegenPolys", 19) < 0;
    command.Options.ForceScale = options.GetReal("/ForceScale", 11, 0.f);
    command.Options.LogMeshStats = options.GetBool("/LogMeshStats", 13, false);
    // The texture import reads these; this command imports no texture.
    (void)options.GetInt("/MaxSize", 8, 0);
    (void)options.GetBool("/HqDds", 6, false);
    return true;
}

bool LoadLibrary(SMeshCommand& command)
{
    if (!command.Library.AddBuiltIns())
        return command.Fail("the built-in material groups could not be made");
    const fs::path path = command.WorkFolder / ImporterMaterialLib_FileName;
    std::string text, error;
    if (!fs::exists(path))
    {
        command.Note(std::string("no ") + ImporterMaterialLib_FileName + " in the work folder: built-in materials only");
        return true;
    }
    if (!ReadWholeFile(path, text))
        return command.Fail(std::string("cannot read ") + ImporterMaterialLib_FileName);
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
                                EnginePath(source.Relative.parent_path() / ParamFileName(source.Relative)));
        material->PhysicsId = u8(surfaceId < PlugSurfaceId_Count ? surfaceId : record->SurfaceId);
    }
    return true;
}

bool ReadParams(const SMeshCommand& command, SMeshSource& source)
{
    const fs::path relative = source.Relative.parent_path() / ParamFileName(source.Relative);
    std::string text, error;
    if (!fs::exists(command.WorkFolder / relative))
        return command.Fail("missing parameter file " + EnginePath(relative));
    if (!ReadWholeFile(command.WorkFolder / relative, text))
        return command.Fail("cannot read " + EnginePath(relative));
    if (!source.Params.ReadXml(text, &error))
        return command.Fail(EnginePath(relative) + ": " + error);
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

CPlugModel* ReadBytesModel(const SMeshCommand& command, const SMeshSource& source, const std::string& extension)
{
    std::string bytes;
    if (!ReadWholeFile(command.WorkFolder / source.Relative, bytes))
        return nullptr;
    CClassicBufferMemory buffer;
    buffer.AttachData(bytes.data(), u32(bytes.size()));
    CPlugModel* model = nullptr;
    if (extension == ".dae")
    {
        SColladaImportOptions options;
        options.NoMaterialNames = 1;
        options.Scale = source.MeshOptions.Scale > 0.f ? source.MeshOptions.Scale : 1.f;
        model = CPlugFileModelCollada_CreateModel(buffer, options, command.ReaderLog, &MeshConsolidateParams_GetDefault());
    }
    else
    {
        S3dsReadOptions options;
        options.UseMaterials = 1;
        model = CPlugFileModel3ds_CreateModel(buffer, options, command.ReaderLog);
    }
    buffer.AttachData(nullptr, 0);
    return model;
}

bool ReadModel(const SMeshCommand& command, SMeshSource& source)
{
    const std::string extension = Lower(source.Relative.extension().string());
    if (!fs::is_regular_file(command.WorkFolder / source.Relative))
        return command.Fail("cannot read " + EnginePath(source.Relative));
    // The FBX reader opens the file itself; the others read its bytes.
    bool readerFailed = false;
    CPlugModel* model = extension == ".fbx" ? FbxImport_CreateModel((command.WorkFolder / source.Relative).c_str(),
                                                                     source.MeshOptions, command.ReaderLog,
                                                                     &readerFailed)
                                            : ReadBytesModel(command, source, extension);
    if (readerFailed)
        return command.Fail("cannot read " + EnginePath(source.Relative) + ": the FBX reader failed");
    source.Model.Set(model);
    if (!model || !model->GetModelTree())
        return command.Fail("cannot read the model of " + EnginePath(source.Relative));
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
                         EnginePath(source.Relative.parent_path() / ParamFileName(source.Relative)) +
                         " names no light of " + EnginePath(source.Relative));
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
                             EnginePath(source.Relative));
        }
        if (command.Options.LogMeshStats)
            command.Note("mesh: " + std::to_string(mesh->GetVertexCount()) + " vertices, " +
                         std::to_string(mesh->GetPolyCount()) + " polygons, " +
                         std::to_string(mesh->GetMaterialCount()) + " materials");
    }
}

// The textures are imported with the texture command: here each one that a
// material names and that is missing beside the source is only noted.
void ReportMissingTextures(const SMeshCommand& command, const SMeshSource& source)
{
    const fs::path folder = command.WorkFolder / source.Relative.parent_path();
    for (const CMwNodRef& ref : source.Params.Materials)
    {
        const CPlugMaterialUserInst* material = static_cast<const CPlugMaterialUserInst*>(ref.Get());
        if (material->BaseTexture.GetLength() == 0)
            continue;
        CFastString base;
        material->BaseTexture.GetUtf8(base);
        const std::string name = std::string(base.GetText()) + ".dds";
        if (!fs::exists(folder / name))
            command.Note("missing texture " + EnginePath(source.Relative.parent_path() / name));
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
        return command.Fail("cannot convert the model of " + EnginePath(source.Relative));
    outputs.insert(outputs.begin(), SMeshOutput{".Mesh.hvk", CMwNodRef(solid)});
    solid->Release();
    return true;
}

// A solid model carries the time it was made: a model made again from the same
// source takes the time of the file it replaces, so that an unchanged import
// writes the same bytes and the file is left alone.
void KeepCreationTime(CSystemFid* fid, CMwNod* nod)
{
    CPlugSolid2Model* solid = MwNod_Cast<CPlugSolid2Model>(nod);
    CMwNod* previous = nullptr;
    if (!solid || !fid || !CSystemArchiveNod_LoadNodFromFidParametrized(&previous, fid, SystemLoadMode_Full))
        return;
    previous->AddRef();
    if (const CPlugSolid2Model* old = MwNod_Cast<CPlugSolid2Model>(previous))
        solid->CreationTime = old->CreationTime;
    previous->Release();
}

bool SaveOutput(const SMeshCommand& command, const fs::path& relative, CMwNod* nod)
{
    const std::string path = ":user:\\" + EnginePath(relative);
    CFastStringInt wide;
    wide.SetUtf8(path.c_str(), u32(path.size()));
    CSystemFid* fid = SystemEngine_Get()->CreateFidByPath(nullptr, wide.GetView());
    KeepCreationTime(fid, nod);
    bool written = false;
    if (!fid || !CSystemArchiveNod_SaveNodToFid(fid, nod, SystemSaveMode_Importer, true, &written))
        return command.Fail("cannot write " + EnginePath(relative));
    if (written)
        command.Note("Created " + EnginePath(relative));
    return true;
}

bool ImportSource(const SMeshCommand& command, const fs::path& relative)
{
    SMeshSource source;
    source.Relative = relative;
    if (!ReadParams(command, source))
        return false;
    ApplyMeshPreset(command, source);
    if (!ReadModel(command, source))
        return false;
    ReportUnusedLights(command, source);
    CPlugModelTree* root = static_cast<CPlugModel*>(source.Model.Get())->GetModelTree();
    if (!ModelTree_GroupLodMeshesByName(root, nullptr, 0, 0, command.ReaderLog))
        return command.Fail("bad levels of detail in " + EnginePath(relative));
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter(), source.Meshes, source.Locations);
    BindMaterials(command, source);
    ReportMissingTextures(command, source);

    // Everything is built before anything is written, so that a failure
    // leaves every output of the source as it was.
    std::vector<SMeshOutput> outputs;
    for (const auto& [prefix, suffix] : {std::pair{SocketPrefix, ".Shape.hvk"}, {TriggerPrefix, "Trigger.Shape.hvk"}})
        if (CPlugSurface* surface = BuildShape(command, source, prefix))
        {
            outputs.push_back({suffix, CMwNodRef(surface)});
            surface->Release();
        }
    if (!BuildSolidModel(command, source, outputs))
        return false;

    const fs::path folder = relative.parent_path();
    std::error_code error;
    fs::create_directories(command.UserFolder / folder, error);
    if (error || !fs::is_directory(command.UserFolder / folder))
        return command.Fail("cannot create the output folder " + EnginePath(folder.empty() ? "." : folder));
    bool saved = true;
    for (const SMeshOutput& output : outputs)
        saved = SaveOutput(command, folder / (relative.stem().string() + output.Suffix), output.Nod.Get()) && saved;
    return saved;
}

} // namespace

bool ImporterMesh_Run(const SImporterArgs& args, IClassicLog* output)
{
    SMeshCommand command;
    CMeshReaderLog readerLog(output);
    command.Output = output;
    command.ReaderLog = &readerLog;
    if (!NativeUserFolder(command.UserFolder))
        return command.Fail("the user folder is not known");
    command.WorkFolder = command.UserFolder / WorkFolderName;
    if (!ReadOptions(args, command))
        return false;

    const CFastStringInt* argument = nullptr;
    for (u32 i = u32(args.CommandIndex) + 1; i < args.Args.Count && !argument; i++)
        if (args.Args[i].GetLength() && args.Args[i].GetText()[0] != '/')
            argument = &args.Args[i];
    if (!argument)
        return command.Fail("Mesh: no source given (TorvuImporter Mesh <source below the work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::vector<fs::path> sources;
    if (!ListSources(command, argument8.GetText(), sources) || !LoadLibrary(command))
        return false;
    bool ok = true;
    for (const fs::path& source : sources)
        ok = ImportSource(command, source) && ok;
    return ok;
}
