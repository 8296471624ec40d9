#pragma once
// Stands in slot 0 for the public dispatcher in engine tests: it logs each public record
// as "0:<command>" with its arguments — none for 0 (a script thread's start), four floats
// for 16, one float for 23 and one integer for 5, 6, 20, 21, 24 and 29 (the records the
// configuration object, the particle templates and the WebGL objects write).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"

namespace omsa::test {

class PublicRecorder : public JCICmdDispatch {
public:
    explicit PublicRecorder(std::vector<std::string>& log) : m_kLog(log) {}
    bool restartJSThread() override { return true; }
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& s, int frame) override { return dispatchRenderCmd(s, frame); }
    bool dispatchRenderCmd(JCMemClass& s, int) override {
        if (!cmdRecordFits(s, 4)) return true;
        const int32_t cmd = cmdRead<int32_t>(s, 0);
        const bool integers =
            cmd == 5 || cmd == 6 || cmd == 13 || cmd == 14 || cmd == 20 || cmd == 21 || cmd == 24 || cmd == 29;
        const int args = cmd == 16 ? 4 : cmd == 13 ? 2 : cmd == 23 || integers ? 1 : 0;
        if (!cmdRecordFits(s, 4 + 4 * args)) return true;
        std::string entry = "0:" + std::to_string(cmd);
        for (int i = 0; i < args; ++i) {
            const uint32_t at = 4 + 4 * static_cast<uint32_t>(i);
            entry += i ? "," : " ";
            if (integers) {
                entry += std::to_string(cmdRead<int32_t>(s, at));
            } else {
                char number[32];
                std::snprintf(number, sizeof number, "%g", cmdRead<float>(s, at));
                entry += number;
            }
        }
        s.m_nReadPos += 4 + 4 * static_cast<uint32_t>(args);
        m_kLog.push_back(entry);
        return true;
    }

private:
    std::vector<std::string>& m_kLog;
};

}  // namespace omsa::test
