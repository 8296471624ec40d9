// A bound method with five numeric arguments (class binding, overload dispatch, argument
// conversion) against a bare global function made with JSObjectMakeFunctionWithCallback
// that converts the same five numbers and calls the same native function. The goal: the
// bound call costs at most 1.5 times the bare call ("ratio" in BM_BoundOverBareRatio).
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace {

using namespace omsa;

constexpr int kCallsPerRun = 20000;

double g_sink;
void nativeWork(double a, double b, double c, double d, double e) { g_sink += a + b + c + d + e; }

class Target : public JsObjBase {
public:
    void take5(double a, double b, double c, double d, double e) { nativeWork(a, b, c, d, e); }
};

JSValueRef bareTake5(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    if (argc >= 5) {
        nativeWork(JSValueToNumber(ctx, argv[0], nullptr), JSValueToNumber(ctx, argv[1], nullptr),
                   JSValueToNumber(ctx, argv[2], nullptr), JSValueToNumber(ctx, argv[3], nullptr),
                   JSValueToNumber(ctx, argv[4], nullptr));
    }
    return JSValueMakeUndefined(ctx);
}

// A context with the class "Target" (instance "target") and the bare function "bare5",
// and two script loops that call each kCallsPerRun times.
class Fixture {
public:
    Fixture() {
        m_ctx = JSGlobalContextCreate(nullptr);
        __TlsData::SetCurContext(m_ctx);
        JSCClass<Target>* binding = JSCClass<Target>::getInstance();
        binding->addMethod("take5", &Target::take5);
        binding->m_bIsGlobal = false;
        binding->finishImpl("Target");
        JSClassMgr::GetThreadInstance().push_back(&JSCClass<Target>::reset);
        JSStringHolder bareName("bare5");
        JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), bareName.get(),
                            JSObjectMakeFunctionWithCallback(m_ctx, bareName.get(), &bareTake5), 0, nullptr);
        m_bound = loop("target.take5(i, 2, 3, 4, 5)");
        m_bare = loop("bare5(i, 2, 3, 4, 5)");
        eval("var target = new Target();");
    }
    ~Fixture() {
        JSClassMgr::resetAllRegisteredClasses();
        JSValueUnprotect(m_ctx, m_bound);
        JSValueUnprotect(m_ctx, m_bare);
        __TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(m_ctx);
    }

    void runBound() { run(m_bound); }
    void runBare() { run(m_bare); }

private:
    JSValueRef eval(const char* src) {
        JSStringHolder script(src);
        return JSEvaluateScript(m_ctx, script.get(), nullptr, nullptr, 1, nullptr);
    }
    JSObjectRef loop(const char* call) {
        std::string src = std::string("(function() { for (var i = 0; i < ") + std::to_string(kCallsPerRun) +
                          "; ++i) " + call + "; })";
        JSObjectRef fn = JSValueToObject(m_ctx, eval(src.c_str()), nullptr);
        JSValueProtect(m_ctx, fn);
        return fn;
    }
    void run(JSObjectRef fn) { JSObjectCallAsFunction(m_ctx, fn, nullptr, 0, nullptr, nullptr); }

    JSGlobalContextRef m_ctx;
    JSObjectRef m_bound;
    JSObjectRef m_bare;
};

void BM_BareFunction5Args(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) f.runBare();
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_BareFunction5Args)->Unit(benchmark::kMillisecond);

void BM_BoundMethod5Args(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) f.runBound();
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_BoundMethod5Args)->Unit(benchmark::kMillisecond);

// Both loops alternately in one run, so that both see the same machine load; "ratio" is
// the bound call's time over the bare call's.
void BM_BoundOverBareRatio(benchmark::State& state) {
    Fixture f;
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{}, bound{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        f.runBare();
        auto t1 = Clock::now();
        f.runBound();
        auto t2 = Clock::now();
        bare += t1 - t0;
        bound += t2 - t1;
    }
    double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["bare_ns"] = std::chrono::duration<double, std::nano>(bare).count() / calls;
    state.counters["bound_ns"] = std::chrono::duration<double, std::nano>(bound).count() / calls;
    state.counters["ratio"] = static_cast<double>(bound.count()) / static_cast<double>(bare.count());
}
BENCHMARK(BM_BoundOverBareRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
