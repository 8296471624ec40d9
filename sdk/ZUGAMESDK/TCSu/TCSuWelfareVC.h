#pragma once
// The welfare tab, "福利": the pages "福利", "活动", "礼包" and "开服" under a bar as wide
// as the view less 64 points. Main thread.
#include "sdk/ZUGAMESDK/TCSu/TCSuPageContainerVC.h"

class TCSuWelfareVC : public TCSuPageContainerVC {
public:
    const char* className() const override { return "TCSuWelfareVC"; }

protected:
    std::string navigationTitle() const override { return "福利"; }
    std::vector<PageEntry> makePages() override;
    double barWidth(double viewWidth) const override { return viewWidth - 64; }
};
