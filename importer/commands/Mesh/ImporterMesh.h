#pragma once
// The Mesh command: TorvuImporter Mesh <source> [options].
//
// <source> is a path below the work folder (":user:\Work\"), with "\" or "/"
// between folders; its file name may hold the wildcards "*" and "?", and every
// Collada (".dae"), 3DS (".3ds") or FBX (".fbx") file that matches is imported.
// For each one: its parameter file (the same name ending ".MeshParams.xml") and
// the material library give the materials and the lights (a "Light" replaces
// the parameters of the FBX light node of its name), the reader of its
// extension gives the model, LOD
// groups are made of "_LOD<n>" names, and the outputs are saved in the same
// folder below the user folder (":user:\Sub\Car.dae" for ":user:\Work\Sub\Car.dae"):
//
//     Car.Mesh.hvk           the solid model
//     Car.Shape.hvk          the "_socket_..." sub-meshes as one collision surface
//     CarTrigger.Shape.hvk   the "_trigger_..." sub-meshes likewise
//
// A file is only written when its bytes changed; each one written is reported
// as "Created <path below the user folder>" once all of the source's files are
// written (a write that fails takes back the others: CImporterOutputSet). Options: "/Collection=<name>"
// (checked against the known collections), "/ForceScale=<x>" (replaces the
// reader's scale; a finite number above 0), "/NoWeld", "/NoRemoveDegenPolys",
// "/LogMeshStats", and for the textures its materials name (ImporterTextures.h)
// "/MaxSize=<n>" (the largest side of a texture's top level; a whole number, 0
// for no limit) and "/HqDds" (the slow, better block compressor). A numeric
// option whose text is not such a number is one line and nothing is done.
//
// Any failure is one line naming the file, the source's outputs are left as
// they were, and the command fails (exit code 1) once every source was tried.

#include "MwNodRef.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMeshReaderLog;
class IClassicLog;
struct SImporterArgs;
struct SImporterMaterialLib;
struct SMeshCommand;
struct SPlugTextureOptions;

bool ImporterMesh_Run(const SImporterArgs& args, IClassicLog* output);

// One output of a source: its file name ("Car.Mesh.hvk") and its nod.
struct SImporterMeshFile
{
    std::string Name;
    CMwNodRef Nod;
};

// The Mesh command's road for the commands that pack its outputs instead of
// saving them beside the source (CarSkin): the same folders, options, library,
// readers and conversions, one object per run. Every failure is one line.
class CImporterMeshRoad
{
public:
    explicit CImporterMeshRoad(IClassicLog* output);
    ~CImporterMeshRoad();

    // The folders, the command line's options and the material library.
    // carSkin: the car-skin road (the 3DS reader takes no materials of its own).
    bool Start(const SImporterArgs& args, bool carSkin);
    // Whether the file is a source of the readers (".dae", ".3ds", ".fbx").
    static bool IsSource(const std::filesystem::path& path);
    // The outputs of one source below the work folder, built as the Mesh
    // command builds them (its parameter file, its materials, its collision
    // shapes); nothing is written.
    bool Build(const std::filesystem::path& relative, std::vector<SImporterMeshFile>& files);
    // The Mesh command's import of one source, with more outputs of the
    // caller's beside its own (the item of the StaticObject command): addMore
    // sees the built files and appends its own, named after the source's stem;
    // then every output is checked before any is written, its textures
    // included. False after the failure's line.
    bool Import(const std::filesystem::path& relative,
                const std::function<bool(std::vector<SImporterMeshFile>&)>& addMore);

    const std::filesystem::path& GetUserFolder() const;
    const std::filesystem::path& GetRealUserFolder() const;
    const std::filesystem::path& GetWorkFolder() const;
    const SImporterMaterialLib& GetLibrary() const;
    const SPlugTextureOptions& GetTextureOptions() const;

private:
    std::unique_ptr<SMeshCommand> Command;
    std::unique_ptr<CMeshReaderLog> ReaderLog;
};
