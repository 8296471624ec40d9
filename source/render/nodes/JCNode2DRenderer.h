#pragma once
// Draws a 2D node and its subtree through a canvas 2D context. A node is not drawn by one
// routine that tests all its properties: its type mask selects a chain of steps from a
// table of 4096 entries, one per mask, each step doing its part and calling the next.
// Chains are built on first use of a mask, in ascending bit order (alpha, transform,
// blend, canvas, colorFilter, mask, clip, style, graphics, custom, childs), and shared by
// every node with that mask. Render thread only.
#include <vector>

namespace omsa {

class JCHtml5Context;
class JCNode2D;

class JCNode2DRenderer {
public:
    using Step = void (JCNode2DRenderer::*)(JCNode2D*, JCHtml5Context*, float, float);

    // The step type that builds a mask's chain on first use.
    static constexpr int kInitRenderType = 69905;
    static constexpr int kTableSize = 4096;
    // A cache or mask canvas may not be larger than this in either dimension.
    static constexpr float kMaxCacheSize = 2048.f;
    // The border a render-target cache keeps on each side, for glow and blur.
    static constexpr float kCacheBorder = 16.f;

    // A link with the step of type and the given next link (the end link for null).
    JCNode2DRenderer(int type, JCNode2DRenderer* next);
    JCNode2DRenderer(const JCNode2DRenderer&) = delete;
    JCNode2DRenderer& operator=(const JCNode2DRenderer&) = delete;

    // Builds the table; called by each renderer at its construction. The table is kept
    // until the last such caller calls clearAll.
    static void initAll();
    // Deletes every distinct chain link of the table once and empties it.
    static void clearAll();
    // A new chain for the mask's bits, first link first.
    static JCNode2DRenderer* getTypeRenderer(int mask);
    // Draws node through the table entry of its mask; nothing while there is no table.
    static void renderNode(JCNode2D* node, JCHtml5Context* context, float x, float y);
    static bool hasTable() { return !m_vVectorRenderers.empty(); }
    // The table entry of a mask (for tests).
    static JCNode2DRenderer* tableEntry(int mask);

    void runRender(JCNode2D* node, JCHtml5Context* context, float x, float y) {
        (this->*m_pStep)(node, context, x, y);
    }
    JCNode2DRenderer* next() const { return m_pNext; }
    Step step() const { return m_pStep; }

    // The steps.
    void no(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void image(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void image2(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void alpha(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void transform(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void blend(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void canvas(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void colorFilter(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void mask(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void clip(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void style(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void graphics(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void custom(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void childs(JCNode2D* node, JCHtml5Context* context, float x, float y);
    void initRenderFunction(JCNode2D* node, JCHtml5Context* context, float x, float y);

    // The shared end link and the link that builds chains.
    static JCNode2DRenderer NORENDER;
    static JCNode2DRenderer INITRENDER;

private:
    void runNext(JCNode2D* node, JCHtml5Context* context, float x, float y) {
        m_pNext->runRender(node, context, x, y);
    }

    JCNode2DRenderer* m_pNext;
    Step m_pStep;

    static std::vector<JCNode2DRenderer*> m_vVectorRenderers;
    static int s_nUsers;
};

}  // namespace omsa
