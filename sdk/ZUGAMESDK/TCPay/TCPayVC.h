#pragma once
// The cashier: the platform's payment screen for one game order, in a window of its own
// above the game and the status bar (level status bar + 1, the key window until it
// closes), the helper button hidden while it shows. It lists the pay ways the server offers
// (PayBillionv2/getPayWayios), shows the list price struck through, the amount to pay after the player's discount, the
// billion subsidy or a voucher, and pays with platform coins, cash coupons, star coins or the wallet on the platform
// server, or through the Alipay app or the WeChat pay page (TCPayWay). Other ways are listed and pay nothing: a tap on
// one says so ("暂不支持该支付方式"), as does a tap with no way selected
// ("请选择支付方式"), each with a log line.
//
// Outcomes reach the opener on the main thread; money is always the order's amount:
// - coins, cash coupons, star coins, wallet: success(the reply's "c") when the server
//   took the order, and the cashier closes; a refusal shows its message and reports
//   failure(message, the reply's "z"), "501" when the server was not reached, "3" for
//   the wallet ("数据格式错误" for a refusal without a readable message); the cashier
//   stays open for another try;
// - Alipay and WeChat: an order the server would not create reports
//   failure("无法通知服务器", "3"), an order that needs no payment ("11") shows the
//   notice as paid; otherwise the result notice shows. What the Alipay app or the
//   return from WeChat says is only a hint: the notice reads "支付中..." while the
//   cashier asks the server (Pay/getUserSuccess with the user and this order's number
//   "x", at once and then every 2 s, 31 times by 60 s) whether this order was paid. Only
//   the server's "z" 1 turns it into success ("充值成功" for Alipay, "支付成功" for
//   WeChat); until then the notice's buttons report failure(status, "1");
// - the back button closes the cashier and reports nothing;
// - an amount that is not digits with at most one "." shows "金额格式异常" on the top
//   window; the cashier does not open and nothing is reported.
// The cashier holds its order; one opening's outcomes reach that opening's callbacks.
// Main thread; callbacks of requests, of the payment clients, of the pay page and of
// the notice hold the cashier weakly.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/ActivityIndicator.h"
#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/RunLoop.h"
#include "oskit/TableView.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsModel.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayError.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayNoticeView.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayWay.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseVC.h"

class TCPayVC : public TCBaseVC, public oskit::TableViewDataSource, public oskit::TableViewDelegate {
public:
    using Success = std::function<void(const std::string& message, const std::string& money)>;
    using Failed = std::function<void(const std::string& message, const std::string& code, const std::string& money)>;

    static constexpr double kPollSeconds = 2;
    static constexpr int kPollCount = 30;  // ticks after the first

    // Opens the cashier for the order (every value a text) unless the amount is not
    // well formed.
    static void loadToPayVCWithroleid(const std::string& roleid, const std::string& ServiceID,
                                      const std::string& aliPayMoney, const std::string& cpExtend,
                                      const std::string& productName, const std::string& productDesc, Success success,
                                      Failed faild);
    // The cashier on screen; null when none is open or it is closing.
    static std::shared_ptr<TCPayVC> current();

    ~TCPayVC() override;
    const char* className() const override { return "TCPayVC"; }
    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }

    // Storyboard actions.
    void doBillionBtnClick();
    void goToCoupons();
    void doPay();
    // Closes the cashier; reports nothing.
    void popAction() override;

    // The result poll.
    void loadTimer();
    void pause();
    void resume() { loadTimer(); }
    void payWithFree();

    size_t numberOfRowsInSection(oskit::TableView&, size_t) override;
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) override;
    void didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) override;

    const nlohmann::json& dataSource() const { return m_kData; }
    int64_t selectedIndex() const { return m_nSelected; }
    TCPayWay payStyle() const { return m_nPayStyle; }
    double finalDiscount() const { return m_dFinalDiscount; }
    bool isShowCoupon() const { return m_bShowCoupon; }
    const std::shared_ptr<oskit::Window>& keyWindow() const { return m_pKeyWindow; }
    oskit::Label& moneyL() { return *m_pMoneyL; }
    oskit::Label& realMoneyL() { return *m_pRealMoneyL; }
    oskit::Label& discountL() { return *m_pDiscountL; }
    oskit::Button& couponBtn() { return *m_pCouponBtn; }
    oskit::Button& billionBtn() { return *m_pBillionBtn; }
    oskit::Button& payBtn() { return *m_pPayBtn; }
    oskit::TableView& tableView() { return *m_pTable; }
    // Made on first use.
    const std::shared_ptr<TCPayNoticeView>& noticeView();
    const std::shared_ptr<oskit::View>& coverView();

private:
    // The order the cashier was opened for; amounts are texts in yuan.
    struct Order {
        std::string roleId, serviceId, money, couponsMoney, realCouponsMoney, cpExtend, productName, productDesc;
        std::optional<std::string> couponsId;
        Success success;
        Failed failed;
    };

    void initUI();
    void loadData();
    void layOut();
    void takePayWays(const nlohmann::json& reply);
    void setPayViewWithPayStyle(TCPayWay way, bool supportsBillion);
    void setLinePrice(const std::string& price);
    void applySelectedWay();
    const nlohmann::json* selectedWay() const;
    bool selectedWaySupportsBillion() const;
    void message(const std::string& text);
    // The notice on the cover on the top window.
    void showNotice();
    // The notice reads "支付中..." until the poll confirms the order; confirmed is the
    // status it then reports.
    void awaitConfirmation(const std::string& confirmed);
    void pollOnce();
    void destoryWindow();
    void useCoupon(const std::shared_ptr<TCCouponsModel>& model);
    void reportSuccess(const std::string& message);
    void reportFailure(const std::string& message, const std::string& code);
    // Paying, one way at a time: the order's values for the way, the platform server's
    // ways, the Alipay app and the WeChat page, and the outcomes.
    TCPayAPI::Order orderFor(TCPayWay way) const;
    void payFromBalance(TCPayWay way);
    void payByAlipay(TCPayWay way);
    void openAlipay(const std::shared_ptr<AlipayInfo>& info, const std::string& number);
    void payByWeChat(TCPayWay way);
    void openWeChatPage(const std::string& url, const std::string& number);
    void paid(const nlohmann::json& message);
    void refused(const nlohmann::json& message, const std::string& code);
    void orderNotCreated(const nlohmann::json& message);
    void closeNotice(const std::optional<TCPayError>& error, const std::string& status);
    void openRebatePage();

    nlohmann::json m_kData = nlohmann::json::array();
    int64_t m_nSelected = -1;
    Order m_kOrder;
    TCPayWay m_nPayStyle{};
    double m_dPtb = 0, m_dDjq = 0, m_dXin = 0, m_dWallet = 0;
    double m_dDiscount = 1, m_dBillionDiscount = 1, m_dFinalDiscount = 1;
    bool m_bBillionSupportCoupon = false;
    bool m_bShowCoupon = true;
    double m_dBillionViewH = 0;
    std::shared_ptr<oskit::Label> m_pProductNameL, m_pMoneyL, m_pRealMoneyL, m_pDiscountL, m_pBillionShowL;
    std::shared_ptr<oskit::Button> m_pCouponBtn, m_pPayBtn, m_pBillionBtn;
    std::shared_ptr<oskit::View> m_pBillionView;
    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<oskit::TableView> m_pTable;
    std::shared_ptr<oskit::ActivityIndicator> m_pIndicator;
    std::shared_ptr<TCPayNoticeView> m_pNotice;
    std::shared_ptr<oskit::View> m_pCover;
    std::shared_ptr<oskit::Timer> m_pTimer;
    std::shared_ptr<oskit::Window> m_pKeyWindow;
    std::weak_ptr<oskit::Window> m_pPreviousKeyWindow;
    // The client order number of the Alipay or WeChat order the poll confirms, and the
    // status a confirmation reports.
    std::string m_sPollOrder;
    std::string m_sConfirmedStatus;
};
