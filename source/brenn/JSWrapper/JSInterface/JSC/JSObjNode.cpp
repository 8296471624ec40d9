/*
 * Numbers class records from one unsynchronised counter: the first record gets id 1, and later ids
 * follow static initialisation order.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"

namespace omsa {

int gnJSClsID = 1;

ListNode* JSObjNode::s_pListJSObj = nullptr;

JSClassInfo makeJSClassInfo(const char* className) { return makeJSClassInfo(className, &JSObjNode::JSCLSINFO); }

JSClassInfo makeJSClassInfo(const char* className, const JSClassInfo* parent) {
    return JSClassInfo{className, parent, gnJSClsID++, 0};
}

}  // namespace omsa
