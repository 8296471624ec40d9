// Extraction of a 64 KB ArrayBuffer's bytes: in place through the typed-array C
// interface, and copied through script views by the emulation used below OS 10.0.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"

namespace {

using namespace omsa;

// Times one extraction call on a prepared 64 KB value in four benchmarks: interface or emulation,
// each with a bare buffer or a view. Each benchmark passes two flags to extract, which builds a
// Fixture outside the timed loop and then extracts the same value on every iteration. The fixture
// owns the script context and the protected value, and selects the path through the typed-array
// API version, a setting that outlives it.
constexpr int kBytes = 64 * 1024;

// A context on one path holding a protected 64 KB buffer (a Uint8Array view over it
// when view is set).
class Fixture {
public:
    Fixture(bool emulated, bool view) {
        // Selects the path before the context and buffer exist: 9.3 is below 10.0 and gives the
        // emulation, 12.0 the C interface.
        setTypedArrayAPIVersion(emulated ? 9.3f : 12.0f);
        m_ctx = JSGlobalContextCreate(nullptr);
        __TlsData::SetCurContext(m_ctx);
        if (emulated) JSContextPrepareTypedArrayAPI(m_ctx);
        std::vector<char> bytes(kBytes);
        // The cast keeps the low byte, so index 9 (279) stores 23; the pattern repeats every 256
        // bytes.
        for (int i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>(i * 31);
        JSObjectRef buffer = createJSAB(bytes.data(), kBytes);
        if (view) {
            const JSValueRef args[] = {buffer};
            JSStringHolder name("Uint8Array");
            JSObjectRef ctor = JSValueToObject(
                m_ctx, JSObjectGetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), name.get(), nullptr), nullptr);
            // From here the variable names the view, which itself keeps the underlying buffer
            // alive, so protecting this one value is enough.
            buffer = JSObjectCallAsConstructor(m_ctx, ctor, 1, args, nullptr);
        }
        m_value = buffer;
        JSValueProtect(m_ctx, m_value);
    }
    ~Fixture() {
        // Unprotecting needs a live context, so the release comes after it.
        JSValueUnprotect(m_ctx, m_value);
        __TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(m_ctx);
        setTypedArrayAPIVersion(12.0f);
    }
    JSValueRef value() const { return m_value; }

private:
    JSGlobalContextRef m_ctx;
    JSValueRef m_value;
};

void extract(benchmark::State& state, bool emulated, bool view) {
    Fixture f(emulated, view);
    for (auto _ : state) {
        // Made anew on each iteration, so its construction and destruction count in the measured
        // time.
        JsArrayBufferData data(emulated);
        bool ok = extractJSAB(f.value(), data);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(data.m_pBuffer);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Extract64KBInterface(benchmark::State& state) { extract(state, false, false); }
void BM_Extract64KBInterfaceView(benchmark::State& state) { extract(state, false, true); }
void BM_Extract64KBEmulation(benchmark::State& state) { extract(state, true, false); }
void BM_Extract64KBEmulationView(benchmark::State& state) { extract(state, true, true); }
BENCHMARK(BM_Extract64KBInterface);
BENCHMARK(BM_Extract64KBInterfaceView);
BENCHMARK(BM_Extract64KBEmulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Extract64KBEmulationView)->Unit(benchmark::kMicrosecond);

}  // namespace
