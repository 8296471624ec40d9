#pragma once
// What the coin top-up and the wallet top-up share: the account's avatar and name, six
// fixed amounts ("10" to "1000" yuan on the buttons tagged 10 to 15, "10" chosen at
// start) or a typed one ("priceF"), Alipay ("alipayBtn", chosen at start) or WeChat
// ("wxBtn"), and the pay button ("doPay"). Typing starts a typed amount and clears the
// chosen button; pressing an amount empties the field. A typed amount must be a plain
// decimal number ("请输入有效金额" otherwise, and nothing is sent) and is sent with one
// decimal. An Alipay order goes to the Alipay app; its result's status text is toasted.
// A WeChat order opens its pay page ("微信支付"), which is popped when it calls back. A
// refused order toasts the server's message. All of it lies in a scroll view
// ("scrollView") the size of the screen. The screens differ in their title and orders
// and in what follows a payment (paySuccess). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TextField.h"
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseVC.h"

class TCSuTopUpVC : public TCBaseVC {
public:
    static constexpr int kFirstPriceTag = 10;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const nlohmann::json& dataDic() const { return m_kDataDic; }
    void setDataDic(nlohmann::json dic) { m_kDataDic = std::move(dic); }
    const std::vector<std::string>& pricesArr() const { return m_vPrices; }
    const std::string& money() const { return m_sMoney; }

    void doSelectedPriceBtn(oskit::Button& sender);
    void payTypeBtnClick(oskit::Button& sender);
    void doPay();
    void textFieldDidBeginEditing(oskit::TextField& field) override;
    bool textFieldShouldReturn(oskit::TextField& field) override;

    // The selected amount button; null while an amount is typed.
    oskit::Button* priceBtn() const { return m_pPriceBtn; }
    oskit::Button* nowBtn() const { return m_pNowBtn; }
    const std::shared_ptr<oskit::TextField>& priceF() const { return m_pPriceF; }
    const std::shared_ptr<oskit::Label>& ptbL() const { return m_pPtbL; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_pIconView; }
    const std::shared_ptr<oskit::View>& priceView() const { return m_pPriceView; }
    const std::shared_ptr<oskit::Button>& alipayBtn() const { return m_pAlipayBtn; }
    const std::shared_ptr<oskit::Button>& wxBtn() const { return m_pWxBtn; }
    const std::shared_ptr<oskit::ImageView>& alipayIcon() const { return m_pAlipayIcon; }
    const std::shared_ptr<oskit::ImageView>& wxIcon() const { return m_pWxIcon; }

    // The amount to send for a typed text: digits and at most one ".", finite and above
    // 0 once cut to one decimal, as "%.1f"; none for anything else.
    static std::optional<std::string> typedAmount(const std::string& text);

protected:
    explicit TCSuTopUpVC(std::string title) : m_sTitle(std::move(title)) {}

    // The orders of this screen. wxPage gets the address of the WeChat pay page.
    virtual void sendAlipayOrder(const std::string& money, TCPayAPI::Success<AlipayInfo> success,
                                 TCPayAPI::Failed failed) = 0;
    virtual void sendWxOrder(const std::string& money, std::function<void(const std::string& wxPage)> success,
                             TCPayAPI::Failed failed) = 0;
    // After an Alipay "充值成功" and after the WeChat page has called back.
    virtual void paySuccess() {}
    // The toast on the screen's view.
    void message(const nlohmann::json& text);

private:
    void paid(const std::shared_ptr<AlipayInfo>& order);
    void openWxPage(const std::string& url);
    void setPriceBorder(oskit::Button* button, bool chosen);

    std::string m_sTitle;
    nlohmann::json m_kDataDic = nlohmann::json::object();
    std::vector<std::string> m_vPrices;
    std::string m_sMoney;
    oskit::Button* m_pPriceBtn = nullptr;  // one of priceView's subviews
    oskit::Button* m_pNowBtn = nullptr;    // alipayBtn or wxBtn
    std::shared_ptr<oskit::ScrollView> m_pScrollView;  // holds what the screen shows
    std::shared_ptr<oskit::View> m_pMoneyView, m_pPriceView, m_pAliView, m_pWxView;
    std::shared_ptr<oskit::ImageView> m_pIconView, m_pAlipayIcon, m_pWxIcon;
    std::shared_ptr<oskit::Label> m_pNameL, m_pPtbL;
    std::shared_ptr<oskit::TextField> m_pPriceF;
    std::shared_ptr<oskit::Button> m_pAlipayBtn, m_pWxBtn;
};
