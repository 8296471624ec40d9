/*
 * Moves input from the producing threads to the script's handlers. An entry either posts a closure
 * holding a copy of its record, or, for a touch in touch mode, appends it to a locked incoming
 * list that the frame update swaps out and delivers. The script-thread halves look up the current
 * runtime and call the handler that fits the record, or drop it when there is no runtime. The
 * poster pointer and the touch-mode flag are atomics, the incoming list is guarded by the mutex,
 * and the delivery list belongs to the script thread.
 */
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"

#include <memory>

#include "brenn/JCBrenn.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/util/JCTime.h"
#include "render/JCBrennRender.h"

namespace omsa {

const JSClassInfo JSInput::JSCLSINFO = makeJSClassInfo("JSInput");

// Built on the first call and kept for the life of the process, so the posted closures can hold a
// bare this without a liveness check.
JSInput* JSInput::getInstance() {
    static JSInput* const s_pInstance = new JSInput();
    return s_pInstance;
}

// Both lists get the same reserve because they trade storage at each swap; up to 64 touches a
// frame are then appended under the lock without allocating.
JSInput::JSInput() {
    m_pClassInfo = &JSCLSINFO;
    m_vIncomingTouches.reserve(kReservedTouches);
    m_vDeliveryTouches.reserve(kReservedTouches);
}

bool JSInput::activeCall(const inputEvent& e) {
    if (e.type > inputEvent::MAX_TYPE) return false;
    if (e.type <= inputEvent::LAST_TOUCH_TYPE) {
        // A collected touch keeps code, id and position only, not the event name, and returns
        // before the renderer notice below.
        if (m_bTouchMode.load()) {
            std::lock_guard<std::mutex> lock(m_kTouchLock);
            m_vIncomingTouches.push_back({e.code, e.id, e.x, e.y});
            return true;
        }
        // The renderer hears of a start or move at once, on the calling thread, before the script
        // thread has seen the touch.
        if (e.type == inputEvent::TOUCH_START || e.type == inputEvent::TOUCH_MOVE) {
            if (JCBrennRender* render = JCBrenn::s_pBrennRender.get()) render->onTouchStart(tmGetCurms());
        }
    }
    if (IBrennThreadCmdMgr* mgr = threadCmdMgr()) {
        mgr->postToJS([this, e] { onInputCallJSFunction(e); });
    }
    // True says the type was accepted, not that a handler will run: it is returned without a
    // poster too.
    return true;
}

bool JSInput::activeCall(const DeviceMotionEvent& e) {
    if (e.type > inputEvent::MAX_TYPE) return false;
    if (IBrennThreadCmdMgr* mgr = threadCmdMgr()) {
        mgr->postToJS([this, e] { onDeviceMotionCallJSFunction(e); });
    }
    return true;
}

bool JSInput::activeCall(const DeviceOrientationEvent& e) {
    if (IBrennThreadCmdMgr* mgr = threadCmdMgr()) {
        mgr->postToJS([this, e] { onDeviceOrientationCallJSFunction(e); });
    }
    return true;
}

void JSInput::captureScreenCallBack(char* data, int length, int width, int height) {
    // The block belongs to the closure until the script thread has copied it; a closure
    // that is dropped unrun frees it with itself.
    std::shared_ptr<char[]> block(data);
    IBrennThreadCmdMgr* mgr = threadCmdMgr();
    if (mgr == nullptr) return;
    mgr->postToJS([this, block, length, width, height] {
        onCaptureScreenCallJSFunction(block.get(), length, width, height);
    });
}

void JSInput::swapCurrentTouchEvent() {
    std::lock_guard<std::mutex> lock(m_kTouchLock);
    m_vIncomingTouches.swap(m_vDeliveryTouches);
    // After the swap the incoming list holds the previous frame's touches. With A, B incoming and
    // C already delivered, the swap leaves C here, and clearing it keeps a replay of C out of the
    // next frame.
    m_vIncomingTouches.clear();
}

void JSInput::deliverTouchEvents() {
    // Swapping before the runtime check discards touches that no runtime can take, so they don't
    // pile up. The lock is free again before the handlers run, so a slow handler doesn't hold up
    // the producer.
    swapCurrentTouchEvent();
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) return;
    for (const TouchEventInfo& t : m_vDeliveryTouches) {
        runtime->handle(JCScriptRuntime::Handle::TouchEvt).Call(t.code, t.id, "type", t.x, t.y);
    }
}

void JSInput::onInputCallJSFunction(const inputEvent& e) {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) return;
    const char* name = e.name;
    // The type ranges ascend, so testing the upper bound in this order is enough; a type past the
    // last key type calls nothing.
    if (e.type <= inputEvent::LAST_TOUCH_TYPE) {
        runtime->handle(JCScriptRuntime::Handle::TouchEvt).Call(e.code, e.id, name, e.x, e.y);
    } else if (e.type <= inputEvent::LAST_MOUSE_TYPE) {
        runtime->handle(JCScriptRuntime::Handle::MouseEvt).Call(e.code, name, e.x, e.y, e.mouseWord);
    } else if (e.type <= inputEvent::LAST_KEY_TYPE) {
        runtime->handle(JCScriptRuntime::Handle::KeyEvt).Call(name, e.keyCode[1], e.keyCode[0], 0);
    }
}

void JSInput::onDeviceMotionCallJSFunction(const DeviceMotionEvent& e) {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) return;
    // The order is the layout in the shared buffer: acceleration at 0 to 2, with gravity at 3 to
    // 5, rotation rate at 6 to 8, interval at 9, 40 bytes in all. The write must come before the
    // call, which passes only the name.
    const float values[10] = {
        e.accelerationX,
        e.accelerationY,
        e.accelerationZ,
        e.accelerationIncludingGravityX,
        e.accelerationIncludingGravityY,
        e.accelerationIncludingGravityZ,
        e.rotationRateAlpha,
        e.rotationRateBeta,
        e.rotationRateGamma,
        e.interval,
    };
    // Without a shared data buffer of ten floats the values have nowhere to go; the
    // handler is still told, and finds no new values.
    runtime->writeSharedData(values, static_cast<int>(sizeof values));
    const char* name = e.name;
    runtime->handle(JCScriptRuntime::Handle::DeviceMotion).Call(name);
}

void JSInput::onDeviceOrientationCallJSFunction(const DeviceOrientationEvent& e) {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) return;
    const char* name = e.name;
    runtime->handle(JCScriptRuntime::Handle::DeviceMotion).Call(name, e.alpha, e.beta, e.gamma);
}

void JSInput::onCaptureScreenCallJSFunction(char* data, int length, int width, int height) {
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) return;
    // A null block gives a buffer of length 0 whatever length says, so the handler still gets a
    // buffer object.
    JSObjectRef buffer = createJSAB(data, data != nullptr ? length : 0);
    runtime->handle(JCScriptRuntime::Handle::CaptureScreen).Call(buffer, width, height);
}

}  // namespace omsa
