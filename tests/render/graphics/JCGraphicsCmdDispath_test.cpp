// Retained graphics lists: what each record takes from the stream and what the list
// keeps of it, records whose counts do not fit, the texts of text records, the
// single-image state of the nodes that show a list, bounding points, replay into a
// canvas without GL, and the node side (attaching, the graphics record, deletion).
#include "render/graphics/JCGraphicsCmdDispath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCCmdDispathManager.h"
#include "render/text/JCFontManager.h"
#include "render/graphics/JCGraphics.h"
#include "render/graphics/JCGraphicsWordInfo.h"
#include "render/nodes/JCNode2D.h"
#include "render/nodes/JCNode2DRenderer.h"
#include "render/geometry/RectGeometry.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCCmdDispathManager;
using omsa::JCGraphics;
using omsa::JCGraphicsCmdDispath;
using omsa::JCNode2D;
using omsa_test::CmdRecords;
using omsa::JCGraphicsCmd;
using omsa::JCNode2DCmd;
using omsa::JCPublicCmd;

// Lists and nodes share one id table, so the node ids used below (30, 31, 50, 70 and from 100 up)
// stay clear of this one and of 6, the second list.
constexpr int kGraphics = 5;

// A table without a renderer with the graphics list kGraphics made by the public
// createGraphics, and nodes made by createNode.
class Graphics : public testing::Test {
protected:
    // The font manager goes into the managers before the table is built from them. The list is
    // then made by a record run through the table, as a stream would do it; the 1 after the id is
    // its text baseline type.
    Graphics() {
        managers.m_pFontManager = &fonts;
        table = std::make_unique<JCCmdDispathManager>(nullptr, managers);
        CmdRecords r;
        r.cmd(JCPublicCmd::createGraphics, 0).i(kGraphics).i(1);
        run(r);
    }
    // Raises the frame number before each buffer, so the first one runs as frame 1. The read
    // position stays in the caller's records, which lets a test check afterwards how far the
    // buffer was read.
    void run(CmdRecords& r) { table->dispatchRenderCmd(r.stream(), ++frame); }
    // Gives null both for an id without a dispatcher and for one whose dispatcher is not a
    // graphics list, such as a node's.
    JCGraphics* list(int id = kGraphics) {
        auto* d = dynamic_cast<JCGraphicsCmdDispath*>(table->getDispath(id));
        return d != nullptr ? d->getGraphics() : nullptr;
    }
    // Creates the node only on first use. A second shownBy with the same id therefore works on the
    // same node and changes its list instead of making another node.
    JCNode2D* node(int id) {
        if (table->getDispath(id) == nullptr) {
            CmdRecords r;
            r.cmd(JCPublicCmd::createNode, 0).i(id);
            run(r);
        }
        return table->getDispath(id)->getNode2D();
    }
    // A node showing the list through the node's graphics record.
    JCNode2D* shownBy(int nodeId, int graphicsId = kGraphics) {
        JCNode2D* n = node(nodeId);
        CmdRecords r;
        r.cmd(JCNode2DCmd::graphics, nodeId).i(graphicsId);
        run(r);
        return n;
    }
    // Counts the bytes the list has kept for replay, with 0 for a list that has no command buffer
    // yet. The tests compare it with the sizes of the records to see what was stored and what was
    // only acted on.
    uint32_t listBytes() { return list()->getCmdList() ? list()->getCmdList()->m_nDataSize : 0; }

    // Members are destroyed in reverse order, so the table goes first, while the fonts and
    // managers it was built from still exist. Moving the table above them would turn that round.
    omsa::JCFontManager fonts;
    omsa::JCRenderManagers managers;
    std::unique_ptr<JCCmdDispathManager> table;
    int frame = 0;
};

// Record writers, with the dispatcher id of the list.
CmdRecords& drawRect(CmdRecords& r, float x, float y, float w, float h, uint32_t fill, int type = -2) {
    // The record is the command word and eight words of arguments, 36 bytes, and the list keeps
    // all of it. The type decides how the shape is drawn in replay: -2 and 0 draw it, -3 keeps the
    // record but draws nothing.
    return r.cmd(JCGraphicsCmd::drawRect, kGraphics).fs({x, y, w, h, 1}).i(static_cast<int32_t>(fill)).i(0).i(type);
}
// Eleven words follow the command word: the image id, the source and target rectangles of 32 by
// 32, one word of 0 and the alpha. Only the target's position and the alpha vary between tests.
CmdRecords& drawImage(CmdRecords& r, int image, float dx, float dy, float alpha = 1) {
    return r.cmd(JCGraphicsCmd::drawImage, kGraphics).i(image).fs({0, 0, 32, 32, dx, dy, 32, 32}).i(0).f(alpha);
}

// Each record with zero arguments (and empty counted parts) is consumed whole: a public
// createNode record follows each and must be read as one.
TEST_F(Graphics, EachCommandConsumesExactlyItsRecord) {
    // Words after the command word; the counted parts hold 0.
    const int words[omsa::kGraphicsCmdCount] = {0, 0, 1, 3, 6, 4, 2, 0, 0, 4, 1, 6, 8, 8, 7,
                                                        9, 11, 17, 7, 5, 6, 5, 5, 1, 12, 15, 1, 11, 1};
    for (int cmd = 0; cmd < static_cast<int>(omsa::kGraphicsCmdCount); ++cmd) {
        SCOPED_TRACE(cmd);
        CmdRecords r;
        r.cmd(cmd, kGraphics);
        // Zeros make the counts inside a record 0 as well, so the number of words in the table is
        // the whole length of the record.
        for (int k = 0; k < words[cmd]; ++k) r.i(0);
        r.cmd(JCPublicCmd::createNode, 0).i(100 + cmd);
        run(r);
        EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
        EXPECT_NE(table->getDispath(100 + cmd), nullptr);
    }
}

TEST_F(Graphics, TextRecordsSkipTheirPaddedStringsAndKeepTheirFixedPart) {
    CmdRecords r;
    // A font of 10 bytes takes 12 in the aligned stream: the text's count is at +36.
    r.cmd(JCGraphicsCmd::fillText, kGraphics).f(1).f(2).i(0xFF0000).i(0).bytes("10px Arial");
    // Command word 4, four arguments 16, the font's count 4 and the padded font 12 make 36; the 4
    // taken off is the word written ahead of the command.
    EXPECT_EQ(r.size() - 4, 36u);
    r.bytes("hello");
    r.cmd(JCGraphicsCmd::fillBorderText, kGraphics).f(1).f(2).f(3).i(0x00FF00).i(0).i(0).bytes("12px Arial").bytes("border");
    r.cmd(JCPublicCmd::createNode, 0).i(50);
    run(r);
    EXPECT_NE(table->getDispath(50), nullptr);
    // fillText keeps 20 bytes, fillBorderText 32.
    EXPECT_EQ(listBytes(), 52u);
    // The strings are not in the 52 bytes: each text record adds a word info, in stream order,
    // that holds the text and its colour.
    ASSERT_EQ(list()->getWordInfos().size(), 2u);
    EXPECT_EQ(list()->getWordInfos()[0]->m_sText, "hello");
    EXPECT_EQ(list()->getWordInfos()[0]->m_nColor, 0xFF0000);
    EXPECT_EQ(list()->getWordInfos()[1]->m_sText, "border");
    EXPECT_EQ(list()->getWordInfos()[1]->m_nColor, 0x00FF00);
}

TEST_F(Graphics, TextsEndAtTheirFirstZeroWithinTheirField) {
    CmdRecords r;
    // The length of 5 is passed to the string because the plain constructor would stop at the zero
    // and never write the "cd" after it.
    r.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0).i(0).bytes("10px Arial").bytes(std::string("ab\0cd", 5));
    // A text without any zero ends with its field, not with the zero of the padding.
    r.cmd(JCGraphicsCmd::replaceText, kGraphics).bytes("xyz");
    run(r);
    // The replacement ran in the same buffer, so the text "ab" of the first record can no longer
    // be seen here. That is why a second buffer records it again.
    ASSERT_EQ(list()->getWordInfos().size(), 1u);
    EXPECT_EQ(list()->getWordInfos()[0]->m_sText, "xyz");
    CmdRecords again;
    again.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0).i(0).bytes("10px Arial").bytes(std::string("ab\0cd", 5));
    run(again);
    // The new text keeps its own string: replaceText changes the texts recorded so far but not
    // later ones, unlike a replaced colour, which later texts do take.
    EXPECT_EQ(list()->getWordInfos()[1]->m_sText, "ab");
}

TEST_F(Graphics, ReplacedColoursAndTextsReachEveryTextCommand) {
    CmdRecords r;
    // A colour replaced before any text: later texts take it instead of their own.
    r.cmd(JCGraphicsCmd::replaceTextColor, kGraphics).i(0x123456);
    r.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0xFF0000).i(0).bytes("10px Arial").bytes("one");
    r.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0x00FF00).i(0).bytes("10px Arial").bytes("two");
    r.cmd(JCGraphicsCmd::replaceText, kGraphics).text("same");
    run(r);
    ASSERT_EQ(list()->getWordInfos().size(), 2u);
    for (const auto& info : list()->getWordInfos()) {
        EXPECT_EQ(info->m_nColor, 0x123456);
        EXPECT_EQ(info->m_sText, "same");
        EXPECT_TRUE(info->m_bDirty);
    }
    // Neither record is kept in the list.
    EXPECT_EQ(listBytes(), 40u);
    // clear forgets the texts and the replaced colour.
    CmdRecords c;
    c.cmd(JCGraphicsCmd::clear, kGraphics);
    c.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0xFF0000).i(0).bytes("10px Arial").bytes("three");
    run(c);
    // The 40 bytes from before are gone and clear itself takes no room, so only the new fillText
    // is counted.
    EXPECT_EQ(listBytes(), 20u);
    ASSERT_EQ(list()->getWordInfos().size(), 1u);
    EXPECT_EQ(list()->getWordInfos()[0]->m_nColor, 0xFF0000);
}

TEST_F(Graphics, AFontIsCutAt63Characters) {
    // Two fonts that differ only after their 63rd character are the same font.
    const std::string cut = "20px " + std::string(58, 'a');
    CmdRecords r;
    // The prefix of 5 characters and 58 letters make exactly 63. The two tails differ in length as
    // well as in letters, so neither may influence which font is found.
    r.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0).i(0).bytes(cut + "bbbb").bytes("t");
    r.cmd(JCGraphicsCmd::fillText, kGraphics).f(0).f(0).i(0).i(0).bytes(cut + "cccccccc").bytes("t");
    run(r);
    ASSERT_EQ(list()->getWordInfos().size(), 2u);
    EXPECT_EQ(list()->getWordInfos()[0]->m_pFontInfo, fonts.getFontInfoFromText(cut));
    EXPECT_EQ(list()->getWordInfos()[1]->m_pFontInfo, fonts.getFontInfoFromText(cut));
    // Checked after the two lookups with the cut name: they found the font the records had made
    // and did not add one of their own.
    EXPECT_EQ(fonts.size(), 1u);
}

// Records whose counts are negative or reach past the end of the buffer: an error
// line, nothing stored, and the rest of the buffer is dropped (the read position moves
// to the end, never backwards).
struct BadRecord {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Appends the broken record behind a good drawRect. It uses the malformed writer, since the
    // words do not make up a whole record of the command.
    std::function<void(CmdRecords&)> write;
};

class BadRecords : public Graphics, public testing::WithParamInterface<BadRecord> {};

// The good rectangle in front shows that an error does not undo what was stored before it: the
// list still holds its 36 bytes and nothing of the bad record. The missing node 70 shows that
// reading did not pick up again at the next record.
TEST_P(BadRecords, EndTheBufferWithALineAndStoreNothing) {
    CmdRecords r;
    drawRect(r, 0, 0, 1, 1, 0xFFFFFFFF);
    const uint32_t before = r.stream().m_nDataSize;
    GetParam().write(r);
    const uint32_t bad = r.stream().m_nDataSize;
    // What follows is never read as records.
    r.cmd(JCPublicCmd::createNode, 0).i(70);
    omsa_test::LogCapture log;
    run(r);
    EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
    EXPECT_GT(bad, before);
    EXPECT_EQ(table->getDispath(70), nullptr);
    EXPECT_EQ(listBytes(), 36u);
    EXPECT_TRUE(log.contains("JCGraphicsCmdDispath::saveRenderCmd malformed graphics command")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Counts, BadRecords,
    testing::Values(
        BadRecord{"drawPolyNegative",
                  [](CmdRecords& r) {
                      // Here the count comes first, ahead of the other arguments, so it has to be
                      // checked before the place of anything behind the points can be worked out.
                      r.malformed(JCGraphicsCmd::drawPoly, kGraphics).i(-2).fs({0, 0, 1}).i(0).i(0).i(0);
                  }},
        BadRecord{"drawPolyPastTheEnd",
                  [](CmdRecords& r) {
                      r.malformed(JCGraphicsCmd::drawPoly, kGraphics).i(1 << 20).fs({0, 0, 1}).i(0).i(0).i(0);
                  }},
        BadRecord{"drawPolyWraps",
                  [](CmdRecords& r) {
                      // At four bytes a value this count needs 2^32 bytes, which is 0 in 32 bits.
                      // A check on the wrapped product would find that the points fit, so the
                      // count has to be refused before or without that multiplication.
                      r.malformed(JCGraphicsCmd::drawPoly, kGraphics).i(0x40000000).fs({0, 0, 1}).i(0).i(0).i(0);
                  }},
        BadRecord{"drawLinesNegative",
                  [](CmdRecords& r) { r.malformed(JCGraphicsCmd::drawLines, kGraphics).fs({0, 0, 1}).i(0).i(-1); }},
        BadRecord{"drawCurvesPastTheEnd",
                  [](CmdRecords& r) {
                      r.malformed(JCGraphicsCmd::drawCurves, kGraphics).fs({0, 0, 1}).i(0).i(100).fs({1, 2});
                  }},
        BadRecord{"drawPathNegativeLength",
                  [](CmdRecords& r) { r.malformed(JCGraphicsCmd::drawPath, kGraphics).fs({0, 0}).i(0).i(0).i(-12); }},
        BadRecord{"drawPathNegativeWords",
                  [](CmdRecords& r) { r.malformed(JCGraphicsCmd::drawPath, kGraphics).fs({0, 0}).i(-1).i(0).i(0); }},
        BadRecord{"drawPathShortStroke",
                  [](CmdRecords& r) {
                      // The arguments are the position, the number of fill words, the number of
                      // stroke words and the path's length in bytes. Both promised stroke words
                      // are present, so the record is refused because a stroke of 2 words is too
                      // short, not because the buffer ends.
                      r.malformed(JCGraphicsCmd::drawPath, kGraphics).fs({0, 0}).i(0).i(2).i(0).i(0).i(0);
                  }},
        BadRecord{"drawPathLengthNotWords",
                  [](CmdRecords& r) {
                      // Two words, 8 bytes, follow, so a length of 6 would fit. It is refused
                      // because it is not a multiple of 4 and would end in the middle of a word.
                      r.malformed(JCGraphicsCmd::drawPath, kGraphics).fs({0, 0}).i(0).i(0).i(6).i(3).i(0);
                  }},
        BadRecord{"drawPathPastTheEnd",
                  [](CmdRecords& r) {
                      r.malformed(JCGraphicsCmd::drawPath, kGraphics).fs({0, 0}).i(1).i(5).i(400).i(0);
                  }},
        BadRecord{"fillTextNegativeFont",
                  [](CmdRecords& r) {
                      r.malformed(JCGraphicsCmd::fillText, kGraphics).fs({0, 0}).i(0).i(0).i(-4).bytes("t");
                  }},
        BadRecord{"fillTextTextPastTheEnd",
                  [](CmdRecords& r) {
                      // The font is complete and valid; only the count behind it is too large. The
                      // second count can be found only after stepping over the padded font, so it
                      // needs a check of its own.
                      r.malformed(JCGraphicsCmd::fillText, kGraphics).fs({0, 0}).i(0).i(0).bytes("f").i(4000);
                  }},
        BadRecord{"fillBorderTextFontPastTheEnd",
                  [](CmdRecords& r) {
                      r.malformed(JCGraphicsCmd::fillBorderText, kGraphics).fs({0, 0, 0}).i(0).i(0).i(0).i(1000);
                  }},
        BadRecord{"drawImageSNegativePoints",
                  [](CmdRecords& r) {
                      r.malformed(JCGraphicsCmd::drawImageS, kGraphics).i(1).fs({0, 0, 1, 1, 0, 0, 1, 1}).i(0).i(-8);
                  }},
        BadRecord{"replaceTextPastTheEnd",
                  [](CmdRecords& r) { r.malformed(JCGraphicsCmd::replaceText, kGraphics).i(64).i(0); }},
        BadRecord{"drawRectCut", [](CmdRecords& r) { r.malformed(JCGraphicsCmd::drawRect, kGraphics).fs({0, 0, 1}); }}),
    [](const testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

TEST_F(Graphics, AnUnknownCommandIsLoggedAndNothingConsumed) {
    // The valid numbers in the table of word counts run from 0 to 28, so 29 is the first one above
    // them, and -1 lies below them.
    for (int cmd : {29, -1}) {
        SCOPED_TRACE(cmd);
        CmdRecords r;
        r.cmd(cmd);
        omsa_test::LogCapture log;
        // Calls the list's dispatcher directly, without the table, so the read position seen
        // afterwards is the one this call left. Unlike a malformed record, an unknown command does
        // not move it to the end.
        list()->m_pDispath->saveRenderCmd(r.stream());
        EXPECT_EQ(r.stream().m_nReadPos, 0u);
        EXPECT_TRUE(log.contains("JCGraphicsCmdDispath::saveRenderCmd Wrong command number!,cmd=" +
                                 std::to_string(cmd)));
    }
}

// The single-image state: only a list whose one command since creation or clear is a
// drawImage puts its nodes' image bit on.
struct ImageCase {
    // As with the bad records, this ends up in the test's name and has to be unique and free of
    // spaces.
    const char* name;
    std::function<void(CmdRecords&)> write;
    bool single;
};

class SingleImage : public Graphics, public testing::WithParamInterface<ImageCase> {};

// One node shows the list before the commands arrive and one after. The first gets the right bit
// only if the list tells its attached nodes about a change, the second only if attaching takes
// over the list's present state.
TEST_P(SingleImage, OnlyALoneDrawImageSetsTheImageBit) {
    JCNode2D* before = shownBy(30);
    CmdRecords r;
    GetParam().write(r);
    run(r);
    JCNode2D* after = shownBy(31);
    for (JCNode2D* n : {before, after}) {
        EXPECT_EQ((n->m_nType & JCNode2D::kImage) != 0, GetParam().single) << n->m_nID;
        EXPECT_NE(n->m_nType & JCNode2D::kGraphics, 0);
    }
    // The list answers -1 when it is not a single image, so its own state must agree with the bit
    // on the nodes.
    EXPECT_EQ(list()->getSingleImageID() != -1, GetParam().single);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SingleImage,
    testing::Values(ImageCase{"OneDrawImage", [](CmdRecords& r) { drawImage(r, 7, 0, 0); }, true},
                    ImageCase{"TwoDrawImages",
                              [](CmdRecords& r) {
                                  drawImage(r, 7, 0, 0);
                                  drawImage(r, 7, 40, 0);
                              },
                              false},
                    ImageCase{"RectThenImage",
                              [](CmdRecords& r) {
                                  drawRect(r, 0, 0, 1, 1, 0xFFFFFFFF);
                                  drawImage(r, 7, 0, 0);
                              },
                              false},
                    ImageCase{"ImageThenColour",
                              [](CmdRecords& r) {
                                  // The colour record is not kept in the list, yet it ends the
                                  // single-image state: what counts is the commands received, not
                                  // the bytes stored.
                                  drawImage(r, 7, 0, 0);
                                  r.cmd(JCGraphicsCmd::replaceTextColor, kGraphics).i(0);
                              },
                              false},
                    ImageCase{"ClearThenImage",
                              [](CmdRecords& r) {
                                  // Two commands have already ended the state here. The clear
                                  // starts the count afresh, so the one image behind it is single
                                  // again.
                                  drawImage(r, 7, 0, 0);
                                  drawRect(r, 0, 0, 1, 1, 0xFFFFFFFF);
                                  r.cmd(JCGraphicsCmd::clear, kGraphics);
                                  drawImage(r, 8, 0, 0);
                              },
                              true}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST_F(Graphics, TheNodesGraphicsRecordAttachesAndReportsUnknownIds) {
    JCNode2D* n = shownBy(30);
    EXPECT_EQ(n->m_pGraphics, list());
    EXPECT_EQ(list()->getAttachedNodes(), std::vector<JCNode2D*>{n});
    // Another list replaces it; the old one forgets the node.
    CmdRecords make;
    make.cmd(JCPublicCmd::createGraphics, 0).i(6).i(3);
    run(make);
    shownBy(30, 6);
    EXPECT_TRUE(list()->getAttachedNodes().empty());
    EXPECT_EQ(list(6)->getTextBaseLineType(), 3);
    // An id beyond the table, or of a node, detaches the node's list with a line.
    for (int id : {9999, 30}) {
        SCOPED_TRACE(id);
        // The pass before has detached the node, so the list is attached again first; without this
        // the second id would find nothing to detach.
        shownBy(30, 6);
        omsa_test::LogCapture log;
        shownBy(30, id);
        EXPECT_EQ(n->m_pGraphics, nullptr);
        EXPECT_EQ(n->m_nType & (JCNode2D::kGraphics | JCNode2D::kImage), 0);
        EXPECT_TRUE(list(6)->getAttachedNodes().empty());
        EXPECT_TRUE(log.contains("JCNode2DCmdDispath::_rendercmd_graphics error can't find the graphics id=" +
                                 std::to_string(id)));
    }
}

TEST_F(Graphics, DeletingEitherSideLeavesNoReferenceBehind) {
    CmdRecords r;
    drawImage(r, 7, 0, 0);
    run(r);
    JCNode2D* kept = shownBy(30);
    shownBy(31);
    // The node goes: the list forgets it.
    CmdRecords deleteNode;
    deleteNode.cmd(JCPublicCmd::deleteNode, 0).i(31);
    run(deleteNode);
    // Only the pointer of the node that is left is compared. The one of node 31 must not be used
    // any more once its record has run.
    EXPECT_EQ(list()->getAttachedNodes(), std::vector<JCNode2D*>{kept});
    // The list goes: the node drops it and both of its bits.
    CmdRecords deleteList;
    deleteList.cmd(JCPublicCmd::deleteGraphics, 0).i(kGraphics);
    run(deleteList);
    EXPECT_EQ(kept->m_pGraphics, nullptr);
    EXPECT_EQ(kept->m_nType & (JCNode2D::kGraphics | JCNode2D::kImage), 0);
}

// Differs from deleting the list or naming an unknown id, which take both bits off: here the image
// bit stays although the node has no list any more.
TEST_F(Graphics, RemoveTypeDetachesAndLeavesTheImageBit) {
    CmdRecords r;
    drawImage(r, 7, 0, 0);
    run(r);
    JCNode2D* n = shownBy(30);
    n->removeType(JCNode2D::kGraphics);
    EXPECT_EQ(n->m_pGraphics, nullptr);
    EXPECT_EQ(n->m_nType & JCNode2D::kGraphics, 0);
    EXPECT_NE(n->m_nType & JCNode2D::kImage, 0);
    EXPECT_TRUE(list()->getAttachedNodes().empty());
}

// ---- Bounding points ----

struct GraphicsBounds {
    // The limits start inside out, so the first point replaces all four of them. Without any point
    // they stay that way, with the left edge greater than the right.
    float x0 = 99999, y0 = 99999, x1 = -99999, y1 = -99999;
};

// Gathers the list's points with an identity matrix and an empty matrix stack, so the result is in
// the list's own coordinates. The points are a flat row of x and y values, which the loop reads in
// pairs.
GraphicsBounds boundsOf(JCGraphics* g) {
    std::vector<float> points;
    std::vector<omsa::Matrix32> stack;
    omsa::Matrix32 m;
    m.identity();
    g->getCmdPoints(points, stack, m);
    GraphicsBounds b;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        b.x0 = std::min(b.x0, points[i]);
        b.x1 = std::max(b.x1, points[i]);
        b.y0 = std::min(b.y0, points[i + 1]);
        b.y1 = std::max(b.y1, points[i + 1]);
    }
    return b;
}

TEST_F(Graphics, BoundingPointsFollowSaveScaleRestoreAndImageMatrices) {
    CmdRecords r;
    r.cmd(JCGraphicsCmd::save, kGraphics);
    r.cmd(JCGraphicsCmd::scale, kGraphics).fs({2, 2, 0, 0});
    drawRect(r, 10, 10, 10, 10, 0xFFFFFFFF);  // 20..40 after the scale
    r.cmd(JCGraphicsCmd::restore, kGraphics);
    drawRect(r, 50, 0, 5, 5, 0xFFFFFFFF);  // unscaled after the restore
    // An image turned a quarter and moved to (200, 100): x 168..200, y 100..132.
    r.cmd(JCGraphicsCmd::drawImageM, kGraphics).i(1).fs({0, 0, 32, 32, 0, 0, 32, 32}).i(0).f(1).fs({0, 1, -1, 0, 200, 100});
    run(r);
    // Each edge comes from a different record: left 20 from the scaled rectangle, top 0 from the
    // one after the restore, right 200 and bottom 132 from the image. A scale that outlived the
    // restore would also move the image, to a right edge of 400.
    const GraphicsBounds b = boundsOf(list());
    EXPECT_FLOAT_EQ(b.x0, 20);
    EXPECT_FLOAT_EQ(b.y0, 0);
    EXPECT_FLOAT_EQ(b.x1, 200);
    EXPECT_FLOAT_EQ(b.y1, 132);
    // A node's own bound takes them in.
    JCNode2D* n = shownBy(30);
    const omsa::Rectangle self = n->getSelfBound();
    // The node reports the same box as position and size: from 20 to 200 is a width of 180, from 0
    // to 132 a height of 132.
    EXPECT_FLOAT_EQ(self.x, 20);
    EXPECT_FLOAT_EQ(self.width, 180);
    EXPECT_FLOAT_EQ(self.height, 132);
}

TEST_F(Graphics, PieBoundsReadTheAnglesAsRadians) {
    CmdRecords r;
    // 0 to 90: drawn as a quarter, bounded as 0 to 90 radians, many turns: a full circle.
    r.cmd(JCGraphicsCmd::drawPie, kGraphics).fs({100, 100, 10, 0, 90, 1}).i(0).i(0).i(-2);
    run(r);
    const GraphicsBounds b = boundsOf(list());
    // 90 radians are a little over 14 turns, so the box reaches 10 to both sides of the centre at
    // 100. Read as degrees, the quarter would start at 100 on both axes.
    EXPECT_NEAR(b.x0, 90, 0.1);
    EXPECT_NEAR(b.y0, 90, 0.1);
    EXPECT_NEAR(b.x1, 110, 0.1);
    EXPECT_NEAR(b.y1, 110, 0.1);
    // Angles no step can move between end in bounded time.
    CmdRecords huge;
    huge.cmd(JCGraphicsCmd::clear, kGraphics);
    // A small step added to a float of this size leaves it unchanged, and the difference of the
    // two angles is beyond the float range. A loop that only waits to reach the end angle would
    // not finish.
    huge.cmd(JCGraphicsCmd::drawPie, kGraphics).fs({0, 0, 1, -3e38f, 3e38f, 1}).i(0).i(0).i(-2);
    run(huge);
    std::vector<float> points;
    std::vector<omsa::Matrix32> stack;
    omsa::Matrix32 m;
    m.identity();
    list()->getCmdPoints(points, stack, m);
    // The number of floats is compared, two for each point, with room for one point beyond the
    // limit.
    EXPECT_LE(points.size(), 2u * (JCGraphicsCmdDispath::kMaxPiePoints + 1));
}

TEST_F(Graphics, PathBoundsTruncateAndSkipUnknownWords) {
    CmdRecords r;
    // moveTo (1.7, 2.9), an unknown word, lineTo (10.5, -3.5), arcTo whose second point
    // counts, closePath.
    r.cmd(JCGraphicsCmd::drawPath, kGraphics).fs({0.9f, 0.9f}).i(0).i(0).i(12 + 4 + 12 + 24 + 4);
    r.i(0).fs({1.7f, 2.9f}).i(77).i(1).fs({10.5f, -3.5f}).i(2).fs({50, 50, 20, 30, 5}).i(3);
    run(r);
    const GraphicsBounds b = boundsOf(list());
    // 1.7 becomes 1, and the path's offset of 0.9 adds nothing; truncating their sum of 2.6 would
    // give 2. On the other axis -3.5 becomes -3, towards zero and not down to -4.
    EXPECT_FLOAT_EQ(b.x0, 1);
    EXPECT_FLOAT_EQ(b.y0, -3);
    // The first arcTo point (50, 50) is left out and the second, (20, 30), gives both upper
    // limits. Counting the first would make them 50.
    EXPECT_FLOAT_EQ(b.x1, 20);
    EXPECT_FLOAT_EQ(b.y1, 30);
}

// ---- Replay into a canvas without GL ----

class Replay : public Graphics {
protected:
    // The canvas gets null for all the helpers it can be given, so replay ends in its mesh, where
    // the vertices can be read. The node renderer's tables are shared by the whole program, which
    // is why the destructor clears what is set up here.
    Replay() : canvas(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        omsa::JCNode2DRenderer::initAll();
        canvas.setCanvasSize(256, 256);
        canvas.setCanvasType(omsa::CANVAS_TYPE_MAIN);
    }
    ~Replay() override { omsa::JCNode2DRenderer::clearAll(); }
    omsa::JCHtml5Context& ctx() { return *canvas.getContext(); }
    // The quads in the mesh: their left, top and colour.
    struct Quad {
        float x, y;
        uint32_t rgb;
    };
    // Takes four vertices as one quad and leaves out an incomplete group at the end. The smallest
    // x and y of the four are used, so the order of the corners does not matter. The colour loses
    // its alpha, and adding 0.5 rounds each channel to the nearest byte.
    std::vector<Quad> quads() {
        std::vector<Quad> out;
        omsa::JCBrennMesh2D* mesh = ctx().getMesh();
        const auto* v = reinterpret_cast<const omsa::RectGeometry::VertexInfo*>(mesh->getVertexStream()->getBuffer());
        auto c = [](float f) { return static_cast<uint32_t>(f * 255.f + 0.5f); };
        for (int i = 0; i + 3 < mesh->getVertexNum(); i += 4) {
            float x = v[i].x, y = v[i].y;
            for (int k = 1; k < 4; ++k) x = std::min(x, v[i + k].x), y = std::min(y, v[i + k].y);
            out.push_back({x, y, c(v[i].r) << 16 | c(v[i].g) << 8 | c(v[i].b)});
        }
        return out;
    }
    omsa::JCHtml5Render canvas;
};

TEST_F(Replay, ShapesDrawAtTheOffsetByTheirType) {
    CmdRecords r;
    drawRect(r, 10, 20, 5, 5, 0xFFFF0000, -2);
    drawRect(r, 30, 20, 5, 5, 0xFF00FF00, -3);  // kept, draws nothing
    drawRect(r, 50, 20, 5, 5, 0xFF0000FF, 0);
    run(r);
    // All three records are stored, also the one of type -3: the type is looked at in replay, not
    // when the record is saved.
    EXPECT_EQ(listBytes(), 3u * 36);
    list()->renderGraphics(&ctx(), 100, 100);
    const std::vector<Quad> q = quads();
    ASSERT_GE(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].x, 110);
    EXPECT_FLOAT_EQ(q[0].y, 120);
    EXPECT_EQ(q[0].rgb, 0xFF0000u);
    // The second quad is the third rectangle, 50 + 100 = 150. Had the one of type -3 been drawn,
    // 130 would stand here.
    EXPECT_FLOAT_EQ(q[1].x, 150);
    EXPECT_EQ(q[1].rgb, 0x0000FFu);
}

TEST_F(Replay, APathWithoutAFillWordFillsWhite) {
    // Sets another colour first, so the white found at the end can only have come from the path.
    // It also shows that replay leaves the fill colour changed.
    ctx().setFillStyle(0xFF102030);
    CmdRecords r;
    r.cmd(JCGraphicsCmd::drawPath, kGraphics).fs({0, 0}).i(0).i(0).i(36);
    r.i(0).fs({0, 0}).i(1).fs({10, 0}).i(1).fs({0, 10});
    run(r);
    list()->renderGraphics(&ctx(), 0, 0);
    EXPECT_EQ(ctx().state()->m_nFillColor, 0xFFFFFFFFu);
}

TEST_F(Replay, ImagesRestoreTheAlphaAndImageMatricesTheWholeState) {
    // The starting alpha differs from the default of 1, so putting back a fixed 1 instead of the
    // earlier value would be noticed.
    ctx().setGlobalAlpha(0.5f);
    CmdRecords r;
    drawImage(r, 7, 0, 0, 0.25f);
    r.cmd(JCGraphicsCmd::drawImageM, kGraphics).i(7).fs({0, 0, 32, 32, 0, 0, 32, 32}).i(0).f(0.5f).fs({2, 0, 0, 2, 5, 5});
    run(r);
    list()->renderGraphics(&ctx(), 10, 10);
    EXPECT_FLOAT_EQ(ctx().state()->m_fAlpha, 0.5f);
    EXPECT_TRUE(ctx().state()->m_kMatrix.isIdentity());
}

TEST_F(Replay, PointCountsThatDoNotMatchTheirShapeAreLogged) {
    CmdRecords r;
    // The three values are all present, so the record passes the check of its length and is
    // stored. That the number is odd matters only in replay, and the log capture starts after the
    // records have run.
    r.cmd(JCGraphicsCmd::drawLines, kGraphics).fs({0, 0, 1}).i(0).i(3).fs({0, 0, 5});
    // A curve row is a start point of 2 values and 4 more for each curve, so 6 or 10 would do.
    // Four values are even but leave the curve without its end.
    r.cmd(JCGraphicsCmd::drawCurves, kGraphics).fs({0, 0, 1}).i(0).i(4).fs({0, 0, 5, 5});
    run(r);
    omsa_test::LogCapture log;
    list()->renderGraphics(&ctx(), 0, 0);
    EXPECT_TRUE(log.contains("JCGraphics::drawLine the point number must be even"));
    EXPECT_TRUE(log.contains("JCGraphics::drawCurves the point number must be multiple of 4 plus 2"));
}

TEST_F(Replay, ASingleImageNodeTakesTheImagePathAndPutsTheStateBack) {
    CmdRecords r;
    drawImage(r, 7, 4, 6, 0.5f);
    run(r);
    JCNode2D* n = shownBy(30);
    n->pos(10, 20);
    EXPECT_EQ(n->m_nType, JCNode2D::kImage | JCNode2D::kGraphics);
    // The two entries differ only in the bit of value 4, and both begin with the image step.
    EXPECT_EQ(omsa::JCNode2DRenderer::tableEntry(513)->step(), &omsa::JCNode2DRenderer::image2);
    EXPECT_EQ(omsa::JCNode2DRenderer::tableEntry(517)->step(), &omsa::JCNode2DRenderer::image2);
    // Plain and with a transform; neither leaves its alpha, blend or matrix behind.
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled);
        if (scaled) n->scale(2, 2);
        // The blend mode is set on the node, while the check below reads the context: rendering
        // has to apply it and then return to 0. The second pass uses the same node, so position
        // and blend mode stay and only the scale is new.
        n->blendMode(1);
        n->render(&ctx(), 0, 0);
        EXPECT_FLOAT_EQ(ctx().state()->m_fAlpha, 1.f);
        EXPECT_EQ(ctx().state()->m_nBlendType, 0);
        EXPECT_TRUE(ctx().state()->m_kMatrix.isIdentity());
    }
}

}  // namespace OMSA_UNITY_ID
