#pragma once
// The activities list, the second page of the welfare tab ("活动").
// Its content comes with its own screen; until then it shows an empty page. Main thread.
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCActivityVC : public TCRefreshViewController {
public:
    const char* className() const override { return "TCActivityVC"; }
};
