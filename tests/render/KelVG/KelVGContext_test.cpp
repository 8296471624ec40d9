// The vector-path API object: creation, parameters, the error code, and the data that
// paths and paints keep.
#include "render/KelVG/KelVGContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "render/KelVGRecorder.h"
#include "render/KelVG/src/kvPaint.h"
#include "render/KelVG/src/kvPath.h"
#include "render/KelVG/src/omsa/omsaPath.h"

namespace OMSA_UNITY_ID {

using namespace kelvg_test;
using namespace KelVG;

// A context is usable straight after construction: every parameter read here has a value before
// anything was set, and both paint slots start empty, so a caller must set a paint itself.
TEST(KelVGCreation, PrintsTheContextAndStartsFromTheDefaults) {
    Recorder rec;
    // The capture has to start before the constructor runs, because the constructor itself prints
    // the line compared below.
    testing::internal::CaptureStdout();
    auto vg = std::make_unique<omsa::KelVGContext>(1024, 768, 2, &Recorder::onTriangles, &Recorder::onStrip, &rec);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating context 1024, 768, 2\n");

    IContext* context = vg->getContext();
    EXPECT_EQ(context->getRenderingBackendType(), VG_RENDERING_BACKEND_TYPE_OMSA_MNK);
    EXPECT_EQ(vg->Geti(VG_SURFACE_WIDTH_MNK), 1024);
    EXPECT_EQ(vg->Geti(VG_SURFACE_HEIGHT_MNK), 768);
    EXPECT_EQ(vg->Geti(VG_MATRIX_MODE), VG_MATRIX_PATH_USER_TO_SURFACE);
    EXPECT_EQ(vg->Geti(VG_FILL_RULE), VG_EVEN_ODD);
    EXPECT_EQ(vg->Geti(VG_IMAGE_MODE), VG_DRAW_IMAGE_NORMAL);
    EXPECT_EQ(vg->Geti(VG_TESSELLATION_ITERATIONS_MNK), 16);
    EXPECT_EQ(vg->Getf(VG_STROKE_LINE_WIDTH), 2.0f);
    EXPECT_EQ(context->getError(), VG_NO_ERROR);
    EXPECT_EQ(context->getFillPaint(), nullptr);
    EXPECT_EQ(context->getStrokePaint(), nullptr);
    // The bytes are compared, so the start matrix must hold exact ones and positive zeros; an
    // identity reads the same by rows and by columns and says nothing about the storage order.
    const VGfloat identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(context->getActiveMatrix(), identity, sizeof identity));
}

// The backend number is the third argument. 1 and 3 lie on both sides of the accepted 2, so a
// check in one direction would let one of them through. The expected text is matched against what
// the dying process writes to standard error.
TEST(KelVGCreationDeathTest, AnyBackendButTheEngineOneStopsTheProgram) {
    // The threadsafe style runs the test binary afresh for the child process instead of continuing
    // from a fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(vgCreateContextMNK(8, 8, 1, nullptr, nullptr, nullptr), "only the engine backend");
    EXPECT_DEATH(vgCreateContextMNK(8, 8, 3, nullptr, nullptr, nullptr), "only the engine backend");
}

// The datatype of the path decides, not the data: a single close segment carries no coordinates,
// so the null pointer would be harmless and the append must stop on the path's datatype 2 alone.
TEST(KelVGCreationDeathTest, AppendingToAPathOfAnotherDatatypeStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The context is built inside the statement, so it lives in the child process that dies, and
    // the parent has nothing to release.
    EXPECT_DEATH(
        {
            omsa::KelVGContext vg(8, 8, 2, nullptr, nullptr, nullptr);
            const VGPath path = vg.CreatePath(0, 2, 1.0f, 0.0f, 0, 0, 0xFFF);  // 16-bit integers
            const VGubyte close = 0;
            vg.AppendPathData(path, 1, &close, nullptr);
        },
        "only 32-bit float paths take data");
}

// One call (or a few) on a fresh context with its two paints and a rectangle path; then
// the error it must leave and what else must hold.
struct ErrorCase {
    // The generator at the end of the suite turns this into part of the test's name, so it must be
    // unique and made of letters, digits and underscores.
    std::string name;
    // Runs on the fixture before the error is read; the rectangle is passed along for the calls
    // that need a valid path.
    std::function<void(KelVGFixture&, VGPath rect)> act;
    VGint error;
    // May be null when the error says it all. It runs after the error was read, so calls made in
    // it cannot change the outcome of the error comparison.
    std::function<void(KelVGFixture&, VGPath rect)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture, which brings a new context for each case, with the parameter interface, so an
// error left by one case cannot reach the next.
class KelVGErrors : public KelVGFixture, public ::testing::WithParamInterface<ErrorCase> {};

// The order is fixed: act, read the error, then check. The error is compared before the check
// because several checks call the API again.
TEST_P(KelVGErrors, LeaveTheErrorAndStateAsExpected) {
    const VGPath rect = rectPath(0, 0, 10, 10);
    const ErrorCase& c = GetParam();
    c.act(*this, rect);
    EXPECT_EQ(error(), c.error);
    if (c.check) c.check(*this, rect);
}

IContext* ctx(KelVGFixture& f) { return f.vg.getContext(); }
omsa::KelVGContext& api(KelVGFixture& f) { return f.vg; }
VGPaint fillOf(KelVGFixture& f) { return f.fillPaint; }
VGPaint strokeOf(KelVGFixture& f) { return f.strokePaint; }
// Compares the context's current paint objects with those behind the fixture's handles, so a
// refused SetPaint must have left both slots alone. The unused path parameter is there to fit the
// signature of check.
void expectPaintsUnchanged(KelVGFixture& f, VGPath) {
    EXPECT_EQ(ctx(f)->getFillPaint(), paintObject(fillOf(f)));
    EXPECT_EQ(ctx(f)->getStrokePaint(), paintObject(strokeOf(f)));
}
// The width is captured by value because the returned lambda runs long after this function has
// ended. Exact comparison works, since widths such as 1.5 and 2 have exact float forms.
auto lineWidthIs(float width) {
    return [width](KelVGFixture& f, VGPath) { EXPECT_EQ(api(f).Getf(VG_STROKE_LINE_WIDTH), width); };
}
// Demands that neither callback ran at all. That is stricter than drawing an empty path, which
// still reaches the recorder and leaves an entry marked null.
auto drewNothing() {
    return [](KelVGFixture& f, VGPath) {
        const Recorder& rec = f.rec;
        EXPECT_TRUE(rec.triangles.empty());
        EXPECT_TRUE(rec.strips.empty());
    };
}

// Each case starts from the same state: stroke width 2, 16 iterations, path matrix mode, no error,
// and a rectangle of 5 segments and 8 coordinates. The unchanged values expected after a refusal
// come from there.
INSTANTIATE_TEST_SUITE_P(
    Calls, KelVGErrors,
    ::testing::Values(
        ErrorCase{"WidthOneBecomesTwo", [](auto& f, VGPath) { api(f).Setf(VG_STROKE_LINE_WIDTH, 1.0f); }, VG_NO_ERROR,
                  lineWidthIs(2.0f)},
        ErrorCase{"WidthHalfBecomesTwo", [](auto& f, VGPath) { api(f).Setf(VG_STROKE_LINE_WIDTH, 0.5f); }, VG_NO_ERROR,
                  lineWidthIs(2.0f)},
        ErrorCase{"WidthAboveOneIsKept", [](auto& f, VGPath) { api(f).Setf(VG_STROKE_LINE_WIDTH, 1.5f); }, VG_NO_ERROR,
                  lineWidthIs(1.5f)},
        ErrorCase{"SetfOtherIdIsIllegal", [](auto& f, VGPath) { api(f).Setf(VG_FILL_RULE, 3.0f); },
                  VG_ILLEGAL_ARGUMENT_ERROR, lineWidthIs(2.0f)},
        ErrorCase{"SetiOtherIdIsIgnored",
                  [](auto& f, VGPath) {
                      // An error is planted first, so the case can tell that Seti with an id it
                      // does not handle neither raises an error nor clears the present one.
                      ctx(f)->setError(VG_BAD_HANDLE_ERROR);
                      api(f).Seti(0x1234, 7);
                      // The width is a float parameter: an integer write to it is dropped, not
                      // converted, and the width stays 2 and does not become 7.
                      api(f).Seti(VG_STROKE_LINE_WIDTH, 7);
                  },
                  VG_BAD_HANDLE_ERROR, lineWidthIs(2.0f)},
        ErrorCase{"SucceedingCallKeepsTheError",
                  [](auto& f, VGPath) {
                      // This raises the illegal-argument error. The width change and the
                      // destroying of the null handle both succeed after it, and neither resets
                      // the error, so a caller may run several calls and look once.
                      api(f).Setf(0x1234, 1.0f);
                      api(f).Setf(VG_STROKE_LINE_WIDTH, 4.0f);
                      api(f).DestroyPath(VG_INVALID_HANDLE);
                  },
                  VG_ILLEGAL_ARGUMENT_ERROR, lineWidthIs(4.0f)},
        ErrorCase{"MatrixModeImage", [](auto& f, VGPath) { api(f).Seti(VG_MATRIX_MODE, VG_MATRIX_IMAGE_USER_TO_SURFACE); },
                  VG_NO_ERROR,
                  [](auto& f, VGPath) { EXPECT_EQ(api(f).Geti(VG_MATRIX_MODE), VG_MATRIX_IMAGE_USER_TO_SURFACE); }},
        ErrorCase{"MatrixModeUnknownKeepsTheActiveMatrix",
                  [](auto& f, VGPath) {
                      api(f).Seti(VG_MATRIX_MODE, VG_MATRIX_GLYPH_USER_TO_SURFACE);
                      api(f).LoadMatrix(nullptr);  // ignored by the engine backend
                      // An unknown mode raises the error, yet the number is stored all the same;
                      // what does not move is the choice of active matrix.
                      api(f).Seti(VG_MATRIX_MODE, 0x1402);
                  },
                  VG_ILLEGAL_ARGUMENT_ERROR,
                  [](auto& f, VGPath) {
                      EXPECT_EQ(api(f).Geti(VG_MATRIX_MODE), 0x1402);
                      // The glyph matrix is still the active one: the modes' matrices are
                      // distinct objects.
                      const VGfloat* glyph = ctx(f)->getActiveMatrix();
                      // Selecting the glyph mode again must give the pointer taken before. If the
                      // unknown mode had switched matrices, the two addresses would differ.
                      api(f).Seti(VG_MATRIX_MODE, VG_MATRIX_GLYPH_USER_TO_SURFACE);
                      EXPECT_EQ(ctx(f)->getActiveMatrix(), glyph);
                      api(f).Seti(VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE);
                      EXPECT_NE(ctx(f)->getActiveMatrix(), glyph);
                  }},
        ErrorCase{"DrawPathRestoresThePathMatrixMode",
                  [](auto& f, VGPath rect) {
                      // The image mode is set so that a change shows: after DrawPath the mode is
                      // the path mode and not the caller's, so whoever needs another mode must
                      // select it again after each draw.
                      api(f).Seti(VG_MATRIX_MODE, VG_MATRIX_IMAGE_USER_TO_SURFACE);
                      api(f).DrawPath(rect, VG_FILL_PATH);
                  },
                  VG_NO_ERROR,
                  [](auto& f, VGPath) { EXPECT_EQ(api(f).Geti(VG_MATRIX_MODE), VG_MATRIX_PATH_USER_TO_SURFACE); }},
        ErrorCase{"FillRuleAndIterationsAreStored",
                  [](auto& f, VGPath) {
                      api(f).Seti(VG_FILL_RULE, VG_NON_ZERO);
                      // 8 differs from the starting 16, so the read-back cannot pass on the
                      // default. The refusal cases for this parameter expect 16 to remain.
                      api(f).Seti(VG_TESSELLATION_ITERATIONS_MNK, 8);
                  },
                  VG_NO_ERROR,
                  [](auto& f, VGPath) {
                      EXPECT_EQ(api(f).Geti(VG_FILL_RULE), VG_NON_ZERO);
                      EXPECT_EQ(api(f).Geti(VG_TESSELLATION_ITERATIONS_MNK), 8);
                  }},
        ErrorCase{"IterationsBelowOneAreRefused",
                  [](auto& f, VGPath) { api(f).Seti(VG_TESSELLATION_ITERATIONS_MNK, 0); }, VG_ILLEGAL_ARGUMENT_ERROR,
                  [](auto& f, VGPath) { EXPECT_EQ(api(f).Geti(VG_TESSELLATION_ITERATIONS_MNK), 16); }},
        ErrorCase{"IterationsWithoutBoundAreRefused",
                  [](auto& f, VGPath) { api(f).Seti(VG_TESSELLATION_ITERATIONS_MNK, 1 << 30); },
                  VG_ILLEGAL_ARGUMENT_ERROR,
                  [](auto& f, VGPath) { EXPECT_EQ(api(f).Geti(VG_TESSELLATION_ITERATIONS_MNK), 16); }},
        ErrorCase{"ImageModeIsIgnoredByTheEngineBackend",
                  [](auto& f, VGPath) { api(f).Seti(VG_IMAGE_MODE, 0x1F01); }, VG_NO_ERROR,
                  [](auto& f, VGPath) { EXPECT_EQ(api(f).Geti(VG_IMAGE_MODE), VG_DRAW_IMAGE_NORMAL); }},
        ErrorCase{"UnknownReadsAnswerMinusOne", [](auto&, VGPath) {}, VG_NO_ERROR,
                  [](auto& f, VGPath) {
                      // -1 is the answer for an unknown id and also for an id of the other kind:
                      // the fill rule is an integer, so Getf does not convert it. A caller cannot
                      // tell this from a stored -1.
                      EXPECT_EQ(api(f).Geti(0x1234), -1);
                      EXPECT_EQ(api(f).Getf(VG_FILL_RULE), -1.0f);
                  }},
        ErrorCase{"ResizeChangesTheSurface", [](auto& f, VGPath) { api(f).ResizeSurfaceMNK(800, 600); }, VG_NO_ERROR,
                  [](auto& f, VGPath) {
                      EXPECT_EQ(api(f).Geti(VG_SURFACE_WIDTH_MNK), 800);
                      EXPECT_EQ(api(f).Geti(VG_SURFACE_HEIGHT_MNK), 600);
                  }},
        ErrorCase{"ClearColourAndGlyphOriginRoundTrip",
                  [](auto& f, VGPath) {
                      // Four different values, so that a swapped or shifted component would show
                      // in the elements read back.
                      const VGfloat colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
                      const VGfloat origin[2] = {3.0f, 4.0f};
                      api(f).Setfv(VG_CLEAR_COLOR, 4, colour);
                      api(f).Setfv(VG_GLYPH_ORIGIN, 2, origin);
                  },
                  VG_NO_ERROR,
                  [](auto& f, VGPath) {
                      VGfloat out[4] = {};
                      EXPECT_EQ(api(f).Getfv(VG_CLEAR_COLOR, 4, out), 4);
                      EXPECT_EQ(out[1], 0.5f);
                      EXPECT_EQ(out[3], 1.0f);
                      // The result is the number of values the parameter has, not the room
                      // offered: four are asked for and two are reported, so callers should go by
                      // the returned count.
                      EXPECT_EQ(api(f).Getfv(VG_GLYPH_ORIGIN, 4, out), 2);
                      EXPECT_EQ(out[0], 3.0f);
                      EXPECT_EQ(out[1], 4.0f);
                  }},
        ErrorCase{"ShortOrUnknownFloatVectorsAreIllegal",
                  [](auto& f, VGPath) {
                      const VGfloat values[4] = {9, 9, 9, 9};
                      // Three values are one short of a colour. The whole write is refused, and no
                      // component is taken over, as the 0 read in the check shows against the 9
                      // passed here.
                      api(f).Setfv(VG_CLEAR_COLOR, 3, values);
                      // Resets the error between the two calls, so the error compared at the end
                      // can come from the second call alone.
                      ctx(f)->setError(VG_NO_ERROR);
                      api(f).Setfv(VG_STROKE_LINE_WIDTH, 1, values);
                  },
                  VG_ILLEGAL_ARGUMENT_ERROR,
                  [](auto& f, VGPath) {
                      VGfloat out[4] = {};
                      api(f).Getfv(VG_CLEAR_COLOR, 4, out);
                      EXPECT_EQ(out[0], 0.0f);
                      EXPECT_EQ(api(f).Getf(VG_STROKE_LINE_WIDTH), 2.0f);
                  }},
        ErrorCase{"SetPaintRefusesAPath", [](auto& f, VGPath rect) { api(f).SetPaint(rect, VG_FILL_PATH); },
                  VG_BAD_HANDLE_ERROR, expectPaintsUnchanged},
        ErrorCase{"SetPaintRefusesModeZero", [](auto& f, VGPath) { api(f).SetPaint(strokeOf(f), 0); },
                  VG_BAD_HANDLE_ERROR, expectPaintsUnchanged},
        ErrorCase{"SetPaintRefusesModeFour", [](auto& f, VGPath) { api(f).SetPaint(strokeOf(f), 4); },
                  VG_BAD_HANDLE_ERROR, expectPaintsUnchanged},
        ErrorCase{"SetPaintZeroClearsThePaint", [](auto& f, VGPath) { api(f).SetPaint(VG_INVALID_HANDLE, VG_FILL_PATH); },
                  VG_NO_ERROR,
                  [](auto& f, VGPath) {
                      // Mode VG_FILL_PATH empties the fill slot and leaves the stroke slot as it
                      // was.
                      EXPECT_EQ(ctx(f)->getFillPaint(), nullptr);
                      EXPECT_EQ(ctx(f)->getStrokePaint(), paintObject(strokeOf(f)));
                      api(f).DestroyPaint(fillOf(f));  // no longer owned by the context
                  }},
        ErrorCase{"DrawPathZeroIsABadHandle", [](auto& f, VGPath) { api(f).DrawPath(VG_INVALID_HANDLE, 3); },
                  VG_BAD_HANDLE_ERROR, drewNothing()},
        ErrorCase{"ClearPathZeroIsABadHandle", [](auto& f, VGPath) { api(f).ClearPath(VG_INVALID_HANDLE, 0); },
                  VG_BAD_HANDLE_ERROR, nullptr},
        ErrorCase{"DestroyPathZeroDoesNothing", [](auto& f, VGPath) { api(f).DestroyPath(VG_INVALID_HANDLE); },
                  VG_NO_ERROR, nullptr},
        ErrorCase{"AppendingAnUnknownSegmentIsRefusedWhole",
                  [](auto& f, VGPath rect) {
                      // 4 is a known segment and 28 is not. The good one comes first, so an append
                      // that checked while copying would already have added it before reaching the
                      // bad one.
                      const VGubyte segments[2] = {4, 28};
                      const Words words = Words().points({1, 2, 3, 4});
                      api(f).AppendPathData(rect, 2, segments, words.data());
                  },
                  VG_ILLEGAL_ARGUMENT_ERROR,
                  [](auto& f, VGPath rect) {
                      // Still the counts of the rectangle alone; adding the valid first segment
                      // would have given 6 segments and 10 coordinates.
                      EXPECT_EQ(api(f).GetParameteri(rect, VG_PATH_NUM_SEGMENTS), 5);
                      EXPECT_EQ(api(f).GetParameteri(rect, VG_PATH_NUM_COORDS), 8);
                  }},
        ErrorCase{"AppendingANegativePointCountIsRefused",
                  [](auto& f, VGPath rect) {
                      // Segment 26 begins with a word holding its point count, followed by two
                      // floats a point. A count of -3 would come to 1 + 2 * -3 = -5 words, so it
                      // must be refused before any size is worked out from it.
                      const VGubyte segments[1] = {26};
                      const Words words = Words().count(-3).points({1, 2});
                      api(f).AppendPathData(rect, 1, segments, words.data());
                  },
                  VG_ILLEGAL_ARGUMENT_ERROR,
                  [](auto& f, VGPath rect) { EXPECT_EQ(api(f).GetParameteri(rect, VG_PATH_NUM_COORDS), 8); }},
        ErrorCase{"AppendingToNoPathIsABadHandle",
                  [](auto& f, VGPath) {
                      // The missing path is reported before the data matters, so a plain close
                      // segment without coordinates is enough.
                      const VGubyte close = 0;
                      api(f).AppendPathData(VG_INVALID_HANDLE, 1, &close, nullptr);
                  },
                  VG_BAD_HANDLE_ERROR, nullptr},
        ErrorCase{"ParametersOfNoObjectAreABadHandle",
                  [](auto& f, VGPath) { EXPECT_EQ(api(f).GetParameteri(VG_INVALID_HANDLE, VG_PATH_FORMAT), -1); },
                  VG_BAD_HANDLE_ERROR, nullptr}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

class KelVGPaths : public KelVGFixture {};

// Shows how the two counts are formed: segments are counted as commands, coordinates as 32-bit
// words, including the word that holds an arc's point count.
TEST_F(KelVGPaths, CountSegmentsAndCoordinatesOfWhatIsAppended) {
    const VGPath rect = rectPath(1, 2, 3, 4);
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_NUM_SEGMENTS), 5);
    // Four points of two coordinates give 8; the closing segment raises the segment count to 5 but
    // brings no coordinates.
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_NUM_COORDS), 8);
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_FORMAT), VG_PATH_FORMAT_STANDARD);
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_DATATYPE), VG_PATH_DATATYPE_F);
    // Scale is a float parameter, so the integer getter answers -1; the real value has to be read
    // through the object's float getter.
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_SCALE), -1);
    EXPECT_EQ(pathObject(rect)->getParameterf(VG_PATH_SCALE), 1.0f);
    EXPECT_EQ(pathObject(rect)->getParameterf(VG_PATH_BIAS), 0.0f);
    EXPECT_EQ(pathObject(rect)->getCapabilities(), VG_PATH_CAPABILITY_ALL);

    // A line and an arc of 32 points, as the canvas appends them.
    Words arc = Words().points({5, 6}).count(32);
    for (int i = 0; i < 32; ++i) arc.points({static_cast<float>(i), static_cast<float>(-i)});
    const VGPath run = pathOf({4, 26}, arc);
    EXPECT_EQ(vg.GetParameteri(run, VG_PATH_NUM_SEGMENTS), 2);
    // The line takes 2 words and the arc 1 + 32 * 2 = 65, which makes 67.
    EXPECT_EQ(vg.GetParameteri(run, VG_PATH_NUM_COORDS), 67);
    const std::vector<uint32_t>& words = pathObject(run)->getCoordinates();
    ASSERT_EQ(words.size(), 67u);
    EXPECT_EQ(words[2], 32u);  // the integer, not the float 32.0
    // Comparing bytes shows that the words are stored as given, with integer and float words mixed
    // and none converted.
    EXPECT_EQ(0, std::memcmp(words.data(), arc.data(), 67 * sizeof(uint32_t)));

    // Appending again adds to what is there.
    const VGubyte more[2] = {4, 0};
    const Words line = Words().points({7, 8});
    vg.AppendPathData(run, 2, more, line.data());
    EXPECT_EQ(vg.GetParameteri(run, VG_PATH_NUM_SEGMENTS), 4);
    // The line adds two words to the 67 and the close adds none.
    EXPECT_EQ(vg.GetParameteri(run, VG_PATH_NUM_COORDS), 69);
    EXPECT_EQ(pathObject(run)->getSegments(), (std::vector<VGubyte>{4, 26, 4, 0}));
    EXPECT_EQ(error(), VG_NO_ERROR);
}

// The flags decide whether the next draw rebuilds its geometry. Append sets both without looking
// at how much came in, so even an empty append, with null pointers, costs a rebuild.
TEST_F(KelVGPaths, AppendMarksFillAndStrokeDirtyEvenForNoSegments) {
    const VGPath rect = rectPath(0, 0, 4, 4);
    IPath* path = pathObject(rect);
    EXPECT_TRUE(path->isFillDirty());
    EXPECT_TRUE(path->isStrokeDirty());
    // Drawing with both modes brings both flags down; each mode clears its own, so a test that
    // needs one flag left up draws with one mode.
    vg.DrawPath(rect, VG_FILL_PATH | VG_STROKE_PATH);
    EXPECT_FALSE(path->isFillDirty());
    EXPECT_FALSE(path->isStrokeDirty());

    vg.AppendPathData(rect, 0, nullptr, nullptr);
    EXPECT_TRUE(path->isFillDirty());
    EXPECT_TRUE(path->isStrokeDirty());
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_NUM_SEGMENTS), 5);
}

// Clearing does not mark anything dirty by itself; new data added later does that through
// AppendPathData.
TEST_F(KelVGPaths, ClearEmptiesThePathAndKeepsTheFlags) {
    const VGPath rect = rectPath(0, 0, 4, 4);
    // Drawing the stroke alone leaves the fill dirty and the stroke clean. With the flags
    // different, a clear that set or reset both would be noticed.
    vg.DrawPath(rect, VG_STROKE_PATH);
    vg.ClearPath(rect, 0);
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_NUM_SEGMENTS), 0);
    EXPECT_EQ(vg.GetParameteri(rect, VG_PATH_NUM_COORDS), 0);
    EXPECT_TRUE(pathObject(rect)->getCoordinates().empty());
    EXPECT_TRUE(pathObject(rect)->isFillDirty());
    EXPECT_FALSE(pathObject(rect)->isStrokeDirty());
}

// Parameters are plain storage: they are neither checked nor tied to the data, so a stored segment
// count can disagree with the segments the path holds. Unknown ids are passed over.
TEST_F(KelVGPaths, ParametersAreStoredAsGiven) {
    const VGPath path = newPath();
    vg.SetParameteri(path, VG_PATH_FORMAT, 7);
    vg.SetParameteri(path, VG_PATH_NUM_SEGMENTS, 40);
    vg.SetParameteri(path, 0x1234, 1);
    pathObject(path)->setParameter(VG_PATH_SCALE, 2.5f);
    pathObject(path)->setParameter(VG_PATH_BIAS, -1.0f);
    EXPECT_EQ(vg.GetParameteri(path, VG_PATH_FORMAT), 7);
    EXPECT_EQ(vg.GetParameteri(path, VG_PATH_NUM_SEGMENTS), 40);
    EXPECT_EQ(pathObject(path)->getParameterf(VG_PATH_SCALE), 2.5f);
    EXPECT_EQ(pathObject(path)->getParameterf(VG_PATH_BIAS), -1.0f);
    // An unknown id also answers -1, the very value stored as the bias above, so the number alone
    // does not tell whether a parameter exists.
    EXPECT_EQ(pathObject(path)->getParameterf(0x1234), -1.0f);
    // A path stored with a count of its own still draws only what it holds.
    vg.DrawPath(path, VG_FILL_PATH | VG_STROKE_PATH);
    // Both callbacks still run for a path without geometry, and the recorder marks such a call as
    // null.
    EXPECT_TRUE(rec.triangles.back().null);
    EXPECT_TRUE(rec.strips.back().null);
}

// A destroyed path is kept and handed out again by the next CreatePath: it must come back
// exactly as a new path, whatever was done to it, and draw as one.
TEST_F(KelVGPaths, ADestroyedPathComesBackAsANewOne) {
    const VGPath old = rectPath(1.5f, 2.5f, 30, 40);
    // These four writes and the draw move the old path away from its starting state, so anything
    // left over after reuse shows in the comparison with a new path.
    vg.SetParameteri(old, VG_PATH_FORMAT, 7);
    vg.SetParameteri(old, VG_PATH_NUM_SEGMENTS, 40);
    pathObject(old)->setParameter(VG_PATH_SCALE, 2.5f);
    pathObject(old)->setParameter(VG_PATH_BIAS, -1.0f);
    vg.DrawPath(old, VG_FILL_PATH | VG_STROKE_PATH);  // built: clean, with bounds
    // The list must drop the handle before the path is destroyed: create() pushes the same handle
    // again on reuse, and the list would otherwise hold it twice.
    paths.pop_back();
    vg.DestroyPath(old);

    // Scale 3 and bias 0.5 differ both from the defaults and from the 2.5 and -1 left on the old
    // path, so a creation that skipped them would be caught.
    auto create = [&] {
        paths.push_back(vg.CreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 3.0f, 0.5f, 8, 16, 0x5));
        return paths.back();
    };
    const VGPath reused = create();
    ASSERT_EQ(reused, old);  // the kept object
    // The first path is still in use, so this one must be another object; it serves as the model
    // of a new path.
    const VGPath fresh = create();
    ASSERT_NE(fresh, reused);
    for (VGint id : {VG_PATH_FORMAT, VG_PATH_DATATYPE, VG_PATH_NUM_SEGMENTS, VG_PATH_NUM_COORDS})
        EXPECT_EQ(vg.GetParameteri(reused, id), vg.GetParameteri(fresh, id)) << "parameter " << id;
    // Scale and bias go through the float getter, because the integer one would answer -1 for both
    // paths and make the comparison empty.
    for (VGint id : {VG_PATH_SCALE, VG_PATH_BIAS})
        EXPECT_EQ(pathObject(reused)->getParameterf(id), pathObject(fresh)->getParameterf(id)) << "parameter " << id;
    const omsaPath& a = *pathObject(reused);
    const omsaPath& b = *pathObject(fresh);
    EXPECT_EQ(a.getCapabilities(), b.getCapabilities());
    EXPECT_TRUE(a.getSegments().empty());
    EXPECT_TRUE(a.getCoordinates().empty());
    EXPECT_TRUE(a.isFillDirty());
    EXPECT_TRUE(a.isStrokeDirty());
    // The old path was drawn and had bounds of its own; these must be back at the values of a path
    // never built.
    EXPECT_EQ(std::memcmp(a.getBounds(), b.getBounds(), 4 * sizeof(VGfloat)), 0);

    // Both draw the same, and an unchanged path drawn again hands out nothing, on either.
    for (VGPath path : {reused, fresh}) {
        const VGubyte segments[5] = {2, 4, 4, 4, 0};
        const Words words = Words().points({4, 4, 12, 4, 12, 10, 4, 10});
        vg.AppendPathData(path, 5, segments, words.data());
        // The first draw builds the geometry and hands it out; the second finds the path
        // unchanged, so its callbacks get null.
        vg.DrawPath(path, VG_FILL_PATH | VG_STROKE_PATH);
        vg.DrawPath(path, VG_FILL_PATH | VG_STROKE_PATH);
    }
    // One call came from drawing the old path, then two from each of the two paths, 1 + 2 * 2 = 5,
    // so index 0 belongs to the old path.
    ASSERT_EQ(rec.triangles.size(), 5u);
    ASSERT_EQ(rec.strips.size(), 5u);
    // Calls 1 and 2 are the reused path's, 3 and 4 the new one's.
    ASSERT_EQ(rec.triangles[1].records.size(), 6u);
    ASSERT_EQ(rec.triangles[3].records.size(), 6u);
    EXPECT_EQ(std::memcmp(rec.triangles[1].records.data(), rec.triangles[3].records.data(), 6 * sizeof(Vertex)), 0);
    ASSERT_EQ(rec.strips[1].records.size(), 16u);
    ASSERT_EQ(rec.strips[3].records.size(), 16u);
    EXPECT_EQ(std::memcmp(rec.strips[1].records.data(), rec.strips[3].records.data(), 16 * sizeof(Vertex)), 0);
    // Calls 2 and 4 are the second draws of the reused and the new path.
    for (size_t i : {2u, 4u}) {
        EXPECT_TRUE(rec.triangles[i].null);
        EXPECT_TRUE(rec.strips[i].null);
    }
}

// A paint keeps all its parameters side by side, whatever its current type, so the type can be
// switched without setting the gradients again.
TEST_F(KelVGPaths, PaintsKeepTypeColourGradientsAndStops) {
    IPaint* paint = paintObject(fillPaint);
    EXPECT_EQ(paint->getType(), VG_OBJECT_PAINT_MNK);
    EXPECT_EQ(paint->getPaintType(), VG_PAINT_TYPE_COLOR);

    setColor(fillPaint, 0.1f, 0.2f, 0.3f, 0.4f);
    VGfloat colour[4] = {};
    paint->getParameterfv(VG_PAINT_COLOR, 4, colour);
    EXPECT_EQ(colour[0], 0.1f);
    EXPECT_EQ(colour[3], 0.4f);

    const VGfloat linear[4] = {1, 2, 3, 4};
    const VGfloat radial[5] = {5, 6, 7, 8, 9};
    const VGfloat affine[6] = {1, 0, 0, 1, 10, 20};
    vg.SetParameterfv(fillPaint, VG_PAINT_LINEAR_GRADIENT, 4, linear);
    vg.SetParameterfv(fillPaint, VG_PAINT_RADIAL_GRADIENT, 5, radial);
    // All three gradients are written before any is read, so storage shared between them would
    // show as a mismatch below.
    vg.SetParameterfv(fillPaint, VG_PAINT_2x3_GRADIENT_MNK, 6, affine);
    EXPECT_EQ(0, std::memcmp(paint->getLinearGradient(), linear, sizeof linear));
    EXPECT_EQ(0, std::memcmp(paint->getRadialGradient(), radial, sizeof radial));
    EXPECT_EQ(0, std::memcmp(paint->get2x3Gradient(), affine, sizeof affine));

    // Twelve values are two whole stops; the last two are left over. Stops add up.
    const VGfloat stops[12] = {0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 9, 9};
    vg.SetParameterfv(fillPaint, VG_PAINT_COLOR_RAMP_STOPS, 12, stops);
    // Starts at the second stop of the array, so it adds another stop with offset 1.
    vg.SetParameterfv(fillPaint, VG_PAINT_COLOR_RAMP_STOPS, 5, stops + 5);
    // Four values do not fill a stop of five and add nothing, so the total is 2 + 1 + 0 = 3.
    vg.SetParameterfv(fillPaint, VG_PAINT_COLOR_RAMP_STOPS, 4, stops);
    ASSERT_EQ(paint->getStops().size(), 3u);
    EXPECT_EQ(paint->getStops()[1].offset, 1.0f);
    EXPECT_EQ(paint->getStops()[1].b, 1.0f);
    EXPECT_EQ(paint->getStops()[2].offset, 1.0f);

    // A write shorter than the parameter is ignored rather than read past its end.
    const VGfloat two[2] = {7, 7};
    // The refused values differ from those stored: 7 against 0.1 here, and 6 against 5 as the
    // first radial value in the next call, so a partial write would show.
    vg.SetParameterfv(fillPaint, VG_PAINT_COLOR, 2, two);
    vg.SetParameterfv(fillPaint, VG_PAINT_RADIAL_GRADIENT, 4, radial + 1);
    paint->getParameterfv(VG_PAINT_COLOR, 4, colour);
    EXPECT_EQ(colour[0], 0.1f);
    EXPECT_EQ(paint->getRadialGradient()[0], 5.0f);

    vg.SetParameteri(fillPaint, VG_PAINT_TYPE, VG_PAINT_TYPE_RADIAL_GRADIENT);
    vg.SetParameteri(fillPaint, VG_PAINT_COLOR_RAMP_SPREAD_MODE, 0x1C01);
    EXPECT_EQ(paint->getPaintType(), VG_PAINT_TYPE_RADIAL_GRADIENT);
    EXPECT_EQ(paint->getSpreadMode(), 0x1C01);
    // The generic getters do not know the paint type and answer -1, though it was just set; the
    // typed getter is the one to read it with.
    EXPECT_EQ(vg.GetParameteri(fillPaint, VG_PAINT_TYPE), -1);
    EXPECT_EQ(paint->getParameterf(VG_PAINT_TYPE), -1.0f);
    // Short writes to a paint are dropped without an error, unlike Setfv on the context, which
    // reports an illegal argument.
    EXPECT_EQ(error(), VG_NO_ERROR);
}

TEST_F(KelVGPaths, SettingAPaintMarksItDirtyOnlyWhenItChanges) {
    IPaint* paint = paintObject(fillPaint);
    // The flag is lowered by hand because nothing has been drawn yet; otherwise the first
    // expectation could not tell a skipped mark from an old one.
    paint->setIsDirty(false);
    vg.SetPaint(fillPaint, VG_FILL_PATH);  // already the fill paint
    EXPECT_FALSE(paint->isDirty());
    // The paint stays the fill paint and becomes the stroke paint too; a change in one slot is
    // enough to mark it.
    vg.SetPaint(fillPaint, VG_STROKE_PATH);
    EXPECT_TRUE(paint->isDirty());
    // Puts the fixture's stroke paint back, because the context deletes just the paints that are
    // current at its end and this one would be left over.
    vg.SetPaint(strokePaint, VG_STROKE_PATH);
}

// The context deletes the paints current at its end; one paint current for both is
// deleted once, and a destroyed paint stops being current. AddressSanitizer watches.
TEST(KelVGOwnership, CurrentPaintsAreDeletedOnceWithTheContext) {
    Recorder rec;
    // Keeps the creation lines of both contexts out of the test output; the matching call at the
    // end ends the capture, which must not be left open.
    testing::internal::CaptureStdout();
    {
        omsa::KelVGContext vg(64, 64, 2, &Recorder::onTriangles, &Recorder::onStrip, &rec);
        const VGPaint both = vg.CreatePaint();
        // One paint sits in both slots when the block ends, so a destructor that deleted slot by
        // slot without comparing them would free it twice.
        vg.SetPaint(both, VG_FILL_PATH | VG_STROKE_PATH);
        EXPECT_EQ(vg.getContext()->getError(), VG_NO_ERROR);
    }
    {
        omsa::KelVGContext vg(64, 64, 2, &Recorder::onTriangles, &Recorder::onStrip, &rec);
        const VGPaint first = vg.CreatePaint();
        const VGPaint second = vg.CreatePaint();
        vg.SetPaint(first, VG_FILL_PATH);
        vg.SetPaint(second, VG_FILL_PATH);  // the first is no longer owned: destroy it
        vg.DestroyPaint(first);
        // This one is current, so destroying it must also empty the fill slot; a pointer left
        // there would be deleted a second time when the context ends.
        vg.DestroyPaint(second);
        EXPECT_EQ(vg.getContext()->getFillPaint(), nullptr);
        const VGPath path = vg.CreatePath(0, 3, 1, 0, 0, 0, 0xFFF);
        // Handles carry the type of their object, so a path given as a paint is turned away with a
        // bad-handle error and stays alive.
        vg.DestroyPaint(path);  // not a paint
        EXPECT_EQ(vg.getContext()->getError(), VG_BAD_HANDLE_ERROR);
        // The refused call left the path in place, so it still has to be destroyed by its own
        // function.
        vg.DestroyPath(path);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace OMSA_UNITY_ID
