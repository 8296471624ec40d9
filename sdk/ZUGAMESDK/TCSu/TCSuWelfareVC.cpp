// The welfare tab's pages; see TCSuWelfareVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuWelfareVC.h"

#include "sdk/ZUGAMESDK/TCSu/TCActivityVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCServerVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVC.h"

// Pairs each page title with a newly made controller, so a second call would give four new
// controllers rather than the ones made before.
std::vector<TCSuPageContainerVC::PageEntry> TCSuWelfareVC::makePages() {
    return {{"福利", std::make_shared<TCWelfareVC>()},
            {"活动", std::make_shared<TCActivityVC>()},
            {"礼包", std::make_shared<TCGiftVC>()},
            {"开服", std::make_shared<TCServerVC>()}};
}
