// The node tree: type-mask rules, child indices, removeType, z order, bounds, cache
// canvases, and what a deleted node or canvas leaves behind in the nodes that used it.
#include "render/nodes/JCNode2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/canvas/JCHtml5Render.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCHtml5RenderManager;
using omsa::JCNode;
using omsa::JCNode2D;
using omsa::JCRenderManagers;

// The node uses the manager without owning it and takes its cache canvas out of it when it is
// destroyed. A test therefore declares the manager before its nodes, so that it outlives them.
std::unique_ptr<JCNode2D> makeNode(int id, JCHtml5RenderManager* canvases = nullptr) {
    JCRenderManagers managers;
    managers.m_pHtml5RenderManager = canvases;
    return std::make_unique<JCNode2D>(id, managers, nullptr);
}

// An empty entry is listed as 0, so a test must not give a node that id.
std::vector<int> childIds(const JCNode& n) {
    std::vector<int> ids;
    for (const JCNode* c : n.m_vChildren) ids.push_back(c != nullptr ? c->m_nID : 0);
    return ids;
}

// ---- Type mask ----

struct MaskCase {
    // Becomes the suffix of the test name, so it has to be unique within the suite and made of
    // letters, digits and underscores.
    const char* name;
    // The second node serves as the mask or the child in the cases that need one.
    std::function<void(JCNode2D&, JCNode2D& other)> act;
    // The whole mask is compared, so a stray extra bit fails a case just as a missing one does.
    int32_t type;
};

class TypeMask : public testing::TestWithParam<MaskCase> {};

TEST_P(TypeMask, OperationsSetAndClearTheirBits) {
    // Locals go in reverse order: the other node first, then the node that may still have it as
    // mask or child, and the manager last.
    JCHtml5RenderManager canvases;
    auto node = makeNode(1, &canvases);
    auto other = makeNode(2, &canvases);
    GetParam().act(*node, *other);
    EXPECT_EQ(node->m_nType, GetParam().type);
}

// Some bits outlast their cause. Scaling back to 1 leaves 4 set until getTransform() rebuilds the
// matrix and finds it neutral, mask(nullptr) drops 16 but leaves 64, and removing the last child
// leaves 2048. Background and border share 256, so removeType takes the separate codes 129 and 130
// for them, and the bit goes only when both are gone. Blur and glow set the cache bit 16, not the
// filter bit 32, yet removeType(32) clears both. A code that is not known, such as 7, changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, TypeMask,
    testing::Values(
        MaskCase{"new_node", [](JCNode2D&, JCNode2D&) {}, 0},
        MaskCase{"alpha_half", [](JCNode2D& n, JCNode2D&) { n.alpha(0.5f); }, 2},
        MaskCase{"alpha_back_to_one", [](JCNode2D& n, JCNode2D&) { n.alpha(0.5f), n.alpha(1.f); }, 0},
        MaskCase{"alpha_above_one_is_one", [](JCNode2D& n, JCNode2D&) { n.alpha(0.5f), n.alpha(1.5f); }, 0},
        MaskCase{"alpha_negative_is_zero", [](JCNode2D& n, JCNode2D&) { n.alpha(-1.f); }, 2},
        MaskCase{"scale", [](JCNode2D& n, JCNode2D&) { n.scale(2, 2); }, 4},
        MaskCase{"scale_back_sets_again", [](JCNode2D& n, JCNode2D&) { n.scale(2, 2), n.scale(1, 1); }, 4},
        MaskCase{"neutral_style_clears_on_build",
                 [](JCNode2D& n, JCNode2D&) { n.scale(2, 2), n.scale(1, 1), n.getTransform(); }, 0},
        MaskCase{"skew", [](JCNode2D& n, JCNode2D&) { n.skew(10, 0); }, 4},
        MaskCase{"rotate", [](JCNode2D& n, JCNode2D&) { n.rotate(30); }, 4},
        MaskCase{"transform_identity", [](JCNode2D& n, JCNode2D&) { n.rotate(30), n.transform(1, 0, 0, 1, 10, 20); },
                 0},
        MaskCase{"transform_scaled", [](JCNode2D& n, JCNode2D&) { n.transform(2, 0, 0, 1, 0, 0); }, 4},
        MaskCase{"remove_transform", [](JCNode2D& n, JCNode2D&) { n.rotate(30), n.removeType(4); }, 0},
        MaskCase{"blend", [](JCNode2D& n, JCNode2D&) { n.blendMode(3); }, 8},
        MaskCase{"remove_blend", [](JCNode2D& n, JCNode2D&) { n.blendMode(3), n.removeType(8); }, 0},
        MaskCase{"cache_render_target", [](JCNode2D& n, JCNode2D&) { n.cacheAs(1); }, 16},
        MaskCase{"cache_memory", [](JCNode2D& n, JCNode2D&) { n.cacheAs(2); }, 16},
        MaskCase{"cache_off", [](JCNode2D& n, JCNode2D&) { n.cacheAs(1), n.cacheAs(0); }, 0},
        MaskCase{"remove_cache", [](JCNode2D& n, JCNode2D&) { n.cacheAs(1), n.removeType(16); }, 0},
        MaskCase{"filter", [](JCNode2D& n, JCNode2D&) { n.filter(1, 0, 0, 0); }, 32},
        MaskCase{"filter_neutral", [](JCNode2D& n, JCNode2D&) { n.filter(1, 0, 0, 0), n.filter(1, 1, 1, 0); }, 0},
        MaskCase{"filter_matrix",
                 [](JCNode2D& n, JCNode2D&) {
                     // Twenty floats, the first set to 1 and the rest zero. The second argument
                     // points at the last four, behind the sixteen of the first.
                     const float m[20] = {1};
                     n.filterMatrix(m, m + 16);
                 },
                 32},
        MaskCase{"blur_caches", [](JCNode2D& n, JCNode2D&) { n.blurFilter(4); }, 16},
        MaskCase{"glow_caches", [](JCNode2D& n, JCNode2D&) { n.glowFilter(0xff00ff00, 1, 2, 3); }, 16},
        MaskCase{"remove_filters_drops_their_cache",
                 [](JCNode2D& n, JCNode2D&) { n.filter(0, 0, 0, 1), n.blurFilter(4), n.removeType(32); }, 0},
        MaskCase{"mask", [](JCNode2D& n, JCNode2D& o) { n.mask(&o); }, 16 | 64},
        MaskCase{"mask_null_keeps_its_bit", [](JCNode2D& n, JCNode2D& o) { n.mask(&o), n.mask(nullptr); }, 64},
        MaskCase{"scroll_rect", [](JCNode2D& n, JCNode2D&) { n.scrollRect(0, 0, 10, 10); }, 128},
        MaskCase{"remove_scroll_rect", [](JCNode2D& n, JCNode2D&) { n.scrollRect(0, 0, 10, 10), n.removeType(128); },
                 0},
        MaskCase{"background", [](JCNode2D& n, JCNode2D&) { n.bgColor(0xffff0000); }, 256},
        MaskCase{"border", [](JCNode2D& n, JCNode2D&) { n.border(0xffff0000); }, 256},
        MaskCase{"remove_background_keeps_border",
                 [](JCNode2D& n, JCNode2D&) { n.bgColor(1), n.border(2), n.removeType(129); }, 256},
        MaskCase{"remove_both", [](JCNode2D& n, JCNode2D&) { n.bgColor(1), n.border(2), n.removeType(129),
                                                              n.removeType(130); },
                 0},
        MaskCase{"child", [](JCNode2D& n, JCNode2D& o) { n.addChildAt(&o, -1); }, 2048},
        MaskCase{"child_removed_keeps_bit", [](JCNode2D& n, JCNode2D& o) { n.addChildAt(&o, -1), n.removeChild(&o); },
                 2048},
        MaskCase{"unknown_remove_type", [](JCNode2D& n, JCNode2D&) { n.bgColor(1), n.removeType(7); }, 256}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(JCNode2D, AlphaIsClampedAndAnglesAreStoredInRadians) {
    auto n = makeNode(1);
    n->alpha(1.5f);
    EXPECT_EQ(n->m_kStyle.m_fAlpha, 1.f);
    n->alpha(-1.f);
    EXPECT_EQ(n->m_kStyle.m_fAlpha, 0.f);
    // Setting alpha does not give the style a transform record of its own; until a transform value
    // is set it shares the neutral one.
    EXPECT_FALSE(n->m_kStyle.hasOwnTransform());
    n->rotate(90);
    // 90 degrees times pi / 180. The comparison is exact, so the conversion has to be done in
    // float with this same factor.
    EXPECT_EQ(n->m_kStyle.transform().m_fRotate, 1.5707964f);
    n->skew(45, -90);
    EXPECT_EQ(n->m_kStyle.transform().m_fSkewX, 45 * 0.017453292f);
    EXPECT_EQ(n->m_kStyle.transform().m_fSkewY, -90 * 0.017453292f);
    // The neutral record every style starts from is never written.
    EXPECT_EQ(omsa::JCNodeStyle::_TF_EMPTY.m_fRotate, 0.f);
}

TEST(JCNode2D, TransformSetsThePositionAndTheStyleBuildsTheMatrix) {
    auto n = makeNode(1);
    n->transform(1, 0, 0, 1, 10, 20);
    EXPECT_EQ(n->m_fX, 10.f);
    EXPECT_EQ(n->m_fY, 20.f);
    // The position set by transform() is kept apart from the matrix, which is built from scale,
    // skew and rotation when getTransform() is called.
    n->scale(2, 3);
    const omsa::Matrix32* m = n->getTransform();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->a, 2.f);
    EXPECT_EQ(m->d, 3.f);
    EXPECT_EQ(m->b, 0.f);
    n->rotate(90);
    m = n->getTransform();
    // With a scale of 2, 3 and a quarter turn, b is 2 * sin 90 = 2 and c is -3 * sin 90 = -3. The
    // matrix is fetched again after each change, because a change alone does not rebuild it.
    EXPECT_NEAR(m->b, 2.f, 1e-6);
    EXPECT_NEAR(m->c, -3.f, 1e-6);
    // removeType(4) drops the matrix and keeps it off until the next change.
    n->removeType(4);
    EXPECT_EQ(n->m_pMatrix, nullptr);
    EXPECT_EQ(n->m_nType & 4, 0);
    // The angle is the one already stored, but setting it still counts as a change and brings the
    // matrix back.
    n->rotate(90);
    EXPECT_NE(n->getTransform(), nullptr);
}

// ---- Children ----

struct ChildCase {
    const char* name;
    // Handed to a parent that already holds the nodes 2 and 3.
    int index;
    std::vector<int> expected;  // ids, 0 for an empty entry
    // A refusal shows in four places: the call returns false, the array stays as it was, the child
    // gets no parent and a line is logged.
    bool refused;
};

class AddChildAt : public testing::TestWithParam<ChildCase> {};

TEST_P(AddChildAt, PlacesTheChildAtItsIndex) {
    const ChildCase& c = GetParam();
    auto parent = makeNode(1);
    auto a = makeNode(2), b = makeNode(3), child = makeNode(9);
    parent->addChildAt(a.get(), -1);
    parent->addChildAt(b.get(), -1);
    // Capture starts after the two setup calls, so it sees only what the call under test logs.
    omsa_test::LogCapture log;
    EXPECT_EQ(parent->addChildAt(child.get(), c.index), !c.refused);
    EXPECT_EQ(childIds(*parent), c.expected);
    EXPECT_EQ(child->m_pParent, c.refused ? nullptr : parent.get());
    EXPECT_EQ(log.contains("JCNode::addChildAt refused the index"), c.refused) << log.text();
}

// With two children, index 2 equals the count and appends like -1. Index 5 puts empty entries at
// 2, 3 and 4 and makes the array six long. Since a large index costs that many entries, there is a
// cap, and one past it is refused.
INSTANTIATE_TEST_SUITE_P(
    Indices, AddChildAt,
    testing::Values(ChildCase{"minus_one_appends", -1, {2, 3, 9}, false},
                    ChildCase{"count_appends", 2, {2, 3, 9}, false},
                    ChildCase{"zero_inserts_first", 0, {9, 2, 3}, false},
                    ChildCase{"one_inserts_between", 1, {2, 9, 3}, false},
                    ChildCase{"beyond_grows_with_empty_entries", 5, {2, 3, 0, 0, 0, 9}, false},
                    ChildCase{"below_minus_one_is_refused", -2, {2, 3}, true},
                    ChildCase{"beyond_the_cap_is_refused", JCNode::kMaxChildIndex + 1, {2, 3}, true}),
    [](const testing::TestParamInfo<ChildCase>& info) { return std::string(info.param.name); });

TEST(JCNode, AChildLeavesItsPreviousParentAndAnAncestorIsRefused) {
    auto a = makeNode(1), b = makeNode(2), c = makeNode(3);
    a->addChildAt(b.get(), -1);
    b->addChildAt(c.get(), -1);
    // Moving c under a takes it out of b: it sits in one array only.
    a->addChildAt(c.get(), 0);
    EXPECT_EQ(childIds(*a), (std::vector<int>{3, 2}));
    EXPECT_TRUE(b->m_vChildren.empty());
    // Adding a child already there again moves it.
    a->addChildAt(c.get(), -1);
    // The child is taken out first, which leaves 2 alone, and is then appended behind it. It never
    // appears twice.
    EXPECT_EQ(childIds(*a), (std::vector<int>{2, 3}));

    omsa_test::LogCapture log;
    // At this point c is a child of a, so hanging a under c would close a loop in the tree. Both
    // refusals must leave the parent and the child arrays untouched.
    EXPECT_FALSE(c->addChildAt(a.get(), -1));
    EXPECT_FALSE(a->addChildAt(a.get(), -1));
    EXPECT_EQ(log.count("it is the node itself or one of its ancestors"), 2u) << log.text();
    EXPECT_EQ(a->m_pParent, nullptr);
    EXPECT_TRUE(c->m_vChildren.empty());

    // Deleting a node whose child moved leaves nothing behind in either array.
    c.reset();
    EXPECT_EQ(childIds(*a), (std::vector<int>{2}));
}

TEST(JCNode, DeletingANodeDissolvesItsSubtreeAndLeavesItsParent) {
    auto root = makeNode(1), mid = makeNode(2), leaf = makeNode(3), leaf2 = makeNode(4);
    root->addChildAt(mid.get(), -1);
    // Index 3 in an empty array puts three empty entries in front of the leaf, which the
    // destructor of the middle node has to step over.
    mid->addChildAt(leaf.get(), 3);
    leaf->addChildAt(leaf2.get(), -1);
    // The whole subtree comes apart, not just its top level: the last leaf loses its parent
    // although that parent lives on. The nodes themselves survive, since they are owned by the
    // pointers of the test and not by the tree.
    mid.reset();
    EXPECT_TRUE(root->m_vChildren.empty());
    EXPECT_EQ(leaf->m_pParent, nullptr);
    EXPECT_TRUE(leaf->m_vChildren.empty());
    EXPECT_EQ(leaf2->m_pParent, nullptr);
    // Removing a node that is no child, or a node without parent, changes nothing.
    root->removeChild(leaf.get());
    leaf->removeThisFromParent();
}

TEST(JCNode, RepaintMarksAncestorsUpToTheFirstMarkedOne) {
    auto a = makeNode(1), b = makeNode(2), c = makeNode(3);
    a->addChildAt(b.get(), -1);
    b->addChildAt(c.get(), -1);
    // Building the tree can leave flags set, so all three are zeroed first. Otherwise the sum of 3
    // would not show that pos() marked the node and both ancestors.
    a->m_nRepaint = b->m_nRepaint = c->m_nRepaint = 0;
    c->pos(1, 1);
    EXPECT_EQ(a->m_nRepaint + b->m_nRepaint + c->m_nRepaint, 3);
    a->m_nRepaint = b->m_nRepaint = c->m_nRepaint = 0;
    // visible marks only the ancestors; structural changes mark nothing.
    c->visible(false);
    EXPECT_EQ(c->m_nRepaint, 0);
    EXPECT_EQ(b->m_nRepaint, 1);
    EXPECT_EQ(a->m_nRepaint, 1);
    a->m_nRepaint = b->m_nRepaint = 0;
    // The node moves from one parent to another, and all three flags must still be 0 afterwards.
    // Code that needs a redraw after such a move has to ask for it itself.
    b->removeChild(c.get());
    a->addChildAt(c.get(), -1);
    EXPECT_EQ(a->m_nRepaint + b->m_nRepaint + c->m_nRepaint, 0);
}

TEST(JCNode2D, UpdateOrderSortsByZOrderKeepingEqualOnesInOrder) {
    auto parent = makeNode(1);
    std::vector<std::unique_ptr<JCNode2D>> kids;
    // The z orders of the nodes 10 to 13. The two equal ones in the middle show whether the sort
    // is stable: 11 has to stay ahead of 12.
    const float z[] = {2, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        kids.push_back(makeNode(10 + i));
        kids.back()->setZOrder(z[i]);
        parent->addChildAt(kids.back().get(), -1);
    }
    // Adding children does not sort them; the array keeps the order of insertion until
    // updateOrder() is called.
    EXPECT_EQ(childIds(*parent), (std::vector<int>{10, 11, 12, 13}));
    parent->updateOrder();
    EXPECT_EQ(childIds(*parent), (std::vector<int>{13, 11, 12, 10}));
    // Empty entries sort as z order 0 and are never read as nodes.
    kids[3]->setZOrder(-1);
    // Node 10 leaves the end of the array first, so three entries remain and index 6 adds three
    // empty ones before it. Sorted, the order is -1 for node 13, 0 for the empty entries, 1 for 11
    // and 12, and 2 for 10.
    parent->addChildAt(kids[0].get(), 6);
    parent->updateOrder();
    EXPECT_EQ(childIds(*parent), (std::vector<int>{13, 0, 0, 0, 11, 12, 10}));
}

// ---- Bounds ----

struct BoundCase {
    const char* name;
    std::function<void(JCNode2D& n, JCNode2D& child)> setup;
    // In the node's own coordinates, before its position, pivot and scale are applied.
    omsa::Rectangle self;
    // The same area as the parent sees it, with position, pivot, scale and rotation applied.
    omsa::Rectangle parent;
};

class Bounds : public testing::TestWithParam<BoundCase> {};

TEST_P(Bounds, CoverTheNodeAndItsVisibleSubtree) {
    auto n = makeNode(1), child = makeNode(2);
    GetParam().setup(*n, *child);
    const omsa::Rectangle self = n->getSelfBound(), parent = n->getParentBound();
    const omsa::Rectangle& e = GetParam().self;
    const omsa::Rectangle& p = GetParam().parent;
    EXPECT_NEAR(self.x, e.x, 1e-4);
    EXPECT_NEAR(self.y, e.y, 1e-4);
    EXPECT_NEAR(self.width, e.width, 1e-4);
    EXPECT_NEAR(self.height, e.height, 1e-4);
    EXPECT_NEAR(parent.x, p.x, 1e-4);
    EXPECT_NEAR(parent.y, p.y, 1e-4);
    EXPECT_NEAR(parent.width, p.width, 1e-4);
    EXPECT_NEAR(parent.height, p.height, 1e-4);
    // The getters also store their result in the node, and the stored bounds must agree with the
    // returned ones.
    EXPECT_EQ(n->m_kSelfBound.width, self.width);
    EXPECT_EQ(n->m_kParentBound.width, parent.width);
}

// For the pivot case, 100 - 10 * 2 = 80 is the corner and 30 * 2 by 20 * 2 the size. The quarter
// turn takes the corner (30, 20) to (-20, 30), so x runs from -20 to 0. The child outside spans 20
// to 25 across and -10 to -5 down; joined with the node's 0 to 10 that is 25 by 20. A node of zero
// width adds not even its origin, or the last bounds would start at 0, 0 instead of 1, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bounds,
    testing::Values(
        BoundCase{"empty", [](JCNode2D&, JCNode2D&) {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        BoundCase{"size_and_position",
                  [](JCNode2D& n, JCNode2D&) { n.size(30, 20), n.pos(5, 7); },
                  {0, 0, 30, 20},
                  {5, 7, 30, 20}},
        BoundCase{"pivot_and_scale",
                  [](JCNode2D& n, JCNode2D&) { n.size(30, 20), n.pos(100, 100), n.pivot(10, 10), n.scale(2, 2); },
                  {0, 0, 30, 20},
                  {80, 80, 60, 40}},
        BoundCase{"rotated_quarter",
                  [](JCNode2D& n, JCNode2D&) { n.size(30, 20), n.rotate(90); },
                  {0, 0, 30, 20},
                  {-20, 0, 20, 30}},
        BoundCase{"child_outside",
                  [](JCNode2D& n, JCNode2D& c) { n.size(10, 10), c.size(5, 5), c.pos(20, -10), n.addChildAt(&c, -1); },
                  {0, -10, 25, 20},
                  {0, -10, 25, 20}},
        BoundCase{"hidden_child_ignored",
                  [](JCNode2D& n, JCNode2D& c) {
                      // Index 4 also leaves four empty entries ahead of the hidden child, which
                      // the walk must pass without reading them.
                      n.size(10, 10), c.size(5, 5), c.pos(20, -10), c.visible(false), n.addChildAt(&c, 4);
                  },
                  {0, 0, 10, 10},
                  {0, 0, 10, 10}},
        BoundCase{"scroll_rect_wins",
                  [](JCNode2D& n, JCNode2D& c) {
                      // The child is far larger than the rectangle, yet neither it nor the node's
                      // own size has a say once a scroll rectangle is set.
                      n.size(10, 10), c.size(500, 500), n.addChildAt(&c, -1), n.scrollRect(2, 3, 40, 50);
                  },
                  {2, 3, 40, 50},
                  {2, 3, 40, 50}},
        BoundCase{"zero_width_adds_nothing",
                  [](JCNode2D& n, JCNode2D& c) { n.size(0, 10), c.size(4, 4), c.pos(1, 1), n.addChildAt(&c, -1); },
                  {1, 1, 4, 4},
                  {1, 1, 4, 4}}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// ---- Cache canvases ----

TEST(JCNode2D, CacheCanvasesTakeIdsFromTheirOwnRangeAndLiveWhileAReasonDoes) {
    // The counter is static and moves on with every cache canvas made, so it is set back to make
    // the ids below predictable whatever ran before.
    JCNode2D::m_nCreateCacheCanvasID = JCNode2D::kFirstCacheCanvasID;
    JCHtml5RenderManager canvases;
    auto a = makeNode(1, &canvases), b = makeNode(2, &canvases), m = makeNode(3, &canvases);
    // Type 1 asks for a render target and 2 for a memory canvas. The canvas is made at once, not
    // on the first draw.
    a->cacheAs(1);
    b->cacheAs(2);
    ASSERT_NE(a->getCacheCanvas(), nullptr);
    // The range starts at 2^24 - 1, and the second canvas takes the next number.
    EXPECT_EQ(a->getCacheCanvas()->getID(), 16777215);
    EXPECT_EQ(b->getCacheCanvas()->getID(), 16777216);
    EXPECT_EQ(b->getCacheCanvas()->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
    EXPECT_EQ(canvases.getHtml5Render(16777215), a->getCacheCanvas());
    // An existing cache canvas keeps its type.
    a->cacheAs(2);
    EXPECT_EQ(a->getCacheCanvas()->getContext()->getCanvasType(), omsa::CANVAS_TYPE_RENDER_TARGET);

    // cacheAs(0) keeps the canvas the mask still needs; clearing the mask deletes it.
    a->mask(m.get());
    a->cacheAs(0);
    EXPECT_NE(a->getCacheCanvas(), nullptr);
    EXPECT_EQ(a->getCacheReasons(), omsa::CACHE_REASON_MASK);
    a->mask(nullptr);
    EXPECT_EQ(a->getCacheCanvas(), nullptr);
    EXPECT_EQ(canvases.getHtml5Render(16777215), nullptr);
    // A node going takes its cache canvas out of the registry.
    b.reset();
    // The canvas of the first node went with its mask, so this was the last one; the mask node
    // never had a canvas of its own.
    EXPECT_EQ(canvases.size(), 0u);
}

TEST(JCNode2D, ADeletedMaskNodeIsForgottenByTheNodesItMasked) {
    JCHtml5RenderManager canvases;
    auto a = makeNode(1, &canvases), b = makeNode(2, &canvases), m = makeNode(3, &canvases);
    a->mask(m.get());
    b->mask(m.get());
    m.reset();
    EXPECT_EQ(a->m_pMaskNode, nullptr);
    EXPECT_EQ(b->m_pMaskNode, nullptr);
    // The mask was the only reason for this cache canvas, so it goes together with the mask node.
    EXPECT_EQ(a->getCacheCanvas(), nullptr);
    // A node that changed its mask is no user of the old one.
    auto m1 = makeNode(4, &canvases), m2 = makeNode(5, &canvases);
    a->mask(m1.get());
    // Replacing the mask must also sign the node off at the old one. If it did not, deleting the
    // old mask would reset the pointer to the new one.
    a->mask(m2.get());
    m1.reset();
    EXPECT_EQ(a->m_pMaskNode, m2.get());
    // A masked node that goes first leaves no trace in its mask.
    a.reset();
    // There is nothing to compare here: the point is that the mask's destructor no longer reaches
    // for the node that was destroyed just before.
    m2.reset();
}

}  // namespace OMSA_UNITY_ID
