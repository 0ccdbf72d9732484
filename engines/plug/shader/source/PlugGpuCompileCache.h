#pragma once
// CPlugGpuCompileCache: the precompiled binaries of one GPU program for every
// context it was built in, kept in a ".GpuCache.Hvk" object file beside the
// program (below the System engine's root folder, same relative path). A
// context is a list of defines (name and text) with the profile version and
// the shader-debug state; a lookup takes the first context that matches the
// program's byte for byte.
//
// Caches are only read: nothing in this program writes or extends them, but
// the chunks are written in the form they are read. A cache made for another
// content format or platform is cleared in place (with a message box that
// never waits) the first time it is checked, and then matches nothing.
//
// Names read from a cache become file identifiers only when they stay below
// one of the five root folders: no drive, no leading separator, no empty,
// "." or ".." component. Other names are dropped with a log line.
//
// Main thread only.

#include "FastString.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugFileGPU.h"

#include <vector>

constexpr u32 PlugClassId_GpuCompileCache = 0x09053000u;
// The content format this program reads.
constexpr u32 PlugGpuCompileCache_Format = 44;
// The newest version of the two versioned chunks.
constexpr u32 PlugGpuCompileCache_ChunkVersion = 8;

struct SGpuCacheSource
{
    CSystemFid* File = nullptr; // never stored
    u64 Stamp = 0xFFFFFFFFFFFFFFFFull;
    u64 LastWrite = 0;
};

struct SGpuCacheInclude
{
    CSystemFid* File = nullptr;
    u64 Time = 0;
};

struct SGpuCacheContext
{
    u32 Word0 = 0xFFFFFFFFu;
    u16 Version = 0;
    u32 FirstDefine = 0;
    u32 DefineCount = 0;
    u32 CodeOffset = 0;
    u32 CodeSize = 0;
    u32 Word1 = 0;
    u32 Flag = 0;
    u32 Debug = 0;
    u32 RecordIndex = 0xFFFFFFFFu;
    // Not stored: the define or code range lies outside the cache's tables, so
    // the context is never matched nor read.
    bool OutOfRange = false;
};

struct SGpuCompileCacheContent
{
    u32 Format = PlugGpuCompileCache_Format;
    u32 Platform = 5;
    u32 Invalid = 0;
    u32 Reserved = 0;
    u64 Stamp = 0;
    std::vector<SGpuCacheSource> Sources{SGpuCacheSource()};
    std::vector<SGpuCacheInclude> Includes;
    CFastString Name;
    std::vector<u16> Versions;
    u32 HasDefineNames = 0;
    std::vector<CMwId> DefineNames;
    std::vector<SGpuCacheContext> Contexts;
    std::vector<SGpuDefine> Defines;
    std::vector<u8> Code;
    u32 LegacyWord = 0xFFFFFFFFu;
    u32 CacheWord = 0xFFFFFFFFu;
    std::vector<SGpuCompileRecord> CompileRecords; // never stored
};

class CPlugGpuCompileCache : public CPlug
{
    MW_DECLARE_CLASS(CPlugGpuCompileCache, CPlug)
public:
    CPlugGpuCompileCache();
    ~CPlugGpuCompileCache() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Copies the legacy word into the contexts, marks the contexts whose ranges
    // lie outside the tables (one log line), takes the file's time.
    void OnArchiveLoaded() override;
    // The base behaviour, then one dependency per include.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;

    // 1 found, 0 not.
    static u32 FindBinary(const SGpuBinaryRequest& request, SGpuBinaryResult& result);
    // The define names; answers whether the cache had them.
    u32 GetContextDefineNames(std::vector<CMwId>& out) const;
    // 1 when the content had to be cleared (another format or platform).
    u32 CheckVersion(CSystemFid* programFile, CPlugFileGPU* program, u32 platform, u32 arg);
    // Marks the contexts whose ranges lie outside the tables; their count.
    u32 MarkOutOfRangeContexts();

    SGpuCompileCacheContent& GetContent() { return *Content; }

    // Fields after those of CPlug, in order.
    SGpuCompileCacheContent* Content; // owned
    u64 FileTime = 0;

private:
    void ArchiveContexts(CClassicArchive* archive, u32 version);
    void ArchiveHeader(CClassicArchive* archive, u32 version);
    void ReadOldContexts(CClassicArchive* archive, u32 form);
    void ArchiveDefinesAndCode(CClassicArchive* archive);
    void ReadOldIncludes(CClassicArchive* archive, u32 version);
    void AddInclude(CSystemFid* file, u64 time);
};

// Finds, loads, checks and keeps the program's cache in slot; the cache file
// (none when the program has neither a file nor a name).
CSystemFid* PlugGpuCompileCache_GetForProgram(CMwNodRef& slot, CPlugFileGPU* program, u32 platform, u32 version,
                                              u32 arg);
// Only with a cache folder installed: GetForProgram with the device platform;
// true when the slot then holds a cache.
bool PlugGpuCompileCache_EnsureForProgram(CMwNodRef& slot, CPlugFileGPU* program);
// Forgets the installed cache folder and releases its container (none in this
// program). The Plug engine's shut-down.
void PlugGpuCompileCache_UninstallFolder();

// Process-wide state.
struct SPlugGpuCacheState
{
    bool Enabled = true;
    CSystemFids* Folder = nullptr; // an installed cache folder, or none
    CMwNodRef FolderContainer;
    u16 FolderVersion = 0;
    u32 NoCacheCounter = 0;
    u32 NoMatchCounter = 0;
};
SPlugGpuCacheState& PlugGpuCompileCache_GetState();

// A cache name that may become a file identifier: root name (":data:\") and
// a path below it without drive, leading separator, empty, "." or ".."
// components. Null (with a log line naming what) otherwise, or when no System
// engine stands.
CSystemFid* PlugGpuCompileCache_FidFromName(const CFastStringInt& name, const char* what);
// A relative name (program names of combination and fixed-stage programs):
// the same rules without the root part.
bool PlugGpuCompileCache_IsSafeRelativeName(const CFastStringIntView& name);
