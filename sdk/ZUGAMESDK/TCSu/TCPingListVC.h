#pragma once
// What the comment list and a comment's thread share: their pages of comments (records
// under "c": "lists", "now_page", "total_page") and posting to the comment forum through
// the input bar along their bottom: "发送" takes the bar's text, empties the bar and
// posts the text.
// A first page whose "a" is not 1 shows its "b" and ends the load without touching the
// rows; a next page is taken as it comes (one without "c" adds nothing and sets the page
// to 0). Posting sends the text as it is, even empty, and shows the server's "b"
// whatever it says, or "服务器错误" when the server cannot be reached; nothing is
// reloaded. Rows are as high as their text needs. Main thread.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/ZUGAMESDK/TCSu/TCInputView.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

class TCPingListVC : public TCRefreshViewController, public TCInputViewDelegate {
public:
    static constexpr const char* kServerError = "服务器错误";

    // The input bar, made on first use with this screen as its delegate.
    const std::shared_ptr<TCInputView>& inputView();
    void inputViewDidClickSendButton(TCInputView& bar) override;

    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

    // Posts the text as a comment, or a reply to the thread's comment.
    void doCommitWithText(const std::string& text);

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return dataSource().size(); }

protected:
    // The path of the list and the keys that pick it (the player's are added).
    virtual const char* listPath() const = 0;
    virtual nlohmann::json listKeys() const = 0;
    // What a post adds to the player's keys and the text.
    virtual nlohmann::json commitKeys() const { return nlohmann::json::object(); }
    // The player, the game and the channel, as every comment request names them.
    static nlohmann::json playerKeys();
    // Puts the input bar along the bottom of the view, lifted by lift, as high as it
    // asks; answers its top.
    double layOutInputView(double lift);

private:
    void load(bool first);

    std::shared_ptr<TCInputView> m_pInputView;
};
