/*
 * Keeps the performance series in one static table: the slot array owns them, and a separate id
 * list holds the order they are drawn in. Calls that take an id check it first, because it indexes
 * the array directly, then lock and work on the slot. The feeding calls share two helpers that
 * expect the lock to be held already. A sample for an empty slot is dropped, so a series has to be
 * registered before it is fed.
 */
#include "render/hud/JCPerfHUD.h"

#include <algorithm>
#include <utility>

#include "common/util/Log.h"
#include "render/hud/PerfData.h"
#include "render/hud/perfBarData.h"

namespace omsa {

std::atomic<double> JCPerfHUD::m_tmVSYNC{0};
std::atomic<double> JCPerfHUD::m_tmCurRender{0};
std::atomic<int32_t> JCPerfHUD::m_nMaxData{100};
std::mutex JCPerfHUD::s_kLock;
std::array<std::unique_ptr<PerfDataBase>, JCPerfHUD::kMaxSeries> JCPerfHUD::m_vDatas;
std::vector<uint16_t> JCPerfHUD::m_vValidID;

namespace {
bool inRange(int id) { return id >= 0 && id < JCPerfHUD::kMaxSeries; }
}  // namespace

void JCPerfHUD::init() {
    // Set before the addData calls below, which hand this limit to the series they register.
    m_nMaxData = 100;
    {
        // The lock ends with this block because addData takes the same non-recursive mutex;
        // calling it with the lock held would deadlock.
        std::lock_guard<std::mutex> hold(s_kLock);
        for (auto& slot : m_vDatas) slot.reset();
        m_vValidID.clear();
    }
    addData(kFrameDelay, static_cast<int>(0x55ffffff), "PHUD_FRAME_DELAY", 1.f, 0.f);
    addData(kRenderDelay, static_cast<int>(0x55ff0000), "PHUD_RENDER_DELAY", 1.f, 0.f);
    addData(kJSDelay, static_cast<int>(0xff00ff00), "PHUD_JS_DELAY", 1.f, 0.f);
}

PerfDataBase* JCPerfHUD::addData(int id, int colour, const char* name, float scale, float extra) {
    if (!inRange(id)) {
        LOGE("CPerfHUD::AddData超出最大数量 max=%d,cur=%d", kMaxSeries, id);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(s_kLock);
    std::unique_ptr<PerfDataBase>& slot = m_vDatas[static_cast<size_t>(id)];
    // Only a newly made series adds its id to the list, so registering an id again keeps its place
    // in the drawing order and its first name, and the list never gets the id twice.
    if (!slot) {
        slot = std::make_unique<PerfData>(id, static_cast<uint32_t>(colour), name);
        m_vValidID.push_back(static_cast<uint16_t>(id));
    }
    if (slot->m_eKind != PerfDataBase::LINE) {
        // A bar series is fed by the engine with records of its own kind; a script's
        // line settings must not be written over it.
        LOGE("JCPerfHUD::addData the series %d is a bar series", id);
        return nullptr;
    }
    auto* line = static_cast<PerfData*>(slot.get());
    line->m_fScale = scale;
    line->setMaxDataNum(m_nMaxData);
    line->m_nColor = static_cast<uint32_t>(colour);
    line->m_fExtra = extra;
    return line;
}

PerfDataBase* JCPerfHUD::addData(int id, int colour, float scale, float extra) {
    return addData(id, colour, "", scale, extra);
}

PerfDataBase* JCPerfHUD::addData(std::unique_ptr<PerfDataBase> series) {
    if (!series) return nullptr;
    // Done before the lock is taken, as the series still belongs to this call alone.
    series->setMaxDataNum(m_nMaxData);
    const int id = series->m_nID;
    // The id is an unsigned 16-bit field, so there is no lower bound to test: -1 given to the
    // series' constructor is stored as 65535 and refused here.
    if (id >= kMaxSeries) {
        LOGE("CPerfHUD::AddData超出最大数量 max=%d,cur=%d", kMaxSeries, id);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(s_kLock);
    std::unique_ptr<PerfDataBase>& slot = m_vDatas[static_cast<size_t>(id)];
    if (slot) {
        LOGE("已经存在数据了 %d , %s", id, slot->m_sName.c_str());
        return slot.get();
    }
    slot = std::move(series);
    m_vValidID.push_back(static_cast<uint16_t>(id));
    return slot.get();
}

void JCPerfHUD::delData(int id) {
    if (!inRange(id)) return;
    // Declared outside the locked block so that the series is destroyed after the mutex is
    // released and its destructor does not hold up feeding or drawing.
    std::unique_ptr<PerfDataBase> gone;
    {
        std::lock_guard<std::mutex> hold(s_kLock);
        gone = std::move(m_vDatas[static_cast<size_t>(id)]);
        m_vValidID.erase(std::remove(m_vValidID.begin(), m_vValidID.end(), static_cast<uint16_t>(id)),
                         m_vValidID.end());
    }
}

PerfDataBase* JCPerfHUD::getData(int id) {
    if (!inRange(id)) {
        LOGE("JCPerfHUD::getData超出最大数量 max=%d,cur=%d", kMaxSeries, id);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(s_kLock);
    return m_vDatas[static_cast<size_t>(id)].get();
}

void JCPerfHUD::updateData(int id, float value) {
    if (!inRange(id)) {
        LOGE("JCPerfHUD::updateData超出最大数量 max=%d,cur=%d", kMaxSeries, id);
        return;
    }
    std::lock_guard<std::mutex> hold(s_kLock);
    updateLocked(id, value);
}

void JCPerfHUD::addBarData(int id, double time, float start, float end) {
    if (!inRange(id)) return;
    std::lock_guard<std::mutex> hold(s_kLock);
    addBarLocked(id, time, start, end);
}

void JCPerfHUD::addFrameData(const FrameSamples& samples) {
    std::lock_guard<std::mutex> hold(s_kLock);
    addBarLocked(kGLWaitBar, samples.time, samples.waitStart, samples.waitEnd);
    updateLocked(kFrameDelay, samples.frameDelay);
    updateLocked(kRenderDelay, samples.renderDelay);
    if (samples.scriptDelay) updateLocked(kJSDelay, *samples.scriptDelay);
    if (samples.renderEnd) addBarLocked(kRenderBar, samples.time, samples.waitEnd, *samples.renderEnd);
}

void JCPerfHUD::updateLocked(int id, float value) {
    PerfDataBase* series = m_vDatas[static_cast<size_t>(id)].get();
    // static_cast makes no run-time check, so the kind test is what keeps a bar series from being
    // used as a PerfData.
    if (series != nullptr && series->m_eKind == PerfDataBase::LINE) static_cast<PerfData*>(series)->updateData(value);
}

void JCPerfHUD::addBarLocked(int id, double time, float start, float end) {
    PerfDataBase* series = m_vDatas[static_cast<size_t>(id)].get();
    if (series != nullptr && series->m_eKind == PerfDataBase::BAR) static_cast<perfBarData*>(series)->addData(time, start, end);
}

void JCPerfHUD::resetFrame() {
    m_tmVSYNC = 0;
    m_tmCurRender = 0;
}

void JCPerfHUD::drawSeries(JCPerfDataRender* render) {
    // Held for the whole pass, so a drawData must read its samples directly: getSamples would lock
    // the same mutex again and deadlock.
    std::lock_guard<std::mutex> hold(s_kLock);
    for (uint16_t id : m_vValidID) {
        if (PerfDataBase* series = m_vDatas[id].get()) series->drawData(render);
    }
}

std::vector<uint16_t> JCPerfHUD::getValidIDs() {
    std::lock_guard<std::mutex> hold(s_kLock);
    // The copy is made under the lock, so the caller can walk it while series are added or
    // deleted.
    return m_vValidID;
}

}  // namespace omsa
