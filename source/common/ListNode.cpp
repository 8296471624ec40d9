/*
 * Links and unlinks nodes of a circular list in constant time, with no special case for a lone
 * node, whose links lead back to itself.
 */
#include "common/ListNode.h"

namespace omsa {

std::atomic<int32_t> ListNode::s_nSerialCounter{0};

ListNode::ListNode() : m_pPrev(this), m_pNext(this), m_nSerial(s_nSerialCounter.fetch_add(1, std::memory_order_relaxed)) {}

ListNode::~ListNode() { unlink(); }

void ListNode::unlink() {
    m_pPrev->m_pNext = m_pNext;
    m_pNext->m_pPrev = m_pPrev;
    m_pPrev = this;
    m_pNext = this;
}

void ListNode::linkBefore(ListNode* pos) {
    // Must precede reading pos->m_pPrev, which may be this node.
    unlink();
    m_pPrev = pos->m_pPrev;
    m_pNext = pos;
    pos->m_pPrev->m_pNext = this;
    pos->m_pPrev = this;
}

}  // namespace omsa
