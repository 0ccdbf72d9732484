#pragma once
// Loads under parametrization sets: the variant fids a load attaches its nod
// to, and the two loads that apply the current set's file redirects first.
//
// Variants: a nod loaded from a disk file (kind exactly 1) of a class that
// takes parametrization is attached to the fid's variant that matches the
// current set (CSystemFid::FindVariant). When there is none, a variant is made
// in the fid's folder, named after the file, a question mark and the variant
// counter ("Rock.Mesh.hvk?0"). It reads its bytes through the alias loader (the
// base fid's file), carries the base's cached class and, as ParamSet, the
// current set filtered for that class; it joins the base's Aliases. The folder
// owns it like any other fid. Such a load also keeps a recorder
// (SystemParametrizationRecorder.h) whose result becomes the ParamSet of the
// fid the nod was attached to.
//
// Main thread only, as the sets and the folder tree.

#include "ClassicTypes.h"

class CMwNod;
class CSystemFid;
class CSystemParametrization;

// The fid a nod of class nodClassId loaded from fid is attached to: fid itself
// (null for null) unless fid is a disk file and the class takes
// parametrization; then the variant for the current set, made when missing.
// *outRecord (may be null) tells whether the load keeps a recorder.
CSystemFid* SystemParametrization_GetFidForLoad(CSystemFid* fid, u32 nodClassId, bool* outRecord);
// A new variant of base's alias target for set (see the top); null when that
// fid has no folder.
CSystemFid* SystemParametrization_CreateVariant(CSystemFid* base, const CSystemParametrization& set);

// Resolves fid's file redirects under the current set (into a fresh set), then
// loads the resulting fid with LoadMode 7 (CSystemArchiveNod::LoadFromFidIfNeeded).
// option goes to the pack manager's resolution of replacement paths.
bool CSystemArchiveNod_LoadFromFidWithParams(CMwNod** out, CSystemFid* fid, u32 option);
// Loads fid under a copy of the base set holding one file redirect: redirected
// is loaded from source's full name instead. True when the load succeeded and
// produced a nod.
bool SystemArchiveNod_LoadWithReplacement(CMwNod** out, CSystemFid* fid, CSystemFid* redirected, CSystemFid* source);
