#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"

namespace omsa {

int gnJSClsID = 1;

ListNode* JSObjNode::s_pListJSObj = nullptr;

JSClassInfo makeJSClassInfo(const char* className) {
    return JSClassInfo{className, &JSObjNode::JSCLSINFO, gnJSClsID++, 0};
}

}  // namespace omsa
