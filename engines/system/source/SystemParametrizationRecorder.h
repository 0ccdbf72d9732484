#pragma once
// CSystemParamRecorder: what a load under a parametrization set gathers about
// the set it really used. The object-file reader keeps one for a load whose
// root is attached under the current set (a disk file of a class that takes
// parametrization). Every nod read, and the root after the load, is given the
// current set and the recorder (ApplyToNod); the nod takes its switches from
// the current set and records the entries it consulted. The files the nods and
// the external records depend on are kept in two lists, and after the load
// (Finish) what they used is folded into the record, which becomes the
// ParamSet of the fid the root was attached to: later loads under a set that
// agrees with it find that fid and its nod again.
//
// Ownership: the recorder owns its set; the fids of the lists are not owned
// (they live in the folder tree for the length of the load).
//
// Main thread only, as every set.

#include "FastBuffer.h"
#include "SystemParametrization.h"

class CMwNod;
class CSystemFid;

class CSystemParamRecorder
{
public:
    // Set is a copy of the default set (empty, KeepNeutral 1).
    CSystemParamRecorder();
    ~CSystemParamRecorder();
    CSystemParamRecorder(const CSystemParamRecorder&) = delete;
    CSystemParamRecorder& operator=(const CSystemParamRecorder&) = delete;

    // The nod's ApplyParametrization (current, Set, its list of files). A
    // listed fid it did not resolve: its ParamSet is merged into Set for the
    // nod's class when that set keeps neutral entries, else the fid joins
    // PendingFids. Every listed fid other than the nod's own (alias resolved)
    // joins UsedFids once; when the nod's own fid is listed, UsedFids is
    // emptied at the end.
    void ApplyToNod(CMwNod* nod, const CSystemParametrization& current);
    // An external record of the file: a use-file record's fid (alias resolved)
    // joins UsedFids; for a loaded nod, its fid's ParamSet is merged into Set
    // for the root's class when it keeps neutral entries, else the fid joins
    // PendingFids.
    void AddExternal(CSystemFid* fid, bool useFile, u32 rootClassId);
    // After the load: the sets of PendingFids (the first of kind 0 moved to
    // the front) are merged for the root's class; the current set's entries
    // that apply to the classes of the UsedFids that take parametrization are
    // merged; when Set no longer keeps neutral entries, the current set's
    // entries for the root's class are merged too; Set is filtered for the
    // root's class and becomes fid's ParamSet.
    void Finish(CSystemFid* fid, u32 rootClassId, const CSystemParametrization& current);

    // Fields, in order.
    CSystemParametrization Set;
    CFastBuffer<CSystemFid*> PendingFids; // the first list
    CFastBuffer<CSystemFid*> UsedFids;    // the second list
};
