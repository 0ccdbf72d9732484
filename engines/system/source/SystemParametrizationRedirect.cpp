/*
 * Implements redirect entries, which pair a Target with the content to use in its place, given as
 * a node pointer or as a path. The shared base holds the state, the neutrality test, copying and
 * comparison. The file and folder classes add their entry kind, cloning and typed access over the
 * same two untyped pointers. The setters matter because they keep paired fields in step: the
 * target with the entry's Key, and the path with its hash.
 */
#include "SystemParametrizationRedirect.h"

#include "ClassicHash.h"
#include "SystemFid.h"
#include "SystemFids.h"

CSystemParamRedirect::CSystemParamRedirect(u8 kind) : CSystemParametrizationEntry(kind)
{
}

CSystemParamRedirect::~CSystemParamRedirect()
{
}

bool CSystemParamRedirect::IsNeutral() const
{
    return !Replacement && Name.IsEmpty();
}

void CSystemParamRedirect::CopyFrom(const CSystemParametrizationEntry& other)
{
    // The base part is copied whatever the kind of other, but the redirect fields only from an
    // entry of the same kind. The kind test also guards the downcast below.
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind != EntryKind)
        return;
    const CSystemParamRedirect& source = static_cast<const CSystemParamRedirect&>(other);
    Replacement = source.Replacement;
    NameHash = source.NameHash;
    ClassId = source.ClassId;
    Name = source.Name;
    Target = source.Target;
}

// Gives three outcomes. Another kind or Target sets different; the same Target with matching
// values sets equal; the same Target with another Replacement or Name leaves both false, which
// marks two conflicting redirects of one thing. ClassId takes no part.
void CSystemParamRedirect::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    const CSystemParamRedirect* redirect =
        other.EntryKind == EntryKind ? static_cast<const CSystemParamRedirect*>(&other) : nullptr;
    const bool same = redirect && redirect->Target == Target;
    *different = !same;
    *equal = same && redirect->Replacement == Replacement && redirect->NameHash == NameHash &&
             redirect->Name.IsEqual(Name);
}

void CSystemParamRedirect::SetName(const char* text, u32 length)
{
    Name.Set(text, length);
    // Compare looks at the hash as well as the text, so a Name written without this step would not
    // compare equal to the same name set here.
    NameHash = Classic_MurmurHash2(Name.GetText(), Name.GetLength(), ClassicHash_Seed);
}

void CSystemParamRedirect::SetTargetNod(CMwNod* target)
{
    Target = target;
    // Key must follow Target, so the subclasses' SetTarget goes through here.
    Key = reinterpret_cast<uintptr_t>(target);
}

// File redirects.

CSystemParamFileRedirect::CSystemParamFileRedirect() : CSystemParamRedirect(SystemParamKind_FileRedirect)
{
}

CSystemParamFileRedirect::CSystemParamFileRedirect(CSystemFid* target, CSystemFid* replacement)
    : CSystemParamRedirect(SystemParamKind_FileRedirect)
{
    SetTarget(target);
    SetReplacement(replacement);
}

CSystemParamFileRedirect::~CSystemParamFileRedirect()
{
}

CSystemParametrizationEntry* CSystemParamFileRedirect::Clone() const
{
    CSystemParamFileRedirect* clone = new CSystemParamFileRedirect();
    clone->CopyFrom(*this);
    return clone;
}

void CSystemParamFileRedirect::SetTarget(CSystemFid* target)
{
    SetTargetNod(target);
}

void CSystemParamFileRedirect::SetReplacement(CSystemFid* replacement)
{
    Replacement = replacement;
}

CSystemFid* CSystemParamFileRedirect::GetTarget() const
{
    // The cast is unchecked. It holds because SetTarget accepts only a fid; code that writes the
    // public field directly must keep to that.
    return static_cast<CSystemFid*>(Target);
}

CSystemFid* CSystemParamFileRedirect::GetReplacement() const
{
    return static_cast<CSystemFid*>(Replacement);
}

// Folder redirects.

CSystemParamFolderRedirect::CSystemParamFolderRedirect() : CSystemParamRedirect(SystemParamKind_FolderRedirect)
{
}

CSystemParamFolderRedirect::CSystemParamFolderRedirect(CSystemFids* target, CSystemFids* replacement)
    : CSystemParamRedirect(SystemParamKind_FolderRedirect)
{
    SetTarget(target);
    SetReplacement(replacement);
}

CSystemParamFolderRedirect::~CSystemParamFolderRedirect()
{
}

CSystemParametrizationEntry* CSystemParamFolderRedirect::Clone() const
{
    CSystemParamFolderRedirect* clone = new CSystemParamFolderRedirect();
    clone->CopyFrom(*this);
    return clone;
}

void CSystemParamFolderRedirect::SetTarget(CSystemFids* target)
{
    SetTargetNod(target);
}

void CSystemParamFolderRedirect::SetReplacement(CSystemFids* replacement)
{
    Replacement = replacement;
}

CSystemFids* CSystemParamFolderRedirect::GetTarget() const
{
    return static_cast<CSystemFids*>(Target);
}

CSystemFids* CSystemParamFolderRedirect::GetReplacement() const
{
    return static_cast<CSystemFids*>(Replacement);
}
