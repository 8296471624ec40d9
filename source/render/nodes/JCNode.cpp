#include "render/nodes/JCNode.h"

#include <algorithm>

#include "common/util/Log.h"

namespace omsa {

std::atomic<int32_t> JCNode::s_nNodeCount{0};

JCNode::JCNode(int id) : m_nID(id) {}

JCNode::~JCNode() {
    removeAllChildren();
    removeThisFromParent();
}

bool JCNode::isSelfOrAncestor(const JCNode* node) const {
    for (const JCNode* n = this; n != nullptr; n = n->m_pParent) {
        if (n == node) return true;
    }
    return false;
}

bool JCNode::isInSubtreeOf(const JCNode* root) const {
    // Two walks in step: up from this node to the top, and through root's subtree. The
    // first to end answers, so the cost is that of the shorter one: adding a leaf to the
    // bottom of a deep chain, or a deep chain under a new top, takes a few steps.
    const JCNode* up = this;
    std::vector<const JCNode*> pending{root};
    while (up != nullptr && !pending.empty()) {
        if (up == root) return true;
        up = up->m_pParent;
        const JCNode* n = pending.back();
        pending.pop_back();
        if (n == this) return true;
        for (const JCNode* c : n->m_vChildren) {
            if (c != nullptr) pending.push_back(c);
        }
    }
    return false;
}

bool JCNode::addChildAt(JCNode* child, int index) {
    if (child == nullptr) return false;
    if (isInSubtreeOf(child)) {
        LOGE("JCNode::addChildAt refused the node id=%d as a child of the node id=%d: it is the node itself or one of "
             "its ancestors",
             child->m_nID, m_nID);
        return false;
    }
    if (index < -1 || index > kMaxChildIndex) {
        LOGE("JCNode::addChildAt refused the index %d for the node id=%d (allowed: -1 to %d)", index, child->m_nID,
             kMaxChildIndex);
        return false;
    }
    // A node sits in one child array only: it leaves its parent (this one included)
    // before it takes its new place.
    child->removeThisFromParent();
    const int n = static_cast<int>(m_vChildren.size());
    if (index == -1 || index == n) {
        m_vChildren.push_back(child);
    } else if (index < n) {
        m_vChildren.insert(m_vChildren.begin() + index, child);
    } else {
        m_vChildren.resize(static_cast<size_t>(index) + 1, nullptr);
        m_vChildren[static_cast<size_t>(index)] = child;
    }
    child->m_pParent = this;
    m_nType |= 2048;
    return true;
}

void JCNode::removeChild(JCNode* child) {
    auto it = std::find(m_vChildren.begin(), m_vChildren.end(), child);
    if (it == m_vChildren.end() || child == nullptr) return;
    m_vChildren.erase(it);
    child->m_pParent = nullptr;
}

void JCNode::removeThisFromParent() {
    if (m_pParent == nullptr) return;
    auto& siblings = m_pParent->m_vChildren;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    m_pParent = nullptr;
}

void JCNode::removeAllChildren() {
    // Level by level, without recursion: a script can build a chain deeper than the
    // stack. Each array is taken before its nodes are touched.
    std::vector<JCNode*> pending;
    pending.swap(m_vChildren);
    while (!pending.empty()) {
        JCNode* child = pending.back();
        pending.pop_back();
        if (child == nullptr) continue;
        child->m_pParent = nullptr;
        pending.insert(pending.end(), child->m_vChildren.begin(), child->m_vChildren.end());
        child->m_vChildren.clear();
    }
}

void JCNode::repaint() {
    if (m_nRepaint != 0) return;
    m_nRepaint = 1;
    parentRepaint();
}

void JCNode::parentRepaint() {
    for (JCNode* p = m_pParent; p != nullptr && p->m_nRepaint == 0; p = p->m_pParent) p->m_nRepaint = 1;
}

}  // namespace omsa
