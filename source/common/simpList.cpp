/*
 * Keeps nodes in order by linking each new one just before the sentinel; re-appending a node of
 * this list leaves its count unchanged.
 */
#include "common/simpList.h"

namespace omsa {

simpList::simpList() : m_pHead(std::make_unique<ListNode>()) {}

simpList::~simpList() {
    while (!empty()) begin()->unlink();
}

void simpList::push_back(ListNode* node) {
    if (node->isLinked()) remove(node);
    node->linkBefore(m_pHead.get());
    ++m_nCount;
}

void simpList::remove(ListNode* node) {
    if (!node->isLinked()) return;
    node->unlink();
    if (m_nCount > 0) --m_nCount;
}

}  // namespace omsa
