#include "common/JCDataThread.h"

#include <pthread.h>

#include <string>

namespace omsa {

thread_local JCDataThreadBase* JCDataThreadBase::s_tls_curDataThread = nullptr;

void ___datathread_onthreadstart(const char* name) {
    if (name == nullptr || *name == '\0') return;
    // Linux keeps at most 15 characters of a thread's name; the engine keeps the full one.
    std::string osName(name);
    if (osName.size() > 15) osName.resize(15);
    pthread_setname_np(pthread_self(), osName.c_str());
}

void ___datathread_onthreadstop(const char*) {}

}  // namespace omsa
