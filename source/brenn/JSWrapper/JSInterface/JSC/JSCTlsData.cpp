/*
 * Defines the per-thread script context state, constant-initialised so that it is readable before
 * dynamic initialisation, plus the one generation counter that threads share.
 */
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"

namespace omsa {

constinit thread_local JSGlobalContextRef __TlsData::s_tls_curThread = nullptr;
constinit thread_local bool __TlsData::s_tls_scriptsEnded = false;
constinit thread_local uint64_t __TlsData::s_tls_contextGeneration = 0;
constinit std::atomic<uint64_t> __TlsData::s_nContextGenerations{0};

__TlsData* __TlsData::GetInstance() {
    static __TlsData instance;
    return &instance;
}

}  // namespace omsa
