/*
 * Links nodes into a tree through non-owning pointers: a parent's child array and the child's
 * m_pParent change together, so a node sits under one parent at most. Removing or destroying a
 * node unlinks it and deletes no other node. Repaint marks climb from a node to its ancestors.
 */
#include "render/JCNode.h"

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

bool JCNode::addChildAt(JCNode* child, int index) {
    if (child == nullptr) return false;
    // Refusing these keeps the tree free of cycles, on which a walk up m_pParent might not end.
    if (isSelfOrAncestor(child)) {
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
    // Counted after the removal: moving the first of 3 children to index 2 finds n = 2 and
    // appends.
    const int n = static_cast<int>(m_vChildren.size());
    if (index == -1 || index == n) {
        m_vChildren.push_back(child);
    } else if (index < n) {
        m_vChildren.insert(m_vChildren.begin() + index, child);
    } else {
        // With 2 children and index 5 the array grows to 6 and slots 2 to 4 stay null, so a walk
        // over the children must test for null.
        m_vChildren.resize(static_cast<size_t>(index) + 1, nullptr);
        m_vChildren[static_cast<size_t>(index)] = child;
    }
    child->m_pParent = this;
    m_nType |= 2048;
    return true;
}

void JCNode::removeChild(JCNode* child) {
    auto it = std::find(m_vChildren.begin(), m_vChildren.end(), child);
    // A null child could match one of the empty slots, which must stay in place.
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
    // The array is taken first: a child's own dissolving never touches this one.
    std::vector<JCNode*> children;
    children.swap(m_vChildren);
    for (JCNode* child : children) {
        if (child == nullptr) continue;
        child->m_pParent = nullptr;
        child->removeAllChildren();
    }
}

void JCNode::repaint() {
    if (m_nRepaint != 0) return;
    m_nRepaint = 1;
    parentRepaint();
}

void JCNode::parentRepaint() {
    // Stops at the first marked ancestor, taking those above it as marked already.
    for (JCNode* p = m_pParent; p != nullptr && p->m_nRepaint == 0; p = p->m_pParent) p->m_nRepaint = 1;
}

}  // namespace omsa
