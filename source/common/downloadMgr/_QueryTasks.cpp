/*
 * Small jobs for a download thread, each finished after one run even when the handle is null.
 */
#include "common/downloadMgr/_QueryTasks.h"

#include <chrono>

#include "common/downloadMgr/Curl.h"

namespace omsa {

bool _QueryFunction::run(Curl* curl) {
    if (!m_Func) return true;
    unsigned char* out = nullptr;
    unsigned long outLen = 0;
    // The return code and both outputs are dropped, and the closure itself must cope with a null
    // handle.
    m_Func(curl, &out, &outLen);
    return true;
}

void _WaitCounter::add(int n) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_nPending += n;
}

void _WaitCounter::countDown() {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        --m_nPending;
    }
    m_kCond.notify_all();
}

int _WaitCounter::waitForZero(int ms) {
    std::unique_lock<std::mutex> lock(m_kLock);
    // Returns at once if nothing is pending; with 3 added and 2 counted down by the timeout, the
    // result is 1.
    m_kCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_nPending <= 0; });
    return m_nPending;
}

bool _QueryWaitEmpty::run(Curl*) {
    if (m_pCounter) m_pCounter->countDown();
    return true;
}

bool _QuerySetCookieFile::run(Curl* curl) {
    if (curl) curl->setCookieFile(m_strPath.c_str());
    return true;
}

bool _QuerySetProxy::run(Curl* curl) {
    // An empty string leaves the handle's proxy as it was.
    if (curl && !m_strProxy.empty()) curl->setProxyString(m_strProxy.c_str());
    return true;
}

}  // namespace omsa
