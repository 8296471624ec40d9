#pragma once
// Stands in for UITabBarController: pages of which the chosen one shows, above a tab
// bar of one button a page (the whole view while the bar is hidden, as a pushed page
// that hides it is shown) (its tab bar item's title and image; the selected image and
// the tint colour on the chosen one), the buttons named "tab0", "tab1", ... in order. Choosing a tab moves the appearance callbacks from
// the page before to the new one, at once. Main thread only.
#include <memory>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ViewController.h"

namespace oskit {

class TabBarController : public ViewController {
public:
    static constexpr double kBarHeight = 49;

    const char* className() const override { return "TabBarController"; }
    bool isScreen() const override { return false; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    // The pages; the first is chosen.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    size_t selectedIndex() const { return m_nSelected; }
    // An index past the pages is ignored.
    void setSelectedIndex(size_t index);
    ViewController* selectedViewController() const;

    const Color& tintColor() const { return m_kTint; }
    void setTintColor(const Color& color);
    // The bar along the bottom, with one button a page.
    const std::shared_ptr<View>& tabBar();
    // Hides or shows the bar; the chosen page takes the view's whole height while it is
    // hidden, and ends above it while it shows.
    void setTabBarHidden(bool hidden);
    // The bar's shadow line (its shadowImage): the image stretched along the bar's upper
    // edge, just above it, at the image's height; none unless set.
    void setBarShadowImage(std::shared_ptr<const Image> image);

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    void layOutBar();
    // Where the chosen page lies: above the bar, or the whole view without it.
    Rect pageFrame();
    void layOutPage();

    std::shared_ptr<View> m_pBar;
    std::shared_ptr<const Image> m_pBarShadow;
    size_t m_nSelected = 0;
    Color m_kTint{0, 122 / 255.0, 1, 1};
};

}  // namespace oskit
