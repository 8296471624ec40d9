#pragma once
#include <memory>

namespace omsa {

class Curl;

// A task for a download thread. run() gets the thread's transfer handle, or null when the
// thread could not create one. True means the task is finished and may be deleted; false
// asks the thread to run it again after 100 ms (no task of the engine asks for that).
class _QueryBase {
public:
    virtual ~_QueryBase() = default;
    virtual bool run(Curl* curl) { return true; }
    // The task is taken off its queue before it ran. True keeps it queued: a requester
    // waits for it, and its run then ends it as cancelled without a transfer. False lets
    // it be destroyed unrun.
    virtual bool cancel() { return false; }
    // Whether run uses the transfer handle; a thread makes its handle (loading libcurl)
    // with the first task that does.
    virtual bool needsHandle() const { return true; }
};

using _QueryPtr = std::unique_ptr<_QueryBase>;

}  // namespace omsa
