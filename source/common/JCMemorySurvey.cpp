/*
 * Keeps a table of live objects keyed by address and turns it into text reports. Registration and
 * release change the table only while the enable flag is set; the per-class statistics are derived
 * from it and rebuilt from scratch on request. One mutex inside the survey guards both the table
 * and the statistics, while a separate file-level mutex guards creation and deletion of the single
 * instance. The report methods gather their text under the survey's mutex and write the file after
 * releasing it, so registrations never wait for the disk.
 */
#include "common/JCMemorySurvey.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/fileSystem/JCFileSystem.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

// Every report line is formatted in a buffer of this size.
constexpr size_t kLineSize = 1024;

// The local static is built on the first call, so the lock is usable even when another file's
// static initialiser asks for the survey.
std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}

void writeReport(const char* dir, const char* name, std::string& text) {
    // Without a directory the report would land in the file-system root: none is written.
    if (dir == nullptr) return;
    // The name brings its own leading slash, so dir is given without a trailing one: "/tmp/log"
    // and "/memoryStatis.txt" make "/tmp/log/memoryStatis.txt".
    const std::string path = std::string(dir) + name;
    // A failed write is not reported: the survey is a debugging aid.
    writeFileSync1(path.c_str(), text.data(), static_cast<int>(text.size()), 0);
}

// Dividing twice by 1024 turns bytes into binary megabytes: 1572864 gives 1.5.
float megabytes(double bytes) { return static_cast<float>(bytes) / 1024 / 1024; }

}  // namespace

std::atomic<JCMemorySurvey*> JCMemorySurvey::ms_pMemorySurvey{nullptr};

// Double-checked creation: once the survey exists, a call costs one atomic load. The acquire load
// pairs with the release store below, so a thread that sees the pointer also sees the constructed
// object.
JCMemorySurvey* JCMemorySurvey::GetInstance() {
    JCMemorySurvey* survey = ms_pMemorySurvey.load(std::memory_order_acquire);
    if (survey != nullptr) return survey;
    std::lock_guard<std::mutex> hold(instanceLock());
    // Another thread may have created the survey between the first load and the lock, so the
    // pointer is read again. Relaxed order is enough because the mutex already orders the two
    // threads.
    survey = ms_pMemorySurvey.load(std::memory_order_relaxed);
    if (survey == nullptr) {
        survey = new JCMemorySurvey();
        ms_pMemorySurvey.store(survey, std::memory_order_release);
    }
    return survey;
}

void JCMemorySurvey::DelInstance() {
    std::lock_guard<std::mutex> hold(instanceLock());
    // The pointer is cleared before the object is destroyed, so a later GetInstance builds a new
    // survey, with recording off again. Pointers handed out earlier dangle from here on, so no
    // thread may still be using one. Without an instance this deletes null, which does nothing.
    delete ms_pMemorySurvey.exchange(nullptr, std::memory_order_acq_rel);
}

void JCMemorySurvey::newClass(const char* className, int size, void* self, int id) {
    // Objects created while recording is off get no record; if recording is switched on before
    // they die, their release takes the error branch of releaseClass.
    if (!isEnabled()) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    if (m_vRecords.count(self) != 0) {
        LOGI("JCMemorySurvey::newClass error");
        return;
    }
    // A std::string must not be built from a null pointer, so a null class name is stored as an
    // empty one.
    m_vRecords.emplace(self, MemoryRecord{self, id, className != nullptr ? className : "", size});
}

void JCMemorySurvey::releaseClass(const char* className, void* self) {
    if (!isEnabled()) return;
    std::lock_guard<std::mutex> hold(m_kLock);
    // The record is found by address alone; className serves only the log message.
    if (m_vRecords.erase(self) == 0) {
        // The address goes to the %d: its low 32 bits appear.
        LOGI("JCMemorySurvey::releaseClass error className=%s,p_nThis=%d", className != nullptr ? className : "",
             static_cast<int>(reinterpret_cast<uintptr_t>(self)));
    }
}

void JCMemorySurvey::clearAllMemoryStatistics() {
    std::lock_guard<std::mutex> hold(m_kLock);
    m_vStatistics.clear();
}

// The returned entry belongs to the statistics list. The next rebuild or clear destroys it, and
// printMemoryStatis rebuilds too, so the pointer must not be kept across those calls.
JCMemorySurvey::MemoryStatistics* JCMemorySurvey::getMemoryStatistics(const char* className) {
    if (className == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(m_kLock);
    for (const auto& entry : m_vStatistics) {
        if (entry->className == className) return entry.get();
    }
    return nullptr;
}

void JCMemorySurvey::statisticsMemory() {
    std::lock_guard<std::mutex> hold(m_kLock);
    statisticsMemoryLocked();
}

// The caller must hold m_kLock. The mutex is not recursive, so printMemoryStatis, which already
// holds it, calls this method and not statisticsMemory.
void JCMemorySurvey::statisticsMemoryLocked() {
    m_vStatistics.clear();
    for (const auto& [self, record] : m_vRecords) {
        MemoryStatistics* found = nullptr;
        // A linear search by name finds the class's entry. Records A (16 bytes), A (24) and B (8),
        // in address order, give A with count 2 and size 16, and B with count 1 and size 8.
        for (const auto& entry : m_vStatistics) {
            if (entry->className == record.className) {
                found = entry.get();
                break;
            }
        }
        if (found != nullptr) {
            ++found->count;
        } else {
            m_vStatistics.push_back(std::make_unique<MemoryStatistics>(MemoryStatistics{record.className, 1, record.size}));
        }
    }
}

// The enable flag is not consulted, so records gathered before recording was switched off are
// still listed.
void JCMemorySurvey::printMemorySurveyInfo(const char* dir) {
    std::string text;
    {
        std::lock_guard<std::mutex> hold(m_kLock);
        char line[kLineSize];
        for (const auto& [self, record] : m_vRecords) {
            std::snprintf(line, sizeof line, "class=%s,id=%d,this=%ld,size=%d\r\n", record.className.c_str(), record.id,
                          static_cast<long>(reinterpret_cast<intptr_t>(self)), record.size);
            text += line;
        }
    }
    writeReport(dir, kSurveyFile, text);
}

void JCMemorySurvey::printMemoryStatis(const char* dir, int textureBytes, int atlasBytes, int soundBytes,
                                       int imagesNotReleased) {
    std::string text;
    {
        std::lock_guard<std::mutex> hold(m_kLock);
        // The statistics are rebuilt under the same lock that covers the loop, so the report
        // matches the table at one moment.
        statisticsMemoryLocked();
        char line[kLineSize];
        // count * size is taken in 64 bits: many large objects exceed an int.
        int64_t total = 0;
        for (const auto& entry : m_vStatistics) {
            const int64_t countSize = static_cast<int64_t>(entry->count) * entry->size;
            std::snprintf(line, sizeof line, "count=%d\t,class=%s\t,size=%d,countSize=%lld\r\n", entry->count,
                          entry->className.c_str(), entry->size, static_cast<long long>(countSize));
            LOGI("printMemoryStatis size=%d,%s", static_cast<int>(m_vStatistics.size()), line);
            text += line;
            total += countSize;
        }
        std::snprintf(line, sizeof line, "Dynamic Object memory around=%5.2fMB\r\n", megabytes(static_cast<double>(total)));
        LOGI("%s", line);
        text += line;
    }
    // The remaining figures come from the arguments alone, so this part runs without the lock.
    char line[kLineSize];
    std::snprintf(line, sizeof line,
                  "Reserve texture manager size=%5.2fMB,Reserve atlas size=%5.2fMB,Sound size=%5.2fMB,Image no release "
                  "yet=%d\r\n",
                  megabytes(textureBytes), megabytes(atlasBytes), megabytes(soundBytes), imagesNotReleased);
    LOGI("%s", line);
    text += line;
    writeReport(dir, kStatisticsFile, text);
}

void JCMemorySurvey::printAll(const char* dir, int textureBytes, int atlasBytes, int soundBytes, int imagesNotReleased) {
    if (isEnabled()) {
        printMemoryStatis(dir, textureBytes, atlasBytes, soundBytes, imagesNotReleased);
        return;
    }
    LOGE("JCMemorySurvey::printAll error enable=false.");
    LOGE("You can set it by method. 'brenn.config.enableMemorySurvey(true);'");
}

}  // namespace omsa
