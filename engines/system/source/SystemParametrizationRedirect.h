#pragma once
// CSystemParamRedirect: an entry that makes a load use other content than it
// would: a file redirect (kind 1) loads another file in place of Target; a
// folder redirect (kind 5) replaces the files below the folder Target by the
// files at the same relative path below another place. The other content is
// named either directly (Replacement: a fid for a file redirect, a folder for
// a folder redirect) or by a path (Name) that the pack manager turns into a
// fid or folder when the redirect is used.
//
// Two redirects are about the same thing when they are of the same kind and
// have the same Target; their values agree when Replacement, NameHash and Name
// agree. A redirect with neither Replacement nor Name is neutral: it records
// that Target was looked at and left as it was.
//
// Target and Replacement are not owned and not watched: the code that makes a
// redirect keeps them alive as long as a set holds the entry.
//
// Sharing and ownership of entries: SystemParametrizationEntry.h.

#include "FastString.h"
#include "SystemParametrizationEntry.h"

class CMwNod;
class CSystemFid;
class CSystemFids;

class CSystemParamRedirect : public CSystemParametrizationEntry
{
public:
    ~CSystemParamRedirect() override;

    // Virtual operations of the entry.
    bool IsNeutral() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    // Name and NameHash together (text of length bytes, UTF-8).
    void SetName(const char* text, u32 length);
    void SetName(const CFastString& name) { SetName(name.GetText(), name.GetLength()); }

    // Fields after those of the entry, in order.
    CMwNod* Replacement = nullptr; // a CSystemFid (kind 1) or CSystemFids (kind 5)
    u32 NameHash = 0;               // Classic_MurmurHash2 of Name, seed ClassicHash_Seed
    u32 ClassId = 0xFFFFFFFFu;      // the class the redirected file must have (-1: any)
    CFastString Name;               // the replacement's path (empty with Replacement)
    CMwNod* Target = nullptr;       // Key holds the same address

protected:
    explicit CSystemParamRedirect(u8 kind);
    void SetTargetNod(CMwNod* target);
};

class CSystemParamFileRedirect : public CSystemParamRedirect
{
public:
    CSystemParamFileRedirect();
    // Redirects target (resolved by the caller as it wishes) to replacement.
    CSystemParamFileRedirect(CSystemFid* target, CSystemFid* replacement);
    ~CSystemParamFileRedirect() override;

    CSystemParametrizationEntry* Clone() const override;

    void SetTarget(CSystemFid* target);
    void SetReplacement(CSystemFid* replacement);
    CSystemFid* GetTarget() const;
    CSystemFid* GetReplacement() const;
};

class CSystemParamFolderRedirect : public CSystemParamRedirect
{
public:
    CSystemParamFolderRedirect();
    CSystemParamFolderRedirect(CSystemFids* target, CSystemFids* replacement);
    ~CSystemParamFolderRedirect() override;

    CSystemParametrizationEntry* Clone() const override;

    void SetTarget(CSystemFids* target);
    void SetReplacement(CSystemFids* replacement);
    CSystemFids* GetTarget() const;
    CSystemFids* GetReplacement() const;
};
