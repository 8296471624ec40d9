#pragma once
// The per-thread list of binding reset functions. Each class export appends its
// JSCClass<T>::reset; when the script thread ends, the list is run in registration order
// and emptied, so that the next script context can register every class again.
#include <memory>
#include <vector>

namespace omsa {

class JSClassMgr {
public:
    using ResetFunc = void (*)();

    // The calling thread's list, created empty on first use.
    static std::vector<ResetFunc>& GetThreadInstance();
    // Calls every reset function of the calling thread in registration order, then
    // empties the list.
    static void resetAllRegisteredClasses();

private:
    static thread_local std::unique_ptr<std::vector<ResetFunc>> s_tls_curThread;
};

}  // namespace omsa
