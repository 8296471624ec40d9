#pragma once
// A drop-down menu: a title with an arrow beside it; a tap on it opens the list of
// options under it (each a row of the given height), a tap on an option closes the
// list, makes the option the title and hands its index to the select block. A tap on
// the title while the list is open closes it. The open list lies on the root of the
// menu's view tree (the window), so that it covers what is below the menu and takes the
// touches there. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/View.h"

class TCDropMenu : public oskit::View {
public:
    static constexpr double kArrowSize = 15;
    static constexpr double kTitleInset = 15;

    // Use make(): the menu's buttons hold it weakly.
    static std::shared_ptr<TCDropMenu> make(const oskit::Rect& frame);
    ~TCDropMenu() override;
    const char* className() const override { return "TCDropMenu"; }

    void setTitle(const std::string& title);
    const std::string& title() const { return m_pTitleL->text(); }
    void setOptions(std::vector<std::string> titles, double rowHeight);
    const std::vector<std::string>& options() const { return m_vOptions; }
    void setSelectBlock(std::function<void(size_t index)> block) { m_fnSelect = std::move(block); }

    const std::shared_ptr<oskit::Label>& titleL() const { return m_pTitleL; }
    const std::shared_ptr<oskit::ImageView>& arrowView() const { return m_pArrow; }
    // The open list; null while closed.
    const std::shared_ptr<oskit::View>& listView() const { return m_pList; }
    bool isOpen() const { return m_pList != nullptr; }
    void open();
    void close();
    void choose(size_t index);

private:
    explicit TCDropMenu(const oskit::Rect& frame);

    std::shared_ptr<oskit::Button> m_pTitleBtn;
    std::shared_ptr<oskit::Label> m_pTitleL;
    std::shared_ptr<oskit::ImageView> m_pArrow;
    std::vector<std::string> m_vOptions;
    double m_dRowHeight = 30;
    std::shared_ptr<oskit::View> m_pList;
    std::function<void(size_t)> m_fnSelect;
};
