#pragma once
// CFuncKeysTransQuat: translation keys that also carry a rotation each.
//
// Chunk: 0x05004000 the rotations (four reals each, w first, as held).

#include "FuncKeysTrans.h"
#include "GmQuat.h"

class CFuncKeysTransQuat : public CFuncKeysTrans
{
    MW_DECLARE_CLASS(CFuncKeysTransQuat, CFuncKeysTrans)
    MW_MEMBER_TABLE_ACCESS(CFuncKeysTransQuat);
public:
    CFuncKeysTransQuat();
    ~CFuncKeysTransQuat() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // x in order with its translation and rotation; its index.
    u32 InsertKey(f32 x, const GmVec3& translation, const GmQuat& rotation);
    // The rotation that looks along dir with up, at pos.
    void AddTransQuatKey(f32 x, const GmVec3& pos, const GmVec3& dir, const GmVec3& up);
    // The proc behind the method member "AddTransQuatKey": its four arguments
    // follow in the path, each of kind MwParamPathKind_Argument plus its type
    // code (X a real, Pos, Dir and Up vectors). 2 (nothing added) when one is
    // missing or of the wrong kind.
    u32 AddTransQuatKeyByPath(CMwParamPath* path);

    // Fields after those of CFuncKeysTrans.
    CFastArray<GmQuat> Quats;

protected:
    bool HasOneValuePerKey() const override { return Super::HasOneValuePerKey() && Quats.Count == Xs.Count; }
    void InsertNeutralValues(u32 index) override;
};

// The path-entry kind of a method argument of the member type: the argument
// kinds begin at 0x10000000 (MwParamPathKind_Argument).
constexpr u32 FuncKeys_ArgumentKind(u32 type)
{
    return 0x10000000u + type;
}

constexpr GmQuat FuncKeys_IdentityQuat = {1.0f, 0.0f, 0.0f, 0.0f};
