// Animation tracks: the range copy, append and insert cases, the copy, and
// each kind written by hand and read back.
#include "PlugAnimTrack.h"

#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "PlugAnimFileItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Each key's value is its index in all four components, whatever its time: {7, 8} gives the values
// 0 and 1. A test can therefore still tell which key it sees after the times have moved. The
// default is 0.5, and the caller deletes the track.
CPlugAnimTrackReal* RealWithKeys(std::initializer_list<f32> times)
{
    CPlugAnimTrackReal* track = CPlugAnimTrack_CreateReal(0.5f);
    f32 n = 0;
    for (f32 t : times)
    {
        track->KeyList.AppendKey(t);
        track->KeyList.Keys.GetLast()->Value = SFuncCurveReal4{{n, n, n, n}};
        n += 1;
    }
    return track;
}

// Reads through the curve interface, so it needs no knowledge of the track's kind; a track without
// keys gives an empty vector.
std::vector<f32> Times(const CPlugAnimTrack& track)
{
    std::vector<f32> times;
    const IFuncCurve* curve = track.GetCurve();
    for (u32 i = 0; i < curve->GetKeyCount(); i++)
        times.push_back(curve->GetKeyX(i));
    return times;
}

} // namespace

TEST(PlugAnimTrackTest, CreateMakesTheThreeKinds)
{
    for (u32 kind = 1; kind <= 3; kind++)
    {
        CPlugAnimTrack* track = CPlugAnimTrack::Create(kind);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->GetKind(), kind);
        // Value types count from 0 while kinds count from 1, so kind 3 has value type 2.
        EXPECT_EQ(track->GetValueType(), kind - 1);
        EXPECT_EQ(track->GetCurve()->GetKeyCount(), 0u);
        delete track;
    }
    // Kinds just outside 1 to 3 give null instead of a track.
    EXPECT_EQ(CPlugAnimTrack::Create(0), nullptr);
    EXPECT_EQ(CPlugAnimTrack::Create(4), nullptr);
}

TEST(PlugAnimTrackTest, CopyRangeKeepsTheKeysStrictlyBetween)
{
    struct SCase
    {
        f32 From, To;
        std::vector<f32> Expected;
    };
    // From 0.5 to 2.5 the keys at 1 and 2 are taken and shifted so the first lands on 0, not on
    // 0.5. From 3 to 5 the key at 3 sits on the bound and is left out, so dst ends without keys
    // but still takes the default. From 2 to 2 dst keeps its own 7 and 8.
    for (const SCase& c : {SCase{0.5f, 2.5f, {0, 1}}, SCase{3, 5, {}}, SCase{2, 2, {7, 8}}})
    {
        CPlugAnimTrackReal* src = RealWithKeys({0, 1, 2, 3});
        src->Default = 2.f;
        CPlugAnimTrackReal* dst = RealWithKeys({7, 8});
        dst->CopyRange(src, c.From, c.To);
        EXPECT_EQ(Times(*dst), c.Expected) << c.From << " " << c.To;
        // An empty range changes nothing, not even the default.
        EXPECT_EQ(dst->Default, c.From < c.To ? 2.f : 0.5f);
        // The unchanged dst of the last case also has two keys, so the size alone would not pick
        // out the first case.
        if (c.From < c.To && c.Expected.size() == 2)
        {
            EXPECT_EQ(dst->KeyList.GetValue(0).V[0], 1.f); // the key that was at 1
        }
        delete src;
        delete dst;
    }
}

TEST(PlugAnimTrackTest, AppendJoinsAfterTheLastKeyAndLeavesTheSource)
{
    // The first appended key goes 0.03 after dst's last and the spacing is kept: 1 becomes 4.03
    // and 2 becomes 5.03.
    CPlugAnimTrackReal* src = RealWithKeys({1, 2});
    CPlugAnimTrackReal* dst = RealWithKeys({0, 4});
    dst->Append(src);
    const std::vector<f32> times = Times(*dst);
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(times[1], 4.f);
    EXPECT_FLOAT_EQ(times[2], 4.03f);
    EXPECT_FLOAT_EQ(times[3], 5.03f);
    EXPECT_FLOAT_EQ(Times(*src)[0], 1.f);
    EXPECT_FLOAT_EQ(Times(*src)[1], 2.f);

    CPlugAnimTrackReal* fresh = RealWithKeys({1, 2});
    // With no last key to join after, the times are taken over unshifted, without the 0.03 gap.
    CPlugAnimTrackReal* empty = RealWithKeys({});
    empty->Append(fresh);
    EXPECT_EQ(Times(*empty), (std::vector<f32>{1, 2}));
    delete fresh;
    delete src;
    delete dst;
    delete empty;
}

TEST(PlugAnimTrackTest, InsertPutsTheKeysAtTheTimeAndMovesTheLaterOnes)
{
    // The source keys 0 and 0.5 land at 1 and 1.5, and dst's key at 2 moves on by 0.5 to 2.5.
    CPlugAnimTrackReal* src = RealWithKeys({0, 0.5f});
    CPlugAnimTrackReal* dst = RealWithKeys({0, 1, 2});
    dst->Insert(src, 1);
    EXPECT_EQ(Times(*dst), (std::vector<f32>{0, 1, 1, 1.5f, 2.5f}));
    // Two keys now share the time 1, so only their values show the order.
    EXPECT_EQ(dst->KeyList.GetValue(1).V[0], 1.f); // the key at exactly 1 stays in front
    EXPECT_EQ(dst->KeyList.GetValue(2).V[0], 0.f); // src's first
    EXPECT_EQ(dst->KeyList.GetValue(4).V[0], 2.f);
    // A source without keys adds nothing, so the count stays at 5.
    CPlugAnimTrackReal* none = RealWithKeys({});
    dst->Insert(none, 0);
    EXPECT_EQ(Times(*dst).size(), 5u);
    delete src;
    delete dst;
    delete none;
}

TEST(PlugAnimTrackTest, CopyFromTakesTheDefaultAndEveryKey)
{
    CPlugAnimTrackReal* src = RealWithKeys({0, 1});
    src->Default = 9.f;
    // The key at 5 must be gone afterwards: the copy replaces dst's keys and does not merge them.
    CPlugAnimTrackReal* dst = RealWithKeys({5});
    dst->CopyFrom(src);
    EXPECT_EQ(dst->Default, 9.f);
    EXPECT_EQ(Times(*dst), (std::vector<f32>{0, 1}));
    delete src;
    delete dst;
}

TEST(PlugAnimTrackTest, EachKindWritesItsBodyAndReadsBack)
{
    // Body is what Archive itself writes, without the kind word that the slot test puts in front.
    struct SCase
    {
        u32 Kind;
        std::function<void(CPlugAnimTrack&)> Fill;
        Bytes Body;
    };
    Bytes real, boolean, quat;
    Real(real, 0.5f), Word(real, 1), real.push_back(0), real.push_back(0);
    Real(real, 0.25f);
    for (f32 v : {1.f, 2.f, 3.f, 4.f})
        Real(real, v);
    Word(boolean, 1), Word(boolean, 1), boolean.push_back(0), boolean.push_back(0);
    Real(boolean, 2.f), Word(boolean, 1);
    // GmQuat is built with w first but stored with w last, so the default {0.8, 0, 0, 0.6} is
    // written as 0, 0, 0.6, 0.8.
    for (f32 v : {0.f, 0.f, 0.6f, 0.8f}) // x, y, z, w
        Real(quat, v);
    Word(quat, 1), quat.push_back(0), quat.push_back(0);
    Real(quat, 1.f);
    // The key's rotation is reordered the same way, {0, 0, 1, 0} to 0, 1, 0, 0, and its
    // translation follows.
    for (f32 v : {0.f, 1.f, 0.f, 0.f, 5.f, 6.f, 7.f})
        Real(quat, v);
    const std::vector<SCase> cases = {
        {1,
         [](CPlugAnimTrack& t) {
             auto& r = static_cast<CPlugAnimTrackReal&>(t);
             r.Default = 0.5f;
             r.KeyList.AppendKey(0.25f);
             r.KeyList.Keys[0].Value = SFuncCurveReal4{{1, 2, 3, 4}};
         },
         real},
        {2,
         [](CPlugAnimTrack& t) {
             // The cast relies on Kind in the same case having chosen the class that Create makes.
             auto& b = static_cast<CPlugAnimTrackBool&>(t);
             b.Default = 1;
             b.KeyList.AppendKey(2.f);
             b.KeyList.Keys[0].Value = 1;
         },
         boolean},
        {3,
         [](CPlugAnimTrack& t) {
             auto& q = static_cast<CPlugAnimTrackQuat&>(t);
             q.Default = GmQuat{0.8f, 0.f, 0.f, 0.6f};
             q.KeyList.AppendKey(1.f);
             q.KeyList.Keys[0].Value = SFuncCurveRotation{{0, 0, 1, 0}, {5, 6, 7}};
         },
         quat},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Kind);
        CPlugAnimTrack* track = CPlugAnimTrack::Create(c.Kind);
        c.Fill(*track);
        CArchiveOver writer(true, false);
        track->Archive(&writer.Archive);
        EXPECT_EQ(writer.Content(), c.Body);
        CPlugAnimTrack* back = CPlugAnimTrack::Create(c.Kind);
        CArchiveOver reader(false, false, c.Body);
        back->Archive(&reader.Archive);
        // A read that stopped short of the body's end would fail here.
        EXPECT_TRUE(reader.AtEnd());
        // Writing the track read back and comparing bytes checks the default and the keys without
        // a comparison for each kind.
        CArchiveOver again(true, false);
        back->Archive(&again.Archive);
        EXPECT_EQ(again.Content(), c.Body);
        delete track;
        delete back;
    }
}

TEST(PlugAnimTrackTest, ASlotOfAnotherKindIsReplaced)
{
    // The slot starts with a real track, so the kind word 2 read below has to put a bool track in
    // its place.
    CPlugAnimTrack* slot = CPlugAnimTrack_CreateReal(1.f);
    Bytes bytes;
    Word(bytes, 2);
    // The bool body: default 1, no keys, and the two closing bytes.
    Word(bytes, 1), Word(bytes, 0), bytes.push_back(0), bytes.push_back(0);
    CArchiveOver reader(false, false, bytes);
    PlugAnimTrack_ArchiveSlot(&reader.Archive, slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetKind(), 2u);
    EXPECT_EQ(static_cast<CPlugAnimTrackBool*>(slot)->Default, 1u);
    Bytes none;
    // Kind 0 stands for no track and sets the slot to null, so nothing is left to delete at the
    // end.
    Word(none, 0);
    CArchiveOver empty(false, false, none);
    PlugAnimTrack_ArchiveSlot(&empty.Archive, slot);
    EXPECT_EQ(slot, nullptr);
}
