// The strategy tab's pages; see TCSuStrategyVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuStrategyVC.h"

#include "sdk/ZUGAMESDK/TCSu/TCPingVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCStrategyVC.h"

// Makes both pages anew on each call, "攻略" first, each paired with the title it goes under.
std::vector<TCSuPageContainerVC::PageEntry> TCSuStrategyVC::makePages() {
    return {{"攻略", std::make_shared<TCStrategyVC>()}, {"评论", std::make_shared<TCPingVC>()}};
}
