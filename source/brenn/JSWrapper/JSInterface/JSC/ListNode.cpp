/*
 * Starts a node as its own neighbour, so that unlinking needs no null checks and does nothing to a
 * node in no list.
 */
#include "brenn/JSWrapper/JSInterface/JSC/ListNode.h"

#include <atomic>

namespace omsa {

namespace {
std::atomic<int> s_nNextSerial{0};
}  // namespace

ListNode::ListNode() : m_pPrev(this), m_pNext(this), m_nSerial(s_nNextSerial.fetch_add(1, std::memory_order_relaxed)) {}

ListNode::~ListNode() { unlink(); }

void ListNode::unlink() {
    m_pPrev->m_pNext = m_pNext;
    m_pNext->m_pPrev = m_pPrev;
    m_pPrev = this;
    m_pNext = this;
}

}  // namespace omsa
