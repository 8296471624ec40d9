#pragma once
// A segmented bar: items side by side (tagged 1000 + i) with separators between them,
// the selected one in its own colours; a tap selects an item and tells the delegate.
// Main thread.
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/View.h"

class TCTab;

class TCTabDelegate {
public:
    virtual ~TCTabDelegate() = default;
    virtual void tabDidSelectedItemNumber(TCTab& tab, int index) = 0;
};

class TCTab : public oskit::View {
public:
    static constexpr int kItemTag = 1000;

    // The bar, clipping, with a border of the line's width and colour.
    static std::shared_ptr<TCTab> create(const oskit::Rect& frame, double lineWidth, const oskit::Color& lineColor);
    const char* className() const override { return "TCTab"; }

    // Held weakly.
    void setDelegate(const std::shared_ptr<TCTabDelegate>& delegate) { m_pDelegate = delegate; }

    // One item a title, equally wide; the item at selectItemNumber selected.
    void setItemsWithTitle(const std::vector<std::string>& titles, const oskit::Color& normalItemColor,
                           const oskit::Color& selectItemColor, const oskit::Color& normalTitleColor,
                           const oskit::Color& selectTitleColor, double titleTextSize, int selectItemNumber);
    // An item's action: it is selected and the delegate is told.
    void clickedButton(oskit::Button& sender);
    // Selects the item without telling the delegate.
    void setTabStateIndex(int index);

    double lineWidth() const { return m_dLineWidth; }
    const oskit::Color& lineColor() const { return m_kLineColor; }

private:
    TCTab(const oskit::Rect& frame, double lineWidth, const oskit::Color& lineColor);
    void recolour(int selectedTag);

    double m_dLineWidth;
    oskit::Color m_kLineColor;
    oskit::Color m_kNormalItemColor, m_kSelectItemColor, m_kNormalTitleColor, m_kSelectTitleColor;
    std::weak_ptr<TCTabDelegate> m_pDelegate;
};
