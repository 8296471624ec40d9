#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"

namespace omsa {

thread_local std::unique_ptr<std::vector<JSClassMgr::ResetFunc>> JSClassMgr::s_tls_curThread;

std::vector<JSClassMgr::ResetFunc>& JSClassMgr::GetThreadInstance() {
    if (!s_tls_curThread) s_tls_curThread = std::make_unique<std::vector<ResetFunc>>();
    return *s_tls_curThread;
}

void JSClassMgr::resetAllRegisteredClasses() {
    std::vector<ResetFunc>& list = GetThreadInstance();
    // A reset function never registers another one; iterate by index all the same.
    for (size_t i = 0; i < list.size(); ++i) list[i]();
    list.clear();
}

}  // namespace omsa
