#pragma once
// The input dispatcher: carries input records, device-motion and device-orientation
// records and screen-capture results from the thread that produced them to the script
// thread, where it calls the script's handlers (the runtime's callback handles). Touches
// are posted one by one; in touch mode they are collected instead, and the frame update
// delivers the whole list once per frame. One per process, never deleted; not published
// to scripts.
#include <atomic>
#include <mutex>
#include <vector>

#include "brenn/JCInputEvent.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class IBrennThreadCmdMgr;

class JSInput : public JsObjBase, public JSObjNode {
public:
    static JSInput* getInstance();

    // Any thread. False for a record type above 15; otherwise the record is collected (a
    // touch in touch mode) or posted to the script thread, and true.
    bool activeCall(const inputEvent& e);
    bool activeCall(const DeviceMotionEvent& e);
    bool activeCall(const DeviceOrientationEvent& e);
    // Main thread: takes the block (allocated with new[]; null when length is 0) and
    // posts it to the capture handler.
    void captureScreenCallBack(char* data, int length, int width, int height);

    // The poster to the script thread that records go through, installed by the script
    // runtime when the engine gives it one and taken back when the runtime goes (clear
    // names the one to take back). Without one, records are dropped.
    void setThreadCmdMgr(IBrennThreadCmdMgr* poster) { m_pThreadCmdMgr.store(poster); }
    void clearThreadCmdMgr(IBrennThreadCmdMgr* poster) { m_pThreadCmdMgr.compare_exchange_strong(poster, nullptr); }

    void setTouchMode(bool on) { m_bTouchMode.store(on); }
    bool getTouchMode() const { return m_bTouchMode.load(); }

    // Script thread, by the frame update: the touches collected since the last call
    // become the delivery list, and the incoming list starts empty again (storage is
    // exchanged, not copied).
    void swapCurrentTouchEvent();
    // Script thread, after swapCurrentTouchEvent.
    const std::vector<TouchEventInfo>& getDeliveryTouchEvents() const { return m_vDeliveryTouches; }
    // Script thread: swaps and calls the touch handler for every collected touch in
    // arrival order, with "type" in place of the event name.
    void deliverTouchEvents();

    // The script-thread halves of the entries above.
    void onInputCallJSFunction(const inputEvent& e);
    void onDeviceMotionCallJSFunction(const DeviceMotionEvent& e);
    void onDeviceOrientationCallJSFunction(const DeviceOrientationEvent& e);
    void onCaptureScreenCallJSFunction(char* data, int length, int width, int height);

    // Registers nothing: scripts never see this object.
    void exportJS() {}

    static const JSClassInfo JSCLSINFO;

private:
    JSInput();
    ~JSInput() override = default;
    IBrennThreadCmdMgr* threadCmdMgr() const { return m_pThreadCmdMgr.load(); }

    static constexpr size_t kReservedTouches = 64;

    std::atomic<IBrennThreadCmdMgr*> m_pThreadCmdMgr{nullptr};
    // Written on the script thread ("brennConfig"), read by the touch producer.
    std::atomic<bool> m_bTouchMode{false};
    std::mutex m_kTouchLock;
    std::vector<TouchEventInfo> m_vIncomingTouches;  // guarded by m_kTouchLock
    std::vector<TouchEventInfo> m_vDeliveryTouches;  // script thread, after the swap
};

}  // namespace omsa
