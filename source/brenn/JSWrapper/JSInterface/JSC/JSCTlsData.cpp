#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

constinit thread_local JSGlobalContextRef __TlsData::s_tls_curThread = nullptr;
constinit thread_local bool __TlsData::s_tls_scriptsEnded = false;

__TlsData* __TlsData::GetInstance() {
    static __TlsData instance;
    return &instance;
}

}  // namespace omsa
