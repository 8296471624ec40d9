#pragma once
// The strategy tab, "攻略": the pages "攻略" and "评论" under a bar 240 points wide.
// Main thread.
#include "sdk/ZUGAMESDK/TCSu/TCSuPageContainerVC.h"

class TCSuStrategyVC : public TCSuPageContainerVC {
public:
    const char* className() const override { return "TCSuStrategyVC"; }

protected:
    std::string navigationTitle() const override { return "攻略"; }
    std::vector<PageEntry> makePages() override;
    double barWidth(double) const override { return 240; }
};
