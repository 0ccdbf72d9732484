#pragma once
// CPlugAnimSkelPoseData: two arrays of TransQuats and an array of pairs for
// a skeleton, carried through load and save; the importer never makes one.

#include "PlugAnimFileItem.h"

class CPlugAnimFile;
class CPlugSkel;

struct SPlugAnimSkelPoseRecord
{
    CFastBuffer<GmQuatTrans> TransQuatsA;
    CFastBuffer<GmQuatTrans> TransQuatsB;
    CFastBuffer<u64> Pairs; // 8-byte items
};

class CPlugAnimSkelPoseData : public CPlugAnimFileItem
{
public:
    void Archive(CClassicArchive* archive, CPlugAnimFile& file);

    CPlugSkel* Skel = nullptr; // in the file's skeleton list
    SPlugAnimSkelPoseRecord Record;
};

// A named record of identifiers kept by value in the file, carried through.
struct SPlugAnimNamedIds
{
    CMwId Name;
    CMwId Ids[3];
    u32 Value = 0;

    void Archive(CClassicArchive* archive, u32 version);
};
