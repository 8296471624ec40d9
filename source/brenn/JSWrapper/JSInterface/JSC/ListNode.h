#pragma once
// An intrusive doubly linked list node with a serial number. A node that is in no list
// points at itself.
namespace omsa {

class ListNode {
public:
    ListNode();
    virtual ~ListNode();
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    ListNode* m_pPrev;
    ListNode* m_pNext;
    int m_nSerial;

private:
    // Joins the neighbours and links the node to itself.
    void unlink();
};

}  // namespace omsa
