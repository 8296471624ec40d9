#pragma once
// The small tasks of the download threads: a closure run with the thread's handle, the
// marker that stopCurTask waits for, and the cookie file and proxy changes.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/downloadMgr/_QueryBase.h"

namespace omsa {

class _QueryFunction : public _QueryBase {
public:
    using Func = std::function<int(void*, unsigned char**, unsigned long*)>;
    explicit _QueryFunction(Func fn) : m_Func(std::move(fn)) {}
    bool run(Curl* curl) override;

private:
    Func m_Func;
};

// The markers one stopCurTask call has queued and not yet seen run.
class _WaitCounter {
public:
    void add(int n);
    void countDown();
    // Waits until every marker ran or ms passed; returns the markers still pending.
    int waitForZero(int ms);

private:
    std::mutex m_kLock;
    std::condition_variable m_kCond;
    int m_nPending = 0;
};

class _QueryWaitEmpty : public _QueryBase {
public:
    explicit _QueryWaitEmpty(std::shared_ptr<_WaitCounter> counter) : m_pCounter(std::move(counter)) {}
    bool run(Curl* curl) override;
    bool needsHandle() const override { return false; }

private:
    std::shared_ptr<_WaitCounter> m_pCounter;
};

class _QuerySetCookieFile : public _QueryBase {
public:
    explicit _QuerySetCookieFile(const char* path) : m_strPath(path ? path : "") {}
    bool run(Curl* curl) override;

private:
    std::string m_strPath;
};

class _QuerySetProxy : public _QueryBase {
public:
    explicit _QuerySetProxy(const char* proxy) : m_strProxy(proxy ? proxy : "") {}
    bool run(Curl* curl) override;

private:
    std::string m_strProxy;
};

}  // namespace omsa
