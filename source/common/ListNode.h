#pragma once
// An intrusive doubly linked list node, the base of the GPU resources (their place in
// the resource manager's list) and of the script objects. While in no list both links
// point to the node itself. Each node takes a serial number from a process-wide counter
// when it is made. Deleting a node unlinks it from whatever list holds it; a list's
// count does not know of that, so owners that keep a count take the node out through
// the list.
#include <atomic>
#include <cstdint>

namespace omsa {

class ListNode {
public:
    ListNode();
    virtual ~ListNode();
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool isLinked() const { return m_pNext != this; }
    // Takes the node out of its list (nothing when it is in none).
    void unlink();
    // Puts the node just before pos (pos's list).
    void linkBefore(ListNode* pos);

    ListNode* m_pPrev;
    ListNode* m_pNext;
    int32_t m_nSerial;

private:
    static std::atomic<int32_t> s_nSerialCounter;
};

}  // namespace omsa
