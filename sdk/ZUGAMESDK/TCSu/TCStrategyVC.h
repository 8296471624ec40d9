#pragma once
// The guides list, the first page of the strategy tab ("攻略").
// Its content comes with its own screen; until then it shows an empty page. Main thread.
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCStrategyVC : public TCRefreshViewController {
public:
    const char* className() const override { return "TCStrategyVC"; }
};
