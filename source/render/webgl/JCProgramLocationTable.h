#pragma once
// The map from a WebGL context's script locations to GL uniform and attribute
// locations. A script location below kSlotBase is a GL location already and passes
// unchanged; kSlotBase + k names slot k, which the location commands fill with the GL
// location they looked up; anything else (negative numbers among them) maps to -1,
// which GL ignores. A location command that names a location outside the slots, and a
// use of a location past them, is a script's mistake that would pass unseen: the first
// one of a context is logged. Render thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "common/util/Log.h"

namespace omsa {

// One slot of the table. Only the GL location is read or written.
struct LocEnterValue {
    std::string m_sName;
    uint32_t m_nKey = 0;  // 0: free
    int32_t m_nLocation = 0;
    int32_t m_nRealLocation = 0;
};

class JCProgramLocationTable {
public:
    static constexpr uint32_t kSlotBase = 50000;
    static constexpr int32_t kSlotCount = 4096;

    JCProgramLocationTable() : m_vEntries(static_cast<size_t>(m_nCount)) {}

    // The GL location of a script location: 0 to kSlotBase - 1 unchanged, the slot's
    // stored location (0 while never set) for kSlotBase + k, -1 otherwise.
    int32_t getRealLocation(int32_t location) const {
        const uint32_t u = static_cast<uint32_t>(location);
        if (u < kSlotBase) return location;
        const uint32_t k = u - kSlotBase;
        if (k < static_cast<uint32_t>(m_nCount)) return m_vEntries[k].m_nRealLocation;
        if (location != -1) tellRange(location, "is used");
        return -1;
    }
    // Stores the GL location in the slot of kSlotBase + k; any other location is ignored.
    void setRealLocation(int32_t location, int32_t realLocation) {
        const uint32_t u = static_cast<uint32_t>(location);
        if (u < kSlotBase || u - kSlotBase >= static_cast<uint32_t>(m_nCount)) {
            tellRange(location, "is asked for");
            return;
        }
        m_vEntries[u - kSlotBase].m_nRealLocation = realLocation;
    }

private:
    void tellRange(int32_t location, const char* how) const {
        if (m_bToldRange) return;
        m_bToldRange = true;
        LOGE("JCProgramLocationTable: the uniform or attribute location %d %s, which lies outside %u to %u where "
             "a script's locations are kept: it stands for no location (said once per WebGL context)",
             location, how, kSlotBase, kSlotBase + kSlotCount - 1);
    }

    mutable bool m_bToldRange = false;
    int32_t m_nCount = kSlotCount;
    std::vector<LocEnterValue> m_vEntries;
};

}  // namespace omsa
