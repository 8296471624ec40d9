#pragma once
// The comments list, the second page of the strategy tab ("评论").
// Its content comes with its own screen; until then it shows an empty page. Main thread.
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCPingVC : public TCRefreshViewController {
public:
    const char* className() const override { return "TCPingVC"; }
};
