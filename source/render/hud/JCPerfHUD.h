#pragma once
// The registry of the performance display's series: 256 slots, a slot's index being the
// series id, and the ids in registration order, which is the drawing order. The engine
// registers three line series at start (0 "PHUD_FRAME_DELAY", 1 "PHUD_RENDER_DELAY",
// 2 "PHUD_JS_DELAY"), the script's configuration four bar series (3 to 6), and scripts
// their own line series through the public commands PerfAddData and PerfUpdateDt.
//
// Process-wide. The script thread feeds series 2 and registers and deletes the bars;
// the render thread feeds the others and draws. One lock serialises every change of the
// slots with the drawing and with the feeding, so a series is never deleted while it is
// fed or drawn, and guards the series' samples too: a frame's samples go in under one
// taking of it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace omsa {

class JCPerfDataRender;
class PerfDataBase;

class JCPerfHUD {
public:
    static constexpr int kMaxSeries = 256;
    static constexpr int kFrameDelay = 0;
    static constexpr int kRenderDelay = 1;
    static constexpr int kJSDelay = 2;
    static constexpr int kRenderBar = 4;
    static constexpr int kGLWaitBar = 6;

    // Sample limit 100, every slot emptied, then series 0, 1 and 2 registered.
    static void init();
    // The line series of id: made (with the name, an empty name by the second form)
    // when the slot is empty, then given the scale, the current sample limit, the colour
    // and extra. Null for an id outside 0 to 255 and for a slot that holds a bar series
    // (both logged).
    static PerfDataBase* addData(int id, int colour, const char* name, float scale, float extra);
    static PerfDataBase* addData(int id, int colour, float scale, float extra);
    // Registers series under its id with the current sample limit. An occupied slot keeps
    // its series and logs; the given one is deleted. The registered series, or null for
    // an id of 256 or more or no series.
    static PerfDataBase* addData(std::unique_ptr<PerfDataBase> series);
    // Deletes the series of id (0 to 255) and takes it out of the drawing order.
    static void delData(int id);
    // The series of id, or null (an id outside 0 to 255 logged). It stays valid until
    // its id is deleted.
    static PerfDataBase* getData(int id);
    // Appends value to the line series of id; an empty slot, or one holding a bar
    // series, is left alone.
    static void updateData(int id, float value);
    // Appends {time, start, end - start} to the bar series of id, when there is one.
    static void addBarData(int id, double time, float start, float end);
    // The samples of one frame, taken in with one taking of the lock.
    struct FrameSamples {
        double time = 0;  // the start of the script's update
        float waitStart = 0, waitEnd = 0, frameDelay = 0, renderDelay = 0;
        // The script's delay, handed over with the frame, when it was.
        std::optional<float> scriptDelay;
        // The render bar's end, when nothing more of the frame follows the samples.
        std::optional<float> renderEnd;
    };
    // The GL wait bar {time, waitStart, waitEnd - waitStart}, the frame delay, the render
    // delay, then the script delay and the render bar {time, waitEnd, renderEnd} when
    // given, each as the calls above would append it.
    static void addFrameData(const FrameSamples& samples);
    // A new script run: the frame times start again.
    static void resetFrame();
    // Draws every series in registration order; the display calls it while drawing.
    static void drawSeries(JCPerfDataRender* render);
    // The ids in drawing order.
    static std::vector<uint16_t> getValidIDs();

    // The start of the script thread's latest update, milliseconds; written by the
    // script thread, read by the renderer.
    static std::atomic<double> m_tmVSYNC;
    // The time of the previous frame, milliseconds; 0 until the first frame.
    static std::atomic<double> m_tmCurRender;
    // The sample limit given to every series when it is registered.
    static std::atomic<int32_t> m_nMaxData;

private:
    // The series read their samples out under the registry's lock.
    friend class PerfData;
    friend class perfBarData;
    // updateData and addBarData for an id in range, with the lock held.
    static void updateLocked(int id, float value);
    static void addBarLocked(int id, double time, float start, float end);

    static std::mutex s_kLock;
    static std::array<std::unique_ptr<PerfDataBase>, kMaxSeries> m_vDatas;
    static std::vector<uint16_t> m_vValidID;
};

}  // namespace omsa
