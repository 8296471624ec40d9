/*
 * Keeps listeners per event id and calls them in the order they were added. Persistent and
 * once-listeners sit in separate lists, and an order list of tagged indices interleaves them.
 * emit() takes a snapshot under the lock and delivers after releasing it, either directly or by
 * posting to the listener's worker thread, so a listener may itself add, remove or emit.
 */
#include "common/JCEventEmitter.h"

#include <cstdio>
#include <string>

#include "common/JCLogicError.h"
#include "common/JCWorkerThread.h"
#include "common/util/Log.h"

namespace omsa {

void JCEventEmitter::setEventNum(int n) {
    std::lock_guard<std::mutex> lock(m_kLock);
    m_vEvents.resize(static_cast<size_t>(n));
}

int JCEventEmitter::eventNum() {
    std::lock_guard<std::mutex> lock(m_kLock);
    return static_cast<int>(m_vEvents.size());
}

int JCEventEmitter::addEventListener(int eventId, const EventFunc& fn, bool once, JCWorkerThread* thread,
                                     int listenerId) {
    // eventNum() takes the same non-recursive mutex, so this test has to come before the lock
    // below.
    if (eventId < 0 || eventId >= eventNum()) {
        std::printf("监听错误的对象\n");
        std::fflush(stdout);
        throw outOfRange("addEventListener", eventId);
    }
    EvtHandlerPack pack{fn, thread, listenerId, false};
    std::lock_guard<std::mutex> lock(m_kLock);
    EventData& data = m_vEvents[static_cast<size_t>(eventId)];
    // The delivery order tags once-listeners with 0x8000, so each list holds at most 32768.
    if ((once ? data.m_vOnceHandlers.size() : data.m_vHandlers.size()) >= kOnceTag) {
        LOGE("JCEventEmitter::addEventListener too many listeners for event %d", eventId);
        return -1;
    }
    if (once) {
        // The entry is the listener's index in its own list, taken before the push. Adding
        // persistent A, once B, persistent C gives 0, 0x8000, 1.
        data.m_vOrder.push_back(static_cast<uint32_t>(data.m_vOnceHandlers.size()) | kOnceTag);
        data.m_vOnceHandlers.push_back(std::move(pack));
    } else {
        data.m_vOrder.push_back(static_cast<uint32_t>(data.m_vHandlers.size()));
        data.m_vHandlers.push_back(std::move(pack));
    }
    return 0;
}

int JCEventEmitter::on(int eventId, const EventFunc& fn, JCWorkerThread* thread) {
    return addEventListener(eventId, fn, false, thread, kDefaultListenerId);
}

int JCEventEmitter::once(int eventId, const EventFunc& fn, JCWorkerThread* thread) {
    return addEventListener(eventId, fn, true, thread, kDefaultListenerId);
}

bool JCEventEmitter::emit(std::shared_ptr<JCEventBase> event) {
    int eventId = event->m_nID;
    if (eventId < 0 || eventId >= eventNum()) throw outOfRange("emit", eventId);

    std::vector<uint32_t> order;
    std::vector<EvtHandlerPack> persistent;
    std::vector<EvtHandlerPack> onceHandlers;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        EventData& data = m_vEvents[static_cast<size_t>(eventId)];
        if (data.m_vOrder.empty()) return false;
        // The old order goes to this delivery and the new one lists only persistent listeners: 0,
        // 0x8000, 1 leaves 0, 1. Once-listeners are moved out before any call, so a nested emit
        // cannot run them again.
        order.swap(data.m_vOrder);
        data.m_vOrder.reserve(data.m_vHandlers.size());
        for (size_t i = 0; i < data.m_vHandlers.size(); ++i) data.m_vOrder.push_back(static_cast<uint32_t>(i));
        persistent = data.m_vHandlers;
        onceHandlers.swap(data.m_vOnceHandlers);
    }

    for (uint32_t entry : order) {
        std::vector<EvtHandlerPack>& list = (entry & kOnceTag) ? onceHandlers : persistent;
        size_t index = entry & 0x7FFF;
        if (index >= list.size()) continue;
        EvtHandlerPack& pack = list[index];
        if (pack.m_bRemoved) continue;
        if (pack.m_pThread != nullptr) {
            // The posted closure holds its own copies of the function and the event, since the
            // snapshot is gone once emit() returns.
            EventFunc fn = pack.m_Func;
            pack.m_pThread->post([fn, event]() mutable { rewrapEventFunc(fn, event); });
        } else {
            pack.m_Func(event);
        }
    }
    return true;
}

int JCEventEmitter::removeEventListener(int eventId, int listenerId) {
    if (eventId < 0 || eventId >= eventNum()) return 0;
    std::lock_guard<std::mutex> lock(m_kLock);
    EventData& data = m_vEvents[static_cast<size_t>(eventId)];
    for (auto* list : {&data.m_vHandlers, &data.m_vOnceHandlers}) {
        for (EvtHandlerPack& pack : *list) {
            // Marked rather than erased, because erasing would shift the indices held in the order
            // list. Every listener with this id is marked, including all those added by on() and
            // once() when it is the default id. A delivery already under way works from its
            // snapshot and is not affected.
            if (pack.m_nID == listenerId) pack.m_bRemoved = true;
        }
    }
    return 0;
}

void JCEventEmitter::removeEventListener(int eventId) {
    if (eventId < 0 || eventId >= eventNum()) return;
    std::lock_guard<std::mutex> lock(m_kLock);
    EventData& data = m_vEvents[static_cast<size_t>(eventId)];
    data.m_vOrder.clear();
    data.m_vHandlers.clear();
    data.m_vOnceHandlers.clear();
}

// Locks through eventNum(), so it must not be called with the mutex held.
JCLogicError JCEventEmitter::outOfRange(const char* call, int eventId) {
    return JCLogicError(std::string("JCEventEmitter::") + call + " event id " + std::to_string(eventId) +
                        " outside 0.." + std::to_string(eventNum() - 1));
}

void JCEventEmitter::rewrapEventFunc(EventFunc& fn, std::shared_ptr<JCEventBase> event) { fn(event); }

}  // namespace omsa
