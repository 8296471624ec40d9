// The 2D value types: the matrix and its cached flags, rectangles, the textured quad's
// normalising and clipping, and the 4x4 matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "render/geometry/JCMatrix44.h"
#include "render/geometry/Matrix32.h"
#include "render/geometry/RectGeometry.h"
#include "render/geometry/Rectangle.h"

namespace OMSA_UNITY_ID {

using omsa::JCMatrix44;
using omsa::Matrix32;
using omsa::RectGeometry;
using omsa::Rectangle;

// As a float this is slightly more than pi, so the cosine of kPi / 2 is a tiny negative number and
// not zero. The quarter-turn checks therefore allow a small tolerance.
constexpr float kPi = 3.14159265358979f;

// One sequence of operations on a new matrix, with the values both cached flags must have
// afterwards.
struct FlagCase {
    std::string name;
    std::function<void(Matrix32&)> build;
    int onlyTrans;
    int hasRotate;
};

TEST(Matrix32, OperationsKeepTheCachedFlags) {
    const FlagCase cases[] = {
        {"new", [](Matrix32&) {}, 1, 0},
        {"translation with offsets", [](Matrix32& m) { m.setTransform(1, 0, 0, 1, 7, 9); }, 1, 0},
        {"uniform scale", [](Matrix32& m) { m.setTransform(2, 0, 0, 2, 5, 5); }, 0, 0},
        {"off-diagonal at the threshold's side", [](Matrix32& m) { m.setTransform(1, 0.00005f, 0, 1, 0, 0); }, 0, 0},
        {"off-diagonal above the threshold", [](Matrix32& m) { m.setTransform(1, 0, 0.0002f, 1, 0, 0); }, 0, 1},
        {"rotate(0) keeps translation-only", [](Matrix32& m) { m.rotate(0); }, 1, 0},
        {"scale(1, 1) keeps translation-only", [](Matrix32& m) { m.scale(1, 1); }, 1, 0},
        {"scale(1, 2) clears translation-only", [](Matrix32& m) { m.scale(1, 2); }, 0, 0},
        {"rotate sets both flags without looking", [](Matrix32& m) { m.rotate(2 * kPi); }, 0, 1},
        {"scale leaves rotated alone", [](Matrix32& m) { m.rotate(1); m.scale(3, 3); }, 0, 1},
        {"translate keeps the flags", [](Matrix32& m) { m.setTransform(2, 0, 0, 2, 0, 0); m.translate(4, 4); }, 0, 0},
        {"transform recomputes", [](Matrix32& m) { m.rotate(1); m.transform(1, 0, 0, 1, 3, 3); m.setTransform(1, 0, 0, 1, 0, 0); }, 1, 0},
        {"identity resets", [](Matrix32& m) { m.rotate(1); m.identity(); }, 1, 0},
        {"skew recomputes", [](Matrix32& m) { m.skew(0.5f, 0); }, 0, 1},
    };
    for (const FlagCase& c : cases) {
        Matrix32 m;
        c.build(m);
        EXPECT_EQ(m.m_nOnlyTrans, c.onlyTrans) << c.name;
        EXPECT_EQ(m.m_nHasRotate, c.hasRotate) << c.name;
    }
}

TEST(Matrix32, TranslateMapsTheOffsetThroughTheLinearPartUnlessTranslationOnly) {
    Matrix32 scaled;
    scaled.setTransform(2, 0, 0, 2, 5, 5);
    // The offset goes through the scale before it is added: 5 + 2 * 1 = 7 on each axis.
    scaled.translate(1, 1);
    EXPECT_FLOAT_EQ(scaled.tx, 7);
    EXPECT_FLOAT_EQ(scaled.ty, 7);

    // A stale translation-only flag is trusted: the offset goes on unmapped.
    Matrix32 moved;
    // Writing the field directly bypasses the flag update, so m_nOnlyTrans stays 1 and tx becomes
    // 1 where the mapped offset would give 3.
    moved.a = 3;
    moved.translate(1, 1);
    EXPECT_FLOAT_EQ(moved.tx, 1);
    EXPECT_FLOAT_EQ(moved.ty, 1);
}

TEST(Matrix32, CompositionOrders) {
    // transform applies the given matrix first: a translation then a scale by 2 in x.
    Matrix32 m;
    m.setTransform(2, 0, 0, 1, 0, 0);
    m.transform(1, 0, 0, 1, 10, 0);
    float x = 0, y = 0;
    m.transVert(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 22);  // (1 + 10) * 2
    EXPECT_FLOAT_EQ(y, 1);

    // concat applies this matrix first, then the argument.
    Matrix32 first, then;
    // These are the same two matrices as above, combined the other way round, so the difference
    // between 22 and 12 comes from the order alone.
    first.setTransform(2, 0, 0, 1, 0, 0);
    then.setTransform(1, 0, 0, 1, 10, 0);
    first.concat(&then);
    first.transVert(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 12);  // 1 * 2 + 10

    // mul may write into one of its inputs.
    Matrix32 a, b;
    a.setTransform(1, 0, 0, 1, 3, 4);
    // A quarter turn that sends (x, y) to (-y, x). With the translation (3, 4) applied first, the
    // product's offset is (-4, 3).
    b.setTransform(0, 1, -1, 0, 0, 0);
    Matrix32 expected;
    // The product goes into a separate matrix first, because the next call overwrites its own
    // input. An implementation that wrote entries before it had read them all would differ here;
    // the byte comparison covers the cached flags too.
    Matrix32::mul(&expected, &a, &b);
    Matrix32::mul(&a, &a, &b);
    EXPECT_EQ(std::memcmp(&a, &expected, sizeof a), 0);
    EXPECT_FLOAT_EQ(a.tx, -4);
    EXPECT_FLOAT_EQ(a.ty, 3);
    EXPECT_EQ(a.m_nHasRotate, 1);
}

// Scale comes first, then the turn, then the move: (1, 0) becomes (2, 0), then (0, 2), then (5,
// 8). The scales read back as 2 and 3 although a and d are near zero, so they cannot be taken from
// the diagonal alone.
TEST(Matrix32, FromSRTWithAQuarterTurn) {
    Matrix32 m;
    Matrix32::fromSRT(&m, 2, 3, kPi / 2, 5, 6);
    EXPECT_NEAR(m.a, 0, 1e-6);
    EXPECT_FLOAT_EQ(m.b, 2);
    EXPECT_FLOAT_EQ(m.c, -3);
    EXPECT_NEAR(m.d, 0, 1e-6);
    EXPECT_EQ(m.m_nOnlyTrans, 0);
    EXPECT_EQ(m.m_nHasRotate, 1);
    EXPECT_FLOAT_EQ(m.getScaleX(), 2);
    EXPECT_FLOAT_EQ(m.getScaleY(), 3);
    float x = 0, y = 0;
    m.transVert(1, 0, x, y);
    EXPECT_NEAR(x, 5, 1e-5);
    EXPECT_NEAR(y, 8, 1e-5);
    EXPECT_FALSE(m.isIdentity());
    m.identity();
    EXPECT_TRUE(m.isIdentity());
}

// The result is the upright box around the transformed corners. A quarter turn sends the corners
// of a 10 by 20 rectangle at the origin to x from -20 to 0 and y from 0 to 10, so width and height
// trade places. The mirror turns x from 3 to 13 into -13 to -3, and the width stays positive.
TEST(Rectangle, ApplyMatrix) {
    struct Case {
        std::string name;
        std::function<void(Matrix32&)> build;
        Rectangle from;
        Rectangle expected;
    } cases[] = {
        // Translation-only moves, even when its linear part is the identity only by flag.
        {"translation", [](Matrix32& m) { m.setTransform(1, 0, 0, 1, 7, 9); }, {1, 2, 10, 20}, {8, 11, 10, 20}},
        {"quarter turn", [](Matrix32& m) { m.rotate(kPi / 2); }, {0, 0, 10, 20}, {-20, 0, 20, 10}},
        {"mirror", [](Matrix32& m) { m.scale(-1, 1); }, {3, 0, 10, 20}, {-13, 0, 10, 20}},
        {"scale and move", [](Matrix32& m) { m.setTransform(2, 0, 0, 3, 1, 1); }, {1, 1, 10, 10}, {3, 4, 20, 30}},
    };
    for (Case& c : cases) {
        Matrix32 m;
        c.build(m);
        // applyMatrix changes the rectangle in place, so it works on a copy and the case keeps its
        // input.
        Rectangle r = c.from;
        r.applyMatrix(&m);
        EXPECT_NEAR(r.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(r.width, c.expected.width, 1e-4) << c.name;
        EXPECT_NEAR(r.height, c.expected.height, 1e-4) << c.name;
    }
}

// Edges are compared strictly, so sharing one is no overlap, yet a zero-width rectangle strictly
// inside still counts: 3 < 10 and 3 + 0 > 0. A true result therefore does not promise an area.
TEST(Rectangle, IntersectsIsStrictAndIntersectionIsUnclamped) {
    const Rectangle base(0, 0, 10, 10);
    struct Case {
        Rectangle other;
        bool expected;
    } cases[] = {
        {{5, 5, 10, 10}, true},
        {{10, 0, 5, 5}, false},  // shares the right edge only
        {{0, 10, 5, 5}, false},  // shares the bottom edge only
        {{-5, -5, 5, 5}, false}, // shares a corner only
        {{3, 3, 0, 4}, true},    // zero width inside
        {{12, 3, 0, 4}, false},  // zero width outside
        {{20, 20, 2, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base.intersects(&c.other), c.expected) << c.other.x << "," << c.other.y << " " << c.other.width << "x"
                                                          << c.other.height;

    Rectangle r(0, 0, 10, 10);
    const Rectangle far(15, 2, 5, 5);
    // The left edge is max(0, 15) = 15 and the right edge min(10, 20) = 10, which leaves a width
    // of -5. Callers have to test for a negative size themselves to recognise rectangles that do
    // not meet.
    r.intersectionThis(&far);
    EXPECT_FLOAT_EQ(r.x, 15);
    EXPECT_FLOAT_EQ(r.y, 2);
    EXPECT_FLOAT_EQ(r.width, -5);
    EXPECT_FLOAT_EQ(r.height, 5);
    EXPECT_FLOAT_EQ(r.getRight(), 10);
}

// A quad with distinct texture coordinates and colours at its four corners.
RectGeometry quad(float x, float y, float w, float h) {
    RectGeometry g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    // Corners run top-left, top-right, bottom-right, bottom-left. With a negative size the names
    // no longer fit the positions: quad(10, 20, -4, -6) puts its first corner at (10, 20) and its
    // third at (6, 14), which is the input Normalize has to sort out.
    const float px[4] = {x, x + w, x + w, x};
    const float py[4] = {y, y, y + h, y + h};
    const float u[4] = {0, 1, 1, 0};
    const float v[4] = {0, 0, 1, 1};
    // Red rises by 0.1 per corner, so a record that ends up at the wrong corner can be told by its
    // colour.
    for (int i = 0; i < 4; ++i) g.vertex[i] = {px[i], py[i], u[i], v[i], 0.1f * i, 0.2f, 0.3f, 1};
    return g;
}

// Each record is eight floats, so four of them take 4 * 8 * 4 = 128 bytes with no gap between.
TEST(RectGeometry, FourVertexRecordsAreOneBlock) {
    RectGeometry g;
    EXPECT_EQ(reinterpret_cast<char*>(&g.vertex[3]) + sizeof(RectGeometry::VertexInfo) -
                  reinterpret_cast<char*>(&g.vertex[0]),
              128);
}

TEST(RectGeometry, NormalizeSwapsWholeRecords) {
    RectGeometry g = quad(10, 20, -4, -6);
    const RectGeometry before = g;
    // Both sizes are negative, so the origin moves to 10 - 4 = 6 and 20 - 6 = 14, and records swap
    // diagonally.
    g.Normalize();
    EXPECT_FLOAT_EQ(g.width, 4);
    EXPECT_FLOAT_EQ(g.height, 6);
    EXPECT_FLOAT_EQ(g.x, 6);
    EXPECT_FLOAT_EQ(g.y, 14);
    // The old bottom-right corner is the new top-left, with its texture coordinate and colour.
    EXPECT_EQ(std::memcmp(&g.vertex[RectGeometry::kTopLeft], &before.vertex[RectGeometry::kBottomRight],
                          sizeof(RectGeometry::VertexInfo)),
              0);
    EXPECT_EQ(std::memcmp(&g.vertex[RectGeometry::kBottomRight], &before.vertex[RectGeometry::kTopLeft],
                          sizeof(RectGeometry::VertexInfo)),
              0);
}

TEST(RectGeometry, ClipWithRect) {
    // Half outside on the left: the left texture coordinate moves half-way.
    RectGeometry half = quad(-10, 0, 20, 10);
    // The quad spans -10 to 10 and loses 10 of its 20 units, so u on the left becomes 10 / 20 =
    // 0.5.
    ASSERT_TRUE(RectGeometry::clipWithRect(&half, 0, 0, 100, 100, true));
    EXPECT_EQ(half.visible, 1);
    EXPECT_FLOAT_EQ(half.x, 0);
    EXPECT_FLOAT_EQ(half.width, 10);
    EXPECT_FLOAT_EQ(half.vertex[RectGeometry::kTopLeft].u, 0.5f);
    EXPECT_FLOAT_EQ(half.vertex[RectGeometry::kTopRight].u, 1.f);
    EXPECT_FLOAT_EQ(half.vertex[RectGeometry::kBottomLeft].x, 0.f);
    EXPECT_FLOAT_EQ(half.vertex[RectGeometry::kBottomLeft].v, 1.f);
    // Colours stay with their corners.
    EXPECT_FLOAT_EQ(half.vertex[RectGeometry::kTopRight].r, 0.1f);

    // Clipped on both axes without clipUV: positions shrink, texture coordinates stay.
    RectGeometry keepUV = quad(-10, -10, 40, 40);
    // The quad spans -10 to 30 on both axes. Cutting the texture coordinates as well would have
    // left 0.25 to 0.75.
    ASSERT_TRUE(RectGeometry::clipWithRect(&keepUV, 0, 0, 20, 20, false));
    EXPECT_FLOAT_EQ(keepUV.vertex[RectGeometry::kBottomRight].x, 20);
    EXPECT_FLOAT_EQ(keepUV.vertex[RectGeometry::kBottomRight].y, 20);
    EXPECT_FLOAT_EQ(keepUV.vertex[RectGeometry::kTopLeft].u, 0);
    EXPECT_FLOAT_EQ(keepUV.vertex[RectGeometry::kBottomRight].v, 1);

    // Negative width: normalised first, then clipped.
    RectGeometry mirrored = quad(20, 0, -20, 10);
    // After normalising, the quad spans 0 to 20 with u falling from 1 to 0, so the cut at 10 lands
    // on 0.5.
    ASSERT_TRUE(RectGeometry::clipWithRect(&mirrored, 0, 0, 10, 10, true));
    EXPECT_FLOAT_EQ(mirrored.x, 0);
    EXPECT_FLOAT_EQ(mirrored.width, 10);
    EXPECT_FLOAT_EQ(mirrored.vertex[RectGeometry::kTopLeft].u, 1.f);
    EXPECT_FLOAT_EQ(mirrored.vertex[RectGeometry::kTopRight].u, 0.5f);

    // Touching the clip's edge is kept with a zero width.
    RectGeometry touching = quad(-10, 0, 10, 10);
    // Unlike Rectangle::intersects, the clip accepts a shared edge. A quad that is empty from the
    // start is refused, as the next test shows.
    ASSERT_TRUE(RectGeometry::clipWithRect(&touching, 0, 0, 10, 10, true));
    EXPECT_FLOAT_EQ(touching.width, 0);
}

TEST(RectGeometry, ARefusedClipLeavesEveryByte) {
    const RectGeometry refused[] = {
        quad(-30, 0, 20, 10),   // wholly left
        quad(0, 50, 10, 10),    // wholly below
        quad(-10, 0, -20, 10),  // mirrored and wholly left: normalising must not show
        quad(0, 0, 0, 10),      // empty
    };
    // The empty quad lies inside the clip, so its refusal comes from its size and not its place.
    // Comparing whole objects also covers the visible flag and, for the mirrored quad, its
    // negative width.
    for (const RectGeometry& original : refused) {
        RectGeometry g = original;
        EXPECT_FALSE(RectGeometry::clipWithRect(&g, 0, 0, 20, 20, true)) << original.x << "," << original.y;
        EXPECT_EQ(std::memcmp(&g, &original, sizeof g), 0) << original.x << "," << original.y;
    }
}

TEST(RectGeometry, ApplyMatrixAndTranslate) {
    RectGeometry g = quad(1, 2, 10, 20);
    const float m[6] = {2, 0, 0, 3, 5, 5};
    // The rectangle fields and the vertices must move together: the origin becomes (2 * 1 + 5, 3 *
    // 2 + 5) = (7, 11), and the far corner (11, 22) becomes (27, 71).
    g.applyMatrix(m);
    EXPECT_FLOAT_EQ(g.x, 7);
    EXPECT_FLOAT_EQ(g.y, 11);
    EXPECT_FLOAT_EQ(g.width, 20);
    EXPECT_FLOAT_EQ(g.height, 60);
    EXPECT_FLOAT_EQ(g.vertex[RectGeometry::kBottomRight].x, 27);
    EXPECT_FLOAT_EQ(g.vertex[RectGeometry::kBottomRight].y, 71);
    g.applyTranslate(-7, -11);
    EXPECT_FLOAT_EQ(g.x, 0);
    EXPECT_FLOAT_EQ(g.vertex[RectGeometry::kTopLeft].y, 0);
}

TEST(JCMatrix44, RowMajorProductAndBytewiseEquality) {
    JCMatrix44 a, b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = static_cast<float>(i + 1);
        // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
        b.m[i] = (i % 5 == 0) ? 1.f : 0.f;  // the identity
    }
    EXPECT_TRUE(a * b == a);
    // Row 0 of a times column 0 of a: 1*1 + 2*5 + 3*9 + 4*13.
    EXPECT_FLOAT_EQ((a * a).m[0], 90);
    // Row 1, column 2: 5*3 + 6*7 + 7*11 + 8*15.
    EXPECT_FLOAT_EQ((a * a).m[6], 254);
    JCMatrix44 negZero = b;
    // Negative zero equals zero as a float but has another sign bit, so a comparison by bytes
    // calls the matrices different.
    negZero.m[1] = -0.f;
    EXPECT_FALSE(negZero == b);
}

}  // namespace OMSA_UNITY_ID
