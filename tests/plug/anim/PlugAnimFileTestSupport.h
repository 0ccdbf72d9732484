#pragma once
// Hand-written chunk-3 bodies of animation files: the version words, the lists
// in their stored order (each given by the test or an empty count), and the
// records the tests share, spelled from the format's rules.

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "RefArchiveTestSupport.h"

#include <functional>
#include <map>

constexpr u32 AnimFileChunk3 = 0x090B0003u;

struct CAnimBytes
{
    void W(u32 value) { Word(B, value); }
    void R(f32 value) { Real(B, value); }
    void Id(const char* name) { Ids.Name(B, name); }
    void None() { Ids.Unassigned(B); }
    void U16(u16 value)
    {
        B.push_back(u8(value));
        B.push_back(u8(value >> 8));
    }
    // A TransQuat as stored: w, x, y, z, then the translation.
    void TransQuat(f32 w, f32 x, f32 y, f32 z, f32 tx, f32 ty, f32 tz)
    {
        for (f32 v : {w, x, y, z, tx, ty, tz})
            R(v);
    }
    void Identity() { TransQuat(1, 0, 0, 0, 0, 0, 0); }

    Bytes B;
    CIdBytes Ids;
};

// The version words, in the order of the body; those a chunk version lacks
// are not written.
struct SAnimWords
{
    u32 Skel = 12, JointGroup = 1, Reserved3 = 0, BakedClip = 5, Timing = 1, Clip = 3, CurveClip = 11,
        PlayParams = 6, Reserved9 = 0, PoseGrid = 1, PoseGraph = 12, Reserved12 = 0, NamedIds = 1,
        SkelPoseData = 0, Reserved15 = 0;
};

enum EAnimList
{
    AnimList_Skels,
    AnimList_JointGroups,
    AnimList_Legacy,
    AnimList_BakedClips,
    AnimList_CurveClips,
    AnimList_Clips,
    AnimList_PoseGroups,
    AnimList_PoseGrids,
    AnimList_Graphs,
    AnimList_Stacks,
    AnimList_Variants,
    AnimList_NamedIds,
    AnimList_PoseData,
};

using TAnimListWriter = std::function<void(CAnimBytes&)>;

// The whole chunk stream of a file with one chunk 3 of version v.
inline Bytes AnimFileStream(u32 v, const SAnimWords& w, const std::map<EAnimList, TAnimListWriter>& lists)
{
    CAnimBytes a;
    a.W(AnimFileChunk3);
    a.W(v);
    for (u32 word : {w.Skel, w.JointGroup, w.Reserved3, w.BakedClip, w.Timing, w.Clip})
        a.W(word);
    if (v >= 3)
        a.W(w.CurveClip);
    if (v >= 4)
        for (u32 word : {w.PlayParams, w.Reserved9, w.PoseGrid, w.PoseGraph})
            a.W(word);
    if (v >= 5)
        a.W(w.Reserved12);
    if (v >= 6)
        a.W(w.NamedIds);
    if (v >= 8)
    {
        a.W(w.SkelPoseData);
        a.W(w.Reserved15);
    }
    if (v == 0)
    {
        a.W(0);
        a.W(0);
    }
    auto list = [&](EAnimList which, bool present) {
        if (!present)
            return;
        const auto found = lists.find(which);
        if (found == lists.end())
            a.W(0);
        else
            found->second(a);
    };
    list(AnimList_Skels, true);
    list(AnimList_JointGroups, true);
    list(AnimList_Legacy, v < 7);
    list(AnimList_BakedClips, true);
    list(AnimList_CurveClips, v >= 3);
    list(AnimList_Clips, true);
    for (EAnimList which : {AnimList_PoseGroups, AnimList_PoseGrids, AnimList_Graphs, AnimList_Stacks})
        list(which, v >= 4);
    list(AnimList_Variants, v >= 5);
    list(AnimList_NamedIds, v >= 6);
    list(AnimList_PoseData, v >= 8);
    if (v == 0)
        a.W(0);
    if (v >= 9)
    {
        a.W(0); // two empty texts
        a.W(0);
    }
    return CatBytes({a.B, ChunkStreamEnd});
}

// One skeleton of the version-12 form: "Skel" with Root (0, 0, 1), Spine one
// up from it and Arm one aside from Spine, identity rotations.
inline void ThreeJointSkel(CAnimBytes& a)
{
    a.W(1);
    a.Id("Skel");
    a.U16(3);
    struct SJoint
    {
        const char* Name;
        u16 Parent;
        GmVec3 Local, Bind;
    };
    for (const SJoint& j : {SJoint{"Root", 0xFFFF, {0, 0, 1}, {0, 0, 1}}, SJoint{"Spine", 0, {0, 1, 0}, {0, 1, 1}},
                            SJoint{"Arm", 1, {1, 0, 0}, {1, 1, 1}}})
    {
        a.Id(j.Name);
        a.U16(j.Parent);
        for (f32 q : {0.f, 0.f, 0.f, 1.f}) // x, y, z, w
            a.R(q);
        for (f32 t : {j.Local.x, j.Local.y, j.Local.z})
            a.R(t);
        for (f32 r : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f})
            a.R(r);
        for (f32 t : {j.Bind.x, j.Bind.y, j.Bind.z})
            a.R(t);
    }
    a.W(0); // no set-up
    a.W(0); // no socket
    a.W(0); // no retarget record
    a.W(0); // the unused list
}

// Joint groups on skeleton 0: "Skel_Full" (0, 1, 2) and "Upper" (1, 2) with
// weights 0.5 and 1.0.
inline void TwoJointGroups(CAnimBytes& a)
{
    a.W(2);
    a.W(0);
    a.W(3);
    a.U16(0), a.U16(1), a.U16(2);
    a.Id("Skel_Full");
    a.W(3);
    a.R(1), a.R(1), a.R(1);
    a.W(0);
    a.W(2);
    a.U16(1), a.U16(2);
    a.Id("Upper");
    a.W(2);
    a.R(0.5f), a.R(1.0f);
}

// Play parameters of version 6: looping, world speed 1.5, root rotation,
// foot centering, align "Cling".
inline void PlayParamsV6(CAnimBytes& a)
{
    a.W(1);      // looping
    a.R(1.5f);   // world speed
    a.R(0.7f);
    a.R(1.3f);
    a.W(0);      // no difference clip
    a.None();
    a.W(1);      // root rotation
    a.R(1.0f);   // play speed
    a.W(0);      // foot casting
    a.B.push_back(1); // foot centering, one byte
    a.W(1);      // align offset
    a.W(0);      // the partial flag
}
