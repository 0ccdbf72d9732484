#pragma once
// The road of a mesh source up to its outputs, as the Mesh command takes it
// and the commands that import meshes share it (StaticObject, Item, CarSkin):
// the command line's mesh options, the material library, the source's
// parameter file, the reader of its extension (ModelReaders.h), its LOD
// groups, its collision shapes and its solid model; then, for a command that
// saves the outputs beside the source, its textures and its files, checked
// before the first is written and taken back together on failure. Every
// failure is one line naming the file.
//
//     Car.Mesh.hvk           the solid model
//     Car.Shape.hvk          the "_socket_..." sub-meshes as one collision surface
//     CarTrigger.Shape.hvk   the "_trigger_..." sub-meshes likewise

#include "MwNodRef.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CImporterFrame;
class CMeshReaderLog;
struct SImporterMaterialLib;
struct SMeshCommand;
struct SPlugTextureOptions;

// One output of a source: its file name ("Car.Mesh.hvk") and its nod.
struct SImporterMeshFile
{
    std::string Name;
    CMwNodRef Nod;
};

class CImporterMeshRoad
{
public:
    explicit CImporterMeshRoad(const CImporterFrame& frame);
    ~CImporterMeshRoad();

    // The command line's options (as the frame read them) and the material
    // library.
    // carSkin: the car-skin road (the 3DS reader takes no materials of its own).
    bool Start(bool carSkin);
    // Whether the file is a source of the readers (".dae", ".3ds", ".fbx").
    static bool IsSource(const std::filesystem::path& path);
    // The outputs of one source below the work folder, named after its stem
    // (its parameter file, its materials, its collision shapes); nothing is
    // written.
    bool Build(const std::filesystem::path& relative, std::vector<SImporterMeshFile>& files);
    // The files of the source (Build's, and any the caller adds, each named
    // after the source's stem) and its textures, saved in the source's folder
    // below the user folder: every output is checked before any is written.
    // False after the failure's line.
    bool Write(const std::filesystem::path& relative, const std::vector<SImporterMeshFile>& files);

    const SImporterMaterialLib& GetLibrary() const;
    const SPlugTextureOptions& GetTextureOptions() const;

private:
    std::unique_ptr<SMeshCommand> Command;
    std::unique_ptr<CMeshReaderLog> ReaderLog;
};
