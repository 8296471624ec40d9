#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace omsa {

class JCLogicError;
class JCWorkerThread;

// An event record, handed around by shared pointer. The parameter fields are zeroed
// and no engine event fills them.
struct JCEventBase {
    int m_nID = 0;
    int64_t m_nP64 = 0;
    int m_nP32 = 0;
    bool m_bParam = false;
    int64_t m_nP64b = 0;
    int64_t m_nP64c = 0;

    explicit JCEventBase(int id = 0) : m_nID(id) {}
};

// Listeners per event id, persistent or once, called in the emitting thread or posted
// to a worker thread. The lock is held only while the lists are read or changed, never
// while a listener runs, so a listener may add, remove or emit on the same emitter.
class JCEventEmitter {
public:
    using EventFunc = std::function<void(std::shared_ptr<JCEventBase>)>;

    JCEventEmitter() = default;
    virtual ~JCEventEmitter() = default;

    // Sizes the emitter to ids 0..n-1; called once by the owner.
    void setEventNum(int n);

    // An id outside the emitter's range prints "监听错误的对象" and throws JCLogicError.
    int addEventListener(int eventId, const EventFunc& fn, bool once, JCWorkerThread* thread, int listenerId);
    int on(int eventId, const EventFunc& fn, JCWorkerThread* thread = nullptr);
    int once(int eventId, const EventFunc& fn, JCWorkerThread* thread = nullptr);
    // True when the id had at least one listener entry; an id out of range throws JCLogicError.
    bool emit(std::shared_ptr<JCEventBase> event);
    int removeEventListener(int eventId, int listenerId);
    void removeEventListener(int eventId);
    static void rewrapEventFunc(EventFunc& fn, std::shared_ptr<JCEventBase> event);

private:
    static constexpr uint32_t kOnceTag = 0x8000;
    static constexpr int kDefaultListenerId = 0;

    struct EvtHandlerPack {
        EventFunc m_Func;
        JCWorkerThread* m_pThread = nullptr;
        int m_nID : 31;
        bool m_bRemoved : 1;
    };
    struct EventData {
        std::vector<uint32_t> m_vOrder;
        std::vector<EvtHandlerPack> m_vHandlers;
        std::vector<EvtHandlerPack> m_vOnceHandlers;
    };

    int eventNum();
    JCLogicError outOfRange(const char* call, int eventId);

    std::vector<EventData> m_vEvents;
    std::mutex m_kLock;
};

}  // namespace omsa
