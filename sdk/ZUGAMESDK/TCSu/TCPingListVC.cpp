// The comment lists' common part; see TCPingListVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingListVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Sends the screen's two kinds of request and places the input bar. Both requests start from the
// player's keys and take in a subclass's own, so one code path serves the list and the thread. A
// page goes through the base's loadPage, with a callback that turns the records into models; a
// post goes straight to the network tool.
nlohmann::json TCPingListVC::playerKeys() {
    ShareVale& store = ShareVale::sharedInstance();
    return {{"appid", store.appID().value_or("")},
            {"gid", store.gameID().value_or("")},
            {"username", store.userName().value_or("")},
            {"cpsId", store.chanelid().value_or("")}};
}

// The delegate pointer shares the screen's ownership while pointing at its TCInputViewDelegate
// base. shared_from_this() needs a shared_ptr to own the screen already, so this must not run in a
// constructor.
const std::shared_ptr<TCInputView>& TCPingListVC::inputView() {
    if (!m_pInputView) {
        m_pInputView = TCInputView::create();
        // The bar holds its delegate weakly: the delegate is this screen.
        m_pInputView->setDelegate(std::shared_ptr<TCInputViewDelegate>(shared_from_this(), this));
    }
    return m_pInputView;
}

// In a view 800 high, with a lift of 34 and a bar 50 high, the top is 716 and the lowest 34 stay
// free.
double TCPingListVC::layOutInputView(double lift) {
    const oskit::Rect bounds = view()->bounds();
    const std::shared_ptr<TCInputView>& bar = inputView();
    const double height = bar->heightThatFits();
    const double top = bounds.height - lift - height;
    bar->setFrame({0, top, bounds.width, height});
    return top;
}

void TCPingListVC::inputViewDidClickSendButton(TCInputView& bar) {
    // Taken before the bar is emptied; in the other order the post would carry no text.
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void TCPingListVC::load(bool first) {
    nlohmann::json keys = playerKeys();
    // The subclass's value wins where both have the same key, since update overwrites.
    keys.update(listKeys());
    loadPage(listPath(), keys, first, [this](const nlohmann::json& reply, bool isFirst, Page& page) {
        if (isFirst && TCSuRequest::refused(reply, view().get())) {
            tableViewDidFinishTriggerHeader(true, false);
            return false;
        }
        const nlohmann::json data = JSONValue::at(reply, "c");
        for (const nlohmann::json& dict : arrayAt(data, "lists")) page.items.push_back(TCPingModel::fromJSON(dict));
        page.page = int32Of(JSONValue::at(data, "now_page"));
        page.totalPage = int32Of(JSONValue::at(data, "total_page"));
        return true;
    });
}

void TCPingListVC::doCommitWithText(const std::string& text) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = {{"gid", store.gameID().value_or("")},
                           {"username", store.userName().value_or("")},
                           {"appid", store.appID().value_or("")},
                           {"content", text},
                           {"cpsId", store.chanelid().value_or("")}};
    // The default empty object changes nothing and the post is a comment; the thread's "pid" makes
    // it a reply.
    keys.update(commitKeys());
    // The screen stays until the answer is shown on it.
    auto self = std::static_pointer_cast<TCPingListVC>(shared_from_this());
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SuPingCommitURL, keys,
        [self](const nlohmann::json& reply) {
            QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), self->view().get());
        },
        [self](const std::string&) { QDLMessage::showMessage(std::string(kServerError), self->view().get()); });
}
