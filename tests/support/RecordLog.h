#pragma once
// A dispatcher for tests that stands in a slot of the dispatcher table and logs each
// record it is given, read by its stream's command list, as "<slot>:<command>" and the
// arguments: " a,b,c" with integers as integers, floats as %g, texts as they are and
// counted bytes as their count. It reads and drops records as the real dispatchers do.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "render/JCCmdReader.h"
#include "render/JCICmdDispatch.h"
#include "render/JCPublicCmd.h"

namespace omsa_test {

class RecordLog : public omsa::JCICmdDispatch {
public:
    RecordLog(std::vector<std::string>& log, int slot = 0, const omsa::JCCmdStream& stream = omsa::kPublicStream)
        : m_kLog(log), m_nSlot(slot), m_kStream(stream) {}

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmdWhenLostedDevice(omsa::JCMemClass& s, int frame) override {
        return dispatchRenderCmd(s, frame);
    }
    bool dispatchRenderCmd(omsa::JCMemClass& s, int) override {
        omsa::JCCmdReader r;
        if (!omsa::JCCmdReader::take(s, m_kStream, r)) return true;
        m_kLog.push_back(std::to_string(m_nSlot) + ":" + std::to_string(r.cmd()) +
                         arguments(r, m_kStream.m_pCmds[r.cmd()].m_sArgs));
        return true;
    }

    static std::string arguments(omsa::JCCmdReader& r, std::string_view args) {
        std::string out;
        std::vector<int32_t> counts;
        size_t used = 0;
        omsa::cmdForEachArg(args, [&](char type, uint32_t count, std::string_view) {
            for (uint32_t k = 0; k < count; ++k) {
                if (omsa::cmdIsArray(type)) {
                    const int32_t n = used < counts.size() ? counts[used++] : 0;
                    for (int32_t e = 0; e < n; ++e) add(out, type == 'F' ? number(r.f()) : std::to_string(r.u()));
                    continue;
                }
                switch (type) {
                    case 'n': counts.push_back(r.i()); add(out, std::to_string(counts.back())); break;
                    case 'i': add(out, std::to_string(r.i())); break;
                    case 'u': add(out, std::to_string(r.u())); break;
                    case 'f': add(out, number(r.f())); break;
                    case 'h': add(out, std::to_string(r.h())); break;
                    case 'l': add(out, std::to_string(r.l())); break;
                    case 't': add(out, r.text()); break;
                    default: add(out, "[" + std::to_string(r.bytes().m_nSize) + "]"); break;
                }
            }
        });
        return out;
    }

private:
    static void add(std::string& out, const std::string& value) {
        out += out.empty() ? " " : ",";
        out += value;
    }
    static std::string number(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    std::vector<std::string>& m_kLog;
    const int m_nSlot;
    const omsa::JCCmdStream& m_kStream;
};

}  // namespace omsa_test
