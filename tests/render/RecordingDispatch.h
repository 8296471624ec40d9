#pragma once
// A small dispatcher for tests: it follows the rules of every render dispatcher and
// writes what it ran into a shared log, so that tests see the order across dispatchers.
//   0 note   [int value]                        size 8
//   1 text   [int n][n bytes, padded]            size 8 + padded n
//   2 reset  (resets the dispatcher table)       size 4
//   3 delete [int id] (deletes that slot)         size 8
// A record that does not fit in the stream ends the dispatch of that stream.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/util/Log.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"

namespace omsa::test {

class RecordingDispatch : public JCICmdDispatch {
public:
    RecordingDispatch(int id, std::vector<std::string>& log, JCCmdDispathManager* table = nullptr,
                      int* deleted = nullptr)
        : m_nID(id), m_kLog(log), m_pTable(table), m_pDeleted(deleted) {}
    ~RecordingDispatch() override {
        if (m_pDeleted) ++*m_pDeleted;
    }

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& s, int frame) override {
        m_kLog.push_back(std::to_string(m_nID) + ":lost");
        return dispatchRenderCmd(s, frame);
    }

    bool dispatchRenderCmd(JCMemClass& s, int frame) override {
        if (s.m_pBuffer == nullptr || s.m_nReadPos >= s.m_nDataSize) return true;
        if (!cmdRecordFits(s, 4)) return endStream(s);
        const uint32_t cmd = cmdRead<uint32_t>(s, 0);
        const std::string who = std::to_string(m_nID) + ":";
        switch (cmd) {
            case 0: {
                if (!cmdRecordFits(s, 8)) return endStream(s);
                const int v = cmdRead<int32_t>(s, 4);
                s.m_nReadPos += 8;
                m_kLog.push_back(who + "note " + std::to_string(v) + " @" + std::to_string(frame));
                return true;
            }
            case 1: {
                if (!cmdRecordFits(s, 8)) return endStream(s);
                const uint32_t n = cmdRead<uint32_t>(s, 4);
                const uint64_t size = 8ull + cmdPaddedSize(s, n);
                if (!cmdRecordFits(s, size)) return endStream(s);
                m_kLog.push_back(who + "text " + std::string(s.m_pBuffer + s.m_nReadPos + 8, n));
                s.m_nReadPos += static_cast<uint32_t>(size);
                return true;
            }
            case 2: {
                s.m_nReadPos += 4;
                m_kLog.push_back(who + "reset");
                JCCmdDispathManager* table = m_pTable;
                table->reset();  // deletes this dispatcher: nothing of it is used after
                return true;
            }
            case 3: {
                if (!cmdRecordFits(s, 8)) return endStream(s);
                const int id = cmdRead<int32_t>(s, 4);
                s.m_nReadPos += 8;
                m_kLog.push_back(who + "delete " + std::to_string(id));
                m_pTable->deleteCmdDispaths(id);
                return true;
            }
            default:
                LOGE("RecordingDispatch::dispatchRenderCmd wrong command,cmd=%d", static_cast<int>(cmd));
                return true;
        }
    }

private:
    static bool endStream(JCMemClass& s) {
        s.m_nReadPos = s.m_nDataSize;
        return false;
    }

    int m_nID;
    std::vector<std::string>& m_kLog;
    JCCmdDispathManager* m_pTable;
    int* m_pDeleted;
};

// Appends 32-bit words to a stream.
inline void putWords(JCMemClass& s, std::initializer_list<int32_t> words) {
    for (int32_t w : words) s.append(&w, 4);
}

// Appends a counted text (no terminator counted) as the stream's append pads it.
inline void putText(JCMemClass& s, const std::string& text) {
    putWords(s, {static_cast<int32_t>(text.size())});
    s.append(text.data(), static_cast<int>(text.size()));
}

}  // namespace omsa::test
