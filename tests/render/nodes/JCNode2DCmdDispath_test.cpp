// The node dispatcher: what each of its records takes from the stream, how ids inside
// records are resolved, its error texts, and nodes created and deleted through the
// public commands.
#include "render/nodes/JCNode2DCmdDispath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/nodes/JCNode2D.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCCmdDispathManager;
using omsa::JCNode2D;
using omsa_test::CmdRecords;
using omsa::JCNode2DCmd;
using omsa::JCPublicCmd;

// A table without a renderer, holding node dispatchers made by the public createNode.
class Nodes : public testing::Test {
protected:
    Nodes() {
        managers.m_pHtml5RenderManager = &canvases;
        table = std::make_unique<JCCmdDispathManager>(nullptr, managers);
    }
    void run(CmdRecords& r) {
        table->dispatchRenderCmd(r.stream(), ++frame);
        EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
    }
    void createNodes(std::initializer_list<int> ids) {
        CmdRecords r;
        for (int id : ids) r.cmd(JCPublicCmd::createNode, 0).i(id);
        run(r);
    }
    void createCanvas(int id) {
        CmdRecords r;
        r.cmd(JCPublicCmd::createHtml5Context, 0).i(id);
        run(r);
    }
    JCNode2D* node(int id) {
        omsa::JCICmdDispatch* d = table->getDispath(id);
        return d != nullptr ? d->getNode2D() : nullptr;
    }

    omsa::JCHtml5RenderManager canvases;
    omsa::JCRenderManagers managers;
    std::unique_ptr<JCCmdDispathManager> table;
    int frame = 0;
};

// Each command's record with zero arguments; the table of sizes is the record layout
// the scripts write.
TEST_F(Nodes, EachCommandConsumesExactlyItsRecord) {
    createNodes({1, 2});
    const int sizes[32] = {12, 8,  12, 12, 12, 12, 12, 8, 8, 8, 4, 28, 28, 8, 20, 8,
                           8,  20, 8,  8,  8,  8,  8,  8, 8, 8, 20, 84, 4, 8, 4, 16};
    for (int cmd = 0; cmd < 32; ++cmd) {
        SCOPED_TRACE(cmd);
        CmdRecords r;
        r.cmd(cmd, 1);
        // Child and mask ids name node 2, so that the record finds what it looks for.
        for (int at = 4; at < sizes[cmd]; at += 4) r.i(at == 4 && (cmd <= 1 || cmd == 18) ? 2 : 0);
        // A record of the public dispatcher follows: it must be read as one.
        r.cmd(JCPublicCmd::createNode, 0).i(10 + cmd);
        run(r);
        EXPECT_NE(node(10 + cmd), nullptr);
    }
}

TEST_F(Nodes, AFontTextIsPaddedInAnAlignedStream) {
    createNodes({1});
    CmdRecords r;
    r.cmd(JCNode2DCmd::font, 1).bytes("abcde");  // 4 + 4 + 4 + 8 = 20 bytes with the dispatcher id
    EXPECT_EQ(r.stream().m_nDataSize, 20u);
    r.cmd(JCNode2DCmd::size, 1).fs({7, 8});
    run(r);
    EXPECT_EQ(node(1)->m_fWidth, 7.f);
}

TEST_F(Nodes, AWrongCommandIsLoggedAndConsumesNothing) {
    createNodes({1});
    omsa_test::LogCapture log;
    CmdRecords r;
    r.cmd(32, 1);
    omsa::JCMemClass& s = r.stream();
    // The dispatcher alone: the command word stays for the table to read as an id.
    s.m_nReadPos = 4;
    table->getDispath(1)->dispatchRenderCmd(s, 1);
    EXPECT_EQ(s.m_nReadPos, 4u);
    CmdRecords neg;
    neg.cmd(-3, 1);
    neg.stream().m_nReadPos = 4;
    table->getDispath(1)->dispatchRenderCmd(neg.stream(), 1);
    EXPECT_EQ(neg.stream().m_nReadPos, 4u);
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::dispatchRenderCmd Wrong command number!,cmd=32")) << log.text();
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::dispatchRenderCmd Wrong command number!,cmd=-3")) << log.text();
}

TEST_F(Nodes, ARecordPastTheEndOrANegativeTextLengthEndsTheBuffer) {
    createNodes({1});
    omsa_test::LogCapture log;
    CmdRecords r;
    r.malformed(JCNode2DCmd::transform, 1).fs({1, 0, 0});
    table->dispatchRenderCmd(r.stream(), 1);
    EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
    CmdRecords t;
    t.malformed(JCNode2DCmd::font, 1).i(-8).cmd(JCNode2DCmd::repaint, 1);
    table->dispatchRenderCmd(t.stream(), 1);
    EXPECT_EQ(t.stream().m_nReadPos, t.stream().m_nDataSize);
    EXPECT_EQ(log.count("malformed node command"), 2u) << log.text();
}

TEST_F(Nodes, IdsInsideRecordsAreResolvedThroughTheTable) {
    createNodes({1, 2, 3});
    createCanvas(4);
    omsa_test::LogCapture log;
    CmdRecords r;
    r.cmd(JCNode2DCmd::addChildAt, 1).i(2).i(-1);    // addChildAt node 2
    r.cmd(JCNode2DCmd::addChildAt, 1).i(4).i(-1);    // a canvas is no node
    r.cmd(JCNode2DCmd::addChildAt, 1).i(99).i(-1);   // outside the table
    r.cmd(JCNode2DCmd::removeChild, 1).i(77);         // removeChild of nothing
    r.cmd(JCNode2DCmd::mask, 1).i(3);         // mask node 3
    r.cmd(JCNode2DCmd::custom, 1).i(4);         // custom: canvas 4's recorded list
    run(r);
    EXPECT_EQ(node(1)->m_vChildren.size(), 1u);
    EXPECT_EQ(node(2)->m_pParent, node(1));
    EXPECT_EQ(node(1)->m_pMaskNode, node(3));
    auto* canvas = dynamic_cast<omsa::JCHtml5Render*>(table->getDispath(4));
    EXPECT_EQ(node(1)->m_pCustomList, canvas->getContext()->getSaveCmd());
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::_rendercmd_addChildAt error can't find the node id=4")) << log.text();
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::_rendercmd_addChildAt error can't find the node id=99"));
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::_rendercmd_removeChild error can't find the node id=77"));

    // A mask id that names nothing removes the mask without a word; a custom id inside
    // the table without a canvas changes nothing; one outside it removes the list.
    log.clear();
    CmdRecords m;
    m.cmd(JCNode2DCmd::mask, 1).i(-1);
    m.cmd(JCNode2DCmd::custom, 1).i(2);
    run(m);
    EXPECT_EQ(node(1)->m_pMaskNode, nullptr);
    EXPECT_EQ(node(1)->m_nType & JCNode2D::kMask, JCNode2D::kMask);
    EXPECT_NE(node(1)->m_pCustomList, nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.text();
    CmdRecords c;
    c.cmd(JCNode2DCmd::custom, 1).i(5000);
    c.cmd(JCNode2DCmd::graphics, 1).i(5000);
    run(c);
    EXPECT_EQ(node(1)->m_pCustomList, nullptr);
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::_rendercmd_custom error can't find the graphics id=5000"));
    EXPECT_TRUE(log.contains("JCNode2DCmdDispath::_rendercmd_graphics error can't find the graphics id=5000"));
}

TEST_F(Nodes, RecordsReachTheNode) {
    createNodes({1, 2, 3});
    CmdRecords r;
    r.cmd(JCNode2DCmd::size, 1).fs({30, 40});
    r.cmd(JCNode2DCmd::pos, 1).fs({5, 6});
    r.cmd(JCNode2DCmd::pivot, 1).fs({2, 3});
    r.cmd(JCNode2DCmd::rotate, 1).f(90);
    r.cmd(JCNode2DCmd::bgColor, 1).i(static_cast<int32_t>(0xff00ff00));
    r.cmd(JCNode2DCmd::alpha, 1).f(0.25f);
    r.cmd(JCNode2DCmd::visible, 1).i(0);
    r.cmd(JCNode2DCmd::blendMode, 1).i(3);
    r.cmd(JCNode2DCmd::scrollRect, 1).fs({1, 2, 3, 4});
    r.cmd(JCNode2DCmd::optimizeScrollRect, 1).i(1);
    r.cmd(JCNode2DCmd::filter, 1).fs({0.5f, 1, 1, 0});
    r.cmd(JCNode2DCmd::setZOrder, 2).f(5);
    r.cmd(JCNode2DCmd::setZOrder, 3).f(1);
    r.cmd(JCNode2DCmd::addChildAt, 1).i(2).i(-1);
    r.cmd(JCNode2DCmd::addChildAt, 1).i(3).i(-1);
    run(r);
    JCNode2D* n = node(1);
    EXPECT_EQ(n->m_fWidth, 30.f);
    EXPECT_EQ(n->m_fY, 6.f);
    EXPECT_EQ(n->m_kStyle.transform().m_fPivotY, 3.f);
    EXPECT_EQ(n->m_kStyle.transform().m_fRotate, 1.5707964f);
    EXPECT_EQ(n->m_kStyle.m_nBgColor, 0xff00ff00u);
    EXPECT_EQ(n->m_kStyle.m_fAlpha, 0.25f);
    EXPECT_EQ(n->m_kStyle.m_bVisible, 0);
    EXPECT_EQ(n->m_kStyle.m_nBlendMode, 3);
    EXPECT_EQ(n->m_kStyle.m_pScrollRect->height, 4.f);
    EXPECT_TRUE(n->m_bOptimizeScrollRect);
    EXPECT_EQ(n->m_nType, 2 | 4 | 8 | 32 | 128 | 256 | 2048);
    // setZOrder alone reorders nothing; updateZOrder does.
    EXPECT_EQ(n->m_vChildren[0], node(2));
    CmdRecords o;
    o.cmd(JCNode2DCmd::updateZOrder, 1);
    run(o);
    EXPECT_EQ(n->m_vChildren[0], node(3));
}

TEST_F(Nodes, DeletingANodeOrACanvasClearsEveryReferenceToIt) {
    createNodes({1, 2, 3});
    createCanvas(4);
    CmdRecords r;
    r.cmd(JCNode2DCmd::mask, 1).i(2).cmd(JCNode2DCmd::mask, 3).i(2);
    r.cmd(JCNode2DCmd::custom, 1).i(4);
    r.cmd(JCNode2DCmd::addChildAt, 3).i(1).i(-1);
    r.cmd(JCPublicCmd::deleteNode, 0).i(2);  // deleteNode 2
    r.cmd(JCPublicCmd::deleteHtml5Context, 0).i(4);  // deleteHtml5Context 4
    run(r);
    EXPECT_EQ(node(1)->m_pMaskNode, nullptr);
    EXPECT_EQ(node(3)->m_pMaskNode, nullptr);
    EXPECT_EQ(node(1)->m_pCustomList, nullptr);
    EXPECT_EQ(node(1)->m_nType & JCNode2D::kCustom, 0);
    // Deleting the parent dissolves the link both ways.
    CmdRecords d;
    d.cmd(JCPublicCmd::deleteNode, 0).i(3);
    run(d);
    EXPECT_EQ(node(1)->m_pParent, nullptr);
    // A node id of 0 or below is refused: slot 0 is the public dispatcher's.
    omsa_test::LogCapture log;
    CmdRecords z;
    z.cmd(JCPublicCmd::createNode, 0).i(0).cmd(JCPublicCmd::createNode, 0).i(-4);
    run(z);
    EXPECT_EQ(log.count("JCPublicCmdDispath::_rendercmd_createNode refused the node id"), 2u) << log.text();
    EXPECT_NE(table->getDispath(0), nullptr);
    EXPECT_EQ(table->getDispath(0)->getNode2D(), nullptr);
}

}  // namespace OMSA_UNITY_ID
