#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace omsa {

// A debugging registry of the live native objects behind script objects. Each instance
// registers itself with its class name and a nominal size while recording is on; on
// request the survey writes per-class counts and sizes to text files. Recording is off
// until the script switches it on, and while off every call costs one flag test.
class JCMemorySurvey {
public:
    struct MemoryRecord {
        void* self;
        int id;
        std::string className;
        int size;  // nominal, given by the class
    };
    struct MemoryStatistics {
        std::string className;
        int count;
        int size;  // the size of the first object of the class in address order
    };

    // The process-wide survey, created with recording off when missing.
    static JCMemorySurvey* GetInstance();
    static void DelInstance();

    void setEnable(bool enable) { m_bEnable.store(enable, std::memory_order_relaxed); }
    bool isEnabled() const { return m_bEnable.load(std::memory_order_relaxed); }

    // While recording: adds a record for self; an address already registered keeps its
    // old record and is logged.
    void newClass(const char* className, int size, void* self, int id);
    // While recording: drops the record of self; an unknown address is logged.
    void releaseClass(const char* className, void* self);

    void clearAllMemoryStatistics();
    // The statistics entry of className, or null.
    MemoryStatistics* getMemoryStatistics(const char* className);
    // Rebuilds the statistics from the live records.
    void statisticsMemory();

    // One line per live object, in address order, to dir + "/memorySurvey.txt".
    void printMemorySurveyInfo(const char* dir);
    // The per-class statistics and the totals to dir + "/memoryStatis.txt".
    void printMemoryStatis(const char* dir, int textureBytes, int atlasBytes, int soundBytes, int imagesNotReleased);
    // printMemoryStatis while recording; otherwise logs how to switch recording on and
    // writes nothing.
    void printAll(const char* dir, int textureBytes, int atlasBytes, int soundBytes, int imagesNotReleased);

    static constexpr const char* kStatisticsFile = "/memoryStatis.txt";
    static constexpr const char* kSurveyFile = "/memorySurvey.txt";

private:
    JCMemorySurvey() = default;
    void statisticsMemoryLocked();

    static std::atomic<JCMemorySurvey*> ms_pMemorySurvey;

    // Objects register from the script thread; the lock keeps a registration from any
    // other thread safe too.
    std::mutex m_kLock;
    std::map<void*, MemoryRecord> m_vRecords;
    std::vector<std::unique_ptr<MemoryStatistics>> m_vStatistics;
    std::atomic<bool> m_bEnable{false};
};

}  // namespace omsa
