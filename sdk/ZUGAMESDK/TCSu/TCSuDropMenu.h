#pragma once
// The records screen's drop-down filter ("menu"): a 100 by 30 title with a turning
// arrow; a tap opens the option list below it, in front of the screen ("menuList"), and
// a tap on an option closes the list, shows that option as the title and reports its
// index. The options come from the data source (count, titles, heights), asked each time
// the list opens. The data source is held weakly; the list goes with the control.
// Main thread.
#include <cstddef>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/View.h"

class TCSuDropMenu;

class TCSuDropMenuDataSource {
public:
    virtual ~TCSuDropMenuDataSource() = default;
    virtual size_t numberOfRowsInMenu(TCSuDropMenu& menu) = 0;
    virtual std::string titleForRowInMenu(TCSuDropMenu& menu, size_t row) = 0;
    virtual double heightForRowInMenu(TCSuDropMenu& menu, size_t row) = 0;
    virtual void didSelectRowInMenu(TCSuDropMenu& menu, size_t row) = 0;
};

class TCSuDropMenu : public oskit::View {
public:
    static std::shared_ptr<TCSuDropMenu> create(const oskit::Rect& frame);
    ~TCSuDropMenu() override;
    const char* className() const override { return "TCSuDropMenu"; }

    void setDataSource(std::weak_ptr<TCSuDropMenuDataSource> source) { m_pSource = std::move(source); }
    std::string title() const { return m_pTitleBtn->currentTitle(); }
    void setTitle(const std::string& title);
    bool isOpen() const { return m_pList != nullptr; }
    // Opens the list, or closes it when it is open.
    void toggle();
    void close();
    // The option at the row was chosen.
    void select(size_t row);
    void setHidden(bool hidden) override;

private:
    explicit TCSuDropMenu(const oskit::Rect& frame) : oskit::View(frame) {}

    std::weak_ptr<TCSuDropMenuDataSource> m_pSource;
    std::shared_ptr<oskit::Button> m_pTitleBtn;
    std::shared_ptr<oskit::ImageView> m_pArrow;
    std::shared_ptr<oskit::View> m_pList;  // while open
};
