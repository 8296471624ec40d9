#pragma once
#include <functional>
#include <mutex>

#include "common/IBrennThreadCmdMgr.h"

namespace omsa {

class JCWorkerThread;

// Posts closures to the thread registered in a slot (0 script, 1 download, 2 decoder).
// The engine registers only slot 0. The lock is held across the target's post, so once
// stop() has returned no later post reaches any thread.
class JCThreadCmdMgr : public IBrennThreadCmdMgr {
public:
    enum { SLOT_JS = 0, SLOT_DOWNLOAD = 1, SLOT_DECODER = 2, SLOT_NUM = 3 };

    JCThreadCmdMgr() = default;
    ~JCThreadCmdMgr();
    JCThreadCmdMgr(const JCThreadCmdMgr&) = delete;
    JCThreadCmdMgr& operator=(const JCThreadCmdMgr&) = delete;

    void postTo(int slot, const std::function<void()>& fn);
    void postToJS(const std::function<void()>& fn) override { postTo(SLOT_JS, fn); }
    void postToDownload(const std::function<void()>& fn) override { postTo(SLOT_DOWNLOAD, fn); }
    void postToDecoder(const std::function<void()>& fn) override { postTo(SLOT_DECODER, fn); }

    void regThread(int slot, JCWorkerThread* thread);
    void stop();
    void start();

private:
    JCWorkerThread* m_pThreads[SLOT_NUM] = {nullptr, nullptr, nullptr};
    bool m_bStopped = false;
    std::mutex m_kLock;
};

}  // namespace omsa
