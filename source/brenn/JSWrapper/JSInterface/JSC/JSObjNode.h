#pragma once
// The list node of script objects, with a pointer to the class-information record of its
// class. Every script class has such a record, filled by the static initialiser of its
// source file (makeJSClassInfo); nothing in the engine reads them.
#include <cstdint>

#include "common/ListNode.h"

namespace omsa {

struct JSClassInfo {
    const char* m_sClassName;
    const JSClassInfo* m_pParent;
    int m_nClassID;
    uint64_t m_nReserved;
};

// The process-wide class-information counter, 1 at start and incremented once per class.
extern int gnJSClsID;

class JSObjNode : public ListNode {
public:
    JSObjNode() = default;
    ~JSObjNode() override = default;

    const JSClassInfo* m_pClassInfo = &JSCLSINFO;

    // "JSObjNode", no parent, id 0: the parent of every class's record.
    static constexpr JSClassInfo JSCLSINFO{"JSObjNode", nullptr, 0, 0};
    // A list head that no script object is linked into.
    static ListNode* s_pListJSObj;
};

// A class-information record named className, parented by JSObjNode's, with the next
// id of gnJSClsID. Called from static initialisers only.
JSClassInfo makeJSClassInfo(const char* className);
// The same with the record of the base script class as parent.
JSClassInfo makeJSClassInfo(const char* className, const JSClassInfo* parent);

}  // namespace omsa
