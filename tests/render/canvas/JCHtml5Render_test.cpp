/*
 * Feeds hand-built command records to a canvas renderer and checks the state, mesh, save list and
 * log that come out. runRenderCmd takes one record from a stream and applies it to the context at
 * once; dispatchRenderCmd also gets a frame number, and runs the record on a screen canvas but
 * appends it to the save list of an offscreen one, which a test then replays through runRenderCmd.
 * A call takes one record, so longer streams are looped over until m_nReadPos reaches m_nDataSize,
 * and a stream read twice needs m_nReadPos set back to 0. The later context tests mostly call the
 * context's setters and fills directly.
 */
#include "render/canvas/JCHtml5Render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/canvas/JCHtml5Context.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::CANVAS_TYPE;
using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa_test::CmdRecords;
using omsa::JCHtml5Cmd;

// A canvas with no managers: records are read and state kept; images and programs are
// absent, so draws of images find none.
struct RenderCanvas {
    // The size is set before any drawing because fills are tested against the canvas bounds; the
    // quad cases below count on the default of 100 x 100.
    explicit RenderCanvas(int w = 100, int h = 100) : render(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        render.setCanvasSize(w, h);
    }
    JCHtml5Context& ctx() { return *render.getContext(); }
    int vertices() { return ctx().getMesh()->getVertexNum(); }
    int groups() { return ctx().getMesh()->getCurrentGroupPos(); }
    JCHtml5Render render;
};

// A command's record of the given size: the command word, zeros, and for a text record
// a count of 5 with 5 text bytes (8 with padding).
struct RecordCase {
    int cmd;
    // Bytes of the whole record, with the command word and the padded text. Command 21 has its
    // count at 12, so 16 bytes up to the end of the count and 8 of text make 24.
    int size;
    int countAt;  // -1: no text
};

// The sizes are literals, not taken from the code under test, so a changed record layout has to be
// changed here as well. Numbers run from 0 to 56, with no row for 49. countAt can place one text
// only, which is why the record with two texts has a test of its own.
const std::vector<RecordCase>& recordCases() {
    static const std::vector<RecordCase> cases = {
        {0, 4, -1},   {1, 4, -1},   {2, 4, -1},   {3, 16, -1},  {4, 24, -1},  {5, 40, -1},  {6, 20, -1},
        {7, 4, -1},   {8, 12, -1},  {9, 8, -1},   {10, 12, -1}, {11, 28, -1}, {12, 28, -1}, {13, 8, -1},
        {14, 20, -1}, {15, 4, -1},  {16, 8, -1},  {17, 20, -1}, {18, 8, -1},  {19, 4, -1},  {20, 20, -1},
        {21, 24, 12}, {22, 28, 16}, {23, 24, 12}, {24, 28, 16}, {25, 4, -1},  {26, 8, -1},  {27, 8, -1},
        {28, 8, -1},  {29, 12, -1}, {30, 12, -1}, {31, 28, -1}, {32, 24, -1}, {33, 28, -1}, {34, 20, -1},
        {35, 16, -1}, {36, 24, -1}, {37, 40, -1}, {38, 16, 4},  {39, 8, -1},  {40, 8, -1},  {41, 8, -1},
        {42, 8, -1},  {43, 8, -1},  {44, 8, -1},  {45, 8, -1},  {46, 8, -1},  {47, 28, -1}, {48, 20, -1},
        {50, 20, -1}, {51, 68, -1}, {52, 84, -1}, {53, 64, -1}, {54, 16, -1}, {55, 20, -1}, {56, 20, 8},
    };
    return cases;
}

// Fills whole words from offset 4 to the full size, or to the end of the count when there is a
// text. For command 38, with size 16 and the count at 4, fixed is 8: the loop writes one word, the
// 5, and the text adds the other 8 bytes.
void writeRecord(CmdRecords& out, const RecordCase& c) {
    out.cmd(c.cmd);
    const int fixed = c.countAt < 0 ? c.size : c.countAt + 4;
    for (int at = 4; at < fixed; at += 4) out.i(at == c.countAt ? 5 : 0);
    // The length 5 takes in the literal's closing zero. The record stream has to pad it to 8
    // bytes, or the sizes in the table would not be met.
    if (c.countAt >= 0) out.stream().append("abcd", 5);
}

// Every record is consumed whole by both tables, and the save table copies it as it is.
TEST(JCHtml5Render, EachCommandConsumesExactlyItsRecord) {
    for (const RecordCase& c : recordCases()) {
        // A fresh canvas for each row keeps the state and the saved records of one command out of
        // the next one's result.
        RenderCanvas canvas;
        CmdRecords records;
        writeRecord(records, c);
        canvas.render.runRenderCmd(records.stream());
        EXPECT_EQ(records.stream().m_nReadPos, static_cast<uint32_t>(c.size)) << "run, command " << c.cmd;

        // The same bytes are read a second time. The canvas is still offscreen, so the dispatch
        // saves the record where the call above ran it.
        records.stream().m_nReadPos = 0;
        canvas.render.dispatchRenderCmd(records.stream(), 1);
        EXPECT_EQ(records.stream().m_nReadPos, static_cast<uint32_t>(c.size)) << "save, command " << c.cmd;
        // Read-back runs at once; every other record is kept.
        const uint32_t saved = c.cmd == 55 || c.cmd == 56 ? 0u : static_cast<uint32_t>(c.size);
        EXPECT_EQ(canvas.ctx().getSaveCmd()->getDataSize(), saved) << "save, command " << c.cmd;
    }
}

// The second count can be found only after stepping over the first text and its padding. From the
// command word to the first count are 4 + 8 + 16 + 4 = 32 bytes, "12px Arial" with its zero is 11
// bytes padded to 12, then come 4 for the second count and 3 bytes of "hi" padded to 4: 52 in all.
TEST(JCHtml5Render, FillBorderTextConsumesBothTexts) {
    RenderCanvas canvas;
    CmdRecords records;
    records.cmd(JCHtml5Cmd::fillBorderText).fs({1, 2}).i(0).i(0xFF00FF00).i(0).i(1).text("12px Arial").text("hi");
    records.cmd(JCHtml5Cmd::globalAlpha).f(0.5f);
    canvas.render.runRenderCmd(records.stream());
    EXPECT_EQ(records.stream().m_nReadPos, 32u + 12u + 4u + 4u);
    // Running the record behind it proves the position: an offset wrong by one word would not land
    // on the globalAlpha command.
    canvas.render.runRenderCmd(records.stream());
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_fAlpha, 0.5f);
}

// 57 is one past the last number in the table. The position stays in front of the command word,
// unlike with a malformed record, where it jumps to the end of the data; a loop over a stream
// therefore gets no further on an unknown command.
TEST(JCHtml5Render, AnUnknownCommandIsLoggedAndConsumesNothing) {
    for (const bool save : {false, true}) {
        RenderCanvas canvas;
        CmdRecords records;
        records.cmd(57);
        omsa_test::LogCapture log;
        if (save) {
            canvas.render.saveRenderCmd(records.stream());
        } else {
            canvas.render.runRenderCmd(records.stream());
        }
        EXPECT_EQ(records.stream().m_nReadPos, 0u);
        EXPECT_EQ(log.count(save ? "JCHtml5Render::saveRenderCmd Wrong command number!,cmd=57"
                                 : "JCHtml5Render::runRenderCmd Wrong command number!,cmd=57"),
                  1)
            << log.text();
    }
}

// A record that cannot be read whole stops its buffer: nothing of it is used and nothing
// after it is read as a record.
TEST(JCHtml5Render, AMalformedRecordStopsItsBuffer) {
    struct Case {
        const char* name;
        void (*write)(CmdRecords&);
    };
    // Each case breaks a different read. The first has 20 bytes where the command needs more
    // floats, the second counts 400 text bytes with 4 left, and the last ends within the four-byte
    // command word. The negative count is followed by a valid globalAlpha record, so that running
    // on after the error would show in the state.
    const Case cases[] = {
        {"a cut fixed record", [](CmdRecords& r) { r.malformed(JCHtml5Cmd::drawImage9).i(0).fs({1, 2, 3}); }},
        {"a text count past the end", [](CmdRecords& r) { r.malformed(JCHtml5Cmd::font).i(400).i(0); }},
        {"a negative text count", [](CmdRecords& r) { r.malformed(JCHtml5Cmd::font).i(-4)
            .cmd(JCHtml5Cmd::globalAlpha).f(0.5f); }},
        {"a second count past the end", [](CmdRecords& r) {
             // The first text is whole, so the error appears only at the second count. The record
             // must still be dropped as a whole, without its first part being used or saved.
             r.malformed(JCHtml5Cmd::fillBorderText).fs({1, 2}).i(0).i(0).i(0).i(0).text("f").i(1000);
         }},
        {"a partial command word", [](CmdRecords& r) { r.stream().append("\x0d\x00", 2); }},
    };
    for (const Case& c : cases) {
        for (const bool save : {false, true}) {
            RenderCanvas canvas;
            CmdRecords records;
            c.write(records);
            omsa_test::LogCapture log;
            if (save) {
                canvas.render.saveRenderCmd(records.stream());
            } else {
                canvas.render.runRenderCmd(records.stream());
            }
            // Moving the position to the end is what stops a caller that loops over the buffer,
            // and it also keeps the message to one for each buffer.
            EXPECT_EQ(records.stream().m_nReadPos, records.stream().m_nDataSize) << c.name;
            EXPECT_EQ(log.count("malformed canvas command"), 1) << c.name << "\n" << log.text();
            EXPECT_EQ(canvas.ctx().getSaveCmd()->getDataSize(), 0u) << c.name;
            // An alpha of 1 is the starting value; 0.5 would mean that the record after the
            // negative count had been run.
            EXPECT_FLOAT_EQ(canvas.ctx().state()->m_fAlpha, 1.f) << c.name;
        }
    }
}

// The count decides where a text ends, not a zero byte, so the renderer has to add the terminator
// itself. The state keeps at most 63 characters and cuts the rest: 80 come in and 63 are left.
TEST(JCHtml5Render, AFontTextEndsAtItsCountedBytes) {
    RenderCanvas canvas;
    CmdRecords records;
    records.cmd(JCHtml5Cmd::font).bytes("bold 9px");  // no terminator: the 8 counted bytes
    records.cmd(JCHtml5Cmd::font).text(std::string(80, 'x'));
    canvas.render.runRenderCmd(records.stream());
    EXPECT_STREQ(canvas.ctx().state()->m_sFont, "bold 9px");
    canvas.render.runRenderCmd(records.stream());
    EXPECT_EQ(std::string(canvas.ctx().state()->m_sFont), std::string(63, 'x'));
}

// An offscreen canvas keeps the records of the last frame it was drawn in.
TEST(JCHtml5Render, AnOffscreenCanvasKeepsTheRecordsOfItsLastFrame) {
    RenderCanvas canvas;
    // A new canvas is a memory canvas before any setCanvasType call; the tests that dispatch into
    // the save list rely on this.
    ASSERT_EQ(canvas.ctx().getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
    CmdRecords frame7, frame8;
    frame7.cmd(JCHtml5Cmd::globalAlpha).f(0.5f).cmd(JCHtml5Cmd::fillRect).fs({0, 0, 10, 10}).cmd(JCHtml5Cmd::save);
    frame8.cmd(JCHtml5Cmd::translate).fs({1, 2});
    // All three records carry frame number 7, so they gather in one list: 8 bytes for the alpha,
    // 20 for the rectangle and 4 for the save.
    for (omsa::JCMemClass& s = frame7.stream(); s.m_nReadPos < s.m_nDataSize;) canvas.render.dispatchRenderCmd(s, 7);
    EXPECT_EQ(canvas.ctx().getSaveCmd()->getDataSize(), 8u + 20u + 4u);
    // Cleared by hand so that the check below can see the dispatch set it again.
    canvas.ctx().m_bNeedsRedraw = false;
    canvas.render.dispatchRenderCmd(frame8.stream(), 8);
    // The new frame number emptied the list before the record was added. Had it been appended, the
    // size would be 32 + 12 = 44.
    EXPECT_EQ(canvas.ctx().getSaveCmd()->getDataSize(), 12u);
    EXPECT_TRUE(canvas.ctx().m_bNeedsRedraw);
    // Nothing was run: the state is untouched.
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_fAlpha, 1.f);

    // Replaying the list runs frame 8's record.
    omsa::JCMemClass& list = *canvas.ctx().getSaveCmd();
    // Replay starts at the list's own read position, so it is set to the start first.
    list.m_nReadPos = 0;
    while (list.m_nReadPos < list.m_nDataSize) canvas.render.runRenderCmd(list);
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_kMatrix.tx, 1.f);
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_kMatrix.ty, 2.f);
}

// A text's padding depends on the stream that holds it. This source does not pad: its records end
// at 8 + 3 = 11 and 11 + 8 = 19 bytes. The list does, and stores the same text record in 12 bytes,
// so the copy cannot be one block of the source's length; the replay below would otherwise misread
// the alpha record.
TEST(JCHtml5Render, SavedTextsArePaddedInTheListWhateverTheStream) {
    RenderCanvas canvas;
    omsa::JCMemClass unaligned(64, 64);
    const int32_t words[2] = {38, 3};
    unaligned.append(words, 8);
    unaligned.append("ab", 3);
    // The integer 0 has the same bits as the float 0, so the second word reads as an alpha of 0,
    // which differs from the starting 1.
    const int32_t alpha[2] = {13, 0};
    unaligned.append(alpha, 8);
    canvas.render.dispatchRenderCmd(unaligned, 1);
    canvas.render.dispatchRenderCmd(unaligned, 1);
    EXPECT_EQ(unaligned.m_nReadPos, unaligned.m_nDataSize);
    omsa::JCMemClass& list = *canvas.ctx().getSaveCmd();
    EXPECT_EQ(list.getDataSize(), 12u + 8u);
    while (list.m_nReadPos < list.m_nDataSize) canvas.render.runRenderCmd(list);
    EXPECT_STREQ(canvas.ctx().state()->m_sFont, "ab");
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_fAlpha, 0.f);
}

TEST(JCHtml5Context, CanvasTypeFollowsTheSizeLimitOfRenderTargets) {
    struct Case {
        int w, h;
        int type;
        int expected;
        const char* log;
    };
    // The limit is for type 1 only and applies to each side by itself: 2048 passes, while 2049 in
    // either direction gives type 2 and a message. Type 0 takes 4000 x 4000 silently. An
    // unsupported number such as 7 is reported and ends as type 1.
    const Case cases[] = {
        {2048, 2048, 1, 1, nullptr},
        {2049, 10, 1, 2, "JCHtml5Context::setCanvasType error size > 2048"},
        {10, 2049, 1, 2, "JCHtml5Context::setCanvasType error size > 2048"},
        {4000, 4000, 0, 0, nullptr},
        {10, 10, 7, 1, "JCHtml5Context::setCanvasType can't support this type=7"},
    };
    for (const Case& c : cases) {
        RenderCanvas canvas(c.w, c.h);
        // Capturing starts after the canvas is built, so the silent cases judge setCanvasType
        // alone.
        omsa_test::LogCapture log;
        canvas.render.setCanvasType(static_cast<CANVAS_TYPE>(c.type));
        EXPECT_EQ(canvas.ctx().getCanvasType(), c.expected) << c.w << "x" << c.h << " type " << c.type;
        if (c.log != nullptr) {
            EXPECT_EQ(log.count(c.log), 1) << log.text();
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.text();
        }
    }
}

// The limit is checked on resizing too, not just when the type is chosen. The change of type
// happens inside setCanvasSize, so code that remembered the type must ask for it again after a
// resize.
TEST(JCHtml5Context, ARenderTargetCanvasGrownPastTheLimitBecomesAMemoryCanvas) {
    RenderCanvas canvas(100, 100);
    canvas.render.setCanvasType(omsa::CANVAS_TYPE_RENDER_TARGET);
    canvas.render.setCanvasSize(2048, 100);
    EXPECT_EQ(canvas.ctx().getCanvasType(), omsa::CANVAS_TYPE_RENDER_TARGET);
    omsa_test::LogCapture log;
    canvas.render.setCanvasSize(3000, 100);
    EXPECT_EQ(canvas.ctx().getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
    EXPECT_EQ(log.count("JCHtml5Context::setCanvasSize size > 2048 auto change to memory canvas"), 1);
}

// Setting an equal size must do nothing, or a canvas sized again in mid-drawing would lose its
// saved levels. A different size drops them: depth goes from 1 to 0 and alpha returns to 1. The
// new height also has to reach the shader values, and a refused size leaves the old one standing.
TEST(JCHtml5Context, TheSameSizeAgainKeepsTheState) {
    RenderCanvas canvas(100, 50);
    canvas.ctx().save();
    canvas.ctx().setGlobalAlpha(0.5f);
    canvas.render.setCanvasSize(100, 50);
    EXPECT_EQ(canvas.ctx().getContextData()->getDepth(), 1);
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_fAlpha, 0.5f);
    canvas.render.setCanvasSize(100, 60);
    EXPECT_EQ(canvas.ctx().getContextData()->getDepth(), 0);
    EXPECT_FLOAT_EQ(canvas.ctx().state()->m_fAlpha, 1.f);
    EXPECT_FLOAT_EQ(canvas.ctx().getShaderValues()[JCHtml5Context::kDevInfo + 1], 60.f);
    omsa_test::LogCapture log;
    canvas.render.setCanvasSize(-1, 60);
    EXPECT_EQ(log.count("JCHtml5Context::setCanvasSize refused the size -1 x 60"), 1);
    EXPECT_EQ(canvas.ctx().getWidth(), 100);
}

// Line widths are cut to whole numbers, 0.5 to 0 and 3.7 to 3. The fill colour field has two uses:
// with style type 1 it holds the first argument of the long setFillStyle, here 7, and with type 0
// a colour. Code reading it must look at the type first, and the short form has to set the type
// back.
TEST(JCHtml5Context, SettersWriteTheCurrentState) {
    RenderCanvas canvas;
    JCHtml5Context& ctx = canvas.ctx();
    ctx.setLineWidth(0.5f);
    EXPECT_EQ(ctx.state()->m_nLineWidth, 0);
    ctx.setLineWidth(3.7f);
    EXPECT_EQ(ctx.state()->m_nLineWidth, 3);
    ctx.setFillStyle(7, 3, 1, 2, 16, 16);
    EXPECT_EQ(ctx.state()->m_nFillStyleType, 1);
    EXPECT_EQ(ctx.state()->m_nFillColor, 7u);
    EXPECT_EQ(ctx.state()->m_nPatternType, 3);
    EXPECT_FLOAT_EQ(ctx.state()->m_kPatternRect.width, 16.f);
    ctx.setFillStyle(0x80FF0000u);
    EXPECT_EQ(ctx.state()->m_nFillStyleType, 0);
    EXPECT_EQ(ctx.state()->m_nFillColor, 0x80FF0000u);
    omsa_test::LogCapture log;
    ctx.setLineCap(2);
    ctx.setLineJoin(1);
    EXPECT_EQ(log.count("setLineCap:2"), 1);
    EXPECT_EQ(log.count("setLineJoin:1"), 1);
}

// Quads are tested by their transformed bounds against the canvas, edges included.
TEST(JCHtml5Context, TheQuadPathDropsOnlyQuadsWhollyOutside) {
    struct Case {
        const char* name;
        float x, y, w, h;
        float rotate;
        bool kept;
    };
    // A quad from x = -20 with width 20 ends at 0 and is kept; from -21 it ends at -1 and is
    // dropped. A width of -30 from x = 10 covers -20 to 10, so the bounds must be sorted before
    // the test. Turned by a quarter, the quad at y -40 to -20 lands at x 20 to 40; by a half turn,
    // 10 to 30 becomes -30 to -10.
    const Case cases[] = {
        {"inside", 10, 10, 20, 20, 0, true},
        {"touching the left edge from outside", -20, 10, 20, 20, 0, true},
        {"touching the bottom edge from outside", 10, 100, 20, 20, 0, true},
        {"left of the canvas", -21, 10, 20, 20, 0, false},
        {"below the canvas", 10, 100.5f, 20, 20, 0, false},
        {"negative size reaching in", 10, 10, -30, 5, 0, true},
        {"rotated into the canvas", 10, -40, 20, 20, 1.5707964f, true},
        {"rotated out of the canvas", 10, 10, 20, 20, 3.1415927f, false},
    };
    // A dropped quad must take neither vertices nor a material, hence both counts.
    for (const Case& c : cases) {
        RenderCanvas canvas;
        canvas.ctx().rotate(c.rotate);
        canvas.ctx().fillRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(canvas.vertices(), c.kept ? 4 : 0) << c.name;
        EXPECT_EQ(canvas.ctx().getMaterialsUsed(), c.kept ? 1 : 0) << c.name;
    }
}

// A change of colour does not open a new group but a change of global alpha does. The three fills
// give 2 groups, 3 materials and 3 x 4 = 12 vertices.
TEST(JCHtml5Context, FillsOfOneAlphaShareAGroupAndTakeAMaterialEach) {
    RenderCanvas canvas;
    JCHtml5Context& ctx = canvas.ctx();
    ctx.setFillStyle(0xFFFF0000u);
    ctx.fillRect(0, 0, 10, 10);
    ctx.setFillStyle(0xFF00FF00u);
    ctx.fillRect(10, 0, 10, 10);
    EXPECT_EQ(canvas.groups(), 1);
    ctx.setGlobalAlpha(0.5f);
    ctx.fillRect(20, 0, 10, 10);
    EXPECT_EQ(canvas.groups(), 2);
    EXPECT_EQ(ctx.getMaterialsUsed(), 3);
    EXPECT_EQ(canvas.vertices(), 12);
}

TEST(JCHtml5Context, TransformsActOnTheCurrentLevel) {
    RenderCanvas canvas;
    JCHtml5Context& ctx = canvas.ctx();
    ctx.translate(10, 20);
    ctx.save();
    ctx.scale(2, 3);
    ctx.fillRect(1, 1, 1, 1);
    // The vertex data begins with the first corner's x and y, already transformed on the CPU. The
    // scale applies before the earlier translation: 10 + 1 x 2 = 12 and 20 + 1 x 3 = 23.
    const float* v = reinterpret_cast<const float*>(ctx.getMesh()->getVertexStream()->getBuffer());
    EXPECT_FLOAT_EQ(v[0], 12.f);
    EXPECT_FLOAT_EQ(v[1], 23.f);
    ctx.restore();
    EXPECT_FLOAT_EQ(ctx.state()->m_kMatrix.a, 1.f);
    EXPECT_FLOAT_EQ(ctx.state()->m_kMatrix.tx, 10.f);
    // setTransform replaces the matrix, dropping the translation by 10 and 20, while transform
    // multiplies onto it. Starting from identity, the result below equals the arguments.
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    EXPECT_TRUE(ctx.state()->m_kMatrix.isIdentity());
    ctx.transform(0, 1, -1, 0, 5, 0);
    EXPECT_FLOAT_EQ(ctx.state()->m_kMatrix.b, 1.f);
    EXPECT_FLOAT_EQ(ctx.state()->m_kMatrix.tx, 5.f);
}

// A screen canvas that is never flushed (not the main canvas), drawn every frame, and a
// memory canvas re-recorded every frame keep their meshes and pools bounded.
TEST(JCHtml5Render, CanvasesThatAreNeverFlushedDoNotGrow) {
    RenderCanvas screen;
    screen.render.setCanvasType(omsa::CANVAS_TYPE_MAIN);
    RenderCanvas memory;
    // The rising frame number is what lets the renderer start afresh. Without that, the two fills
    // of each round would add up to 40 vertices and 10 materials by the fifth.
    for (int frame = 1; frame <= 5; ++frame) {
        CmdRecords records;
        records.cmd(JCHtml5Cmd::fillRect).fs({0, 0, 10, 10}).cmd(JCHtml5Cmd::fillRect).fs({20, 0, 10, 10});
        for (omsa::JCMemClass& s = records.stream(); s.m_nReadPos < s.m_nDataSize;) {
            screen.render.dispatchRenderCmd(s, frame);
        }
        EXPECT_EQ(screen.vertices(), 8) << frame;
        EXPECT_EQ(screen.ctx().getMaterialsUsed(), 2) << frame;

        records.stream().m_nReadPos = 0;
        for (omsa::JCMemClass& s = records.stream(); s.m_nReadPos < s.m_nDataSize;) {
            memory.render.dispatchRenderCmd(s, frame);
        }
        // What replaying the list draws, as a canvas drawing this one would.
        omsa::JCMemClass& list = *memory.ctx().getSaveCmd();
        list.m_nReadPos = 0;
        while (list.m_nReadPos < list.m_nDataSize) memory.render.runRenderCmd(list);
        EXPECT_EQ(memory.vertices(), 8) << frame;
        EXPECT_EQ(memory.ctx().getMaterialsUsed(), 2) << frame;
    }
}

// The filter records set the state's filter, in the list of an offscreen canvas as on
// the screen; a restore brings the level's filter back.
TEST(JCHtml5Render, FilterRecordsSetTheStatesFilter) {
    RenderCanvas canvas;
    CmdRecords records;
    // Each filter is set after a save, so the two restores at the end uncover first the colour
    // filter and then no filter. The list takes 4 + 20 + 4 + 84 bytes; the last record is the
    // command word, 16 matrix floats and 4 offsets.
    records.cmd(JCHtml5Cmd::save).cmd(JCHtml5Cmd::setFilter).fs({0.25f, 0.5f, 0.75f, 1.f}).cmd(JCHtml5Cmd::save)
        .cmd(JCHtml5Cmd::setFilterMatrix);
    for (int k = 0; k < 16; ++k) records.f(static_cast<float>(k));
    records.fs({0.1f, 0.2f, 0.3f, 0.4f});
    for (omsa::JCMemClass& s = records.stream(); s.m_nReadPos < s.m_nDataSize;) canvas.render.dispatchRenderCmd(s, 1);
    omsa::JCMemClass& list = *canvas.ctx().getSaveCmd();
    EXPECT_EQ(list.getDataSize(), 4u + 20u + 4u + 84u);
    while (list.m_nReadPos < list.m_nDataSize) canvas.render.runRenderCmd(list);
    const omsa::ContextDataInfo* s = canvas.ctx().state();
    EXPECT_EQ(s->m_nFilterType, 2);
    EXPECT_EQ(std::vector<float>(s->m_fColorMatrix, s->m_fColorMatrix + 16),
              (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(std::vector<float>(s->m_fColorOffset, s->m_fColorOffset + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    canvas.ctx().restore();
    // The state is fetched again because a restore makes another level the current one, and the
    // old pointer would still show the level that was left.
    s = canvas.ctx().state();
    EXPECT_EQ(s->m_nFilterType, 1);
    EXPECT_EQ(std::vector<float>(s->m_fFilter, s->m_fFilter + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}));
    canvas.ctx().restore();
    EXPECT_EQ(canvas.ctx().state()->m_nFilterType, 0);
}

// The memory-canvas clip is a memory canvas's alone.
TEST(JCHtml5Render, OnlyAMemoryCanvasTakesTheMemoryCanvasClip) {
    for (CANVAS_TYPE type : {omsa::CANVAS_TYPE_MAIN, omsa::CANVAS_TYPE_RENDER_TARGET, omsa::CANVAS_TYPE_MEMORY}) {
        RenderCanvas canvas;
        // The type is chosen before the clip is asked for, so each round tests a request made on a
        // canvas already of that type.
        canvas.render.setCanvasType(type);
        canvas.render.setMemoryCanvasClip(true);
        EXPECT_EQ(canvas.render.getMemoryCanvasClip(), type == omsa::CANVAS_TYPE_MEMORY) << type;
    }
}

}  // namespace OMSA_UNITY_ID
