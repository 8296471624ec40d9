// Under AddressSanitizer, LeakSanitizer's check runs once the last test is done instead
// of at exit. At exit Mesa's own exit handlers end its queue threads while the checker
// stops every thread to scan it; a thread caught on its way out makes the checker crash
// ("Tracer caught signal 11") and abort a run in which nothing leaked. After the last
// test the library threads are idle. The check runs once: not again at exit.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define OMSA_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMSA_TEST_LEAK_CHECK 1
#endif
#endif

#ifdef OMSA_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAtEnd : public testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] testing::Environment* const g_pLeakCheckAtEnd = testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);

}  // namespace
#endif
