#pragma once
// A list of intrusive nodes around a heap-allocated sentinel, with an element count.
// The list does not own its nodes; destroying it unlinks them all.
#include <cstdint>
#include <memory>

#include "common/ListNode.h"

namespace omsa {

class simpList {
public:
    simpList();
    ~simpList();
    simpList(const simpList&) = delete;
    simpList& operator=(const simpList&) = delete;

    // Appends the node at the end, taking it out of any list first (this one included).
    void push_back(ListNode* node);
    // Takes the node out; the count never goes below 0. Nothing for an unlinked node.
    void remove(ListNode* node);

    ListNode* begin() const { return m_pHead->m_pNext; }
    // The sentinel: the node after the last element.
    ListNode* end() const { return m_pHead.get(); }
    ListNode* front() const { return empty() ? nullptr : m_pHead->m_pNext; }
    ListNode* back() const { return empty() ? nullptr : m_pHead->m_pPrev; }
    bool empty() const { return m_pHead->m_pNext == m_pHead.get(); }
    int32_t size() const { return m_nCount; }

private:
    std::unique_ptr<ListNode> m_pHead;
    int32_t m_nCount = 0;
};

}  // namespace omsa
