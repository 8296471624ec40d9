#pragma once
// One series of the performance display: an id (its slot in the registry, JCPerfHUD),
// a colour 0xAARRGGBB, a name, the number of samples it keeps and the vertical scale in
// graph pixels per sample unit. The line and bar series derive from it.
#include <cstdint>
#include <string>

namespace omsa {

class JCPerfDataRender;

class PerfDataBase {
public:
    enum Kind : uint8_t { LINE, BAR };

    PerfDataBase(Kind kind, int id, uint32_t colour, const char* name, float scale = 1.f)
        : m_nID(static_cast<uint16_t>(id)), m_nColor(colour), m_sName(name ? name : ""), m_fScale(scale), m_eKind(kind) {}
    virtual ~PerfDataBase() = default;
    PerfDataBase(const PerfDataBase&) = delete;
    PerfDataBase& operator=(const PerfDataBase&) = delete;

    // Draws the series into the display; render thread, with the display's program in use.
    virtual void drawData(JCPerfDataRender*) {}
    // The number of samples kept; the registry sets it when it registers the series.
    virtual void setMaxDataNum(int n) { m_nMaxDataNum = static_cast<uint16_t>(n); }
    int getMaxDataNum() const { return m_nMaxDataNum; }

    uint16_t m_nID;
    uint32_t m_nColor;
    std::string m_sName;
    uint16_t m_nMaxDataNum = 100;
    float m_fScale;
    // Which of the two series kinds this is (PerfData or perfBarData).
    const Kind m_eKind;
};

}  // namespace omsa
