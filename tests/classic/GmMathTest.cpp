/*
 * Checks the vector, matrix, quaternion and rigid-transform types, along with conversion to half
 * floats and the rounding of products. The helpers at the top offer two kinds of comparison:
 * within a tolerance for computed results, and bit for bit where a result must be exact or an
 * input must stay untouched. Many tests rest on identities, such as an inverse undoing its matrix
 * or a product matching two separate steps, so they also pin down in which order transforms apply.
 * Degenerate inputs get their own cases, since the functions answer them with a refusal or a fixed
 * fallback.
 */
#include "GmIso3.h"
#include "GmIso4.h"
#include "GmMat2.h"
#include "GmMat3.h"
#include "GmMath.h"
#include "GmQuat.h"
#include "GmVec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Also the expected fallback wherever no rotation can be built, compared there bit by bit.
const GmMat3 kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Walks the nine elements from m00 on, so they must lie next to each other in memory. A tolerance
// of 0 asks for equal values but still accepts -0 for 0, which SameBits does not.
void ExpectMatNear(const GmMat3& a, const GmMat3& b, f32 tolerance = 1e-5f)
{
    const f32* pa = &a.m00;
    const f32* pb = &b.m00;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(pa[i], pb[i], tolerance) << "element " << i;
}

void ExpectVecNear(const GmVec3& a, const GmVec3& b, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

bool SameBits(const GmMat3& a, const GmMat3& b)
{
    const f32* pa = &a.m00;
    const f32* pb = &b.m00;
    for (int i = 0; i < 9; ++i)
        if (std::bit_cast<u32>(pa[i]) != std::bit_cast<u32>(pb[i]))
            return false;
    return true;
}

// Returns left x right. The copy leaves both arguments as they were.
GmMat3 Product(const GmMat3& left, const GmMat3& right)
{
    GmMat3 p = left;
    p.MultiplyRight(right);
    return p;
}

// Rows unit length and pairwise orthogonal, determinant +1.
void ExpectRotation(const GmMat3& m)
{
    for (u32 i = 0; i < 3; ++i)
        EXPECT_NEAR(m.GetRow(i).LengthSq(), 1.0f, 1e-5f) << "row " << i;
    EXPECT_NEAR(GmVec3_Dot(m.GetRow(0), m.GetRow(1)), 0.0f, 1e-5f);
    EXPECT_NEAR(GmVec3_Dot(m.GetRow(0), m.GetRow(2)), 0.0f, 1e-5f);
    EXPECT_NEAR(GmVec3_Dot(m.GetRow(1), m.GetRow(2)), 0.0f, 1e-5f);
    // The row checks alone would accept a mirror such as diag(1, 1, -1); its determinant of -1
    // gives it away.
    EXPECT_NEAR(m.Determinant(), 1.0f, 1e-5f);
}

} // namespace

TEST(GmVec, NearEqual)
{
    struct Case { GmVec3 a, b; bool equal; };
    // The tolerance grows with the values: -5 and -5.00004 differ by 4e-5, which is 8e-6 of their
    // size, and count as equal. Near zero there is no absolute slack, so 1e-7 differs from 0.
    const Case cases[] = {
        {{1, 0, 0}, {1.000001f, 0, 0}, true},
        {{1e-7f, 0, 0}, {0, 0, 0}, false}, // a zero never equals a non-zero
        {{0, 0, 0}, {0, 0, 0}, true},
        {{1, 2, 3}, {1, 2, 3.001f}, false},
        {{-5, 0, 0}, {-5.00004f, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsNearEqual(c.b), c.equal) << c.a.x << " " << c.b.x << " " << c.b.z;

    EXPECT_TRUE((GmVec2{1, 2}).IsNearEqual({1.000001f, 2}));
    EXPECT_FALSE((GmVec2{1, 2}).IsNearEqual({1.0001f, 2}));
}

TEST(GmVec, NormalizeRefusesDegenerateLengths)
{
    // A zero length, one too short to divide by, one whose square (9e38) overflows an f32, and a
    // NaN.
    const GmVec3 refused[] = {{0, 0, 0}, {1e-6f, 0, 0}, {3e19f, 0, 0}, {NAN, 0, 0}};
    for (GmVec3 v : refused) {
        const GmVec3 before = v;
        EXPECT_FALSE(v.Normalize());
        // Compares bits because a NaN is not equal to itself.
        EXPECT_EQ(std::bit_cast<u32>(v.x), std::bit_cast<u32>(before.x));
    }
    GmVec3 v = {3, 0, 4};
    EXPECT_TRUE(v.Normalize());
    ExpectVecNear(v, {0.6f, 0, 0.8f});
}

TEST(GmVec, ComponentPtr)
{
    GmVec4 v = {1, 2, 3, 4};
    EXPECT_EQ(GmVec_GetComponentPtr(v, 3), &v.w);
    // An index equal to the number of components is the first one refused, with a null pointer.
    EXPECT_EQ(GmVec_GetComponentPtr(v, 4), nullptr);
    GmVec3 u = {1, 2, 3};
    EXPECT_EQ(*GmVec_GetComponentPtr(u, 1), 2.0f);
    EXPECT_EQ(GmVec_GetComponentPtr(u, 3), nullptr);
}

TEST(GmMat3, InvertRefusesNearSingular)
{
    // The matrix does have an inverse, diag(100, 100, 100), but the limit applies to the
    // determinant, 0.01 cubed. Uniformly small scales are therefore refused too, and callers must
    // look at the result: a refused matrix stays unchanged.
    GmMat3 m = {0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 0.01f}; // determinant 1e-6
    const GmMat3 before = m;
    EXPECT_FALSE(m.Invert());
    EXPECT_TRUE(SameBits(m, before));

    GmMat3 identity = kIdentity;
    EXPECT_TRUE(identity.Invert());
    EXPECT_TRUE(SameBits(identity, kIdentity));
}

TEST(GmMat3, InverseTimesMatrixIsIdentity)
{
    // The mirrored case has determinant -1, so the singularity limit must look at the magnitude
    // and not the sign.
    const GmMat3 cases[] = {
        {2, 0, 0, 0, 3, 0, 0, 0, 4},
        {1, 2, 3, 0, 1, 4, 5, 6, 0},
        {0, 1, 0, -1, 0, 0, 0, 0, 1},
        {0.5f, -1, 2, 3, 0.25f, -2, 1, 1, 1},
        {-1, 0, 0, 0, 1, 0, 0, 0, 1}, // mirrored
    };
    for (const GmMat3& m : cases) {
        GmMat3 inverse = m;
        ASSERT_TRUE(inverse.Invert());
        // Both orders are checked, so an inverse that works from one side only does not pass.
        ExpectMatNear(Product(m, inverse), kIdentity, 1e-5f);
        ExpectMatNear(Product(inverse, m), kIdentity, 1e-5f);
    }
}

TEST(GmMat3, ProductOrderAndAliasing)
{
    const GmMat3 a = {1, 2, 0, 0, 1, 0, 0, 0, 1};
    const GmMat3 b = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    GmMat3 p;
    // The two matrices do not commute, so a swapped order shows: row 0 is (0, -1, 0) for b x a but
    // (2, -1, 0) for a x b.
    p.SetProduct(a, b); // b x a
    ExpectMatNear(p, Product(b, a), 0);
    GmMat3 self = a;
    // The output is also both inputs, so no element may be overwritten while it is still needed.
    self.SetProduct(self, self);
    ExpectMatNear(self, Product(a, a), 0);
    GmMat3 t;
    t.SetTransposed(a);
    t.Transpose();
    EXPECT_TRUE(SameBits(t, a));
}

TEST(GmMat3, MirroredAndOrthogonal)
{
    // Mirrored means a negative determinant; a single flipped axis is enough.
    EXPECT_TRUE((GmMat3{1, 0, 0, 0, 1, 0, 0, 0, -1}).IsMirrored());
    EXPECT_FALSE(kIdentity.IsMirrored());
    // Lengths are not checked, only the angles between rows.
    EXPECT_TRUE((GmMat3{2, 0, 0, 0, 3, 0, 0, 0, 4}).IsOrthogonal());
    EXPECT_FALSE((GmMat3{1, 0.01f, 0, 1, 1, 0, 0, 0, 1}).IsOrthogonal());
}

TEST(GmMat3, Orthonormalize)
{
    const GmMat3 cases[] = {
        {2, 0, 0, 0.5f, 3, 0, 0, 0, 7},
        {1, 1, 0, -1, 1, 0.2f, 0.3f, 0.1f, 1},
        {0, 0, 5, 1, 0, 0, 0, 1, 0},
    };
    for (const GmMat3& c : cases) {
        GmMat3 m = c;
        m.Orthonormalize();
        ExpectRotation(m);
        GmVec3 row0 = c.GetRow(0);
        row0.Normalize();
        ExpectVecNear(m.GetRow(0), row0); // row 0 keeps its direction
    }
    // Row 0 zero, or row 1 parallel to row 0: no frame can be built.
    const GmMat3 degenerate[] = {{0, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 2, 0, 0, 0, 0, 1}};
    for (const GmMat3& c : degenerate) {
        GmMat3 m = c;
        m.Orthonormalize();
        EXPECT_TRUE(SameBits(m, kIdentity));
    }
}

TEST(GmMat3, QuarterTurnsAreExact)
{
    // Quarter turns must give pure 0, 1 and -1. A cosine computed from a rounded half pi is about
    // -4e-8, and the comparison of v.x with 0 would fail.
    GmMat3 m;
    m.SetRotationYQuarter(1);
    const GmVec3 v = m.Transform({1, 0, 0});
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, -1.0f);

    GmMat3 x1;
    x1.SetRotationXQuarter(1);
    const GmVec3 y = x1.Transform({0, 1, 0});
    EXPECT_EQ(y.z, 1.0f); // y turns to z about X

    // k is taken modulo 4, negative k too.
    GmMat3 a, b;
    // In C++ -1 % 4 is -1, so a plain remainder is not enough to turn -1 into 3.
    a.SetRotationXQuarter(-1);
    b.SetRotationXQuarter(3);
    EXPECT_TRUE(SameBits(a, b));
    // Exact values (the negated sine may be -0).
    a.SetRotationYQuarter(4);
    ExpectMatNear(a, kIdentity, 0);
    a.SetRotationYQuarter(2);
    ExpectMatNear(a, {-1, 0, 0, 0, 1, 0, 0, 0, -1}, 0);
}

TEST(GmMat3, FromDirUp)
{
    GmMat3 m;
    // dir becomes the z axis, which is column 2, and up guides the y axis. Looking along z with y
    // up is therefore the identity.
    m.SetFromDirUp({0, 0, 1}, {0, 1, 0});
    ExpectMatNear(m, kIdentity, 0);

    // dir need not have unit length: (1, 0, 1) is scaled by 1 / sqrt(2) to 0.7071 per component.
    m.SetFromDirUp({1, 0, 1}, {0, 1, 0});
    ExpectRotation(m);
    ExpectVecNear(m.GetColumn(2), {0.70710678f, 0, 0.70710678f});

    // dir parallel to up, or no dir: the identity.
    m.SetFromDirUp({0, 2, 0}, {0, 1, 0});
    EXPECT_TRUE(SameBits(m, kIdentity));
    m.SetFromDirUp({0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(SameBits(m, kIdentity));
}

TEST(GmQuat, MatrixConversions)
{
    GmMat3 m;
    m.SetFromQuat({1, 0, 0, 0});
    EXPECT_TRUE(SameBits(m, kIdentity));

    GmQuat q;
    q.SetFromMat3(kIdentity);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);

    // For a unit quaternion 1 + trace equals 4w², here 0. Dividing by w is impossible, so the
    // result has to come from the largest diagonal element, x.
    q.SetFromMat3({1, 0, 0, 0, -1, 0, 0, 0, -1}); // 180 degrees about X, trace -1
    EXPECT_EQ(q.w, 0.0f);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

TEST(GmQuat, MatrixRoundTripThroughEveryBranch)
{
    // q and -q describe the same rotation, so a matrix can't give back the original sign. Cases
    // with w >= 0 let the components be compared directly.
    const f32 h = 0.70710678f;
    // Unit quaternions with w >= 0: the trace branch, and each largest-diagonal branch.
    const GmQuat cases[] = {
        {h, h, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
        {0.1f, 0.9f, 0.3f, 0.2f}, {0.1f, 0.2f, 0.9f, 0.3f}, {0.1f, 0.3f, 0.2f, 0.9f},
    };
    for (GmQuat c : cases) {
        // Most cases are only roughly unit length; (0.1, 0.9, 0.3, 0.2) has length 0.975. Without
        // this step the matrix would not be a pure rotation and the way back would not match.
        const f32 norm = std::sqrt(c.w * c.w + c.x * c.x + c.y * c.y + c.z * c.z);
        c = {c.w / norm, c.x / norm, c.y / norm, c.z / norm};
        GmMat3 m;
        m.SetFromQuat(c);
        ExpectRotation(m);
        GmQuat back;
        back.SetFromMat3(m);
        EXPECT_NEAR(back.w, c.w, 1e-5f);
        EXPECT_NEAR(back.x, c.x, 1e-5f);
        EXPECT_NEAR(back.y, c.y, 1e-5f);
        EXPECT_NEAR(back.z, c.z, 1e-5f);
    }
}

TEST(GmQuat, FromEulerFormulas)
{
    GmQuat q;
    q.SetFromEuler(0, 0, 0);
    // With zero angles the sines vanish and w = -(1 x 1 x 1) = -1. It is the same rotation as w =
    // 1, but code that compares components must expect the sign.
    EXPECT_EQ(q.w, -1.0f); // the formulas give the negated identity
    EXPECT_EQ(q.x, 0.0f);
    q.SetFromEuler(0.4f, -1.0f, 2.0f);
    // The formulas work on half angles: 0.4, -1 and 2 become 0.2, -0.5 and 1.
    const f32 sa = std::sin(0.2f), ca = std::cos(0.2f), sb = std::sin(-0.5f), cb = std::cos(-0.5f);
    const f32 sc = std::sin(1.0f), cc = std::cos(1.0f);
    EXPECT_FLOAT_EQ(q.w, sa * sb * sc - ca * cb * cc);
    EXPECT_FLOAT_EQ(q.x, -(sa * cb * sc + ca * sb * cc));
    EXPECT_FLOAT_EQ(q.y, -(ca * sb * sc + sa * cb * cc));
    EXPECT_FLOAT_EQ(q.z, sa * sb * cc - ca * cb * sc);
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f);
}

TEST(GmMat2, RotateUndoesSetRotation)
{
    for (f32 angle : {0.3f, -1.2f, 3.0f}) {
        GmMat2 m;
        m.SetRotation(angle);
        EXPECT_FLOAT_EQ(m.m01, std::sin(angle));
        // Rotate turns the opposite way to SetRotation for the same angle, so using both with one
        // angle ends at the identity.
        m.Rotate(angle);
        EXPECT_NEAR(m.m00, 1.0f, 1e-6f);
        EXPECT_NEAR(m.m01, 0.0f, 1e-6f);
        EXPECT_NEAR(m.m10, 0.0f, 1e-6f);
        EXPECT_NEAR(m.m11, 1.0f, 1e-6f);
    }
}

namespace {

// A pure rotation of 120 degrees with a translation. The quaternion has unit length (4 x 0.25 =
// 1), so there is no scale and the transposed rotation is also its inverse, which the undo tests
// rely on.
GmIso4 RigidSample()
{
    GmQuatTrans qt = {{0.5f, 0.5f, -0.5f, 0.5f}, {1, -2, 3}};
    GmIso4 iso;
    iso.SetFromQuatTrans(qt);
    return iso;
}

void ExpectIsoNear(const GmIso4& a, const GmIso4& b, f32 tolerance = 1e-5f)
{
    ExpectMatNear(a.rot, b.rot, tolerance);
    ExpectVecNear(a.trans, b.trans, tolerance);
}

} // namespace

TEST(GmIso4, CompositionRules)
{
    const GmIso4 a = RigidSample();
    GmIso4 b;
    // Unequal scales keep the two transforms from commuting, so a wrong order can't go unnoticed.
    b.SetScaleTranslation({2, 3, 4}, {0.5f, 0, -1});
    const GmVec3 p = {0.25f, -1, 2};

    // SetProduct (a, b) applies a first, then b.
    GmIso4 ba;
    // The translation shows the order: b applied to a's (1, -2, 3) gives (2 x 1 + 0.5, 3 x -2, 4 x
    // 3 - 1) = (2.5, -6, 11).
    ba.SetProduct(a, b);
    GmVec3 viaProduct = p, viaSteps = p;
    GmVec3_TransformByIso4(viaProduct, ba);
    GmVec3_TransformByIso4(viaSteps, a);
    GmVec3_TransformByIso4(viaSteps, b);
    ExpectVecNear(viaProduct, viaSteps);

    // PreMultiply adds a transform that is applied last, PostMultiply one that is applied first.
    // Both must match SetProduct exactly, hence the tolerance of 0.
    GmIso4 pre = a;
    pre.PreMultiply(b);
    ExpectIsoNear(pre, ba, 0);
    GmIso4 post = b;
    post.PostMultiply(a);
    ExpectIsoNear(post, ba, 0);
    GmIso4 self = a;
    // The argument is the object itself, so it must be read in full before it is overwritten.
    self.PreMultiply(self);
    GmIso4 aa;
    aa.SetProduct(a, a);
    ExpectIsoNear(self, aa, 0);
}

TEST(GmIso4, InverseUndoes)
{
    const GmIso4 a = RigidSample();
    GmIso4 start;
    start.SetTranslationRotation({4, 5, 6}, {0, 1, 0, -1, 0, 0, 0, 0, 1});
    GmIso4 iso = start;
    iso.PreMultiply(a);
    // Must follow the multiplication by the same a, whose effect it removes from the outer side.
    iso.PreMultiplyInverse(a);
    ExpectIsoNear(iso, start);

    GmIso4 inverse;
    inverse.SetInverse(a);
    GmIso4 both;
    both.SetProduct(a, inverse);
    GmIso4 identity;
    identity.SetIdentity();
    ExpectIsoNear(both, identity);
    GmIso4 inPlace = a;
    inPlace.Invert();
    ExpectIsoNear(inPlace, inverse, 0);

    GmIso4 rotated = start;
    // The start has a translation as well, so both calls must treat it alike for the original to
    // come back.
    rotated.PreMultiplyRotation(a.rot);
    rotated.PreMultiplyRotationTransposed(a);
    ExpectIsoNear(rotated, start);
}

TEST(GmIso4, NearEqualAndMirrored)
{
    const GmIso4 a = RigidSample();
    GmIso4 b = a;
    EXPECT_TRUE(a.IsNearEqual(b));
    // Translation and rotation are changed in turn, as a difference in either must be noticed.
    b.trans.x += 0.001f;
    EXPECT_FALSE(a.IsNearEqual(b));
    b = a;
    b.rot.m21 += 0.001f;
    EXPECT_FALSE(a.IsNearEqual(b));
    EXPECT_FALSE(a.IsMirrored());
    b.SetScaleTranslation({1, -1, 1}, {0, 0, 0});
    EXPECT_TRUE(b.IsMirrored());
}

TEST(GmIso4, SplitMirroredDiagonal)
{
    GmIso4 iso;
    // The determinant is 2 x 3 x -4 < 0, but the rotation must stay free of mirroring. Rows 1 and
    // 2 keep their directions and row 0 is flipped, so the rotation is diag(-1, 1, -1) and the
    // mirroring moves into the scale: -1 x -2 = 2, 1 x 3 = 3, -1 x 4 = -4. The translation goes
    // entirely to the rotation part.
    iso.SetScaleTranslation({2, 3, -4}, {7, 8, 9});
    GmIso4 rotation, scale;
    iso.SplitRotationScale(&rotation, &scale);
    ExpectMatNear(rotation.rot, {-1, 0, 0, 0, 1, 0, 0, 0, -1}, 0);
    ExpectVecNear(rotation.trans, {7, 8, 9}, 0);
    ExpectMatNear(scale.rot, {-2, 0, 0, 0, 3, 0, 0, 0, 4}, 0);
    ExpectVecNear(scale.trans, {0, 0, 0}, 0);
}

TEST(GmIso4, SplitRebuildsSkewedFrames)
{
    // The first orthogonal pair of rows, tried as (1, 0), (0, 2), (2, 1), keeps
    // the direction of its first row; without one the first pair serves.
    struct Case { GmMat3 m; u32 keptRow; };
    // In the second case rows 1 and 0 have a dot product of 0.6, while rows 0 and 2 have 0, so row
    // 0 is kept. In the last case the products are 0.7, 0.24 and 0.1; no pair qualifies and the
    // first one, led by row 1, is used.
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 1}, 1},
        {{1, 0, 0, 0.6f, 1, 0.3f, 0, 0, 1}, 0},
        {{1, 0.4f, 0.2f, 0, 1, 0, 0, 0, 1}, 2},
        {{1, 0.4f, 0.2f, 0.3f, 1, 0, 0, 0.1f, 1}, 1},
    };
    for (const Case& c : cases) {
        GmIso4 iso;
        iso.Set(c.m, {1, 2, 3});
        // Guards the table: an orthogonal matrix here would not exercise the skewed case.
        ASSERT_FALSE(c.m.IsOrthogonal());
        GmIso4 rotation, scale;
        iso.SplitRotationScale(&rotation, &scale);
        ExpectRotation(rotation.rot);
        GmVec3 kept = c.m.GetRow(c.keptRow);
        kept.Normalize();
        ExpectVecNear(rotation.rot.GetRow(c.keptRow), kept);
        ExpectVecNear(rotation.trans, {1, 2, 3}, 0);
        ExpectVecNear(scale.trans, {0, 0, 0});
        GmIso4 back;
        // For these inputs the scale part is not diagonal: it also carries the skew, which a
        // rotation can't hold. Code that reads its diagonal alone would lose that.
        back.SetProduct(scale, rotation); // scale first, then rotation
        ExpectIsoNear(back, iso, 1e-5f);
    }
    // An output may be the input itself.
    GmIso4 iso;
    iso.SetScaleTranslation({2, 2, 2}, {0, 0, 0});
    GmIso4 scale;
    iso.SplitRotationScale(&iso, &scale);
    ExpectMatNear(iso.rot, kIdentity, 0);
    EXPECT_EQ(scale.rot.m11, 2.0f);
}

TEST(GmIso4, SplitFlattenedAxisStaysFinite)
{
    GmIso4 iso;
    // The third row has length 0, and normalizing it without a check would give 0 / 0, a NaN. The
    // lost axis must show up as a zero in the scale instead.
    iso.SetScaleTranslation({2, 3, 0}, {0, 0, 0});
    GmIso4 rotation, scale;
    iso.SplitRotationScale(&rotation, &scale);
    for (const f32* f = &rotation.rot.m00; f <= &rotation.rot.m22; ++f)
        EXPECT_FALSE(std::isnan(*f));
    EXPECT_EQ(scale.rot.m22, 0.0f);
}

TEST(GmReal, ToHalf)
{
    struct Case { u32 bits; u32 half; const char* what; };
    // Input and output are raw bit patterns. For 1.0 the exponent 127 is rebased to 127 - 127 + 15
    // = 15, and 15 << 10 is 0x3C00. Thirteen mantissa bits are dropped and ties round up in
    // magnitude, unlike the usual ties-to-even, which would turn 0x3F801000 into 0x3C00 and 2^-25
    // into 0. A NaN whose payload lies wholly in the dropped bits must keep a nonzero mantissa, or
    // it would become infinity.
    const Case cases[] = {
        {0x3F800000, 0x3C00, "1.0"},
        {0xBF800000, 0xBC00, "-1.0"},
        {0x00000000, 0x0000, "0"},
        {0x80000000, 0x0000, "-0 loses its sign"},
        {0x477FE000, 0x7BFF, "65504, the largest half"},
        {0x477FF000, 0x7C00, "65520 rounds up to infinity"},
        {0x477FEFFF, 0x7BFF, "just below the rounding point"},
        {0x33800000, 0x0001, "2^-24, the smallest subnormal"},
        {0xB3800000, 0x8001, "-2^-24"},
        {0x33000000, 0x0001, "2^-25 rounds half up"},
        {0x32800000, 0x0000, "2^-26 is too small"},
        {0x2EDBE6FF, 0x0000, "1e-10"},
        {0x387FC000, 0x03FF, "the largest subnormal"},
        {0x387FF000, 0x0400, "rounds up into the smallest normal"},
        {0x38800000, 0x0400, "2^-14, the smallest normal"},
        {0x3F801000, 0x3C01, "1 + 2^-11 rounds half up"},
        {0x3F800FFF, 0x3C00, "1 + just below half an ulp"},
        {0x7F800000, 0x7C00, "infinity"},
        {0xFF800000, 0xFC00, "-infinity"},
        {0x7FC00000, 0x7E00, "quiet NaN"},
        {0x7F800001, 0x7C01, "NaN with a low payload stays NaN"},
        {0xFF802000, 0xFC01, "negative NaN, payload bit 13"},
        {0x7F7FFFFF, 0x7C00, "the largest float"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmReal_ToHalf(c.bits), c.half) << c.what;
}

TEST(GmMath, NoFusedMultiplyAdd)
{
    // x * x rounds to c in single precision; a fused multiply-add would keep
    // the lost 2^-24 and give a different, build-dependent result.
    const f32 x = 1.0f + 1.0f / 4096;
    // x * x is exactly 1 + 2^-11 + 2^-24. Floats just above 1 are 2^-23 apart, so the last term is
    // half a step, and the tie goes to the even neighbour, c.
    const f32 c = 1.0f + 1.0f / 2048;
    // The x component is x * x - c * 1: zero if the product is rounded first, about 6e-8 if it is
    // not.
    EXPECT_EQ(GmVec3_Cross({0, x, c}, {0, 1, x}).x, 0.0f);
    // With a first row of (1, 0, 0) the determinant comes down to the same x * x - c * 1.
    const GmMat3 m = {1, 0, 0, 0, x, c, 0, 1, x};
    EXPECT_EQ(m.Determinant(), 0.0f);
}
