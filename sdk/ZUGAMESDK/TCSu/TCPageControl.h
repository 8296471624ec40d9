#pragma once
// A row of dots, one for each page, the current one in its own colour (UIPageControl);
// hidden for a single page when asked. It draws nothing itself here: a dump shows its
// "pages" and "currentPage". Main thread.
#include <nlohmann/json.hpp>

#include <cstddef>

#include "oskit/Color.h"
#include "oskit/DumpFields.h"
#include "oskit/View.h"

class TCPageControl : public oskit::View, public oskit::DumpFields {
public:
    using oskit::View::View;
    const char* className() const override { return "TCPageControl"; }

    size_t numberOfPages() const { return m_nPages; }
    void setNumberOfPages(size_t pages) {
        m_nPages = pages;
        if (m_bHidesForSinglePage) setHidden(pages <= 1);
    }
    size_t currentPage() const { return m_nCurrent; }
    void setCurrentPage(size_t page) { m_nCurrent = page; }
    void setHidesForSinglePage(bool hides) {
        m_bHidesForSinglePage = hides;
        if (hides) setHidden(m_nPages <= 1);
    }
    void setPageIndicatorTintColor(const oskit::Color& color) { m_kDot = color; }
    void setCurrentPageIndicatorTintColor(const oskit::Color& color) { m_kCurrentDot = color; }
    const oskit::Color& pageIndicatorTintColor() const { return m_kDot; }
    const oskit::Color& currentPageIndicatorTintColor() const { return m_kCurrentDot; }

    void dumpFields(nlohmann::ordered_json& node) const override {
        node["pages"] = m_nPages;
        node["currentPage"] = m_nCurrent;
    }

private:
    size_t m_nPages = 0;
    size_t m_nCurrent = 0;
    bool m_bHidesForSinglePage = false;
    oskit::Color m_kDot{1, 1, 1, 0.5};
    oskit::Color m_kCurrentDot{1, 1, 1, 1};
};
