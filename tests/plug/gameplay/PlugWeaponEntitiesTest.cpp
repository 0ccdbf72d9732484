// Turret, shield model, visual entity effects and the PathNodRef record they
// use: defaults, hand-written chunks of old and current versions, damaged
// streams, and the turret's resolution of its files in a folder on disk.
#include "ClassicLog.h"
#include "FuncKeysReal.h"
#include "GmSurfBox.h"
#include "GxLightBall.h"
#include "PathNodRef.h"
#include "PlugDynaPointModel.h"
#include "PlugShieldModel.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTurret.h"
#include "PlugVisEntFxModel.h"
#include "RelFileName.h"
#include "SystemDataRoots.h"
#include "SystemFid.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Tests three classes that name other files through PathNodRef, which stores either a path or a
// nod. Hand-written chunks show which fields each version carries and which keep the value from
// the constructor. The last tests leave the streams: they resolve a turret's names against a
// folder on disk, and check which skeleton it uses when its mesh brings one.
class PlugWeaponEntitiesTest : public GameplayDataClassTest
{
};

// Converts to UTF-8 and copies by length, so that results can be compared with plain literals and
// printed on failure.
std::string Utf8(const CFastStringInt& text)
{
    CFastString out;
    text.GetUtf8(out);
    return std::string(out.GetText(), out.GetLength());
}

TEST_F(PlugWeaponEntitiesTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x0910F000u, 0x09111000u, 0x09115000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugWeaponEntitiesTest, PathNodRefStoresAPathOrTheNodNeverBoth)
{
    CMwNodRef held(new CPlugDynaPointModel());
    PathNodRef byPath;
    byPath.Text.SetAscii("A.Hvk", 5);
    // The base class's SetNod is called on purpose: PathNodRef's own would empty the path, and
    // there would be no reference with both a path and a nod to test.
    byPath.SMwParamDataRef::SetNod(held.Get()); // as if loaded from the path
    CTestRefArchive writer(true);
    // The archive writes a nod as its position in this list, so held is index 0. It must not show
    // up in the output here, as the path takes its place.
    writer.Nods = {held.Get()};
    byPath.Archive(&writer);
    EXPECT_EQ(writer.Content(), CChunkBytes().S("A.Hvk").B);

    PathNodRef back;
    // Starts with a nod in place, to show that reading a path drops the old one. Otherwise the
    // reference would name one file and hold the nod of another.
    back.SMwParamDataRef::SetNod(held.Get());
    CTestRefArchive reader(false, writer.Content());
    back.Archive(&reader);
    EXPECT_EQ(Utf8(back.Text), "A.Hvk");
    EXPECT_EQ(back.Nod, nullptr);

    // SetNod empties the path: the nod is then stored after an empty path.
    back.SetNod(held.Get());
    EXPECT_EQ(back.Text.GetLength(), 0u);
    CTestRefArchive heldWriter(true);
    heldWriter.Nods = {held.Get()};
    back.Archive(&heldWriter);
    // The first 0 is the length of the empty path and the second is the index of held.
    EXPECT_EQ(heldWriter.Content(), Words({0, 0}));
}

TEST_F(PlugWeaponEntitiesTest, PathNodRefPathsThatLeaveTheDataFoldersAreUnsafe)
{
    const struct
    {
        const char* Path;
        // The verdict depends on the text alone; none of these files exists. A name fails when it
        // starts at a root or a drive, or climbs above its start: A\..\..\B.Hvk goes down one
        // folder and up two.
        bool Safe;
    } cases[] = {{"Turrets\\Gun.Mesh.Hvk", true}, {"..\\Gun.Hvk", false}, {"A\\..\\..\\B.Hvk", false},
                 {"\\Root.Hvk", false},          {"/Root.Hvk", false},   {"C:\\Gun.Hvk", false}};
    for (const auto& c : cases)
    {
        PathNodRef ref;
        ref.Text.SetAscii(c.Path, u32(std::strlen(c.Path)));
        EXPECT_EQ(ref.HasSafePath(), c.Safe) << c.Path;
    }
}

TEST_F(PlugWeaponEntitiesTest, ShieldModelReadsItsOldestAndCurrentForms)
{
    CPlugShieldModel fresh;
    EXPECT_EQ(Utf8(fresh.ShieldTouchSound.Text), "\\Dastrel\\Media\\Audio\\Sound\\UI\\UITargetHit.Sound.Hvk");
    EXPECT_EQ(fresh.ShieldTouchSound.Nod, nullptr);

    // Version 0: the two shape references only.
    CPlugShieldModel old;
    // Version 0 ends after the two names, so the other fields must keep what the constructor gave
    // them, such as armor 300 and the height 1.2.
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes().W(0x09111000, 0).S("S.Hvk").S("V.Hvk").B), 0u);
    EXPECT_EQ(Utf8(old.Shape.Text), "S.Hvk");
    EXPECT_EQ(Utf8(old.ShieldVisModel.Text), "V.Hvk");
    EXPECT_EQ(old.ShieldArmor, 300u);
    EXPECT_FLOAT_EQ(old.RelativePos.y, 1.2f);

    // The current form writes the newest fields first.
    CPlugShieldModel shield;
    // These four start with paths or may do so. Cleared, each is written as an empty path and a
    // null nod, which makes the four equal pairs at the head of the expected bytes.
    shield.ShieldActiveSound.Clear();
    shield.ShieldTouchSound.Clear();
    shield.ShieldDestroySound.Clear();
    shield.ShieldTouchParticle.Clear();
    // After the version come the four cleared references, then the plain values, among them the
    // position 0, 1.2, 0.5 and armor 300. The two references of version 0 stand last.
    const Bytes expected = CChunkBytes()
                               .W(0x09111000, 7, 0).Null().W(0).Null().W(0).Null().W(0).Null()
                               .W(3000).R(0.5, 1.0).W(2000).R(0.075).W(1, 1).W(3).R(0, 1.2, 0.5).W(1).W(0, 300, 0)
                               .W(0).Null().W(0).Null()
                               .B;
    // The whole output is compared, including the end mark, so an additional chunk would fail as
    // well.
    EXPECT_EQ(RefArchive_WriteChunks(shield), CatBytes({expected, ChunkStreamEnd}));
}

TEST_F(PlugWeaponEntitiesTest, VisEntFxBuildsItsCurvesAndLight)
{
    CPlugVisEntFxModel fx;
    // The static casts rely on the constructor having made exactly these classes; nothing is
    // loaded before them.
    auto* intens = static_cast<CFuncKeysReal*>(fx.EliminatedTeleportIntens);
    ASSERT_EQ(intens->Xs.GetCount(), 3u);
    EXPECT_FLOAT_EQ(intens->Xs[2], 2.7f);
    EXPECT_EQ(intens->RealInterp, 3u);
    auto* highlight = static_cast<CFuncKeysReal*>(fx.EliminatedHighlight);
    ASSERT_EQ(highlight->Xs.GetCount(), 6u);
    EXPECT_FLOAT_EQ(highlight->Ys[1], 6.0f);
    auto* light = static_cast<GxLightBall*>(fx.TacticalLight);
    EXPECT_FLOAT_EQ(light->Radius, 10.0f);
    EXPECT_EQ(light->GetAttenuationType(), 2u);

    CMwNodRef wrong(new CPlugDynaPointModel());
    // The highest known version is 0, so 1 is already refused. In the second row the last 0 is the
    // index of wrong, whose class isn't the one the field expects.
    const SDamagedStream rows[] = {
        {"version above current", Words({0x09115000, 1}), "ChunkId: 09115000 uses a unknown version 1 (> 0)"},
        {"particle of another class", Words({0x09115000, 0, 0}), "where a 090B3000 is expected", {wrong.Get()}},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugVisEntFxModel target;
        ExpectDamagedStreamFails(target, row);
    }
}

// The turret chunk's joint block from version 10 on, with unassigned names.
void TurretJoints(CChunkBytes& bytes, CIdBytes& ids, u32 version)
{
    // Three names, one for each joint, come before the numbers. From version 11 on the two speeds
    // 5 and 6 follow the angle limits.
    ids.Unassigned(bytes.B);
    ids.Unassigned(bytes.B);
    ids.Unassigned(bytes.B);
    bytes.R(0, 1, 0, 1, 0, 0, 0, 0, 1).R(-10, 10, -20, 20);
    if (version >= 11)
        bytes.R(5, 6);
    // The values mostly count upwards, so a field read from the wrong place shows a neighbour's
    // number. The 2 comes back as FixedAngleSignal and the 21 as FirePeriodMs.
    bytes.W(0).R(11, 12, 13, 14).W(15, 16).R(17).W(2, 18).R(19, 20).W(21);
}

TEST_F(PlugWeaponEntitiesTest, TurretReadsItsOldVersions)
{
    // Version 4: the old form, all dropped.
    CPlugTurret old;
    // The word after the version counts the first old list: one item, 2. The content must be read
    // through to its end but leaves no trace, so the radius and the shape checked below are the
    // constructor's.
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes()
                                            .W(0x0910F000, 4, 1, 2)
                                            .W(1).R(0, 0, 0, 1, 0, 0, 0)
                                            .W(2, 0x00020001).W(0).W(0).W(1, 9)
                                            .B),
              0u);
    EXPECT_FLOAT_EQ(old.AimDetectRadius, 10.0f);
    EXPECT_NE(old.Shape.Nod, nullptr);

    for (u32 version : {13u, 15u})
    {
        SCOPED_TRACE(version);
        CChunkBytes bytes;
        CIdBytes ids;
        // The skeleton has a path and thus no nod after it. The other four references are an empty
        // path and a null nod each, and one of them replaces the shape that the constructor made.
        bytes.W(0x0910F000, version).S("S.Skel.Hvk").W(0).Null().W(0).Null().W(0).Null().W(0).Null();
        TurretJoints(bytes, ids, version);
        bytes.S("R.Snd.Hvk");
        // Version 14 adds three reals, the last of which becomes AimFireMaxDist: 24. Without them
        // the turret ends up with 20. Version 15 adds one more word, read as AimEnabled.
        if (version >= 14)
            bytes.R(22, 23, 24);
        if (version >= 15)
            bytes.W(0);
        CPlugTurret turret;
        ASSERT_EQ(RefArchive_ReadChunk(turret, bytes.B), 0u);
        EXPECT_EQ(Utf8(turret.Skel.Text), "S.Skel.Hvk");
        EXPECT_EQ(turret.Shape.Nod, nullptr);
        EXPECT_FLOAT_EQ(turret.Joints[1].MaxAngleDeg, 20.0f);
        EXPECT_FLOAT_EQ(turret.Joints[0].SpeedDegPerS, 5.0f);
        EXPECT_FLOAT_EQ(turret.FixedAngleMaxDeg, 20.0f);
        EXPECT_EQ(turret.FirePeriodMs, 21u);
        EXPECT_EQ(Utf8(turret.RotateSound1.Text), "R.Snd.Hvk");
        // Turrets before version 15 always turned at a constant angle.
        EXPECT_EQ(turret.FixedAngleSignal, version >= 15 ? 2u : 0u);
        EXPECT_EQ(turret.AimEnabled, version >= 15 ? 0u : 1u);
        EXPECT_FLOAT_EQ(turret.AimFireMaxDist, version >= 14 ? 24.0f : 20.0f);
        // Neither version stores this field, so it keeps the constructor's value.
        EXPECT_EQ(turret.LifeDisabledDuration, 0xFFFFFFFFu);
    }
}

TEST_F(PlugWeaponEntitiesTest, TurretDefaultsAndDamagedStreams)
{
    CPlugTurret turret;
    auto* surface = MwNod_Cast<CPlugSurface>(turret.Shape.Nod);
    // Both steps are asserted because the checks after them follow these pointers.
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->GetGeom(), nullptr);
    EXPECT_EQ(surface->GetGeom()->Type, u32(GmSurfType_Box));
    EXPECT_FLOAT_EQ(static_cast<GmSurfBox*>(surface->GetGeom())->Box.Center.y, 0.5f);
    // Converting to std::string makes this a comparison of characters and not of pointers.
    EXPECT_EQ(turret.Joints[2].Name.GetName(), std::string("Fire"));
    EXPECT_EQ(turret.Joints[0].MaxAngleDeg, std::numeric_limits<f32>::max());
    EXPECT_EQ(CPlugTurret::ClassInfo.MemberCount, 38u);
    // Asserted, since the next line reads entry 1. The name there must match letter for letter, in
    // the spelling under which the class registers it.
    ASSERT_EQ(CPlugTurret::ClassInfo.EnumCount, 2u);
    EXPECT_STREQ(CPlugTurret::ClassInfo.Enums[1].Name, "EOnArmorEmtpy");

    CMwNodRef wrong(new CPlugDynaPointModel());
    // Version 17 is the last one known, so 18 is refused. The second row's list announces
    // 16,777,216 items and then ends. In the third, an empty path is followed by index 0, which is
    // wrong and not a skeleton.
    const SDamagedStream rows[] = {
        {"version above current", Words({0x0910F000, 18}), "ChunkId: 0910F000 uses a unknown version 18 (> 17)"},
        {"old list beyond the stream", Words({0x0910F000, 0, 0x01000000}), "[CrashInfo]"},
        {"held skeleton of another class", Words({0x0910F000, 5, 0, 0}), "where a 090BA000 is expected", {wrong.Get()}},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugTurret target;
        ExpectDamagedStreamFails(target, row);
    }
}

TEST_F(PlugWeaponEntitiesTest, TurretResolvesItsFilesInItsFolder)
{
    SetDiskRoots();
    // Writes a file into each root folder before the table of roots is pointed at them.
    WriteNative("Data/.keep", "");
    WriteNative("User/.keep", "");
    CSystemDataRoots table;
    table.Init(nullptr, 0, -1);
    table.SetRoots(RootOf(SystemFidRoot_Data), RootOf(SystemFidRoot_User));
    CPlugVisEntFxModel* fx = new CPlugVisEntFxModel();
    fx->AddRef();
    CSystemFid* fxFid = SavedNod(":data:\\Gun.VisEntFx.Hvk", fx);
    CPlugDynaPointModel* notSound = new CPlugDynaPointModel();
    notSound->AddRef();
    // The name fits a sound but the content is another class, so a lookup that trusted the name
    // alone would accept it.
    SavedNod(":data:\\Rotate.Sound.Hvk", notSound);
    ASSERT_NE(fxFid, nullptr);

    CPlugTurret turret;
    // The lengths are given by hand and must match the text; an escaped backslash counts as one
    // character, which makes the third name 19 long.
    turret.VisEntFx.Text.SetAscii("Gun.VisEntFx.Hvk", 16);
    turret.RotateSound1.Text.SetAscii("Rotate.Sound.Hvk", 16);
    turret.Mesh.Text.SetAscii("..\\Outside.Mesh.Hvk", 19);
    turret.BulletModel.Text.SetAscii("Missing.Bullet.Hvk", 18);
    CLogCapture log;
    RelFileNameRef roots;
    // Both steps start from the folder that holds the effects file. One name of the four can be
    // resolved there; the others stand for a wrong class, a way out of the folder and a missing
    // file.
    turret.ResolveModelRefs(roots, fxFid->Parent);
    turret.ResolveVisualRefs(roots, fxFid->Parent);
    EXPECT_NE(MwNod_Cast<CPlugVisEntFxModel>(turret.VisEntFx.Nod), nullptr);
    EXPECT_EQ(turret.RotateSound1.Nod, nullptr); // a file of another class
    EXPECT_EQ(turret.Mesh.Nod, nullptr);
    EXPECT_EQ(turret.BulletModel.Nod, nullptr);
    EXPECT_NE(log.Get().find("Refused file name '..\\Outside.Mesh.Hvk'"), std::string::npos) << log.Get();

    // Only references that hold a nod with a file count as dependencies here, so the three failed
    // names add nothing.
    CFastBuffer<CSystemFid*> fids;
    turret.CollectFileDependencies(fids);
    ASSERT_EQ(fids.GetCount(), 1u);
    EXPECT_EQ(fids[0], turret.VisEntFx.Nod->Fid);
}

TEST_F(PlugWeaponEntitiesTest, TurretTakesItsSkeletonFromItsMesh)
{
    CMwNodRef mesh(new CPlugSolid2Model());
    CMwNodRef skel(new CPlugSkel());
    MwNod_SetRef(static_cast<CPlugSolid2Model*>(mesh.Get())->Skel, skel.Get());
    RelFileNameRef roots;
    CPlugTurret named;
    named.Mesh.SetNod(mesh.Get());
    named.Skel.Text.SetAscii("Own.Skel.Hvk", 12);
    // No folder is passed, so the named skeleton can't be found. The slot stays empty even then: a
    // turret with a skeleton path of its own doesn't fall back on its mesh.
    named.ResolveVisualRefs(roots, nullptr);
    EXPECT_EQ(named.Skel.Nod, nullptr); // it names its own

    CPlugTurret turret;
    turret.Mesh.SetNod(mesh.Get());
    turret.ResolveVisualRefs(roots, nullptr);
    // With no path for a skeleton, the turret takes over the very nod that the mesh holds, not a
    // copy.
    EXPECT_EQ(turret.Skel.Nod, skel.Get());
}

} // namespace
