// The stored form of every kind of collision shape inside its holder's chunk:
// hand-written payloads read and written, and the payloads that must fail.
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfCompound.h"
#include "GmSurfCompoundInstance.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfShared.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"
#include "GmSurfVCylinder.h"
#include "GmTestSupport.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// The second transform is a quarter turn about z plus a move by (1, 2, 3). Its rotation differs
// from its own transpose, so nine floats stored in the wrong order do not match the payload.
const GmIso4 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
const GmIso4 kMoved = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {1, 2, 3}};

// One kind: the shape the test builds, its payload by hand, and what must hold
// of the shape read back from that payload.
struct SPayloadCase {
    // Put into the failure messages, since one test body runs the whole table.
    const char* What;
    // Returns a shape from new that nobody holds yet; the test hands it straight to Hold.
    std::function<GmSurf*()> Build;
    // Serves twice: as the bytes the writer must produce and as the bytes the reader is given. A
    // mistake made alike in writing and reading therefore cannot cancel out.
    Bytes Golden;
    // Gets a pointer borrowed from the read result and casts it without a check, so the kind word
    // in Golden must belong to the class named in the cast.
    std::function<void(GmSurf*)> Check;
};

// T has to be named by the caller, because it cannot be deduced from a lambda. Naming it also
// fixes what auto& stands for in the setter. The shape comes back as a raw pointer, for Hold or
// AddChild to take.
template <class T>
T* Make(std::function<void(T&)> set)
{
    T* shape = new T();
    set(*shape);
    return shape;
}

// Turns a run of append calls into one expression, so that a payload can stand inside the braces
// of a table entry.
Bytes Payload(std::function<void(Bytes&)> fill)
{
    Bytes bytes;
    fill(bytes);
    return bytes;
}

// EXPECT_FLOAT_EQ allows 4 units in the last place, which around an expected 0 is next to nothing.
// Expected zeros must therefore come out practically exact.
void ExpectVec(const GmVec3& v, f32 x, f32 y, f32 z, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// Each payload is the shape's kind word, its fields and, where the kind stores one, a material
// half word. Values within a shape mostly differ, so that swapped fields show. The compound with
// children is left to its own test, because its form depends on the version.
std::vector<SPayloadCase> PrimitiveCases()
{
    return {
        {"sphere", [] { return Make<GmSurfSphere>([](auto& s) { s.Radius = 2.5f; s.MaterialIndex = 3; }); },
         Payload([](Bytes& b) { Word(b, 0); Floats(b, {2.5f}); Half(b, 3); }),
         [](GmSurf* s) {
             EXPECT_FLOAT_EQ(static_cast<GmSurfSphere*>(s)->Radius, 2.5f);
             EXPECT_EQ(static_cast<GmSurfSphere*>(s)->MaterialIndex, 3);
         }},
        {"ellipsoid",
         [] { return Make<GmSurfEllipsoid>([](auto& s) { s.Radii = {2, 1, 0.5f}; s.MaterialIndex = 1; }); },
         Payload([](Bytes& b) { Word(b, 1); Floats(b, {2, 1, 0.5f}); Half(b, 1); }),
         [](GmSurf* s) { ExpectVec(static_cast<GmSurfEllipsoid*>(s)->Radii, 2, 1, 0.5f, "radii"); }},
        {"box as its corners",
         [] { return Make<GmSurfBox>([](auto& s) { s.Box = {{1, 2, 3}, {0.5f, 1, 1.5f}}; s.MaterialIndex = 7; }); },
         Payload([](Bytes& b) { Word(b, 6); Floats(b, {0.5f, 1, 1.5f, 1.5f, 3, 4.5f}); Half(b, 7); }),
         [](GmSurf* s) {
             // The payload holds the lowest corner, (1 - 0.5, 2 - 1, 3 - 1.5) = (0.5, 1, 1.5),
             // then the highest, (1.5, 3, 4.5). Reading has to undo this: in x the centre is (0.5
             // + 1.5) / 2 = 1 and the half size (1.5 - 0.5) / 2 = 0.5.
             ExpectVec(static_cast<GmSurfBox*>(s)->Box.Center, 1, 2, 3, "centre");
             ExpectVec(static_cast<GmSurfBox*>(s)->Box.HalfSize, 0.5f, 1, 1.5f, "half size");
             EXPECT_EQ(static_cast<GmSurfBox*>(s)->MaterialIndex, 7);
         }},
        {"vertical cylinder, radius first",
         [] { return Make<GmSurfVCylinder>([](auto& s) { s.Height = 3; s.Radius = 0.5f; s.MaterialIndex = 2; }); },
         Payload([](Bytes& b) { Word(b, 8); Floats(b, {0.5f, 3}); Half(b, 2); }),
         [](GmSurf* s) {
             // The bytes hold 0.5 before 3, so a reader that took the height first would give 0.5
             // here.
             EXPECT_FLOAT_EQ(static_cast<GmSurfVCylinder*>(s)->Height, 3);
             EXPECT_FLOAT_EQ(static_cast<GmSurfVCylinder*>(s)->Radius, 0.5f);
         }},
        {"multi-sphere, each radius first",
         [] {
             return Make<GmSurfMultiSphere>([](auto& s) {
                 // The centre comes first in this call but second in the bytes: the sphere is
                 // stored as 0.5, 1, 2, 3.
                 s.AddSphere({1, 2, 3}, 0.5f);
                 s.AddSphere({-1, 0, 4}, 2);
                 s.MaterialIndex = 9;
             });
         },
         Payload([](Bytes& b) {
             Word(b, 9);
             // The number of spheres; four floats for each of them follow, eight in all.
             Word(b, 2);
             Floats(b, {0.5f, 1, 2, 3, 2, -1, 0, 4});
             Half(b, 9);
         }),
         [](GmSurf* s) {
             auto* m = static_cast<GmSurfMultiSphere*>(s);
             // An ASSERT inside a lambda leaves only the lambda. That is enough to keep the lines
             // below from indexing a sphere that was not read.
             ASSERT_EQ(m->SphereCount, 2u);
             ExpectVec(m->Spheres[1].Centre, -1, 0, 4, "second centre");
             EXPECT_FLOAT_EQ(m->Spheres[1].Radius, 2);
         }},
        {"capsule without its radius",
         [] {
             return Make<GmSurfCapsule>([](auto& s) {
                 // The direction is not set by hand, so the 0, 1, 0 in the payload is the one that
                 // SetDefault gives.
                 s.SetDefault();
                 s.Origin = {1, 0, 0};
                 s.Length = 4;
                 // Differs on purpose from the 1 expected after reading: this value is absent from
                 // the payload, so 0.25 is lost on the way.
                 s.Radius = 0.25f;
             });
         },
         Payload([](Bytes& b) { Word(b, 11); Floats(b, {1, 0, 0, 0, 1, 0, 4}); Half(b, 0); }),
         [](GmSurf* s) {
             EXPECT_FLOAT_EQ(static_cast<GmSurfCapsule*>(s)->Length, 4);
             EXPECT_FLOAT_EQ(static_cast<GmSurfCapsule*>(s)->Radius, 1) << "the stored form has no radius";
         }},
        {"circle without material",
         [] { return Make<GmSurfCircle>([](auto& s) { s.Centre = {1, 2, 3}; s.Normal = {0, 0, 1}; s.Radius = 5; }); },
         Payload([](Bytes& b) { Word(b, 12); Floats(b, {1, 2, 3, 0, 0, 1, 5}); }),
         [](GmSurf* s) { EXPECT_FLOAT_EQ(static_cast<GmSurfCircle*>(s)->Radius, 5); }},
        {"located sphere",
         [] { return Make<GmSurfSphereLocated>([](auto& s) { s.Centre = {0, 1, 0}; s.Radius = 0.5f; s.MaterialIndex = 1; }); },
         Payload([](Bytes& b) { Word(b, 14); Floats(b, {0, 1, 0, 0.5f}); Half(b, 1); }),
         [](GmSurf* s) { ExpectVec(static_cast<GmSurfSphereLocated*>(s)->Centre, 0, 1, 0, "centre"); }},
        {"cylinder",
         [] { return Make<GmSurfCylinder>([](auto& s) { s.HalfHeight = 2; s.Radius = 0.5f; s.MaterialIndex = 4; }); },
         Payload([](Bytes& b) { Word(b, 16); Floats(b, {2, 0.5f}); Half(b, 4); }),
         [](GmSurf* s) { EXPECT_FLOAT_EQ(static_cast<GmSurfCylinder*>(s)->HalfHeight, 2); }},
        {"compound instance: its kind word alone",
         [] { return new GmSurfCompoundInstance(); },
         Payload([](Bytes& b) { Word(b, 15); }),
         [](GmSurf* s) { EXPECT_EQ(static_cast<GmSurfCompoundInstance*>(s)->Compound, nullptr); }},
        {"prism: its parameters",
         [] {
             return Make<GmSurfConvexPolyhedron>([](auto& s) {
                 // Only the parameters are set and BuildPrism is not called, so the shape written
                 // here has no vertex lists. In the payload, Kind is the third word, after the
                 // shape's kind word and a word that is 0 in all the polyhedron payloads.
                 s.Kind = 1;
                 s.PrismA = 0.5f;
                 s.PrismB = 0.2f;
                 s.PrismHeight = 1.8f;
                 s.MaterialIndex = 4;
             });
         },
         Payload([](Bytes& b) { Word(b, 10); Word(b, 0); Word(b, 1); Floats(b, {0.5f, 0.2f, 1.8f}); Half(b, 4); }),
         [](GmSurf* s) {
             auto* p = static_cast<GmSurfConvexPolyhedron*>(s);
             // Two rings of eight points, at y = 0 and y = 1.8, so point 15 is point 7 raised by
             // the height. Five face axes are enough because opposite sides share one: four
             // directions around the prism and the vertical.
             EXPECT_EQ(p->Vertices.Count, 16u) << "rebuilt from the parameters";
             EXPECT_EQ(p->FaceAxes.Count, 5u);
             // The ring's edges run along x, z and the two diagonals, and the upright edges along
             // y. These are the same five directions as the face normals, which is why a copy
             // serves.
             EXPECT_EQ(p->EdgeAxes.Count, 5u);
             // The parameter 0.5 is the reach in x and z, and half the height of 1.8 gives 0.9 for
             // both the half size and the centre in y.
             ExpectVec(p->Box.HalfSize, 0.5f, 0.9f, 0.5f, "box");
             ExpectVec(p->Box.Center, 0, 0.9f, 0, "box");
             ExpectVec(p->Vertices[0], -0.2f, 0, -0.5f, "first ring point");
             ExpectVec(p->Vertices[7], 0.2f, 0, -0.5f, "last ring point");
             ExpectVec(p->Vertices[15], 0.2f, 1.8f, -0.5f, "top ring");
             ExpectVec(p->FaceAxes[1], 0.70710677f, 0, 0.70710677f, "diagonal axis");
             ExpectVec(p->EdgeAxes[4], -0.70710677f, 0, 0.70710677f, "edge axes copy the face axes");
         }},
        {"polyhedron of another kind: its parameters, nothing rebuilt",
         [] {
             return Make<GmSurfConvexPolyhedron>([](auto& s) {
                 s.Kind = 2;
                 s.PrismA = 1;
                 s.PrismB = 2;
                 s.PrismHeight = 3;
             });
         },
         Payload([](Bytes& b) { Word(b, 10); Word(b, 0); Word(b, 2); Floats(b, {1, 2, 3}); Half(b, 0); }),
         [](GmSurf* s) {
             EXPECT_EQ(static_cast<GmSurfConvexPolyhedron*>(s)->Kind, 2u);
             // Having no vertices is the right result here: only the parameters come back for this
             // kind.
             EXPECT_EQ(static_cast<GmSurfConvexPolyhedron*>(s)->Vertices.Count, 0u);
         }},
        {"explicit polyhedron: its lists and box",
         [] {
             return Make<GmSurfConvexPolyhedron>([](auto& s) {
                 // Kind is left at its default, which the payload shows as 0, and it is this value
                 // that selects the form with explicit lists.
                 s.Vertices.Add({0, 0, 0});
                 s.Vertices.Add({1, 0, 0});
                 s.FaceAxes.Add({0, 1, 0});
                 s.EdgeAxes.Add({1, 0, 0});
                 s.EdgeAxes.Add({0, 0, 1});
                 s.Box = {{0.5f, 0, 0}, {0.5f, 0, 0}};
                 s.MaterialIndex = 6;
             });
         },
         Payload([](Bytes& b) {
             Word(b, 10);
             Word(b, 0);
             Word(b, 0);
             // Each of the three lists carries its own count, so they may differ in length: here 2
             // vertices, 1 face axis and 2 edge axes.
             Word(b, 2);
             Floats(b, {0, 0, 0, 1, 0, 0});
             Word(b, 1);
             Floats(b, {0, 1, 0});
             Word(b, 2);
             Floats(b, {1, 0, 0, 0, 0, 1});
             // This box is stored as centre and half size, unlike the box shape. As corners the
             // same box would read 0, 0, 0, 1, 0, 0.
             Floats(b, {0.5f, 0, 0, 0.5f, 0, 0});
             Half(b, 6);
         }),
         [](GmSurf* s) {
             auto* p = static_cast<GmSurfConvexPolyhedron*>(s);
             ASSERT_EQ(p->Vertices.Count, 2u);
             ExpectVec(p->Vertices[1], 1, 0, 0, "vertex 1");
             EXPECT_EQ(p->EdgeAxes.Count, 2u);
             EXPECT_EQ(p->MaterialIndex, 6);
         }},
    };
}

// A compound of a sphere at the identity and a box at kMoved, with child ids
// from version 1 on.
GmSurfCompound* BuildCompound()
{
    auto* sphere = Make<GmSurfSphere>([](auto& s) { s.Radius = 1; });
    auto* box = Make<GmSurfBox>([](auto& s) { s.Box = {{0, 0, 0}, {1, 1, 1}}; });
    auto* compound = new GmSurfCompound();
    // The ids 5 and 6 differ from the child indexes 0 and 1, so an index stored in place of an id
    // would show. The children are not released here; they are left to the compound, and the
    // compound to the caller.
    compound->AddChild(sphere, kIdentity, 5);
    compound->AddChild(box, kMoved, 6);
    return compound;
}

// The children come first, each complete with its own kind word, then all the locations, then the
// ids. A location is therefore not next to its child, and the reader has to match them by index.
Bytes CompoundPayload(u32 version)
{
    Bytes b;
    Word(b, 13);
    Word(b, 2);
    Word(b, 0);
    Floats(b, {1});
    Half(b, 0);
    Word(b, 6);
    Floats(b, {-1, -1, -1, 1, 1, 1});
    Half(b, 0);
    // Nine floats of rotation, then three of translation, for each child.
    Floats(b, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    Floats(b, {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3});
    if (version >= 1)
    {
        // The ids have a count of their own, separate from the child count above. In version 0 the
        // payload ends before it.
        Word(b, 2);
        Half(b, 5);
        Half(b, 6);
    }
    return b;
}

} // namespace

TEST(GmSurfArchive, NullShapeIsTheKindWordAlone)
{
    EXPECT_EQ(WriteShape(nullptr, 1), Payload([](Bytes& b) { Word(b, 0xFFFFFFFF); }));
    SShapeRead read = ReadShape(Payload([](Bytes& b) { Word(b, 0xFFFFFFFF); }), 1);
    EXPECT_TRUE(read.Ok);
    // Nothing may follow the kind word, not even a material.
    EXPECT_TRUE(read.AtEnd);
    EXPECT_EQ(read.Shape, nullptr);
}

TEST(GmSurfArchive, EveryKindWritesAndReadsItsPayload)
{
    for (const SPayloadCase& c : PrimitiveCases())
    {
        CShapeRef shape = Hold(c.Build());
        EXPECT_EQ(WriteShape(shape.get(), 0), c.Golden) << c.What;
        // Reads the bytes written by hand, not those just produced, so reading is tested even if
        // the writer is wrong.
        SShapeRead read = ReadShape(c.Golden, 0);
        ASSERT_TRUE(read.Ok) << c.What;
        // A null shape is also a successful read, so Ok alone does not allow the pointer to be
        // used below.
        ASSERT_NE(read.Shape, nullptr) << c.What;
        EXPECT_TRUE(read.AtEnd) << c.What;
        EXPECT_EQ(read.Shape->Type, shape->Type) << c.What;
        EXPECT_EQ(read.Shape->RefCount, 1) << c.What << ": the reader adds no reference of its own";
        c.Check(read.Shape.get());
    }
}

TEST(GmSurfArchive, CompoundChildIdsFollowTheLocationsFromVersionOne)
{
    CShapeRef compound = Hold(BuildCompound());
    for (u32 version : {0u, 1u})
    {
        // The same compound, ids included, is written in both versions; in version 0 the ids are
        // dropped without an error.
        EXPECT_EQ(WriteShape(compound.get(), version), CompoundPayload(version)) << "version " << version;
        SShapeRead read = ReadShape(CompoundPayload(version), version);
        ASSERT_TRUE(read.Ok);
        EXPECT_TRUE(read.AtEnd);
        auto* back = As<GmSurfCompound>(read.Shape);
        // Stops here on a wrong count, before the children and locations are indexed.
        ASSERT_EQ(back->Children.Count, 2u);
        EXPECT_EQ(back->Children[0]->Type, GmSurfType_Sphere);
        EXPECT_EQ(back->Children[1]->Type, GmSurfType_Box);
        EXPECT_EQ(back->Children[1]->RefCount, 1) << "the compound holds each child it reads";
        EXPECT_TRUE(back->ChildLocations[1].IsNearEqual(kMoved));
        EXPECT_EQ(back->ChildIds.Count, version == 0 ? 0u : 2u);
        if (version == 1)
        {
            // Version 0 leaves the id list empty, so it can be indexed only in this branch.
            EXPECT_EQ(back->ChildIds[1], 6);
        }
    }
}

TEST(GmSurfArchive, PayloadsThatCannotBeReadFailTheRead)
{
    const struct {
        const char* What;
        Bytes Payload;
        // Looked for as a part of the captured log. It ties each case to its intended cause, since
        // another failure would also clear Ok.
        const char* Message;
    } cases[] = {
        {"a kind without a class", Payload([](Bytes& b) { Word(b, GmSurfType_Plane); Floats(b, {1}); }),
         "Unknown collision shape kind 2"},
        {"a kind beyond the table", Payload([](Bytes& b) { Word(b, 17); }), "Unknown collision shape kind 17"},
        {"eleven spheres", Payload([](Bytes& b) { Word(b, 9); Word(b, 11); }), "multi-sphere of 11 spheres"},
        {"a compound with a missing child",
         Payload([](Bytes& b) { Word(b, 13); Word(b, 2); Word(b, 0); Floats(b, {1}); Half(b, 0); Word(b, 0xFFFFFFFF); }),
         "Child 1 of a compound shape is missing"},
        {"a compound with a child of no kind",
         Payload([](Bytes& b) { Word(b, 13); Word(b, 2); Word(b, 0); Floats(b, {1}); Half(b, 0); Word(b, 4); }),
         "Unknown collision shape kind 4"},
        {"a compound of more children than bytes", Payload([](Bytes& b) { Word(b, 13); Word(b, 1000); }), "ReadAll"},
        {"a short sphere", Payload([](Bytes& b) { Word(b, 0); Half(b, 0); }), "ReadAll"},
        {"compounds nested too deep", Payload([](Bytes& b) {
             // The bound is inclusive, so this writes 33 compounds of one child each, one more
             // than the 32 in the message. The sphere at the end gives the innermost compound a
             // valid child, so it is the depth that stops the read.
             for (u32 i = 0; i <= GmSurfCompound_MaxReadDepth; i++)
             {
                 Word(b, 13);
                 Word(b, 1);
             }
             Word(b, 0);
             Floats(b, {1});
             Half(b, 0);
         }),
         "nested deeper than 32"},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, so a message from an earlier payload cannot satisfy this one.
        CLogCapture log;
        SShapeRead read = ReadShape(c.Payload, 1);
        EXPECT_FALSE(read.Ok) << c.What;
        EXPECT_EQ(read.Shape, nullptr) << c.What;
        // At least one: the count may be higher when a failure inside a child is also noticed by
        // its parent.
        EXPECT_GE(read.Failures, 1u) << c.What;
        EXPECT_NE(log.Get().find(c.Message), std::string::npos) << c.What << ": " << log.Get();
    }
}

TEST(GmSurfArchive, AShapeBeingReadIsFreedWhenTheLoaderAbortsTheRead)
{
    // The object-file loader throws out of the read; a compound half read, and
    // its children, must not leak (the sanitizer build checks).
    struct SAbort : std::runtime_error {
        SAbort() : std::runtime_error("load aborted") {}
    };
    // The hook is global to the process, so the previous one is kept and put back at the end.
    const ClassicArchiveReadFailureHook previous =
        ClassicArchive_SetReadFailureHook([]() -> u32 { throw SAbort(); });
    Bytes payload = CompoundPayload(1);
    // The ids take the last 8 bytes, so 22 of the 48 bytes of the second location go as well. The
    // read breaks off in its seventh float, when both children already exist.
    payload.resize(payload.size() - 30); // inside the second location
    CArchiveOver in(false, false, payload);
    GmSurf* shape = nullptr;
    EXPECT_THROW(GmSurf_ArchivePtr(&in.Archive, 1, shape), SAbort);
    // The caller's pointer must not be left on a shape that the unwinding has freed.
    EXPECT_EQ(shape, nullptr);
    // The checks above are EXPECT rather than ASSERT, so this line is reached even when one of
    // them fails and later tests do not inherit the throwing hook.
    ClassicArchive_SetReadFailureHook(previous);
}

TEST(GmSurfArchive, BoxKeepsItsCentreAndHalfSizeThroughTheCornerForm)
{
    // In z the corners are 999.99 and 1000.01, where neighbouring f32 values lie about 0.00006 or
    // more apart. The half size of 0.01 comes from their difference, hence the wider tolerance of
    // 1e-4 for z.
    CShapeRef box = Hold(Make<GmSurfBox>([](auto& s) { s.Box = {{0.1f, -7.3f, 1e3f}, {0.3f, 2.2f, 0.01f}}; }));
    SShapeRead read = ReadShape(WriteShape(box.get(), 0), 0);
    ASSERT_TRUE(read.Ok);
    const GmBox& back = As<GmSurfBox>(read.Shape)->Box;
    EXPECT_NEAR(back.Center.x, 0.1f, 1e-6f);
    EXPECT_NEAR(back.Center.y, -7.3f, 1e-6f);
    EXPECT_NEAR(back.Center.z, 1e3f, 1e-4f);
    EXPECT_NEAR(back.HalfSize.x, 0.3f, 1e-6f);
    EXPECT_NEAR(back.HalfSize.z, 0.01f, 1e-4f);
}

TEST(GmSurfArchive, SharedRecordArchives)
{
    CArchiveOver out(true, false);
    GmVec3 v = {1, 2, 3};
    GmVec3_Archive(v, &out.Archive);
    f32 six[6] = {1, 2, 3, 4, 5, 6};
    GmReal6_Archive(six, &out.Archive);
    // Nine floats in a row, with no count or header between the two records.
    EXPECT_EQ(out.Content(), Payload([](Bytes& b) { Floats(b, {1, 2, 3, 1, 2, 3, 4, 5, 6}); }));

    GmReal6_SetZero(six);
    // The last element is the one a fill that stops short would leave at 6.
    EXPECT_EQ(six[5], 0.0f);
    EXPECT_EQ(GmVec3_SetOneZeroTen(v).z, 10.0f);
    EXPECT_EQ(GmVec3_OneZeroTen.x, 1.0f);
}
