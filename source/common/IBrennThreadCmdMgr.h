#pragma once
#include <functional>

namespace omsa {

// Posting of closures to the engine's threads: the script thread, a download thread
// and the decoder thread.
class IBrennThreadCmdMgr {
public:
    virtual void postToJS(const std::function<void()>& fn) = 0;
    virtual void postToDownload(const std::function<void()>& fn) = 0;
    virtual void postToDecoder(const std::function<void()>& fn) = 0;

protected:
    ~IBrennThreadCmdMgr() = default;
};

}  // namespace omsa
