#pragma once
// "我的预约": the games the player reserved (Sdkhome/mybookinglist). Main thread.
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuGameListVC.h"

class TCSuMyOrderVC : public TCSuGameListVC {
public:
    const char* className() const override { return "TCSuMyOrderVC"; }

protected:
    std::string listTitle() const override { return "我的预约"; }
    const char* listPath() const override { return SuUserMyOrderURL; }
};
