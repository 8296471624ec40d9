#pragma once
// The launch screen shown over the GL view while the game starts: the bundle's
// LaunchScreen.json ({"background": colour text, "labels": [{"text": ..., "frame":
// [x, y, w, h]}]}) gives its background and its labels. Once a second the labels cycle
// through the tips the script gives, with the loading percentage; the script removes
// the screen when it is ready. Every change of what it shows is written to the event
// log as "launch" {visible, labels, labelsHidden, fontColor, background}.
// Main thread only (the run loop given at creation).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Color.h"
#include "oskit/Label.h"
#include "oskit/RunLoop.h"
#include "oskit/View.h"

class LaunchView : public std::enable_shared_from_this<LaunchView> {
public:
    struct LabelSpec {
        std::string text;
        oskit::Rect frame;
    };
    struct Screen {
        std::string background;
        std::vector<LabelSpec> labels;
    };

    // Reads LaunchScreen.json; false with the reason in error when it cannot be read or
    // is not such an object.
    static bool loadScreen(const std::string& path, Screen& screen, std::string& error);
    // Parses the text of LaunchScreen.json.
    static bool parseScreen(const std::string& text, Screen& screen, std::string& error);

    // The screen with the frame; its one-second tip timer runs on loop, first at once.
    static std::shared_ptr<LaunchView> initWithFrame(const oskit::Rect& frame, const Screen& screen,
                                                     oskit::RunLoop& loop);
    ~LaunchView();
    LaunchView(const LaunchView&) = delete;
    LaunchView& operator=(const LaunchView&) = delete;

    // Removes the view and stops the timer at once.
    void newhide();
    // Removes the view and stops the timer no earlier than 10 seconds after creation.
    void hide();
    void setTips(std::vector<std::string> tips);
    // Clamped to 0..100; with tips, the labels show the current tip with it at once.
    void setPercent(int64_t percent);
    void setFontColor(const std::string& text);
    void setBackgroundColor(const std::string& text);
    void showTextInfo(bool show);

    const std::vector<std::string>& tips() const { return m_vTips; }
    int64_t percent() const { return m_nPercent; }
    int64_t index() const { return m_nIndex; }
    // The background is its view's.
    const oskit::Color& backgroundColor() const { return view->backgroundColor(); }
    const std::vector<std::shared_ptr<oskit::Label>>& labels() const { return m_vLabels; }

    // Writes what the screen shows to the event log when it changed since last time;
    // called by every change and once the view is laid over the GL view.
    void record();

    // The view laid over the GL view.
    std::shared_ptr<oskit::View> view;

private:
    explicit LaunchView(oskit::RunLoop& loop) : m_kLoop(loop) {}
    void tick();
    void removeNow();
    void setLabelTexts(const std::string& text);

    oskit::RunLoop& m_kLoop;
    std::vector<std::shared_ptr<oskit::Label>> m_vLabels;
    std::vector<std::string> m_vTips;
    int64_t m_nPercent = 0;
    int64_t m_nIndex = 0;
    oskit::Color m_kFontColor;
    oskit::Clock::time_point m_kStartTime;
    std::shared_ptr<oskit::Timer> m_pTimer;
    std::shared_ptr<oskit::Timer> m_pHideTimer;
    std::string m_sRecorded;  // the last state written to the event log
};
