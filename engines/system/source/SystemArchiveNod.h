#pragma once
// CSystemArchiveNod: the reader and writer of object files (the format is in
// SystemObjectFileFormat.h). It is a CClassicArchive that knows the fid being
// read or written, keeps that file's node table and external records, and
// fills in the archive's reference operations: nods (DoNodPtr), fids (DoFid)
// and folders by path (DoFolderByPath).
//
// One object serves one load or one save and is built on the stack:
//
//     CSystemArchiveNod archive;
//     archive.Fid = fid;                 // LoadMode 7: externals loaded as needed
//     CMwNod* nod = nullptr;
//     if (archive.LoadFromFidIfNeeded(&nod)) ...
//
// A load that meets references to other files runs one more object per nested
// load. Saving goes through CSystemArchiveNod_SaveNodToFid (below), which is
// what every importer command ends in.
//
// Loads: every load of an object file installs the read-failure hook of the
// archive layer (CorruptedLoadFromFidException.h) for its duration, so that the
// first short or corrupt read unwinds back to it; the load then fails, its
// stream is closed, and the nods it built are detached and deleted. An index
// outside the node table or the folders read, an unknown class id, a folder of
// the running process, a name that could reach outside its folder: each fails
// the load in the same way. A load never reports success for a file it could
// not read whole.
//
// Saves: the whole file (header, reference table, body) is built in memory
// first and written in one piece through the fid's loader; a disk file is
// written through a temporary file that replaces the target only once it is
// complete, so a save never leaves half a file. SaveToFidIfChanged writes
// nothing when the file on disk already holds the same bytes (its time stamp
// stays).
//
// Ownership: the archive owns BodyBuffer and its tables. The nods a load
// creates belong to whoever references them; the root is attached to its fid
// (which does not count it) and belongs to the caller. The archive does not own
// Fid or TargetFolder.
//
// Threads: loads are meant for the main thread (the folder tree is not
// locked); a load on another thread logs a warning line and goes on.

#include "ClassicArchive.h"
#include "FastBuffer.h"
#include "FastStringInt.h"
#include "SystemArchiveNodIndexMap.h"
#include "SystemObjectFileFormat.h"

class CClassicBufferMemory;
class CMwNod;
class CSystemFid;
class CSystemFids;
class CSystemParamRecorder;
class CSystemParametrization;

// One entry of the node table. Entry 0 is the root nod. The reader's marks
// are single bytes: a large file's table is tens of thousands of entries,
// filled at the header, looked at by every reference and passed over at the
// end of the load, and sixteen bytes an entry keep it a third smaller.
struct SSystemArchiveNode
{
    CMwNod* Nod = nullptr;  // a nod, or a fid (use-file references)
    u32 BodyPosition = 0;   // writer: where the nod's data starts in the body
    u8 Release = 0;         // reader: the nod was created by this reader
    u8 Filled = 0;          // reader: the entry holds its value (which may be null)
    u8 IsFid = 0;           // reader: the value is a fid
};
static_assert(sizeof(SSystemArchiveNode) == 16, "a node table entry fills a quarter of a cache line");

// One external record: a node table entry that stands for another file.
struct SSystemArchiveExternal
{
    CSystemFid* Fid = nullptr;
    CMwNod* Nod = nullptr;
    // Writer: a folder outside the common root (in-process copies only).
    // Reader: the folder the record named.
    CSystemFids* Folder = nullptr;
    u32 FolderIndex = 0;
    u32 NodeIndex = 0;
    u32 UseFile = 0; // 1: the entry is the fid itself; 0: the nod loaded from it
};

// The writer of a built object file's image (CSystemArchiveNod_SaveNodToFidThrough).
using SystemArchiveNodImageWriter = bool (*)(void* context, const u8* data, u32 size, bool* written);

class CSystemArchiveNod : public CClassicArchive
{
public:
    // Version 6, LoadMode 7, SaveMode 8, RewindMemory 1, FilterR 1.
    CSystemArchiveNod();
    // Releases what the load kept (the extra references), frees BodyBuffer.
    ~CSystemArchiveNod() override;

    // Virtual operations of CClassicArchive.
    void DoNodPtr(CMwNod** nod) override;
    void DoFid(CSystemFid** fid) override;
    // arg1: the folder is a dependency of the file (header chunk 0x01001000);
    // arg2: when a load under a parametrization set reads it, the folder is
    // passed through the current set's folder redirects (what was looked at
    // goes to the recorder); arg3 is not used. Paths are relative to the game
    // data folder.
    void DoFolderByPath(CSystemFids** folder, u32 arg1, u32 arg2, u32 arg3) override;
    // The full name of Fid; false when it is not a disk file.
    bool GetSourceName(CFastStringInt& name) override;
    // A reference is its node table index, a u32.
    u32 GetNodRefBytes() const override { return 4; }
    // A nod that cannot store what it holds fails the save it is written in:
    // no file is made rather than one that does not read back.
    void FailWrite() { WriteFailed = 1; }

    // The same with the folder the path is relative to (null: the game data
    // folder).
    void DoFolderByPathFrom(CSystemFids** folder, CSystemFids* base, bool isDependency,
                            bool redirect = false);

    // Loading (Fid and LoadMode set before).
    // False for a null fid or one that is not a disk-file kind; else
    // DoLoadFromFid, under a copy of the current set filtered for the fid's
    // class when that set has active entries.
    bool LoadFromFidIfNeeded(CMwNod** out);
    // The load road: a nod already held by the fid is the result; an object
    // file is read; any other name is imported as a media file.
    bool DoLoadFromFid(CMwNod** out);
    // Fid is a memory fid: its buffer is read as an object file.
    bool LoadFromMemory(CMwNod** out);
    // The header (LoadMode 1), or the header, the reference table and the
    // dependency list (LoadMode 3), from the stream attached as Buffer.
    bool ReadHeaderOnly();
    // The fid at path (relative to folder, or under a root when folder is
    // null), loaded by LoadFromFidIfNeeded; a fid made by this call is deleted
    // again when the load fails.
    static bool LoadFromFileName(const CFastStringIntView& path, CMwNod** out, CSystemFids* folder, u32 loadMode);

    // Saving.
    // The save mode word, Fid from the nod's own fid, then SaveToFidIfChanged
    // or SaveToFid. False when the nod has no fid, or when that fid's set has
    // active entries (a variant made for a parametrization: its file is the
    // base fid's, which the variant's content does not stand for).
    bool DoSave(CMwNod* nod, u32 saveMode, u32 loadMode, bool onlyIfChanged);
    bool SaveToFid(CMwNod* nod);
    bool SaveToFidIfChanged(CMwNod* nod);
    // The whole file into memory, through a memory fid over it made for the
    // save (false when the buffer already has one).
    bool SaveToMemory(CClassicBufferMemory& memory, CMwNod* nod, u32 saveMode);
    // The fid at path (created when missing) becomes the nod's and is saved
    // into; a fid made by this call is deleted again when the save fails.
    static bool SaveToFile(CMwNod* nod, const CFastStringIntView& path, CSystemFids* folder, u32 saveMode,
                           u32 loadMode, bool onlyIfChanged);

    // Fields after the base, in order (the base's FilterR holds 1 for 'R').
    u16 Version = SystemObjectFile_VersionWritten;
    u32 LoadMode = SystemLoadMode_Full;
    u32 Embed = 0;
    u32 KeepAliases = 0;
    u32 CopyMode = SystemCopyMode_None;
    u32 RewindMemory = 1;
    u32 SaveMode = SystemSaveMode_FromFid;
    CSystemFid* Fid = nullptr;
    // A memory image made for a disk file: the folder of that disk file, from
    // which the reference table is counted (also when the image is read back).
    CSystemFids* TargetFolder = nullptr;
    u32 ClassId = 0;
    CFastBuffer<SSystemArchiveExternal> Externals;
    CFastBuffer<SSystemArchiveNode> Nodes;
    CFastBuffer<CSystemFids*> Dependencies;
    u32 RefTableCompressed = 0;
    u32 BodyCompressed = 0;
    CFastBuffer<CSystemFids*> Folders; // reader: by folder number
    // A load under a parametrization set (a disk file of a class that takes
    // one): the set the nods are given (the current one) and the recorder of
    // what they used (owned); both null otherwise.
    const CSystemParametrization* Parametrization = nullptr;
    CSystemParamRecorder* Recorder = nullptr;
    u32 BodySize = 0;
    u32 BodyPosition = 0;
    CClassicBufferMemory* BodyBuffer = nullptr; // owned
    // Read into this nod instead of creating the root (clones into the same nod).
    CMwNod* ReadInto = nullptr;
    // Set by a save that really wrote the file (an unchanged file is not
    // written).
    u32 WroteFile = 0;
    // A writer that takes the built image of an object file in place of the
    // fid's loader (CSystemArchiveNod_SaveNodToFidThrough); null: the loader.
    SystemArchiveNodImageWriter ImageWriter = nullptr;
    void* ImageWriterContext = nullptr;

private:
    // Counts the nods being read or written inside one another.
    class CNestingScope
    {
    public:
        explicit CNestingScope(CSystemArchiveNod* archive);
        ~CNestingScope();
        CNestingScope(const CNestingScope&) = delete;
        CNestingScope& operator=(const CNestingScope&) = delete;
        bool IsAllowed() const;

    private:
        CSystemArchiveNod* Archive;
    };

    // The reference operations, one direction each.
    void WriteNodReference(CMwNod* nod);
    // A nod first met that stays in its own file: its index, and the external
    // record that names the file.
    void WriteExternalNodReference(CMwNod* nod, u32 index);
    CMwNod* ReadNodReference();
    // A new nod of the class, as CMwNod_CreateByClassId makes it; the class
    // last found is kept for the rest of the load (most nods of a file are of
    // the class of the nod before them).
    CMwNod* CreateNodOfClass(u32 classId);
    // In-process copies use fids as they are, not their alias targets.
    bool UsesAliasesAsTheyAre() const;

    // The reading side (SystemArchiveNodLoad.cpp and SystemArchiveNod.cpp).
    bool DoLoad(CMwNod** out);
    bool RunGuardedLoad(CMwNod** out);
    void DeleteBuiltNods(CMwNod* root);
    // In their order, the nods that nothing holds or watches are detached
    // from their fids and deleted.
    static void DeleteFreeNods(const CFastBuffer<CMwNod*>& nods);
    // A nod of a failed load lets go of every nod it refers to through its
    // chunk stream: the stream of a fresh nod of its class is read into it,
    // every reference of it read as none.
    static void DropArchivedReferences(CMwNod* nod);
    void DeleteLoadedExternals();
    bool ReadHeader();
    bool ReadHeaderChunks();
    bool ReadRefTable();
    CSystemFids* FindAnchorFolder(u32 ancestorLevel);
    bool ReadFolderRecords(CSystemFids* anchor, u32 count);
    bool ReadExternal();
    bool ResolveExternals();
    void FillExternalEntries();
    bool ReadBody(CMwNod* root);
    // The root's stream, read whole (the body's chunk loops and their nods).
    bool ReadBodyNods(CMwNod* root);
    // The root is attached to the fid that stands for the current set (a
    // variant, made when missing); a load under a set starts its recorder.
    void AttachRootUnderCurrentSet(CMwNod* root);
    // The set applied to the root, and the loading fid's ParamSet set from
    // what the load used (the default set without a recorder).
    void FinishParametrization();
    // One external record under the current set: its variant, the file
    // redirects, the nod loaded when needed.
    bool ResolveExternal(SSystemArchiveExternal& external);
    // The record's fid (after variant and redirect) as it stands: true when it
    // needs nothing more, with the record set.
    bool TakeResolvedExternal(SSystemArchiveExternal& external, CSystemFid* fid);
    void ReadDependencies();
    bool ImportMedia(CMwNod** out);
    // The end of a media import that keeps its nod.
    bool FinishMediaImport(CMwNod* nod, bool plain, CMwNod** out);
    // A wrapper read from a document is replaced by the nod it wraps (null
    // when it wraps none); any other nod is itself.
    CMwNod* UnwrapLoadedNod(CMwNod* nod);
    // A failed read of the archive's own structure (a bad index, an unknown
    // class): the load fails, through the read-failure hook when one is set.
    void FailRead();
    // madeHere: a nod this load created (the root or one of the body).
    void Hold(CMwNod* nod, bool madeHere = false);
    // Gives the holds back without deleting anything: counts are as the nods'
    // own references make them.
    void DropHolds();

    // The writing side (SystemArchiveNodSave.cpp and SystemArchiveNod.cpp).
    void ResolveSaveMode();
    bool PrepareFolderOnDisk();
    bool BuildBody(CMwNod* root);
    bool BuildImage(CMwNod* root, CClassicBufferMemory& image);
    void WriteHeader(CMwNod* root);
    bool WriteRefTable();
    bool WriteImageToFid(CMwNod* nod, CClassicBufferMemory& image);
    bool WriteImageThroughWriter(CMwNod* nod, CClassicBufferMemory& image);
    bool SaveObjectFile(CMwNod* nod, bool onlyIfChanged);
    bool SaveMediaToFid(CMwNod* nod);
    static bool WriteDependencies(CClassicArchive* archive, void* context);
    void AddCollectedDependencies(CMwNod* root);
    // The folder the reference table is counted from: the file's own, or for
    // a memory file TargetFolder, else the game data folder (null: none).
    CSystemFids* GetFileFolder() const;
    // The node table index of nod, which is added to the table when it is not
    // there yet (*added set then).
    u32 FindOrAddNodeEntry(CMwNod* nod, bool* added);
    void AddNodeEntry(CMwNod* nod);
    // BodyBuffer goes: back to the save buffers when it came from them.
    void DropBodyBuffer();
    // Nodes takes the thread's kept table (empty) when it has none of its own;
    // the destructor hands it back for the next load or save.
    void TakeKeptNodeTable();
    void KeepNodeTable();
    // The writer's node indexes for one body: noted on the nods when no other
    // save notes them (NotesIndexes), else in NodeIndexByPointer.
    class CNodeIndexScope
    {
    public:
        explicit CNodeIndexScope(CSystemArchiveNod* archive);
        ~CNodeIndexScope();
        CNodeIndexScope(const CNodeIndexScope&) = delete;
        CNodeIndexScope& operator=(const CNodeIndexScope&) = delete;

    private:
        CSystemArchiveNod* Archive;
    };

    CSystemFid* Source = nullptr; // the fid whose bytes are read (Fid's alias target)
    CMwNod* Root = nullptr;       // the root being read
    u32 ReadFailed = 0;
    u32 WriteFailed = 0;
    u32 NestingDepth = 0;
    // Reader: every nod of the node table (the root, the nods created, the
    // external nods) is held while the load runs, so that no reference a file
    // makes a nod take and drop can delete a nod the load still points at.
    CFastBuffer<CMwNod*> Held;
    CFastBuffer<CMwNod*> HeldMadeHere;
    // The nods of the body that this load created hold one count each as
    // well; they are the node table's entries marked Release, so the table
    // itself lists them (a nod made fresh always takes its hold).
    u32 HoldsBodyNods = 0;
    u32 CreatedClassId = 0;
    CMwNod* (*CreateCreatedClass)() = nullptr;
    // Reader: the external nods that nested loads of this load read.
    CFastBuffer<CMwNod*> LoadedExternals;
    // Writer: the node table by pointer (the linear search of the format, in
    // constant time).
    CSystemArchiveNodIndexMap NodeIndexByPointer;
    u32 NotesIndexes = 0;
    u32 BodyBufferPooled = 0; // BodyBuffer is one of the save buffers
};

// Saves nod into fid: the nod leaves any other fid, the fid's previous nod is
// detached, nod and fid are attached, then DoSave with load mode 7. The
// importer passes SystemSaveMode_Importer and onlyIfChanged. outWritten (may
// be null) tells whether the file was really written (false for an unchanged
// file and for a failed save).
bool CSystemArchiveNod_SaveNodToFid(CSystemFid* fid, CMwNod* nod, u32 saveMode, bool onlyIfChanged,
                                    bool* outWritten = nullptr);

// As CSystemArchiveNod_SaveNodToFid with onlyIfChanged, but the image of the
// object file is handed to write, which writes it (or finds the same bytes in
// place and answers *written false) as its caller's writes go, and answers
// false when it could not; the fid then learns of the write as after a save
// through its loader. Nothing is made on disk for the fid (its folder
// neither). Only object files (".hvk" names) are saved this way.
bool CSystemArchiveNod_SaveNodToFidThrough(CSystemFid* fid, CMwNod* nod, u32 saveMode,
                                           SystemArchiveNodImageWriter write, void* context,
                                           bool* outWritten = nullptr);

// Reads the fid again into a new nod that stays detached from every fid.
bool CSystemArchiveNod_LoadNodFromFidParametrized(CMwNod** out, CSystemFid* fid, u32 loadMode);

// Reads an object file image from memory: *inOutNod (may be null) is detached
// from its fid, the image is loaded through a memory fid over memory, that fid
// is removed again and the loaded nod attached to the fid the old one had; the
// loaded nod replaces *inOutNod.
bool SystemArchiveNod_LoadFromMemory(CClassicBufferMemory& memory, CMwNod** inOutNod, bool rewind);

// A copy of *inOutNod through an in-memory image (save mode 8, in-process copy
// mode): read back into the same nod with intoSame, else into a new nod that
// replaces *inOutNod (the caller keeps the original's ownership).
bool SystemArchiveNod_CloneThroughMemory(CMwNod** inOutNod, bool intoSame);

// The loader used by the model readers: path is looked up under the game data
// folder (created in the tree when missing), its dependencies are checked (a
// referenced file missing on disk fails the load, one "file not found : " line
// each) and it is loaded; the reasons of a failure go to the calling thread's
// log line. A nod not of expectedClass is released and the load fails.
bool SystemArchiveNod_LoadWithReport(const CFastStringIntView& path, CMwNod** out, u32 expectedClass);

// Installs the object-file header reader of the fids (SystemFid_SetObjectHeaderReader).
// The System engine's start-up calls it; every archive also installs it.
void SystemArchiveNod_InstallHooks();

// The XML form of nods (".hvk.xml"), installed by its module; without it such
// names are neither loaded nor saved.
struct SSystemArchiveNodXmlHooks
{
    // Reads the document of fid into a new nod (*out); false when it cannot.
    bool (*Load)(CSystemFid* fid, CMwNod** out) = nullptr;
    // Writes nod as the document of fid.
    bool (*Save)(CSystemFid* fid, CMwNod* nod) = nullptr;
    // The existing document of fid names a nod-wrapper class (such a file is
    // never overwritten by a save).
    bool (*NamesWrapperClass)(CSystemFid* fid) = nullptr;
};
void SystemArchiveNod_SetXmlHooks(const SSystemArchiveNodXmlHooks& hooks);

// The files a root nod depends on beyond its chunk stream (an item's mesh and
// shapes), answered by the engine that knows the nod's class; a save lists the
// folder of each as a dependency of the file. Null: none is asked.
using SystemArchiveNodDependencyCollector = void (*)(CMwNod* root, CFastBuffer<CSystemFid*>& fids);
void SystemArchiveNod_SetDependencyCollector(SystemArchiveNodDependencyCollector collector);
