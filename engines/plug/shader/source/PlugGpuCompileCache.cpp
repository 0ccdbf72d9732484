/*
 * Finds the precompiled binary that fits a program's defines, by way of a cache file loaded on
 * demand. FindBinary starts the path: GetForProgram fills the caller's slot, CheckVersion accepts
 * or empties the content, and the contexts are then compared with the request. ArchiveChunk brings
 * several chunk layouts into one content structure, in which contexts are mere index ranges into
 * shared define and code tables, so the ranges have to be checked before they are used. The
 * switch, the optional folder and the message counters live in one process-wide State.
 */
#include "PlugGpuCompileCache.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringFormat.h"
#include "MwMemberTable.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemFile.h"
#include "SystemParametrization.h"
#include "SystemParametrizationStack.h"
#include "SystemPath.h"
#include "gpu/GpuDevice.h"
#include "windows/WinStandIn.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr u32 LoadFlags = 7;
// Each of the two lookup messages is logged at most ten times per run.
constexpr u32 MessageCounterLimit = 20;
// Characters of define lists kept in the no-match report. The same number serves for the reserve
// and for the cut; the syntax warning is added after the cut and comes on top.
constexpr u32 ReportRoom = 4096;
// The stamp of programs made by the vertex generator, which have neither a
// file nor combination files: 17 September 2014, 17:00.
constexpr u64 GeneratorTimeStamp = 130554468000000000ull;
// The folder name of each platform below the root: empty for all of them.
constexpr const char* PlatformFolderName = "";

SPlugGpuCacheState State;

// Counts one occurrence of a limited message; true when it is to be logged.
bool CountMessage(u32& counter)
{
    if (counter < MessageCounterLimit)
    {
        // Steps of two use up the limit of 20 after ten messages: the counter values 0, 2, ... 18
        // pass, and the tenth message leaves 20.
        counter += 2;
        return true;
    }
    // A suppressed message adds one, so a counter of 25 means ten messages logged and five held
    // back.
    counter++;
    return false;
}

void FlushLog()
{
    if (CClassicLog* log = ClassicLog_Get())
        log->Flush(true);
}

void LogFlushed(const CFastString& line)
{
    ClassicLog_LogLine(line.GetText());
    FlushLog();
}

void AppendFidName(CFastString& out, const CSystemFid* fid)
{
    if (!fid)
    {
        out.Append("??");
        return;
    }
    CFastStringInt name;
    fid->GetFullName(name, false, false);
    CFastString utf8;
    name.GetUtf8(utf8);
    out.Append(utf8);
}

// The request and the candidates are both printed in this "name=text" form, so the two lists in
// the report can be compared directly.
void AppendDefine(CFastString& out, CMwId name, const CFastString& text)
{
    name.AppendTextTo(&out, false);
    out.Append("=");
    out.Append(text);
}

// One component of a name below a root: no drive, not empty, not "." or "..".
template <class Unit>
bool IsSafeComponent(const Unit* text, u32 length)
{
    if (length == 0)
        return false;
    // Only the exact names "." and ".." are refused; "..." or ".x" pass.
    if ((length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.'))
        return false;
    // A colon is refused at any position, not just after a drive letter, so both "C:" and "a:b"
    // fail.
    for (u32 i = 0; i < length; i++)
        if (text[i] == ':')
            return false;
    return true;
}

bool IsSafePath(const u16* text, u32 length)
{
    if (length == 0)
        return false;
    u32 start = 0;
    // The loop runs one step past the end so that the last component is checked as well; the
    // length test comes first and keeps text[length] from being read. For "a\b" the checks fall at
    // i = 1 and i = 3. A leading, doubled or trailing separator yields an empty component, which
    // fails the whole path.
    for (u32 i = 0; i <= length; i++)
    {
        if (i < length && text[i] != '\\' && text[i] != '/')
            continue;
        if (!IsSafeComponent(text + start, i - start))
            return false;
        start = i + 1;
    }
    return true;
}

// minItemBytes is the least space one stored item takes, for example 16 for a source with its two
// 64-bit values. It has to follow the layout when a chunk's item changes.
u32 ReadCount(CClassicArchive* archive, u32 minItemBytes)
{
    u32 count = 0;
    PlugArchive_ReadCount(archive, &count, minItemBytes);
    return count;
}

// The full name of a file as a root name and the path below that root; empty
// when it lies under none.
void RootedName(const CSystemFid* fid, CFastStringInt& out)
{
    out.Clear();
    CSystemEngine* engine = SystemEngine_Get();
    if (!fid || !engine)
        return;
    fid = fid->ResolveAlias();
    // The roots are tried in index order and the first that contains the file wins. The result,
    // such as ":data:\" plus the relative path, is the form PlugGpuCompileCache_FidFromName takes
    // apart again.
    for (u32 i = 0; i < SystemFidRoot_Count; i++)
    {
        CFastStringInt relative;
        if (engine->GetRoot(i) && fid->GetRelativeName(relative, engine->GetRoot(i)))
        {
            out.SetAscii(SystemEngine_RootNames[i], u32(std::strlen(SystemEngine_RootNames[i])));
            out.Append(relative);
            return;
        }
    }
}

// The file is dereferenced at once, so callers filter out null first. LastWrite keeps its default
// of 0 if the time is not filled in.
SGpuCacheSource SourceOf(CSystemFid* fid)
{
    SGpuCacheSource source;
    source.File = fid;
    source.Stamp = 0; // the file layer records no stamp of its own
    CFastStringInt name;
    fid->GetFullName(name, false, false);
    CSystemFile::GetWriteTime(name.GetView(), &source.LastWrite);
    return source;
}

// The cache's shader database folder, and the "*.sdb" files in it. They are
// not ours: this program never writes them, so they are only named in the
// log, never deleted.
void ReportShaderDatabase(CSystemFid* cacheFile)
{
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFids* root = engine ? engine->GetRoot(SystemFidRoot_Resource) : nullptr;
    CFastStringInt relative;
    if (!root || !cacheFile || !cacheFile->GetRelativeName(relative, root))
        return;
    CFastStringInt folder;
    root->GetFullName(folder, false);
    SystemPath_TrimTrailingSeparators(folder);
    folder.AppendAscii("\\");
    CFastStringInt first;
    // Moves the first component out of the relative path and into first, so that the suffix can go
    // onto that folder alone: "Shaders\Sub\X.GpuCache.Hvk" leads to "Shaders_SDB\" with "Sub"
    // below it.
    SystemPath_PopFirstComponent(relative, first);
    SystemPath_TrimTrailingSeparators(first);
    folder.Append(first);
    folder.AppendAscii("_SDB\\");
    // The rest of the path is the folder part of what follows the first
    // component (the cache file's own name is not a folder).
    CFastStringInt rest;
    SystemPath_GetFolder(relative.GetView(), rest);
    folder.Append(rest);
    CFastBuffer<CFastStringInt> names;
    static const u16 Pattern[] = {'*', '.', 's', 'd', 'b'};
    CSystemFile::ListFolder(folder.GetView(), names, CFastStringIntView(Pattern, 5));
    CFastString line("[Plug] Shader database files kept (not written by this program): ");
    CFastString utf8;
    folder.GetUtf8(utf8);
    line.Append(utf8);
    for (const CFastStringInt& name : names)
    {
        line.Append(" ");
        name.GetUtf8(utf8);
        line.Append(utf8);
    }
    ClassicLog_LogLine(line.GetText());
}

} // namespace

// The content is allocated here and freed in the destructor; the methods dereference it without a
// null test, so it has to exist for the whole life of the nod.
CPlugGpuCompileCache::CPlugGpuCompileCache() : Content(new SGpuCompileCacheContent())
{
}

CPlugGpuCompileCache::~CPlugGpuCompileCache()
{
    delete Content;
}

MW_DEFINE_CLASS(CPlugGpuCompileCache, PlugClassId_GpuCompileCache, MwClass_Creatable, "GpuCache.Hvk");

// Chunks 0 to 6 can only be read. Writing goes through 7 (contexts), 8 (header) and 9, so a new
// field belongs in one of those behind a higher version number.
MW_DEFINE_CHUNKS(CPlugGpuCompileCache,
    {0x09053000, MwChunk_ReadOnly},
    {0x09053001, MwChunk_ReadOnly},
    {0x09053002, MwChunk_ReadOnly},
    {0x09053003, MwChunk_ReadOnly},
    {0x09053004, MwChunk_ReadOnly},
    {0x09053005, MwChunk_ReadOnly},
    {0x09053006, MwChunk_ReadOnly},
    {0x09053007, MwChunk_ReadWrite},
    {0x09053008, MwChunk_ReadWrite},
    {0x09053009, MwChunk_ReadWrite});

void CPlugGpuCompileCache::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    SGpuCompileCacheContent& c = *Content;
    // Starts as the newest version, and ArchiveChunkVersion gets its address. The layout helpers
    // branch on the value it holds afterwards.
    u32 version = PlugGpuCompileCache_ChunkVersion;
    switch (chunkId)
    {
        case 0x09053000:
            // Exactly one source is set up before index 0 is used, whatever the list held before.
            c.Sources.assign(1, SGpuCacheSource());
            archive->DoNat64(&c.Sources[0].Stamp);
            archive->DoNat64(&c.Sources[0].LastWrite);
            break;
        case 0x09053001:
        {
            archive->DoString(&c.Name);
            // The second string is read only to move past it; without the read the following word
            // would come from the wrong position.
            CFastString dropped;
            archive->DoString(&dropped);
            archive->DoNat32(&c.LegacyWord);
            break;
        }
        case 0x09053002:
            ReadOldContexts(archive, 2);
            ArchiveDefinesAndCode(archive);
            break;
        case 0x09053003:
            archive->DoNat32(&c.Format);
            break;
        case 0x09053004:
        {
            archive->DoNat32(&c.Format);
            // This layout holds 32 bits of the stamp. Going through a local variable sets the
            // upper half of the 64-bit field to 0 on reading.
            u32 stamp = u32(c.Stamp);
            archive->DoNat32(&stamp);
            c.Stamp = stamp;
            break;
        }
        case 0x09053005:
        case 0x09053006:
            // The two chunks differ in a single word per context, the debug state, which only form
            // 6 carries. The 0 given to ReadOldIncludes selects file references instead of names.
            ReadOldContexts(archive, chunkId == 0x09053005 ? 5 : 6);
            ArchiveDefinesAndCode(archive);
            ReadOldIncludes(archive, 0);
            break;
        case 0x09053007:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveContexts(archive, version);
            break;
        case 0x09053008:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveHeader(archive, version);
            break;
        case 0x09053009:
            // This chunk consists of its version alone, counted from 0; no content follows it.
            version = 0;
            ArchiveChunkVersion(archive, chunkId, &version);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugGpuCompileCache::ReadOldContexts(CClassicArchive* archive, u32 form)
{
    std::vector<SGpuCacheContext>& contexts = Content->Contexts;
    // Replaces the list with default contexts, which matters for fields these layouts lack:
    // Version stays 0, so FindBinary can match such a context only for a profile version of 0, and
    // RecordIndex stays at its "none" value.
    contexts.assign(ReadCount(archive, 20), SGpuCacheContext());
    for (SGpuCacheContext& context : contexts)
    {
        archive->ReadNat32(&context.FirstDefine);
        archive->ReadNat32(&context.DefineCount);
        archive->ReadNat32(&context.CodeOffset);
        archive->ReadNat32(&context.CodeSize);
        // Forms 5 and 6 have two more words here, which are read and discarded to keep the flag
        // behind them in place.
        if (form >= 5)
        {
            u32 dropped = 0;
            archive->ReadNat32(&dropped);
            archive->ReadNat32(&dropped);
        }
        archive->ReadBool(&context.Flag);
        if (form == 6)
            archive->ReadNat32(&context.Debug);
    }
}

// Shared by the old and the versioned context chunks. The defines come before the code, and both
// tables are replaced as a whole on reading, since the contexts address them by position.
void CPlugGpuCompileCache::ArchiveDefinesAndCode(CClassicArchive* archive)
{
    SGpuCompileCacheContent& c = *Content;
    if (archive->IsWriting)
    {
        archive->WriteNat32(u32(c.Defines.size()));
        for (SGpuDefine& define : c.Defines)
        {
            define.Name.Archive(archive);
            archive->DoString(&define.Text);
        }
        archive->WriteNat32(u32(c.Code.size()));
        // An empty vector may have no storage behind data(), so the transfer is skipped for a size
        // of 0.
        if (!c.Code.empty())
            archive->DoData(c.Code.data(), u32(c.Code.size()));
        return;
    }
    c.Defines.assign(ReadCount(archive, 8), SGpuDefine());
    for (SGpuDefine& define : c.Defines)
    {
        define.Name.Archive(archive);
        archive->DoString(&define.Text);
    }
    c.Code.assign(ReadCount(archive, 1), 0);
    if (!c.Code.empty())
        archive->DoData(c.Code.data(), u32(c.Code.size()));
}

// The version tests follow the order of the stored words, which is not the order of the struct:
// Word1, for instance, comes before Word0. Moving a test changes the file layout.
void CPlugGpuCompileCache::ArchiveContexts(CClassicArchive* archive, u32 version)
{
    SGpuCompileCacheContent& c = *Content;
    std::vector<SGpuCacheContext>& contexts = c.Contexts;
    if (archive->IsWriting)
        archive->WriteNat32(u32(contexts.size()));
    else
        contexts.assign(ReadCount(archive, 24), SGpuCacheContext());
    for (SGpuCacheContext& context : contexts)
    {
        archive->DoNat32(&context.FirstDefine);
        archive->DoNat32(&context.DefineCount);
        archive->DoNat32(&context.CodeOffset);
        archive->DoNat32(&context.CodeSize);
        if (version <= 5)
        {
            u32 dropped = 0;
            archive->DoNat32(&dropped);
            archive->DoNat32(&dropped);
        }
        archive->DoBool(&context.Flag);
        archive->DoNat32(&context.Debug);
        // The profile version is missing in layouts 0 and 1, takes 32 bits in 2 and 3, and 16 bits
        // from 4 on. Narrowing keeps the low half: a stored 70000 would become 4464.
        if (version >= 4)
            archive->DoNat16(&context.Version);
        else if (version >= 2)
        {
            u32 wide = context.Version;
            archive->DoNat32(&wide);
            context.Version = u16(wide);
        }
        if (version >= 3)
            archive->DoNat32(&context.Word1);
        if (version >= 5)
            archive->DoNat32(&context.Word0);
        // Below layout 8 the index keeps 0xFFFFFFFF, which lies beyond the record table, so
        // FindBinary leaves the result's record reset.
        if (version >= 8)
            archive->DoNat32(&context.RecordIndex);
    }
    ArchiveDefinesAndCode(archive);
    if (version >= 7)
    {
        if (archive->IsWriting)
            archive->WriteNat32(u32(c.DefineNames.size()));
        else
            c.DefineNames.assign(ReadCount(archive, 4), CMwId());
        for (CMwId& name : c.DefineNames)
            name.Archive(archive);
        // Kept apart from the list itself, because a stored list may be empty: the flag tells
        // "stored, with no names" from "not stored at all".
        c.HasDefineNames = 1;
    }
    else
        c.HasDefineNames = 0;
    // Up to layout 5 the includes close this chunk; the header chunk carries them from its own
    // version 6 on. The two version numbers belong to different chunks and are read separately.
    if (version <= 5 && !archive->IsWriting)
        ReadOldIncludes(archive, version);
}

// Version 0 stores file references; later ones store a rooted name, which is checked before it
// becomes a file.
void CPlugGpuCompileCache::ReadOldIncludes(CClassicArchive* archive, u32 version)
{
    const u32 count = ReadCount(archive, 12);
    for (u32 i = 0; i < count; i++)
    {
        CSystemFid* file = nullptr;
        if (version == 0)
            archive->DoFid(&file);
        else
        {
            CFastStringInt name;
            archive->ReadStringInt(&name);
            if (name.GetLength() != 0)
                file = PlugGpuCompileCache_FidFromName(name, "include");
        }
        // The time is read even if the name was empty or dropped, because the next entry starts
        // behind it. AddInclude then ignores the null file.
        u64 time = 0;
        archive->ReadNat64(&time);
        AddInclude(file, time);
    }
}

// Keeps the list free of null and of repeated files. The first entry wins: the same file added
// with time 5 and then 9 keeps 5.
void CPlugGpuCompileCache::AddInclude(CSystemFid* file, u64 time)
{
    if (!file)
        return;
    for (const SGpuCacheInclude& include : Content->Includes)
        if (include.File == file)
            return;
    Content->Includes.push_back(SGpuCacheInclude{file, time});
}

// Reads and writes with the same sequence of calls, so their order is the file format. A field
// that the given version lacks is set to a fixed value or left as it was, depending on the branch.
void CPlugGpuCompileCache::ArchiveHeader(CClassicArchive* archive, u32 version)
{
    SGpuCompileCacheContent& c = *Content;
    const bool writing = archive->IsWriting != 0;
    archive->DoNat32(&c.Format);
    if (version >= 4)
        archive->DoNat32(&c.Platform);
    else
        c.Platform = 0;
    if (version >= 7)
        archive->DoBool(&c.Invalid);
    else
        c.Invalid = 0;
    if (version >= 5)
        archive->DoNat64(&c.Stamp);
    else
    {
        // Before version 5 only the low 32 bits of the stamp are stored.
        u32 stamp = u32(c.Stamp);
        archive->DoNat32(&stamp);
        c.Stamp = stamp;
    }
    // From version 3 on the sources are a counted list; earlier layouts hold exactly one without a
    // count, hence the single entry set up before index 0 is used.
    if (version >= 3)
    {
        if (writing)
            archive->WriteNat32(u32(c.Sources.size()));
        else
            c.Sources.assign(ReadCount(archive, 16), SGpuCacheSource());
        for (SGpuCacheSource& source : c.Sources)
        {
            // The file is not part of the stored data; CheckVersion later replaces the list with
            // sources that name their files.
            if (!writing)
                source.File = nullptr;
            archive->DoNat64(&source.Stamp);
            archive->DoNat64(&source.LastWrite);
        }
    }
    else
    {
        if (!writing)
            c.Sources.assign(1, SGpuCacheSource());
        archive->DoNat64(&c.Sources[0].Stamp);
        archive->DoNat64(&c.Sources[0].LastWrite);
    }
    archive->DoString(&c.Name);
    // Only versions 0 and 1 store this word. The value set for later ones tells OnArchiveLoaded
    // that there is nothing to copy into the contexts.
    if (version <= 1)
        archive->DoNat32(&c.LegacyWord);
    else if (!writing)
        c.LegacyWord = 0xFFFFFFFFu;
    if (writing)
        archive->WriteNat32(u32(c.Versions.size()));
    else
        c.Versions.assign(ReadCount(archive, version == 0 ? 4 : 2), 0);
    // Version 0 stores these items in 32 bits and the others in 16, which is why the count above
    // is read with 4 or 2 bytes per item.
    for (u16& item : c.Versions)
    {
        if (version == 0)
        {
            u32 wide = item;
            archive->DoNat32(&wide);
            item = u16(wide);
        }
        else
            archive->DoNat16(&item);
    }
    if (version >= 6)
    {
        if (writing)
        {
            archive->WriteNat32(u32(c.Includes.size()));
            for (SGpuCacheInclude& include : c.Includes)
            {
                CFastStringInt name;
                // A file below none of the roots gives an empty name. The entry is still written
                // with its time, so the count stays right, and reading skips it.
                RootedName(include.File, name);
                archive->WriteStringInt(name);
                archive->WriteNat64(include.Time);
            }
        }
        else
        {
            // AddInclude appends and drops repeats, so the old list has to go first. The result
            // can be shorter than the stored count.
            c.Includes.clear();
            const u32 count = ReadCount(archive, 12);
            for (u32 i = 0; i < count; i++)
            {
                CFastStringInt name;
                archive->ReadStringInt(&name);
                u64 time = 0;
                archive->ReadNat64(&time);
                if (name.GetLength() != 0)
                    AddInclude(PlugGpuCompileCache_FidFromName(name, "include"), time);
            }
        }
    }
    if (version >= 8)
        archive->DoNat32(&c.CacheWord);
}

// Sets the flag anew for all contexts, so it may be called again after the tables change. The sums
// are made in 64 bits: a first define of 0xFFFFFFFF with a count of 2 gives 0x100000001, where 32
// bits would wrap to 1 and pass. A range that ends exactly at the table's size is accepted.
u32 CPlugGpuCompileCache::MarkOutOfRangeContexts()
{
    u32 count = 0;
    for (SGpuCacheContext& context : Content->Contexts)
    {
        context.OutOfRange = u64(context.FirstDefine) + context.DefineCount > Content->Defines.size() ||
                             u64(context.CodeOffset) + context.CodeSize > Content->Code.size();
        count += context.OutOfRange ? 1 : 0;
    }
    return count;
}

void CPlugGpuCompileCache::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    SGpuCompileCacheContent& c = *Content;
    // The word belongs to the header data and its targets to the context data, so the copy waits
    // until loading is over and does not depend on the order of the chunks. Resetting the word
    // keeps a second call from overwriting Word0.
    if (c.LegacyWord != 0xFFFFFFFFu)
    {
        for (SGpuCacheContext& context : c.Contexts)
            context.Word0 = c.LegacyWord;
        c.LegacyWord = 0xFFFFFFFFu;
    }
    if (const u32 bad = MarkOutOfRangeContexts())
    {
        CFastString line("[Plug] GPU binary cache ");
        AppendFidName(line, Fid);
        line.Append(": ");
        FastString_AppendNatural(line, bad);
        line.Append(" contexts lie outside the cache's tables and are ignored");
        ClassicLog_LogLine(line.GetText());
    }
    // A cache without a file keeps its FileTime.
    if (Fid)
    {
        CFastStringInt name;
        Fid->GetFullName(name, false, false);
        CSystemFile::GetWriteTime(name.GetView(), &FileTime);
    }
}

void CPlugGpuCompileCache::ApplyParametrization(const CSystemParametrization* current,
                                                CSystemParametrization* recorder,
                                                CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    // Null means that the caller collects no dependencies; the base class has had its turn by
    // then.
    if (!dependencies)
        return;
    for (const SGpuCacheInclude& include : Content->Includes)
        dependencies->Add(SFileDependency{include.File, false});
}

// The list is copied in both cases, so callers go by the returned flag and not by whether out is
// empty.
u32 CPlugGpuCompileCache::GetContextDefineNames(std::vector<CMwId>& out) const
{
    out = Content->DefineNames;
    return Content->HasDefineNames;
}

// Judges the cache by content format and platform. The sources are gathered to be recorded in the
// content; their times play no part in the verdict.
u32 CPlugGpuCompileCache::CheckVersion(CSystemFid* programFile, CPlugFileGPU* program, u32 platform, u32)
{
    SGpuCompileCacheContent& c = *Content;
    std::vector<SGpuCacheSource> sources;
    // There are three origins: a program file is its own single source, a combination has one
    // source per file that is present, and a generated program gets the fixed time stamp without a
    // file.
    if (programFile)
        sources.push_back(SourceOf(programFile));
    else if (program && program->CombinationName.GetLength() != 0)
    {
        for (CMwNod* fid : program->CombinationFids)
            if (fid)
                sources.push_back(SourceOf(static_cast<CSystemFid*>(fid)));
    }
    else
        sources.push_back(SGpuCacheSource{nullptr, 0, GeneratorTimeStamp});

    // Doubles as the verdict: an empty text means accepted. The format is tested first, so a cache
    // with format 43 and another platform reports only "Version Changed (Cached=43, Expected=44)".
    char reason[128] = {};
    if (c.Format != PlugGpuCompileCache_Format)
        std::snprintf(reason, sizeof(reason), "Version Changed (Cached=%u, Expected=%u)", c.Format,
                      PlugGpuCompileCache_Format);
    else if (c.Platform != platform)
        std::snprintf(reason, sizeof(reason), "Platform Changed ?!");
    // The expected values are stored before the verdict is acted on. A cleared cache therefore
    // passes the next check, the box does not come up again for it, and GetForProgram does not
    // drop it from the slot for its platform.
    c.Format = PlugGpuCompileCache_Format;
    c.Platform = platform;
    c.Invalid = 0;
    c.Sources = sources;
    if (reason[0] == 0)
        return 0;

    char text[1024];
    std::snprintf(text, sizeof(text),
                  "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n"
                  "!!!!  Gpu Pre-Compiled cache is cleared due to  !!!!\r\n"
                  "!!!!  %s  !!!!\r\n"
                  "!!!!               PLEASE USE RIGHT PRE-COMPILED SHADERS                 !!!!\r\n"
                  "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n",
                  reason);
    // Nobody waits for the box: it goes to the log as well.
    ClassicLog_LogLine(text);
    WinMessageBox_Show(text, "!! Wrong Pre-Compiled GPU Shaders !!", WinMessageBox_Ok);
    FlushLog();
    // Contexts, defines and code are emptied together, since a context left behind would point
    // into tables that are gone. The nod itself stays in the slot and matches nothing.
    c.Name.Clear();
    c.Versions.clear();
    c.Includes.clear();
    c.Contexts.clear();
    c.Defines.clear();
    c.Code.clear();
    c.HasDefineNames = 0;
    return 1;
}

// Looks up one binary. The slot belongs to the caller and keeps the loaded cache between lookups;
// a miss returns 0 with the result already reset, so no code from an earlier request remains in
// it.
u32 CPlugGpuCompileCache::FindBinary(const SGpuBinaryRequest& request, SGpuBinaryResult& result)
{
    result.Code.clear();
    result.Word1 = 0;
    result.Word2 = 0xFFFFFFFFu;
    result.Record.Reset();
    // Any nonzero index counts as 1, because the stored debug word is compared for equality.
    const u32 debug = PlugFileGPU_GetState().ShaderDebugIndex != 0 ? 1 : 0;
    if (!request.CacheSlot)
        return 0;
    CPlugFileGPU* program = request.Program;
    CSystemFid* cacheFile = PlugGpuCompileCache_GetForProgram(*request.CacheSlot, program, request.Profile.Platform,
                                                              request.Profile.Version, 0);
    CPlugGpuCompileCache* cache = static_cast<CPlugGpuCompileCache*>(request.CacheSlot->Get());
    if (!cache)
    {
        if (CountMessage(State.NoCacheCounter))
        {
            CFastString line("!!! No GPU binary cache found: \"");
            AppendFidName(line, cacheFile);
            line.Append("\" !!!");
            LogFlushed(line);
        }
        return 0;
    }
    SGpuCompileCacheContent& c = *cache->Content;
    c.Versions.clear();
    // Done before each search, as the content can be changed through GetContent. The loops below
    // index the define and code tables on the strength of this flag alone.
    cache->MarkOutOfRangeContexts();

    // The last define of the request takes no part in the comparison: four defines are matched
    // against contexts with three. The test for 0 avoids wrapping, so requests with no define and
    // with one both look for a context without defines.
    const u32 n = request.DefineCount ? request.DefineCount - 1 : 0;
    for (const SGpuCacheContext& context : c.Contexts)
    {
        if (context.OutOfRange || context.Version != request.Profile.Version || context.Debug != debug ||
            context.DefineCount != n)
            continue;
        bool same = true;
        for (u32 i = 0; i < n && same; i++)
        {
            const SGpuDefine& stored = c.Defines[context.FirstDefine + i];
            const SGpuContextDefine& asked = request.Defines[i];
            // Defines are compared by position, so "A=1, B=2" does not match "B=2, A=1". Equal
            // lengths are required before memcmp reads that many bytes, and a request without a
            // text pointer matches nothing.
            same = stored.Name == asked.Name && asked.Text && stored.Text.GetLength() == asked.Text->GetLength() &&
                   std::memcmp(stored.Text.GetText(), asked.Text->GetText(), stored.Text.GetLength()) == 0;
        }
        if (!same)
            continue;
        result.Code.assign(c.Code.begin() + context.CodeOffset, c.Code.begin() + context.CodeOffset + context.CodeSize);
        if (context.RecordIndex < c.CompileRecords.size())
            result.Record = c.CompileRecords[context.RecordIndex];
        // The program's include list is replaced only on a hit; after a miss it stays as it was.
        program->IncludeFiles.clear();
        for (const SGpuCacheInclude& include : c.Includes)
            program->IncludeFiles.push_back(include.File);
        result.Word1 = context.Word1;
        result.Word2 = c.CacheWord;
        return 1;
    }

    // Tested before the report is built, so that later misses do not pay for the text. The return
    // value is the same with or without a report.
    if (!CountMessage(State.NoMatchCounter))
        return 0;
    CFastString report;
    report.Reserve(ReportRoom);
    for (u32 i = 0; i < n; i++)
    {
        if (i)
            report.Append(", ");
        AppendDefine(report, request.Defines[i].Name, request.Defines[i].Text ? *request.Defines[i].Text : CFastString());
    }
    report.Append("\nCandidates(");
    FastString_AppendNatural(report, u32(c.Contexts.size()));
    report.Append(") : ");
    for (const SGpuCacheContext& context : c.Contexts)
    {
        report.Append("\n    ");
        // Such a context still gets its line, left blank, because its define range must not be
        // indexed. The number of lines thus agrees with the count printed above.
        if (context.OutOfRange)
            continue;
        for (u32 i = 0; i < context.DefineCount; i++)
        {
            if (i)
                report.Append(", ");
            const SGpuDefine& define = c.Defines[context.FirstDefine + i];
            AppendDefine(report, define.Name, define.Text);
        }
    }
    // The report has room for this many characters; the rest is cut.
    if (report.GetLength() > ReportRoom)
        report.Truncate(ReportRoom);
    if ((program->Flags & 1) == 0)
        report.Append("\r\n\t!! WARNING: MISSING new \"//ContextDefineBegin\" syntax in source file\r\n\t=> #define "
                      "order is dependant of #include aggregation !!");
    CFastString line("None of ");
    FastString_AppendNatural(line, u32(c.Contexts.size()));
    line.Append(" contexts in GPU binary cache match current context #defines:");
    LogFlushed(line);
    line.Set("    ");
    line.Append(report);
    LogFlushed(line);
    auto logFile = [](const CSystemFid* fid) {
        CFastString fileLine("    ");
        AppendFidName(fileLine, fid);
        LogFlushed(fileLine);
    };
    // A program with a file of its own is named by that file; otherwise the files it was combined
    // from are listed.
    if (program->Fid)
        logFile(program->Fid);
    else
        for (CMwNod* fid : program->CombinationFids)
            if (fid)
                logFile(static_cast<CSystemFid*>(fid));
    return 0;
}

bool PlugGpuCompileCache_IsSafeRelativeName(const CFastStringIntView& name)
{
    return IsSafePath(name.Text, name.Length);
}

CSystemFid* PlugGpuCompileCache_FidFromName(const CFastStringInt& name, const char* what)
{
    CSystemEngine* engine = SystemEngine_Get();
    const u16* text = name.GetText();
    const u32 length = name.GetLength();
    for (u32 i = 0; engine && i < SystemFidRoot_Count; i++)
    {
        const char* rootName = SystemEngine_RootNames[i];
        const u32 rootLength = u32(std::strlen(rootName));
        // The name has to be longer than the root name, so ":data:\" on its own is refused. Roots
        // that the engine does not have are passed over.
        if (length <= rootLength || !engine->GetRoot(i))
            continue;
        bool same = true;
        for (u32 k = 0; k < rootLength && same; k++)
        {
            // Only A to Z in the given name are folded, and the root name is taken as it stands,
            // so ":Data:\x" fits ":data:\".
            const u16 a = text[k] >= 'A' && text[k] <= 'Z' ? u16(text[k] + 32) : text[k];
            same = a == u16(rootName[k]);
        }
        if (!same)
            continue;
        // Leaves the loop instead of trying the next root: a name such as ":data:\..\x" has found
        // its root and goes straight to the log line below.
        if (!IsSafePath(text + rootLength, length - rootLength))
            break;
        return engine->CreateFidByPath(engine->GetRoot(i), CFastStringIntView(text + rootLength, length - rootLength));
    }
    CFastString utf8;
    name.GetUtf8(utf8);
    ClassicLog_LogLinef("[Plug] GPU binary cache: %s name dropped (not below a root folder): \"%s\"", what,
                        utf8.GetText());
    return nullptr;
}

// The returned file and the slot are separate answers: a file may come back while the slot stays
// empty, which means the place is known but no cache was loaded from it.
CSystemFid* PlugGpuCompileCache_GetForProgram(CMwNodRef& slot, CPlugFileGPU* program, u32 platform, u32, u32 arg)
{
    if (!State.Enabled)
    {
        slot.Set(nullptr);
        return nullptr;
    }
    CSystemFid* programFile = program->Fid ? program->Fid->ResolveAlias() : nullptr;
    CFastStringInt programName;
    const char* subFolder = nullptr;
    // The combination name goes before the fixed stage name. Name and subfolder are used for the
    // path only when the program has no file.
    if (program->CombinationName.GetLength() != 0)
    {
        programName = program->CombinationName;
        subFolder = "Combi\\";
    }
    else
    {
        programName.SetUtf8(program->FixedStageName.GetText(), program->FixedStageName.GetLength());
        subFolder = "Fixed\\";
    }
    if (!programFile && programName.GetLength() == 0)
        return nullptr;

    // A cache held for another platform or marked invalid is dropped here, so that the code below
    // tries its file again.
    if (CPlugGpuCompileCache* held = static_cast<CPlugGpuCompileCache*>(slot.Get());
        held && (held->Content->Platform != platform || held->Content->Invalid))
        slot.Set(nullptr);

    CSystemFid* cacheFile = slot.Get() ? slot.Get()->Fid : nullptr;
    if (!cacheFile)
    {
        CSystemEngine* engine = SystemEngine_Get();
        CSystemFids* root = engine ? engine->GetRoot(SystemFidRoot_Resource) : nullptr;
        if (!root)
            return nullptr;
        CFastStringInt relative;
        if (programFile)
        {
            // The cache path is the program's path relative to the resource root; a program file
            // outside it can have no cache.
            if (!programFile->GetRelativeName(relative, root))
                return nullptr;
        }
        else
        {
            // The name comes from the program and not from a known file, so it is checked before
            // it becomes part of a path: "..\x" is refused.
            if (!PlugGpuCompileCache_IsSafeRelativeName(programName.GetView()))
            {
                CFastString utf8;
                programName.GetUtf8(utf8);
                ClassicLog_LogLinef("[Plug] GPU program name refused for its binary cache: \"%s\"", utf8.GetText());
                return nullptr;
            }
            relative.SetAscii(subFolder, u32(std::strlen(subFolder)));
            relative.Append(programName);
        }
        // The suffix is appended and replaces no extension: "a.txt" becomes "a.txt.GpuCache.Hvk".
        relative.AppendAscii(".GpuCache.Hvk");
        // An installed folder takes the place of the resource root; the relative path below it
        // stays the same.
        if (State.Folder)
            cacheFile = engine->CreateFidByPath(State.Folder, relative.GetView());
        else
        {
            // The platform folder name is empty: the cache lies at the
            // program's own relative path.
            CFastStringInt path;
            if (PlatformFolderName[0] != 0)
            {
                path.SetAscii(PlatformFolderName, u32(std::strlen(PlatformFolderName)));
                path.AppendAscii("\\");
            }
            path.Append(relative);
            cacheFile = engine->CreateFidByPath(root, path.GetView());
        }
        if (cacheFile && cacheFile->Exists())
        {
            // The load runs under the default parametrization instead of the caller's. Push and
            // pop form a pair, so nothing may return between them.
            CSystemParametrization_PushDefault();
            ArchiveNod_LoadTypedFromFid(slot, cacheFile, LoadFlags, PlugClassId_GpuCompileCache);
            CSystemParametrization_PopCurrent();
        }
    }
    // Also runs for a cache that was already in the slot, so the sources are refreshed on every
    // call that gets this far. The database files are listed only when the content was just
    // cleared.
    if (CPlugGpuCompileCache* cache = static_cast<CPlugGpuCompileCache*>(slot.Get()))
        if (cache->CheckVersion(programFile, program, platform, arg) == 1)
            ReportShaderDatabase(cacheFile);
    return cacheFile;
}

// Without an installed folder the answer is false even if the slot already holds a cache.
bool PlugGpuCompileCache_EnsureForProgram(CMwNodRef& slot, CPlugFileGPU* program)
{
    if (!State.Folder)
        return false;
    PlugGpuCompileCache_GetForProgram(slot, program, GpuDevice_GetProfile().Platform, State.FolderVersion, 0);
    return slot.Get() != nullptr;
}

void PlugGpuCompileCache_UninstallFolder()
{
    if (!State.FolderContainer.Get())
        return;
    // No container of this program installs a cache folder; one that did
    // would register its entries again here.
    State.Folder = nullptr;
    // The container goes last: Folder is a plain pointer that keeps nothing alive, so it is
    // cleared before the reference is released.
    State.FolderContainer.Set(nullptr);
}

// Hands out the live state and not a copy; a change to Enabled or Folder takes effect at the next
// lookup.
SPlugGpuCacheState& PlugGpuCompileCache_GetState()
{
    return State;
}

MW_DEFINE_NO_MEMBERS(CPlugGpuCompileCache);
