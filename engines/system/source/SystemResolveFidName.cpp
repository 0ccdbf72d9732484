// The resolution of reference names (CSystemPackManager::ResolveFidName and
// the steps built on it), the safety rules for names read from files, the
// content copy of fids and the dependency check of object files.
#include "SystemResolveFidName.h"

#include "ClassicBufferFile.h"
#include "FastString.h"
#include "PlugFileClassTable.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderFile.h"
#include "SystemFids.h"
#include "SystemFile.h"
#include "SystemPackDesc.h"
#include "SystemPackManager.h"
#include "SystemPath.h"

#include <cstdint>

namespace
{

constexpr char AlternativeSeparator = ';';
constexpr char AddressPrefix[] = "@0x";
// Counts the characters of the prefix without its terminating zero, so it has to change together
// with AddressPrefix.
constexpr u32 AddressPrefixLength = 3;
constexpr char DuplicateContext[] = "<skin>";

bool IsSeparator(u16 c)
{
    return c == '\\' || c == '/';
}

// Calls visit(text, length) for each non-empty alternative of name, in order,
// until it answers true; answers whether one did.
template <class TVisit>
bool ForEachAlternative(const CFastString& name, TVisit visit)
{
    // The visitor gets a pointer into the name itself, with no zero after the alternative, so it
    // must go by the length.
    const char* text = name.GetText();
    const u32 length = name.GetLength();
    u32 start = 0;
    // The loop runs one step past the last character so that the final alternative, which no
    // separator closes, is visited too. "a;;b" gives "a" and then "b"; the empty piece between the
    // separators is passed over.
    for (u32 i = 0; i <= length; i++)
    {
        if (i < length && text[i] != AlternativeSeparator)
            continue;
        if (i > start && visit(text + start, i - start))
            return true;
        start = i + 1;
    }
    return false;
}

CFastStringInt ToWide(const char* text, u32 length)
{
    CFastStringInt wide;
    wide.SetUtf8(text, length);
    return wide;
}

u32 HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return u32(c - '0');
    if (c >= 'a' && c <= 'f')
        return u32(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return u32(c - 'A' + 10);
    // 16 is no digit value, so the caller can test for anything from 16 up as "not a hexadecimal
    // digit".
    return 16;
}

// "@0x" and the hexadecimal address of a live fid: that fid. The address is
// only compared with the set of live nods, never read. A second "0x" is
// accepted, as the C library's "%p" writes one.
CSystemFid* ParseFidAddress(const char* text, u32 length)
{
    // Text that is nothing but the prefix is turned away as well: at least one character must
    // follow it.
    if (length <= AddressPrefixLength || CFastStringView(text, AddressPrefixLength).Compare(AddressPrefix, AddressPrefixLength) != 0)
        return nullptr;
    u32 i = AddressPrefixLength;
    if (length >= i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    // This counts the digits left after the optional second "0x". "@0x0x" has none and is refused,
    // and with an 8-byte pointer more than 16 are refused, so the shifts below never push a digit
    // out of the address.
    if (i == length || length - i > 2 * sizeof(uintptr_t))
        return nullptr;
    uintptr_t address = 0;
    for (; i < length; i++)
    {
        const u32 digit = HexDigit(text[i]);
        if (digit >= 16)
            return nullptr;
        // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        address = (address << 4) | digit;
    }
    const void* pointer = reinterpret_cast<const void*>(address);
    // The address comes from text and may be any number, so this test must stay ahead of the cast
    // and the IsA call, which use the object behind it.
    if (!address || !CMwNod_IsValidNod(pointer))
        return nullptr;
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(pointer));
    return nod->IsA(SystemClassId_Fid) ? static_cast<CSystemFid*>(nod) : nullptr;
}

bool IsDotName(const CFastString& name)
{
    return name.GetLength() == 1 && name.GetText()[0] == '.';
}

bool BeginsWithStar(const CFastString& name)
{
    return name.GetLength() != 0 && name.GetText()[0] == '*';
}

// A folder reference that may be looked up in a pack: no "*", not ".", no
// ";", ending with a backslash.
bool IsPlainFolderName(const CFastString& name)
{
    // The length test has to precede the look at the last character: for an empty name, length - 1
    // would wrap around to the largest u32.
    return !BeginsWithStar(name) && !IsDotName(name) && name.FindChar(AlternativeSeparator) == FastString_NotFound &&
           name.GetLength() != 0 && name.GetText()[name.GetLength() - 1] == '\\';
}

} // namespace

// Safety of names read from files.

bool SystemPackName_IsSafeRelativePath(CFastStringIntView path, bool folderForm)
{
    const u16* text = path.GetText();
    const u32 length = path.GetLength();
    if (length == 0)
        return false;
    u32 start = 0;
    for (u32 i = 0; i <= length; i++)
    {
        // The end of the text closes a component just as a separator does, so the last name is
        // checked like the others.
        if (i < length && !IsSeparator(text[i]))
            continue;
        // One separator may end a folder path.
        if (i == length && start == length && folderForm)
            break;
        // With folderForm, "a\b\" passes: "a" and "b" are checked, then start and i are both 4,
        // the length, and the loop ends. In "a\\b" the empty piece between the two separators
        // still arrives here, as does the one before a leading separator.
        if (!SystemPath_IsSafeName(CFastStringIntView(text + start, i - start)))
            return false;
        start = i + 1;
    }
    return true;
}

bool SystemPackName_IsSafeRootedPath(CFastStringIntView path, bool folderForm)
{
    const u16* text = path.GetText();
    const u32 length = path.GetLength();
    u32 rest = 0;
    if (length >= 3 && text[0] == ':')
    {
        // ":name:\" with a name of letters only.
        u32 i = 1;
        while (i < length && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
            i++;
        // Refuses an empty root name ("::\") and a name with no colon and separator after it. The
        // bound on i + 1 comes before both reads, so neither goes past the end of the text.
        if (i == 1 || i + 1 >= length || text[i] != ':' || !IsSeparator(text[i + 1]))
            return false;
        // The first character after the root's separator. For ":user:\a", i stops at 5, the second
        // colon, and rest is 7, where "a" stands.
        rest = i + 2;
    }
    else if (length >= 3 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) &&
             text[1] == ':' && IsSeparator(text[2]))
        rest = 3;
    else
        return false;
    // Only the root itself was given, such as "C:\". The relative check refuses an empty path, so
    // this case is settled before it.
    if (rest == length)
        return folderForm;
    return SystemPackName_IsSafeRelativePath(CFastStringIntView(text + rest, length - rest), folderForm);
}

// Resolution.

CSystemFid* CSystemPackManager::ResolveWithoutPack(const CFastString& name, u32 classId, bool* notFound)
{
    // The engine may be null here. Addresses of fids still resolve then, since only the path
    // lookup needs it.
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFid* result = nullptr;
    ForEachAlternative(name, [&](const char* text, u32 length) {
        result = ParseFidAddress(text, length);
        if (result)
            return true;
        // Not an address of a fid: the same text as a path under the roots.
        const CFastStringInt wide = ToWide(text, length);
        if (!engine || !SystemPackName_IsSafeRootedPath(wide.GetView(), false))
            return false;
        bool ambiguous = false;
        // Without a class the path is looked up as written; with one, the search goes by stem and
        // class. An ambiguous match is not reported here, unlike in ResolveInFolder.
        result = classId == MwClassId_None ? engine->GetFidByPath(nullptr, wide.GetView(), false)
                                           : engine->FindFidByStem(nullptr, wide.GetView(), classId, &ambiguous);
        return result != nullptr;
    });
    *notFound = result == nullptr;
    return result;
}

CSystemFid* CSystemPackManager::ResolveInFolder(CSystemPackDesc* pack, CSystemFids* folder, const CFastString& name,
                                                u32 classId, bool* notFound)
{
    CSystemFid* result = nullptr;
    ForEachAlternative(name, [&](const char* text, u32 length) {
        const CFastStringInt wide = ToWide(text, length);
        // An unsafe alternative is skipped rather than ending the search, so a later one in the
        // same name can still answer.
        if (!SystemPackName_IsSafeRelativePath(wide.GetView(), false))
            return false;
        bool ambiguous = false;
        CSystemFid* fid = folder->FindFidByStem(wide.GetView(), classId, &ambiguous);
        // Ambiguity is reported but does not reject the match: the fid that the search returned
        // goes on to the test below.
        if (ambiguous)
        {
            if (CSystemEngine* engine = SystemEngine_Get())
            {
                // The alternative is appended by length because it may be followed by the rest of
                // the name.
                CFastString text8("duplicate file for ");
                text8.Append(text, length);
                engine->DoReportNodError(DuplicateContext, pack, text8.GetText(), nullptr, true);
            }
        }
        // A fid whose file is absent does not count as found, so for "a;b" the search moves on to
        // "b" when "a" is known but not on disk.
        if (fid && fid->Exists())
            result = fid;
        return result != nullptr;
    });
    *notFound = result == nullptr;
    if (result)
        pack->Touch();
    return result;
}

CSystemFid* CSystemPackManager::ResolvePlainFid(CSystemPackDesc* pack, CSystemFid* fid, const CFastString& name,
                                                u32 classId, bool* notFound)
{
    *notFound = true;
    // The pack is a single file here, so there is nothing to search by name. Only "." or a name
    // beginning with "*" can mean that file, and only when the caller asks for a class and the
    // file's class is known.
    const u32 fidClass = fid->GetClassIdCached();
    if (classId == MwClassId_None || !(BeginsWithStar(name) || IsDotName(name)) || fidClass == MwClassId_None)
        return nullptr;
    if (!SystemPackDesc_ClassDerivesFrom(fidClass, classId))
        return nullptr;
    *notFound = false;
    pack->Touch();
    return fid;
}

bool CSystemPackManager::IsReferenceMissing(const CSystemPackDesc* pack, const CFastString& name, u32 classId) const
{
    // True means that waiting will not help; false leaves the question open, and ResolveFid may
    // then remember the request.
    if (pack->Unavailable)
        return true;
    // A pack that is not there yet: its name still tells a plain media file,
    // which can only stand for itself, and only for a class it has.
    CFastStringInt fileName;
    SystemPath_GetFileNameWithExt(pack->Name.GetView(), fileName);
    // Object files and container classes stay undecided, because the file name alone does not
    // settle what they can answer.
    if (SystemPath_IsHvkFile(fileName.GetView()))
        return false;
    const u32 fileClass = PlugFile_ClassIdFromFileName(fileName.GetView());
    if (fileClass == PlugFile_UnknownClassId || SystemPackDesc_IsContainerClass(fileClass))
        return false;
    // This mirrors the conditions of ResolvePlainFid, with the class taken from the file name.
    // Keep the two in step, or a reference could be given up that would resolve once the pack
    // arrives.
    if (classId != MwClassId_None && (BeginsWithStar(name) || IsDotName(name)))
        return !SystemPackDesc_ClassDerivesFrom(fileClass, classId);
    return true;
}

CSystemFid* CSystemPackManager::ResolveFidName(CSystemPackDesc* pack, const CFastString& name, u32 classId,
                                               bool* outNotFound, bool strict)
{
    bool localNotFound = false;
    // The helpers write through this pointer without testing it, so a caller that passes null gets
    // a local flag instead.
    bool* notFound = outNotFound ? outNotFound : &localNotFound;
    *notFound = false;
    if (!pack)
        return ResolveWithoutPack(name, classId, notFound);
    // Leaves notFound false: a null answer with the flag clear means "not yet", while a null
    // answer with the flag set means that the located pack, or its name, cannot supply the
    // reference.
    if (strict && LocationsEnabled && !pack->HasLocation())
        return nullptr;
    CSystemFids* folder = nullptr;
    CSystemFid* fid = nullptr;
    // At most one of the two is used, and the folder goes first. When both stay null the pack has
    // no place yet and its name must decide.
    pack->GetLocation(&folder, &fid);
    if (folder)
        return ResolveInFolder(pack, folder, name, classId, notFound);
    if (fid)
        return ResolvePlainFid(pack, fid, name, classId, notFound);
    *notFound = IsReferenceMissing(pack, name, classId);
    return nullptr;
}

CSystemFid* CSystemPackManager::ResolveFid(CSystemPackDesc* pack, const CFastString& name, u32 classId,
                                           CSystemFid* defaultFid, CMwNod* requester)
{
    bool notFound = false;
    // The strict pass answers null for a pack without a location while locations are enabled,
    // which gives the missing-pack callback below its chance before any fallback is tried.
    CSystemFid* first = ResolveFidName(pack, name, classId, &notFound, true);
    if (!first && !notFound && OnPackMissing && pack && pack->IsChecksumSet() && pack->Location[2])
        OnPackMissing(pack, nullptr);
    // For packs without a checksum the hook has the last word: its answer replaces the first
    // result, even with null. The notFound flag keeps the value from the first pass.
    if (pack && !pack->IsChecksumSet() && ResolveHook)
        first = ResolveHook(ResolveHookContext, pack, requester, first);

    CSystemFid* answer = nullptr;
    bool fallbackUsed = false;
    // A blocked pack yields the default even when its own fid was found. As notFound is false in
    // that case, the request is still remembered if there is a requester and a default.
    if (BlockFlaggedPacks && pack && pack->Blocked && pack->IsChecksumSet())
        answer = defaultFid;
    else if (first)
        return first;
    else if (defaultFid)
    {
        // The second pass is not strict, so it goes on to GetLocation even without a location. It
        // passes null for the flag so that the first pass alone decides whether the request is
        // remembered.
        CSystemFid* second = ResolveFidName(pack, name, classId, nullptr, false);
        fallbackUsed = second != nullptr;
        answer = second ? second : defaultFid;
    }
    // Remembered so that the reference can be resolved again once the pack
    // is there.
    if (!notFound && requester && answer)
        AddRequest(pack, name, classId, answer, requester, fallbackUsed);
    return answer;
}

CSystemFids* CSystemPackManager::ResolveFolder(CSystemPackDesc* pack, const CFastString& name,
                                               CSystemFids* defaultFolder)
{
    if (!pack || !pack->IsChecksumSet() || !IsPlainFolderName(name))
        return defaultFolder;
    CSystemFids* folder = nullptr;
    CSystemFid* fid = nullptr;
    // The same condition as the strict pass of ResolveFidName; when it holds, both pointers stay
    // null and the pack counts as missing below.
    if (!(LocationsEnabled && !pack->HasLocation()))
        pack->GetLocation(&folder, &fid);
    // A pack located as a single file is not missing, so nothing is requested for it, but it has
    // no folders either and the default is returned.
    if (!folder && !fid && OnPackMissing && pack->Location[2])
        OnPackMissing(pack, nullptr);
    CSystemFids* result = nullptr;
    if (folder)
    {
        const CFastStringInt wide = ToWide(name.GetText(), name.GetLength());
        // Folder form is needed because IsPlainFolderName has already required the closing
        // backslash.
        if (SystemPackName_IsSafeRelativePath(wide.GetView(), true))
            result = folder->GetFolderByPath(wide.GetView(), false);
        if (result)
            pack->Touch();
    }
    // Blocking is applied last, so a blocked pack is still requested or touched above; only its
    // folder is withheld.
    if (BlockFlaggedPacks && pack->Blocked)
        result = nullptr;
    return result ? result : defaultFolder;
}

// Copying content.

namespace
{

bool IsPlainDiskFile(const CSystemFid* fid)
{
    // The loader is compared as well as the file kind: a disk file served by another loader must
    // go through StreamContent, where that loader handles the bytes.
    return fid->IsA(SystemClassId_FidFile) && fid->IsDiskFile() && fid->Loader == &LoaderFile;
}

bool CopyDiskFile(CSystemFid* source, CSystemFid* target)
{
    CFastStringInt from;
    CFastStringInt to;
    source->GetFullName(from, false, false);
    target->GetFullName(to, false, false);
    // Two fids of one file: copying it over itself would only risk it.
    if (from.GetView().IsEqualNoCase(to.GetText(), to.GetLength()))
        return true;
    // Preparation must precede the copy, and the update must follow it, once the new content is in
    // place.
    if (!target->PrepareForWrite())
        return false;
    if (!CSystemFile::CopyFile(from.GetView(), to.GetView(), false, false))
        return false;
    CSystemFile::MakeWritable(to.GetView());
    target->UpdateAfterWrite();
    return true;
}

bool StreamContent(CSystemFid* source, CSystemFid* target)
{
    CSystemFidLoader* sourceLoader = source->Loader;
    // The source is opened before the target is prepared, so a source that cannot be read leaves
    // the target untouched. From here on, each way out has to close it.
    CClassicBuffer* in = sourceLoader ? sourceLoader->Open(source, SystemFidOpen_Read, 0) : nullptr;
    if (!in)
        return false;
    // A memory fid has no folder to make: only disk files must be ready.
    CSystemFidLoader* targetLoader = target->Loader;
    if ((target->IsDiskFile() && !target->PrepareForWrite()) || !targetLoader)
    {
        sourceLoader->Close(source, in);
        return false;
    }
    CClassicBuffer* out = targetLoader->Open(target, SystemFidOpen_Write, 0);
    if (!out)
    {
        sourceLoader->Close(source, in);
        return false;
    }
    bool copied = out->AppendFrom(*in, ClassicBuffer_All);
    // A copy that broke off is not moved over a disk target.
    if (!copied)
        if (CClassicBufferFile* file = dynamic_cast<CClassicBufferFile*>(out))
            file->WriteFailed = 1;
    // The target has to be closed before its result is asked for: with the disk loader, closing
    // can still fail after all bytes were appended, and the copy then counts as failed.
    targetLoader->Close(target, out);
    if (targetLoader == &LoaderFile && !SystemFidLoaderFile_GetLastCloseResult())
        copied = false;
    sourceLoader->Close(source, in);
    if (copied && target->IsDiskFile())
        target->UpdateAfterWrite();
    return copied;
}

} // namespace

bool CSystemFid_CopyContent(CSystemFid* source, CSystemFid* target)
{
    if (!source || !target)
        return false;
    // Aliases are resolved so that two fids standing for one target are recognised; opening the
    // same content for reading and writing at once is avoided this way.
    if (source == target || source->ResolveAlias() == target->ResolveAlias())
        return true;
    // Both sides must be plain disk files for the direct copy. If only one is, the loaders stream
    // the bytes.
    const bool copied = IsPlainDiskFile(source) && IsPlainDiskFile(target) ? CopyDiskFile(source, target)
                                                                           : StreamContent(source, target);
    // After a failed copy the target keeps the class id it had.
    if (copied)
        target->ClassIdCache = source->ClassIdCache;
    return copied;
}

// The dependency check.

namespace
{

// The references of one object file, read without making any nod.
bool ReadReferences(CSystemFid* fid, CFastBuffer<CSystemFid*>& outReferences)
{
    CSystemFidLoader* loader = fid->Loader;
    CClassicBuffer* buffer = loader ? loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
    if (!buffer)
        return false;
    CSystemArchiveNod archive;
    archive.Fid = fid;
    archive.LoadMode = SystemLoadMode_NoNods;
    archive.AttachBuffer(buffer);
    const bool read = archive.ReadHeaderOnly();
    // The archive lets go of the buffer before the loader that opened it closes it. This happens
    // before the read result is tested, so a failed read closes the file too.
    archive.DetachBuffer(false);
    loader->Close(fid, buffer);
    if (!read)
        return false;
    // Table entries without a fid are skipped. Resolving aliases here lets the caller recognise a
    // file it already visited by comparing pointers.
    for (const SSystemArchiveExternal& external : archive.Externals)
        if (external.Fid)
            outReferences.Add(external.Fid->ResolveAlias());
    return true;
}

void AddNameOnce(CFastBuffer<CFastStringInt>& names, const CFastStringInt& name)
{
    // The comparison is exact, so names that differ only in case are both kept.
    for (const CFastStringInt& known : names)
        if (known.GetView().IsEqual(name.GetText(), name.GetLength()))
            return;
    names.Add(name);
}

} // namespace

bool SystemFid_CollectMissingDependencies(CSystemFid* fid, CFastBuffer<CFastStringInt>& outNames,
                                          CFastBuffer<CSystemFid*>* outFids)
{
    CFastBuffer<CSystemFid*> visit;
    if (fid)
        visit.Add(fid->ResolveAlias());
    CFastBuffer<CSystemFid*> references;
    // The list is the work queue and the record of visited files in one, and it grows while it is
    // walked. An index and a fresh Count are therefore needed; Add may move the items. With A
    // referring to B and B back to A, A is found in the list and not added again, so the walk
    // ends.
    for (u32 i = 0; i < visit.Count; i++)
    {
        CSystemFid* file = visit.Items[i];
        const CFastStringInt* fileName = CSystemFid_GetFileName(file);
        // Other files have no references to follow, yet they stay in the list and so reach
        // outFids.
        if (!fileName || !SystemPath_IsHvkFile(fileName->GetView()))
            continue;
        references.Clear();
        // An object file that cannot be read adds no names; it stays among the visited fids.
        if (!ReadReferences(file, references))
            continue;
        for (CSystemFid* reference : references)
        {
            // Only references are tested for existence, not the fid the walk began with.
            if (!reference->Exists())
            {
                CFastStringInt name;
                reference->GetFullName(name, true, true);
                AddNameOnce(outNames, name);
            }
            else if (visit.IndexOf(reference) == 0xFFFFFFFFu)
                visit.Add(reference);
        }
    }
    // Moved out only after the walk, which needs the list until its end.
    if (outFids)
        outFids->MoveFrom(visit);
    // outNames is not cleared at the start, so names already in it make the answer false. Pass an
    // empty buffer to learn about this file alone.
    return outNames.Count == 0;
}

bool SystemArchiveNod_GetMissingDependencies(CFastStringIntView path, CFastBuffer<CFastStringInt>& outNames)
{
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFid* fid = engine ? engine->GetFidByPath(nullptr, path, true) : nullptr;
    // With a buffer that was empty before the call, false and no names means that no fid was
    // found; false with names means missing files.
    if (!fid)
        return false;
    return SystemFid_CollectMissingDependencies(fid, outNames, nullptr);
}
