#include "ImporterMeshRoad.h"

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "CrystalConvertParams.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GameCtnImporterMeshOptions.h"
#include "ImporterArgs.h"
#include "ImporterCollections.h"
#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterMaterialLib.h"
#include "ImporterOutputSet.h"
#include "ImporterTextures.h"
#include "ImporterUserFolder.h"
#include "ModelReaders.h"
#include "ModelTreeLod.h"
#include "ModelTreeSolid2Model.h"
#include "PlugImportMeshParam.h"
#include "PlugLightUserModel.h"
#include "PlugMaterialUserInst.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelShading.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "SystemObjectFileFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr char ParamSuffix[] = ".MeshParams.xml";
constexpr char SolidSuffix[] = ".Mesh.hvk";
constexpr char SocketPrefix[] = "_socket_";
constexpr char TriggerPrefix[] = "_trigger_";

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

// One run's context: the frame, the options and the library.
struct SMeshCommand
{
    const CImporterFrame* Frame = nullptr;
    IClassicLog* ReaderLog = nullptr;
    SMeshCommandOptions Options;
    SImporterMaterialLib Library;
    bool CarSkinRoad = false; // the 3DS reader takes no materials of its own
    // The source Build made last and its materials, whose textures Write makes.
    std::filesystem::path Built;
    std::vector<CMwNodRef> BuiltMaterials;
    // The creation time of the solid model that the built source's output
    // replaces (OldSolid, below the user folder), read before the source is.
    std::filesystem::path OldSolid;
    std::optional<u64> OldSolidTime;

    bool Fail(const std::string& line) const { return Frame->Fail(line); }
    void Note(const std::string& line) const { Frame->Note(line); }
};

namespace
{

bool IsMeshSource(const fs::path& path)
{
    return ModelReaders_Find(path.extension().string(), true) != nullptr;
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

bool ReadOptions(const SImporterOptions& options, SMeshCommand& command)
{
    if (!options.Collection.empty())
    {
        std::string why;
        if (!ImporterCollections_Find(options.Collection.c_str(), &why))
            return command.Fail(why);
    }
    command.Options.Consolidate.IsWeld = !options.NoWeld;
    command.Options.Consolidate.IsRemoveDegenPolys = !options.NoRemoveDegenPolys;
    command.Options.LogMeshStats = options.LogMeshStats;
    command.Options.Textures.HighQuality = options.HqDds;
    command.Options.ForceScale = options.ForceScale;
    command.Options.Textures.MaxSize = options.MaxSize;
    return true;
}

bool LoadLibrary(SMeshCommand& command)
{
    if (!command.Library.AddBuiltIns())
        return command.Fail("the built-in material groups could not be made");
    const fs::path path = command.Frame->GetWorkFolder() / ImporterMaterialLib_FileName;
    std::string text, error;
    if (ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Missing)
    {
        command.Note(std::string("no ") + ImporterMaterialLib_FileName +
                     " in the work folder: built-in materials only");
        return true;
    }
    if (!command.Frame->ReadInput(path, ImporterMaterialLib_FileName, &text))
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
    CMwNodRef Model; // CPlugModel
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
            return command.Fail(
                "unknown material \"" + std::string(entry.GetText().GetText()) + "\" in " +
                ImporterFiles_EnginePath(source.Relative.parent_path() / ParamFileName(source.Relative)));
        material->PhysicsId = u8(surfaceId < PlugSurfaceId_Count ? surfaceId : record->SurfaceId);
    }
    return true;
}

bool ReadParams(const SMeshCommand& command, SMeshSource& source)
{
    const fs::path relative = source.Relative.parent_path() / ParamFileName(source.Relative);
    std::string text, error;
    if (ImporterFiles_Kind(command.Frame->GetWorkFolder() / relative, nullptr) == EImporterFileKind::Missing)
        return command.Fail("missing parameter file " + ImporterFiles_EnginePath(relative));
    if (!command.Frame->ReadInput(command.Frame->GetWorkFolder() / relative, ImporterFiles_EnginePath(relative), &text))
        return false;
    std::vector<std::string> warnings;
    if (!source.Params.ReadXml(text, &error, &warnings))
        return command.Fail(ImporterFiles_EnginePath(relative) + ": " + error);
    for (const std::string& warning : warnings)
        command.Note("warning: " + ImporterFiles_EnginePath(relative) + " " + ImporterFiles_Printable(warning));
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

// Gathers what a reader writes, so that a failed read becomes one line that
// names the file; a read that succeeds passes its lines (warnings) on.
class CReaderLines : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override { Text.append(text, len); }

    // The lines as one: "a; b" (line ends and empty lines dropped).
    std::string Joined() const
    {
        std::string joined, line;
        for (const char c : Text + "\n")
        {
            if (c != '\r' && c != '\n')
            {
                line += c;
                continue;
            }
            if (!line.empty())
                joined += (joined.empty() ? "" : "; ") + line;
            line.clear();
        }
        return joined;
    }

    std::string Text;
};

// The model of the source by the reader of its extension, or null after the
// failure's line.
CPlugModel* ReadWithReader(const SMeshCommand& command, const SMeshSource& source, const SModelReader& reader)
{
    const fs::path path = command.Frame->GetWorkFolder() / source.Relative;
    const std::string shown = ImporterFiles_EnginePath(source.Relative);
    // A reader that opens the file itself, or reads it open, gets it after
    // the same checks.
    std::string bytes;
    SImporterInputFile file;
    bool opened = false;
    if (reader.Takes == EModelReaderTakes::File)
    {
        file = command.Frame->OpenInput(path, shown);
        opened = file != nullptr;
    }
    else
        opened = command.Frame->ReadInput(path, shown, reader.Takes == EModelReaderTakes::Path ? nullptr : &bytes);
    if (!opened)
        return nullptr;
    CClassicBufferMemory buffer;
    buffer.AttachData(bytes.data(), u32(bytes.size()));
    SModelReaderInput input;
    input.Bytes = &buffer;
    input.File = file.get();
    input.Path = path.c_str();
    input.Options = &source.MeshOptions;
    input.UseMaterials = !command.CarSkinRoad;
    bool readerFailed = false;
    input.ReaderFailed = &readerFailed;
    CReaderLines lines;
    CPlugModel* model = reader.Read(input, &lines);
    buffer.AttachData(nullptr, 0);
    if (readerFailed)
        command.Fail("cannot read " + shown + ": the FBX reader failed");
    else if (!model || !model->GetModelTree())
        command.Fail(lines.Text.empty() ? "cannot read the model of " + shown
                                        : "cannot read " + shown + ": " + ImporterFiles_Printable(lines.Joined()));
    else
    {
        command.ReaderLog->Write(lines.Text.data(), u32(lines.Text.size()));
        return model;
    }
    CMwNodRef let(model); // a model without a tree is let go
    return nullptr;
}

bool ReadModel(const SMeshCommand& command, SMeshSource& source)
{
    const SModelReader* reader = ModelReaders_Find(source.Relative.extension().string(), true);
    if (!reader)
        return command.Fail("the source " + ImporterFiles_EnginePath(source.Relative) + " is not a mesh source (" +
                            ModelReaders_MeshSourceEndings() + ")");
    CPlugModel* model = ReadWithReader(command, source, *reader);
    if (!model)
        return false;
    source.Model.Set(model);
    // "/ForceScale" replaces the unit of an FBX file inside its reader; a
    // Collada or 3DS model, read in its file's own unit, is scaled here, once,
    // as a whole.
    if (reader->Takes != EModelReaderTakes::Path && source.MeshOptions.Scale > 0.f)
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

std::string SlotName(const CMwId& id)
{
    return ImporterFiles_Printable(id.GetText().GetText());
}

bool IsCollisionNode(const CPlugModelTree* node)
{
    const char* name = node->Id.GetName();
    return name && (std::string(name).rfind(SocketPrefix, 0) == 0 || std::string(name).rfind(TriggerPrefix, 0) == 0);
}

// The meshes the solid model draws: every node's but those of the collision
// parts, which are not drawn (RemovePrefixed), and what lies below them.
void CollectDrawnMeshes(const CPlugModelTree* node, std::unordered_set<const CMwNod*>& drawn)
{
    for (u32 i = 0; i < node->LodMeshes.Count; i++)
        if (const auto* lod = static_cast<const CPlugModelLodMesh*>(node->LodMeshes[i]))
            for (const auto& level : lod->Levels)
                for (const CMwNod* mesh : level.Meshes)
                    if (mesh)
                        drawn.insert(mesh);
    for (const CMwNod* child : node->Childs)
        if (child && !IsCollisionNode(static_cast<const CPlugModelTree*>(child)))
            CollectDrawnMeshes(static_cast<const CPlugModelTree*>(child), drawn);
}

// The Material a slot of that name takes: the declared Material of its name;
// the only one, when just one is declared (existing parameter files name one
// for every slot); else a declared "NoMat", which takes every slot that no
// declared name takes. Null for none.
CPlugMaterialUserInst* MaterialForSlot(const CPlugImportMeshParam& params, const CMwId& slot)
{
    static const CMwId NoMat = [] {
        CMwId id;
        id.SetFromName("NoMat");
        return id;
    }();
    if (CPlugMaterialUserInst* material = params.FindMaterial(slot))
        return material;
    if (params.Materials.size() == 1)
        return static_cast<CPlugMaterialUserInst*>(params.Materials[0].Get());
    return params.FindMaterial(NoMat);
}

// The line of a slot that nothing takes: the slot, the source, what its
// parameter file declares and that the library has no material of the name.
std::string NoMaterialLine(const SMeshSource& source, const CMwId& slot)
{
    std::string declared;
    for (const CMwNodRef& ref : source.Params.Materials)
        declared += (declared.empty() ? "\"" : ", \"") +
                    SlotName(static_cast<const CPlugMaterialUserInst*>(ref.Get())->Name) + "\"";
    return "no Material takes the slot \"" + SlotName(slot) + "\" of " + ImporterFiles_EnginePath(source.Relative) +
           ": " + ImporterFiles_EnginePath(source.Relative.parent_path() / ParamFileName(source.Relative)) +
           (declared.empty() ? " declares no Material" : " declares " + declared) +
           " and the material library has no material \"" + SlotName(slot) + "\"";
}

// A slot that no Material takes keeps its name, which the export looks up in
// the material library. When the library has no material of that name either
// and the solid model draws the slot, the import stops here with one line
// that says what the parameter file offered; a slot that is not drawn (of a
// collision part, or used by no polygon) is only noted, as before.
bool BindMaterials(const SMeshCommand& command, SMeshSource& source)
{
    std::unordered_set<const CMwNod*> drawn;
    CollectDrawnMeshes(static_cast<CPlugModel*>(source.Model.Get())->GetModelTree(), drawn);
    std::unordered_set<const CMwNod*> seen; // a mesh placed again is listed again
    bool bound = true;
    for (CMwNod* nod : source.Meshes)
    {
        CPlugModelMesh* mesh = static_cast<CPlugModelMesh*>(nod);
        const bool first = seen.insert(nod).second;
        CFastBuffer<u32> used;
        CPlugModelTools::MeshGetUsedMaterialSlots(mesh, &used);
        for (u32 s = 0; s < mesh->GetMaterialCount(); s++)
        {
            if (mesh->MaterialSlots[s].MaterialUser.Get())
                continue; // bound by its reader already, or as another placement of the mesh
            const CMwId id = mesh->MaterialSlots[s].Id;
            if (CPlugMaterialUserInst* material = MaterialForSlot(source.Params, id))
                mesh->SetMaterialUser(s, material);
            else if (used[s] && drawn.count(nod) && !command.Library.Find(id, nullptr))
            {
                if (first)
                    command.Fail(NoMaterialLine(source, id));
                bound = false;
            }
            else
                command.Note("no Material for the slot \"" + SlotName(id) + "\" of " +
                             ImporterFiles_EnginePath(source.Relative));
        }
        if (command.Options.LogMeshStats)
            command.Note("mesh: " + std::to_string(mesh->GetVertexCount()) + " vertices, " +
                         std::to_string(mesh->GetPolyCount()) + " polygons, " +
                         std::to_string(mesh->GetMaterialCount()) + " materials");
    }
    return bound;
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
// It comes last: the conversion takes the source model, which nothing reads
// afterwards, so that its meshes are worked on without copies.
bool BuildSolidModel(const SMeshCommand& command, SMeshSource& source, std::vector<SMeshOutput>& outputs)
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
    // The collected meshes point into the model, which the conversion lets go.
    source.Meshes.Clear();
    source.Locations.Clear();
    CPlugSolid2Model* solid = ModelTree_ConvertToSolid2Model(std::move(source.Model), &params, command.ReaderLog);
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
std::optional<u64> LoadCreationTime(CSystemFid* fid)
{
    CMwNod* previous = nullptr;
    // Only the time is wanted: the old model's visuals are let go as they are
    // read, so that its geometry is never held whole.
    const bool hadReadMode = PlugSolid2Model_SetReadWithoutGeometry(true);
    const bool loaded = fid && CSystemArchiveNod_LoadNodFromFidParametrized(&previous, fid, SystemLoadMode_Full);
    PlugSolid2Model_SetReadWithoutGeometry(hadReadMode);
    if (!loaded)
        return std::nullopt;
    previous->AddRef();
    std::optional<u64> time;
    if (const CPlugSolid2Model* old = MwNod_Cast<CPlugSolid2Model>(previous))
        time = old->CreationTime;
    previous->Release();
    return time;
}

// The old solid model stores its time after all of its geometry, so it is
// read through to reach it: read before the source is read and the new model
// built, it is let go before either takes its memory, instead of being held
// beside the new model at its save. Only a file that the save may
// replace is read, as the save would (not a FIFO, nor a link out of the user
// folder).
void ReadOldCreationTime(SMeshCommand& command, const fs::path& relative)
{
    command.OldSolid = relative.parent_path() / (relative.stem().string() + SolidSuffix);
    command.OldSolidTime.reset();
    const CImporterFrame& frame = *command.Frame;
    const fs::path path = frame.GetUserFolder() / command.OldSolid;
    if (ImporterFiles_WhyNotReplaceable(path, frame.GetRealUserFolder()).empty() &&
        ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Regular)
        command.OldSolidTime = LoadCreationTime(ImporterUserFolder_Fid(command.OldSolid));
}

// The built solid model takes the time read before its source was built;
// another one (an output a caller adds) reads its old file now.
void KeepCreationTime(const SMeshCommand& command, const fs::path& relative, CMwNod* nod)
{
    CPlugSolid2Model* solid = MwNod_Cast<CPlugSolid2Model>(nod);
    if (!solid)
        return;
    const std::optional<u64> time =
        relative == command.OldSolid ? command.OldSolidTime : LoadCreationTime(ImporterUserFolder_Fid(relative));
    if (time)
        solid->CreationTime = *time;
}

bool SaveOutput(const SMeshCommand& command, const fs::path& relative, CMwNod* nod, CImporterOutputSet& outputs)
{
    KeepCreationTime(command, relative, nod);
    return command.Frame->SaveNod(outputs, relative, nod);
}

// Nothing of a run uses its solid model after the save unless another output
// (an item) refers to it; the shapes are made from the source model. Such a
// solid model lets each visual go once it is written, so that its copies of a
// mesh placed many times are not all held beside the saved image.
void SpendSolidModelOnSave(const std::vector<SImporterMeshFile>& files)
{
    CPlugSolid2Model* solid = nullptr;
    for (const SImporterMeshFile& file : files)
        if (CPlugSolid2Model* found = MwNod_Cast<CPlugSolid2Model>(file.Nod.Get()); found && !solid)
            solid = found;
        else if (!MwNod_Cast<CPlugSurface>(file.Nod.Get()))
            return;
    if (solid)
        solid->SpendVisualsOnSave = 1;
}

// Every output of a source is checked before the first is written, and a
// write that fails midway takes back what the run wrote before it: either every
// output (textures included) is as the run made it, or all are as they were.
bool WriteOutputs(const SMeshCommand& command, const fs::path& relative, const std::vector<SImporterMeshFile>& files)
{
    const CImporterFrame& frame = *command.Frame;
    const fs::path folder = relative.parent_path();
    const fs::path native = frame.GetUserFolder() / folder;
    const std::string folderName = ImporterFiles_EnginePath(folder.empty() ? "." : folder);
    if (!ImporterFiles_IsInside(native, frame.GetRealUserFolder()))
        return command.Fail("cannot create the output folder " + folderName +
                            ": it lies outside the user folder (through a symbolic link)");
    const EImporterFileKind folderKind = ImporterFiles_Kind(native, nullptr);
    if (folderKind != EImporterFileKind::Missing && folderKind != EImporterFileKind::Folder)
        return command.Fail("cannot create the output folder " + folderName);
    bool writable = true;
    for (const SImporterMeshFile& file : files)
        writable = frame.CanReplace(folder / file.Name) && writable;
    if (!writable)
        return false;
    CImporterOutputSet written(frame.GetUserFolder());
    std::string why;
    bool saved = written.MakeFolder(folder, &why);
    if (!saved)
        command.Fail("cannot create the output folder " + folderName + ": " + why);
    // A broken texture fails the source, but its mesh is still written; a
    // texture that cannot be written fails the whole run.
    SImporterTextures textures{&frame, folder, &command.Library, command.Options.Textures, &written};
    bool writeFailed = !saved;
    if (saved)
        saved = ImporterTextures_Import(textures, command.BuiltMaterials, &writeFailed);
    SpendSolidModelOnSave(files);
    for (size_t i = 0; i < files.size() && !writeFailed; i++)
        writeFailed = !SaveOutput(command, folder / files[i].Name, files[i].Nod.Get(), written);
    return frame.Finish(written, !writeFailed) && saved;
}

// The road of one source up to its outputs: everything is built before
// anything is written, so that a failure leaves every output as it was.
bool BuildSource(const SMeshCommand& command, SMeshSource& source, std::vector<SMeshOutput>& outputs)
{
    const fs::path& relative = source.Relative;
    if (!ReadParams(command, source))
        return false;
    ApplyMeshPreset(command, source);
    if (!ReadModel(command, source))
        return false;
    ReportUnusedLights(command, source);
    CPlugModelTree* root = static_cast<CPlugModel*>(source.Model.Get())->GetModelTree();
    if (!ModelTree_GroupLodMeshesByName(root, nullptr, 0, 0, command.ReaderLog))
        return command.Fail("bad levels of detail in " + ImporterFiles_EnginePath(relative));
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter(), source.Meshes, source.Locations);
    if (!BindMaterials(command, source))
        return false;

    for (const auto& [prefix, suffix] : {std::pair{SocketPrefix, ".Shape.hvk"}, {TriggerPrefix, "Trigger.Shape.hvk"}})
        if (CPlugSurface* surface = BuildShape(command, source, prefix))
        {
            outputs.push_back({suffix, CMwNodRef(surface)});
            surface->Release();
        }
    return BuildSolidModel(command, source, outputs);
}

// Keeps large blocks on the heap over its scope (ClassicMem_KeepLargeBlocksOnHeap).
struct SLargeBlocksOnHeap
{
    SLargeBlocksOnHeap() : Previous(ClassicMem_KeepLargeBlocksOnHeap(true)) {}
    ~SLargeBlocksOnHeap() { ClassicMem_KeepLargeBlocksOnHeap(Previous); }
    SLargeBlocksOnHeap(const SLargeBlocksOnHeap&) = delete;
    SLargeBlocksOnHeap& operator=(const SLargeBlocksOnHeap&) = delete;
    const bool Previous;
};

} // namespace

CImporterMeshRoad::CImporterMeshRoad(const CImporterFrame& frame)
    : Command(std::make_unique<SMeshCommand>()), ReaderLog(std::make_unique<CMeshReaderLog>(frame.GetOutput()))
{
    Command->Frame = &frame;
    Command->ReaderLog = ReaderLog.get();
}

CImporterMeshRoad::~CImporterMeshRoad() = default;

bool CImporterMeshRoad::Start(bool carSkin)
{
    Command->CarSkinRoad = carSkin;
    return ReadOptions(Command->Frame->GetOptions(), *Command) && LoadLibrary(*Command);
}

bool CImporterMeshRoad::IsSource(const std::filesystem::path& path)
{
    return IsMeshSource(path);
}

bool CImporterMeshRoad::Build(const std::filesystem::path& relative, std::vector<SImporterMeshFile>& files)
{
    Command->Built.clear();
    Command->BuiltMaterials.clear();
    if (!CheckSourceName(*Command, relative))
        return false;
    // The outputs hold all they need: the source model is let go when this
    // returns, before they are saved, so that a large model and its saved
    // image are not held at once.
    // A car skin's outputs go into its zip, not over files of the user folder.
    Command->OldSolid.clear();
    Command->OldSolidTime.reset();
    if (!Command->CarSkinRoad)
        ReadOldCreationTime(*Command, relative);
    // The read and the conversion make and free blocks of the model's size
    // stage after stage; the textures and the save, after them, go back to
    // blocks of their own. Declared before the source, so that the source's
    // pages are free when they are handed back.
    const SLargeBlocksOnHeap largeBlocks;
    SMeshSource source;
    source.Relative = relative;
    std::vector<SMeshOutput> outputs;
    if (!BuildSource(*Command, source, outputs))
        return false;
    for (const SMeshOutput& output : outputs)
        files.push_back({relative.stem().string() + output.Suffix, output.Nod});
    Command->Built = relative;
    Command->BuiltMaterials = source.Params.Materials;
    return true;
}

bool CImporterMeshRoad::Write(const std::filesystem::path& relative, const std::vector<SImporterMeshFile>& files)
{
    const std::string stem = relative.stem().string();
    if (relative != Command->Built)
        return Command->Fail("the outputs of " + ImporterFiles_EnginePath(relative) + " were not built");
    for (const SImporterMeshFile& file : files)
        if (file.Name.compare(0, stem.size(), stem) != 0)
            return Command->Fail("an output of " + ImporterFiles_EnginePath(relative) + " is not named after it");
    return WriteOutputs(*Command, relative, files);
}

const SImporterMaterialLib& CImporterMeshRoad::GetLibrary() const
{
    return Command->Library;
}

const SPlugTextureOptions& CImporterMeshRoad::GetTextureOptions() const
{
    return Command->Options.Textures;
}
