#pragma once
// The model readers in one table: each source ending with the reader that
// turns such a file into a new CPlugModel, and what the reader takes (the
// file's bytes, the open file for a reader that keeps the text in a buffer of
// its own, or its path for the FBX layer, which opens the file itself).
// Callers pick a reader by a file's ending and name the endings in their
// messages from the same table, so that a reader added here is taken and
// named everywhere at once.

#include <cstdio>
#include <string>

class CClassicBuffer;
class CGameCtnImporterMeshOptions;
class CPlugModel;
class IClassicLog;

enum class EModelReaderTakes
{
    Bytes, // Input.Bytes: the whole file, from its position to its end
    File,  // Input.File, read from its start to its end (or else Input.Bytes)
    Path,  // Input.Path: the file, opened by the reader
};

// What a read is given; each reader uses the members its Takes and its kind
// name.
struct SModelReaderInput
{
    CClassicBuffer* Bytes = nullptr;
    std::FILE* File = nullptr;
    const char* Path = nullptr; // UTF-8
    // The mesh type's options: the FBX layer reads them all; the Collada
    // reader its consolidation settings; the others take no scale of their
    // own (a caller scales their model once, as a whole).
    const CGameCtnImporterMeshOptions* Options = nullptr;
    bool UseMaterials = true;     // 3DS: one material slot per material group
    bool* ReaderFailed = nullptr; // FBX: set when the FBX library itself failed on the file
};

// A new model (reference count 0), or null with the reason written to log
// (which may be null).
using ModelReaderFunction = CPlugModel* (*)(const SModelReaderInput& input, IClassicLog* log);

struct SModelReader
{
    const char* Extension; // lower case, with its dot
    ModelReaderFunction Read;
    EModelReaderTakes Takes;
    bool MeshSource; // the importer's mesh commands take it (OBJ is read by the engine only)
};

// The reader of an extension (".DAE" as ".dae"); null when there is none, or
// when meshSourceOnly and the importer does not take it.
const SModelReader* ModelReaders_Find(const std::string& extension, bool meshSourceOnly);

// The endings of the mesh sources as messages list them: "\".dae\", \".3ds\"
// or \".fbx\"".
std::string ModelReaders_MeshSourceEndings();
