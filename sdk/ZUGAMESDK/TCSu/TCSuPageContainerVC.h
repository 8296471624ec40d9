#pragma once
// The page container of the welfare and strategy tabs: a bar of page buttons (tagged
// 10, 11, ... in page order) over a horizontally paging scroll view. The pages are child
// controllers made with the container; each page's view, and with it its first request,
// is made the first time the page is shown. A tap on a button scrolls to its page; a
// swipe to a page selects its button; a tap on the selected button does nothing. The
// back button leaves the user centre as its account tab does. Main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ScrollView.h"
#include "oskit/ViewController.h"

class TCSuPageContainerVC : public oskit::ViewController, public oskit::ScrollViewDelegate {
public:
    static constexpr double kBarHeight = 36;

    void viewDidLoad() override;

    const std::shared_ptr<oskit::View>& topView();
    const std::shared_ptr<oskit::ScrollView>& scrollView();
    const std::shared_ptr<oskit::Button>& backBtn();
    oskit::Button* nowBtn() const { return m_pNowBtn.lock().get(); }

    void goBack();
    void doBtnClick(oskit::Button& sender);
    void scrollViewDidEndScrollingAnimation(oskit::ScrollView& scroll) override;
    void scrollViewDidEndDecelerating(oskit::ScrollView& scroll) override;

protected:
    struct PageEntry {
        std::string title;
        std::shared_ptr<oskit::ViewController> controller;
    };
    // The navigation title, the pages in order and the bar's width for a view this wide.
    virtual std::string navigationTitle() const = 0;
    virtual std::vector<PageEntry> makePages() = 0;
    virtual double barWidth(double viewWidth) const = 0;

    // Only the pages whose views were made come and go with the container.
    std::vector<std::shared_ptr<oskit::ViewController>> appearanceChildren() const override;

private:
    // Shows the page under the scroll view's offset, making its view the first time.
    void loadShownPage(oskit::ScrollView& scroll);

    std::vector<std::string> m_vTitles;
    std::shared_ptr<oskit::View> m_pTopView;
    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<oskit::Button> m_pBackBtn;
    std::weak_ptr<oskit::Button> m_pNowBtn;
};
