/*
 * Turns relative names into fids and fids back into names. RelFileName_Resolve first refuses names
 * with a drive, then chooses by the start of the name: a dot prefix is read against the reference
 * folders, a leading separator against the search folders, and a bare name against the search
 * folders and then against the reference folder's place below its root. These routes end in
 * RelFileName_FindInFolders, which finds or creates the fid and checks its class.
 * RelFileName_ResolveFid and RelFileName_FindFidIn prepare the folder lists for Resolve, and
 * RelFileName_MakeName goes the opposite way.
 */
#include "RelFileName.h"

#include "FastBuffer.h"
#include "FastMsgArgs.h"
#include "MwClassId.h"
#include "SystemDataRoots.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemPath.h"

namespace
{

const char* const FileNotFound = "File not found: '%1'\r\n";
const char* const WrongFileType = "Wrong file type: '%1'\r\n";
const char* const DataRootNotFound = "Data root not found for '%1'\r\n";
const char* const CannotGoUp = "Cannot go up above folder '%1'\r\n";

// The message goes to the caller's error text and to the engine's error-report
// listener, whichever are there.
void Report(CFastStringInt* errOut, const char* format, const CFastStringIntView& text)
{
    ISystemErrorReportListener* listener = SystemEngine_GetErrorReportListener();
    if (!errOut && !listener)
        return;
    CFastStringInt message;
    FastStringInt_Format1(message, CFastMsgArgs(format, SFastMsgText(text.Text, text.Length)));
    if (errOut)
        errOut->Append(message);
    if (listener)
    {
        CFastString message8;
        message.GetUtf8(message8);
        listener->OnErrorReport(message8.GetText(), message8.GetLength());
    }
}

bool IsSeparator(u16 c)
{
    return c == '\\' || c == '/';
}

// A drive ("C:"), an engine root (":user:"), a stream name: a colon has no
// place in a relative name. So has a share ("\\server\share").
bool NamesDrive(const CFastStringIntView& name)
{
    for (u32 i = 0; i < name.Length; i++)
        if (name.Text[i] == ':')
            return true;
    // A single leading separator is allowed; it marks a name anchored at a data root.
    return name.Length >= 2 && IsSeparator(name.Text[0]) && IsSeparator(name.Text[1]);
}

bool StartsWithUp(const CFastStringInt& path)
{
    static const u16 up[3] = {'.', '.', '\\'};
    return path.GetLength() >= 3 && path.Compare(up, 3, 3) == 0;
}

// How many folders the normalised name climbs above the folder it is read
// against (its leading "..\" components); the ".." inside it are resolved.
u32 CountLeadingUps(const CFastStringInt& normalised)
{
    u32 ups = 0;
    const u16* text = normalised.GetText();
    for (u32 i = 0; i + 3 <= normalised.GetLength() && text[i] == '.' && text[i + 1] == '.' && text[i + 2] == '\\';
         i += 3)
        ups++;
    return ups;
}

bool ClimbsAboveStart(const CFastStringIntView& name)
{
    // "a\..\b" normalises to "b" and stays inside; "a\..\..\b" leaves "..\b" and climbs.
    CFastStringInt path(name);
    return SystemPath_Normalize(path, SystemPathFlags_DotRelative) && StartsWithUp(path);
}

// The first search folder that is folder or lies above it.
CSystemFids* FindContainingRoot(CSystemFids* const* folders, u32 count, const CSystemFids* folder)
{
    // The order of folders decides when one search folder lies inside another.
    for (u32 i = 0; i < count; i++)
        if (folders[i] && folders[i]->IsSameOrParentOf(folder))
            return folders[i];
    return nullptr;
}

// How many folders one may climb from folder before leaving boundary.
u32 DepthBelow(const CSystemFids* folder, const CSystemFids* boundary)
{
    CFastBuffer<CSystemFids*> chain;
    // Without a chain to boundary the answer is 0, so no climb at all is allowed.
    return folder->GetChainTo(boundary, chain) ? chain.Count : 0;
}

// "./a.dds", "../b/c.dds": next to the describing file, within the data root
// that holds it (the drive of its tree when it lies under none).
CSystemFid* ResolveNextToReference(CSystemFids* const* folders, u32 count, CSystemFids* const* refFolders,
                                   u32 refCount, const CFastStringIntView& name, u32 wantedClass, bool quiet,
                                   CFastStringInt* errOut, bool create)
{
    CFastStringInt path(name);
    if (!SystemPath_Normalize(path, SystemPathFlags_DotRelative))
    {
        if (!quiet)
            Report(errOut, FileNotFound, name);
        return nullptr;
    }
    const u32 ups = CountLeadingUps(path);
    CFastBuffer<CSystemFids*> allowed;
    bool anyReference = false;
    for (u32 i = 0; i < refCount; i++)
    {
        CSystemFids* reference = refFolders ? refFolders[i] : nullptr;
        if (!reference)
            continue;
        anyReference = true;
        const CSystemFids* boundary = FindContainingRoot(folders, count, reference);
        // Outside all search folders the reference's Owner is the limit; when that is null too,
        // just names without a leading ".." pass.
        if (!boundary)
            boundary = reference->Owner;
        // Each reference is judged by its own depth: with a depth of 2, "..\..\x.dds" keeps it and
        // "..\..\..\x.dds" leaves it out, while the other references can still serve.
        if (ups == 0 || (boundary && ups <= DepthBelow(reference, boundary)))
            allowed.Add(reference);
    }
    // Reported even when quiet. With no reference folder at all, the search below runs over an
    // empty list and ends as a file not found.
    if (anyReference && allowed.Count == 0)
    {
        Report(errOut, CannotGoUp, name);
        return nullptr;
    }
    return RelFileName_FindInFolders(allowed.Items, allowed.Count, path.GetView(), wantedClass, quiet, errOut, create);
}

// A bare name not found under the roots: the describing file's place below its
// root, tried under every root.
CSystemFid* ResolveBelowReference(CSystemFids* const* folders, u32 count, CSystemFids* const* refFolders,
                                  u32 refCount, const CFastStringIntView& name, const CFastStringInt& path,
                                  u32 wantedClass, bool quiet, CFastStringInt* errOut, bool create)
{
    // With several reference folders none is preferred, so this fallback works with exactly one.
    CSystemFids* reference = refCount == 1 && refFolders ? refFolders[0] : nullptr;
    if (!reference)
    {
        if (!quiet)
            Report(errOut, FileNotFound, path.GetView());
        return nullptr;
    }
    CSystemFids* root = FindContainingRoot(folders, count, reference);
    if (!root)
    {
        Report(errOut, DataRootNotFound, name);
        return nullptr;
    }
    CFastStringInt joined;
    // For a reference at Skins\Car below its root and the name "Media\Logo.png", the path searched
    // is "Skins\Car\Media\Logo.png".
    if (!reference->GetRelativeName(joined, root))
        return nullptr;
    joined.Append(name.Text, name.Length);
    if (!SystemPath_Normalize(joined, SystemPathFlags_DotRelative))
    {
        if (!quiet)
            Report(errOut, FileNotFound, name);
        return nullptr;
    }
    if (StartsWithUp(joined))
    {
        Report(errOut, CannotGoUp, name);
        return nullptr;
    }
    // All search folders are tried, not just root, so the file may lie at the same place under
    // another data root.
    return RelFileName_FindInFolders(folders, count, joined.GetView(), wantedClass, quiet, errOut, create);
}

} // namespace

// These are the two tests that Resolve applies to names read against a data root. Reference
// folders play no part, so "../x.dds" is not contained here, although Resolve may accept it for a
// file deep enough below its root.
bool RelFileName_IsContained(const CFastStringIntView& name)
{
    return !NamesDrive(name) && !ClimbsAboveStart(name);
}

CSystemFid* RelFileName_FindFidInFolder(CSystemFids* folder, const CFastStringIntView& path)
{
    if (!folder)
        return nullptr;
    CSystemFid* fid = folder->GetFidByPath(path, true);
    // A fid can be in the tree without its file, hence the test; RelFileName_FindInFolders makes
    // no such test.
    return fid && fid->Exists() ? fid : nullptr;
}

CSystemFid* RelFileName_FindInFolders(CSystemFids* const* folders, u32 count, const CFastStringIntView& path,
                                      u32 wantedClass, bool quiet, CFastStringInt* errOut, bool create)
{
    CSystemFid* fid = nullptr;
    // The first folder that gives a fid ends the search; a wrong class below does not send it on
    // to later folders.
    for (u32 i = 0; i < count && !fid; i++)
    {
        CSystemFids* folder = folders[i];
        if (folder)
            fid = create ? folder->CreateFidByPath(path, nullptr, false) : folder->GetFidByPath(path, true);
    }
    if (!fid)
    {
        if (!quiet)
            Report(errOut, FileNotFound, path);
        return nullptr;
    }
    if (wantedClass != 0 && wantedClass != MwClassId_None && !CMwClassId_IsA(fid->GetClassIdCached(), wantedClass))
    {
        Report(errOut, WrongFileType, path);
        return nullptr;
    }
    return fid;
}

CSystemFid* RelFileName_Resolve(CSystemFids* const* folders, u32 count, CSystemFids* const* refFolders, u32 refCount,
                                const CFastStringIntView& name, u32 wantedClass, bool quiet, CFastStringInt* errOut,
                                bool create)
{
    if (name.Length == 0)
        return nullptr;
    // This comes first so that no route below sees a name with a colon or a share, and it is
    // reported even when quiet.
    if (NamesDrive(name))
    {
        Report(errOut, DataRootNotFound, name);
        return nullptr;
    }
    if (SystemPath_StartsWithDotPrefix(name))
        return ResolveNextToReference(folders, count, refFolders, refCount, name, wantedClass, quiet, errOut, create);

    // Anchored and bare names are read against a data root: ".." may not
    // climb above it (the normaliser would drop such components and so look
    // up another name than the one given).
    if (ClimbsAboveStart(name))
    {
        Report(errOut, CannotGoUp, name);
        return nullptr;
    }
    CFastStringInt path(name);
    if (!SystemPath_Normalize(path, SystemPathFlag_SubFolders))
    {
        if (!quiet)
            Report(errOut, FileNotFound, name);
        return nullptr;
    }
    // An anchored name stops here; the describing file's place is not tried for it.
    if (SystemPath_StartsWithSeparator(name))
        return RelFileName_FindInFolders(folders, count, path.GetView(), wantedClass, quiet, errOut, create);
    // Quiet, because a miss here is not final and ResolveBelowReference reports its own. A wrong
    // class is still reported and also leads on to the fallback, so callers should go by the
    // returned fid, not by errOut being empty.
    if (CSystemFid* fid = RelFileName_FindInFolders(folders, count, path.GetView(), wantedClass, true, errOut, create))
        return fid;
    return ResolveBelowReference(folders, count, refFolders, refCount, name, path, wantedClass, quiet, errOut, create);
}

CSystemFid* RelFileName_ResolveFid(const RelFileNameRef& ref, const CFastStringIntView& name, u32 wantedClass,
                                   bool quiet, CFastStringInt* errOut, bool create)
{
    const SystemDataRootSearchList list = ref.GetSearchList();
    // A null folder is passed on as one null entry, which counts as no reference.
    CSystemFids* const refFolder = ref.folder;
    return RelFileName_Resolve(list.folders, list.count, &refFolder, 1, name, wantedClass, quiet, errOut, create);
}

CSystemFid* RelFileName_FindFid(CSystemFids* const* folders, u32 count, CSystemFids* refFolder,
                                const CFastStringIntView& name, u32 wantedClass, bool quiet, CFastStringInt* errOut,
                                bool create)
{
    return RelFileName_FindFidIn(folders, count, &refFolder, 1, name, wantedClass, quiet, errOut, create);
}

CSystemFid* RelFileName_FindFidIn(CSystemFids* const* folders, u32 count, CSystemFids* const* refFolders,
                                  u32 refCount, const CFastStringIntView& name, u32 wantedClass, bool quiet,
                                  CFastStringInt* errOut, bool create)
{
    // folders is taken from list and used after the block, so list has to outlive it.
    SystemDataRootSearchList list;
    // With no active table the folders stay empty, and a "./" name can still resolve through its
    // references.
    if (count == 0 && CSystemDataRoots_GetActive())
    {
        list = CSystemDataRoots_GetActive()->GetSearchList(SystemDataRoot_AllKinds);
        folders = list.folders;
        count = list.count;
    }
    return RelFileName_Resolve(folders, count, refFolders, refCount, name, wantedClass, quiet, errOut, create);
}

void RelFileName_MakeName(CSystemFids* const* folders, u32 count, const CSystemFid* fid, const CSystemFid* refFid,
                          CFastStringInt& out)
{
    out.Clear();
    if (!fid)
        return;
    const CSystemFid* target = fid->ResolveAlias();
    CFastStringInt relative;
    // A target beside or above refFid's folder does not match here, so no "../" names are made.
    if (refFid && refFid->Parent && target->GetRelativeName(relative, refFid->Parent))
    {
        out.AppendAscii("./");
        out.Append(relative);
        return;
    }
    const CSystemDataRoots* table = CSystemDataRoots_GetActive();
    if (count != 0 || !table)
    {
        for (u32 i = 0; i < count; i++)
        {
            if (folders[i] && target->GetRelativeName(relative, folders[i]))
            {
                out.MoveFrom(relative);
                return;
            }
        }
        // Given folders are final: when none holds the target, out stays empty and the default
        // roots are not tried.
        return;
    }
    // The first root that holds the target wins, so the order matters when roots lie inside one
    // another.
    static const u32 classifyOrder[SystemDataRoot_KindCount] = {2, 1, 3, 0};
    for (u32 kind : classifyOrder)
    {
        const CSystemFids* root = table->GetRoot(kind, SystemDataRoot_DefaultRoot);
        if (root && target->GetRelativeName(relative, root))
        {
            // The leading separator makes RelFileName_Resolve read the name as anchored at a data
            // root.
            out.AppendAscii("\\");
            out.Append(relative);
            return;
        }
    }
}
