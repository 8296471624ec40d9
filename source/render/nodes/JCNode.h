#pragma once
// The generic node of the render side's retained node tree: an ordered child array in
// drawing order (later entries are drawn over earlier ones, empty entries allowed), a
// parent, a type mask that names the render steps the node needs, and a repaint flag
// that tells cache canvases their content changed. The tree owns no node: each node
// belongs to its node dispatcher. Render thread only.
#include <atomic>
#include <cstdint>
#include <vector>

namespace omsa {

class JCHtml5Context;

enum NODE_TYPE : int32_t {
    NODE_TYPE_2D = 0,
};

class JCNode {
public:
    // The largest child index addChildAt accepts: the index comes from the script, and a
    // garbage one must not grow the child array without bound.
    static constexpr int kMaxChildIndex = 65536;

    explicit JCNode(int id);
    virtual ~JCNode();
    JCNode(const JCNode&) = delete;
    JCNode& operator=(const JCNode&) = delete;

    virtual void render(JCHtml5Context*, float, float) {}
    // Puts child at index: -1 or the entry count appends, an index below the count
    // inserts before that entry, a larger one (up to kMaxChildIndex) grows the array with
    // empty entries. The child leaves its previous parent first. Refused with an error
    // line: the node itself or one of its ancestors as child (the tree would draw
    // itself without end), and any other index. False when refused.
    virtual bool addChildAt(JCNode* child, int index);
    // Removes the first entry equal to child and forgets its parent; a node that is no
    // child is ignored.
    virtual void removeChild(JCNode* child);
    virtual void alpha(float) {}
    virtual void visible(bool) {}
    virtual void blendMode(int) {}
    // Marks this node and its ancestors as changed, stopping at the first ancestor
    // already marked.
    virtual void repaint();
    virtual void parentRepaint();
    // Dissolves the subtree: every descendant loses its parent and its children.
    virtual void removeAllChildren();
    virtual void removeThisFromParent();

    // Whether node is this node or one of its ancestors.
    bool isSelfOrAncestor(const JCNode* node) const;
    // The same question from the other side: whether this node lies in root's subtree
    // (root included). Its cost is the smaller of this node's depth below root's top
    // and root's subtree size.
    bool isInSubtreeOf(const JCNode* root) const;

    int32_t m_nID;
    NODE_TYPE m_nNodeType = NODE_TYPE_2D;
    int32_t m_nType = 0;
    int32_t m_nRepaint = 1;
    std::vector<JCNode*> m_vChildren;
    JCNode* m_pParent = nullptr;

    // Child entries the node renderer walked since the script thread last read it at a
    // frame hand-over; the render thread adds, the script thread reads and resets.
    static std::atomic<int32_t> s_nNodeCount;
};

}  // namespace omsa
